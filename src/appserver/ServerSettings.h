#pragma once
// Settings of a running server: command-line options plus the administrator's settings file
// DIR/server.ini (section [Server]).
#include "security/Secrets.h"

#include "rpc/Frame.h"

#include <QHash>
#include <QString>

namespace appserver {

// The version this server speaks; a client of another version upgrades itself.
inline constexpr qint32 ServerVersionNo = 605;

struct ServerSettings {
    // Where and how to listen.
    QString dataDir;
    QString databaseUrl;                // empty: SQLite files in dataDir
    QString seedDir;
    QString listenAddress = QStringLiteral("127.0.0.1");
    quint16 port = 605;                 // 0: any free port (tests)
    int workerThreads = 8;
    int maxConnections = 256;
    quint32 maxFrameBytes = rpc::DefaultMaxFrameBytes;
    int readTimeoutMs = 30000;
    int writeTimeoutMs = 30000;
    int idleTimeoutMs = 10 * 60 * 1000;
    bool logCalls = true;
    QString certificateFile;            // --cert / CertificateFile: serve TLS with this PEM chain ...
    QString keyFile;                    // --key / KeyFile: ... and this PEM key

    // Limits against floods and heavy callers (server.ini, same names).
    int maxConnectionsPerSource = 64;             // open connections from one address
    quint32 maxFrameBytesBeforeLogin = 64 * 1024; // a request before the employee login
    int loginTimeoutMs = 15000;                   // idle time of a connection before the employee login
    int statementTimeoutMs = 60000;               // one database statement (0: none)
    quint32 maxPacketBytes = 64u * 1024u * 1024u; // the unpacked size of a packet a call sends ...
    QHash<QString, quint32> packetLimits;         // ... or, by method name, [PacketLimits] METHOD=bytes
    int sessionsPerAccountSet = 2000;
    int sessionsPerSource = 500;
    int maxSessions = 100000;
    int loginFailuresPerSource = 5;               // failed logins from one address before the back-off starts
    int loginFailuresPerAccountSet = 20;          // failed logins on one account set before its back-off starts
    int loginMaxDelaySeconds = 300;               // the longest back-off
    bool allowPlainTcp = false;                   // AllowPlainTcp: plain TCP on an address other than loopback
    bool selfServiceAccountSets = false;          // SelfServiceAccountSets: anyone may create an account set ...
    int selfServiceAccountSetsPerHour = 3;        // ... this many an hour from one address ...
    int selfServiceAccountSetsPerHourTotal = 30;  // ... and this many an hour in all

    // The cap on the unpacked size of a packet sent to the method.
    quint32 packetLimit(const QString &method) const { return packetLimits.value(method, maxPacketBytes); }
    // "" or why the server must not start with these settings (plain TCP off loopback, half a TLS pair).
    QString transportError() const;

    // The version GetVersionNo reports. Not a setting of server.ini: tests set another to see clients upgrade.
    qint32 versionNo = ServerVersionNo;

    // From server.ini.
    QString applicationExeDownloadLink;   // ApplicationExeDownloadLink
    QString initialEmployeePassword;      // InitialEmployeePassword (default empty)
    QString adminPasswordHash;            // AdminPasswordHash (argon2id; empty: no administration password)
    QString initialRowsDir;               // InitialRowsDir (default: <seedDir>/AccountSet)
    QString demoRowsDir;                  // DemoRowsDir: the demo company of "_test" sets (default: <seedDir>/Demo)
    QString systemTablesDir;              // SystemTablesDir: rows of the system modules' tables (default: <seedDir>/SystemTables)
    security::HashCost hashCost = security::HashCost::Interactive;

    // Reads DIR/server.ini when present; a missing file leaves the defaults. Error text or "".
    QString loadSettingsFile();
    QString settingsFilePath() const;
};

} // namespace appserver

#pragma once
// Settings of a running server: command-line options plus the administrator's settings file
// DIR/server.ini (section [Server]).
#include "security/Secrets.h"

#include "rpc/Frame.h"

#include <QString>

namespace appserver {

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
    int statementTimeLimitMs = 30000;   // StatementTimeLimitMs: one database statement stops after this long
    bool logCalls = true;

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

#include "ServerSettings.h"

#include <QDir>
#include <QHostAddress>
#include <QFileInfo>
#include <QSettings>

namespace appserver {

QString ServerSettings::settingsFilePath() const
{
    return QDir(dataDir).filePath(QStringLiteral("server.ini"));
}

QString ServerSettings::loadSettingsFile()
{
    const QString path = settingsFilePath();
    const auto inSeed = [this](QString &folder, const char *name) {
        if (folder.isEmpty() && !seedDir.isEmpty())
            folder = QDir(seedDir).filePath(QLatin1String(name));
    };
    inSeed(initialRowsDir, "AccountSet");
    inSeed(demoRowsDir, "Demo");
    inSeed(systemTablesDir, "SystemTables");
    if (!QFileInfo::exists(path))
        return {};
    QSettings ini(path, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError)
        return QStringLiteral("cannot read %1").arg(path);
    ini.beginGroup(QStringLiteral("Server"));
    // An unquoted value with commas (every argon2id hash has them) reads as a list: join it back.
    const auto text = [&ini](const QString &key, const QString &fallback) {
        const QVariant v = ini.value(key, fallback);
        return v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
    };
    applicationExeDownloadLink = text(QStringLiteral("ApplicationExeDownloadLink"), applicationExeDownloadLink);
    initialEmployeePassword = text(QStringLiteral("InitialEmployeePassword"), initialEmployeePassword);
    adminPasswordHash = text(QStringLiteral("AdminPasswordHash"), adminPasswordHash);
    initialRowsDir = text(QStringLiteral("InitialRowsDir"), initialRowsDir);
    demoRowsDir = text(QStringLiteral("DemoRowsDir"), demoRowsDir);
    systemTablesDir = text(QStringLiteral("SystemTablesDir"), systemTablesDir);
    workerThreads = qBound(1, ini.value(QStringLiteral("WorkerThreads"), workerThreads).toInt(), 256);
    maxConnections = qBound(1, ini.value(QStringLiteral("MaxConnections"), maxConnections).toInt(), 100000);
    const qint64 maxFrame = ini.value(QStringLiteral("MaxFrameBytes"), qint64(maxFrameBytes)).toLongLong();
    maxFrameBytes = quint32(qBound<qint64>(1024, maxFrame, 0xffffffffLL));
    readTimeoutMs = qMax(100, ini.value(QStringLiteral("ReadTimeoutMs"), readTimeoutMs).toInt());
    writeTimeoutMs = qMax(100, ini.value(QStringLiteral("WriteTimeoutMs"), writeTimeoutMs).toInt());
    idleTimeoutMs = qMax(1000, ini.value(QStringLiteral("IdleTimeoutMs"), idleTimeoutMs).toInt());
    if (certificateFile.isEmpty() && keyFile.isEmpty()) {   // the command line wins
        certificateFile = text(QStringLiteral("CertificateFile"), certificateFile);
        keyFile = text(QStringLiteral("KeyFile"), keyFile);
    }
    const auto number = [&ini](const char *key, int value, int least, int most) {
        return qBound(least, ini.value(QLatin1String(key), value).toInt(), most);
    };
    maxConnectionsPerSource = number("MaxConnectionsPerSource", maxConnectionsPerSource, 1, 100000);
    maxFrameBytesBeforeLogin = quint32(number("MaxFrameBytesBeforeLogin", int(maxFrameBytesBeforeLogin), 1024, 1 << 30));
    loginTimeoutMs = number("LoginTimeoutMs", loginTimeoutMs, 1000, 24 * 3600 * 1000);
    statementTimeoutMs = number("StatementTimeoutMs", statementTimeoutMs, 0, 24 * 3600 * 1000);
    maxPacketBytes = quint32(number("MaxPacketBytes", int(maxPacketBytes), 1024, 1 << 30));
    sessionsPerAccountSet = number("SessionsPerAccountSet", sessionsPerAccountSet, 1, 10000000);
    sessionsPerSource = number("SessionsPerSource", sessionsPerSource, 1, 10000000);
    maxSessions = number("MaxSessions", maxSessions, 1, 10000000);
    loginFailuresPerSource = number("LoginFailuresPerSource", loginFailuresPerSource, 1, 1000000);
    loginFailuresPerAccountSet = number("LoginFailuresPerAccountSet", loginFailuresPerAccountSet, 1, 1000000);
    loginMaxDelaySeconds = number("LoginMaxDelaySeconds", loginMaxDelaySeconds, 1, 24 * 3600);
    allowPlainTcp = ini.value(QStringLiteral("AllowPlainTcp"), allowPlainTcp).toBool();
    selfServiceAccountSets = ini.value(QStringLiteral("SelfServiceAccountSets"), selfServiceAccountSets).toBool();
    selfServiceAccountSetsPerHour = number("SelfServiceAccountSetsPerHour", selfServiceAccountSetsPerHour, 0, 1000000);
    selfServiceAccountSetsPerHourTotal = number("SelfServiceAccountSetsPerHourTotal", selfServiceAccountSetsPerHourTotal, 0, 1000000);
    ini.endGroup();
    ini.beginGroup(QStringLiteral("PacketLimits"));
    for (const QString &method : ini.childKeys())
        packetLimits.insert(method, quint32(qBound(qint64(1024), ini.value(method).toLongLong(), qint64(1) << 30)));
    return {};
}

QString ServerSettings::transportError() const
{
    if (certificateFile.isEmpty() != keyFile.isEmpty())
        return QStringLiteral("TLS needs both a certificate (--cert) and its key (--key)");
    if (!certificateFile.isEmpty() || allowPlainTcp)
        return {};
    const QHostAddress address(listenAddress);
    const bool loopback = listenAddress == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
    if (!loopback)
        return QStringLiteral("plain TCP is served on loopback addresses only: give the server a certificate (--cert, --key) "
                              "or set AllowPlainTcp=true in server.ini to listen on %1").arg(listenAddress);
    return {};
}

} // namespace appserver

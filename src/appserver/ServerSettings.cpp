/*
 * Builds the settings file path under dataDir and overlays the [Server] section of server.ini onto
 * settings already filled from the command line. Folder defaults come from seedDir first, so they
 * hold even without a file. Values from the file then replace them, and numbers are clamped to
 * fixed ranges. Errors come back as text, never as exceptions.
 */
#include "ServerSettings.h"

#include <QDir>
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
    // Only a folder still empty gets the seed default. A folder given on the command line keeps
    // its value here, though a key in the file still replaces it below.
    const auto inSeed = [this](QString &folder, const char *name) {
        if (folder.isEmpty() && !seedDir.isEmpty())
            folder = QDir(seedDir).filePath(QLatin1String(name));
    };
    inSeed(initialRowsDir, "AccountSet");
    inSeed(demoRowsDir, "Demo");
    inSeed(systemTablesDir, "SystemTables");
    // A missing file is not an error: the settings stay as they are and "" comes back.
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
    // Out-of-range numbers are clamped, not rejected: WorkerThreads=0 becomes 1 and 1000 becomes
    // 256. A non-numeric value reads as 0 and so also becomes 1.
    workerThreads = qBound(1, ini.value(QStringLiteral("WorkerThreads"), workerThreads).toInt(), 256);
    maxConnections = qBound(1, ini.value(QStringLiteral("MaxConnections"), maxConnections).toInt(), 100000);
    const qint64 maxFrame = ini.value(QStringLiteral("MaxFrameBytes"), qint64(maxFrameBytes)).toLongLong();
    // Read as 64-bit so that values past the quint32 range clamp to 0xffffffff instead of
    // wrapping. MaxFrameBytes=100 becomes 1024.
    maxFrameBytes = quint32(qBound<qint64>(1024, maxFrame, 0xffffffffLL));
    readTimeoutMs = qMax(100, ini.value(QStringLiteral("ReadTimeoutMs"), readTimeoutMs).toInt());
    writeTimeoutMs = qMax(100, ini.value(QStringLiteral("WriteTimeoutMs"), writeTimeoutMs).toInt());
    idleTimeoutMs = qMax(1000, ini.value(QStringLiteral("IdleTimeoutMs"), idleTimeoutMs).toInt());
    statementTimeLimitMs = qMax(100, ini.value(QStringLiteral("StatementTimeLimitMs"), statementTimeLimitMs).toInt());
    return {};
}

} // namespace appserver

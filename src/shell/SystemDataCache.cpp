/*
 * Loads each system data set named by metadata::SystemDataNames, preferring a disk cache in a
 * SystemData folder under the software data path. An ini file keeps each set's edit count, which
 * is passed to the server fetch; the fetch may raise it, and a higher count that comes with a
 * packet replaces the cache file. The loaded packets are kept in a process-wide vector indexed
 * like SystemDataNames, which GetSystemDataPacket reads and SystemDataSetsFromPackets parses.
 * Developer mode bypasses the disk and always asks for the whole copy.
 */
#include "shell/SystemDataCache.h"

#include "core/DataSet.h"
#include "core/IniFile.h"
#include "forms/PublicProgressBar.h"
#include "forms/Translate.h"
#include "metadata/SystemDataSets.h"
#include "server/RemoteCalls.h"

#include <QDir>
#include <QFile>

namespace shell {

namespace {

std::vector<QByteArray> &Packets()
{
    static std::vector<QByteArray> packets;
    return packets;
}

// Counts rows for the received-rows total; an empty or unparseable packet counts as 0.
int RowCount(const QByteArray &packet)
{
    if (packet.isEmpty())
        return 0;
    core::DataSet ds;
    return ds.loadPacket(packet).isEmpty() ? ds.recordCount() : 0;
}

// One set: the cache file when it is current, else the server's copy, which then replaces the file.
class SystemDataSetLoader final {
public:
    SystemDataSetLoader(QString folder, const SystemDataFetch &fetch, SystemDataLoadResult &result)
        : m_folder(std::move(folder)), m_ini(m_folder + QStringLiteral("SystemDataConfig.ini")), m_fetch(fetch),
          m_result(result)
    {
    }

    // Example: the ini holds 5 and the server leaves count at 5, so the cache is current and is
    // read from disk. If the cache file is gone, the request is repeated with 4, and a reply that
    // raises count above 4 and carries a packet is stored with its count. A missing or non-numeric
    // ini entry counts as 0.
    QByteArray load(int index, const QString &name)
    {
        const QString cacheFile = m_folder + name + QStringLiteral(".CacheData");
        bool numeric = false;
        int local = core::IniReadString(m_ini, name, QStringLiteral("EditCount")).toInt(&numeric);
        if (!numeric)
            local = 0;
        int count = local;
        QByteArray packet = fetch(index, count);
        if (local >= count && !QFile::exists(cacheFile)) {
            // The file is gone but the count says it is current: ask for the server's copy again.
            local = count - 1;
            count = local;
            packet = fetch(index, count);
        }
        // The ini count is written only after the file has been saved, so a failed save keeps the
        // old count and the next start asks again.
        if (local < count && !packet.isEmpty()) {
            if (store(packet, cacheFile, name))
                core::IniWriteString(m_ini, name, QStringLiteral("EditCount"), QString::number(count));
            return packet;
        }
        return readCache(index, name, cacheFile);
    }

private:
    // count is both input and output, since the fetch may change it; the rows of every packet
    // received are added to the result.
    QByteArray fetch(int index, int &count)
    {
        const QByteArray packet = m_fetch(index, count);
        m_result.rowsReceived += RowCount(packet);
        return packet;
    }

    bool store(const QByteArray &packet, const QString &cacheFile, const QString &name)
    {
        core::DataSet ds;
        QString error = ds.loadPacket(packet);
        if (error.isEmpty())
            error = ds.saveToFile(cacheFile);
        if (!error.isEmpty())
            m_result.errors << name + QStringLiteral(": ") + error;
        return error.isEmpty();
    }

    // The disk copy; when it is missing or damaged, the server's whole copy (edit count -1) instead.
    QByteArray readCache(int index, const QString &name, const QString &cacheFile)
    {
        core::DataSet ds;
        if (QFile::exists(cacheFile) && ds.loadFromFile(cacheFile).isEmpty())
            return ds.toPacket();
        int count = -1;
        const QByteArray packet = fetch(index, count);
        if (packet.isEmpty()) {
            m_result.errors << name + QStringLiteral(": ") + forms::Translate(QStringLiteral("无法读取系统数据。"));
            return {};
        }
        if (store(packet, cacheFile, name))
            core::IniWriteString(m_ini, name, QStringLiteral("EditCount"), QString::number(count));
        return packet;
    }

    QString m_folder;
    QString m_ini;
    // Held by reference, so the loader must not outlive the fetch function and result it was built
    // with.
    const SystemDataFetch &m_fetch;
    SystemDataLoadResult &m_result;
};

} // namespace

SystemDataFetch ServerSystemDataFetch()
{
    return [](int index, int &editCount) { return server::InterfaceGetSystemDataByIndex(index, editCount); };
}

SystemDataLoadResult LoadSystemData(const QString &softwareDataPath, bool developerMode, const SystemDataFetch &fetch)
{
    const QStringList &names = metadata::SystemDataNames();
    SystemDataLoadResult result;
    result.packets.resize(size_t(names.size()));
    const QString folder = QDir(softwareDataPath).filePath(QStringLiteral("SystemData")) + QLatin1Char('/');
    // Developer mode creates no folder and writes no cache.
    if (!developerMode)
        QDir().mkpath(folder);
    forms::ShowProgress(forms::Translate(QStringLiteral("初始化")) + QStringLiteral("【") +
                            forms::Translate(QStringLiteral("系统数据")) + QStringLiteral("】"),
                        int(names.size()));
    SystemDataSetLoader loader(folder, fetch, result);
    for (int i = 0; i < names.size(); ++i) {
        // Developer mode steps no progress; it only opens and closes the bar.
        if (developerMode) {
            int count = -1;
            result.packets[size_t(i)] = fetch(i, count);
            result.rowsReceived += RowCount(result.packets[size_t(i)]);
            continue;
        }
        result.packets[size_t(i)] = loader.load(i, names[i]);
        forms::StepProgress(names[i]);
    }
    forms::CloseProgress();
    return result;
}

void SetSystemDataPackets(std::vector<QByteArray> packets)
{
    Packets() = std::move(packets);
}

QByteArray GetSystemDataPacket(const QString &name)
{
    const int index = metadata::SystemDataNames().indexOf(name);
    // Unknown names, and indexes beyond the stored packets, give an empty packet.
    if (index < 0 || size_t(index) >= Packets().size())
        return {};
    return Packets()[size_t(index)];
}

QStringList SystemDataSetsFromPackets(const std::vector<QByteArray> &packets, metadata::SystemDataSets &sets)
{
    QStringList errors;
    const QStringList &names = metadata::SystemDataNames();
    // Empty packets are skipped without an error; parse errors are returned with the set's name.
    for (int i = 0; i < names.size() && size_t(i) < packets.size(); ++i) {
        if (packets[size_t(i)].isEmpty())
            continue;
        const QString error = sets.at(i).loadPacket(packets[size_t(i)]);
        if (!error.isEmpty())
            errors << names[i] + QStringLiteral(": ") + error;
    }
    return errors;
}

} // namespace shell

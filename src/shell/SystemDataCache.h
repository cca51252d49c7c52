#pragma once
// The thirteen system data sets, kept on disk under SoftwareData/SystemData/ with the server's edit count
// of each copy, so that an up-to-date client receives no rows at start-up.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace metadata {
class SystemDataSets;
}

namespace shell {

// Asks the server for set `index` when its edit count is above `editCount`; sets `editCount` to the
// server's count. Returns the unwrapped packet (empty when the server sent nothing or the call failed).
using SystemDataFetch = std::function<QByteArray(int index, int &editCount)>;

// The wrapper of the process's connection.
SystemDataFetch ServerSystemDataFetch();

struct SystemDataLoadResult {
    std::vector<QByteArray> packets;   // one per name, in list order
    QStringList errors;                // sets that could be obtained neither from the server nor from disk
    int rowsReceived = 0;              // rows the server sent in this load
};

// `softwareDataPath` is the SoftwareData folder. In developer mode every set comes from the server and
// the disk is not touched. Shows its progress in the shared progress window.
SystemDataLoadResult LoadSystemData(const QString &softwareDataPath, bool developerMode,
                                    const SystemDataFetch &fetch);

// The process's packets (filled by the start-up).
void SetSystemDataPackets(std::vector<QByteArray> packets);
// The packet of a name; empty for a name not in the list.
QByteArray GetSystemDataPacket(const QString &name);
// The packets as data sets, for building the module stores. Error texts of packets that do not load.
QStringList SystemDataSetsFromPackets(const std::vector<QByteArray> &packets, metadata::SystemDataSets &sets);

} // namespace shell

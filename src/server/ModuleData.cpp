/*
 * Adds filter handling to module data fetches and turns an update's hint number into text.
 */
#include "ModuleData.h"

#include "InterfaceHints.h"
#include "RemoteCalls.h"

#include "core/DataSet.h"

namespace server {

bool GetModuleData(core::DataSet &dataSet, const sql::ModuleDataRequest &request)
{
    if (request.kind != sql::ModuleRequestKind::TableData) {
        dataSet.setFiltered(false);
        return InterfaceGetModuleData(dataSet, request);
    }
    // The filter text and on/off flag are saved before the call; the flag is put back only when
    // the data set is active afterwards and setFilterText returns an empty error text.
    const QString filter = dataSet.filterText();
    const bool filtered = dataSet.isFiltered();
    const bool done = InterfaceGetModuleData(dataSet, request);
    // A filter that no longer fits the new columns is dropped rather than kept half-applied.
    if (dataSet.isActive() && !filter.isEmpty() && dataSet.setFilterText(filter).isEmpty())
        dataSet.setFiltered(filtered);
    return done;
}

QString ApplyModuleUpdates(core::DataSet &dataSet, int moduleNo, int tableNo)
{
    // Answer 0, meaning nothing to send or success, gives the empty text.
    return HintText(ServerApplyUpdates(dataSet, moduleNo, tableNo));
}

QString GetSystemParameter(const QString &systemParameterCode)
{
    return ServerGetSystemParameter(systemParameterCode);
}

} // namespace server

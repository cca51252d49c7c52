#include "ModuleData.h"

#include "InterfaceHints.h"
#include "RemoteCalls.h"

#include "core/DataSet.h"

namespace server {

bool GetModuleTableData(core::DataSet &dataSet, int moduleNo, const QString &condition)
{
    const QString filter = dataSet.filterText();
    const bool filtered = dataSet.isFiltered();
    const bool done = InterfaceGetModuleTableData(dataSet, moduleNo, condition);
    // A filter that no longer fits the new columns is dropped rather than kept half-applied.
    if (dataSet.isActive() && !filter.isEmpty() && dataSet.setFilterText(filter).isEmpty())
        dataSet.setFiltered(filtered);
    return done;
}

bool GetModuleSqlData(core::DataSet &dataSet, int moduleNo, int tableNo, const QString &groupByField,
                      const QString &condition)
{
    dataSet.setFiltered(false);
    return InterfaceGetModuleSqlData(dataSet, moduleNo, tableNo, condition, groupByField);
}

bool GetModuleSqlFieldData(core::DataSet &dataSet, int moduleNo, int tableNo, const QString &groupByField,
                           const QString &condition, const QString &fieldList)
{
    dataSet.setFiltered(false);
    return InterfaceGetModuleSqlFieldData(dataSet, moduleNo, tableNo, condition, groupByField, fieldList);
}

QString ApplyModuleUpdates(core::DataSet &dataSet, int moduleNo, int tableNo)
{
    return HintText(ServerApplyUpdates(dataSet, moduleNo, tableNo));
}

QString GetSystemParameter(const QString &systemParameterCode)
{
    return ServerGetSystemParameter(systemParameterCode);
}

} // namespace server

#pragma once
// The generic module data operations every data window uses, on top of the call wrappers.
#include <QString>

namespace core {
class DataSet;
}

namespace server {

// Replace the data set's content with the module table's rows (the current index goes with the old
// content). GetModuleTableData keeps the data set's filter; the other two switch filtering off.
// False when the call failed (already reported).
bool GetModuleTableData(core::DataSet &dataSet, int moduleNo, const QString &condition);
bool GetModuleSqlData(core::DataSet &dataSet, int moduleNo, int tableNo, const QString &groupByField,
                      const QString &condition);
bool GetModuleSqlFieldData(core::DataSet &dataSet, int moduleNo, int tableNo, const QString &groupByField,
                           const QString &condition, const QString &fieldList);

// Sends the data set's changes; "" on success, else the hint text of the server's answer.
QString ApplyModuleUpdates(core::DataSet &dataSet, int moduleNo, int tableNo);
QString GetSystemParameter(const QString &systemParameterCode);

} // namespace server

#pragma once
// The generic module data operations every data window uses, on top of the call wrappers.
#include "sql/ModuleDataRequest.h"

#include <QString>

namespace core {
class DataSet;
}

namespace server {

// Replace the data set's content with the rows the request asks for (the current index goes with the old
// content). A TableData request keeps the data set's filter; the others switch filtering off.
// False when the call failed (already reported).
bool GetModuleData(core::DataSet &dataSet, const sql::ModuleDataRequest &request);

// Sends the data set's changes; "" on success, else the hint text of the server's answer.
QString ApplyModuleUpdates(core::DataSet &dataSet, int moduleNo, int tableNo);
QString GetSystemParameter(const QString &systemParameterCode);

} // namespace server

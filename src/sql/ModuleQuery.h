#pragma once
// The condition shapes the forms put into a module data request (sql/ModuleDataRequest.h). Conditions use
// the aliases "a" (master table) and "b" (detail table).
#include "metadata/uModuleClass.h"

#include <QString>

namespace sql {

// "a.OrderNo='<number>'"; "1=2" without a number (an empty data set with all columns).
QString OrderMasterCondition(const QString &orderNo);
// "b.<DetailTableRefKeyField>=<number>"; " 1=2" without a number. A number that is not an integer is
// sent as a quoted literal, never as it stands.
QString OrderDetailCondition(const metadata::TModuleClass &module, const QString &orderNo);
// " and a.<key>='<value>'" for each key column of PrimaryKeyField with the matching item of the comma list
// of key values; " and 1=2" without key values.
QString BaseDataRowCondition(const metadata::TModuleClass &module, const QString &keyValues);
// "0=1": a base-data list opened empty.
QString EmptyBaseDataListCondition();
// "a.EmployeeNo=<employee> and a.ModuleNo=<module>": the operation rights of one employee in one module.
QString EmployeeOperationRightCondition(int employeeNo, int moduleNo);
// The form's fixed condition, then the search condition, then the report's extra condition.
QString ReportRunCondition(const QString &fixedCondition, const QString &searchCondition, const QString &extraCondition);

} // namespace sql

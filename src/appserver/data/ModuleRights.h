#pragma once
// Who may read and write module data, and the account-set store of a call.
//
// Rules (read fresh from the account set on every call, so a right granted or revoked, a stopped employee
// or a changed SystemFlag counts from the next call on; nothing is cached):
//  - before the employee login only the employee list may be read, whole and without a condition, and only
//    its login columns (key, code, name, flags, EditDate);
//  - a system employee may do everything;
//  - a module without RightControlEnabled is open to every logged-in employee, for reading and writing;
//  - the employee list and the company stay readable to every employee after the login (the client's
//    start-up reads them);
//  - otherwise reading needs the module right (EnabledFlag of the employee's row in the table of
//    "frmEmployeeModuleRight"), and writing needs it plus the operation right ("frmEmployeeModuleOperationRight");
//  - a module the employee may not open is still readable when a module the employee holds the right to
//    refers to it (its lookups and the caches the client synchronises for it), so permitted windows keep
//    working;
//  - the two rights modules are readable without their module right only with a condition that pins
//    EmployeeNo to the employee's own number (every window loads its own operation rights that way).
#include "methods/CallContext.h"
#include "store/Store.h"

#include "metadata/uModuleClass.h"

#include <memory>

namespace appserver {

// The store of the call's account set (the session was checked against intCode already).
std::unique_ptr<store::AccountSetStore> accountSetStore(CallContext &call);

// Runs fn on the call's account set; its refusals become errors for the client.
template <typename Fn>
auto onAccountSet(CallContext &call, Fn &&fn)
{
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    return refusalsAsBadRequest([&]() -> decltype(auto) { return fn(*store); });
}

// Module codes whose tables hold the rights, and their columns.
inline const QString ModuleRightModuleCode = QStringLiteral("frmEmployeeModuleRight");
inline const QString OperationRightModuleCode = QStringLiteral("frmEmployeeModuleOperationRight");
struct RightsColumns {
    static inline const QString EmployeeNo = QStringLiteral("EmployeeNo");
    static inline const QString ModuleNo = QStringLiteral("ModuleNo");
    static inline const QString OperationNo = QStringLiteral("OperationNo");   // of the system table Operation
    static inline const QString OperationCode = QStringLiteral("OperationCode");
    static inline const QString Enabled = QStringLiteral("EnabledFlag");
};

// Throws CallError (EAccessDenied) unless the session may read the module.
void requireModuleRead(CallContext &call, int moduleNo);
// The columns the session may read of the module, as a field list for the query (empty: every column).
// Before the employee login the employee list carries only what the login form needs: no personal data.
QString readableFieldList(CallContext &call, int moduleNo);
// Writing needs a logged-in, active employee.
void requireModuleWrite(CallContext &call, int moduleNo);

// The operations a write may need the right of; codes as the Operation table spells them.
enum class ModuleOperation { Add, Edit, Delete, Audit, UnAudit, Print, Import, Export };
QString operationCode(ModuleOperation operation);   // "add", "edit", ...
// Refuses (EAccessDenied) unless the session's employee holds the module right and the operation right on
// the module (or passes as above).
void requireModuleOperation(CallContext &call, int moduleNo, ModuleOperation operation);

// The logged-in employee of the call, re-read from the account set; refuses (EAccessDenied) when there is
// none, or the employee was removed, stopped or may no longer log in.
store::EmployeeLogin requireActiveEmployee(CallContext &call, store::AccountSetStore &store);

// Whether the module is one of the two that hold rights.
bool isRightsModule(const metadata::TModuleClass &module);
// Refuses (EBadRequest) rights rows for a system employee: one holds every right, rows would only mislead.
void requireRightsHolder(store::AccountSetStore &store, qint64 employeeNo);

// The module with that code, or a server error naming it.
const metadata::TModuleClass &moduleByCode(CallContext &call, const QString &moduleCode);

// Rows of a system table (modules below 10000), from the system-module tables. No rows when there is no
// such table.
std::shared_ptr<const store::QueryRows> systemTableRows(CallContext &call, const QString &table);
// The column's position in rows, or -1.
int columnIndex(const store::QueryRows &rows, const QString &column);

} // namespace appserver

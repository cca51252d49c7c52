#pragma once
// Who may read and write module data, and the account-set store of a call.
#include "methods/CallContext.h"
#include "store/Store.h"

#include <memory>

namespace appserver {

// The store of the call's account set (the session was checked against intCode already).
std::unique_ptr<store::AccountSetStore> accountSetStore(CallContext &call);

// Before the employee login only the employee list may be read (without passwords); after it every
// module. Throws CallError (EAccessDenied).
void requireModuleRead(CallContext &call, int moduleNo);
// Writing needs a logged-in employee.
void requireModuleWrite(CallContext &call, int moduleNo);

// The operations a write may need the right of; codes as the Operation table spells them.
enum class ModuleOperation { Add, Edit, Delete, Audit, UnAudit, Import, Export };
QString operationCode(ModuleOperation operation);   // "add", "edit", ...
// Refuses (EAccessDenied) unless the session's employee holds the operation right on the module.
void requireModuleOperation(CallContext &call, int moduleNo, ModuleOperation operation);

} // namespace appserver

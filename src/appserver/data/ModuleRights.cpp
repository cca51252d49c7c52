#include "ModuleRights.h"

#include "ModuleCatalogue.h"
#include "accounts/AccountSets.h"
#include "schema/AccountSetSchema.h"

namespace appserver {

namespace {

const Session &sessionOf(CallContext &call)
{
    if (!call.session())
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("no session: check the account set's password first"));
    return *call.session();
}

const metadata::TModuleClass &moduleOf(CallContext &call, int moduleNo)
{
    const metadata::TModuleClass *module = call.services.modules->module(moduleNo);
    if (!module)
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("there is no module %1").arg(moduleNo));
    return *module;
}

} // namespace

std::unique_ptr<store::AccountSetStore> accountSetStore(CallContext &call)
{
    const Session &session = sessionOf(call);
    const std::optional<store::AccountSetRecord> record = call.services.accountSets.byCode(session.accountSetCode);
    if (!record)
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("the account set of this session no longer exists"));
    return call.services.store.accountSet(*record);
}

void requireModuleRead(CallContext &call, int moduleNo)
{
    const Session &session = sessionOf(call);
    const metadata::TModuleClass &module = moduleOf(call, moduleNo);
    if (session.employeeNo >= 0)
        return;
    if (module.TableName.compare(schema::EmployeeTablePlan().table, Qt::CaseInsensitive) == 0)
        return;
    throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("log in as an employee first to read module %1").arg(module.ModuleCode));
}

void requireModuleWrite(CallContext &call, int moduleNo)
{
    const Session &session = sessionOf(call);
    const metadata::TModuleClass &module = moduleOf(call, moduleNo);
    if (session.employeeNo < 0)
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("log in as an employee first to change module %1").arg(module.ModuleCode));
}

QString operationCode(ModuleOperation operation)
{
    switch (operation) {
    case ModuleOperation::Add: return QStringLiteral("add");
    case ModuleOperation::Edit: return QStringLiteral("edit");
    case ModuleOperation::Delete: return QStringLiteral("delete");
    case ModuleOperation::Audit: return QStringLiteral("audit");
    case ModuleOperation::UnAudit: return QStringLiteral("unaudit");
    case ModuleOperation::Import: return QStringLiteral("import");
    case ModuleOperation::Export: return QStringLiteral("export");
    }
    return {};
}

void requireModuleOperation(CallContext &call, int moduleNo, ModuleOperation)
{
    // Operation rights are not checked yet: any logged-in employee may write.
    requireModuleWrite(call, moduleNo);
}

} // namespace appserver

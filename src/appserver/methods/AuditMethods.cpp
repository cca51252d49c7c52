// Auditing documents and the document engine's other per-document work: abandon remainder, stock-check
// differences, quantities against the parent, prices from earlier documents, the after-save step.
#include "MethodRegistry.h"

#include "data/DeltaApplier.h"
#include "data/ModuleCatalogue.h"
#include "data/ModuleRights.h"
#include "data/RowsPacket.h"
#include "posting/OrderQueries.h"
#include "posting/Posting.h"

#include "core/Packet.h"

namespace appserver {

namespace {

// The module metadata stores that every posting call below reads.
const metadata::ModuleStores &moduleStores(CallContext &call) { return call.services.modules->stores(); }

// True when the SystemParameter row whose code matches, ignoring case, holds 1, true, yes or the
// listed affirmative word after trimming and lowering; for example " TRUE " counts. The first
// matching row decides. A missing column or no matching row gives false.
bool systemParameterSet(CallContext &call, const QString &code)
{
    const auto rows = systemTableRows(call, QStringLiteral("SystemParameter"));
    const int codeColumn = columnIndex(*rows, QStringLiteral("SystemParameterCode"));
    const int valueColumn = columnIndex(*rows, QStringLiteral("SystemParameterValue"));
    if (codeColumn < 0 || valueColumn < 0)
        return false;
    for (const auto &row : rows->rows) {
        if (row[size_t(codeColumn)].toString().compare(code, Qt::CaseInsensitive) != 0)
            continue;
        const QString value = row[size_t(valueColumn)].toString().trimmed().toLower();
        return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("yes") || value == QStringLiteral("是");
    }
    return false;
}

// The refusal's hint number and var parameters, as the client reads them.
void answer(CallContext &call, const posting::AuditResult &result, int useModuleParam, int keyParam)
{
    // Calls without var parameters pass -1 to skip them. Otherwise the module number and key value
    // the result names go to the client.
    if (useModuleParam >= 0) {
        call.setVar(useModuleParam, rpc::WireValue::int32(result.useModuleNo));
        call.setVar(keyParam, rpc::WireValue::string(result.keyFieldValue));
    }
    // A done result answers 0; any other answers the interface hint number of its hint code.
    call.setResult(rpc::WireValue::int32(result.done() ? 0 : interfaceHintNo(call.services.systemData, result.hintCode)));
}

// Parameter 1 is the module, 2 the auditor, 3 the document key and 4 true to audit or false to
// unaudit. Refusal details go back in var parameters 5 and 6.
void auditOrder(CallContext &call)
{
    const int moduleNo = call.int32(1);
    const bool audit = call.boolean(4);
    requireModuleWrite(call, moduleNo);
    // Auditing and unauditing are separate rights, and both are checked before the account set's
    // store is opened.
    requireModuleOperation(call, moduleNo, audit ? ModuleOperation::Audit : ModuleOperation::UnAudit);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const store::EmployeeLogin employee = requireActiveEmployee(call, *store);
    // the auditor written on the document is the logged-in employee, never a number from the wire
    if (call.int32(2) != employee.employeeNo)
        throw CallError(rpc::errorclass::AccessDenied,
                        QStringLiteral("the auditor %1 is not the logged-in employee %2").arg(call.int32(2)).arg(employee.employeeNo));
    posting::AuditRequest request{moduleNo, call.string(3), audit ? posting::AuditAction::Audit : posting::AuditAction::Unaudit,
                                  employee.employeeNo};
    // Whether negative inventory is allowed is read from the system parameters again on each call.
    const posting::PostingOptions options{systemParameterSet(call, QStringLiteral("AllowNegativeInventory"))};
    answer(call, refusalsAsBadRequest([&] { return posting::auditOrder(moduleStores(call), *store, request, options); }), 5, 6);
}

// The account set's store for a call that edits a document of the module, once the caller may do so.
std::unique_ptr<store::AccountSetStore> storeForEditing(CallContext &call, int moduleNo)
{
    // The rights checks come first, so a refused caller never opens the account set. The
    // active-employee check's result is dropped; it is there only to throw when the caller has no
    // active employee.
    requireModuleWrite(call, moduleNo);
    requireModuleOperation(call, moduleNo, ModuleOperation::Edit);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    requireActiveEmployee(call, *store);
    return store;
}

void updateQuantityAbandonFinishFlag(CallContext &call)
{
    const int moduleNo = call.int32(1);
    const std::unique_ptr<store::AccountSetStore> store = storeForEditing(call, moduleNo);
    // This call has no var parameters, so -1 is passed for both.
    answer(call, refusalsAsBadRequest([&] {
               return posting::setQuantityAbandonFinishFlag(moduleStores(call), *store, moduleNo, call.int64(2), call.boolean(3));
           }),
           -1, -1);
}

void updateProfitLossQuantity(CallContext &call)
{
    const int moduleNo = call.int32(1);
    const std::unique_ptr<store::AccountSetStore> store = storeForEditing(call, moduleNo);
    // Parameter 2 is the document key as text, parameter 3 the flag, both passed straight to the
    // posting layer.
    answer(call, refusalsAsBadRequest([&] {
               return posting::updateProfitLossQuantity(moduleStores(call), *store, moduleNo, call.string(2), call.boolean(3));
           }),
           -1, -1);
}

void differenceQuantity(CallContext &call)
{
    // The difference reads documents of two modules, parameters 1 and 2, so the caller needs the
    // read right on both. Parameters 3 to 5 go to differenceQuantities unchanged.
    requireModuleRead(call, call.int32(1));
    requireModuleRead(call, call.int32(2));
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const store::QueryRows rows = refusalsAsBadRequest([&] {
        return posting::differenceQuantities(moduleStores(call), *store,
                                             {call.int32(1), call.int32(2), call.int64(3), call.int64(4), call.int32(5)});
    });
    // The query rows travel as a wrapped rows packet, the same form other row answers use.
    call.setResult(rpc::WireValue::packet(core::wrapPacket(rowsToPacket(rows))));
}

void lastPrice(CallContext &call)
{
    requireModuleRead(call, call.int32(1));
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    // The posting layer answers a double, and it is converted here to the wire's currency value.
    const double price = refusalsAsBadRequest([&] {
        return posting::lastPrice(moduleStores(call), *store, call.int32(1), call.int32(2), call.int32(3));
    });
    call.setResult(rpc::WireValue::currency(core::Currency::fromDouble(price)));
}

void detailPrice(CallContext &call)
{
    requireModuleRead(call, call.int32(1));
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const double price = refusalsAsBadRequest([&] {
        return posting::detailPrice(moduleStores(call), *store, call.int32(1), call.int64(2), call.string(3));
    });
    call.setResult(rpc::WireValue::currency(core::Currency::fromDouble(price)));
}

void afterSave(CallContext &call)
{
    const int moduleNo = call.int32(1);
    // After-save checks write access to the module and an active employee. When
    // refusalsAsBadRequest does not throw, the answer is always 0.
    requireModuleWrite(call, moduleNo);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    requireActiveEmployee(call, *store);
    refusalsAsBadRequest([&] { posting::afterSave(moduleStores(call), *store, moduleNo, call.int64(2)); });
    call.setResult(rpc::WireValue::int32(0));
}

} // namespace

void registerAuditMethods(MethodRegistry &registry)
{
    // Each wire method name is bound to its handler here; a name not added is not served.
    registry.add(QStringLiteral("ServerAuditOrder"), auditOrder);
    registry.add(QStringLiteral("UpdateQuantityAbandonFinishFlag"), updateQuantityAbandonFinishFlag);
    registry.add(QStringLiteral("UpdateProfitLossQuantity"), updateProfitLossQuantity);
    registry.add(QStringLiteral("GetDifferenceQuantityBetweenTwoOrderDetail"), differenceQuantity);
    registry.add(QStringLiteral("GetOrderLastPrice"), lastPrice);
    registry.add(QStringLiteral("GetOrderDetailPrice"), detailPrice);
    registry.add(QStringLiteral("ExecProcedureAfterSave"), afterSave);
}

} // namespace appserver

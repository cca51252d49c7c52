// Applying client deltas to module tables.
#include "MethodRegistry.h"

#include "data/DeltaApplier.h"
#include "data/Documents.h"
#include "data/GoodsSkus.h"
#include "data/ModuleRights.h"

#include "core/DataSet.h"

#include <QSet>
#include <optional>
#include <stdexcept>

namespace appserver {

namespace {

// Refuses unless the employee holds at least one of the rights a delta can need; checked before the
// delta is unpacked, so a caller without any write right cannot make the server inflate a packet.
void requireSomeWriteRight(CallContext &call, int moduleNo)
{
    std::optional<CallError> refusal;
    for (const ModuleOperation operation : {ModuleOperation::Add, ModuleOperation::Edit, ModuleOperation::Delete}) {
        try {
            requireModuleOperation(call, moduleNo, operation);
            return;
        } catch (const CallError &e) {
            refusal = e;
        }
    }
    throw *refusal;
}

// Rights rows name ordinary employees only (old and new values alike); throws for a system employee.
QString refuseRightsOfSystemEmployees(store::AccountSetStore &store, const core::DataSet &rows)
{
    const core::Field *employee = rows.findField(RightsColumns::EmployeeNo);
    if (!employee)
        return {};
    const int column = rows.fieldNames().indexOf(employee->def().name);
    QSet<qint64> checked;
    for (int row = 0; row < rows.recordCount(); ++row)
        for (const core::Value &value : {rows.valueAt(row, column), rows.oldValueAt(row, column)})
            if (!value.isNull() && !checked.contains(value.toInt64())) {
                checked.insert(value.toInt64());
                requireRightsHolder(store, value.toInt64());
            }
    return {};
}

int hintOf(CallContext &call, DeltaApplier::Outcome outcome)
{
    const auto hint = [&](const char *code) { return interfaceHintNo(call.services.systemData, QString::fromLatin1(code)); };
    switch (outcome) {
    case DeltaApplier::Outcome::Applied:
    case DeltaApplier::Outcome::Refused:   // answered with the applier's own hint
        return 0;
    case DeltaApplier::Outcome::EditedByOthers: return hint("SaveHint_EditByOthers");
    case DeltaApplier::Outcome::SystemRecord: return hint("SaveHint_SystemDataCanNotBeEdited");
    case DeltaApplier::Outcome::DuplicateValue: return hint("SaveHint_DuplicateValue");
    }
    return 0;
}

void applyDelta(CallContext &call, int moduleNo, int tableNo, int packetIndex)
{
    requireModuleWrite(call, moduleNo);
    requireSomeWriteRight(call, moduleNo);
    // Each kind of row the delta holds needs its operation right; checked before anything is written.
    auto requireRights = [&](const DeltaRowKinds &kinds) {
        if (kinds.inserts)
            requireModuleOperation(call, moduleNo, ModuleOperation::Add);
        if (kinds.modifies)
            requireModuleOperation(call, moduleNo, ModuleOperation::Edit);
        if (kinds.deletes)
            requireModuleOperation(call, moduleNo, ModuleOperation::Delete);
    };
    const QByteArray delta = call.unpackedParam(packetIndex, QStringLiteral("the delta"));
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    DeltaApplier applier(*call.services.modules, *store);
    std::optional<DocumentTables> document;
    std::optional<GoodsSkus> skus;
    const metadata::TModuleClass *module = call.services.modules->module(moduleNo);
    if (module && module->ModuleTypeCode == QLatin1String("Order")) {
        refusalsAsBadRequest([&] { document.emplace(*call.services.modules, *store, moduleNo); });
        applier.setGuard([&](const core::DataSet &rows) { return document->deltaRefusal(tableNo, rows); });
    } else if (module && isRightsModule(*module)) {
        applier.setGuard([&](const core::DataSet &rows) { return refuseRightsOfSystemEmployees(*store, rows); });
    } else if (module && module->ModuleCode == QLatin1String("frmGoodsSKU")) {
        // A colour or size taken off a goods deletes its SKUs only while nothing names them.
        refusalsAsBadRequest([&] { skus.emplace(*call.services.modules, *store); });
        applier.setGuard([&](const core::DataSet &rows) { return skus->deletionRefusal(rows); });
    }
    const DeltaApplier::Outcome outcome =
        refusalsAsBadRequest([&] { return applier.apply(moduleNo, tableNo, delta, requireActiveEmployee(call, *store), requireRights); });
    call.setResult(rpc::WireValue::int32(outcome == DeltaApplier::Outcome::Refused ? interfaceHintNo(call.services.systemData, applier.refusalHint())
                                                                                   : hintOf(call, outcome)));
}

} // namespace

void registerApplyUpdateMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("ServerApplyUpdates"), [](CallContext &call) { applyDelta(call, call.int32(1), call.int32(2), 3); });
    registry.add(QStringLiteral("ApplyUpdatesAndBackupDeleted"), [](CallContext &call) { applyDelta(call, call.int32(1), 1, 2); });
}

} // namespace appserver

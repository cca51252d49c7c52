// Deleting and backing up rows of a module table by name (tools, not the client's windows).
#include "MethodRegistry.h"

#include "data/DeltaApplier.h"
#include "data/ModuleRights.h"
#include "data/TableRecords.h"

namespace appserver {

void registerTableRecordMethods(MethodRegistry &registry)
{
    // ServerDeleteTableRecord(intCode, strTableName, strKeyFieldName, strKeyFieldValue) -> hint code (0 = done).
    registry.add(QStringLiteral("ServerDeleteTableRecord"), [](CallContext &call) {
        const QString hint = onAccountSet(call, [&](store::AccountSetStore &store) {
            TableRecords records(*call.services.modules, store);
            const TableTarget target = records.target(call.string(1), call.string(2));
            requireModuleWrite(call, target.module->ModuleNo);
            requireModuleOperation(call, target.module->ModuleNo, ModuleOperation::Delete);
            return records.remove(target, call.string(3), call.session()->employeeNo);
        });
        call.setResult(rpc::WireValue::int32(hint.isEmpty() ? 0 : interfaceHintNo(call.services.systemData, hint)));
    });
    // ServerBackupTableRecord(intCode, strTableName, strKeyFieldName, strWhere) -> the number of rows copied.
    registry.add(QStringLiteral("ServerBackupTableRecord"), [](CallContext &call) {
        call.setResult(rpc::WireValue::int32(onAccountSet(call, [&](store::AccountSetStore &store) {
            TableRecords records(*call.services.modules, store);
            const TableTarget target = records.target(call.string(1), call.string(2));
            requireModuleRead(call, target.module->ModuleNo);
            requireModuleWrite(call, target.module->ModuleNo);
            return records.backup(target, call.string(3), call.session()->employeeNo);
        })));
    });
}

} // namespace appserver

// Base-data records: saving one record, the in-use check and deleting a record that is not in use.
#include "MethodRegistry.h"

#include "ServerSettings.h"
#include "data/BaseDataRecords.h"
#include "data/BaseDataSaver.h"
#include "data/DeltaApplier.h"
#include "data/FinanceFigures.h"
#include "data/ModuleTables.h"
#include "data/ModuleRights.h"
#include "security/Secrets.h"


#include <stdexcept>

namespace appserver {

namespace {

// Turns a save-hint code into its number from the system data's interface hints.
int hint(CallContext &call, const char *code)
{
    return interfaceHintNo(call.services.systemData, QString::fromLatin1(code));
}

// Saved answers 0 and each refusal maps to its save hint. A value outside the listed cases also
// answers 0.
int hintOf(CallContext &call, BaseDataSaveOutcome::Result result)
{
    switch (result) {
    case BaseDataSaveOutcome::Result::Saved: return 0;
    case BaseDataSaveOutcome::Result::EditedByOthers: return hint(call, "SaveHint_EditByOthers");
    case BaseDataSaveOutcome::Result::DuplicateValue: return hint(call, "SaveHint_DuplicateValue");
    case BaseDataSaveOutcome::Result::ParentIsOwnDescendant: return hint(call, "SaveHint_ParentTypeCanNotBeSubTypeOfItself");
    case BaseDataSaveOutcome::Result::SystemRecord: return hint(call, "SaveHint_SystemDataCanNotBeEdited");
    }
    return 0;
}

// SaveBaseData(intCode, intModuleNo, DataSetData, var KeyFieldValue, var strAnotherKeyFieldValue, intEmployeeNo).
// The editor is the session's employee; the intEmployeeNo a client sends is not trusted.
void saveBaseData(CallContext &call)
{
    BaseDataSave save;
    save.moduleNo = call.int32(1);
    save.keyValue = call.string(3);
    requireModuleWrite(call, save.moduleNo);
    // createsRecord decides between the Add and Edit rights, and this runs before the packet is
    // unpacked. A caller without the right never makes the server inflate it.
    requireModuleOperation(call, save.moduleNo, BaseDataSaver::createsRecord(save) ? ModuleOperation::Add : ModuleOperation::Edit);
    save.editorNo = call.session()->employeeNo;
    save.packet = call.unpackedParam(2, QStringLiteral("the record"));
    const security::HashCost cost = call.services.settings.hashCost;
    const BaseDataSaveOutcome outcome = onAccountSet(call, [&](store::AccountSetStore &store) {
        const std::optional<store::EmployeeLogin> editor = store.employee(save.editorNo);
        // An editor number with no employee row counts as not a system employee.
        save.editorIsSystem = editor && editor->system;
        save.keptFinance = financeColumnsKeptFrom(call.services.modules->stores(), editor, save.moduleNo);
        // The saver gets password hashing as a callback that uses the configured cost, copied into
        // the lambda.
        BaseDataSaver saver(*call.services.modules, store, [cost](const QString &password) { return security::hashPassword(password, cost); });
        return saver.save(save);
    });
    // When the saver reports a key, that key is sent back, as a new record needs. When it reports
    // none, the key the client sent is echoed.
    call.setVar(3, rpc::WireValue::string(outcome.keyValue.isEmpty() ? save.keyValue : outcome.keyValue));
    call.setVar(4, rpc::WireValue::string(outcome.otherKeyValue));
    call.setResult(rpc::WireValue::int32(hintOf(call, outcome.result)));
}

} // namespace

void registerBaseDataMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("SaveBaseData"), saveBaseData);
    registry.add(QStringLiteral("CheckDataUsage"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        const DataUsage usage = onAccountSet(call, [&](store::AccountSetStore &store) {
            return BaseDataRecords(*call.services.modules, store).usage(moduleNo, call.string(2));
        });
        call.setVar(3, rpc::WireValue::int32(usage.moduleNo));
        call.setVar(4, rpc::WireValue::string(usage.keyValue));
        // usage.moduleNo is nonzero when another record uses this one. That module and its key go
        // back in var parameters 3 and 4, and the result is the in-use hint.
        call.setResult(rpc::WireValue::int32(usage.moduleNo ? hint(call, "SaveHint_UseByAnotherRecord") : 0));
    });
    // DeleteBaseData(intCode, intModuleNo, strKeyFieldValue, intEmployeeNo): the session's employee deletes.
    registry.add(QStringLiteral("DeleteBaseData"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleWrite(call, moduleNo);
        requireModuleOperation(call, moduleNo, ModuleOperation::Delete);
        const int result = onAccountSet(call, [&](store::AccountSetStore &store) {
            BaseDataRecords records(*call.services.modules, store);
            int hintNo = 0;
            // One transaction, so that no reference can arrive between the check and the deletion.
            const std::optional<store::EmployeeLogin> editor = store.employee(call.session()->employeeNo);
            store.transaction([&] {
                // A system record stops the deletion unless systemRecordChangeAllowed lets this
                // editor delete it. An in-use record stops it next. Only then is it removed, with
                // the session's employee as the editor.
                if (records.isSystemRecord(moduleNo, call.string(2))
                    && !systemRecordChangeAllowed(SystemRecordChange::Delete, editor && editor->system))
                    hintNo = hint(call, "SaveHint_SystemDataCanNotBeEdited");   // the system needs it (an administrator...)
                else if (records.usage(moduleNo, call.string(2)).moduleNo)
                    hintNo = hint(call, "SaveHint_UseByAnotherRecord");
                else
                    records.remove(moduleNo, call.string(2), call.session()->employeeNo);
            });
            // 0 means the record was deleted; otherwise it is the number of the hint that refused.
            return hintNo;
        });
        call.setResult(rpc::WireValue::int32(result));
    });
}

} // namespace appserver

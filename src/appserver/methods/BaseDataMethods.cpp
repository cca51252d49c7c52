// Base-data records: the in-use check and deleting a record that is not in use.
#include "MethodRegistry.h"

#include "data/BaseDataRecords.h"
#include "data/DeltaApplier.h"
#include "data/ModuleRights.h"

#include <stdexcept>

namespace appserver {

namespace {

template <typename Fn>
auto withRecords(CallContext &call, Fn &&fn)
{
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    BaseDataRecords records(*call.services.modules, *store);
    try {
        return fn(records);
    } catch (const store::StoreError &) {
        throw;
    } catch (const std::runtime_error &e) {
        throw CallError(rpc::errorclass::BadRequest, QString::fromUtf8(e.what()));
    }
}

int useHint(CallContext &call) { return interfaceHintNo(call.services.systemData, QStringLiteral("SaveHint_UseByAnotherRecord")); }

} // namespace

void registerBaseDataMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("CheckDataUsage"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        const DataUsage usage = withRecords(call, [&](BaseDataRecords &r) { return r.usage(moduleNo, call.string(2)); });
        call.setVar(3, rpc::WireValue::int32(usage.moduleNo));
        call.setVar(4, rpc::WireValue::string(usage.keyValue));
        call.setResult(rpc::WireValue::int32(usage.moduleNo ? useHint(call) : 0));
    });
    registry.add(QStringLiteral("DeleteBaseData"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleWrite(call, moduleNo);
        const int hint = withRecords(call, [&](BaseDataRecords &r) {
            if (r.usage(moduleNo, call.string(2)).moduleNo)
                return useHint(call);
            r.remove(moduleNo, call.string(2), call.session()->employeeNo);
            return 0;
        });
        call.setResult(rpc::WireValue::int32(hint));
    });
}

} // namespace appserver

// The system data sets by index, sent only when the client's edit count is lower than the server's.
#include "MethodRegistry.h"

#include "systemdata/SystemData.h"

namespace appserver {

void registerSystemDataMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("InterfaceGetSystemDataByIndex"), [](CallContext &call) {
        const int index = call.int32(0);
        const SystemDataSet *set = call.services.systemData.at(index);
        if (!set)
            throw CallError(rpc::errorclass::BadRequest, QStringLiteral("there is no system data set with index %1").arg(index));
        const qint32 clientCount = call.int32(1);
        call.setVar(1, rpc::WireValue::int32(set->editCount));
        call.setResult(rpc::WireValue::packet(clientCount < set->editCount ? set->wrapped : QByteArray()));
    });
}

} // namespace appserver

#include "FinanceFigures.h"

#include "ModuleCatalogue.h"
#include "ModuleRights.h"

#include "core/Packet.h"

#include <stdexcept>

namespace appserver {

bool seesFinanceFigures(const store::EmployeeLogin &employee)
{
    return employee.system || employee.canViewFinance;
}

void withholdFinanceFigures(CallContext &call)
{
    // Before the employee login only the login columns of the employee list are answered; methods without
    // an account set answer system data.
    if (call.result().kind() != rpc::WireKind::Packet || call.method.codeIndex() < 0 || !call.session()
        || call.session()->employeeNo < 0 || call.result().toPacket().isEmpty())
        return;
    const metadata::ModuleStores &stores = call.services.modules->stores();
    const std::optional<int> moduleNo = call.answerModule();
    const FinanceMask mask = moduleNo ? FinanceMask::ofModule(stores, *moduleNo) : FinanceMask::ofAllModules(stores);
    if (mask.isEmpty())
        return;
    const std::optional<store::EmployeeLogin> employee = accountSetStore(call)->employee(call.session()->employeeNo);
    if (employee && seesFinanceFigures(*employee))
        return;
    QString error;
    const QByteArray packet = core::unwrapPacket(call.result().toPacket(), &error);
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("the answer cannot be unpacked: %1").arg(error).toStdString());
    call.setResult(rpc::WireValue::packet(core::wrapPacket(mask.apply(packet))));
}

FinanceMask financeColumnsKeptFrom(const metadata::ModuleStores &stores, const std::optional<store::EmployeeLogin> &editor,
                                   int moduleNo)
{
    if (editor && seesFinanceFigures(*editor))
        return {};
    return FinanceMask::ofModule(stores, moduleNo);
}

} // namespace appserver

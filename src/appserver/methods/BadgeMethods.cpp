// The counts behind the navigation maps' badges.
#include "MethodRegistry.h"

#include "data/BadgeCounts.h"
#include "data/ModuleCatalogue.h"
#include "data/ModuleRights.h"

#include <QDate>

namespace appserver {

namespace {

// A stock badge sits on its report: the right to read that report is the right to its count.
void stockCount(MethodRegistry &registry, const char *name, const char *reportCode, int (*count)(BadgeCounts &))
{
    // reportCode and count are captured by value: a string literal and a plain function pointer,
    // both of which live as long as the program.
    registry.add(QString::fromLatin1(name), [reportCode, count](CallContext &call) {
        const metadata::TModuleClass *report = call.services.modules->stores().GetModulePropertyByCode(QString::fromLatin1(reportCode));
        // A report code the system data lacks is answered as a server error, not a refusal of the
        // caller.
        if (!report)
            throw CallError(rpc::errorclass::ServerError, QStringLiteral("the system data has no module %1").arg(QString::fromLatin1(reportCode)));
        // The right checked is the right to read the report module, as the comment on stockCount
        // says.
        requireModuleRead(call, report->ModuleNo);
        call.setResult(rpc::WireValue::int32(onAccountSet(call, [&](store::AccountSetStore &store) {
            BadgeCounts counts(*call.services.modules, store);
            return count(counts);
        })));
    });
}

} // namespace

void registerBadgeMethods(MethodRegistry &registry)
{
    // The unaudited count needs the read right on the module it counts, parameter 1.
    registry.add(QStringLiteral("GetUnAuditOrderCount"), [](CallContext &call) {
        const int moduleNo = call.int32(1);
        requireModuleRead(call, moduleNo);
        call.setResult(rpc::WireValue::int32(onAccountSet(call, [&](store::AccountSetStore &store) {
            return BadgeCounts(*call.services.modules, store).unAuditedOrders(moduleNo);
        })));
    });
    stockCount(registry, "InventoryGetQuantityOutOfLimitCount", "frmReportInventory", [](BadgeCounts &c) { return c.quantityOutOfLimit(); });
    // Expiry is judged against the server's current date on each call.
    stockCount(registry, "InventoryGetExpirationCount", "frmReportInventoryProductionDate",
               [](BadgeCounts &c) { return c.expired(QDate::currentDate()); });
}

} // namespace appserver

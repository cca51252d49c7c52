// What is paid on a document, for the payment panel of the order window.
#include "MethodRegistry.h"

#include "data/FinanceFigures.h"
#include "data/ModuleCatalogue.h"
#include "data/ModuleRights.h"
#include "data/RowsPacket.h"
#include "posting/Payments.h"

#include "core/Packet.h"

namespace appserver {

namespace {

posting::PaymentFigures figuresOf(CallContext &call, qint64 orderNo)
{
    const int moduleNo = call.int32(1);
    requireModuleRead(call, moduleNo);
    return onAccountSet(call, [&](store::AccountSetStore &store) {
        return posting::paymentFigures(call.services.modules->stores(), store, moduleNo, orderNo);
    });
}

core::Value money(double amount) { return core::Value(core::Currency::fromDouble(amount).toDouble()); }

// The goods amount of a document is a finance figure where its line amounts are one (what was bought in is a
// cost); so are the figures bounded by it. Payments themselves are not.
bool goodsAmountHidden(CallContext &call, const posting::PaymentFigures &figures)
{
    const metadata::ModuleStores &stores = call.services.modules->stores();
    const metadata::TModuleClass *paid = stores.GetModuleProperty(figures.paidModuleNo);
    return paid && !paid->AmountField.isEmpty() &&
           hiddenFinanceOf(call, FinanceMask::ofModule(stores, paid->ModuleNo)).hides(paid->AmountField);
}

// InterfaceGetPaymentInfo(intCode, intModuleNo, strOrderNo): one row of the paid document's figures.
void paymentInfo(CallContext &call)
{
    const qint64 orderNo = refusalsAsBadRequest([&] { return posting::parseOrderNo(call.string(2)); });
    const posting::PaymentFigures figures = figuresOf(call, orderNo);
    store::QueryRows rows;
    rows.columns = {QStringLiteral("ModuleNo"), QStringLiteral("OrderNo"), QStringLiteral("GoodsAmount"),
                    QStringLiteral("UnassignedParentPaymentAmount"), QStringLiteral("PaidAmount"), QStringLiteral("UnPaidAmount")};
    const bool hidden = goodsAmountHidden(call, figures);
    auto goodsBased = [&](double amount) { return hidden ? core::Value() : money(amount); };
    rows.rows.push_back({core::Value(qint64(figures.paidModuleNo)), core::Value(figures.paidOrderNo), goodsBased(figures.goodsAmount),
                         goodsBased(figures.paidByOthers), money(figures.paid), goodsBased(figures.unpaid())});
    call.setResult(rpc::WireValue::packet(core::wrapPacket(rowsToPacket(rows))));
}

// ServerGetUnassignedParentPaymentAmount(intCode, intModuleNo, intOrderNo, var crcUnassignedParentPaymentAmount).
void unassignedParentPayment(CallContext &call)
{
    const posting::PaymentFigures figures = figuresOf(call, call.int64(2));
    const double paidByOthers = goodsAmountHidden(call, figures) ? 0.0 : figures.paidByOthers;
    call.setVar(3, rpc::WireValue::currency(core::Currency::fromDouble(paidByOthers)));
    call.setResult(rpc::WireValue::boolean(true));
}

} // namespace

void registerPaymentMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("InterfaceGetPaymentInfo"), paymentInfo);
    registry.add(QStringLiteral("ServerGetUnassignedParentPaymentAmount"), unassignedParentPayment);
}

} // namespace appserver

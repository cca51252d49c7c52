// What is paid on a document, for the payment panel of the order window.
#include "MethodRegistry.h"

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

// InterfaceGetPaymentInfo(intCode, intModuleNo, strOrderNo): one row of the paid document's figures.
void paymentInfo(CallContext &call)
{
    const qint64 orderNo = refusalsAsBadRequest([&] { return posting::parseOrderNo(call.string(2)); });
    const posting::PaymentFigures figures = figuresOf(call, orderNo);
    store::QueryRows rows;
    rows.columns = {QStringLiteral("ModuleNo"), QStringLiteral("OrderNo"), QStringLiteral("GoodsAmount"),
                    QStringLiteral("UnassignedParentPaymentAmount"), QStringLiteral("PaidAmount"), QStringLiteral("UnPaidAmount")};
    rows.rows.push_back({core::Value(qint64(figures.paidModuleNo)), core::Value(figures.paidOrderNo), money(figures.goodsAmount),
                         money(figures.paidByOthers), money(figures.paid), money(figures.unpaid())});
    call.setResult(rpc::WireValue::packet(core::wrapPacket(rowsToPacket(rows))));
}

// ServerGetUnassignedParentPaymentAmount(intCode, intModuleNo, intOrderNo, var crcUnassignedParentPaymentAmount).
void unassignedParentPayment(CallContext &call)
{
    const posting::PaymentFigures figures = figuresOf(call, call.int64(2));
    call.setVar(3, rpc::WireValue::currency(core::Currency::fromDouble(figures.paidByOthers)));
    call.setResult(rpc::WireValue::boolean(true));
}

} // namespace

void registerPaymentMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("InterfaceGetPaymentInfo"), paymentInfo);
    registry.add(QStringLiteral("ServerGetUnassignedParentPaymentAmount"), unassignedParentPayment);
}

} // namespace appserver

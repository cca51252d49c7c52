// What is paid on a document: the figures the payment panel shows, the finish flag, and the payments the
// server refuses (more than the goods, an account that does not exist), on every backend.
#include "DocumentKit.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

enum PaymentModule : int { SalePlan = 14003, SalePlanPayment = 14004 };

core::Value v(qint64 n) { return core::Value(n); }
core::Value v(double d) { return core::Value(d); }

Values goodsLine(double quantity, double amount)
{
    return {{QStringLiteral("GoodsNo"), v(qint64(1))}, {QStringLiteral("ColorNo"), v(qint64(1))}, {QStringLiteral("SizeNo"), v(qint64(1))},
            {QStringLiteral("Quantity"), v(quantity)}, {QStringLiteral("Amount"), v(amount)}};
}

Values moneyLine(qint64 account, double amount)
{
    return {{QStringLiteral("AccountNo"), v(account)}, {QStringLiteral("Amount"), v(amount)}};
}

Values saleHead(qint64 parentOrderNo = 0)
{
    Values head{{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("CustomerNo"), v(qint64(1))}};
    if (parentOrderNo > 0)
        head.emplace_back(QStringLiteral("ParentOrderNo"), v(parentOrderNo));
    return head;
}

struct Figures {
    double goods = 0, byOthers = 0, paid = 0, unpaid = 0;
    bool operator==(const Figures &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Figures &f)
{
    return out << "goods " << f.goods << ", by others " << f.byOthers << ", paid " << f.paid << ", unpaid " << f.unpaid;
}

class Payments : public DocumentTest {
protected:
    Figures figures(int moduleNo, qint64 orderNo)
    {
        const auto rows = ServerSession::unpack(
            clerk->call(QStringLiteral("InterfaceGetPaymentInfo"), {WireValue::int32(moduleNo), WireValue::string(QString::number(orderNo))}).result);
        rows->first();
        auto amount = [&](const char *name) { return rows->fieldByName(QString::fromLatin1(name)).value().toDouble(); };
        return {amount("GoodsAmount"), amount("UnassignedParentPaymentAmount"), amount("PaidAmount"), amount("UnPaidAmount")};
    }
    double unassigned(int moduleNo, qint64 orderNo)
    {
        const rpc::CallResult r = clerk->call(QStringLiteral("ServerGetUnassignedParentPaymentAmount"),
                                              {WireValue::int32(moduleNo), WireValue::int64(orderNo), WireValue::currency({})});
        EXPECT_TRUE(r.result.toBool());
        return r.params[3].toCurrency().toDouble();
    }
    QString deliveryFlag(qint64 orderNo)
    {
        const auto rows = accountSet->select(
            QStringLiteral("SELECT COALESCE(\"PaymentFinishFlag\", 0) FROM \"SaleOrder\" WHERE \"OrderNo\" = %1").arg(orderNo));
        return rows.rows.empty() ? QStringLiteral("<none>") : QString::number(rows.rows[0][0].toDouble());
    }
    // Stock to deliver, a sale plan of 150 prepaid with 30, and delivery 7 of 100 against the plan.
    void deliverAgainstAPrepaidPlan()
    {
        ASSERT_EQ(clerk->save(PurchaseReceipt, 1, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(1))}},
                              {goodsLine(10, 50)}),
                  0);
        ASSERT_EQ(clerk->audit(PurchaseReceipt, 1).hint, 0);
        ASSERT_EQ(clerk->save(SalePlan, 3, {{QStringLiteral("CustomerNo"), v(qint64(1))}}, {goodsLine(5, 150)}), 0);
        ASSERT_EQ(clerk->audit(SalePlan, 3).hint, 0);
        ASSERT_EQ(clerk->save(SalePlanPayment, 3, {{QStringLiteral("CustomerNo"), v(qint64(1))}}, {moneyLine(1, 30)}), 0);
        ASSERT_EQ(clerk->audit(SalePlanPayment, 3).hint, 0);
        ASSERT_EQ(clerk->save(SalesDelivery, 7, saleHead(3), {goodsLine(2, 60), goodsLine(1, 40)}), 0);
    }
};

TEST_P(Payments, ADeliveryPaidByAPrepaymentAndAReceiptIsPaidInFullAfterTheSecond)
{
    deliverAgainstAPrepaidPlan();
    // nothing is owed for a delivery that is not audited
    EXPECT_EQ(figures(SalesReceipt, 7), (Figures{0, 0, 0, 0}));
    ASSERT_EQ(clerk->audit(SalesDelivery, 7).hint, 0);
    // the payment module and the paid module answer alike; the plan's prepayment counts, not its goods
    EXPECT_EQ(figures(SalesReceipt, 7), (Figures{100, 30, 0, 70}));
    EXPECT_EQ(figures(SalesDelivery, 7), (Figures{100, 30, 0, 70}));
    EXPECT_EQ(unassigned(SalesReceipt, 7), 30.0);
    EXPECT_EQ(deliveryFlag(7), "0");

    // a second delivery of the plan: the first took the whole prepayment
    ASSERT_EQ(clerk->save(SalesDelivery, 8, saleHead(3), {goodsLine(1, 50)}), 0);
    ASSERT_EQ(clerk->audit(SalesDelivery, 8).hint, 0);
    EXPECT_EQ(figures(SalesReceipt, 8), (Figures{50, 0, 0, 50}));

    // a receipt saved but not audited pays nothing yet
    ASSERT_EQ(clerk->save(SalesReceipt, 7, {{QStringLiteral("CustomerNo"), v(qint64(1))}}, {moneyLine(1, 50), moneyLine(2, 30)}), 0);
    EXPECT_EQ(figures(SalesReceipt, 7), (Figures{100, 30, 0, 70}));

    // 80 against 70 unpaid: refused, naming the delivery, nothing written
    const auto before = picture(*accountSet);
    const AuditAnswer over = clerk->audit(SalesReceipt, 7);
    EXPECT_EQ(over.hint, hintNo(QStringLiteral("OrderHint_PaymentMoreThanAmount")));
    EXPECT_EQ(over.useModuleNo, int(SalesDelivery));
    EXPECT_EQ(over.keyFieldValue, QStringLiteral("110.00 > 100.00"));
    EXPECT_EQ(picture(*accountSet), before);

    // the unpaid 70 exactly: paid in full
    ASSERT_EQ(clerk->editLines(SalesReceipt, 7, {{2, moneyLine(2, 20)}}), 0);
    ASSERT_EQ(clerk->audit(SalesReceipt, 7).hint, 0);
    EXPECT_EQ(figures(SalesReceipt, 7), (Figures{100, 30, 70, 0}));
    EXPECT_EQ(deliveryFlag(7), "1");

    // unaudited, the receipt no longer counts
    ASSERT_EQ(clerk->audit(SalesReceipt, 7, false).hint, 0);
    EXPECT_EQ(figures(SalesReceipt, 7), (Figures{100, 30, 0, 70}));
    EXPECT_EQ(deliveryFlag(7), "0");
}

TEST_P(Payments, AReturnLowersTheGoodsAmount)
{
    deliverAgainstAPrepaidPlan();
    ASSERT_EQ(clerk->audit(SalesDelivery, 7).hint, 0);
    ASSERT_EQ(clerk->save(SalesReturn, 7, saleHead(), {goodsLine(1, 40)}), 0);
    ASSERT_EQ(clerk->audit(SalesReturn, 7).hint, 0);
    EXPECT_EQ(figures(SalesReceipt, 7), (Figures{60, 30, 0, 30}));
    ASSERT_EQ(clerk->save(SalesReceipt, 7, {{QStringLiteral("CustomerNo"), v(qint64(1))}}, {moneyLine(1, 40)}), 0);
    EXPECT_EQ(clerk->audit(SalesReceipt, 7).hint, hintNo(QStringLiteral("OrderHint_PaymentMoreThanAmount")));
}

TEST_P(Payments, BadRequestsAreRefusedAndWriteNothing)
{
    deliverAgainstAPrepaidPlan();
    ASSERT_EQ(clerk->audit(SalesDelivery, 7).hint, 0);
    // a payment to an account that does not exist
    ASSERT_EQ(clerk->save(SalesReceipt, 7, {{QStringLiteral("CustomerNo"), v(qint64(1))}}, {moneyLine(999, 10)}), 0);
    const auto before = picture(*accountSet);
    const QString error = clerk->errorOf(QStringLiteral("ServerAuditOrder"),
                                         {WireValue::int32(SalesReceipt), WireValue::int32(int(clerk->employeeNo)), WireValue::string(QStringLiteral("7")),
                                          WireValue::boolean(true), WireValue::int32(0), WireValue::string({})});
    EXPECT_TRUE(error.contains(QStringLiteral("EBadRequest")) && error.contains(QStringLiteral("the account 999 does not exist"))) << error.toStdString();
    EXPECT_EQ(picture(*accountSet), before);

    // figures of a module that neither pays nor is paid, and of a number that is no number
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("InterfaceGetPaymentInfo"), {WireValue::int32(16010), WireValue::string(QStringLiteral("7"))})
                    .contains(QStringLiteral("neither pays a document nor is paid")));
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("InterfaceGetPaymentInfo"), {WireValue::int32(SalesReceipt), WireValue::string(QStringLiteral("7 OR 1=1"))})
                    .contains(QStringLiteral("EBadRequest")));
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("ServerGetUnassignedParentPaymentAmount"),
                               {WireValue::int32(SalesReceipt), WireValue::int64(0), WireValue::currency({})})
                    .contains(QStringLiteral("EBadRequest")));
}

YC_INSTANTIATE_BACKENDS(Payments);

} // namespace

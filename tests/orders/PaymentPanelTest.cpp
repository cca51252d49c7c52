// The payment panel's arithmetic and the payment check, without a server: what is due, the change, the
// refusals of too much (or, where the whole amount must be paid, of anything else), and the figures an
// employee without the finance right is not given.
#include "QtTestApp.h"

#include "orders/PaymentPanel.h"

#include <gtest/gtest.h>

namespace {

core::Currency C(qint64 units) { return core::Currency::fromInteger(units); }

orders::PaymentInfo Goods(qint64 goods, qint64 paidByOthers = 0)
{
    orders::PaymentInfo info;
    info.goodsAmount = C(goods);
    info.paidByOthers = C(paidByOthers);
    return info;
}

TEST(PaymentPanel, ShowsWhatIsDueAndTheChangeOfThisPayment)
{
    testApp();
    struct Case {
        orders::PaymentInfo info;
        qint64 pay;
        QString goods, unpaid, change;
        bool othersShown;
    };
    orders::PaymentInfo hidden = Goods(100, 30);
    hidden.goodsHidden = true;
    const Case cases[] = {
        {Goods(100, 30), 100, QStringLiteral("100.00"), QStringLiteral("70.00"), QStringLiteral("30.00"), true},
        {Goods(100), 40, QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("-60.00"), false},
        // a negative amount paid by others counts as none and is not shown
        {Goods(100, -5), 100, QStringLiteral("100.00"), QStringLiteral("100.00"), QStringLiteral("0.00"), false},
        {hidden, 50, QStringLiteral("******"), QStringLiteral("******"), QStringLiteral("******"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pay);
        orders::PaymentPanel panel;
        panel.showFigures(c.info);
        panel.showPayment(C(c.pay));
        EXPECT_EQ(panel.valueText(QStringLiteral("GoodsAmount")), c.goods);
        EXPECT_EQ(panel.valueText(QStringLiteral("UnPaidAmount")), c.unpaid);
        EXPECT_EQ(panel.valueText(QStringLiteral("ThisOrderPaymentAmount")), orders::MoneyText(C(c.pay)));
        EXPECT_EQ(panel.valueText(QStringLiteral("ReturnAmount")), c.change);
        EXPECT_EQ(panel.isShown(QStringLiteral("UnassignedParentPaymentAmount")), c.othersShown);
    }
    // Figures that could not be read leave the goods side empty.
    orders::PaymentPanel panel;
    panel.showFigures(std::nullopt);
    EXPECT_EQ(panel.valueText(QStringLiteral("GoodsAmount")), QString());
    EXPECT_EQ(panel.valueText(QStringLiteral("UnPaidAmount")), QString());
}

TEST(PaymentPanel, APaymentBeyondWhatIsDueIsRefusedAndAFullPaymentMustMatch)
{
    using orders::PaymentRule;
    struct Case {
        orders::PaymentInfo info;
        qint64 pay;
        PaymentRule rule;
        QString refusal;   // the last line of the message, "" when the payment passes
    };
    orders::PaymentInfo hidden = Goods(100);
    hidden.goodsHidden = true;
    const Case cases[] = {
        {Goods(100), 100, PaymentRule::AtMostDue, {}},
        {Goods(100), 120, PaymentRule::AtMostDue, QStringLiteral("支付金额 > 商品金额")},
        {Goods(100, 30), 80, PaymentRule::AtMostDue, QStringLiteral("支付金额 > 商品金额")},
        {Goods(100), 90, PaymentRule::ExactlyDue, QStringLiteral("支付金额 <> 商品金额")},
        {Goods(100, 30), 70, PaymentRule::ExactlyDue, {}},
        {hidden, 500, PaymentRule::AtMostDue, {}},   // the server checks it at audit
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pay);
        const QString text = orders::CheckPaymentAmount(C(c.pay), c.info, c.rule);
        EXPECT_EQ(text.section(QStringLiteral("\r\n"), -1), c.refusal) << text.toStdString();
    }
    EXPECT_EQ(orders::CheckPaymentAmount(C(120), Goods(100), PaymentRule::AtMostDue),
              QStringLiteral("支付金额：【120.00】\r\n商品金额：【100.00】\r\n\r\n支付金额 > 商品金额"));
    EXPECT_TRUE(orders::CheckPaymentAmount(C(80), Goods(100, 30), PaymentRule::AtMostDue).contains(QStringLiteral("其它单据已支付金额：【30.00】")));
}

} // namespace

#pragma once
// Payment documents (a module that moves money and pays its parent document): the panel that shows what is
// due and what this payment covers, the stamping of a payment line with its handler and date, the check
// that keeps a payment within what is due, and the enlarged grid a cashier types into.
//
// The panel reads: goods amount = paid by other documents + unpaid; unpaid = this payment - change.
#include "core/Currency.h"
#include "orders/OrderLineContext.h"
#include "orders/OrderServer.h"

#include <QWidget>
#include <optional>

class QLabel;

namespace core {
class DataSet;
}
namespace forms {
class DataGrid;
}
namespace metadata {
struct TModuleClass;
}

namespace orders {

// A module with payment components: it moves money and pays a parent document.
bool HasPaymentComponents(const metadata::TModuleClass &module);

// The head's payment: the lines' sum, plus a deposit figure of its own when the module takes one.
core::Currency ThisOrderPaymentAmount(const metadata::TModuleClass &module, const core::DataSet &head);

// What a payment may cover: the goods amount less what other documents paid (never below 0).
core::Currency AmountDue(const PaymentInfo &info);

// Direction 1: the payment may not exceed what is due; direction 0: it must equal it. "" when it passes,
// else "支付金额：【pay】 / 商品金额：【goods】 / 支付金额 > 商品金额" (with the amount paid by other documents
// named when there is one), words translated.
enum class PaymentRule { AtMostDue = 1, ExactlyDue = 0 };
QString CheckPaymentAmount(core::Currency pay, const PaymentInfo &info, PaymentRule rule);

// Money as the panel and the messages show it: two decimals.
QString MoneyText(core::Currency amount);

class PaymentPanel final : public QWidget {
    Q_OBJECT
public:
    explicit PaymentPanel(QWidget *parent = nullptr);

    // Goods, paid by others and unpaid from the server's figures (cleared when they could not be read).
    void showFigures(const std::optional<PaymentInfo> &info);
    // This payment and the change it leaves.
    void showPayment(core::Currency thisPayment);

    const std::optional<PaymentInfo> &figures() const { return m_info; }
    // The shown value of a key ("GoodsAmount", "UnPaidAmount", ...).
    QString valueText(const QString &key) const;
    bool isShown(const QString &key) const;

private:
    QLabel *valueLabel(const QString &key) const;
    void setPaidByOthersShown(bool shown);

    std::optional<PaymentInfo> m_info;
};

// The line's handler and payment date follow its amount: stamped with the logged-in employee and the
// server's time when not 0, cleared when 0. The head's payment sum is the lines' sum again afterwards.
void StampPaymentLine(const OrderLineContext &context);

// Few columns in a wide grid: twice as wide, larger font and rows, the amount column bold.
void EnlargePaymentGrid(forms::DataGrid &grid, const metadata::TModuleClass &module, int gridWidth);

// A MustPayFull payment that was handed more than is due: the change comes off the lines, last line first,
// so that what is recorded is what was kept. The change taken (0 when there was none).
core::Currency TakeChangeOffLines(const OrderLineContext &context, core::Currency due);

} // namespace orders

/*
 * Payment figures of an order window and the rules that check them. PaymentPanel builds a row of
 * caption-over-value label pairs joined by sign labels, all found later by object name.
 * showFigures stores the server's PaymentInfo and fills goods, paid by others and unpaid;
 * showPayment fills this payment and the change from that stored info, so without an earlier
 * showFigures the change shows 0. The free functions compute the payable amount and check a
 * payment against it, stamp the handler and date on payment lines and total them into the head,
 * enlarge payment grids, and take overpaid change back off the lines.
 */
#include "orders/PaymentPanel.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "forms/GridColumns.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderDataRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

namespace orders {
namespace Internal {
namespace {

// Every widget name in the panel starts with this prefix; valueLabel, isShown and
// setPaidByOthersShown find widgets only by these names.
const QString NamePrefix = QStringLiteral("PaymentComponentNameHead_");
const QString GoodsAmountKey = QStringLiteral("GoodsAmount");
const QString PaidByOthersKey = QStringLiteral("UnassignedParentPaymentAmount");
const QString UnPaidAmountKey = QStringLiteral("UnPaidAmount");
const QString ThisPaymentKey = QStringLiteral("ThisOrderPaymentAmount");
const QString ReturnAmountKey = QStringLiteral("ReturnAmount");
// Shown in place of every amount when the goods amount is hidden from this employee.
const QString FinanceMaskText = QStringLiteral("******");

struct PanelEntry {
    QString key;
    const char *caption;
    // operatorName is the suffix of the sign label's object name.
    const char *operatorText;   // the sign after the value, nullptr for the last one
    const char *operatorName;
};

// The order here is the order of the row; setPaidByOthersShown looks two sign labels up by their
// operatorName texts, so those must stay in step.
const PanelEntry Entries[] = {
    {GoodsAmountKey, "商品金额", "=", "_GoodsAmount_EqualTo"},
    {PaidByOthersKey, "其它单据已支付金额", "+", "_UnassignedParentPaymentAmount_Plus"},
    {UnPaidAmountKey, "未支付金额", "=", "_UnPaidAmount_EqualTo"},
    {ThisPaymentKey, "本单据支付金额", "-", "_ThisOrderPaymentAmount_Plus"},
    {ReturnAmountKey, "退回金额", nullptr, nullptr},
};

// The captions are UTF-8 literals, so they are decoded before translation.
QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

// Key GoodsAmount gives the caption name "PaymentComponentNameHead_LabelCaptionGoodsAmount" and
// the value name "PaymentComponentNameHead_LabelValueGoodsAmount".
QString CaptionName(const QString &key) { return NamePrefix + QStringLiteral("LabelCaption") + key; }
QString ValueName(const QString &key) { return NamePrefix + QStringLiteral("LabelValue") + key; }

QLabel *SizedLabel(const QString &text, const QString &name, int pointSize, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSize(pointSize);
    label->setFont(font);
    return label;
}

core::Currency CurrencyOf(const core::DataSet &data, const QString &column)
{
    const core::Field *field = column.isEmpty() ? nullptr : data.findField(column);
    // Zero when the column name is empty or missing, or when the data set has no current record
    // (recNo 0).
    return field && data.recNo() > 0 ? field->asCurrency() : core::Currency();
}

// Adds every row by index without moving the cursor; a missing column gives zero.
core::Currency LinesTotal(const core::DataSet &lines, const QString &column)
{
    const core::Field *field = lines.findField(column);
    core::Currency total;
    for (int row = 0; field && row < lines.recordCount(); ++row)
        total += lines.valueAt(row, field->index()).toCurrency();
    return total;
}

} // namespace
} // namespace Internal

using namespace Internal;

bool HasPaymentComponents(const metadata::TModuleClass &module)
{
    // Payment components exist only for modules that update accounts and have a parent module.
    return module.UpdateAccountFlag != 0 && module.ParentModuleNo > 0;
}

core::Currency ThisOrderPaymentAmount(const metadata::TModuleClass &module, const core::DataSet &head)
{
    // The head's summed payment column plus its deposit column.
    core::Currency pay = CurrencyOf(head, module.SumAccountPaymentAmountField);
    // A deposit column that merely names the lines' sum is not counted twice.
    if (module.CustomerDepositAmountField.compare(module.SumAccountPaymentAmountField, Qt::CaseInsensitive) != 0)
        pay += CurrencyOf(head, module.CustomerDepositAmountField);
    return pay;
}

core::Currency AmountDue(const PaymentInfo &info)
{
    // Others' payment is clamped at zero first, then the result too: goods 100 with others 30
    // gives 70, with others 120 gives 0, with others -10 gives 100.
    const core::Currency due = info.goodsAmount - std::max(info.paidByOthers, core::Currency());
    return std::max(due, core::Currency());
}

// Two decimals through a double conversion.
QString MoneyText(core::Currency amount) { return QString::number(amount.toDouble(), 'f', 2); }

QString CheckPaymentAmount(core::Currency pay, const PaymentInfo &info, PaymentRule rule)
{
    // With hidden goods nothing can be compared here, so no refusal.
    if (info.goodsHidden)
        return {};
    const core::Currency due = AmountDue(info);
    // AtMostDue refuses only overpaying; the other rule refuses any difference: with 70 due,
    // paying 80 is refused under both, paying 60 only under the other.
    const bool refused = rule == PaymentRule::AtMostDue ? pay > due : pay != due;
    if (!refused)
        return {};
    const QString lineBreak = QStringLiteral("\r\n");
    QString text = T("支付金额") + QStringLiteral("：【") + MoneyText(pay) + QStringLiteral("】") + lineBreak + T("商品金额") +
                   QStringLiteral("：【") + MoneyText(info.goodsAmount) + QStringLiteral("】");
    // The others' line appears only for a positive amount.
    if (info.paidByOthers > core::Currency())
        text += lineBreak + T("其它单据已支付金额") + QStringLiteral("：【") + MoneyText(info.paidByOthers) + QStringLiteral("】");
    // The sign in the last line matches the rule that refused.
    const QString sign = rule == PaymentRule::AtMostDue ? QStringLiteral(">") : QStringLiteral("<>");
    return text + lineBreak + lineBreak + T("支付金额") + QLatin1Char(' ') + sign + QLatin1Char(' ') + T("商品金额");
}

// ---- the panel

PaymentPanel::PaymentPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(NamePrefix + QStringLiteral("Panel"));
    setFixedHeight(48);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // Each entry becomes a 10-point caption over a 20-point value; a sign label follows every
    // entry but the last.
    for (const PanelEntry &entry : Entries) {
        auto *pair = new QWidget(this);
        pair->setObjectName(NamePrefix + QStringLiteral("Pair") + entry.key);
        auto *column = new QVBoxLayout(pair);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(SizedLabel(T(entry.caption), CaptionName(entry.key), 10, pair));
        column->addWidget(SizedLabel(QString(), ValueName(entry.key), 20, pair));
        row->addWidget(pair);
        if (entry.operatorText)
            row->addWidget(SizedLabel(QString::fromLatin1(entry.operatorText),
                                      CaptionName(QString::fromLatin1(entry.operatorName)), 20, this));
    }
    row->addStretch(1);
    // The others' pair starts hidden until showFigures finds a nonzero amount.
    setPaidByOthersShown(false);
}

// Null for a key that is not in Entries.
QLabel *PaymentPanel::valueLabel(const QString &key) const { return findChild<QLabel *>(ValueName(key)); }

QString PaymentPanel::valueText(const QString &key) const
{
    const QLabel *label = valueLabel(key);
    return label ? label->text() : QString();
}

bool PaymentPanel::isShown(const QString &key) const
{
    // isHidden rather than isVisible, so the answer does not depend on whether the panel itself is
    // on screen.
    const QWidget *pair = findChild<QWidget *>(NamePrefix + QStringLiteral("Pair") + key);
    return pair && !pair->isHidden();
}

void PaymentPanel::setPaidByOthersShown(bool shown)
{
    // Hides or shows the others' pair together with the sign after goods and the sign after
    // others; the constructor created all three, so the lookups find them.
    findChild<QWidget *>(NamePrefix + QStringLiteral("Pair") + PaidByOthersKey)->setVisible(shown);
    findChild<QLabel *>(CaptionName(QStringLiteral("_GoodsAmount_EqualTo")))->setVisible(shown);
    findChild<QLabel *>(CaptionName(QStringLiteral("_UnassignedParentPaymentAmount_Plus")))->setVisible(shown);
}

void PaymentPanel::showFigures(const std::optional<PaymentInfo> &info)
{
    // Kept so showPayment can compute the change later.
    m_info = info;
    // No info gives empty text, hidden goods give the mask for all three values, otherwise two
    // decimals.
    auto shown = [&](core::Currency amount) { return !info ? QString() : info->goodsHidden ? FinanceMaskText : MoneyText(amount); };
    const core::Currency others = info ? std::max(info->paidByOthers, core::Currency()) : core::Currency();
    valueLabel(GoodsAmountKey)->setText(shown(info ? info->goodsAmount : core::Currency()));
    valueLabel(PaidByOthersKey)->setText(shown(others));
    // The others' pair shows only for a nonzero (clamped) amount.
    setPaidByOthersShown(others != core::Currency());
    valueLabel(UnPaidAmountKey)->setText(shown(info ? AmountDue(*info) : core::Currency()));
}

void PaymentPanel::showPayment(core::Currency thisPayment)
{
    valueLabel(ThisPaymentKey)->setText(MoneyText(thisPayment));
    // Change is payment minus amount due: 70 due and 100 paid give 30, 50 paid gives -20; without
    // stored info it is 0.
    const core::Currency change = m_info ? thisPayment - AmountDue(*m_info) : core::Currency();
    // Only the change is masked for hidden goods; this payment is always shown.
    valueLabel(ReturnAmountKey)->setText(m_info && m_info->goodsHidden ? FinanceMaskText : MoneyText(change));
}

// ---- payment lines

void StampPaymentLine(const OrderLineContext &context)
{
    const metadata::TModuleClass &module = *context.module;
    core::DataSet &lines = *context.detail;
    // A line counts as paid when its amount is nonzero, negative included.
    const bool paid = CurrencyOf(lines, module.AccountPaymentAmountField) != core::Currency();
    // The handler's name column is found from the handler-number key field of the lines table.
    const QString handlerName = module.AccountPaymentHandlerNoField.isEmpty()
                                    ? QString()
                                    : context.env->modules->GetFieldNameByKeyField(module.ModuleNo, 2, module.AccountPaymentHandlerNoField);
    // A paid line gets the employee, the name and the current time; an unpaid line has all three
    // cleared to empty values.
    SetIfPresent(lines, module.AccountPaymentHandlerNoField, paid ? core::Value(qint64(context.env->employee.employeeNo)) : core::Value());
    SetIfPresent(lines, handlerName, paid ? core::Value(context.env->employee.name) : core::Value());
    SetIfPresent(lines, module.AccountPaymentDateField, paid ? core::Value(context.env->now()) : core::Value());
    core::DataSet &head = *context.master;
    // The head's sum is refreshed only when the head has a current record and the module names a
    // sum column.
    if (head.recNo() > 0 && !module.SumAccountPaymentAmountField.isEmpty())
        SetIfPresent(head, module.SumAccountPaymentAmountField, core::Value(LinesTotal(lines, module.AccountPaymentAmountField)));
}

void EnlargePaymentGrid(forms::DataGrid &grid, const metadata::TModuleClass &module, int gridWidth)
{
    // Only for modules that update accounts.
    if (module.UpdateAccountFlag == 0)
        return;
    QList<forms::GridColumnSpec> columns = grid.columns();
    for (forms::GridColumnSpec &column : columns)
        column.bold = column.bold || column.fieldName.compare(module.AccountPaymentAmountField, Qt::CaseInsensitive) == 0;
    // Columns double, with a 16-point font and 32-pixel rows, only when they fill less than half
    // the grid: 300 wide in an 800 grid becomes 600.
    if (forms::VisibleColumnsWidth(grid) * 2 < gridWidth) {
        for (forms::GridColumnSpec &column : columns)
            column.width *= 2;
        QFont font = grid.font();
        font.setPointSize(16);
        grid.setFont(font);
        grid.verticalHeader()->setDefaultSectionSize(32);
    }
    grid.setColumns(columns);
}

core::Currency TakeChangeOffLines(const OrderLineContext &context, core::Currency due)
{
    core::DataSet &lines = *context.detail;
    const QString column = context.module->AccountPaymentAmountField;
    // A pending edit is posted before the lines are walked and changed.
    if (lines.state() != core::DataSetState::Browse)
        lines.post();
    // The change is the head's payment amount minus the amount due.
    const core::Currency change = ThisOrderPaymentAmount(*context.module, *context.master) - due;
    const core::Field *amount = lines.findField(column);
    // Nothing is taken without the amount column or without an overpayment.
    if (!amount || change <= core::Currency())
        return {};
    core::Currency left = change;
    for (int recNo = lines.recordCount(); recNo > 0 && left > core::Currency(); --recNo) {
        lines.setRecNo(recNo);
        const core::Currency paid = amount->asCurrency();
        if (paid <= core::Currency())
            continue;
        const core::Currency taken = std::min(paid, left);
        lines.edit();
        lines.fieldByName(column).setValue(core::Value(paid - taken));
        lines.post();
        left -= taken;
    }
    // The amount actually removed, less than the change when the lines held too little.
    return change - left;
}

} // namespace orders

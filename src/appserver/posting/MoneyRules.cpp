// Account money and customer figures moved by a document.
#include "Payments.h"
#include "Rules.h"

namespace appserver::posting {

namespace {

// The key column of the account balance rows, and the line's account column when the module names
// none.
const QString AccountNo = QStringLiteral("AccountNo");

// Builds a Balance effect on one row keyed by a single column, moving one value column by delta.
// The Effect defaults leave insertMissing on, mustNotGoNegative off and cost None, so a caller
// that must not create a row turns insertMissing off itself.
Effect balance(const QString &table, const QString &keyColumn, qint64 key, const QString &column, double delta, const QString &label)
{
    Effect e;
    e.table = table;
    e.keyColumns = {keyColumn};
    e.keyValues = {core::Value(key)};
    e.valueColumns = {column};
    e.deltas = {delta};
    e.label = label;
    return e;
}

// Checks the account before any effect is built, so an unknown account stops the document with a
// bad-input error naming the line's SerialNo instead of a balance row being created for it.
void requireAccount(store::AccountSetStore &store, qint64 accountNo, int serialNo)
{
    if (store.select(QStringLiteral("SELECT 1 FROM \"Account\" WHERE \"AccountNo\" = %1").arg(store.placeholder(1)),
                     {core::Value(accountNo)}).rows.empty())
        badInput(QStringLiteral("line %1: the account %2 does not exist").arg(serialNo).arg(accountNo));
}

// Adds the column over every line of the document; a document with no lines gives 0.
double lineSum(const Document &doc, const QString &column)
{
    double sum = 0;
    for (const Row &line : doc.lines)
        sum += line.number(column);
    return sum;
}

// A head figure where the head holds it, else the sum of the lines' column.
double headOrLines(const Document &doc, const QString &headColumn, const QString &lineColumn)
{
    // A head column that exists but is null falls through to the lines, so an unfilled head figure
    // does not read as 0. Example: head DepositAmount null, lines of 30 and 20 in the line column
    // give 50.
    if (!headColumn.isEmpty() && doc.head.has(headColumn) && !doc.head.value(headColumn).isNull())
        return doc.head.number(headColumn);
    return lineColumn.isEmpty() ? 0.0 : lineSum(doc, lineColumn);
}

} // namespace

// For each line with a non-zero amount, moves the named account by amount x UpdateAccountFlag and,
// when the line also names a second account, moves that one the opposite way. Example: flag 1, a
// line of 100 from account 3 to account 7 gives +100 on 3 and -100 on 7.
std::vector<Effect> moneyEffects(store::AccountSetStore &store, const Document &doc)
{
    std::vector<Effect> effects;
    // Documents that move no money yield no effects.
    if (!doc.isMoney())
        return effects;
    const metadata::TModuleClass &m = *doc.module;
    // Blank module column names fall back to Amount and AccountNo.
    const QString amountColumn = m.AccountPaymentAmountField.isEmpty() ? QStringLiteral("Amount") : m.AccountPaymentAmountField;
    const QString accountColumn = m.AccountNoField.isEmpty() ? AccountNo : m.AccountNoField;
    for (const Row &line : doc.lines) {
        const double amount = line.number(amountColumn);
        const int serialNo = int(line.integer(QStringLiteral("SerialNo")));
        // Zero-amount lines are skipped before the account checks, so such a line may name no
        // account, or an unknown one, without error.
        if (amount == 0)
            continue;
        if (line.value(accountColumn).isNull())
            badInput(QStringLiteral("line %1 names no account").arg(serialNo));
        const qint64 account = line.integer(accountColumn);
        requireAccount(store, account, serialNo);
        effects.push_back(balance(AccountBalanceTable, AccountNo, account, QStringLiteral("Amount"), amount * m.UpdateAccountFlag,
                                  QStringLiteral("%1 %2").arg(accountColumn).arg(account)));
        // The second account is optional: a module without that column, a line without it, or a
        // null value moves only the first account.
        if (!m.ToAccountNoField.isEmpty() && line.has(m.ToAccountNoField) && !line.value(m.ToAccountNoField).isNull()) {
            const qint64 to = line.integer(m.ToAccountNoField);
            requireAccount(store, to, serialNo);
            // With a separate to-amount column the two sides may move by different sums; otherwise
            // both use the line's amount.
            const QString toAmount = m.ToAccountPaymentAmountField.isEmpty() ? amountColumn : m.ToAccountPaymentAmountField;
            effects.push_back(balance(AccountBalanceTable, AccountNo, to, QStringLiteral("Amount"), line.number(toAmount) * -m.UpdateAccountFlag,
                                      QStringLiteral("%1 %2").arg(m.ToAccountNoField).arg(to)));
        }
    }
    return effects;
}

namespace {

// A parent can carry a paid amount only when the reference names a module and a positive order,
// that module has a payment-finished flag column, and its head table really has the paid-amount
// column (matched case-insensitively).
bool keepsPaidAmount(store::AccountSetStore &store, const ParentRef &parent)
{
    return parent.module && parent.orderNo > 0 && !parent.module->PaymentFinishFlagField.isEmpty()
           && store.tableColumns(parent.module->TableName).contains(PaidAmountColumn, Qt::CaseInsensitive);
}

} // namespace

// Adds this payment's amount to the paid-amount column of the parent's head row. A module whose
// UpdateAccountFlag is 0 adds nothing.
std::vector<Effect> paidAmountEffects(store::AccountSetStore &store, const Document &doc, const ParentRef &parent)
{
    // a payment saved ahead of the document it pays has nothing to fill yet
    if (doc.module->UpdateAccountFlag == 0 || !keepsPaidAmount(store, parent) || !headExists(store, *parent.module, parent.orderNo))
        return {};
    // A zero payment would journal a movement of nothing, so no effect is made.
    const double paid = paymentAmount(doc);
    if (paid == 0)
        return {};
    Effect e = balance(parent.module->TableName, QStringLiteral("OrderNo"), parent.orderNo, PaidAmountColumn, paid,
                       QStringLiteral("%1 %2").arg(parent.module->ModuleCode).arg(parent.orderNo));
    // The parent head row already exists; the ledger must only move its figure, never create a
    // head row.
    e.insertMissing = false;
    return {e};
}

// Recomputes the parent's payment-finished flag from the current figures rather than from a delta,
// so the same call fits after an audit or an unaudit and writes 0 or 1.
void refreshPaymentFinish(const metadata::ModuleStores &modules, store::AccountSetStore &store, const ParentRef &parent)
{
    if (!keepsPaidAmount(store, parent) || parent.module->AmountField.isEmpty() || parent.module->DetailTableName.isEmpty()
        || parent.module->PaymentModuleNo <= 0)
        return;
    // paid in full: what its own payments and its parent's paid covers the goods (and is not nothing)
    const PaymentFigures figures = paymentFigures(modules, store, parent.module->ModuleNo, parent.orderNo);
    const double covered = figures.paid + figures.paidByOthers;
    // The 0.00005 tolerance absorbs rounding: goods 100 with 60 paid and 39.99996 paid by others
    // gives 99.99996, which counts as finished; a covered total of 0 does not, even for goods of
    // 0.
    const bool finished = covered > 0.00005 && covered >= figures.goodsAmount - 0.00005;
    store.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE \"OrderNo\" = %4")
                      .arg(quoted(parent.module->TableName), quoted(parent.module->PaymentFinishFlagField), store.placeholder(1),
                           store.placeholder(2)),
                  {core::Value(qint64(finished ? 1 : 0)), core::Value(parent.orderNo)});
}

// Moves the running figures of the customer named on the head: consumption quantity and amount,
// points and deposit, each only when the module's flag asks for it. The customer must exist; its
// row is never created by these effects.
std::vector<Effect> customerEffects(store::AccountSetStore &store, const Document &doc)
{
    std::vector<Effect> effects;
    const metadata::TModuleClass &m = *doc.module;
    const QString customerColumn = m.CustomerNoField;
    // No customer column, a null value or customer 0 means the document touches no customer
    // figures.
    if (customerColumn.isEmpty() || doc.head.value(customerColumn).isNull() || doc.head.integer(customerColumn) == 0)
        return effects;
    const qint64 customer = doc.head.integer(customerColumn);
    if (store.select(QStringLiteral("SELECT 1 FROM \"Customer\" WHERE \"CustomerNo\" = %1").arg(store.placeholder(1)),
                     {core::Value(customer)}).rows.empty())
        badInput(QStringLiteral("the customer %1 does not exist").arg(customer));
    const QString label = QStringLiteral("CustomerNo %1").arg(customer);
    auto add = [&](const char *column, double delta) {
        // Zero deltas are dropped so a figure that does not move adds no journal entry.
        if (delta == 0)
            return;
        effects.push_back(balance(QStringLiteral("Customer"), QStringLiteral("CustomerNo"), customer, QString::fromLatin1(column), delta, label));
        effects.back().insertMissing = false;   // the customer's row exists; its figures only move
    };
    // goods leaving for the customer are its purchases
    const int purchaseSign = -m.UpdateInventoryFlag;
    // The goods amount is summed once and shared by the consumption amount and the default points.
    const double goodsAmount = lineSum(doc, m.AmountField);
    // Example: UpdateInventoryFlag -1 (goods leave) gives purchaseSign +1, so 5 units worth 200
    // add 5 and 200; a return with flag +1 takes them back, and a module moving no stock (flag 0)
    // touches neither.
    if (m.UpdateCustomerConsumptionQuantityFlag && purchaseSign != 0)
        add("ConsumptionQuantity", purchaseSign * lineSum(doc, m.QuantityField));
    if (m.UpdateCustomerConsumptionAmountFlag && purchaseSign != 0)
        add("ConsumptionAmount", purchaseSign * goodsAmount);
    if (m.UpdateCustomerConsumptionPointsFlag != 0) {
        // points where the head names them (points exchanged), else one point per unit of the goods' amount
        const double points = m.CustomerConsumptionPointsField.isEmpty() || !doc.head.has(m.CustomerConsumptionPointsField)
                                  ? goodsAmount
                                  : doc.head.number(m.CustomerConsumptionPointsField);
        // The points flag is a multiplier, so -1 takes the points off.
        add("ConsumptionPoints", m.UpdateCustomerConsumptionPointsFlag * points);
    }
    if (m.UpdateCustomerDepositAmountFlag != 0) {
        const QString amountColumn = m.AccountPaymentAmountField;
        // The deposit comes from the head's deposit column when filled, else the sum of the
        // account payment amount column over the lines; with that column unnamed this gives 0 and
        // add drops it.
        add("DepositAmount", m.UpdateCustomerDepositAmountFlag * headOrLines(doc, m.CustomerDepositAmountField, amountColumn));
    }
    return effects;
}

} // namespace appserver::posting

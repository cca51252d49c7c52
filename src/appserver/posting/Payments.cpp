/*
 * Works out what a document is owed and paid, counting audited documents only. goodsAmount sums a
 * paid document's lines and subtracts its audited returns recursively. paidOn sums the audited
 * payments that name the document. paidByOthers shares the parent's payments over earlier audited
 * siblings before this document gets any. paymentFigures first resolves a payment module to the
 * document it pays and then combines the three. refuseOverpayment runs paymentFigures again after
 * a payment is flagged audited, so that payment is counted too.
 */
#include "Payments.h"

#include "Rules.h"

#include <algorithm>

namespace appserver::posting {

namespace {

// The check in refuseOverpayment passes while paid + paidByOthers is at most goods + 0.005:
// 100.004 paid on 100.00 passes, 100.01 is refused.
constexpr double Cent = 0.005;   // amounts are compared to the cent
// goodsAmount follows returns only while depth < 4, so returns are subtracted at most four levels
// deep and deeper ones are left out.
constexpr int MaxReturnDepth = 4;   // a return of a return of ...: guards against a looping catalogue

// The detail table's column that links lines to the head; an empty setting means the lines use
// "OrderNo".
QString linkOf(const metadata::TModuleClass &module)
{
    return module.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : module.DetailTableRefKeyField;
}

// A module with no audit flag column counts every existing head as audited; otherwise the head
// must exist and its flag must be set.
bool isAuditedHead(store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo)
{
    if (module.AuditFlagField.isEmpty())
        return headExists(store, module, orderNo);
    const store::QueryRows rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE \"OrderNo\" = %3")
                                                   .arg(quoted(module.AuditFlagField), quoted(module.TableName), store.placeholder(1)),
                                               {core::Value(orderNo)});
    return !rows.rows.empty() && Row(rows, 0).flag(module.AuditFlagField);
}

// The numbers of the module's audited documents that belong to the document parentNo: those naming it in
// the module's parent reference, else the one sharing its number.
std::vector<qint64> auditedChildren(store::AccountSetStore &store, const metadata::TModuleClass &child, qint64 parentNo)
{
    const QString ref = child.FieldRefToParentOrderNo;
    // Without a usable parent reference column the child shares the parent's number, so only the
    // document numbered parentNo itself can be the child.
    if (ref.isEmpty() || !store.tableColumns(child.TableName).contains(ref, Qt::CaseInsensitive))
        return isAuditedHead(store, child, parentNo) ? std::vector<qint64>{parentNo} : std::vector<qint64>{};
    const QString audited = child.AuditFlagField.isEmpty() ? QStringLiteral("1 = 1") : QStringLiteral("%1 = 1").arg(quoted(child.AuditFlagField));
    // Ascending order matters: paidByOthers walks these siblings from the lowest number and stops
    // at the document's own.
    const store::QueryRows rows = store.select(QStringLiteral("SELECT \"OrderNo\" FROM %1 WHERE %2 = %3 AND %4 ORDER BY \"OrderNo\"")
                                                   .arg(quoted(child.TableName), quoted(ref), store.placeholder(1), audited),
                                               {core::Value(parentNo)});
    std::vector<qint64> numbers;
    for (const auto &row : rows.rows)
        numbers.push_back(row[0].toInt64());
    return numbers;
}

double linesAmount(store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo)
{
    const store::QueryRows sum = store.select(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3 = %4")
                                                  .arg(quoted(module.AmountField), quoted(module.DetailTableName), quoted(linkOf(module)),
                                                       store.placeholder(1)),
                                              {core::Value(orderNo)});
    // SUM gives NULL when the document has no lines, and that is taken as 0.
    return sum.rows.empty() || sum.rows[0][0].isNull() ? 0.0 : sum.rows[0][0].toDouble();
}

bool hasGoodsAmount(const metadata::TModuleClass &module)
{
    return !module.TableName.isEmpty() && !module.DetailTableName.isEmpty() && !module.AmountField.isEmpty();
}

// A module without head, detail or amount settings, or an unaudited document, has goods of 0. Each
// audited return is subtracted after its own returns are taken off: an order of 1000 with a return
// of 200, which has a return of 50, gives 1000 - (200 - 50) = 850.
double goodsAmount(const metadata::ModuleStores &modules, store::AccountSetStore &store, const metadata::TModuleClass &module,
                   qint64 orderNo, int depth = 0)
{
    if (!hasGoodsAmount(module) || !isAuditedHead(store, module, orderNo))
        return 0;
    double amount = linesAmount(store, module, orderNo);
    const metadata::TModuleClass *returns = modules.GetModuleProperty(module.ReturnModuleNo);
    if (returns && depth < MaxReturnDepth && !returns->TableName.isEmpty())
        for (const qint64 returnNo : auditedChildren(store, *returns, orderNo))
            amount -= goodsAmount(modules, store, *returns, returnNo, depth + 1);
    return amount;
}

// What the audited payments of the module's payment module paid on the document.
double paidOn(const metadata::ModuleStores &modules, store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo)
{
    const metadata::TModuleClass *payments = modules.GetModuleProperty(module.PaymentModuleNo);
    if (!payments || !isPaymentModule(*payments) || payments->TableName.isEmpty())
        return 0;
    double paid = 0;
    for (const qint64 paymentNo : auditedChildren(store, *payments, orderNo))
        paid += paymentAmount(readDocument(modules, store, payments->ModuleNo, paymentNo));
    return paid;
}

// The parent's number of a document: the one its head names, else its own (it shares the parent's number).
qint64 parentNumberOf(store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo)
{
    const QString ref = module.FieldRefToParentOrderNo;
    if (ref.isEmpty() || !store.tableColumns(module.TableName).contains(ref, Qt::CaseInsensitive))
        return orderNo;
    const store::QueryRows rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE \"OrderNo\" = %3")
                                                   .arg(quoted(ref), quoted(module.TableName), store.placeholder(1)),
                                               {core::Value(orderNo)});
    // A document whose head row is missing gives 0, and paymentFigures then returns zero amounts.
    return rows.rows.empty() ? 0 : Row(rows, 0).integer(ref);
}

// The parent's payments not used up by earlier audited documents of the same parent, capped at
// this document's goods. For example, the parent paid 1000 and siblings 5 and 7 have goods of 600
// and 300, so document 9 with goods of 400 gets 1000 - 600 - 300 = 100.
double paidByOthers(const metadata::ModuleStores &modules, store::AccountSetStore &store, const metadata::TModuleClass &module,
                    qint64 orderNo, double goods)
{
    const metadata::TModuleClass *parent = modules.GetModuleProperty(module.ParentModuleNo);
    if (!parent || parent->TableName.isEmpty() || goods <= 0)
        return 0;
    const qint64 parentNo = parentNumberOf(store, module, orderNo);
    // A document that is its own parent (the same module and the same number) has nobody else
    // paying for it.
    if (parentNo <= 0 || (parentNo == orderNo && parent == &module))
        return 0;
    double left = paidOn(modules, store, *parent, parentNo);
    // earlier documents of the same parent take their share first
    for (const qint64 sibling : auditedChildren(store, module, parentNo)) {
        // The loop stops at the first sibling numbered at or above this one, or once nothing is
        // left.
        if (sibling >= orderNo || left <= 0)
            break;
        // A sibling with negative goods (returns larger than its lines) takes nothing and never
        // adds money back.
        left -= std::min(left, std::max(0.0, goodsAmount(modules, store, module, sibling)));
    }
    // The clamp keeps the share between 0 and this document's own goods.
    return std::clamp(left, 0.0, goods);
}

const metadata::TModuleClass &moduleOf(const metadata::ModuleStores &modules, int moduleNo)
{
    const metadata::TModuleClass *module = modules.GetModuleProperty(moduleNo);
    if (!module)
        badInput(QStringLiteral("there is no module %1").arg(moduleNo));
    return *module;
}

} // namespace

bool isPaymentModule(const metadata::TModuleClass &module)
{
    // A payment both updates an account and has a parent module to pay; if either is missing, the
    // module is a plain document.
    return module.UpdateAccountFlag != 0 && module.ParentModuleNo > 0;
}

double paymentAmount(const Document &payment)
{
    const metadata::TModuleClass &m = *payment.module;
    // Line amounts come from AccountPaymentAmountField, or from the "Amount" column when that
    // setting is empty.
    const QString amountColumn = m.AccountPaymentAmountField.isEmpty() ? QStringLiteral("Amount") : m.AccountPaymentAmountField;
    double paid = 0;
    for (const Row &line : payment.lines)
        paid += line.number(amountColumn);
    // a deposit figure of its own (not the lines' sum) is paid from the customer's deposit
    if (!m.CustomerDepositAmountField.isEmpty() && m.CustomerDepositAmountField != m.SumAccountPaymentAmountField)
        paid += payment.head.number(m.CustomerDepositAmountField);
    return paid;
}

PaymentFigures paymentFigures(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo)
{
    if (orderNo <= 0)
        badInput(QStringLiteral("the order number %1 is not a valid order number").arg(orderNo));
    const metadata::TModuleClass *paid = &moduleOf(modules, moduleNo);
    qint64 paidNo = orderNo;
    // For a payment module the figures are those of its parent document, and paidNo becomes the
    // number that its saved head names.
    if (isPaymentModule(*paid)) {
        const metadata::TModuleClass &payment = *paid;
        paid = modules.GetModuleProperty(payment.ParentModuleNo);
        // a payment not saved yet pays the document with its number
        if (paid && headExists(store, payment, orderNo))
            paidNo = parentNumberOf(store, payment, orderNo);
    }
    // Here paid must be a document with goods settings and its own payment module; a payment whose
    // parent module fails this is rejected as well.
    if (!paid || !hasGoodsAmount(*paid) || paid->PaymentModuleNo <= 0)
        badInput(QStringLiteral("module %1 (%2) neither pays a document nor is paid").arg(moduleNo).arg(moduleOf(modules, moduleNo).ModuleCode));
    PaymentFigures figures;
    figures.paidModuleNo = paid->ModuleNo;
    figures.paidOrderNo = paidNo;
    // A saved payment that names no parent gives paidNo 0, so the module and number are returned
    // with all amounts at 0.
    if (paidNo <= 0)
        return figures;
    figures.goodsAmount = goodsAmount(modules, store, *paid, paidNo);
    figures.paidByOthers = paidByOthers(modules, store, *paid, paidNo, figures.goodsAmount);
    figures.paid = paidOn(modules, store, *paid, paidNo);
    return figures;
}

void refuseOverpayment(const metadata::ModuleStores &modules, store::AccountSetStore &store, const Document &payment)
{
    if (!isPaymentModule(*payment.module))
        return;
    const metadata::TModuleClass *paid = modules.GetModuleProperty(payment.module->ParentModuleNo);
    // a payment saved ahead of the document it pays is checked when that document is there
    if (!paid || !hasGoodsAmount(*paid) || paid->PaymentModuleNo != payment.module->ModuleNo)
        return;
    // The paid document's number comes from the payment's saved head; a paid document whose head
    // is not saved yet is not checked here.
    const qint64 paidNo = parentNumberOf(store, *payment.module, payment.orderNo);
    if (paidNo <= 0 || !headExists(store, *paid, paidNo))
        return;
    // The figures are rebuilt through paymentFigures, and its paidOn counts this payment because
    // audit sets the flag before calling here.
    const PaymentFigures figures = paymentFigures(modules, store, payment.module->ModuleNo, payment.orderNo);
    if (figures.paid + figures.paidByOthers <= figures.goodsAmount + Cent)
        return;
    // The var parameter reads as "paid > goods" with two decimals, for example "120.00 > 100.00".
    throw Refusal{QStringLiteral("OrderHint_PaymentMoreThanAmount"), paid->ModuleNo,
                  QStringLiteral("%1 > %2").arg(figures.paid + figures.paidByOthers, 0, 'f', 2).arg(figures.goodsAmount, 0, 'f', 2)};
}

} // namespace appserver::posting

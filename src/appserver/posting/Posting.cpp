/*
 * Audits and unaudits documents and sets their abandon flag, each inside one store transaction.
 * auditOrder checks the order number and the module, reads the document and hands it to audit or
 * unaudit. These first flip the audit flag with a guarded UPDATE, then check the parent, children
 * and payments. After that they post or reverse the ledger effects and refresh the parent's finish
 * and payment figures. A Refusal thrown inside the transaction is caught outside it and returned
 * as the hint code with its var parameters.
 */
#include "Posting.h"

#include "Payments.h"
#include "Rules.h"

#include <QDateTime>

namespace appserver::posting {

namespace {

// Local time as text, written to the audit date column.
QString now() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Sets the audit flag, auditor and date in the same transaction, only when the flag is as expected: a
// second audit of the same document waits for the first and then finds it audited.
bool switchAuditFlag(store::AccountSetStore &store, const Document &doc, bool audit, qint64 employeeNo)
{
    const metadata::TModuleClass &m = *doc.module;
    // Placeholders are numbered in the order their values are pushed: the flag is 1, then the
    // auditor and date where the head has those columns, and the order number comes last, so with
    // both columns present they run from 1 to 4.
    QStringList sets{QStringLiteral("%1 = %2").arg(quoted(m.AuditFlagField), store.placeholder(1))};
    std::vector<core::Value> params{core::Value(qint64(audit ? 1 : 0))};
    for (const auto &[column, value] : {std::pair{m.AuditorNoField, core::Value(employeeNo)}, std::pair{m.AuditDateField, core::Value(now())}}) {
        // A column that is not configured or not in the head row is left out of the SET list.
        if (column.isEmpty() || !doc.head.has(column))
            continue;
        params.push_back(value);
        sets << QStringLiteral("%1 = %2").arg(quoted(column), store.placeholder(int(params.size())));
    }
    params.emplace_back(doc.orderNo);
    // The WHERE demands the opposite state: auditing needs the flag to be 0 or NULL, and
    // unauditing needs it to be 1. A second concurrent audit then updates no row and returns
    // false.
    const QString was = audit ? QStringLiteral("COALESCE(%1, 0) = 0") : QStringLiteral("%1 = 1");
    return store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE \"OrderNo\" = %3 AND %4")
                             .arg(quoted(doc.headTable()), sets.join(QLatin1String(", ")), store.placeholder(int(params.size())),
                                  was.arg(quoted(m.AuditFlagField))),
                         params) > 0;
}

bool isAudited(store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo)
{
    const store::QueryRows rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE \"OrderNo\" = %3")
                                                   .arg(quoted(module.AuditFlagField), quoted(module.TableName), store.placeholder(1)),
                                               {core::Value(orderNo)});
    // A missing head counts as not audited.
    return !rows.rows.empty() && Row(rows, 0).flag(module.AuditFlagField);
}

// An audited child document (a completing or returning document, a payment) keeps its parent audited.
void refuseWhileChildAudited(const metadata::ModuleStores &modules, store::AccountSetStore &store, const Document &doc)
{
    // SubModuleNoList holds comma-separated module numbers; blank entries are skipped and each
    // entry is trimmed before it is parsed.
    for (const QString &no : doc.module->SubModuleNoList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const metadata::TModuleClass *child = modules.GetModuleProperty(no.trimmed().toInt());
        // Children that cannot be audited, or that have no table or no flag column, never block.
        if (!child || child->TableName.isEmpty() || child->AuditFlagField.isEmpty() || !child->CanAudit)
            continue;
        // A child without its own reference column shares the parent's number through OrderNo.
        const QString ref = child->FieldRefToParentOrderNo.isEmpty() ? QStringLiteral("OrderNo") : child->FieldRefToParentOrderNo;
        if (!store.tableColumns(child->TableName).contains(ref, Qt::CaseInsensitive))
            continue;
        const store::QueryRows rows = store.select(QStringLiteral("SELECT \"OrderNo\" FROM %1 WHERE %2 = %3 AND %4 = 1 ORDER BY \"OrderNo\"")
                                                       .arg(quoted(child->TableName), quoted(ref), store.placeholder(1),
                                                            quoted(child->AuditFlagField)),
                                                   {core::Value(doc.orderNo)});
        // The refusal names the lowest-numbered audited child of this module.
        if (!rows.rows.empty())
            throw Refusal{QStringLiteral("OrderHint_HasAuditedSubOrder"), child->ModuleNo, rows.rows[0][0].toString()};
    }
}

void refuseUnlessParentAudited(store::AccountSetStore &store, const ParentRef &parent)
{
    if (!parent.module || parent.orderNo <= 0 || !parent.module->CanAudit || parent.module->AuditFlagField.isEmpty())
        return;
    // A parent whose head is not in the store does not block; only a saved, unaudited parent
    // causes a refusal.
    if (headExists(store, *parent.module, parent.orderNo) && !isAudited(store, *parent.module, parent.orderNo))
        throw Refusal{QStringLiteral("OrderHint_ParentNotAudited"), parent.module->ModuleNo, QString::number(parent.orderNo)};
}

void audit(const metadata::ModuleStores &modules, store::AccountSetStore &store, const Document &doc, qint64 employeeNo,
           const PostingOptions &options)
{
    // The flag is set first, so the later checks and the ledger work see this document as audited;
    // a Refusal after this point still leaves nothing written.
    if (doc.audited() || !switchAuditFlag(store, doc, true, employeeNo))
        throw Refusal{QStringLiteral("OrderHint_AlreadyAudited"), 0, QString()};
    const ParentRef parent = parentOf(modules, doc);
    refuseUnlessParentAudited(store, parent);
    // This must run after the flag switch, because the overpayment sum counts audited payments,
    // this one among them.
    refuseOverpayment(modules, store, doc);
    // Effects from every rule (stock, money, customer, follow-up and paid amount) are gathered
    // first and then posted to the ledger in one call.
    std::vector<Effect> effects = stockEffects(store, doc);
    for (auto *more : {&moneyEffects, &customerEffects}) {
        std::vector<Effect> extra = more(store, doc);
        std::move(extra.begin(), extra.end(), std::back_inserter(effects));
    }
    for (std::vector<Effect> more : {followUpEffects(store, doc, parent), paidAmountEffects(store, doc, parent)})
        std::move(more.begin(), more.end(), std::back_inserter(effects));
    Ledger(store, doc).post(std::move(effects), options.allowNegativeStock);
    // The parent's finish and payment flags are recomputed after posting, so they read the figures
    // just written.
    refreshParent(modules, store, parent);
    refreshPaymentFinish(modules, store, parent);
}

void unaudit(const metadata::ModuleStores &modules, store::AccountSetStore &store, const Document &doc, qint64 employeeNo,
             const PostingOptions &options)
{
    if (!doc.audited() || !switchAuditFlag(store, doc, false, employeeNo))
        throw Refusal{QStringLiteral("OrderHint_NotAudited"), 0, QString()};
    // This is checked after the flag switch and inside the same transaction, so a refusal undoes
    // the switch along with everything else.
    refuseWhileChildAudited(modules, store, doc);
    Ledger(store, doc).reverse(options.allowNegativeStock);
    const ParentRef parent = parentOf(modules, doc);
    refreshParent(modules, store, parent);
    refreshPaymentFinish(modules, store, parent);
}

} // namespace

AuditResult auditOrder(const metadata::ModuleStores &modules, store::AccountSetStore &store, const AuditRequest &request,
                       const PostingOptions &options)
{
    // The order number text is parsed and the module is checked before any transaction starts;
    // Ledger::ensureTables also runs outside it.
    const qint64 orderNo = parseOrderNo(request.orderNo);
    documentModule(modules, request.moduleNo);
    Ledger::ensureTables(store);
    try {
        store.transaction([&] {
            const Document doc = readDocument(modules, store, request.moduleNo, orderNo);
            if (request.action == AuditAction::Audit)
                audit(modules, store, doc, request.employeeNo, options);
            else
                unaudit(modules, store, doc, request.employeeNo, options);
        });
    } catch (const Refusal &refusal) {
        // Only a Refusal is turned into a result; any other exception passes on to the caller.
        return {refusal.hintCode, refusal.useModuleNo, refusal.keyFieldValue};
    }
    return {};
}

AuditResult setQuantityAbandonFinishFlag(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo,
                                         qint64 orderNo, bool abandoned)
{
    if (orderNo <= 0)
        badInput(QStringLiteral("the order number %1 is not a valid order number").arg(orderNo));
    const metadata::TModuleClass &module = documentModule(modules, moduleNo);
    // A module without both the abandon and the finish flag columns has no follow-up to abandon.
    if (module.QuantityAbandonFinishFlagField.isEmpty() || module.QuantityFinishFlagField.isEmpty())
        badInput(QStringLiteral("documents of module %1 (%2) are not followed up").arg(moduleNo).arg(module.ModuleCode));
    try {
        store.transaction([&] {
            const Document doc = readDocument(modules, store, moduleNo, orderNo);
            if (!doc.audited())
                throw Refusal{QStringLiteral("OrderHint_NotAudited"), 0, QString()};
            store.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE \"OrderNo\" = %4")
                              .arg(quoted(module.TableName), quoted(module.QuantityAbandonFinishFlagField), store.placeholder(1),
                                   store.placeholder(2)),
                          {core::Value(qint64(abandoned ? 1 : 0)), core::Value(orderNo)});
            // The document itself is passed as the parent to refresh, so its own finish flags are
            // recomputed with the new abandon flag.
            refreshParent(modules, store, ParentRef{&module, orderNo});
        });
    } catch (const Refusal &refusal) {
        return {refusal.hintCode, refusal.useModuleNo, refusal.keyFieldValue};
    }
    return {};
}

} // namespace appserver::posting

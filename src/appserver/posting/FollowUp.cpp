// How a document completes its parent: finished quantities per parent line and the finish flags.
//
// A child either names its parent in its head (ParentOrderNo) and has lines of its own, or shares its
// parent's number; a completing child (prefix Finish) even shares the parent's lines and writes its
// quantity into their FinishQuantity column, so there the parent counts that column only while the child is
// audited.
#include "Rules.h"

namespace appserver::posting {

// Works out how a child document's line quantities complete its parent's lines, then brings the
// parent's finish flags up to date. itemColumns gives the item key columns for a module's use
// type. parentOf finds the parent module and its number. followUpEffects reads the parent's lines
// in SerialNo order, spreads each child line's quantity over the open quantity of parent lines
// with the same item key, and returns Effects that add to the parent's FinishQuantity column.
// refreshParent reads the stored FinishQuantity values again, so it reflects only amounts already
// written, and sets the line and head flags from them.
QStringList itemColumns(const metadata::TModuleClass &module)
{
    if (module.ModuleUseTypeCode == QLatin1String("Goods"))
        return {QStringLiteral("GoodsNo"), QStringLiteral("ColorNo"), QStringLiteral("SizeNo")};
    if (metadata::ModuleStores::IsMaterialUseTypeCode(module.ModuleUseTypeCode))
        return {QStringLiteral("MaterialNo")};
    return {};
}

namespace {

// Joins the integer value of each column with '/'. For example, GoodsNo 12, ColorNo 3 and SizeNo 0
// give "12/3/0", and MaterialNo 45 gives "45". Two lines match on an item only when every column
// agrees.
QString itemKey(const Row &row, const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << QString::number(row.integer(c));
    return parts.join(QLatin1Char('/'));
}

std::vector<Row> parentLines(store::AccountSetStore &store, const metadata::TModuleClass &parent, qint64 orderNo)
{
    // The parent's lines hang on DetailTableRefKeyField, or on OrderNo when that is empty.
    // Ordering by SerialNo makes followUpEffects fill the earlier parent lines first.
    const QString link = parent.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : parent.DetailTableRefKeyField;
    const store::QueryRows rows = store.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3 ORDER BY \"SerialNo\"")
                                                   .arg(quoted(parent.DetailTableName), quoted(link), store.placeholder(1)),
                                               {core::Value(orderNo)});
    return Row::all(rows);
}

} // namespace

bool headExists(store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo)
{
    // True when the module's head table has a row with this OrderNo. refreshParent uses it to skip
    // a parent that is gone.
    return !store.select(QStringLiteral("SELECT 1 FROM %1 WHERE \"OrderNo\" = %2").arg(quoted(module.TableName), store.placeholder(1)),
                         {core::Value(orderNo)}).rows.empty();
}

ParentRef parentOf(const metadata::ModuleStores &modules, const Document &doc)
{
    // Returns an empty ParentRef when the module has no parent or the parent has no head table.
    // Otherwise it takes the number from the head field that refers to the parent, and falls back
    // to the child's own number.
    const metadata::TModuleClass *parent = modules.GetModuleProperty(doc.module->ParentModuleNo);
    if (!parent || parent->TableName.isEmpty())
        return {};
    const QString ref = doc.module->FieldRefToParentOrderNo;
    if (!ref.isEmpty() && doc.head.has(ref))
        return {parent, doc.head.integer(ref)};
    return {parent, doc.orderNo};   // shares the parent's number
}

std::vector<Effect> followUpEffects(store::AccountSetStore &store, const Document &doc, const ParentRef &parent)
{
    std::vector<Effect> effects;
    // Produces no effects without a parent number, a finish column or a parent detail table. It
    // also produces none when the child's lines live in the parent's own detail table;
    // refreshParent counts that case through the child's audit flag.
    if (!parent.module || parent.orderNo <= 0 || parent.module->FinishQuantityField.isEmpty() || parent.module->DetailTableName.isEmpty()
        || parent.module->DetailTableName.compare(doc.lineTable(), Qt::CaseInsensitive) == 0)
        return effects;
    const QStringList items = itemColumns(*doc.module);
    // Both modules must key items the same way. A goods child under a material parent, or a module
    // of another use type, completes nothing.
    if (items.isEmpty() || items != itemColumns(*parent.module))
        return effects;
    std::vector<Row> lines = parentLines(store, *parent.module, parent.orderNo);
    const QString quantityColumn = parent.module->QuantityField, finishColumn = parent.module->FinishQuantityField;
    // Amounts handed out so far per parent line, kept across all child lines. Two child lines of
    // the same item therefore do not both fill the same open quantity.
    std::vector<double> assigned(lines.size(), 0.0);
    for (const Row &line : doc.lines) {
        double rest = line.number(doc.module->QuantityField);
        if (rest == 0)
            continue;
        const QString key = itemKey(line, items);
        int last = -1;
        for (size_t i = 0; i < lines.size() && rest > 0; ++i) {
            if (itemKey(lines[i], items) != key)
                continue;
            last = int(i);
            // The open quantity is the parent quantity minus what was finished before and what
            // this document already assigned. A line that is over-finished gives a negative open
            // quantity, which is clamped to 0.
            const double open = lines[i].number(quantityColumn) - lines[i].number(finishColumn) - assigned[i];
            const double take = std::min(rest, std::max(open, 0.0));
            assigned[i] += take;
            rest -= take;
        }
        // The surplus goes to the last matching line. For example, take parent lines of 10 (4
        // finished) and 5 (0 finished) and a child line of 14: the first takes 6, the second takes
        // 5, and the remaining 3 is added to the second, giving 6 and 8. A child item with no
        // matching parent line adds nothing.
        if (last >= 0 && rest != 0)
            assigned[size_t(last)] += rest;   // beyond the parent's quantity, where the module allows it
    }
    const QString link = parent.module->DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : parent.module->DetailTableRefKeyField;
    for (size_t i = 0; i < lines.size(); ++i) {
        // Parent lines that received nothing get no effect.
        if (assigned[i] == 0)
            continue;
        Effect e;
        e.table = parent.module->DetailTableName;
        e.keyColumns = {link, QStringLiteral("SerialNo")};
        e.keyValues = {core::Value(parent.orderNo), core::Value(lines[i].integer(QStringLiteral("SerialNo")))};
        e.valueColumns = {finishColumn};
        e.deltas = {assigned[i]};
        // insertMissing is false, so the parent line must already exist. The label reads
        // "ModuleCode orderNo/SerialNo".
        e.insertMissing = false;
        e.label = QStringLiteral("%1 %2/%3").arg(parent.module->ModuleCode).arg(parent.orderNo).arg(lines[i].integer(QStringLiteral("SerialNo")));
        effects.push_back(std::move(e));
    }
    return effects;
}

void refreshParent(const metadata::ModuleStores &modules, store::AccountSetStore &store, const ParentRef &parent)
{
    const metadata::TModuleClass *m = parent.module;
    // Stops without writing anything when the parent has no finish column or detail table, or when
    // its head row no longer exists.
    if (!m || parent.orderNo <= 0 || m->FinishQuantityField.isEmpty() || m->DetailTableName.isEmpty() || !headExists(store, *m, parent.orderNo))
        return;
    // a completing child that shares the lines counts only while it is audited
    bool sharedLinesCount = true;
    // SubModuleNoList is a comma-separated list of child module numbers. Each child that shares
    // the parent's detail table and has an audit flag overwrites sharedLinesCount, so the last
    // such child in the list decides. Its head is looked up under the parent's number, and a
    // missing head counts as not audited.
    for (const QString &no : m->SubModuleNoList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const metadata::TModuleClass *child = modules.GetModuleProperty(no.trimmed().toInt());
        if (!child || !modules.SharesParentDetailTable(*child) || child->AuditFlagField.isEmpty())
            continue;
        const store::QueryRows rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE \"OrderNo\" = %3")
                                                       .arg(quoted(child->AuditFlagField), quoted(child->TableName), store.placeholder(1)),
                                                   {core::Value(parent.orderNo)});
        sharedLinesCount = !rows.rows.empty() && Row(rows, 0).flag(child->AuditFlagField);
    }
    const QString link = m->DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : m->DetailTableRefKeyField;
    const QStringList lineColumns = store.tableColumns(m->DetailTableName);
    bool allFinished = true;
    for (const Row &line : parentLines(store, *m, parent.orderNo)) {
        const double quantity = line.number(m->QuantityField);
        // When the shared lines are not counted, finished is taken as 0, so every line with a
        // positive quantity becomes unfinished.
        const double finished = sharedLinesCount ? line.number(m->FinishQuantityField) : 0.0;
        // Allows for rounding below the fourth decimal: quantity 10 with 9.99996 finished counts
        // as done. A line with quantity 0 is always done.
        const bool done = finished >= quantity - 0.00005;
        allFinished = allFinished && done;
        QStringList sets{QStringLiteral("%1 = %2").arg(quoted(m->DetailQuantityFinishFlagField), store.placeholder(1))};
        std::vector<core::Value> params{core::Value(qint64(done ? 1 : 0))};
        // The unfinished quantity is written only when the detail table really has that column. It
        // is clamped at zero, so quantity 10 with 12 finished writes 0.
        if (!m->UnFinishQuantityField.isEmpty() && lineColumns.contains(m->UnFinishQuantityField, Qt::CaseInsensitive)) {
            sets << QStringLiteral("%1 = %2").arg(quoted(m->UnFinishQuantityField), store.placeholder(2));
            params.emplace_back(std::max(quantity - finished, 0.0));
        }
        // n is the number of SET parameters, 1 or 2. The link and SerialNo placeholders therefore
        // follow at n+1 and n+2.
        const int n = int(params.size());
        params.emplace_back(parent.orderNo);
        params.emplace_back(line.integer(QStringLiteral("SerialNo")));
        store.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4 AND \"SerialNo\" = %5")
                          .arg(quoted(m->DetailTableName), sets.join(QLatin1String(", ")), quoted(link), store.placeholder(n + 1),
                               store.placeholder(n + 2)),
                      params);
    }
    // Without a head flag column only the line flags are kept. A parent with no lines leaves
    // allFinished true.
    if (m->QuantityFinishFlagField.isEmpty())
        return;
    // The head counts as finished when all lines are done or the abandon flag is 1. A NULL abandon
    // flag counts as 0, and a module without that column uses a literal 0.
    const QString abandon = m->QuantityAbandonFinishFlagField.isEmpty()
                                ? QStringLiteral("0")
                                : QStringLiteral("COALESCE(%1, 0)").arg(quoted(m->QuantityAbandonFinishFlagField));
    store.execute(QStringLiteral("UPDATE %1 SET %2 = CASE WHEN %3 = 1 OR %4 = 1 THEN 1 ELSE 0 END WHERE \"OrderNo\" = %5")
                      .arg(quoted(m->TableName), quoted(m->QuantityFinishFlagField), abandon, store.placeholder(1), store.placeholder(2)),
                  {core::Value(qint64(allFinished ? 1 : 0)), core::Value(parent.orderNo)});
}

} // namespace appserver::posting

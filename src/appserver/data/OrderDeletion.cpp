/*
 * Deletes a whole document in one store transaction. It first looks for refusals: the order is
 * missing, it is already audited, or another document follows it. Each refusal leaves a hint code
 * and deletes nothing. Otherwise the line table's rows of the order, when the module has a line
 * table, and then the head rows are each selected, passed to recordDeletion one row at a time and
 * deleted with the same condition. recordDeletedRows is shared with other delete paths.
 */
#include "OrderDeletion.h"

#include "DeltaApplier.h"
#include "ModuleQueries.h"
#include "ModuleTables.h"
#include "schema/TableKeys.h"

#include "appserver/tsql/Writer.h"

namespace appserver {

namespace {

QString q(const QString &name) { return tsql::quoteIdentifier(name); }

} // namespace

// The key column positions are looked up once for the whole result, and one stamp is shared by
// every row of the call.
void recordDeletedRows(store::AccountSetStore &store, const QString &table, const QStringList &keyColumns,
                       const store::QueryRows &rows, qint64 editorNo)
{
    const QString now = ModuleQueries::storedTime(QDateTime::currentDateTime());
    std::vector<int> keyIndexes;
    for (const QString &k : keyColumns)
        keyIndexes.push_back(int(rows.columns.indexOf(columnIn(rows.columns, k))));
    for (const std::vector<core::Value> &row : rows.rows) {
        QStringList key;
        for (int index : keyIndexes)
            key << (index >= 0 ? row[size_t(index)].toString() : QString());
        recordDeletion(store, table, key.join(QLatin1Char(',')), store::QueryRows{rows.columns, {row}}, editorNo, now);
    }
}

OrderDeletionOutcome deleteOrder(ModuleCatalogue &catalogue, store::AccountSetStore &store, DocumentTables &document,
                                 qint64 orderNo, qint64 editorNo)
{
    OrderDeletionOutcome outcome;
    store.transaction([&] {
        // An empty answer means no such order, true means audited and false means it may still be
        // deleted.
        const std::optional<bool> audited = document.auditState(orderNo, true);
        if (!audited) {
            outcome.hintCode = QStringLiteral("OrderHint_NotFound");
            return;
        }
        if (*audited) {
            outcome.hintCode = QStringLiteral("OrderHint_AlreadyAudited");
            return;
        }
        if (const std::optional<BlockingRecord> follower = document.firstFollower(orderNo)) {
            outcome.hintCode = QStringLiteral("OrderHint_UsedByAnotherOrder");
            outcome.blocking = *follower;
            return;
        }
        const metadata::ModuleStores &stores = catalogue.stores();
        // The rows are read before the DELETE so that they can still be recorded. Both statements
        // bind the order number as their only parameter.
        auto removeRows = [&](const QString &table, const QString &orderColumn, int tableNo) {
            const QString where = QStringLiteral("%1 = %2").arg(q(orderColumn), store.placeholder(1));
            const store::QueryRows rows = store.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(q(table), where), {core::Value(orderNo)});
            // Table number 1 is the head table and 2 the line table; it selects which key fields
            // name each recorded row.
            recordDeletedRows(store, table, schema::tableKeyFields(stores, document.module(), tableNo), rows, editorNo);
            store.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(table), where), {core::Value(orderNo)});
        };
        // The line rows go first and the head rows last.
        if (!document.lineTable().isEmpty())
            removeRows(document.lineTable(), document.lineOrderNoColumn(), 2);
        removeRows(document.headTable(), document.orderNoColumn(), 1);
    });
    return outcome;
}

} // namespace appserver

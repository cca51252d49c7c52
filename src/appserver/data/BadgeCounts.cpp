/*
 * Computes the navigation badges by running one COUNT query per badge against the account set's
 * store. Each badge first looks up its module's table through the catalogue and checks that the
 * columns it needs are stored. When a table or column is missing, the badge is 0 instead of an
 * error. count() reads only the first column of the first row.
 */
#include "BadgeCounts.h"

#include "Documents.h"
#include "ModuleTables.h"

#include <algorithm>

#include "appserver/tsql/Writer.h"

namespace appserver {

namespace {

QString q(const QString &name) { return tsql::quoteIdentifier(name); }

// True only when every name is found among the stored columns; an empty names list gives true,
// because all_of over an empty range holds.
bool hasColumns(const QStringList &columns, const QStringList &names)
{
    return std::all_of(names.begin(), names.end(), [&](const QString &n) { return !columnIn(columns, n).isEmpty(); });
}

} // namespace

// Empty for a module code the catalogue does not know, which each badge treats as a count of 0.
QString BadgeCounts::tableOf(const QString &moduleCode)
{
    const metadata::TModuleClass *module = m_catalogue.stores().GetModulePropertyByCode(moduleCode);
    return module ? module->TableName : QString();
}

int BadgeCounts::count(const QString &sql, const std::vector<core::Value> &params)
{
    const store::QueryRows rows = m_store.select(sql, params);
    // No row or a NULL count gives 0; the 64-bit count is narrowed to int.
    return rows.rows.empty() || rows.rows[0][0].isNull() ? 0 : int(rows.rows[0][0].toInt64());
}

int BadgeCounts::unAuditedOrders(int moduleNo)
{
    DocumentTables document(m_catalogue, m_store, moduleNo);
    // The audit flag field is matched against the head table's stored columns; empty means the
    // table stores no such flag.
    const QString audit = document.headColumn(document.module().AuditFlagField);
    if (audit.isEmpty())
        return 0;   // nothing of it waits for an audit
    // The column appears twice through %2, so both NULL and 0 count as not yet audited.
    return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL OR %2 = 0").arg(q(document.headTable()), q(audit)));
}

int BadgeCounts::quantityOutOfLimit()
{
    const QString stock = tableOf(QStringLiteral("frmInventory"));
    const QString goods = tableOf(QStringLiteral("frmGoods"));
    if (stock.isEmpty() || goods.isEmpty() || !hasColumns(m_store.tableColumns(stock), {QStringLiteral("WarehouseNo"), QStringLiteral("GoodsNo"), QStringLiteral("Quantity")})
        || !hasColumns(m_store.tableColumns(goods), {QStringLiteral("GoodsNo"), QStringLiteral("MinQuantityLimit"), QStringLiteral("MaxQuantityLimit")}))
        return 0;
    // Stock is summed per warehouse and goods before comparing, so several rows of one goods in
    // one warehouse add up: with a minimum of 10, rows of 4 and 3 give 7 and count once. The inner
    // join leaves out stock whose goods row is missing.
    return count(QStringLiteral(R"(SELECT COUNT(*) FROM (SELECT "WarehouseNo", "GoodsNo", SUM("Quantity") AS "Quantity" FROM %1 )"
                                R"(GROUP BY "WarehouseNo", "GoodsNo") s INNER JOIN %2 g ON g."GoodsNo" = s."GoodsNo" )"
                                R"(WHERE (g."MinQuantityLimit" > 0 AND COALESCE(s."Quantity", 0) < g."MinQuantityLimit") )"
                                R"(OR (g."MaxQuantityLimit" > 0 AND COALESCE(s."Quantity", 0) > g."MaxQuantityLimit"))")
                     .arg(q(stock), q(goods)));
}

int BadgeCounts::expired(const QDate &today)
{
    // The parameter is the ISO text of the day after today, so a row that expires today, even late
    // in the day, is still counted.
    const QString stock = tableOf(QStringLiteral("frmInventoryProductionDate"));
    if (stock.isEmpty() || !hasColumns(m_store.tableColumns(stock), {QStringLiteral("ExpirationDate"), QStringLiteral("Quantity")}))
        return 0;
    // Before the next day's start: a date stored with or without a time of day.
    return count(QStringLiteral(R"(SELECT COUNT(*) FROM %1 WHERE "Quantity" <> 0 AND "ExpirationDate" IS NOT NULL AND "ExpirationDate" < %2)")
                     .arg(q(stock), m_store.placeholder(1)),
                 {core::Value(today.addDays(1).toString(Qt::ISODate))});
}

} // namespace appserver

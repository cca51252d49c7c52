/*
 * Gives out and looks up a document module's order numbers through its DocumentTables and the
 * store. New numbers come from a counter table with one row per module; the table is created on
 * first use. Each number is lifted above the highest order number already stored in the head
 * table. The lookups run one MIN or MAX query over the head table with bound parameters and read
 * the single cell through single(). Because of that, 0 means "no such order" throughout. Bad input
 * and missing module columns are thrown as std::runtime_error.
 */
#include "OrderNumbers.h"

#include "ModuleTables.h"

#include "appserver/tsql/Writer.h"

#include <mutex>
#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString q(const QString &name) { return tsql::quoteIdentifier(name); }

// One row per document module: the last number handed out. A counter row taken by UPDATE is held until the
// transaction ends on both backends, so two sessions never read the same value.
const QString CounterTable = QStringLiteral("ServerOrderNumber");

// An empty column list is taken to mean the table does not exist yet. IF NOT EXISTS still covers a
// table made between the check and the CREATE.
void ensureCounterTable(store::AccountSetStore &store)
{
    // One server process owns the data; the lock keeps two first calls from creating the table at once.
    static std::mutex creating;
    const std::lock_guard lock(creating);
    if (!store.tableColumns(CounterTable).isEmpty())
        return;
    store.execute(QStringLiteral(R"(CREATE TABLE IF NOT EXISTS %1 ("ModuleNo" integer NOT NULL PRIMARY KEY, "LastOrderNo" bigint NOT NULL))")
                      .arg(q(CounterTable)));
}

// The first cell of the first row. No row, or NULL (MAX over an empty table), gives 0.
qint64 numberOf(const store::QueryRows &rows)
{
    return rows.rows.empty() || rows.rows[0][0].isNull() ? 0 : rows.rows[0][0].toInt64();
}

} // namespace

qint64 OrderNumbers::single(const QString &sql, const std::vector<core::Value> &params)
{
    return numberOf(m_store.select(sql, params));
}

// The INSERT makes the module's counter row at 0 if it is missing. The UPDATE then raises it and
// hands the new value back through RETURNING, inside the same transaction. For example, a counter
// at 40 with stored orders up to 57 gives 58; a counter at 60 gives 61.
qint64 OrderNumbers::newOrderNo()
{
    ensureCounterTable(m_store);
    const int moduleNo = m_document.module().ModuleNo;
    qint64 number = 0;
    m_store.transaction([&] {
        m_store.execute(QStringLiteral(R"(INSERT INTO %1 ("ModuleNo", "LastOrderNo") VALUES (%2, 0) ON CONFLICT ("ModuleNo") DO NOTHING)")
                            .arg(q(CounterTable), m_store.placeholder(1)),
                        {core::Value(qint64(moduleNo))});
        // Above every stored order too, so that numbers written by other means are never handed out again.
        const QString stored = QStringLiteral("(SELECT COALESCE(MAX(%1), 0) FROM %2)").arg(q(m_document.orderNoColumn()), q(m_document.headTable()));
        number = single(QStringLiteral(R"(UPDATE %1 SET "LastOrderNo" = (CASE WHEN "LastOrderNo" > %2 THEN "LastOrderNo" ELSE %2 END) + 1 )"
                                       R"(WHERE "ModuleNo" = %3 RETURNING "LastOrderNo")")
                            .arg(q(CounterTable), stored, m_store.placeholder(1)),
                        {core::Value(qint64(moduleNo))});
    });
    // 0 here means the UPDATE returned no row.
    if (number <= 0)
        refuse(QStringLiteral("no new order number for module %1").arg(m_document.module().ModuleCode));
    return number;
}

// 0 when the head table has no orders.
qint64 OrderNumbers::maxOrderNo()
{
    return single(QStringLiteral("SELECT MAX(%1) FROM %2").arg(q(m_document.orderNoColumn()), q(m_document.headTable())), {});
}

// Unaudited also matches a NULL audit flag. Filters on the audit flag or the creator are skipped
// when the module does not store that column, and the creator filter also needs creatorNo above 0.
// Example with orders 10, 12 and 15: Next from 12 finds MIN above 12, which is 15. Next from 15
// finds nothing (0) and falls back to 15 itself.
qint64 OrderNumbers::navigate(int auditFlag, int navigateFlag, qint64 orderNo, qint64 creatorNo)
{
    if (auditFlag < int(AuditFilter::All) || auditFlag > int(AuditFilter::Audited))
        refuse(QStringLiteral("audit filter %1 is not 0 (all), 1 (unaudited) or 2 (audited)").arg(auditFlag));
    if (navigateFlag < int(NavigateFlag::First) || navigateFlag > int(NavigateFlag::Last))
        refuse(QStringLiteral("navigation %1 is not 1 (first), 2 (previous), 3 (next) or 4 (last)").arg(navigateFlag));
    if (orderNo < 0)
        refuse(QStringLiteral("%1 is not an order number").arg(orderNo));
    const QString number = q(m_document.orderNoColumn());
    QStringList filters;
    std::vector<core::Value> params;
    // headColumn gives an empty name for a field the head table lacks, and the checks below then
    // add no filter.
    const QString audit = m_document.headColumn(m_document.module().AuditFlagField);
    if (!audit.isEmpty() && auditFlag == int(AuditFilter::UnAudited))
        filters << QStringLiteral("(%1 IS NULL OR %1 = 0)").arg(q(audit));
    if (!audit.isEmpty() && auditFlag == int(AuditFilter::Audited))
        filters << QStringLiteral("%1 = 1").arg(q(audit));
    const QString creator = m_document.headColumn(m_document.module().CreatorNoField);
    if (creatorNo > 0 && !creator.isEmpty()) {
        params.push_back(core::Value(creatorNo));
        // Placeholders are numbered by the parameter count, so the creator is bound first and the
        // order number always comes after it.
        filters << QStringLiteral("%1 = %2").arg(q(creator), m_store.placeholder(int(params.size())));
    }
    // Each call copies the shared filters and parameters, so one query's comparison never carries
    // into the next. With no comparison it aggregates over every filtered order.
    auto find = [&](const QString &aggregate, const QString &beyond) {
        QStringList where = filters;
        std::vector<core::Value> all = params;
        if (!beyond.isEmpty()) {
            all.push_back(core::Value(orderNo));
            where << QStringLiteral("%1 %2 %3").arg(number, beyond, m_store.placeholder(int(all.size())));
        }
        return single(QStringLiteral("SELECT %1(%2) FROM %3%4")
                          .arg(aggregate, number, q(m_document.headTable()),
                               where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QLatin1String(" AND "))),
                      all);
    };
    const auto flag = NavigateFlag(navigateFlag);
    // Order number 0 means there is no current order, so Next starts from the first order and
    // Previous from the last.
    if (flag == NavigateFlag::First || (flag == NavigateFlag::Next && orderNo == 0))
        return find(QStringLiteral("MIN"), {});
    if (flag == NavigateFlag::Last || (flag == NavigateFlag::Previous && orderNo == 0))
        return find(QStringLiteral("MAX"), {});
    const qint64 found = flag == NavigateFlag::Next ? find(QStringLiteral("MIN"), QStringLiteral(">")) : find(QStringLiteral("MAX"), QStringLiteral("<"));
    if (found > 0)
        return found;
    return find(QStringLiteral("MAX"), QStringLiteral("="));   // stay on the order when it passes the filters
}

// When several orders share the source, MIN picks the lowest number. Without a source column the
// answer is 0 with no query.
qint64 OrderNumbers::bySourceOrderNo(qint64 sourceOrderNo)
{
    const QString source = m_document.headColumn(m_document.module().SourceOrderNoField);
    if (source.isEmpty())
        return 0;
    return single(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = %4")
                      .arg(q(m_document.orderNoColumn()), q(m_document.headTable()), q(source), m_store.placeholder(1)),
                  {core::Value(sourceOrderNo)});
}

// The module check comes before the range check, so a module without the columns throws whatever
// the arguments are. The lowest matching number other than orderNo is returned.
qint64 OrderNumbers::anotherOfYearMonth(int year, int month, qint64 orderNo)
{
    const QString yearColumn = m_document.headColumn(QStringLiteral("BusinessYear"));
    const QString monthColumn = m_document.headColumn(QStringLiteral("BusinessMonth"));
    if (yearColumn.isEmpty() || monthColumn.isEmpty())
        refuse(QStringLiteral("module %1 has no business year and month").arg(m_document.module().ModuleCode));
    if (month < 1 || month > 12 || year < 1 || year > 9999)
        refuse(QStringLiteral("%1-%2 is not a business year and month").arg(year).arg(month));
    return single(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = %4 AND %5 = %6 AND %1 <> %7")
                      .arg(q(m_document.orderNoColumn()), q(m_document.headTable()), q(yearColumn), m_store.placeholder(1),
                           q(monthColumn), m_store.placeholder(2), m_store.placeholder(3)),
                  {core::Value(qint64(year)), core::Value(qint64(month)), core::Value(orderNo)});
}

// COALESCE makes a NULL count become 1 on the first print. The result is true when execute reports
// a changed row.
bool OrderNumbers::incPrintedCount(qint64 orderNo)
{
    const QString printed = m_document.headColumn(m_document.module().PrintedCountField);
    if (printed.isEmpty())
        refuse(QStringLiteral("module %1 keeps no printed count").arg(m_document.module().ModuleCode));
    return m_store.execute(QStringLiteral("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1 WHERE %3 = %4")
                               .arg(q(m_document.headTable()), q(printed), q(m_document.orderNoColumn()), m_store.placeholder(1)),
                           {core::Value(orderNo)}) > 0;
}

} // namespace appserver

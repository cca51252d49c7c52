/*
 * Finds the stored table and key column a client names, then deletes records by one key value or
 * backs up rows matching a client condition. target finds the business module whose head (1) or
 * line (2) table has that name, and checks the key field against the table's key fields and stored
 * columns. remove refuses document tables, and for a head record with a single key it also refuses
 * system records and records still in use. Otherwise it records each row and deletes it in one
 * transaction. backup copies the matching rows through backupRow and deletes nothing. Refusals are
 * thrown as std::runtime_error.
 */
#include "TableRecords.h"

#include "BaseDataRecords.h"
#include "DeltaApplier.h"
#include "ModuleQueries.h"
#include "ModuleTables.h"
#include "OrderDeletion.h"
#include "schema/TableKeys.h"

#include "appserver/tsql/Guard.h"
#include "appserver/tsql/Writer.h"

#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString q(const QString &name) { return tsql::quoteIdentifier(name); }

} // namespace

// System modules are skipped, and names match after trimming and without case. The first module
// owning the table with key fields wins.
TableTarget TableRecords::target(const QString &table, const QString &keyField)
{
    const metadata::ModuleStores &stores = m_catalogue.stores();
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores.ModuleAt(i);
        if (metadata::ModuleStores::IsSystemModule(module.ModuleNo))
            continue;
        for (int tableNo : {1, 2}) {
            const QString &name = tableNo == 1 ? module.TableName : module.DetailTableName;
            if (name.isEmpty() || name.compare(table.trimmed(), Qt::CaseInsensitive) != 0)
                continue;
            const QStringList keys = schema::tableKeyFields(stores, module, tableNo);
            if (keys.isEmpty())
                continue;   // a module sharing another's table: the owner names its keys
            const QStringList columns = m_store.tableColumns(name);
            if (columns.isEmpty())
                refuse(QStringLiteral("the table %1 is not stored in this account set").arg(name));
            // The key must be one of the module's key fields and also a stored column. The stored
            // spelling is what the SQL uses.
            const QString key = keys.contains(keyField.trimmed(), Qt::CaseInsensitive) ? columnIn(columns, keyField.trimmed()) : QString();
            if (key.isEmpty())
                refuse(QStringLiteral("\"%1\" is not a key field of the table %2 (%3)").arg(keyField.left(40), name, keys.join(QLatin1String(", "))));
            return {&module, tableNo, name, key};
        }
    }
    // refuse never returns, so no value is needed after the loop.
    refuse(QStringLiteral("\"%1\" is not the table of a business module").arg(table.left(60)));
}

QString TableRecords::remove(const TableTarget &target, const QString &keyValue, qint64 editorNo)
{
    if (target.module->ModuleTypeCode == QLatin1String("Order"))
        refuse(QStringLiteral("%1 belongs to the document module %2: documents are deleted whole, with ServerDeleteOrder")
                   .arg(target.table, target.module->ModuleCode));
    BaseDataRecords records(m_catalogue, m_store);
    const QStringList keys = schema::tableKeyFields(m_catalogue.stores(), *target.module, target.tableNo);
    // The system and usage checks run only for a head table keyed by one field. For line tables or
    // several keys the DELETE matches on the one chosen key column alone, so it can remove several
    // rows.
    const bool wholeRecord = target.tableNo == 1 && keys.size() == 1;
    QString hint;
    m_store.transaction([&] {
        // The hint is the answer: empty means nothing was refused, even when no row matched the
        // key.
        if (wholeRecord && records.isSystemRecord(target.module->ModuleNo, keyValue)) {
            hint = QStringLiteral("DeleteHint_SystemDataCanNotBeDeleted");
            return;
        }
        if (wholeRecord && records.usage(target.module->ModuleNo, keyValue).moduleNo) {
            hint = QStringLiteral("SaveHint_UseByAnotherRecord");
            return;
        }
        const QString where = QStringLiteral("%1 = %2").arg(q(target.keyColumn), m_store.placeholder(1));
        // keyParameter binds whole-number text as an integer, so "42" matches an integer key
        // column.
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(q(target.table), where), {keyParameter(keyValue)});
        recordDeletedRows(m_store, target.table, keys, rows, editorNo);
        m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(target.table), where), {keyParameter(keyValue)});
    });
    return hint;
}

int TableRecords::backup(const TableTarget &target, const QString &condition, qint64 editorNo)
{
    // A leading "and " is dropped, so "and Price > 5" is checked as "Price > 5".
    QString text = condition.trimmed();
    if (text.startsWith(QLatin1String("and "), Qt::CaseInsensitive))
        text = text.mid(4);
    // The condition may name only this table's stored columns, under the alias a.
    tsql::ColumnScope scope;
    scope.addSource(QStringLiteral("a"), m_store.tableColumns(target.table));
    const tsql::ParsedExpr parsed = tsql::checkClientCondition(text, scope);
    if (!parsed.error.isEmpty())
        refuse(parsed.error);
    QString where;
    // An empty condition gives no expression, no WHERE, and so every row of the table.
    if (parsed.expr) {
        const tsql::SqlText written = tsql::writeExpression(*parsed.expr, {m_store.dialect(), {}});
        if (!written.ok())
            refuse(written.error);
        where = QStringLiteral(" WHERE ") + written.text;
    }
    const store::QueryRows rows = m_store.select(QStringLiteral("SELECT a.* FROM %1 a%2").arg(q(target.table), where));
    const QStringList keys = schema::tableKeyFields(m_catalogue.stores(), *target.module, target.tableNo);
    const QString now = ModuleQueries::storedTime(QDateTime::currentDateTime());
    m_store.transaction([&] {
        // The change-log tables are made sure of before the first row is backed up.
        m_store.ensureChangeLogTables();
        for (const std::vector<core::Value> &row : rows.rows) {
            QStringList key;
            for (const QString &k : keys)
                key << row[size_t(std::max<qsizetype>(0, rows.columns.indexOf(columnIn(rows.columns, k))))].toString();
            backupRow(m_store, target.table, key.join(QLatin1Char(',')), store::QueryRows{rows.columns, {row}}, editorNo, now);
        }
    });
    // The count is the number of selected rows, each passed to backupRow once.
    return int(rows.rows.size());
}

} // namespace appserver

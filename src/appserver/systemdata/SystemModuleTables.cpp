/*
 * Brings the system-module tables in line with the schema plan inside one transaction. A state
 * table records each table's name as created and a fingerprint of its definition and seed rows. A
 * table whose recorded fingerprint matches is left alone. A table that exists with no record is
 * reported as foreign and not touched. Any other table is dropped, recreated, filled with EditDate
 * set to now, made read-only, and has its vanished keys written to the deletion log. Recorded
 * tables no longer in the plan are dropped. The result lists what was rebuilt, skipped as foreign,
 * and dropped.
 */
#include "SystemModuleTables.h"

#include "data/ModuleQueries.h"

#include "appserver/tsql/Writer.h"

#include <QHash>
#include <QSet>

namespace appserver {

namespace {

const QString EditDateColumn = QStringLiteral("EditDate");

QString quoted(const QString &name) { return tsql::quoteIdentifier(name); }

// Joins the key values with commas; for example, a key (7, "A") becomes "7,A".
QString keyText(const std::vector<core::Value> &values)
{
    QStringList parts;
    for (const core::Value &v : values)
        parts << v.toString();
    return parts.join(QLatin1Char(','));   // the deletion log's form, read back by the synchronisation
}

void ensureStateTable(store::AccountSetStore &tables)
{
    // Created only when absent. TableName is its key, so each table has at most one state row.
    if (!tables.tableColumns(SystemTablesStateTable).isEmpty())
        return;
    tables.createTable({SystemTablesStateTable, {{QStringLiteral("TableName"), QStringLiteral("varchar(255)")}, {QStringLiteral("ContentHash"), QStringLiteral("varchar(255)")}},
                        {QStringLiteral("TableName")}});
}

// Table name in lower case -> (name as created, content hash).
QHash<QString, std::pair<QString, QString>> recordedContent(store::AccountSetStore &tables)
{
    QHash<QString, std::pair<QString, QString>> recorded;
    const store::QueryRows rows = tables.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                                    .arg(quoted(QStringLiteral("TableName")), quoted(QStringLiteral("ContentHash")), quoted(SystemTablesStateTable)));
    for (const auto &row : rows.rows)
        recorded.insert(row.at(0).toString().toLower(), {row.at(0).toString(), row.at(1).toString()});
    return recorded;
}

void recordContent(store::AccountSetStore &tables, const QString &table, const QString &hash)
{
    // Delete then insert acts as a replace; an empty hash only deletes the row.
    tables.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoted(SystemTablesStateTable), quoted(QStringLiteral("TableName")), tables.placeholder(1)),
                   {core::Value(table)});
    if (!hash.isEmpty())
        tables.execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                           .arg(quoted(SystemTablesStateTable), quoted(QStringLiteral("TableName")), quoted(QStringLiteral("ContentHash")),
                                tables.placeholder(1), tables.placeholder(2)),
                       {core::Value(table), core::Value(hash)});
}

QSet<QString> storedKeys(store::AccountSetStore &tables, const schema::TablePlan &table)
{
    QSet<QString> keys;
    // With no primary key, or no table yet, there are no keys to compare, so nothing is logged.
    if (table.primaryKey.isEmpty() || tables.tableColumns(table.name).isEmpty())
        return keys;
    QStringList columns;
    for (const QString &k : table.primaryKey)
        columns << quoted(k);
    for (const auto &row : tables.select(QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QLatin1String(", ")), quoted(table.name))).rows)
        keys.insert(keyText(row));
    return keys;
}

// The rows as they go in: EditDate is the time of this fill.
schema::InitialRows stamped(const schema::InitialRows &rows, const schema::TablePlan &table, const QDateTime &now)
{
    schema::InitialRows out = rows;
    // Rows of a table without an EditDate column go in unchanged.
    if (!table.findColumn(EditDateColumn))
        return out;
    // When the seed rows lack EditDate, the column is appended in the plan's spelling. Every row
    // is padded to the column count and its EditDate is overwritten; for example, columns (Id,
    // Name) become (Id, Name, EditDate), and [1, "x"] becomes [1, "x", now].
    qsizetype at = out.columns.indexOf(EditDateColumn, Qt::CaseInsensitive);
    if (at < 0) {
        out.columns << table.findColumn(EditDateColumn)->name;
        at = out.columns.size() - 1;
    }
    for (auto &row : out.rows) {
        row.resize(size_t(out.columns.size()));
        row[size_t(at)] = core::Value(now);
    }
    return out;
}

QSet<QString> keysOf(const schema::TablePlan &table, const std::vector<const schema::InitialRows *> &rows)
{
    QSet<QString> keys;
    for (const schema::InitialRows *r : rows) {
        std::vector<qsizetype> at;
        for (const QString &k : table.primaryKey)
            at.push_back(r->columns.indexOf(k, Qt::CaseInsensitive));
        for (const auto &row : r->rows) {
            std::vector<core::Value> key;
            for (qsizetype i : at)
                key.push_back(i >= 0 && size_t(i) < row.size() ? row[size_t(i)] : core::Value());
            keys.insert(keyText(key));
        }
    }
    return keys;
}

void logDeletions(store::AccountSetStore &tables, const QString &table, const QSet<QString> &keys, const QDateTime &now)
{
    for (const QString &key : keys)
        tables.execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (%5, %6, %7)")
                           .arg(quoted(store::ChangeLogTables::DeletionLog), quoted(QStringLiteral("TableName")), quoted(QStringLiteral("KeyValue")),
                                quoted(QStringLiteral("DeleteTime")), tables.placeholder(1), tables.placeholder(2), tables.placeholder(3)),
                       {core::Value(table), core::Value(key), core::Value(ModuleQueries::storedTime(now))});
}

void rebuild(store::AccountSetStore &tables, const schema::TablePlan &table, const std::vector<const schema::InitialRows *> &rows, const QDateTime &now)
{
    // The old keys are read before the drop because the drop loses them.
    const QSet<QString> before = storedKeys(tables, table);
    tables.dropTable(table.name);
    tables.createTable(table);
    for (const schema::InitialRows *r : rows)
        tables.insertRows(stamped(*r, table, now), &table);
    // Made read-only only after the insert, so the seed fill itself is not refused.
    tables.makeReadOnly(table.name, SystemTablesReadOnly);
    if (!table.primaryKey.isEmpty())
        logDeletions(tables, table.name, before - keysOf(table, rows), now);
}

} // namespace

SystemTablesRefresh refreshSystemModuleTables(store::AccountSetStore &tables, const schema::AccountSetSchema &plan, const QDateTime &now)
{
    SystemTablesRefresh refresh;
    // A throw anywhere rolls back every rebuild, drop and state row of this refresh.
    tables.transaction([&] {
        tables.ensureChangeLogTables();
        ensureStateTable(tables);
        QHash<QString, std::pair<QString, QString>> recorded = recordedContent(tables);
        for (const schema::TablePlan &table : plan.tables) {
            const auto rows = plan.rowsOf(table.name);
            // The suffix names how the table is built (read-only): a change of it rebuilds every table.
            const QString hash = QString::fromLatin1(schema::fingerprint(table, rows)) + QLatin1String(":ro");
            // take removes the entry, so whatever is left after the loop belongs to tables no
            // longer in the plan.
            const auto previous = recorded.take(table.name.toLower());
            const bool exists = !tables.tableColumns(table.name).isEmpty();
            if (exists && previous.first.isEmpty()) {
                refresh.foreign << table.name;   // not made here (a business table of that name): never touched
                continue;
            }
            // The table is skipped only when it exists and its fingerprint matches. A recorded
            // table missing from the database is rebuilt even when its fingerprint matches.
            if (exists && previous.second == hash)
                continue;
            rebuild(tables, table, rows, now);
            // Clears the row under the recorded spelling, which may differ in case, before
            // recording under the plan's spelling.
            recordContent(tables, previous.first.isEmpty() ? table.name : previous.first, {});
            recordContent(tables, table.name, hash);
            refresh.rebuilt << table.name;
        }
        // Leftover tables are dropped without entries in the deletion log, and their state rows
        // are removed.
        for (const auto &[name, hash] : std::as_const(recorded)) {
            tables.dropTable(name);
            recordContent(tables, name, {});
            refresh.dropped << name;
        }
    });
    return refresh;
}

} // namespace appserver

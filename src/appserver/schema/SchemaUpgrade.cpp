/*
 * Compares a fingerprint of the planned tables with the one recorded in the account set and, only
 * when they differ, creates missing tables with their initial rows and appends missing columns to
 * existing ones. Everything runs in one store transaction. The new fingerprint is written last, so
 * a run that fails rolls back with the old fingerprint still in place and is repeated in full next
 * time.
 */
#include "SchemaUpgrade.h"

#include "appserver/tsql/Writer.h"

namespace appserver::schema {

namespace {

const QString FingerprintName = QStringLiteral("TablesFingerprint");

QString quoted(const QString &name) { return tsql::quoteIdentifier(name); }

QString recordedFingerprint(store::AccountSetStore &store)
{
    // An empty column list means the state table does not exist yet. It is created with Name as
    // its key, and an empty value is returned, as for a state table without the fingerprint row.
    if (store.tableColumns(SchemaStateTable).isEmpty()) {
        store.createTable({SchemaStateTable, {{QStringLiteral("Name"), QStringLiteral("varchar(255)")}, {QStringLiteral("Value"), QStringLiteral("varchar(255)")}},
                           {QStringLiteral("Name")}});
        return {};
    }
    const store::QueryRows rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                                   .arg(quoted(QStringLiteral("Value")), quoted(SchemaStateTable), quoted(QStringLiteral("Name")), store.placeholder(1)),
                                               {core::Value(FingerprintName)});
    return rows.rows.empty() ? QString() : rows.rows.front().at(0).toString();
}

void recordFingerprint(store::AccountSetStore &store, const QString &fingerprint)
{
    // Delete then insert replaces the single row for the name without any upsert syntax; both
    // statements run in the caller's transaction.
    store.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(quoted(SchemaStateTable), quoted(QStringLiteral("Name")), store.placeholder(1)),
                  {core::Value(FingerprintName)});
    store.execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                      .arg(quoted(SchemaStateTable), quoted(QStringLiteral("Name")), quoted(QStringLiteral("Value")), store.placeholder(1), store.placeholder(2)),
                  {core::Value(FingerprintName), core::Value(fingerprint)});
}

void upgradeTable(store::AccountSetStore &store, const AccountSetSchema &plan, const TablePlan &table, SchemaUpgrade &upgrade)
{
    const QStringList existing = store.tableColumns(table.name);
    // No columns means the table is absent. Only a newly created table receives the plan's initial
    // rows; existing tables keep their data untouched.
    if (existing.isEmpty()) {
        store.createTable(table);
        for (const InitialRows *rows : plan.rowsOf(table.name))
            store.insertRows(*rows, &table);
        upgrade.addedTables << table.name;
        return;
    }
    for (const ColumnPlan &column : table.columns) {
        // The comparison ignores case, so a column stored as "billno" counts as BillNo and is not
        // added again.
        if (existing.contains(column.name, Qt::CaseInsensitive))
            continue;
        store.addColumn(table.name, column);
        upgrade.addedColumns << table.name + QLatin1Char('.') + column.name;
    }
}

} // namespace

SchemaUpgrade upgradeAccountSetTables(store::AccountSetStore &store, const AccountSetSchema &plan)
{
    SchemaUpgrade upgrade;
    const QString fingerprint = QString::fromLatin1(schema::fingerprint(plan.tables));
    store.transaction([&] {
        if (recordedFingerprint(store) == fingerprint) {
            upgrade.upToDate = true;
            return;
        }
        for (const TablePlan &table : plan.tables)
            upgradeTable(store, plan, table, upgrade);
        recordFingerprint(store, fingerprint);
    });
    return upgrade;
}

} // namespace appserver::schema

/*
 * Finds whether a base-data record is referenced, checks its system flag, and deletes records by
 * key. usage() walks every metadata field that refers to the module and queries each distinct
 * stored table and column for the key value. It reports the first using row found, named by that
 * row's own key. isSystemRecord() and remove() build a parameterised condition from a comma-joined
 * key value. baseModule() runs first in each public call and throws for a module without a keyed
 * main table. remove() reads the row, records the deletion and deletes the row inside one
 * transaction.
 */
#include "BaseDataRecords.h"

#include "DeltaApplier.h"
#include "ModuleTables.h"
#include "ModuleQueries.h"
#include "schema/SchemaBuilder.h"
#include "schema/TableKeys.h"

#include <QSet>
#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The columns that name a using row to people: a document (head or line) by its order number, which its
// line table carries in DetailTableRefKeyField; any other master row by its module's key.
QStringList usingRowKey(const metadata::ModuleStores &stores, const metadata::TModuleClass &user, int tableNo, const QStringList &columns)
{
    // Detail rows, and heads of an Order module, are named by the order number, which defaults to
    // OrderNo. When that column is not stored, the code falls through to the other keys.
    if (tableNo == 2 || user.ModuleTypeCode == QLatin1String("Order")) {
        const QString orderKey = user.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : user.DetailTableRefKeyField;
        if (const QString column = columnIn(columns, orderKey); !column.isEmpty())
            return {column};
    }
    QStringList keys;
    // A head row uses its module's key fields only when all of them are stored; a partial match is
    // dropped, so a composite key is never reported half filled.
    if (tableNo == 1) {
        const QStringList userKeys = schema::tableKeyFields(stores, user, 1);
        for (const QString &k : userKeys)
            if (const QString column = columnIn(columns, k); !column.isEmpty())
                keys << column;
        if (!keys.isEmpty() && keys.size() == userKeys.size())
            return keys;
        keys.clear();
    }
    // The last resort is the fields the metadata marks PrimaryKey for that table. This can still
    // be empty, and then the caller selects the constant 1.
    for (const metadata::TModuleFieldClass *f : stores.TableFields(user.ModuleNo, tableNo))
        if (stores.GetFieldUseTypeCode(f->FieldUseTypeNo) == QLatin1String("PrimaryKey"))
            if (const QString column = columnIn(columns, f->FieldName); !column.isEmpty())
                keys << column;
    return keys;
}

} // namespace

const metadata::TModuleClass &BaseDataRecords::baseModule(int moduleNo)
{
    const metadata::TModuleClass *module = m_catalogue.module(moduleNo);
    // The refusal also covers a module whose table exists but has no key fields, so later calls
    // can rely on at least one key.
    if (!module || module->TableName.isEmpty() || schema::tableKeyFields(m_catalogue.stores(), *module, 1).isEmpty())
        refuse(QStringLiteral("module %1 has no keyed table").arg(moduleNo));
    return *module;
}

DataUsage BaseDataRecords::usage(int moduleNo, const QString &keyValue, const QStringList &ignoredTables)
{
    const metadata::TModuleClass &module = baseModule(moduleNo);
    const QStringList keys = schema::tableKeyFields(m_catalogue.stores(), module, 1);
    if (keys.size() != 1)
        return {};   // records with composite keys are not referenced by a single column
    const metadata::ModuleStores &stores = m_catalogue.stores();
    QSet<QString> checked;
    // The loop returns at the first using row it finds, so the field order in the metadata decides
    // which user is reported.
    for (int i = 0; i < stores.FieldCount(); ++i) {
        const metadata::TModuleFieldClass &field = *stores.FieldAt(i);
        // The stored column of a reference is its KeyFieldName (a looked-up display field shares it).
        const QString referencing = field.KeyFieldName.isEmpty() ? field.FieldName : field.KeyFieldName;
        // Skipped fields are those referring to another module, temporary fields, and references
        // stored over several columns (a comma in the key field name), which one equality cannot
        // test.
        if (field.RefModuleNo != moduleNo || field.IsTempField || referencing.contains(QLatin1Char(',')))
            continue;
        const metadata::TModuleClass *user = stores.GetModuleProperty(field.ModuleNo);
        if (!user)
            continue;
        // Table number 2 is the module's detail table; every other table number reads the main
        // table.
        const QString table = field.TableNo == 2 ? user->DetailTableName : user->TableName;
        if (ignoredTables.contains(table, Qt::CaseInsensitive))
            continue;
        const QStringList columns = table.isEmpty() ? QStringList() : m_store.tableColumns(table);
        const QString column = columnIn(columns, referencing);
        if (column.isEmpty() || (user->ModuleNo == moduleNo && field.TableNo == 1 && keys.contains(column, Qt::CaseInsensitive)))
            continue;   // not stored here, or the record's own key
        // The table and column are lowered, so a difference only in case cannot cause a second
        // query of the same column.
        const QString checkKey = QStringLiteral("%1.%2").arg(table.toLower(), column.toLower());
        if (checked.contains(checkKey))
            continue;   // another module on the same table, or a second display field of the same reference
        checked.insert(checkKey);
        QStringList userKeys;
        for (const QString &k : usingRowKey(stores, *user, field.TableNo, columns))
            userKeys << tsql::quoteIdentifier(k);
        const bool named = !userKeys.isEmpty();
        if (!named)
            userKeys << QStringLiteral("1");   // still in use, though no key names the using row
        // LIMIT 1 is enough because only one using row is reported. The key value is bound as a
        // parameter through keyParameter and never pasted into the SQL.
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 LIMIT 1")
                                                         .arg(userKeys.join(QLatin1String(", ")), tsql::quoteIdentifier(table),
                                                              tsql::quoteIdentifier(column), m_store.placeholder(1)),
                                                     {keyParameter(keyValue)});
        if (rows.rows.empty())
            continue;
        QStringList values;
        for (const core::Value &v : rows.rows[0])
            values << v.toString();
        // For example, an order module whose detail table uses the record under order number 17
        // gives that module's number and "17". When no key names the using row, the key is empty
        // but the module number is still non-zero, so the record still counts as used.
        return {user->ModuleNo, named ? values.join(QLatin1Char(',')) : QString()};
    }
    return {};
}

// The key condition "k1 = $1 AND ..." of a record of the module, parameters filled.
QString BaseDataRecords::keyCondition(const metadata::TModuleClass &module, const QString &keyValue, std::vector<core::Value> &params)
{
    const QStringList keys = schema::tableKeyFields(m_catalogue.stores(), module, 1);
    // The key value is split on commas, one part per key field: "3,A" for two keys gives "k1 = $1
    // AND k2 = $2". Placeholder numbers follow on from any parameters already in params.
    const QStringList values = keyValue.split(QLatin1Char(','));
    if (values.size() != keys.size())
        refuse(QStringLiteral("module %1 has %2 key fields; the key value has %3").arg(module.ModuleCode).arg(keys.size()).arg(values.size()));
    QStringList where;
    for (int i = 0; i < keys.size(); ++i) {
        params.push_back(keyParameter(values[i]));
        where << QStringLiteral("%1 = %2").arg(tsql::quoteIdentifier(keys[i]), m_store.placeholder(int(params.size())));
    }
    return where.join(QLatin1String(" AND "));
}

bool BaseDataRecords::isSystemRecord(int moduleNo, const QString &keyValue)
{
    const metadata::TModuleClass &module = baseModule(moduleNo);
    // A table without a SystemFlag column holds no system records.
    const QString systemFlag = columnIn(m_store.tableColumns(module.TableName), SystemFlagColumn);
    if (systemFlag.isEmpty())
        return false;
    std::vector<core::Value> params;
    const QString where = keyCondition(module, keyValue, params);
    const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                     .arg(tsql::quoteIdentifier(systemFlag), tsql::quoteIdentifier(module.TableName), where),
                                                 params);
    // A key that matches no row is not a system record.
    return !rows.rows.empty() && isFlagSet(rows.rows[0][0]);
}

bool BaseDataRecords::remove(int moduleNo, const QString &keyValue, qint64 editorNo)
{
    const metadata::TModuleClass &module = baseModule(moduleNo);
    std::vector<core::Value> params;
    const QString where = keyCondition(module, keyValue, params);
    const QString table = tsql::quoteIdentifier(module.TableName);
    bool removed = false;
    // The read, the deletion record and the delete run in one transaction, so the recorded row is
    // the one that gets deleted.
    m_store.transaction([&] {
        const store::QueryRows stored = m_store.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where), params);
        // No stored row means there is nothing to record or delete, and remove() returns false.
        if (stored.rows.empty())
            return;
        recordDeletion(m_store, module.TableName, keyValue, stored, editorNo, ModuleQueries::storedTime(QDateTime::currentDateTime()));
        // removed is true only when the delete touched at least one row.
        removed = m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), params) > 0;
    });
    return removed;
}

} // namespace appserver

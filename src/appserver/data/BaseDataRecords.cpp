#include "BaseDataRecords.h"

#include "DeltaApplier.h"
#include "ModuleQueries.h"
#include "schema/SchemaBuilder.h"

#include <stdexcept>

namespace appserver {

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QStringList keyFields(const metadata::TModuleClass &module)
{
    QStringList keys;
    for (const QString &k : module.PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << k.trimmed();
    return keys;
}

} // namespace

const metadata::TModuleClass &BaseDataRecords::baseModule(int moduleNo)
{
    const metadata::TModuleClass *module = m_catalogue.module(moduleNo);
    if (!module || module->TableName.isEmpty() || keyFields(*module).isEmpty())
        refuse(QStringLiteral("module %1 has no keyed table").arg(moduleNo));
    return *module;
}

DataUsage BaseDataRecords::usage(int moduleNo, const QString &keyValue)
{
    const metadata::TModuleClass &module = baseModule(moduleNo);
    const QStringList keys = keyFields(module);
    if (keys.size() != 1)
        return {};   // records with composite keys are not referenced by a single column
    const metadata::ModuleStores &stores = m_catalogue.stores();
    for (int i = 0; i < stores.FieldCount(); ++i) {
        const metadata::TModuleFieldClass &field = *stores.FieldAt(i);
        if (field.RefModuleNo != moduleNo || field.IsTempField
            || field.FieldName.compare(field.KeyFieldName, Qt::CaseInsensitive) != 0)
            continue;   // only the stored key column of a reference holds the record's key
        const metadata::TModuleClass *user = stores.GetModuleProperty(field.ModuleNo);
        if (!user)
            continue;
        const QString table = field.TableNo == 2 ? user->DetailTableName : user->TableName;
        const QStringList columns = table.isEmpty() ? QStringList() : m_store.tableColumns(table);
        if (!columns.contains(field.FieldName, Qt::CaseInsensitive))
            continue;
        // The using row is named by its table's key fields.
        QStringList userKeys;
        for (const metadata::TModuleFieldClass *f : stores.TableFields(user->ModuleNo, field.TableNo))
            if (stores.GetFieldUseTypeCode(f->FieldUseTypeNo) == QLatin1String("PrimaryKey") && columns.contains(f->FieldName, Qt::CaseInsensitive))
                userKeys << tsql::quoteIdentifier(f->FieldName);
        if (userKeys.isEmpty())
            userKeys << tsql::quoteIdentifier(field.FieldName);
        const store::QueryRows rows = m_store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 LIMIT 1")
                                                         .arg(userKeys.join(QLatin1String(", ")), tsql::quoteIdentifier(table),
                                                              tsql::quoteIdentifier(field.FieldName), m_store.placeholder(1)),
                                                     {core::Value(keyValue)});
        if (rows.rows.empty())
            continue;
        QStringList values;
        for (const core::Value &v : rows.rows[0])
            values << v.toString();
        return {user->ModuleNo, values.join(QLatin1Char(','))};
    }
    return {};
}

bool BaseDataRecords::remove(int moduleNo, const QString &keyValue, qint64 editorNo)
{
    const metadata::TModuleClass &module = baseModule(moduleNo);
    const QStringList keys = keyFields(module);
    const QStringList values = keyValue.split(QLatin1Char(','));
    if (values.size() != keys.size())
        refuse(QStringLiteral("module %1 has %2 key fields; the key value has %3").arg(module.ModuleCode).arg(keys.size()).arg(values.size()));
    QStringList where;
    std::vector<core::Value> params;
    for (int i = 0; i < keys.size(); ++i) {
        params.push_back(core::Value(values[i]));
        where << QStringLiteral("%1 = %2").arg(tsql::quoteIdentifier(keys[i]), m_store.placeholder(i + 1));
    }
    const QString table = tsql::quoteIdentifier(module.TableName);
    bool removed = false;
    m_store.transaction([&] {
        const store::QueryRows stored = m_store.select(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(table, where.join(QLatin1String(" AND "))), params);
        if (stored.rows.empty())
            return;
        recordDeletion(m_store, module.TableName, keyValue, stored, editorNo, ModuleQueries::storedTime(QDateTime::currentDateTime()));
        removed = m_store.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QLatin1String(" AND "))), params) > 0;
    });
    return removed;
}

} // namespace appserver

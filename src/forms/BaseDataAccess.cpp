/*
 * Windows read the base-data caches through these functions. CachedBaseData finds a module's
 * cache, syncs it if it is closed, and returns its detail data set. KeyedRows turns every row of
 * such a set into a key/text pair. DataSetKeyValue builds the same comma-joined key from a data
 * set's current record.
 */
#include "forms/BaseDataAccess.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "server/BaseDataCaches.h"

namespace forms {

// The synchronise flag only chooses which cache lookup runs. A cache that is still closed is
// synced either way, and nullptr comes back if it stays closed after that.
core::DataSet *CachedBaseData(const FormEnvironment &env, const QString &moduleCode, bool synchronise)
{
    if (!env.caches || moduleCode.isEmpty())
        return nullptr;
    server::BaseDataCache *cache =
        synchronise ? env.caches->PointToAndSyncBaseData(moduleCode) : env.caches->PointToBaseData(moduleCode);
    if (!cache)
        return nullptr;
    if (!cache->isOpen())
        cache->sync();
    return cache->isOpen() ? &cache->dtsDetailSource : nullptr;
}

QList<QPair<QString, QString>> KeyedRows(const core::DataSet &rows, const QString &keyColumns, const QString &textColumn)
{
    QList<int> keys;
    // Key columns the data set lacks are dropped without notice. With "Code,Gone", each key is the
    // Code value alone. If no key column is found at all, every row's key is empty.
    for (const QString &name : keyColumns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (const core::Field *field = rows.findField(name.trimmed()))
            keys << field->index();
    const core::Field *text = rows.findField(textColumn);
    QList<QPair<QString, QString>> items;
    items.reserve(rows.recordCount());
    for (int row = 0; row < rows.recordCount(); ++row) {
        QStringList keyValues;
        for (int column : keys)
            keyValues << rows.valueAt(row, column).toString();
        const QString key = keyValues.join(QLatin1Char(','));
        // Rows are read by view position, so the pairs follow the data set's current view order.
        items.append({key, text ? rows.valueAt(row, text->index()).toString() : key});
    }
    return items;
}

QString DataSetKeyValue(const core::DataSet &dataSet, const QString &keyColumns, QString *missing)
{
    QStringList values;
    for (const QString &name : keyColumns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const core::Field *field = dataSet.findField(name.trimmed());
        if (!field) {
            if (missing)
                *missing = name.trimmed();
            // Reading stops at the first missing column. For "A,B,C" with B missing, the result is
            // A's value alone and `missing` holds "B".
            break;
        }
        values << field->asString();
    }
    return values.join(QLatin1Char(','));
}

} // namespace forms

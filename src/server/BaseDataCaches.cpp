/*
 * Keeps an in-memory copy of each module's table data, one per module code, and answers lookups
 * from it. A cache is fetched whole on its first use. Later syncs ask the server for the rows
 * deleted and the rows inserted or changed since the newest EditDate seen, merge them by primary
 * key in applyChanges, and re-index in finishSync. Lookups find a row by key, code or name with a
 * linear scan that leaves the cursor on the match. A field that refers to another module is
 * resolved through that module's cache. PointToAndSyncBaseData and SyncReferencedBaseData show
 * sync errors as messages instead of throwing them.
 */
#include "server/BaseDataCaches.h"

#include "metadata/Language.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "server/MessageSink.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <stdexcept>

namespace server {

namespace {

const QString EditDateField = QStringLiteral("EditDate");
const QString SyncDateFormat = QStringLiteral("yyyyMMdd hh:mm:ss");
// Asked for when a cache holds no dated row yet: every row is newer.
const QString EarliestSyncTime = QStringLiteral("19000101 00:00:00");

// Empty parts are dropped, so "A,,B" gives two fields and an empty PrimaryKeyField gives none.
QStringList KeyFields(const metadata::TModuleClass &module)
{
    return module.PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Builds the key in the same comma-joined form that locateKey splits: fields "A,B" holding 7 and 9
// give "7,9". A missing column contributes an empty part.
QString KeyOfCurrentRow(const core::DataSet &rows, const metadata::TModuleClass &module)
{
    QStringList key;
    for (const QString &k : KeyFields(module))
        key << (rows.findField(k) ? rows.fieldByName(k).asString() : QString());
    return key.join(QLatin1Char(','));
}

void ShowSyncFailure(const char *where, const QString &moduleCode, const std::exception &e)
{
    ShowErrorMessage(QString::fromLatin1(where) + QStringLiteral(" [") + moduleCode + QStringLiteral("]\r\n") +
                     QString::fromUtf8(e.what()));
}

} // namespace

BaseDataCache::BaseDataCache(const metadata::TModuleClass &module) : MP(module) {}

bool BaseDataCache::fetchWhole()
{
    // Returns false when GetModuleData fails.
    if (!GetModuleData(dtsDetailSource, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = MP.ModuleNo}))
        return false;
    // Seeds dtMaxEditDate from every row, so the first incremental sync asks only for rows newer
    // than the newest row fetched.
    if (const core::Field *editDate = dtsDetailSource.findField(EditDateField)) {
        for (dtsDetailSource.first(); !dtsDetailSource.eof(); dtsDetailSource.next())
            noteEditDate(editDate->value().toDateTime());
        // The scan left the cursor past the last row; it is put back on the first row.
        dtsDetailSource.first();
    }
    return true;
}

void BaseDataCache::noteEditDate(const QDateTime &editDate)
{
    // Invalid dates are ignored and the value only grows, so a row that arrives with an older
    // EditDate never moves the sync point back.
    if (editDate.isValid() && (!dtMaxEditDate.isValid() || editDate > dtMaxEditDate))
        dtMaxEditDate = editDate;
}

// Moves the cursor to the row whose key columns equal key and returns true; applyChanges and the
// lookups then read or edit that current row. The count of comma parts must match the key fields,
// e.g. key "3,12" for PrimaryKeyField "Branch,No". Any mismatch, an inactive data set or a missing
// key column gives false, and the scan costs one pass over the rows.
bool BaseDataCache::locateKey(const QString &key)
{
    const QStringList fields = KeyFields(MP);
    if (fields.isEmpty() || !dtsDetailSource.isActive())
        return false;
    const QStringList parts = key.split(QLatin1Char(','));
    if (parts.size() != fields.size())
        return false;
    for (const QString &field : fields) {
        if (!dtsDetailSource.findField(field))
            return false;
    }
    // Values are compared as text so that an integer key typed as text still matches.
    for (dtsDetailSource.first(); !dtsDetailSource.eof(); dtsDetailSource.next()) {
        bool all = true;
        for (int i = 0; i < fields.size() && all; ++i)
            all = dtsDetailSource.fieldByName(fields[i]).asString() == parts[i];
        if (all)
            return true;
    }
    return false;
}

void BaseDataCache::applyChanges(const QByteArray &packet, bool deleted)
{
    core::DataSet rows;
    // An empty packet means there is nothing to apply; when loadPacket returns non-empty text, the
    // packet is skipped.
    if (packet.isEmpty() || !rows.loadPacket(packet).isEmpty())
        return;
    const core::Field *rowEditDate = rows.findField(EditDateField);
    for (rows.first(); !rows.eof(); rows.next()) {
        if (rowEditDate)
            noteEditDate(rowEditDate->value().toDateTime());
        // Each incoming row is matched by its primary key, so a row already held is updated in
        // place instead of being added again.
        const bool found = locateKey(KeyOfCurrentRow(rows, MP));
        if (deleted) {
            // A deletion for a row that is not held is ignored.
            if (found)
                dtsDetailSource.remove();
            continue;
        }
        if (found)
            dtsDetailSource.edit();
        else
            dtsDetailSource.append();
        // Columns are copied by name. An incoming column that the cache lacks is dropped, and a
        // cache column that the packet lacks keeps its value, or stays empty on append.
        for (int c = 0; c < rows.fieldCount(); ++c) {
            if (core::Field *target = dtsDetailSource.findField(rows.field(c).name()))
                target->setValue(rows.field(c).value());
        }
        dtsDetailSource.post();
    }
    dtsDetailSource.mergeChangeLog();
}

bool BaseDataCache::hasEditDate() const
{
    return dtsDetailSource.isActive() && dtsDetailSource.findField(EditDateField);
}

QString BaseDataCache::sinceText() const
{
    // SyncDateFormat stops at seconds, so the milliseconds of dtMaxEditDate are not sent. With no
    // dated row, EarliestSyncTime makes every row count as newer.
    return dtMaxEditDate.isValid() ? dtMaxEditDate.toString(SyncDateFormat) : EarliestSyncTime;
}

void BaseDataCache::finishSync()
{
    // The index takes ';' between fields, so "Branch,No" becomes "Branch;No".
    if (!MP.PrimaryKeyField.isEmpty())
        dtsDetailSource.setIndexFieldNames(QString(MP.PrimaryKeyField).replace(QLatin1Char(','), QLatin1Char(';')));
    if (MP.ModuleCode.compare(QStringLiteral("frmUserLanguage"), Qt::CaseInsensitive) == 0) {
        // Only this module's rows go through MergeLanguageRows. Its error text is thrown to the
        // caller, and PointToAndSyncBaseData and SyncReferencedBaseData show it as a message.
        if (const QString error = metadata::MergeLanguageRows(dtsDetailSource); !error.isEmpty())
            throw std::runtime_error(error.toStdString());
    }
}

bool BaseDataCache::sync()
{
    // The first use fetches everything, which also sets the sync point from EditDate.
    if (!isOpen())
        return fetchWhole();
    // Without an EditDate column there is no sync point, and modules numbered below
    // FirstBusinessModuleNo are not synced incrementally. Both cases return false and leave the
    // cache unchanged.
    if (!hasEditDate() || MP.ModuleNo < metadata::FirstBusinessModuleNo)
        return false;
    const QString since = sinceText();
    // Table 0 holds the rows deleted since then, table 1 the rows inserted or changed.
    for (int i = 0; i < 2;) {
        int tableIndex = i;
        // tableIndex goes in as the table wanted and comes back as the table that the packet
        // holds, so one table can be skipped. Asking for 0 and getting 1 applies the packet as
        // changed rows and ends the loop.
        const QByteArray packet = InterfaceSyncModuleTable(MP.ModuleNo, since, tableIndex);
        // An index past 1 means there are no more tables.
        if (tableIndex > 1)
            break;
        applyChanges(packet, tableIndex == 0);
        i = tableIndex + 1;
    }
    finishSync();
    return true;
}

BaseDataCaches::BaseDataCaches(const metadata::ModuleStores &modules) : m_modules(modules) {}

BaseDataCache *BaseDataCaches::PointToBaseData(const QString &moduleCode)
{
    // Codes match case-insensitively through the lower-cased key.
    const QString key = moduleCode.toLower();
    if (auto it = m_caches.find(key); it != m_caches.end())
        return it->get();
    const metadata::TModuleClass *module = m_modules.GetModulePropertyByCode(moduleCode);
    // An unknown module is reported but not stored, so each later call looks it up in the module
    // list again.
    if (!module) {
        ShowSystemMessageBox(QStringLiteral("PointToBaseData [ModuleCode:") + moduleCode + QStringLiteral("]"));
        return nullptr;
    }
    // The map owns the cache; the returned raw pointer stays valid until forget or clear removes
    // the entry.
    auto cache = std::make_shared<BaseDataCache>(*module);
    m_caches.insert(key, cache);
    return cache.get();
}

BaseDataCache *BaseDataCaches::PointToAndSyncBaseData(const QString &moduleCode)
{
    BaseDataCache *cache = PointToBaseData(moduleCode);
    if (!cache)
        return nullptr;
    try {
        // The cache is returned even when syncing failed, holding whatever rows it had before.
        cache->sync();
    } catch (const std::exception &e) {
        ShowSyncFailure("PointToAndSyncBaseData", moduleCode, e);
    }
    return cache;
}

bool BaseDataCaches::SyncBaseData(const QString &moduleCode)
{
    BaseDataCache *cache = PointToBaseData(moduleCode);
    // Unlike PointToAndSyncBaseData, this does not catch, so errors thrown by sync reach the
    // caller here.
    return cache && cache->sync();
}

bool BaseDataCaches::SyncReferencedBaseData(int moduleNo, int tableNo)
{
    // The caches in the order of the module list, each with the time it was last brought up to date.
    QList<BaseDataCache *> caches;
    QStringList dates;
    const QStringList moduleNos = m_modules.GetReferencedModuleList(moduleNo, tableNo).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &no : moduleNos) {
        const metadata::TModuleClass *module = m_modules.GetModuleProperty(no.toInt());
        BaseDataCache *cache = module ? PointToBaseData(module->ModuleCode) : nullptr;
        if (!cache)
            continue;
        // A cache that is not open yet is fetched whole first, so that it has a sync point to
        // send.
        if (!cache->isOpen())
            cache->fetchWhole();
        if (!cache->hasEditDate())
            continue;
        caches << cache;
        // dates stays parallel to caches, so the nth date in dateList is the sync point of the nth
        // cache.
        dates << cache->sinceText();
    }
    if (caches.isEmpty())
        return false;
    const QString dateList = dates.join(QLatin1Char(','));
    // Even indexes carry a module's deleted rows, odd ones its inserted or changed rows.
    const int last = 2 * int(caches.size()) - 1;
    for (int i = 0; i <= last;) {
        int index = i;
        // index comes back as the slot that the packet belongs to; a negative or out-of-range
        // value ends the exchange.
        const QByteArray packet = InterfaceSyncModuleRefTableList(moduleNo, tableNo, dateList, index);
        if (index < 0 || index > last)
            break;
        caches[index / 2]->applyChanges(packet, index % 2 == 0);
        i = index + 1;
    }
    // Each cache is finished on its own, so one failure does not stop the others from being
    // indexed.
    for (BaseDataCache *cache : caches) {
        try {
            cache->finishSync();
        } catch (const std::exception &e) {
            ShowSyncFailure("SyncReferencedBaseData", cache->MP.ModuleCode, e);
        }
    }
    return true;
}

core::DataSet *BaseDataCaches::GetBaseDataSet(const QString &moduleCode)
{
    BaseDataCache *cache = PointToBaseData(moduleCode);
    return cache ? &cache->dtsDetailSource : nullptr;
}

core::DataSet *BaseDataCaches::GetSyncedBaseDataSet(const QString &moduleCode)
{
    BaseDataCache *cache = PointToAndSyncBaseData(moduleCode);
    return cache ? &cache->dtsDetailSource : nullptr;
}

QString BaseDataCaches::GetBaseDataFieldValue(const QString &moduleCode, const QString &key, const QString &fieldName, bool synchronise)
{
    // An empty key matches no row, so the method returns before any cache is touched or fetched.
    if (key.isEmpty())
        return {};
    BaseDataCache *cache = openCache(moduleCode, synchronise);
    if (!cache || !cache->locateKey(key))
        return {};
    const core::DataSet &ds = cache->dtsDetailSource;
    // A looked-up field: its key column names the row of the referenced module, which holds the value.
    const metadata::TModuleFieldClass *field = m_modules.GetModuleFieldRecord(cache->MP.ModuleNo, 1, fieldName);
    // The reference is followed only when the field points at another module and names its key
    // column. The recursion then reads the source column from that module's cache, using the value
    // of this row's key column as the key.
    if (field && field->RefModuleNo > 0 && field->RefModuleNo != cache->MP.ModuleNo && !field->KeyFieldName.isEmpty()) {
        const metadata::TModuleClass *referenced = m_modules.GetModuleProperty(field->RefModuleNo);
        const core::Field *keyColumn = ds.findField(field->KeyFieldName);
        if (!referenced || !keyColumn)
            return {};
        // synchronise is passed down, so every module along the chain is either synced or read as
        // it is.
        return GetBaseDataFieldValue(referenced->ModuleCode, keyColumn->asString(), metadata::ModuleStores::GetSourceColumnName(*field),
                          synchronise);
    }
    const core::Field *column = ds.findField(fieldName);
    return column ? column->asString() : QString();
}

QString BaseDataCaches::GetBaseDataName(int moduleNo, const QString &key)
{
    const metadata::TModuleClass *module = m_modules.GetModuleProperty(moduleNo);
    return module ? GetBaseDataFieldValue(module->ModuleCode, key, module->PrimaryNameField, true) : QString();
}

BaseDataCache *BaseDataCaches::openCache(const QString &moduleCode, bool synchronise)
{
    // With synchronise false, a cache that is already open is read as it is, without asking the
    // server.
    if (synchronise)
        return PointToAndSyncBaseData(moduleCode);
    BaseDataCache *cache = PointToBaseData(moduleCode);
    // A cache is fetched whole on its first use, whichever lookup comes first.
    if (cache && !cache->isOpen())
        return PointToAndSyncBaseData(moduleCode);
    return cache;
}

template <typename Matches>
QString BaseDataCaches::findKeyWhere(BaseDataCache *cache, const QString &column, Matches matches)
{
    if (!cache || !cache->isOpen())
        return {};
    core::DataSet &ds = cache->dtsDetailSource;
    const core::Field *field = ds.findField(column);
    if (!field)
        return {};
    // The first matching row wins, and the cursor stays on it.
    for (ds.first(); !ds.eof(); ds.next()) {
        if (matches(field->asString()))
            return KeyOfCurrentRow(ds, cache->MP);
    }
    return {};
}

QString BaseDataCaches::FindBaseDataKeyByCode(const QString &moduleCode, const QString &code)
{
    if (code.isEmpty())
        return {};
    BaseDataCache *cache = PointToAndSyncBaseData(moduleCode);
    // Codes are compared case-insensitively as whole values.
    return findKeyWhere(cache, cache ? cache->MP.PrimaryCodeField : QString(),
                        [&code](const QString &value) { return value.compare(code, Qt::CaseInsensitive) == 0; });
}


QString BaseDataCaches::GetBaseDataFieldValueByCode(const QString &moduleCode, const QString &code, const QString &fieldName)
{
    return GetBaseDataFieldValue(moduleCode, FindBaseDataKeyByCode(moduleCode, code), fieldName, true);
}

QString BaseDataCaches::findKeyByName(const QString &moduleCode, const QString &name, bool synchronise)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return {};
    BaseDataCache *cache = openCache(moduleCode, synchronise);
    // Names are compared after trimming both sides, but case-sensitively.
    return findKeyWhere(cache, cache ? cache->MP.PrimaryNameField : QString(),
                        [&wanted](const QString &value) { return value.trimmed() == wanted; });
}

QString BaseDataCaches::FindBaseDataKeyByName(const QString &moduleCode, const QString &name)
{
    return findKeyByName(moduleCode, name, true);
}

QString BaseDataCaches::FindBaseDataKeyByNameOnce(const QString &moduleCode, const QString &name)
{
    return findKeyByName(moduleCode, name, false);
}

QString BaseDataCaches::FindBaseDataKeyByNameInText(const QString &moduleCode, const QString &text)
{
    if (text.isEmpty())
        return {};
    BaseDataCache *cache = PointToAndSyncBaseData(moduleCode);
    // An empty name would occur in every text.
    return findKeyWhere(cache, cache ? cache->MP.PrimaryNameField : QString(), [&text](const QString &value) {
        const QString name = value.trimmed();
        return !name.isEmpty() && text.contains(name);
    });
}

QByteArray BaseDataCaches::GetBaseDataPacket(const QString &moduleCode)
{
    BaseDataCache *cache = PointToAndSyncBaseData(moduleCode);
    // Empty when the module is unknown or its cache is not open.
    return cache && cache->isOpen() ? cache->dtsDetailSource.toPacket() : QByteArray();
}

QString BaseDataCaches::GetRefFieldDisplayValue(const metadata::TModuleFieldClass &field, const QString &key)
{
    const metadata::TModuleClass *referenced = m_modules.GetModuleProperty(field.RefModuleNo);
    if (!referenced)
        return {};
    // Reads without syncing, though openCache still fetches the cache whole on its first use.
    return GetBaseDataFieldValue(referenced->ModuleCode, key, metadata::ModuleStores::GetSourceColumnName(field), false);
}

bool BaseDataCaches::FillReferencedFields(core::DataSet &dataSet, int moduleNo, int tableNo, int refModuleNo,
                                          const QString &key, const QString &keyFieldName, bool withPrice)
{
    const metadata::TModuleClass *module = m_modules.GetModuleProperty(moduleNo);
    const metadata::TModuleClass *referenced = m_modules.GetModuleProperty(refModuleNo);
    core::Field *keyField = dataSet.findField(keyFieldName);
    if (!module || !referenced || !keyField)
        return false;
    // The record is put in edit and left there; nothing here posts it.
    dataSet.edit();
    keyField->setText(key);
    for (const metadata::TModuleFieldClass *field : m_modules.TableFields(moduleNo, tableNo)) {
        // Only fields that take their value from refModuleNo through this same key column are
        // filled; the column names are compared case-insensitively.
        if (field->RefModuleNo != refModuleNo || field->KeyFieldName.compare(keyFieldName, Qt::CaseInsensitive) != 0)
            continue;
        // The key field itself is skipped, so a looked-up value never overwrites the key just
        // written.
        if (core::Field *target = dataSet.findField(field->FieldName); target && target != keyField)
            target->setText(GetBaseDataFieldValue(referenced->ModuleCode, key,
                                                  metadata::ModuleStores::GetSourceColumnName(*field), false));
    }
    // The price is copied only when both modules name a price field.
    if (withPrice && !module->PriceField.isEmpty() && !referenced->PriceField.isEmpty()) {
        if (core::Field *price = dataSet.findField(module->PriceField))
            price->setText(GetBaseDataFieldValue(referenced->ModuleCode, key, referenced->PriceField, false));
    }
    return true;
}

void BaseDataCaches::forget(const QString &moduleCode)
{
    // Lower-cased to match the key that PointToBaseData stores; the next use creates the cache
    // again and fetches it whole.
    m_caches.remove(moduleCode.toLower());
}

void BaseDataCaches::clear()
{
    m_caches.clear();
}

} // namespace server

#pragma once
// The client's copy of each base-data module's main table: fetched whole on first use, then kept current
// by asking the server for the rows deleted and changed since the newest EditDate seen. One BaseDataCaches
// object holds the caches of one set of module metadata; failures reach the user through the message sink.
#include "core/DataSet.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <memory>

namespace metadata {
class ModuleStores;
class TModuleClass;
class TModuleFieldClass;
}

namespace server {

class BaseDataCache final {
public:
    explicit BaseDataCache(const metadata::TModuleClass &module);

    const metadata::TModuleClass &MP;
    core::DataSet dtsDetailSource;
    QDateTime dtMaxEditDate;

    bool isOpen() const { return dtsDetailSource.isActive(); }
    // The whole table when not open yet; the rows changed since dtMaxEditDate for a business module.
    bool sync();
    // The record whose primary key equals `key`; the current record moves there.
    bool locateKey(const QString &key);

    // Whether incremental synchronisation applies: an open cache with an EditDate column.
    bool hasEditDate() const;
    // dtMaxEditDate as the server reads it; a cache without any dated row asks for everything.
    QString sinceText() const;
    bool fetchWhole();
    // Rows of a sync answer: deletions or insertions/changes, keyed by the module's primary key.
    void applyChanges(const QByteArray &packet, bool deleted);
    // After a round of changes: keep the cache ordered by its key; user translations take effect.
    void finishSync();

private:
    void noteEditDate(const QDateTime &editDate);
};

class BaseDataCaches final {
public:
    // The stores must outlive the caches (a cache points at its module record).
    explicit BaseDataCaches(const metadata::ModuleStores &modules);
    BaseDataCaches(const BaseDataCaches &) = delete;
    BaseDataCaches &operator=(const BaseDataCaches &) = delete;

    const metadata::ModuleStores &modules() const { return m_modules; }

    // The cache of a module; created (not fetched) on first use. nullptr and a system error for an unknown code.
    BaseDataCache *PointToBaseData(const QString &moduleCode);
    // PointToBaseData, then synchronised; a failure is shown as an error and the cache returned as it is.
    BaseDataCache *PointToAndSyncBaseData(const QString &moduleCode);
    bool SyncBaseData(const QString &moduleCode);
    // Synchronises the caches of every business module that the table's fields refer to, in one exchange.
    // False when nothing could be synchronised (no referenced module with EditDate, or the server failed).
    bool SyncReferencedBaseData(int moduleNo, int tableNo);
    // The cache's data set without synchronising; nullptr for an unknown code.
    core::DataSet *GetBaseDataSet(const QString &moduleCode);
    core::DataSet *GetSyncedBaseDataSet(const QString &moduleCode);
    // The synchronised cache's whole data as a packet; empty for an unknown code or a cache that could not open.
    QByteArray GetBaseDataPacket(const QString &moduleCode);
    // A field of the record with that key, following a field that refers to another module; "" when none.
    QString GetBaseDataFieldValue(const QString &moduleCode, const QString &key, const QString &fieldName, bool synchronise);
    // What a field that refers to another module shows for the referenced record `key`; not synchronised.
    QString GetRefFieldDisplayValue(const metadata::TModuleFieldClass &field, const QString &key);
    // The record's name (PrimaryNameField), synchronised.
    QString GetBaseDataName(int moduleNo, const QString &key);
    // The key of the record whose PrimaryCodeField equals `code` (ignoring case); "" when none.
    QString FindBaseDataKeyByCode(const QString &moduleCode, const QString &code);
    QString GetBaseDataFieldValueByCode(const QString &moduleCode, const QString &code, const QString &fieldName);
    // The key of the record whose PrimaryNameField equals `name` (whitespace around it ignored); "" when none.
    QString FindBaseDataKeyByName(const QString &moduleCode, const QString &name);
    // As FindBaseDataKeyByName, synchronising only when the cache is not open yet (for lookups in a loop).
    QString FindBaseDataKeyByNameOnce(const QString &moduleCode, const QString &name);
    // The key of the first record, in cache order, whose non-empty name occurs inside `text`; "" when none.
    QString FindBaseDataKeyByNameInText(const QString &moduleCode, const QString &text);
    // Puts `key` into the key field of the data set's current record (edit state) and fills every field of
    // the module's table that shows a column of the referenced record through that key field; the module's
    // PriceField takes the referenced record's price when both modules have one and `withPrice` (a line that
    // keeps a price agreed elsewhere passes false). False when either module number names no module or the
    // data set lacks the key field.
    bool FillReferencedFields(core::DataSet &dataSet, int moduleNo, int tableNo, int refModuleNo, const QString &key,
                              const QString &keyFieldName, bool withPrice = true);

    // Drops one cache so that its next use fetches it whole again.
    void forget(const QString &moduleCode);
    void clear();

private:
    // The cache, synchronised when asked, else opened (fetched whole) when it is not open yet.
    BaseDataCache *openCache(const QString &moduleCode, bool synchronise);
    // The key of the first record whose `column` value satisfies `matches`; "" when none.
    QString findKeyByName(const QString &moduleCode, const QString &name, bool synchronise);
    template <typename Matches>
    static QString findKeyWhere(BaseDataCache *cache, const QString &column, Matches matches);

    const metadata::ModuleStores &m_modules;
    QHash<QString, std::shared_ptr<BaseDataCache>> m_caches;   // by case-folded module code
};

} // namespace server

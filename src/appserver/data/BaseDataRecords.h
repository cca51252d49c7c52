#pragma once
// Base-data records by their key: where a record is used (through the metadata's field references), and
// deleting one that is not used.
#include "ModuleCatalogue.h"
#include "store/Store.h"

namespace appserver {

struct DataUsage {
    int moduleNo = 0;      // 0: not used
    QString keyValue;      // key of the using record, fields joined with ","
};

class BaseDataRecords final {
public:
    BaseDataRecords(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // Throws std::runtime_error for an unknown module or a key that does not fit it. Rows of ignoredTables
    // do not count (a record's own parts, deleted with it).
    DataUsage usage(int moduleNo, const QString &keyValue, const QStringList &ignoredTables = {});
    // True when the record carries SystemFlag: the system needs it, it is never deleted.
    bool isSystemRecord(int moduleNo, const QString &keyValue);
    // False when there was no such record.
    bool remove(int moduleNo, const QString &keyValue, qint64 editorNo);

private:
    const metadata::TModuleClass &baseModule(int moduleNo);
    QString keyCondition(const metadata::TModuleClass &module, const QString &keyValue, std::vector<core::Value> &params);
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver

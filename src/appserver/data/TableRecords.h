#pragma once
// Deleting and backing up rows of a module table named by the caller. The table must be the table of a
// business module and the key field one of that table's key columns, both as the metadata has them; the
// backup condition is checked like every client condition. Nothing from the caller reaches SQL as text.
#include "ModuleCatalogue.h"
#include "store/Store.h"

namespace appserver {

struct TableTarget {
    const metadata::TModuleClass *module = nullptr;   // the module that owns the table
    int tableNo = 1;
    QString table;                                    // as created
    QString keyColumn;                                // as created
};

class TableRecords final {
public:
    TableRecords(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // Throws std::runtime_error naming what is wrong: no such module table, or not one of its key fields.
    TableTarget target(const QString &table, const QString &keyField);

    // Deletes the rows whose key column holds the value, each first to the deletion log and the backup.
    // Returns the hint code of a refusal, or empty: documents are deleted whole (ServerDeleteOrder), records
    // the system needs or that others use stay.
    QString remove(const TableTarget &target, const QString &keyValue, qint64 editorNo);
    // Copies the rows the condition selects to the backup of deleted rows (the rows stay); returns how many.
    int backup(const TableTarget &target, const QString &condition, qint64 editorNo);

private:
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver

#pragma once
// Saving one base-data record as the edit form sends it (the whole record, not a delta): an insert or an
// update in one transaction, holding the table's write lock. The server checks what the client checked
// against its cache, because the cache may be stale: the record's version (EditDate, also part of the
// update's own statement), a key or values of unique fields already taken, and that a type does not become
// its own descendant. EditDate and EditorNo are stamped here; an employee's password is stored only as a
// hash. System records follow systemRecordChangeAllowed.
#include "ModuleCatalogue.h"
#include "security/FinanceMask.h"
#include "store/Store.h"

#include <QByteArray>
#include <functional>

namespace appserver {

struct BaseDataSave {
    int moduleNo = 0;
    QByteArray packet;    // uncompressed data packet holding the one record
    QString keyValue;     // the record's key, fields joined with ","; empty for a new record
    qint64 editorNo = 0;
    bool editorIsSystem = false;   // a system employee may change system records (SystemFlag set)
    FinanceMask keptFinance;       // finance columns the editor was answered empty: left as stored
};

struct BaseDataSaveOutcome {
    enum class Result { Saved, EditedByOthers, DuplicateValue, ParentIsOwnDescendant, SystemRecord };
    Result result = Result::Saved;
    QString keyValue;        // the saved record's key (for a new record the key it was given)
    QString otherKeyValue;   // the record in the way: changed by others, holding the same unique value, or
                             // the descendant that was chosen as parent
};

using PasswordHasher = std::function<QString(const QString &password)>;

class BaseDataSaver final {
public:
    BaseDataSaver(ModuleCatalogue &catalogue, store::AccountSetStore &store, PasswordHasher hashPassword)
        : m_catalogue(catalogue), m_store(store), m_hashPassword(std::move(hashPassword)) {}

    // True when the save creates a record (decides the operation right it needs).
    static bool createsRecord(const BaseDataSave &save) { return save.keyValue.trimmed().isEmpty(); }
    // Throws std::runtime_error with a message for the client for an unknown module, a packet that does not
    // hold exactly one record, or a key that does not fit the module.
    BaseDataSaveOutcome save(const BaseDataSave &save);

private:
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
    PasswordHasher m_hashPassword;
};

} // namespace appserver

#pragma once
// Applies a client's delta (inserted, modified and deleted rows with their original values) to one module
// table in one transaction, holding the table's write lock. A modified or deleted row whose stored values no
// longer match its original values was changed by someone else: nothing of the delta is applied; each
// update and delete also carries the row's stored EditDate (its version) in its own statement. EditDate and
// EditorNo are stamped; deleted rows are copied to the backup table (secret columns left out) and written to
// the deletion log first. Records with SystemFlag follow the rule of systemRecordChangeAllowed; a key or
// unique value already taken refuses the delta.
#include "ModuleCatalogue.h"
#include "store/Store.h"

#include <QByteArray>
#include <functional>

namespace core {
class DataSet;
}

namespace appserver {

// What a delta does, for the rights it needs.
struct DeltaRowKinds {
    bool inserts = false;
    bool modifies = false;
    bool deletes = false;
};

class DeltaApplier final {
public:
    DeltaApplier(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    enum class Outcome { Applied, EditedByOthers, Refused, SystemRecord, DuplicateValue };
    // Runs inside the transaction before any row is written and sees the whole delta; a hint code it returns
    // refuses the delta (Outcome::Refused, nothing written), an empty one lets it through.
    using Guard = std::function<QString(const core::DataSet &delta)>;
    void setGuard(Guard guard) { m_guard = std::move(guard); }
    const QString &refusalHint() const { return m_refusalHint; }

    // Throws std::runtime_error with a message for the client for a bad module, table or packet.
    // checkKinds sees what the delta does before anything is written, and may refuse by throwing.
    // The editor is the employee logged in, as the call's checks found them.
    Outcome apply(int moduleNo, int tableNo, const QByteArray &deltaPacket, const store::EmployeeLogin &editor,
                  const std::function<void(const DeltaRowKinds &)> &checkKinds = {});

private:
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
    Guard m_guard;
    QString m_refusalHint;
};

// Copies a stored row (the first of stored) to the backup of deleted rows under its key.
void backupRow(store::AccountSetStore &store, const QString &table, const QString &key, const store::QueryRows &stored,
               qint64 editorNo, const QString &time);
// Copies a stored row to the backup table and writes its key to the deletion log (before it is deleted).
void recordDeletion(store::AccountSetStore &store, const QString &table, const QString &key, const store::QueryRows &stored,
                    qint64 editorNo, const QString &time);

// The number of an InterfaceHint row by its code; throws std::runtime_error when the system data lacks it.
int interfaceHintNo(const class SystemData &systemData, const QString &code);

} // namespace appserver

#pragma once
// A document module as the server's order methods see it: its head and line tables with their stored
// columns, the head's role columns, order numbers read from the wire, and the documents that follow one.
#include "ModuleCatalogue.h"
#include "store/Store.h"

#include <optional>

namespace core {
class DataSet;
}

namespace appserver {

// The blocking record of a refusal: the module and key the client shows ("used by ...").
struct BlockingRecord {
    int moduleNo = 0;
    QString keyValue;
};

class DocumentTables final {
public:
    // Throws std::runtime_error for a module that does not exist, is not a document or has no stored head.
    DocumentTables(ModuleCatalogue &catalogue, store::AccountSetStore &store, int moduleNo);

    const metadata::TModuleClass &module() const { return *m_module; }
    const QString &headTable() const { return m_headTable; }
    const QString &lineTable() const { return m_lineTable; }      // empty: the document has no lines
    const QString &orderNoColumn() const { return m_orderNo; }    // of the head
    const QString &lineOrderNoColumn() const { return m_lineOrderNo; }
    // The head's column for a role field of the module (AuditFlagField, CreatorNoField...), or empty.
    QString headColumn(const QString &field) const;
    QString lineColumn(const QString &field) const;

    // Whether a head row with the number exists.
    bool exists(qint64 orderNo);
    // The head row's audit flag; nullopt when there is no such order. lockRow takes the row for the running
    // transaction (PostgreSQL), so that no audit, save or delete of the same order runs between check and write.
    std::optional<bool> auditState(qint64 orderNo, bool lockRow = false);
    // The first document that follows this order (a child or payment naming it as parent), or none.
    std::optional<BlockingRecord> firstFollower(qint64 orderNo);

    // Whether a client delta of the head (1) or lines (2) may be written: the hint code that refuses it, or
    // empty. An audited document changes only through unaudit, and the audit flag only through auditing;
    // lines belong to a stored head. The orders it names are locked for the running transaction.
    QString deltaRefusal(int tableNo, const core::DataSet &delta);

    // "SELECT ... FOR UPDATE" on PostgreSQL; SQLite writes in one transaction at a time anyway.
    QString lockSuffix() const;

private:
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
    const metadata::TModuleClass *m_module = nullptr;
    QString m_headTable, m_lineTable, m_orderNo, m_lineOrderNo;
    QStringList m_headColumns, m_lineColumns;
};

// An order number sent as a number (posting::parseOrderNo reads one sent as text): refuses 0 and negative
// numbers with std::runtime_error.
qint64 checkOrderNo(qint64 orderNo);

} // namespace appserver

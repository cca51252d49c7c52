#pragma once
// Deleting a whole document: refused while it is audited or another document follows it; otherwise its
// head and every line go to the deletion log and the backup of deleted rows, then out of their tables,
// all in one transaction.
#include "Documents.h"

namespace appserver {

struct OrderDeletionOutcome {
    QString hintCode;          // empty: deleted
    BlockingRecord blocking;   // the document that follows it, for OrderHint_UsedByAnotherOrder
};

OrderDeletionOutcome deleteOrder(ModuleCatalogue &catalogue, store::AccountSetStore &store, DocumentTables &document,
                                 qint64 orderNo, qint64 editorNo);

// Copies each row to the deletion log and the backup, keyed by the table's key columns joined with ",".
void recordDeletedRows(store::AccountSetStore &store, const QString &table, const QStringList &keyColumns,
                       const store::QueryRows &rows, qint64 editorNo);

} // namespace appserver

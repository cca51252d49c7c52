#pragma once
// Module data for clients: a module table's own statement restricted by the client's condition, grouped
// by its group-by list, cut to its field list; and the incremental synchronisation of base data.
#include "LookedUpColumns.h"
#include "ModuleCatalogue.h"
#include "store/Store.h"

#include "sql/ModuleDataRequest.h"

#include <QByteArray>
#include <QDateTime>

namespace appserver {

class ModuleQueries final {
public:
    ModuleQueries(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // The rows as an uncompressed packet. Throws std::runtime_error with a message for the client when the
    // module, its statement or the client's text is refused. Secret columns (SecretColumns.h) never leave.
    // The request's own sum fields are ignored: the module's metadata names them.
    QByteArray fetch(const sql::ModuleDataRequest &query);

    // The engine's statement fetch runs for a request, with what it does to the rows afterwards.
    struct Statement {
        LookedUpColumns lookedUp;
        QStringList groupedNames;   // looked-up names grouped on their keys, filled after the select
        QString text;
        QStringList emptyColumns;   // the columns of an answer without rows
    };
    Statement statement(const sql::ModuleDataRequest &query);

    // "YYYYMMDD HH:NN:SS" of the client; nullopt when it does not read as such a time.
    static std::optional<QDateTime> syncTime(const QString &text);
    // Keys of the module's rows deleted since the time (one column per key field).
    QByteArray deletedSince(int moduleNo, const QDateTime &since);
    // Rows of the module's table 1 with an EditDate after the time, cut to the field list when one is given.
    QByteArray changedSince(int moduleNo, const QDateTime &since, const QString &fieldList = {});

    static QString storedTime(const QDateTime &time);   // the form EditDate and the deletion log keep

private:
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver

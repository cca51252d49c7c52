#pragma once
// The tables of the system modules (numbers below 10000): planned from the metadata like an account set's
// tables (schema::SchemaBuilder::buildSystemModuleTables), kept in the store's system-module tables and
// copied into every account set.
// A table is rebuilt only when its plan or its rows changed since the last fill. Its rows then carry the
// time of the fill as EditDate and the keys that disappeared go to the deletion log, so that a client's
// synchronisation sees the change; the thirteen system data sets have their own edit counts.
#include "schema/AccountSetSchema.h"
#include "store/Store.h"

#include <QDateTime>
#include <QStringList>

namespace appserver {

struct SystemTablesRefresh {
    QStringList rebuilt;   // tables (re)built in this fill
    QStringList dropped;   // tables no system module has any more
    QStringList foreign;   // left alone: a table of that name exists that this fill did not make
};

// Brings the tables in line with the plan, in one transaction. Used for the store's own system-module
// tables and for the copy every account set keeps, so that business statements can join them (a lookup of
// a gender or a currency). Throws StoreError.
SystemTablesRefresh refreshSystemModuleTables(store::AccountSetStore &tables, const schema::AccountSetSchema &plan, const QDateTime &now);

// Where the content of each table was recorded: (TableName, ContentHash).
inline const QString SystemTablesStateTable = QStringLiteral("ServerSystemTable");

// Why a change of these tables is refused (the tables refuse it themselves, wherever they are).
inline const QString SystemTablesReadOnly =
    QStringLiteral("the tables of system modules are maintained by the server's system data and cannot be changed");

} // namespace appserver

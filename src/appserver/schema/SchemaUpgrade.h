#pragma once
// Brings an existing account set up to the catalogue the server runs with: tables the catalogue added are
// created (with their initial rows), columns it added are appended. Nothing is dropped or retyped, so no
// stored value is ever lost; a column the catalogue no longer has simply stays.
#include "AccountSetSchema.h"
#include "store/Store.h"

#include <QStringList>

namespace appserver::schema {

struct SchemaUpgrade {
    QStringList addedTables;
    QStringList addedColumns;   // "Table.Column"
    bool upToDate = false;      // the account set was built from or upgraded to this catalogue already
};

// One transaction; running it again changes nothing. Throws StoreError.
SchemaUpgrade upgradeAccountSetTables(store::AccountSetStore &store, const AccountSetSchema &plan);

// Where an account set records the catalogue its tables follow: (Name, Value).
inline const QString SchemaStateTable = QStringLiteral("ServerSchemaState");

} // namespace appserver::schema

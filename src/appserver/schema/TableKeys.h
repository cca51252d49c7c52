#pragma once
// The key of every module table, decided here alone: the schema builder makes it the table's primary key,
// and every writer (delta applier, base-data save and delete, document methods) finds rows by it.
#include <QStringList>

namespace metadata {
class ModuleStores;
struct TModuleClass;
}

namespace appserver::schema {

// The order-line column that tells the lines of one document apart.
inline const QString LinePositionField = QStringLiteral("SerialNo");

// Table 1: the module's PrimaryKeyField list. Table 2 (a document's lines): the leading PrimaryKey fields
// (the order's key, which the loader puts first) and the line's position, so that a document holds many
// lines; a module that shares another module's lines uses that module's key. Empty when there is none.
QStringList tableKeyFields(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, int tableNo);

} // namespace appserver::schema

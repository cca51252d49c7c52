#pragma once
// What the client asks the server for when it fills a data set from a module table, carried unchanged from
// the client's call wrapper over the wire to the server's query composer. The server applies it to the
// module's own statement; the client never sends a select. Conditions use the aliases "a" (master table)
// and "b" (detail table). Built with designated initialisers, so that condition and group-by cannot swap:
//   sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::SqlData, .moduleNo = 10100, .tableNo = 2,
//                          .condition = "b.OrderNo=12"}
// Every member has an initialiser, so a designated initialiser may leave any out. QtCore only: the server's
// T-SQL library uses it too.
#include <QString>
#include <QStringList>

namespace sql {

// Which server method carries the request: InterfaceGetModuleTableData (table 1, every readable column),
// InterfaceGetModuleSqlData (grouped by groupBy) or InterfaceGetModuleSqlFieldData (cut to fieldList too).
enum class ModuleRequestKind { TableData, SqlData, SqlFieldData };

struct ModuleDataRequest {
    ModuleRequestKind kind = ModuleRequestKind::SqlData;
    int moduleNo = 0;
    int tableNo = 1;
    QString condition{};    // T-SQL without "where", may start with "and"; empty = no restriction
    QString groupBy{};      // comma list; empty = not grouped
    QString fieldList{};    // comma list; empty = every column
    // Server side only: the fields summed when grouping, from the module's metadata. Never sent.
    QStringList sumFields{};
};

} // namespace sql

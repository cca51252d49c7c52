#pragma once

// The server's gate for client text: conditions, group-by lists and field lists are accepted only as
// plain expressions and lists over the columns of the module's own statement, and are then joined to
// that statement as syntax trees, never as text.

#include "appserver/tsql/Parser.h"
#include "appserver/tsql/Writer.h"
#include "sql/ModuleDataRequest.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace tsql {

// The columns a client may name: for each table alias of the statement, the columns it exposes.
class ColumnScope final {
public:
    void addSource(const QString &alias, const QStringList &columns);
    QStringList aliases() const;
    QStringList columnsOf(const QString &alias) const;

    // Finds a column reference, giving the names as the statement spells them. An unqualified name
    // belongs to the first source (in from-clause order) that has it.
    bool resolve(const QString &qualifier, const QString &name, QString &canonicalQualifier, QString &canonicalName,
                 QString &error) const;

private:
    struct Source {
        QString alias;
        QHash<QString, QString> columns;   // lower case -> as spelt
    };
    const Source *find(const QString &alias) const;
    std::vector<Source> sources_;
};

// A client condition as a checked tree (column names rewritten as the statement spells them).
// Empty text gives no expression and no error.
ParsedExpr checkClientCondition(const QString &text, const ColumnScope &scope);

// A client group-by or field list: each item must be one of the allowed names (case-insensitively);
// the result spells them as `allowed` does. `what` names the list in errors ("group-by list").
ParsedNames checkClientColumnList(const QString &text, const QStringList &allowed, const QString &what);

// Columns of a stored table, for working out what a statement exposes.
using TableColumnsFn = std::function<QStringList(const QString &table)>;

struct StatementColumns {
    ColumnScope sources;   // what the condition may name (the select holding "%s", else the outermost)
    QStringList outputs;   // the statement's result columns: what group-by and field lists may name
};

StatementColumns statementColumns(const Query &statement, const TableColumnsFn &tableColumns);

// Puts a parsed condition where the statement has its "%s" placeholder; false when it has none.
bool fillSlot(Query &statement, ExprPtr condition);

// The module data request the client sends (condition, group-by and field list are client text), with the
// sum fields the server takes from the module's metadata.
using ModuleRequest = sql::ModuleDataRequest;

// The final text of a module data request: the statement restricted by the condition ("%s" filled, or
// "where ... and (condition)"), then grouped by the group-by columns with the sum fields summed and
// restricted to the field list.
SqlText composeModuleQuery(const Query &statement, const ModuleRequest &request, const StatementColumns &columns,
                           const WriteOptions &options);

}   // namespace tsql

#pragma once

// Writes a parsed statement as SQLite or PostgreSQL text that gives the same rows.

#include "appserver/tsql/Ast.h"

#include <functional>

namespace tsql {

enum class Dialect {
    SQLite,
    PostgreSQL
};

// Type of a column of a stored table; Unknown when the caller cannot tell. A column that the store keeps
// as a PostgreSQL boolean must answer Bool, so that the writer can compare it with 0 and 1.
using ColumnTypeFn = std::function<SqlType(const QString &table, const QString &column)>;

struct WriteOptions {
    Dialect dialect = Dialect::SQLite;
    ColumnTypeFn columnType;   // may be empty
};

struct SqlText {
    QString text;
    QString error;   // empty on success
    bool ok() const { return error.isEmpty(); }
};

SqlText writeQuery(const Query &query, const WriteOptions &options);

// An expression outside any statement (its columns are typed with an empty table name).
SqlText writeExpression(const Expr &expr, const WriteOptions &options);

// The static type the writer gives an expression (used to decide what "+" means).
SqlType inferType(const Expr &expr, const WriteOptions &options);

QString quoteIdentifier(const QString &name);
QString quoteString(const QString &value);

}   // namespace tsql

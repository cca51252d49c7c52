#pragma once

// Recursive-descent parser for the T-SQL subset of module statements and client conditions.

#include "appserver/tsql/Ast.h"

#include <QStringList>

namespace tsql {

// Nesting and tree height are bounded so that no later walk can exhaust the stack.
inline constexpr int kMaxDepth = 128;
inline constexpr int kMaxClientTextLength = 64 * 1024;
inline constexpr int kMaxStatementLength = 4 * 1024 * 1024;

enum class ParseMode {
    Statement,   // trusted text of the server's own metadata: comments, sub-queries, aggregates, "%s"
    Client,   // text from a client: a plain expression, nothing else
};

struct ParsedQuery {
    QueryPtr query;
    QString error;   // empty on success
};

struct ParsedExpr {
    ExprPtr expr;   // empty for an empty text
    QString error;   // empty on success
};

struct ParsedNames {
    QStringList names;
    QString error;
};

// One select statement (with unions and order by).
ParsedQuery parseStatement(const QString &text);

// A condition or other expression. An empty or blank text gives no expression and no error.
// In client mode a leading "and" is accepted (conditions that the client appends to the module's own).
ParsedExpr parseExpression(const QString &text, ParseMode mode);

// A comma list of plain column names ([bracketed] allowed), as group-by and field lists are sent.
ParsedNames parseNameList(const QString &text);

}   // namespace tsql

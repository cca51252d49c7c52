#pragma once

// Syntax tree of the T-SQL subset that module statements and client conditions use.

#include <QString>

#include <memory>
#include <vector>

namespace tsql {

// Static type of an expression, as far as the text and the caller's column types tell it.
enum class SqlType {
    Unknown,
    Integer,
    Decimal,
    Float,
    Text,
    DateTime,
    Bool
};

struct Query;
struct Expr;
using ExprPtr = std::unique_ptr<Expr>;
using QueryPtr = std::unique_ptr<Query>;

enum class ExprKind {
    Number,   // text = the digits as written
    String,   // text = the value (quotes removed, '' undone)
    Null,
    Column,   // qualifier (may be empty) . text
    Star,   // qualifier (may be empty) . *
    Slot,   // the "%s" placeholder of a statement
    Negate,   // - args[0]
    Not,   // not args[0]
    Binary,   // args[0] op args[1]
    Logical,   // args joined by op (And/Or), two or more
    Function,   // text = lower-case name, args; distinct/star for aggregates
    Cast,   // cast(args[0] as type)
    Convert,   // convert(type, args[0] [, style])
    Case,   // [caseOperand] when/then... [caseElse]
    Between,   // args[0] [not] between args[1] and args[2]
    InList,   // args[0] [not] in (args[1..])
    InQuery,   // args[0] [not] in (query)
    Exists,   // [not] exists (query)
    IsNull,   // args[0] is [not] null
    Like,   // args[0] [not] like args[1] [escape args[2]]
    SubQuery,   // (query) as a value
};

enum class BinaryOp {
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    And,
    Or
};

struct TypeName {
    SqlType type = SqlType::Unknown;
    QString name;   // lower case as written: int, numeric, varchar, ...
    int length = -1;   // varchar(n), char(n), numeric(p, s): precision
    int scale = -1;   // numeric(p, s): scale
};

struct WhenClause {
    ExprPtr when;
    ExprPtr then;
};

struct Expr {
    ExprKind kind = ExprKind::Null;
    BinaryOp op = BinaryOp::Add;
    bool negated = false;   // not between / not in / not like / is not null / not exists
    bool distinct = false;   // count(distinct x)
    bool star = false;   // count(*)
    QString text;
    QString qualifier;
    std::vector<ExprPtr> args;
    QueryPtr query;
    TypeName type;
    int style = -1;   // convert style, -1 when none
    ExprPtr caseOperand;
    std::vector<WhenClause> whens;
    ExprPtr caseElse;
    int position = 0;   // offset in the source text
    int height = 1;   // longest path to a leaf, bounded by the parser

    explicit Expr(ExprKind k, int pos = 0) : kind(k), position(pos) {}
};

struct SelectItem {
    ExprPtr expr;
    QString alias;   // empty when none
};

enum class JoinKind {
    Inner,
    Left,
    Right,
    Full,
    Cross
};

struct TableSource {
    QString schema;   // optional: schema.name
    QString name;   // a table, or empty for a sub-select
    QueryPtr subquery;   // a sub-select in from
    QString alias;
    int position = 0;
    // The name under which columns of this source are qualified.
    QString exposedName() const { return alias.isEmpty() ? name : alias; }
};

struct JoinClause {
    JoinKind kind = JoinKind::Inner;
    TableSource source;
    ExprPtr on;   // empty for a cross join
};

struct FromItem {
    TableSource source;
    std::vector<JoinClause> joins;
};

struct SelectCore {
    bool distinct = false;
    long long top = -1;   // -1 when no "top"
    std::vector<SelectItem> items;
    std::vector<FromItem> from;
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct Query {
    std::vector<SelectCore> selects;   // one, or the branches of a union
    std::vector<bool> unionAll;   // between selects[i] and selects[i+1]
    std::vector<OrderItem> orderBy;
    int height = 1;
};

ExprPtr cloneExpr(const Expr &e);
QueryPtr cloneQuery(const Query &q);

// Makes "left and right" (flattening nested ands); either may be empty.
ExprPtr makeAnd(ExprPtr left, ExprPtr right);

// The name a select item gives its column: the alias, else a bare column's name, else empty.
QString itemOutputName(const SelectItem &item);

}   // namespace tsql

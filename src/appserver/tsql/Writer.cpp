/*
 * Translates a parsed T-SQL query or expression tree into SQL text for SQLite or PostgreSQL,
 * chosen by the options' dialect. A private Writer walks the tree: query() joins union branches
 * and adds order by and limits, select() writes each select core, and write() dispatches on the
 * expression kind to helpers that rewrite functions, casts, converts, division, concatenation and
 * like for the target dialect. Each written piece carries the binding level of its outermost
 * operator, so operand() adds parentheses only where needed. A stack of enclosing selects lets
 * typeOf() resolve column types through from sources, sub-selects and the options' columnType
 * callback, and those types decide choices such as "||" versus "+". Only the first error is kept,
 * and the public entry points clear the text whenever an error was set.
 */
#include "appserver/tsql/Writer.h"

#include "appserver/tsql/Functions.h"

#include <QStringList>

#include <algorithm>

namespace tsql {

namespace {

// Binding strength of written text; an operand weaker than its operator needs is put in parentheses.
enum Level {
    kOr = 1,
    kAnd = 2,
    kNot = 3,
    kPredicate = 4,
    kConcat = 5,
    kAdditive = 6,
    kMultiplicative = 7,
    // Unary minus binds tighter than any binary operator, so only atoms stand unwrapped after it.
    kNegate = 8,
    // Literals, columns, calls, CASE and parenthesised sub-queries are self-delimited; operand()
    // never wraps them.
    kAtom = 10,
};

// Bool counts as integral, so a bit-like value in arithmetic promotes like an Integer.
bool isIntegral(SqlType t) { return t == SqlType::Integer || t == SqlType::Bool; }

// Float outranks Decimal, which outranks Integer; any text, date or unknown side gives Unknown.
// For example Integer with Decimal gives Decimal, Bool with Bool gives Integer, and Text with
// Integer gives Unknown.
SqlType promote(SqlType a, SqlType b)
{
    if (a == SqlType::Float || b == SqlType::Float)
        return SqlType::Float;
    if (a == SqlType::Decimal || b == SqlType::Decimal)
        return SqlType::Decimal;
    if (isIntegral(a) && isIntegral(b))
        return SqlType::Integer;
    return SqlType::Unknown;
}

// Date and time styles of convert(): the T-SQL layout in SQLite strftime and PostgreSQL to_char form.
struct DateStyle {
    int style;
    const char *sqlite;
    const char *postgres;
};
// Several T-SQL styles share one layout, so lookups go by style number rather than by position; a
// style not listed here is rejected by convert().
constexpr DateStyle kDateStyles[] = {
    {120, "%Y-%m-%d %H:%M:%S", "YYYY-MM-DD HH24:MI:SS"},
    {20, "%Y-%m-%d %H:%M:%S", "YYYY-MM-DD HH24:MI:SS"},
    {121, "%Y-%m-%d %H:%M:%f", "YYYY-MM-DD HH24:MI:SS.MS"},
    {21, "%Y-%m-%d %H:%M:%f", "YYYY-MM-DD HH24:MI:SS.MS"},
    {126, "%Y-%m-%dT%H:%M:%f", "YYYY-MM-DD\"T\"HH24:MI:SS.MS"},
    {23, "%Y-%m-%d", "YYYY-MM-DD"},
    {112, "%Y%m%d", "YYYYMMDD"},
    {111, "%Y/%m/%d", "YYYY/MM/DD"},
    {102, "%Y.%m.%d", "YYYY.MM.DD"},
    {108, "%H:%M:%S", "HH24:MI:SS"},
    {8, "%H:%M:%S", "HH24:MI:SS"},
    {24, "%H:%M:%S", "HH24:MI:SS"},
};

// A linear search that returns the first entry with the style, or nullptr when none has it.
const DateStyle *findDateStyle(int style)
{
    for (const DateStyle &d : kDateStyles) {
        if (d.style == style)
            return &d;
    }
    return nullptr;
}

// The failure paths return a default Written, which is empty text at kAtom, so callers can keep
// concatenating after fail().
struct Written {
    QString text;
    int level = kAtom;
};

// One Writer serves one top-level call; it keeps a reference to the options, which must outlive
// it.
class Writer {
public:
    explicit Writer(const WriteOptions &options) : o_(options) {}

    QString error() const { return error_; }

    // Branches are joined in order, with unionAll[i - 1] choosing the operator before branch i.
    // Example: two branches where the second has top 5 give "SELECT ... UNION SELECT * FROM
    // (SELECT ... LIMIT 5) AS "yc_top1"". The code reads selects.front(), so a query must hold at
    // least one select.
    QString query(const Query &q)
    {
        QString out;
        bool compound = q.selects.size() > 1;
        for (size_t i = 0; i < q.selects.size(); ++i) {
            if (i > 0)
                out += q.unionAll[i - 1] ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION ");
            const SelectCore &core = q.selects[i];
            if (compound && core.top >= 0) {
                // A branch cannot carry its own limit in either dialect; it becomes a sub-select.
                out += QStringLiteral("SELECT * FROM (%1 LIMIT %2) AS \"yc_top%3\"")
                           .arg(select(core))
                           .arg(core.top)
                           .arg(i);
            } else {
                out += select(core);
            }
        }
        if (!q.orderBy.empty()) {
            // Order-by terms are resolved against the first branch's sources, pushed over whatever
            // scope encloses this query.
            scopes_.push_back(&q.selects.front());
            out += QStringLiteral(" ORDER BY ");
            for (size_t i = 0; i < q.orderBy.size(); ++i) {
                if (i > 0)
                    out += QStringLiteral(", ");
                out += valueOrRawColumn(*q.orderBy[i].expr);
                if (q.orderBy[i].descending)
                    out += QStringLiteral(" DESC");
            }
            scopes_.pop_back();
        }
        // A single select's limit comes after ORDER BY, so it limits the sorted rows.
        if (!compound && q.selects.front().top >= 0)
            out += QStringLiteral(" LIMIT %1").arg(q.selects.front().top);
        return out;
    }

    // Errors are not returned here; they are read afterwards through error().
    QString expression(const Expr &e) { return write(e).text; }

    // Types are inferred bottom-up from literals, columns, operators and functions, without
    // writing any text. typeOf() is both the public inference and the basis of dialect choices
    // inside write().
    SqlType typeOf(const Expr &e)
    {
        switch (e.kind) {
        case ExprKind::Number:
            // A numeric literal with an exponent is Float, one with a point is Decimal, any other
            // is Integer: "1e3" gives Float, "2.50" Decimal and "42" Integer.
            if (e.text.contains(u'e', Qt::CaseInsensitive))
                return SqlType::Float;
            return e.text.contains(u'.') ? SqlType::Decimal : SqlType::Integer;
        case ExprKind::String:
            return SqlType::Text;
        case ExprKind::Column:
            return columnType(e.qualifier, e.text);
        case ExprKind::Negate:
            return typeOf(*e.args[0]);
        case ExprKind::Binary:
            switch (e.op) {
            // "+" with a text side is concatenation in T-SQL, so the result is Text; otherwise it
            // is arithmetic and promotes.
            case BinaryOp::Add: {
                SqlType l = typeOf(*e.args[0]);
                SqlType r = typeOf(*e.args[1]);
                if (l == SqlType::Text || r == SqlType::Text)
                    return SqlType::Text;
                return promote(l, r);
            }
            case BinaryOp::Subtract:
            case BinaryOp::Multiply:
            case BinaryOp::Divide:
            case BinaryOp::Modulo:
                return promote(typeOf(*e.args[0]), typeOf(*e.args[1]));
            // Comparisons and the remaining binary operators produce a truth value.
            default:
                return SqlType::Bool;
            }
        case ExprKind::Function:
            return functionType(e);
        case ExprKind::Cast:
            return e.type.type;
        case ExprKind::Convert:
            return isDateFormatting(e) ? SqlType::Text : e.type.type;
        // The first THEN branch with a known type decides; ELSE is consulted only when no branch
        // has one.
        case ExprKind::Case: {
            for (const WhenClause &w : e.whens) {
                SqlType t = typeOf(*w.then);
                if (t != SqlType::Unknown)
                    return t;
            }
            return e.caseElse ? typeOf(*e.caseElse) : SqlType::Unknown;
        }
        // A scalar sub-query takes the type of the first item of its first branch, resolved with
        // that branch as the only scope; a star or an empty item list is Unknown.
        case ExprKind::SubQuery: {
            const SelectCore &core = e.query->selects.front();
            if (core.items.empty() || core.items.front().expr->kind == ExprKind::Star)
                return SqlType::Unknown;
            return within(core, [&] { return typeOf(*core.items.front().expr); });
        }
        case ExprKind::Not:
        case ExprKind::Logical:
        case ExprKind::Between:
        case ExprKind::InList:
        case ExprKind::InQuery:
        case ExprKind::Exists:
        case ExprKind::IsNull:
        case ExprKind::Like:
            return SqlType::Bool;
        case ExprKind::Null:
        case ExprKind::Star:
        case ExprKind::Slot:
            return SqlType::Unknown;
        }
        // Reached only for a kind value outside the listed cases.
        return SqlType::Unknown;
    }

private:
    bool pg() const { return o_.dialect == Dialect::PostgreSQL; }

    // Only the first message is stored, with the node's source offset added; writing continues
    // afterwards, and the entry points discard the text.
    void fail(const Expr &e, const QString &message)
    {
        if (error_.isEmpty())
            error_ = message + QStringLiteral(" (at offset %1)").arg(e.position);
    }

    // The whole scope stack is replaced by this one select during f(), so a sub-select's own items
    // are typed against its own sources only; the outer stack is restored afterwards.
    template <typename F>
    SqlType within(const SelectCore &core, F f)
    {
        std::vector<const SelectCore *> saved;
        saved.swap(scopes_);
        scopes_.push_back(&core);
        SqlType result = f();
        scopes_.swap(saved);
        return result;
    }

    // ---- column types ----
    SqlType columnType(const QString &qualifier, const QString &name)
    {
        // The innermost scope is searched first, and the search ends at the first scope that
        // yields a known type or whose source matched the qualifier. When no scope decides, the
        // callback is asked with an empty table name; without a callback the type is Unknown.
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            bool found = false;
            SqlType t = columnTypeIn(**it, qualifier, name, found);
            if (found || t != SqlType::Unknown)
                return t;
        }
        return o_.columnType ? o_.columnType(QString(), name) : SqlType::Unknown;
    }

    // found: the qualifier named a source of this select (the search stops there).
    SqlType columnTypeIn(const SelectCore &core, const QString &qualifier, const QString &name, bool &found)
    {
        // With a qualifier, sources whose exposed name differs are skipped, and a match sets found
        // so the search stops even when the type stays Unknown. Without a qualifier every source
        // is tried, a from item's joins before the next from item, and the first known type wins.
        auto visit = [&](const TableSource &s) -> SqlType {
            if (!qualifier.isEmpty()) {
                if (s.exposedName().compare(qualifier, Qt::CaseInsensitive) != 0)
                    return SqlType::Unknown;
                found = true;
            }
            return sourceColumnType(s, name);
        };
        for (const FromItem &f : core.from) {
            SqlType t = visit(f.source);
            if (t != SqlType::Unknown || found)
                return t;
            for (const JoinClause &j : f.joins) {
                t = visit(j.source);
                if (t != SqlType::Unknown || found)
                    return t;
            }
        }
        return SqlType::Unknown;
    }

    // A base table asks the callback with its table name. A derived table searches its branches in
    // order: a star item delegates to that branch's sources, a matching output name is typed
    // within that branch, and a name that matches but stays untyped ends this branch so the next
    // branch can answer.
    SqlType sourceColumnType(const TableSource &s, const QString &name)
    {
        if (!s.subquery)
            return o_.columnType ? o_.columnType(s.name, name) : SqlType::Unknown;
        for (const SelectCore &core : s.subquery->selects) {
            for (const SelectItem &item : core.items) {
                SqlType t = SqlType::Unknown;
                if (item.expr->kind == ExprKind::Star) {
                    t = within(core, [&] {
                        bool found = false;
                        return columnTypeIn(core, item.expr->qualifier, name, found);
                    });
                } else if (itemOutputName(item).compare(name, Qt::CaseInsensitive) == 0) {
                    t = within(core, [&] { return typeOf(*item.expr); });
                    if (t == SqlType::Unknown)
                        break;   // named but untyped here: another branch may tell
                }
                if (t != SqlType::Unknown)
                    return t;
            }
        }
        return SqlType::Unknown;
    }

    // isnull and coalesce take the first argument with a known type; sum and avg of a Bool report
    // Integer; string functions are Text and the date-part functions and count are Integer.
    SqlType functionType(const Expr &e)
    {
        const FunctionInfo *f = findFunction(e.text);
        switch (f->id) {
        case FunctionId::IsNull:
        case FunctionId::Coalesce:
            for (const ExprPtr &a : e.args) {
                SqlType t = typeOf(*a);
                if (t != SqlType::Unknown)
                    return t;
            }
            return SqlType::Unknown;
        case FunctionId::NullIf:
        case FunctionId::Abs:
        case FunctionId::Round:
        case FunctionId::Min:
        case FunctionId::Max:
            return typeOf(*e.args[0]);
        case FunctionId::Sum:
        case FunctionId::Avg: {
            SqlType t = typeOf(*e.args[0]);
            return t == SqlType::Bool ? SqlType::Integer : t;
        }
        case FunctionId::Left:
        case FunctionId::Right:
        case FunctionId::Substring:
        case FunctionId::Upper:
        case FunctionId::Lower:
        case FunctionId::LTrim:
        case FunctionId::RTrim:
        case FunctionId::Replace:
            return SqlType::Text;
        case FunctionId::Len:
        case FunctionId::Year:
        case FunctionId::Month:
        case FunctionId::Day:
        case FunctionId::Count:
            return SqlType::Integer;
        case FunctionId::GetDate:
            return SqlType::DateTime;
        }
        return SqlType::Unknown;
    }

    // A convert with a style into a text type formats a value as text; every other convert behaves
    // like a cast.
    static bool isDateFormatting(const Expr &e) { return e.style >= 0 && e.type.type == SqlType::Text; }

    // ---- statements ----
    QString select(const SelectCore &core)
    {
        // The core is pushed for the whole select so that items, where, group by and having
        // resolve columns against its sources; it is popped before returning. Clauses are written
        // in the fixed SQL order.
        scopes_.push_back(&core);
        QString out = QStringLiteral("SELECT ");
        if (core.distinct)
            out += QStringLiteral("DISTINCT ");
        for (size_t i = 0; i < core.items.size(); ++i) {
            if (i > 0)
                out += QStringLiteral(", ");
            const SelectItem &item = core.items[i];
            out += valueOrRawColumn(*item.expr);
            if (!item.alias.isEmpty())
                out += QStringLiteral(" AS ") + quoteIdentifier(item.alias);
        }
        if (!core.from.empty()) {
            out += QStringLiteral(" FROM ");
            for (size_t i = 0; i < core.from.size(); ++i) {
                if (i > 0)
                    out += QStringLiteral(", ");
                out += source(core.from[i].source);
                for (const JoinClause &j : core.from[i].joins)
                    out += join(j);
            }
        }
        if (core.where)
            out += QStringLiteral(" WHERE ") + write(*core.where).text;
        if (!core.groupBy.empty()) {
            out += QStringLiteral(" GROUP BY ");
            for (size_t i = 0; i < core.groupBy.size(); ++i) {
                if (i > 0)
                    out += QStringLiteral(", ");
                out += valueOrRawColumn(*core.groupBy[i]);
            }
        }
        if (core.having)
            out += QStringLiteral(" HAVING ") + write(*core.having).text;
        scopes_.pop_back();
        return out;
    }

    // kJoins is indexed by the join kind's numeric value, so its order must follow the order of
    // the join kinds.
    QString join(const JoinClause &j)
    {
        static const char *const kJoins[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN ", " FULL JOIN ",
                                             " CROSS JOIN "};
        QString out = QLatin1String(kJoins[int(j.kind)]) + source(j.source);
        if (j.on)
            out += QStringLiteral(" ON ") + write(*j.on).text;
        return out;
    }

    // A derived table is written as a parenthesised full query, and a named table as its quoted
    // name with an optional quoted schema; either may take a quoted alias.
    QString source(const TableSource &s)
    {
        QString out;
        if (s.subquery) {
            std::vector<const SelectCore *> saved;
            saved.swap(scopes_);   // a sub-select in from sees no outer columns
            out = QLatin1Char('(') + query(*s.subquery) + QLatin1Char(')');
            scopes_.swap(saved);
        } else {
            if (!s.schema.isEmpty())
                out = quoteIdentifier(s.schema) + QLatin1Char('.');
            out += quoteIdentifier(s.name);
        }
        if (!s.alias.isEmpty())
            out += QStringLiteral(" AS ") + quoteIdentifier(s.alias);
        return out;
    }

    // Select items, group-by and order-by terms keep a bare column as it is stored, so that they match.
    QString valueOrRawColumn(const Expr &e)
    {
        // A bare column is written through columnName() rather than write(), so on PostgreSQL a
        // bool column "Active" stays "Active" here while in a where clause it becomes
        // CAST("Active" AS integer), keeping group by and select items identical.
        if (e.kind == ExprKind::Star) {
            return e.qualifier.isEmpty() ? QStringLiteral("*") : quoteIdentifier(e.qualifier) + QStringLiteral(".*");
        }
        if (e.kind == ExprKind::Column)
            return columnName(e);
        return write(e).text;
    }

    // ---- expressions ----
    QString operand(const Expr &e, int level)
    {
        // Parentheses are added when the operand binds weaker than required. For example, in (a +
        // b) * c the sum is written at kAdditive (6) and the left side of "*" needs
        // kMultiplicative (7), so it is wrapped.
        Written w = write(e);
        return w.level < level ? QLatin1Char('(') + w.text + QLatin1Char(')') : w.text;
    }

    // A text argument; PostgreSQL's text functions do not take other types.
    QString textOperand(const Expr &e)
    {
        // On PostgreSQL any operand not known to be Text, including Unknown ones, is cast to text;
        // SQLite takes the value as it is.
        if (pg() && typeOf(e) != SqlType::Text)
            return QStringLiteral("CAST(%1 AS text)").arg(write(e).text);
        return write(e).text;
    }

    // Both the qualifier and the name are quoted separately, giving "t"."col".
    static QString columnName(const Expr &e)
    {
        QString name = quoteIdentifier(e.text);
        return e.qualifier.isEmpty() ? name : quoteIdentifier(e.qualifier) + QLatin1Char('.') + name;
    }

    // Every case returns its text together with the level of its outermost operator, which callers
    // compare through operand().
    Written write(const Expr &e)
    {
        switch (e.kind) {
        case ExprKind::Number:
            return {e.text, kAtom};
        case ExprKind::String:
            return {quoteString(e.text), kAtom};
        case ExprKind::Null:
            return {QStringLiteral("NULL"), kAtom};
        case ExprKind::Column:
            // On PostgreSQL a bool column is cast to integer, so it reads as 1 or 0 in arithmetic
            // and comparisons.
            if (pg() && typeOf(e) == SqlType::Bool)
                return {QStringLiteral("CAST(%1 AS integer)").arg(columnName(e)), kAtom};
            return {columnName(e), kAtom};
        case ExprKind::Star:
            fail(e, QStringLiteral("'*' is only allowed in a select list"));
            return {};
        case ExprKind::Slot:
            fail(e, QStringLiteral("the placeholder \"%s\" was not filled"));
            return {};
        case ExprKind::Negate:
            // The operand must be an atom, so -(a + b) keeps its parentheses, and a nested
            // negation is written -(-x) rather than "--x", which SQL would read as a comment.
            return {QLatin1Char('-') + operand(*e.args[0], kAtom), kNegate};
        case ExprKind::Not:
            return {QStringLiteral("NOT ") + operand(*e.args[0], kAtom), kNot};
        case ExprKind::Logical:
            // A logical node holds all its terms in args, not just two, and logicalTerms() writes
            // them in one chain.
            return {logicalTerms(e, 0, e.args.size()), e.op == BinaryOp::And ? kAnd : kOr};
        case ExprKind::Binary:
            return binary(e);
        case ExprKind::Function:
            return function(e);
        case ExprKind::Cast:
            return cast(e, *e.args[0], e.type);
        case ExprKind::Convert:
            return convert(e);
        // The WHEN, THEN and ELSE parts are written without parentheses, since the keywords
        // delimit them.
        case ExprKind::Case: {
            QString out = QStringLiteral("CASE");
            if (e.caseOperand)
                out += QLatin1Char(' ') + write(*e.caseOperand).text;
            for (const WhenClause &w : e.whens) {
                out += QStringLiteral(" WHEN ") + write(*w.when).text + QStringLiteral(" THEN ") + write(*w.then).text;
            }
            if (e.caseElse)
                out += QStringLiteral(" ELSE ") + write(*e.caseElse).text;
            return {out + QStringLiteral(" END"), kAtom};
        }
        // Operands are required at kConcat, so arithmetic and "||" stay bare while a comparison or
        // logical operand is parenthesised.
        case ExprKind::Between:
            return {operand(*e.args[0], kConcat) +
                        (e.negated ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) +
                        operand(*e.args[1], kConcat) + QStringLiteral(" AND ") + operand(*e.args[2], kConcat),
                    kPredicate};
        // args[0] is the tested value and every later argument is a list element.
        case ExprKind::InList: {
            QString out =
                operand(*e.args[0], kConcat) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN ("));
            for (size_t i = 1; i < e.args.size(); ++i) {
                if (i > 1)
                    out += QStringLiteral(", ");
                out += write(*e.args[i]).text;
            }
            return {out + QLatin1Char(')'), kPredicate};
        }
        case ExprKind::InQuery:
            return {operand(*e.args[0], kConcat) + (e.negated ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) +
                        query(*e.query) + QLatin1Char(')'),
                    kPredicate};
        case ExprKind::Exists:
            return {(e.negated ? QStringLiteral("NOT EXISTS (") : QStringLiteral("EXISTS (")) + query(*e.query) +
                        QLatin1Char(')'),
                    kPredicate};
        case ExprKind::IsNull:
            return {operand(*e.args[0], kConcat) +
                        (e.negated ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL")),
                    kPredicate};
        case ExprKind::Like:
            return like(e);
        case ExprKind::SubQuery:
            return {QLatin1Char('(') + query(*e.query) + QLatin1Char(')'), kAtom};
        }
        return {};
    }

    // A long chain of and/or terms is written in parenthesised groups of at most kLogicalGroup terms, so that
    // a database that parses the chain as a left-deep tree (SQLite stops at depth 1000) takes thousands.
    static constexpr size_t kLogicalGroup = 64;
    // Inside AND, terms need kNot, so OR or AND sub-chains are wrapped and NOT terms are not;
    // inside OR, only OR sub-chains are wrapped.
    QString logicalTerms(const Expr &e, size_t from, size_t to)
    {
        const bool isAnd = e.op == BinaryOp::And;
        const QString joiner = isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        QStringList parts;
        const size_t count = to - from;
        if (count <= kLogicalGroup) {
            for (size_t i = from; i < to; ++i)
                parts << operand(*e.args[i], isAnd ? kNot : kAnd);
            return parts.join(joiner);
        }
        // For 200 terms the group size is (200 + 63) / 64 = 4, so 50 parenthesised groups of 4 are
        // joined at the top; each group holds at most 64 terms and is written flat.
        const size_t groupSize = (count + kLogicalGroup - 1) / kLogicalGroup;
        for (size_t start = from; start < to; start += groupSize)
            parts << QLatin1Char('(') + logicalTerms(e, start, std::min(to, start + groupSize)) + QLatin1Char(')');
        return parts.join(joiner);
    }

    // kComparisons is indexed by the operator's offset from Equal, so the six comparison operators
    // must be consecutive in this order.
    Written binary(const Expr &e)
    {
        const Expr &l = *e.args[0];
        const Expr &r = *e.args[1];
        static const char *const kComparisons[] = {" = ", " <> ", " < ", " <= ", " > ", " >= "};
        switch (e.op) {
        case BinaryOp::Equal:
        case BinaryOp::NotEqual:
        case BinaryOp::Less:
        case BinaryOp::LessEqual:
        case BinaryOp::Greater:
        case BinaryOp::GreaterEqual:
            // Comparison sides need kConcat, so arithmetic and concatenation stay bare while a
            // nested comparison is parenthesised.
            return {operand(l, kConcat) + QLatin1String(kComparisons[int(e.op) - int(BinaryOp::Equal)]) +
                        operand(r, kConcat),
                    kPredicate};
        case BinaryOp::Add:
        case BinaryOp::Subtract: {
            SqlType lt = typeOf(l);
            SqlType rt = typeOf(r);
            // Only "+" turns into concatenation; "-" with a text side falls through to arithmetic.
            if (e.op == BinaryOp::Add && (lt == SqlType::Text || rt == SqlType::Text))
                return concat(l, r);
            // Date arithmetic is reported as an error rather than written as plain arithmetic.
            if (lt == SqlType::DateTime || rt == SqlType::DateTime) {
                fail(e, QStringLiteral("date arithmetic with '+' or '-' is not supported"));
                return {};
            }
            QString sign = e.op == BinaryOp::Add ? QStringLiteral(" + ") : QStringLiteral(" - ");
            // The left side needs kAdditive and the right kMultiplicative, so a - b - c stays flat
            // while a - (b - c) and a - (b + c) keep their parentheses.
            return {operand(l, kAdditive) + sign + operand(r, kMultiplicative), kAdditive};
        }
        case BinaryOp::Multiply:
            // The right side needs kNegate, so a * (b * c) and a * (b / c) are wrapped while a *
            // -x is not.
            return {operand(l, kMultiplicative) + QStringLiteral(" * ") + operand(r, kNegate), kMultiplicative};
        case BinaryOp::Divide:
        case BinaryOp::Modulo:
            return division(e, l, r);
        case BinaryOp::And:
        case BinaryOp::Or:
            break;
        }
        return {};
    }

    // T-SQL truncates a division of integers and fails on a zero divisor; both dialects truncate
    // integers, PostgreSQL is made to give NULL on a zero divisor as SQLite does, and a decimal side makes
    // SQLite divide as real numbers (it stores integral decimals as integers).
    Written division(const Expr &e, const Expr &l, const Expr &r)
    {
        // On PostgreSQL the divisor goes inside NULLIF(..., 0) and needs no extra parentheses. On
        // SQLite a Decimal or Float side casts the left to REAL for "/" only: 7 / 2.0 becomes
        // CAST(7 AS REAL) / 2.0, while 7 / 2 stays 7 / 2 and gives 3.
        bool modulo = e.op == BinaryOp::Modulo;
        QString left;
        QString right;
        if (pg()) {
            left = operand(l, kMultiplicative);
            right = QStringLiteral("NULLIF(%1, 0)").arg(write(r).text);
        } else {
            SqlType lt = typeOf(l);
            SqlType rt = typeOf(r);
            bool real = !modulo &&
                (lt == SqlType::Decimal || lt == SqlType::Float || rt == SqlType::Decimal || rt == SqlType::Float);
            left = real ? QStringLiteral("CAST(%1 AS REAL)").arg(write(l).text) : operand(l, kMultiplicative);
            right = operand(r, kNegate);
        }
        return {left + (modulo ? QStringLiteral(" % ") : QStringLiteral(" / ")) + right, kMultiplicative};
    }

    // "+" with a text side joins texts. SQLite binds "||" tighter than "*", PostgreSQL looser than "+":
    // operands other than a further "||" are always parenthesised.
    Written concat(const Expr &l, const Expr &r)
    {
        // A left operand that is itself a text "+" is left bare so chains read flat: with a text
        // column x on SQLite, 'a' + 'b' + x becomes 'a' || 'b' || "x". Any other side is wrapped
        // unless it is an atom, and on PostgreSQL a non-text side is cast to text.
        auto side = [this](const Expr &x, bool left) {
            bool chain = left && x.kind == ExprKind::Binary && x.op == BinaryOp::Add && typeOf(x) == SqlType::Text;
            if (pg() && typeOf(x) != SqlType::Text)
                return QStringLiteral("CAST(%1 AS text)").arg(write(x).text);
            return operand(x, chain ? kConcat : kAtom);
        };
        return {side(l, true) + QStringLiteral(" || ") + side(r, false), kConcat};
    }

    // PostgreSQL uses ILIKE, which matches without regard to case. The escape character is the
    // optional third argument; without one PostgreSQL is given an empty escape so that a backslash
    // in the pattern is literal.
    Written like(const Expr &e)
    {
        const Expr &valueExpr = *e.args[0];
        QString value =
            pg() && typeOf(valueExpr) != SqlType::Text ? textOperand(valueExpr) : operand(valueExpr, kConcat);
        QString op = pg() ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
        QString out = value + (e.negated ? QStringLiteral(" NOT ") : QStringLiteral(" ")) + op + QLatin1Char(' ') +
            operand(*e.args[1], kConcat);
        if (e.args.size() > 2)
            out += QStringLiteral(" ESCAPE ") + operand(*e.args[2], kConcat);
        else if (pg())
            out += QStringLiteral(" ESCAPE ''");   // T-SQL has no default escape character
        return {out, kPredicate};
    }

    // Arguments from index from onwards are written comma-separated at full strength, since the
    // call's parentheses delimit them.
    QString args(const Expr &e, size_t from = 0)
    {
        QString out;
        for (size_t i = from; i < e.args.size(); ++i) {
            if (i > from)
                out += QStringLiteral(", ");
            out += write(*e.args[i]).text;
        }
        return out;
    }

    // Each T-SQL function maps to its dialect form; a(i) writes argument i unwrapped, and most
    // results are atoms because they are calls.
    Written function(const Expr &e)
    {
        const FunctionInfo *f = findFunction(e.text);
        auto a = [&](size_t i) { return write(*e.args[i]).text; };
        auto call = [](const char *name, const QString &inner) {
            return QLatin1String(name) + QLatin1Char('(') + inner + QLatin1Char(')');
        };
        switch (f->id) {
        case FunctionId::IsNull:
        case FunctionId::Coalesce:
            // isnull() takes two arguments and coalesce() any number, but both are written as
            // coalesce.
            return {call("coalesce", args(e)), kAtom};
        case FunctionId::NullIf:
            return {call("nullif", args(e)), kAtom};
        case FunctionId::Left:
            if (pg())
                return {QStringLiteral("left(%1, %2)").arg(textOperand(*e.args[0]), a(1)), kAtom};
            // SQLite has no left(), so the first n characters are taken with substr from position
            // 1.
            return {QStringLiteral("substr(%1, 1, %2)").arg(a(0), a(1)), kAtom};
        case FunctionId::Right:
            if (pg())
                return {QStringLiteral("right(%1, %2)").arg(textOperand(*e.args[0]), a(1)), kAtom};
            return sqliteRight(e);
        case FunctionId::Len:
            // Trailing spaces are trimmed before counting, as T-SQL len() ignores them: len('ab
            // ') gives 2.
            return {QStringLiteral("length(rtrim(%1))").arg(textOperand(*e.args[0])), kAtom};
        case FunctionId::Substring:
            return {QStringLiteral("substr(%1, %2, %3)").arg(textOperand(*e.args[0]), a(1), a(2)), kAtom};
        case FunctionId::Upper:
            return {call("upper", textOperand(*e.args[0])), kAtom};
        case FunctionId::Lower:
            return {call("lower", textOperand(*e.args[0])), kAtom};
        case FunctionId::LTrim:
            return {call("ltrim", textOperand(*e.args[0])), kAtom};
        case FunctionId::RTrim:
            return {call("rtrim", textOperand(*e.args[0])), kAtom};
        case FunctionId::Replace:
            return {QStringLiteral("replace(%1, %2, %3)")
                        .arg(textOperand(*e.args[0]), textOperand(*e.args[1]), textOperand(*e.args[2])),
                    kAtom};
        case FunctionId::Abs:
            return {call("abs", a(0)), kAtom};
        case FunctionId::Round:
            // PostgreSQL's two-argument round() takes numeric, so the value is cast first.
            if (pg())
                return {QStringLiteral("round(CAST(%1 AS numeric), %2)").arg(a(0), a(1)), kAtom};
            return {QStringLiteral("round(%1, %2)").arg(a(0), a(1)), kAtom};
        case FunctionId::Year:
        case FunctionId::Month:
        case FunctionId::Day: {
            static const char *const kSqlite[] = {"%Y", "%m", "%d"};
            static const char *const kPg[] = {"YEAR", "MONTH", "DAY"};
            // The part index is the offset from Year, so Year, Month and Day must be consecutive
            // in that order.
            int part = int(f->id) - int(FunctionId::Year);
            if (pg())
                return {QStringLiteral("CAST(EXTRACT(%1 FROM CAST(%2 AS timestamp)) AS integer)")
                            .arg(QLatin1String(kPg[part]), a(0)),
                        kAtom};
            return {QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(kSqlite[part]), a(0)),
                    kAtom};
        }
        case FunctionId::GetDate:
            // Both forms give the local time; the PostgreSQL one has whole seconds, like SQLite's
            // datetime().
            return {pg() ? QStringLiteral("LOCALTIMESTAMP(0)") : QStringLiteral("datetime('now', 'localtime')"), kAtom};
        case FunctionId::Sum:
        case FunctionId::Min:
        case FunctionId::Max:
        case FunctionId::Count: {
            // count(*) is written with a star; otherwise the single argument, with an optional
            // DISTINCT, goes under the catalogue's function name.
            QString inner =
                e.star ? QStringLiteral("*") : (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + a(0);
            return {call(f->name, inner), kAtom};
        }
        case FunctionId::Avg: {
            QString inner = (e.distinct ? QStringLiteral("DISTINCT ") : QString()) + a(0);
            // An integral argument gives a truncated integral average: the average of 1 and 2 is
            // 1.5, written as 1.
            if (!isIntegral(typeOf(*e.args[0])))
                return {call("avg", inner), kAtom};
            // The average of integers is an integer in T-SQL.
            if (pg())
                return {QStringLiteral("CAST(TRUNC(avg(%1)) AS bigint)").arg(inner), kAtom};
            return {QStringLiteral("CAST(avg(%1) AS INTEGER)").arg(inner), kAtom};
        }
        }
        return {};
    }

    // substr(s, -n, n) takes the last n characters (none for 0, all when n is longer). The length is
    // written twice, so it must be small: nested copies could otherwise grow the text without bound.
    Written sqliteRight(const Expr &e)
    {
        // A length taller than three levels is refused. Example: right('abcdef', 2) becomes
        // substr('abcdef', -2, 2), which gives 'ef'.
        const Expr &length = *e.args[1];
        if (length.height > 3) {
            fail(length, QStringLiteral("the length of Right() must be a simple expression"));
            return {};
        }
        QString n = operand(length, kAtom);
        return {QStringLiteral("substr(%1, -%2, %2)").arg(write(*e.args[0]).text, n), kAtom};
    }

    // The value is written once and wrapped according to the target type; the source type only
    // matters for the integer case on PostgreSQL.
    Written cast(const Expr &e, const Expr &value, const TypeName &type)
    {
        QString v = write(value).text;
        SqlType from = typeOf(value);
        switch (type.type) {
        case SqlType::Integer: {
            if (!pg())
                return {QStringLiteral("CAST(%1 AS INTEGER)").arg(v), kAtom};
            // bigint keeps bigint, smallint and tinyint become smallint, every other integer name
            // becomes integer.
            QString target = type.name == u"bigint"                     ? QStringLiteral("bigint")
                : (type.name == u"smallint" || type.name == u"tinyint") ? QStringLiteral("smallint")
                                                                        : QStringLiteral("integer");
            // T-SQL truncates towards zero where PostgreSQL rounds.
            if (isIntegral(from) || value.kind == ExprKind::Null)
                return {QStringLiteral("CAST(%1 AS %2)").arg(v, target), kAtom};
            // A non-integral value is truncated first, so a cast of 2.7 to int gives 2 on
            // PostgreSQL too, where a plain cast would give 3.
            return {QStringLiteral("CAST(TRUNC(CAST(%1 AS numeric)) AS %2)").arg(v, target), kAtom};
        }
        case SqlType::Decimal: {
            // Without explicit precision and scale a decimal is (18, 0) and a money type (19, 4).
            // On SQLite the value is rounded to the scale: decimal(10, 2) of 3.14159 gives 3.14,
            // and scale 0 gives an integer.
            int precision = type.length >= 0 ? type.length : (type.name.contains(u"money") ? 19 : 18);
            int scale = type.scale >= 0 ? type.scale : (type.name.contains(u"money") ? 4 : 0);
            if (pg())
                return {QStringLiteral("CAST(%1 AS numeric(%2, %3))").arg(v).arg(precision).arg(scale), kAtom};
            if (scale == 0)
                return {QStringLiteral("CAST(round(CAST(%1 AS REAL), 0) AS INTEGER)").arg(v), kAtom};
            return {QStringLiteral("round(CAST(%1 AS REAL), %2)").arg(v).arg(scale), kAtom};
        }
        case SqlType::Float:
            return {QStringLiteral("CAST(%1 AS %2)")
                        .arg(v, pg() ? QStringLiteral("double precision") : QStringLiteral("REAL")),
                    kAtom};
        case SqlType::Text:
            if (pg()) {
                // A text length truncates the value: PostgreSQL casts to varchar(n), SQLite takes
                // the first n characters; without a length the whole text is kept.
                if (type.length > 0)
                    return {QStringLiteral("CAST(%1 AS varchar(%2))").arg(v).arg(type.length), kAtom};
                return {QStringLiteral("CAST(%1 AS text)").arg(v), kAtom};
            }
            if (type.length > 0)
                return {QStringLiteral("substr(CAST(%1 AS TEXT), 1, %2)").arg(v).arg(type.length), kAtom};
            return {QStringLiteral("CAST(%1 AS TEXT)").arg(v), kAtom};
        case SqlType::DateTime:
            // A type named date keeps only the day; every other date type becomes a timestamp.
            if (type.name == u"date")
                return {pg() ? QStringLiteral("CAST(%1 AS date)").arg(v) : QStringLiteral("date(%1)").arg(v), kAtom};
            return {pg() ? QStringLiteral("CAST(%1 AS timestamp)").arg(v) : QStringLiteral("datetime(%1)").arg(v),
                    kAtom};
        case SqlType::Bool:
            // A comparison gives 1, 0 or NULL; the value is written once.
            if (pg())
                return {QStringLiteral("CAST((%1 <> 0) AS integer)").arg(v), kAtom};
            return {QStringLiteral("(%1 <> 0)").arg(v), kAtom};
        case SqlType::Unknown:
            break;
        }
        // Reached only for a target of Unknown type, which is reported with the type name as
        // written.
        fail(e, QStringLiteral("cannot convert to the type '%1'").arg(type.name));
        return {};
    }

    // Without a style convert() is a cast. A date target accepts only the ISO styles, which both
    // dialects read; any other style is refused for dates. A text target formats by the style's
    // layout, then truncates to the type's length: convert(varchar(10), d, 120) on SQLite becomes
    // substr(strftime('%Y-%m-%d %H:%M:%S', d), 1, 10).
    Written convert(const Expr &e)
    {
        const Expr &value = *e.args[0];
        if (e.style < 0)
            return cast(e, value, e.type);
        if (e.type.type == SqlType::DateTime) {
            // Styles tell how to read the text; ISO layouts read the same in both dialects.
            static const int kReadable[] = {20, 21, 23, 120, 121, 126};
            if (std::find(std::begin(kReadable), std::end(kReadable), e.style) != std::end(kReadable))
                return cast(e, value, e.type);
        }
        const DateStyle *style = e.type.type == SqlType::Text ? findDateStyle(e.style) : nullptr;
        if (!style) {
            fail(e, QStringLiteral("convert style %1 is not supported for %2").arg(e.style).arg(e.type.name));
            return {};
        }
        QString v = write(value).text;
        QString formatted = pg()
            ? QStringLiteral("to_char(CAST(%1 AS timestamp), '%2')").arg(v, QLatin1String(style->postgres))
            : QStringLiteral("strftime('%1', %2)").arg(QLatin1String(style->sqlite), v);
        if (e.type.length > 0)
            formatted = QStringLiteral("substr(%1, 1, %2)").arg(formatted).arg(e.type.length);
        return {formatted, kAtom};
    }

    // Borrowed from the caller for the Writer's lifetime.
    const WriteOptions &o_;
    // The selects enclosing the node being written or typed, innermost last; select(), query() and
    // within() push and pop it in pairs.
    std::vector<const SelectCore *> scopes_;
    // The first failure message; empty while writing succeeds.
    QString error_;
};

}   // namespace

// An embedded double quote is doubled, so a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// An embedded single quote is doubled, so it's becomes 'it''s'.
QString quoteString(const QString &value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// When the result is not ok the text is cleared, so a caller never receives SQL that was written
// past an error.
SqlText writeQuery(const Query &query, const WriteOptions &options)
{
    Writer w(options);
    SqlText result{w.query(query), w.error()};
    if (!result.ok())
        result.text.clear();
    return result;
}

SqlText writeExpression(const Expr &expr, const WriteOptions &options)
{
    Writer w(options);
    SqlText result{w.expression(expr), w.error()};
    if (!result.ok())
        result.text.clear();
    return result;
}

// A fresh Writer has no enclosing select, so an unqualified column goes straight to the callback
// with an empty table name.
SqlType inferType(const Expr &expr, const WriteOptions &options) { return Writer(options).typeOf(expr); }

}   // namespace tsql

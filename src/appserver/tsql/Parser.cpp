/*
 * Parses T-SQL text into query and expression trees for three entry points: a full SELECT
 * statement, a single condition, and a comma-separated list of column names. Each entry point
 * checks the length, lexes the text (comments are allowed only in statement mode), then runs a
 * recursive-descent Parser that walks the tokens with the cursor pos_. In client mode the parser
 * refuses sub-queries, %s placeholders and functions not marked clientAllowed. Nesting is bounded
 * twice: Depth limits recursion while parsing, and finish()/finishQuery() compute each node's
 * height and reject trees taller than kMaxDepth. The first error is kept, and each public result
 * drops its tree when an error is set.
 */
#include "appserver/tsql/Parser.h"

#include "appserver/tsql/Functions.h"
#include "appserver/tsql/Lexer.h"

#include <QSet>

#include <algorithm>

namespace tsql {

namespace {

// Words that never serve as a bare name or alias.
bool isReserved(const QString &word)
{
    // These words are refused by isName as bare names and aliases. identifierExpression also
    // refuses them as column references, after its own checks for null, case, cast, convert,
    // exists and "name(".
    static const QSet<QString> kReserved = {
        "select",    "from",    "where",     "group",       "by",         "having",
        "order",     "union",   "all",       "join",        "inner",      "left",
        "right",     "full",    "outer",     "cross",       "on",         "as",
        "and",       "or",      "not",       "in",          "is",         "null",
        "like",      "between", "exists",    "case",        "when",       "then",
        "else",      "end",     "distinct",  "top",         "asc",        "desc",
        "escape",    "with",    "into",      "exec",        "execute",    "insert",
        "update",    "delete",  "drop",      "create",      "alter",      "declare",
        "set",       "begin",   "commit",    "rollback",    "waitfor",    "truncate",
        "grant",     "revoke",  "merge",     "return",      "if",         "while",
        "print",     "except",  "intersect", "for",         "option",     "offset",
        "fetch",     "collate", "cast",      "convert",     "go",         "use",
        "shutdown",  "kill",    "backup",    "restore",     "openrowset", "opendatasource",
        "openquery", "bulk",    "dbcc",      "reconfigure", "raiserror",  "throw",
        "goto"};
    // The size test lets long words skip toLower(). It must be at least the length of the longest
    // entry, so if a longer word is added, kLongest has to grow or that word will never match.
    constexpr int kLongest = 14;   // "opendatasource"
    return word.size() <= kLongest && kReserved.contains(word.toLower());
}

// Expects an already lowercased name and scans the table linearly. Any other name yields
// SqlType::Unknown, which typeName() reports as an unknown type.
SqlType typeOfName(const QString &lower)
{
    static const struct {
        const char *name;
        SqlType type;
    } kTypes[] = {
        {"int", SqlType::Integer},        {"integer", SqlType::Integer},
        {"bigint", SqlType::Integer},     {"smallint", SqlType::Integer},
        {"tinyint", SqlType::Integer},    {"numeric", SqlType::Decimal},
        {"decimal", SqlType::Decimal},    {"money", SqlType::Decimal},
        {"smallmoney", SqlType::Decimal}, {"float", SqlType::Float},
        {"real", SqlType::Float},         {"varchar", SqlType::Text},
        {"nvarchar", SqlType::Text},      {"char", SqlType::Text},
        {"nchar", SqlType::Text},         {"text", SqlType::Text},
        {"ntext", SqlType::Text},         {"datetime", SqlType::DateTime},
        {"datetime2", SqlType::DateTime}, {"smalldatetime", SqlType::DateTime},
        {"date", SqlType::DateTime},      {"bit", SqlType::Bool},
    };
    for (const auto &t : kTypes) {
        if (lower == QLatin1String(t.name))
            return t.type;
    }
    return SqlType::Unknown;
}

void updateHeight(Expr &e)
{
    // A node's height is one more than its tallest child, looking at args, the sub-query, the case
    // operand, the else branch and every when/then pair. A node whose tallest child has height 3
    // gets 4. Children must already carry their heights.
    int h = 0;
    for (const ExprPtr &a : e.args)
        h = std::max(h, a->height);
    if (e.query)
        h = std::max(h, e.query->height);
    if (e.caseOperand)
        h = std::max(h, e.caseOperand->height);
    if (e.caseElse)
        h = std::max(h, e.caseElse->height);
    for (const WhenClause &w : e.whens)
        h = std::max({h, w.when->height, w.then->height});
    e.height = h + 1;
}

class Parser {
public:
    // client_ is true only for ParseMode::Client. tokens must end with the End token that a
    // successful tokenize() always appends.
    Parser(const QString &text, std::vector<Token> tokens, ParseMode mode)
        : text_(text), tokens_(std::move(tokens)), client_(mode == ParseMode::Client)
    {}

    QString error() const { return error_; }

    QueryPtr statement()
    {
        // A statement is exactly one query. Anything left over, including a ';', becomes an error.
        QueryPtr q = query();
        if (!q)
            return nullptr;
        if (!atEnd())
            return failTrailing("statement");
        return q;
    }

    ExprPtr clientOrStatementExpression()
    {
        // Client conditions may start with a stray "and", so "and x = 1" parses the same as "x =
        // 1".
        if (client_ && peek().isKeyword(u"and"))
            ++pos_;
        ExprPtr e = expression();
        if (!e)
            return nullptr;
        if (!atEnd())
            return failTrailing("condition");
        return e;
    }

    QStringList nameList()
    {
        QStringList names;
        // Blank text gives an empty list with no error.
        if (atEnd())
            return names;
        while (true) {
            const Token &t = peek();
            if (!isName(t)) {
                fail(t, QStringLiteral("expected a column name"));
                return {};
            }
            names << t.text;
            ++pos_;
            if (atEnd())
                return names;
            if (peek().isSymbol(u";")) {
                fail(peek(), QStringLiteral("a second statement (\";\") is not allowed"));
                return {};
            }
            // A trailing comma loops back to isName(End) and fails with "expected a column name".
            if (!expectSymbol(u","))
                return {};
        }
    }

private:
    // ---- tokens and errors ----
    const Token &peek(int k = 0) const
    {
        // Clamping to the last token, which is End, makes any lookahead past the end read End
        // rather than leave the vector. This requires tokens_ to be non-empty.
        size_t i = std::min(pos_ + size_t(k), tokens_.size() - 1);
        return tokens_[i];
    }
    bool atEnd() const { return peek().kind == TokenKind::End; }

    static QString shown(const Token &t)
    {
        // String literals are never echoed back in messages, and other token texts are cut to 40
        // characters.
        switch (t.kind) {
        case TokenKind::End:
            return QStringLiteral("the end of the text");
        case TokenKind::String:
            return QStringLiteral("a string literal");
        case TokenKind::QuotedIdentifier:
            return QStringLiteral("'[%1]'").arg(t.text.left(40));
        default:
            return QStringLiteral("'%1'").arg(t.text.left(40));
        }
    }

    // Returns nullptr so that any rule returning a pointer can write "return fail(...)". Only the
    // first message is kept, with its offset turned into a line and column.
    std::nullptr_t fail(const Token &at, const QString &message)
    {
        if (error_.isEmpty())
            error_ = message + QStringLiteral(" (at %1)").arg(describePosition(text_, at.position));
        return nullptr;
    }

    std::nullptr_t failExpected(const QString &what)
    {
        return fail(peek(), QStringLiteral("expected %1 but found %2").arg(what, shown(peek())));
    }

    std::nullptr_t failTrailing(const char *what)
    {
        // A ';' gets its own message, because a second statement is refused rather than simply
        // unexpected.
        if (peek().isSymbol(u";"))
            return fail(peek(), QStringLiteral("a second statement (\";\") is not allowed"));
        return fail(peek(), QStringLiteral("unexpected %1 after the %2").arg(shown(peek()), QLatin1String(what)));
    }

    bool acceptKeyword(QStringView word)
    {
        if (!peek().isKeyword(word))
            return false;
        ++pos_;
        return true;
    }
    bool acceptSymbol(QStringView s)
    {
        if (!peek().isSymbol(s))
            return false;
        ++pos_;
        return true;
    }
    bool expectKeyword(QStringView word)
    {
        if (acceptKeyword(word))
            return true;
        failExpected(QStringLiteral("'%1'").arg(word));
        return false;
    }
    bool expectSymbol(QStringView s)
    {
        if (acceptSymbol(s))
            return true;
        failExpected(QStringLiteral("'%1'").arg(s));
        return false;
    }

    static bool isName(const Token &t)
    {
        // Quoted identifiers always pass, so a reserved word in brackets such as [select] is still
        // a usable name.
        return t.kind == TokenKind::QuotedIdentifier || (t.kind == TokenKind::Identifier && !isReserved(t.text));
    }

    // Recursion bound; every recursive rule enters through one of these.
    struct Depth {
        // The counter is raised on construction and lowered on every return path. Callers must
        // check ok() right after creating the guard.
        explicit Depth(Parser &p) : parser(p) { ++parser.depth_; }
        ~Depth() { --parser.depth_; }
        bool ok()
        {
            // A depth equal to kMaxDepth is still accepted; only going past it fails.
            if (parser.depth_ <= kMaxDepth)
                return true;
            parser.fail(parser.peek(), QStringLiteral("the text is nested too deeply"));
            return false;
        }
        Parser &parser;
    };

    ExprPtr finish(ExprPtr e)
    {
        updateHeight(*e);
        // The parser has already moved past the node, so a Token is built only to carry the node's
        // own position into the message.
        if (e->height > kMaxDepth) {
            Token at;
            at.position = e->position;
            return fail(at, QStringLiteral("the expression is nested too deeply"));
        }
        return e;
    }

    // ---- queries ----
    QueryPtr query()
    {
        // Every sub-select enters here, whether in FROM, IN, EXISTS or parentheses. That makes
        // this both the recursion guard for queries and the single place where client text is
        // refused any sub-query.
        Depth depth(*this);
        if (!depth.ok())
            return nullptr;
        if (client_)
            return fail(peek(), QStringLiteral("sub-queries are not allowed in client text"));
        auto q = std::make_unique<Query>();
        while (true) {
            if (!selectCore(*q))
                return nullptr;
            if (!acceptKeyword(u"union"))
                break;
            // One flag is pushed per UNION, so on success selects.size() is unionAll.size() + 1.
            q->unionAll.push_back(acceptKeyword(u"all"));
        }
        // ORDER BY is parsed once, after the last SELECT of a union, and is stored on the whole
        // Query.
        if (acceptKeyword(u"order")) {
            if (!expectKeyword(u"by"))
                return nullptr;
            do {
                OrderItem item;
                item.expr = expression();
                if (!item.expr)
                    return nullptr;
                if (acceptKeyword(u"desc"))
                    item.descending = true;
                else
                    acceptKeyword(u"asc");
                q->orderBy.push_back(std::move(item));
            } while (acceptSymbol(u","));
        }
        return finishQuery(std::move(q));
    }

    // The query's height is one more than the tallest expression or sub-select source found in any
    // of its SELECTs or its ORDER BY. The error uses the current token because a Query keeps no
    // position of its own.
    QueryPtr finishQuery(QueryPtr q)
    {
        int h = 0;
        auto see = [&h](const ExprPtr &e) {
            if (e)
                h = std::max(h, e->height);
        };
        auto seeSource = [&h](const TableSource &s) {
            if (s.subquery)
                h = std::max(h, s.subquery->height);
        };
        for (const SelectCore &s : q->selects) {
            for (const SelectItem &i : s.items)
                see(i.expr);
            for (const FromItem &f : s.from) {
                seeSource(f.source);
                for (const JoinClause &j : f.joins) {
                    seeSource(j.source);
                    see(j.on);
                }
            }
            see(s.where);
            for (const ExprPtr &g : s.groupBy)
                see(g);
            see(s.having);
        }
        for (const OrderItem &o : q->orderBy)
            see(o.expr);
        q->height = h + 1;
        if (q->height > kMaxDepth)
            return fail(peek(), QStringLiteral("the statement is nested too deeply"));
        return q;
    }

    bool selectCore(Query &q)
    {
        if (!expectKeyword(u"select"))
            return false;
        SelectCore core;
        if (acceptKeyword(u"distinct"))
            core.distinct = true;
        else
            acceptKeyword(u"all");
        if (acceptKeyword(u"top")) {
            // Accepts both "top 5" and "top (5)". Only a literal whole number is taken: "1.5",
            // "1e3" and values too large for toLongLong fail the ok check, and a leading '-' is a
            // Symbol token, so it fails the kind check.
            bool paren = acceptSymbol(u"(");
            const Token &n = peek();
            bool ok = false;
            if (n.kind == TokenKind::Number)
                core.top = n.text.toLongLong(&ok);
            if (!ok || core.top < 0) {
                failExpected(QStringLiteral("a whole number after 'top'"));
                return false;
            }
            ++pos_;
            if (paren && !expectSymbol(u")"))
                return false;
            // PERCENT is refused only after the count and any closing parenthesis have been
            // consumed.
            if (peek().isKeyword(u"percent")) {
                fail(peek(), QStringLiteral("'top ... percent' is not supported"));
                return false;
            }
        }
        do {
            SelectItem item;
            if (!selectItem(item))
                return false;
            core.items.push_back(std::move(item));
        } while (acceptSymbol(u","));
        if (acceptKeyword(u"from")) {
            do {
                FromItem f;
                if (!fromItem(f))
                    return false;
                core.from.push_back(std::move(f));
            } while (acceptSymbol(u","));
        }
        if (acceptKeyword(u"where")) {
            core.where = expression();
            if (!core.where)
                return false;
        }
        if (acceptKeyword(u"group")) {
            if (!expectKeyword(u"by"))
                return false;
            do {
                ExprPtr g = expression();
                if (!g)
                    return false;
                core.groupBy.push_back(std::move(g));
            } while (acceptSymbol(u","));
        }
        if (acceptKeyword(u"having")) {
            core.having = expression();
            if (!core.having)
                return false;
        }
        q.selects.push_back(std::move(core));
        return true;
    }

    bool selectItem(SelectItem &item)
    {
        const Token &t = peek();
        if (t.isSymbol(u"*")) {
            item.expr = std::make_unique<Expr>(ExprKind::Star, t.position);
            ++pos_;
            return true;
        }
        // A qualified star allows only a one-part qualifier, and the three tokens are skipped as a
        // unit.
        if (isName(t) && peek(1).isSymbol(u".") && peek(2).isSymbol(u"*")) {
            item.expr = std::make_unique<Expr>(ExprKind::Star, t.position);
            item.expr->qualifier = t.text;
            pos_ += 3;
            return true;
        }
        item.expr = expression();
        if (!item.expr)
            return false;
        return optionalAlias(item.alias, true);
    }

    // [as] alias; a string literal may name a column.
    bool optionalAlias(QString &alias, bool allowString)
    {
        // Without AS, a following bare name is still an alias, so "select a b" gives column a the
        // alias b. A string alias needs an explicit AS and non-empty text, and a reserved word
        // such as "from" ends the item instead.
        bool as = acceptKeyword(u"as");
        const Token &t = peek();
        if (isName(t) || (allowString && as && t.kind == TokenKind::String && !t.text.isEmpty())) {
            alias = t.text;
            ++pos_;
            return true;
        }
        if (as) {
            failExpected(QStringLiteral("a name after 'as'"));
            return false;
        }
        return true;
    }

    bool fromItem(FromItem &f)
    {
        if (!tableSource(f.source))
            return false;
        // Joins chain left to right on the same FromItem until no join keyword follows. A bare
        // JOIN means INNER, OUTER is optional after LEFT, RIGHT or FULL, and only CROSS JOIN takes
        // no ON.
        while (true) {
            JoinClause j;
            if (acceptKeyword(u"join")) {
                j.kind = JoinKind::Inner;
            } else if (acceptKeyword(u"inner")) {
                j.kind = JoinKind::Inner;
                if (!expectKeyword(u"join"))
                    return false;
            } else if (peek().isKeyword(u"left") || peek().isKeyword(u"right") || peek().isKeyword(u"full")) {
                j.kind = peek().isKeyword(u"left") ? JoinKind::Left
                    : peek().isKeyword(u"right")   ? JoinKind::Right
                                                   : JoinKind::Full;
                ++pos_;
                acceptKeyword(u"outer");
                if (!expectKeyword(u"join"))
                    return false;
            } else if (acceptKeyword(u"cross")) {
                j.kind = JoinKind::Cross;
                if (!expectKeyword(u"join"))
                    return false;
            } else {
                return true;
            }
            if (!tableSource(j.source))
                return false;
            if (j.kind != JoinKind::Cross) {
                if (!expectKeyword(u"on"))
                    return false;
                j.on = expression();
                if (!j.on)
                    return false;
            }
            f.joins.push_back(std::move(j));
        }
    }

    bool tableSource(TableSource &s)
    {
        // The position is taken before any token is consumed, so it points at '(' for a sub-select
        // or at the first part of a name.
        s.position = peek().position;
        if (acceptSymbol(u"(")) {
            if (!peek().isKeyword(u"select")) {
                failExpected(QStringLiteral("a sub-select"));
                return false;
            }
            s.subquery = query();
            if (!s.subquery || !expectSymbol(u")"))
                return false;
            if (!optionalAlias(s.alias, false))
                return false;
            // A derived table must be named, and a string literal is not accepted as that name.
            if (s.alias.isEmpty()) {
                failExpected(QStringLiteral("an alias for the sub-select"));
                return false;
            }
            return true;
        }
        if (!isName(peek())) {
            failExpected(QStringLiteral("a table name"));
            return false;
        }
        s.name = peek().text;
        ++pos_;
        // Two-part names move the first part into schema. Only schema.table is recognised here.
        if (acceptSymbol(u".")) {
            if (!isName(peek())) {
                failExpected(QStringLiteral("a table name"));
                return false;
            }
            s.schema = s.name;
            s.name = peek().text;
            ++pos_;
        }
        if (!optionalAlias(s.alias, false))
            return false;
        // Locking hints mean nothing to our stores.
        if (peek().isKeyword(u"with") && peek(1).isSymbol(u"(") && peek(2).isKeyword(u"nolock") &&
            peek(3).isSymbol(u")")) {
            // Only the exact four tokens "with (nolock)" are skipped. Any other hint is left for
            // the caller, where it usually ends up as trailing text.
            pos_ += 4;
        }
        return true;
    }

    // ---- expressions ----
    ExprPtr expression()
    {
        Depth depth(*this);
        if (!depth.ok())
            return nullptr;
        // Precedence from loosest to tightest is OR, AND, NOT, predicates, + and -, then * / %,
        // then unary signs.
        return logical(BinaryOp::Or);
    }

    ExprPtr logical(BinaryOp op)
    {
        const char16_t *word = op == BinaryOp::Or ? u"or" : u"and";
        ExprPtr first = op == BinaryOp::Or ? logical(BinaryOp::And) : negation();
        // Without the operator the operand is returned as it is, so no Logical node is created for
        // a single term.
        if (!first || !peek().isKeyword(word))
            return first;
        auto e = std::make_unique<Expr>(ExprKind::Logical, first->position);
        e->op = op;
        e->args.push_back(std::move(first));
        // A chain such as "a or b or c" becomes one Logical node with three args, not nested
        // pairs, which keeps the tree shallow.
        while (acceptKeyword(word)) {
            ExprPtr next = op == BinaryOp::Or ? logical(BinaryOp::And) : negation();
            if (!next)
                return nullptr;
            e->args.push_back(std::move(next));
        }
        return finish(std::move(e));
    }

    ExprPtr negation()
    {
        if (!peek().isKeyword(u"not"))
            return predicate();
        // "not not not x" recurses here without passing through expression(), so this needs its
        // own guard.
        Depth depth(*this);
        if (!depth.ok())
            return nullptr;
        auto e = std::make_unique<Expr>(ExprKind::Not, peek().position);
        ++pos_;
        ExprPtr operand = negation();
        if (!operand)
            return nullptr;
        e->args.push_back(std::move(operand));
        return finish(std::move(e));
    }

    ExprPtr predicate()
    {
        ExprPtr left = additive();
        if (!left)
            return nullptr;
        const Token &t = peek();
        static const struct {
            const char16_t *symbol;
            BinaryOp op;
        } kComparisons[] = {{u"=", BinaryOp::Equal},        {u"<>", BinaryOp::NotEqual},  {u"!=", BinaryOp::NotEqual},
                            {u"<", BinaryOp::Less},         {u"<=", BinaryOp::LessEqual}, {u">", BinaryOp::Greater},
                            {u">=", BinaryOp::GreaterEqual}};
        // Comparisons do not chain. In "a = b = c" only "a = b" is consumed, and the second '=' is
        // left for the caller, which reports it as unexpected.
        for (const auto &c : kComparisons) {
            if (t.isSymbol(c.symbol)) {
                ++pos_;
                return binary(std::move(left), c.op, additive());
            }
        }
        if (t.isKeyword(u"is")) {
            ++pos_;
            auto e = std::make_unique<Expr>(ExprKind::IsNull, t.position);
            e->negated = acceptKeyword(u"not");
            if (!expectKeyword(u"null"))
                return nullptr;
            e->args.push_back(std::move(left));
            return finish(std::move(e));
        }
        bool negated = false;
        // NOT is taken here only when BETWEEN, IN or LIKE follows. A leading NOT was already
        // consumed by negation().
        if (t.isKeyword(u"not") &&
            (peek(1).isKeyword(u"between") || peek(1).isKeyword(u"in") || peek(1).isKeyword(u"like"))) {
            negated = true;
            ++pos_;
        }
        const Token &op = peek();
        if (op.isKeyword(u"between")) {
            ++pos_;
            auto e = std::make_unique<Expr>(ExprKind::Between, op.position);
            e->negated = negated;
            e->args.push_back(std::move(left));
            ExprPtr low = additive();
            // The bounds are parsed with additive(), so they cannot contain AND or OR. That is why
            // "x between 1 and 2 and y" splits after the 2.
            if (!low || !expectKeyword(u"and"))
                return nullptr;
            ExprPtr high = additive();
            if (!high)
                return nullptr;
            e->args.push_back(std::move(low));
            e->args.push_back(std::move(high));
            return finish(std::move(e));
        }
        if (op.isKeyword(u"like")) {
            ++pos_;
            auto e = std::make_unique<Expr>(ExprKind::Like, op.position);
            e->negated = negated;
            e->args.push_back(std::move(left));
            ExprPtr pattern = additive();
            if (!pattern)
                return nullptr;
            e->args.push_back(std::move(pattern));
            if (acceptKeyword(u"escape")) {
                const Token at = peek();
                ExprPtr escape = additive();
                if (!escape)
                    return nullptr;
                // The escape must be a string literal of exactly one character. Other expressions
                // are refused at the token where the escape began.
                if (escape->kind != ExprKind::String || escape->text.size() != 1)
                    return fail(at, QStringLiteral("escape takes a text of one character"));
                e->args.push_back(std::move(escape));
            }
            return finish(std::move(e));
        }
        if (op.isKeyword(u"in")) {
            ++pos_;
            if (!expectSymbol(u"("))
                return nullptr;
            // One token of lookahead after '(' decides between a sub-select and a list whose items
            // are full expressions.
            if (peek().isKeyword(u"select")) {
                auto e = std::make_unique<Expr>(ExprKind::InQuery, op.position);
                e->negated = negated;
                e->args.push_back(std::move(left));
                e->query = query();
                if (!e->query || !expectSymbol(u")"))
                    return nullptr;
                return finish(std::move(e));
            }
            auto e = std::make_unique<Expr>(ExprKind::InList, op.position);
            e->negated = negated;
            e->args.push_back(std::move(left));
            do {
                ExprPtr item = expression();
                if (!item)
                    return nullptr;
                e->args.push_back(std::move(item));
            } while (acceptSymbol(u","));
            if (!expectSymbol(u")"))
                return nullptr;
            return finish(std::move(e));
        }
        // A negated form that matched none of the three keywords can only be an error.
        if (negated)
            return failExpected(QStringLiteral("'between', 'in' or 'like'"));
        return left;
    }

    ExprPtr binary(ExprPtr left, BinaryOp op, ExprPtr right)
    {
        if (!left || !right)
            return nullptr;
        auto e = std::make_unique<Expr>(ExprKind::Binary, left->position);
        e->op = op;
        e->args.push_back(std::move(left));
        e->args.push_back(std::move(right));
        return finish(std::move(e));
    }

    ExprPtr additive()
    {
        ExprPtr left = multiplicative();
        // The loop builds left-associative trees, so "a - b - c" is (a - b) - c. A failed right
        // side makes binary() return null, which ends the loop.
        while (left) {
            if (acceptSymbol(u"+"))
                left = binary(std::move(left), BinaryOp::Add, multiplicative());
            else if (acceptSymbol(u"-"))
                left = binary(std::move(left), BinaryOp::Subtract, multiplicative());
            else
                break;
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = unary();
        while (left) {
            if (acceptSymbol(u"*"))
                left = binary(std::move(left), BinaryOp::Multiply, unary());
            else if (acceptSymbol(u"/"))
                left = binary(std::move(left), BinaryOp::Divide, unary());
            else if (peek().isSymbol(u"%") && !isSlotAt(pos_)) {
                ++pos_;
                left = binary(std::move(left), BinaryOp::Modulo, unary());
            } else
                break;
        }
        return left;
    }

    ExprPtr unary()
    {
        const Token &t = peek();
        if (!t.isSymbol(u"-") && !t.isSymbol(u"+"))
            return primary();
        Depth depth(*this);
        if (!depth.ok())
            return nullptr;
        ++pos_;
        ExprPtr operand = unary();
        // Unary '+' is dropped and returns its operand, while unary '-' wraps the operand in a
        // Negate node. "- - x" nests two Negate nodes.
        if (!operand || t.text == u"+")
            return operand;
        auto e = std::make_unique<Expr>(ExprKind::Negate, t.position);
        e->args.push_back(std::move(operand));
        return finish(std::move(e));
    }

    bool isSlotAt(size_t i) const
    {
        const Token &percent = tokens_[i];
        const Token &s = tokens_[std::min(i + 1, tokens_.size() - 1)];
        // Adjacency is tested by comparing offsets, so the 's' must start exactly where the '%'
        // ends. The match is case-insensitive, so "%S" counts too.
        return percent.isSymbol(u"%") && s.kind == TokenKind::Identifier && s.position == percent.end &&
            s.text.compare(u"s", Qt::CaseInsensitive) == 0;
    }

    ExprPtr primary()
    {
        const Token &t = peek();
        switch (t.kind) {
        // Numbers and strings are leaves that keep their token text; they are not passed through
        // finish().
        case TokenKind::Number: {
            auto e = std::make_unique<Expr>(ExprKind::Number, t.position);
            e->text = t.text;
            ++pos_;
            return e;
        }
        case TokenKind::String: {
            auto e = std::make_unique<Expr>(ExprKind::String, t.position);
            e->text = t.text;
            ++pos_;
            return e;
        }
        case TokenKind::QuotedIdentifier:
            return columnRef();
        case TokenKind::Identifier:
            return identifierExpression();
        case TokenKind::End:
            return failExpected(QStringLiteral("an expression"));
        case TokenKind::Symbol:
            break;
        }
        if (isSlotAt(pos_)) {
            if (client_)
                return fail(t, QStringLiteral("placeholders (\"%s\") are not allowed in client text"));
            auto e = std::make_unique<Expr>(ExprKind::Slot, t.position);
            // Consumes both the '%' and the 's' tokens.
            pos_ += 2;
            return e;
        }
        if (t.isSymbol(u"(")) {
            ++pos_;
            if (peek().isKeyword(u"select")) {
                auto e = std::make_unique<Expr>(ExprKind::SubQuery, t.position);
                e->query = query();
                if (!e->query || !expectSymbol(u")"))
                    return nullptr;
                return finish(std::move(e));
            }
            ExprPtr inner = expression();
            if (!inner || !expectSymbol(u")"))
                return nullptr;
            // Parentheses create no node, so grouping alone does not add to a tree's height; the
            // Depth guard in expression() still limits the recursion.
            return inner;
        }
        if (t.isSymbol(u";"))
            return fail(t, QStringLiteral("a second statement (\";\") is not allowed"));
        return failExpected(QStringLiteral("an expression"));
    }

    ExprPtr identifierExpression()
    {
        const Token &t = peek();
        if (t.isKeyword(u"null")) {
            ++pos_;
            return std::make_unique<Expr>(ExprKind::Null, t.position);
        }
        if (t.isKeyword(u"case"))
            return caseExpression();
        if (t.isKeyword(u"cast"))
            return castExpression();
        if (t.isKeyword(u"convert"))
            return convertExpression();
        if (t.isKeyword(u"exists")) {
            ++pos_;
            auto e = std::make_unique<Expr>(ExprKind::Exists, t.position);
            if (!expectSymbol(u"("))
                return nullptr;
            e->query = query();
            if (!e->query || !expectSymbol(u")"))
                return nullptr;
            return finish(std::move(e));
        }
        // This is tested before the reserved-word check, so a reserved word followed by '(' is
        // still looked up as a function.
        if (peek(1).isSymbol(u"("))
            return functionCall();
        if (isReserved(t.text))
            return failExpected(QStringLiteral("an expression"));
        return columnRef();
    }

    ExprPtr columnRef()
    {
        const Token &first = peek();
        auto e = std::make_unique<Expr>(ExprKind::Column, first.position);
        e->text = first.text;
        ++pos_;
        if (acceptSymbol(u".")) {
            if (peek().isSymbol(u"*"))
                return fail(peek(), QStringLiteral("'%1.*' is only allowed in a select list").arg(first.text));
            if (!isName(peek()))
                return failExpected(QStringLiteral("a column name after '.'"));
            e->qualifier = e->text;
            e->text = peek().text;
            ++pos_;
            // A third part is refused rather than left as trailing text.
            if (peek().isSymbol(u"."))
                return fail(peek(), QStringLiteral("names with more than two parts are not allowed"));
        }
        return e;
    }

    ExprPtr functionCall()
    {
        const Token &nameToken = peek();
        // The node stores the name from the function table, not the spelling the user wrote.
        const FunctionInfo *info = findFunction(nameToken.text);
        if (!info)
            return fail(nameToken, QStringLiteral("unknown function '%1'").arg(nameToken.text.left(40)));
        if (client_ && !info->clientAllowed) {
            return fail(nameToken,
                        QStringLiteral("the function '%1' is not allowed in client text").arg(nameToken.text));
        }
        auto e = std::make_unique<Expr>(ExprKind::Function, nameToken.position);
        e->text = QLatin1String(info->name);
        // Skips both the name and the '(' that identifierExpression already saw.
        pos_ += 2;
        if (info->aggregate) {
            if (acceptKeyword(u"distinct"))
                e->distinct = true;
            else
                acceptKeyword(u"all");
            // COUNT(*) is accepted only without DISTINCT. "count(distinct *)" reaches expression()
            // with '*' and fails there.
            if (info->id == FunctionId::Count && !e->distinct && acceptSymbol(u"*")) {
                e->star = true;
                if (!expectSymbol(u")"))
                    return nullptr;
                return finish(std::move(e));
            }
        }
        // An empty argument list parses cleanly; the arity check below decides whether the
        // function accepts it.
        if (!acceptSymbol(u")")) {
            do {
                ExprPtr arg = expression();
                if (!arg)
                    return nullptr;
                e->args.push_back(std::move(arg));
            } while (acceptSymbol(u","));
            if (!expectSymbol(u")"))
                return nullptr;
        }
        int n = int(e->args.size());
        // For example, a function taking 1 to 2 arguments called with 3 reports "takes 1 to 2
        // argument(s), not 3".
        if (n < info->minArgs || n > info->maxArgs) {
            return fail(nameToken,
                        QStringLiteral("the function '%1' takes %2 argument(s), not %3")
                            .arg(nameToken.text)
                            .arg(info->minArgs == info->maxArgs
                                     ? QString::number(info->minArgs)
                                     : QStringLiteral("%1 to %2").arg(info->minArgs).arg(info->maxArgs))
                            .arg(n));
        }
        return finish(std::move(e));
    }

    ExprPtr caseExpression()
    {
        auto e = std::make_unique<Expr>(ExprKind::Case, peek().position);
        ++pos_;
        // If the next token is not WHEN, this is the simple form and an operand is parsed first;
        // otherwise it is the searched form.
        if (!peek().isKeyword(u"when")) {
            e->caseOperand = expression();
            if (!e->caseOperand)
                return nullptr;
        }
        while (acceptKeyword(u"when")) {
            WhenClause w;
            w.when = expression();
            if (!w.when || !expectKeyword(u"then"))
                return nullptr;
            w.then = expression();
            if (!w.then)
                return nullptr;
            e->whens.push_back(std::move(w));
        }
        if (e->whens.empty())
            return failExpected(QStringLiteral("'when'"));
        if (acceptKeyword(u"else")) {
            e->caseElse = expression();
            if (!e->caseElse)
                return nullptr;
        }
        if (!expectKeyword(u"end"))
            return nullptr;
        return finish(std::move(e));
    }

    bool typeName(TypeName &type)
    {
        const Token &t = peek();
        // Only a bare identifier is accepted, so a bracketed type name is refused.
        if (t.kind != TokenKind::Identifier) {
            failExpected(QStringLiteral("a type name"));
            return false;
        }
        type.name = t.text.toLower();
        type.type = typeOfName(type.name);
        if (type.type == SqlType::Unknown) {
            fail(t, QStringLiteral("unknown type '%1'").arg(t.text.left(40)));
            return false;
        }
        ++pos_;
        // Optional size forms are "(n)", "(n, s)" and "(max)". For "decimal(10,2)" this gives
        // length 10 and scale 2, and "(max)" stores length -1.
        if (!acceptSymbol(u"("))
            return true;
        auto number = [this](int &out) {
            bool ok = false;
            if (peek().kind == TokenKind::Number)
                out = peek().text.toInt(&ok);
            // toInt rejects "1.5" and out-of-range values, so these report "expected a length".
            if (!ok || out < 0) {
                failExpected(QStringLiteral("a length"));
                return false;
            }
            ++pos_;
            return true;
        };
        if (acceptKeyword(u"max")) {
            type.length = -1;
        } else {
            if (!number(type.length))
                return false;
            if (acceptSymbol(u",") && !number(type.scale))
                return false;
        }
        return expectSymbol(u")");
    }

    ExprPtr castExpression()
    {
        auto e = std::make_unique<Expr>(ExprKind::Cast, peek().position);
        ++pos_;
        if (!expectSymbol(u"("))
            return nullptr;
        ExprPtr value = expression();
        // The form is CAST(value AS type), and any missing piece stops the parse at its first
        // failure.
        if (!value || !expectKeyword(u"as") || !typeName(e->type) || !expectSymbol(u")"))
            return nullptr;
        e->args.push_back(std::move(value));
        return finish(std::move(e));
    }

    ExprPtr convertExpression()
    {
        auto e = std::make_unique<Expr>(ExprKind::Convert, peek().position);
        ++pos_;
        // CONVERT puts the type first: CONVERT(type, value [, style]).
        if (!expectSymbol(u"(") || !typeName(e->type) || !expectSymbol(u","))
            return nullptr;
        ExprPtr value = expression();
        if (!value)
            return nullptr;
        e->args.push_back(std::move(value));
        if (acceptSymbol(u",")) {
            bool ok = false;
            if (peek().kind == TokenKind::Number)
                e->style = peek().text.toInt(&ok);
            // The style must be a Number token that parses as an int.
            if (!ok)
                return failExpected(QStringLiteral("a style number"));
            ++pos_;
        }
        if (!expectSymbol(u")"))
            return nullptr;
        return finish(std::move(e));
    }

    // This is used only to turn error offsets into a line and column, and it must outlive the
    // parser.
    const QString &text_;
    std::vector<Token> tokens_;
    bool client_;
    size_t pos_ = 0;
    int depth_ = 0;
    QString error_;
};

QString lengthError(const QString &text, int limit)
{
    // An empty result means the text is within the limit. Length is counted in UTF-16 units.
    if (text.size() <= limit)
        return QString();
    return QStringLiteral("the text is too long (%1 characters, at most %2)").arg(text.size()).arg(limit);
}

QString lexError(const QString &text, const LexResult &lexed)
{
    return lexed.error + QStringLiteral(" (at %1)").arg(describePosition(text, lexed.errorPosition));
}

}   // namespace

ParsedQuery parseStatement(const QString &text)
{
    ParsedQuery result;
    result.error = lengthError(text, kMaxStatementLength);
    if (!result.error.isEmpty())
        return result;
    // Comments are allowed in statements and refused in the client modes.
    LexResult lexed = tokenize(text, true);
    if (!lexed.error.isEmpty()) {
        result.error = lexError(text, lexed);
        return result;
    }
    Parser parser(text, std::move(lexed.tokens), ParseMode::Statement);
    result.query = parser.statement();
    result.error = parser.error();
    // The tree is dropped on error, so a caller never sees a partial query together with an error.
    if (!result.error.isEmpty())
        result.query.reset();
    return result;
}

ParsedExpr parseExpression(const QString &text, ParseMode mode)
{
    ParsedExpr result;
    result.error = lengthError(text, mode == ParseMode::Client ? kMaxClientTextLength : kMaxStatementLength);
    if (!result.error.isEmpty())
        return result;
    LexResult lexed = tokenize(text, mode == ParseMode::Statement);
    if (!lexed.error.isEmpty()) {
        result.error = lexError(text, lexed);
        return result;
    }
    // Only the End token remains, so the text was blank or held only comments. The result then has
    // neither an expression nor an error.
    if (lexed.tokens.size() == 1)
        return result;   // blank
    Parser parser(text, std::move(lexed.tokens), mode);
    result.expr = parser.clientOrStatementExpression();
    result.error = parser.error();
    if (!result.error.isEmpty())
        result.expr.reset();
    return result;
}

ParsedNames parseNameList(const QString &text)
{
    ParsedNames result;
    result.error = lengthError(text, kMaxClientTextLength);
    if (!result.error.isEmpty())
        return result;
    // Name lists are always parsed in client mode, with comments refused.
    LexResult lexed = tokenize(text, false);
    if (!lexed.error.isEmpty()) {
        result.error = lexError(text, lexed);
        return result;
    }
    Parser parser(text, std::move(lexed.tokens), ParseMode::Client);
    result.names = parser.nameList();
    result.error = parser.error();
    if (!result.error.isEmpty())
        result.names.clear();
    return result;
}

}   // namespace tsql

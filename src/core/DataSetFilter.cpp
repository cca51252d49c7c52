/*
 * Parses a filter text into a tree of FilterNode objects and evaluates that tree against one row's
 * values, which are indexed by column. Lexer turns the text into tokens carrying 1-based
 * positions. Parser descends recursively through or, and, not/parentheses and predicates,
 * resolving field names to columns through the caller's resolver and adapting literals to the kind
 * of the field they meet. Syntax errors are thrown as ParseError and caught only in
 * FilterExpression::parse, which returns nullptr and the message. likeMatches implements the % and
 * _ wildcards without regard to case.
 */
#include "DataSetFilter.h"

namespace core::Internal {

// ---- evaluation tree

class FilterNode {
public:
    virtual ~FilterNode() = default;
    virtual bool eval(const std::vector<Value> &row) const = 0;
};

namespace {

// Either a field (column >= 0) or a literal. numberText keeps a number as written so that
// adaptLiteral can convert it to the field's kind from the text.
struct Operand {
    int column = -1;         // >= 0: a field of the row
    FieldKind kind = FieldKind::String;
    Value literal;
    QString numberText;      // a number literal as written, converted exactly once its column is known
    // The row must hold at least column + 1 values; a literal is returned from the operand itself.
    const Value &get(const std::vector<Value> &row) const { return column >= 0 ? row[size_t(column)] : literal; }
    bool isField() const { return column >= 0; }
    // True only for the written null keyword, never for a field whose value happens to be null.
    bool isNullLiteral() const { return column < 0 && literal.isNull(); }
};

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

class CompareNode final : public FilterNode {
public:
    CompareNode(Operand l, CompareOp op, Operand r) : m_l(std::move(l)), m_r(std::move(r)), m_op(op) {}
    bool eval(const std::vector<Value> &row) const override
    {
        const Value &a = m_l.get(row);
        const Value &b = m_r.get(row);
        // "X=null" and "X<>null" test for null; any other comparison with null is false.
        if (m_l.isNullLiteral() || m_r.isNullLiteral()) {
            const bool bothNull = a.isNull() && b.isNull();
            if (m_op == CompareOp::Equal) return bothNull;
            if (m_op == CompareOp::NotEqual) return !bothNull;
            return false;
        }
        if (a.isNull() || b.isNull())
            return false;
        const int c = Value::compare(a, b);
        switch (m_op) {
        case CompareOp::Equal: return c == 0;
        case CompareOp::NotEqual: return c != 0;
        case CompareOp::Less: return c < 0;
        case CompareOp::Greater: return c > 0;
        case CompareOp::LessEqual: return c <= 0;
        case CompareOp::GreaterEqual: return c >= 0;
        }
        return false;
    }
private:
    Operand m_l, m_r;
    CompareOp m_op;
};

class LikeNode final : public FilterNode {
public:
    LikeNode(Operand value, Operand pattern, bool negate) : m_value(std::move(value)), m_pattern(std::move(pattern)), m_negate(negate) {}
    bool eval(const std::vector<Value> &row) const override
    {
        const Value &v = m_value.get(row);
        const Value &p = m_pattern.get(row);
        if (v.isNull() || p.isNull())
            return false;
        // A text value is matched as stored; other kinds and the pattern go through toString
        // first.
        const QString *text = std::get_if<QString>(&v.storage());
        const bool match = text ? likeMatches(*text, p.toString()) : likeMatches(v.toString(), p.toString());
        // negate flips the result, but a null value or pattern stays false even under "not like".
        return match != m_negate;
    }
private:
    Operand m_value, m_pattern;
    bool m_negate;
};

class IsNullNode final : public FilterNode {
public:
    IsNullNode(Operand value, bool negate) : m_value(std::move(value)), m_negate(negate) {}
    bool eval(const std::vector<Value> &row) const override { return m_value.get(row).isNull() != m_negate; }
private:
    Operand m_value;
    bool m_negate;
};

class InNode final : public FilterNode {
public:
    InNode(Operand value, std::vector<Operand> items, bool negate) : m_value(std::move(value)), m_items(std::move(items)), m_negate(negate) {}
    bool eval(const std::vector<Value> &row) const override
    {
        const Value &v = m_value.get(row);
        // A null value is never in the list, so "X not in (...)" is also false when X is null.
        if (v.isNull())
            return false;
        bool found = false;
        for (const Operand &item : m_items) {
            const Value &x = item.get(row);
            // Null items are skipped, so "in (null)" matches nothing.
            if (!x.isNull() && Value::compare(v, x) == 0) { found = true; break; }
        }
        return found != m_negate;
    }
private:
    Operand m_value;
    std::vector<Operand> m_items;
    bool m_negate;
};

class TruthNode final : public FilterNode {
public:
    explicit TruthNode(Operand value) : m_value(std::move(value)) {}
    bool eval(const std::vector<Value> &row) const override { return m_value.get(row).toBool(); }
private:
    Operand m_value;
};

class NotNode final : public FilterNode {
public:
    explicit NotNode(std::unique_ptr<FilterNode> inner) : m_inner(std::move(inner)) {}
    bool eval(const std::vector<Value> &row) const override { return !m_inner->eval(row); }
private:
    std::unique_ptr<FilterNode> m_inner;
};

class LogicNode final : public FilterNode {
public:
    LogicNode(bool isAnd, std::vector<std::unique_ptr<FilterNode>> parts) : m_and(isAnd), m_parts(std::move(parts)) {}
    // Stops at the first part that differs from the mode: for "and" the first false returns false,
    // for "or" the first true returns true. When no part stops it, "and" yields true and "or"
    // yields false.
    bool eval(const std::vector<Value> &row) const override
    {
        for (const auto &p : m_parts) {
            if (p->eval(row) != m_and)
                return !m_and;
        }
        return m_and;
    }
private:
    bool m_and;
    std::vector<std::unique_ptr<FilterNode>> m_parts;
};

// ---- tokens

enum class Tok { End, Name, Text, Number, Op, LParen, RParen, Comma };

struct Token {
    Tok type = Tok::End;
    QString text;
    int pos = 0;
};

class ParseError {
public:
    QString message;
};

class Lexer {
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        Token t;
        // Positions are 1-based and are taken after the skipped spaces, so error messages point at
        // the token itself.
        t.pos = int(m_pos) + 1;
        if (m_pos >= m_text.size())
            return t;
        const QChar c = m_text[m_pos];
        // Single and double quotes both delimit text, each escaped by doubling itself.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return quoted(c, t);
        if (c == QLatin1Char('[')) {
            // Everything up to the next ']' is the name, trimmed, so "[Order Date]" can hold
            // spaces.
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos + 1);
            if (close < 0)
                throw ParseError{QStringLiteral("unclosed '[' at position %1").arg(t.pos)};
            t.type = Tok::Name;
            t.text = m_text.mid(m_pos + 1, close - m_pos - 1).trimmed();
            m_pos = close + 1;
            return t;
        }
        // "-" or "." starts a number only when a digit follows; a "-" that stands alone is
        // rejected as an unexpected character.
        if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit()))
            return number(t);
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && (m_text[m_pos].isLetterOrNumber() || m_text[m_pos] == QLatin1Char('_')))
                ++m_pos;
            t.type = Tok::Name;
            t.text = m_text.mid(start, m_pos - start);
            return t;
        }
        ++m_pos;
        switch (c.unicode()) {
        case '(': t.type = Tok::LParen; t.text = QStringLiteral("("); return t;
        case ')': t.type = Tok::RParen; t.text = QStringLiteral(")"); return t;
        case ',': t.type = Tok::Comma; t.text = QStringLiteral(","); return t;
        case '=': t.type = Tok::Op; t.text = QStringLiteral("="); return t;
        // Produces "<", "<=", "<>", ">", ">=" or "!="; a lone "!" has no meaning and is rejected.
        case '<': case '>': case '!': {
            t.type = Tok::Op;
            t.text = c;
            if (m_pos < m_text.size() && (m_text[m_pos] == QLatin1Char('=') || (c == QLatin1Char('<') && m_text[m_pos] == QLatin1Char('>'))))
                t.text += m_text[m_pos++];
            if (t.text == QLatin1String("!"))
                throw ParseError{QStringLiteral("unexpected '!' at position %1").arg(t.pos)};
            return t;
        }
        default:
            throw ParseError{QStringLiteral("unexpected character '%1' at position %2").arg(c).arg(t.pos)};
        }
    }

private:
    Token quoted(QChar quote, Token &t)
    {
        ++m_pos;
        QString value;
        for (;;) {
            if (m_pos >= m_text.size())
                throw ParseError{QStringLiteral("unterminated text starting at position %1").arg(t.pos)};
            const QChar ch = m_text[m_pos++];
            if (ch == quote) {
                // "'O''Brien'" yields O'Brien; a single quote ends the text.
                if (m_pos < m_text.size() && m_text[m_pos] == quote) {   // doubled quote
                    value += quote;
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += ch;
        }
        t.type = Tok::Text;
        t.text = value;
        return t;
    }

    Token number(Token &t)
    {
        const qsizetype start = m_pos;
        if (m_text[m_pos] == QLatin1Char('-'))
            ++m_pos;
        // Any run of digits and dots is taken, so "1.2.3" lexes here and is rejected later when
        // parseOperand cannot convert it.
        while (m_pos < m_text.size() && (m_text[m_pos].isDigit() || m_text[m_pos] == QLatin1Char('.')))
            ++m_pos;
        t.type = Tok::Number;
        t.text = m_text.mid(start, m_pos - start);
        return t;
    }

    // Only a reference is held, so the text must outlive the lexer; parse keeps it alive for the
    // whole call.
    const QString &m_text;
    qsizetype m_pos = 0;
};

bool isKeyword(const Token &t, const char *word)
{
    return t.type == Tok::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

QString describe(const Token &t)
{
    switch (t.type) {
    case Tok::End: return QStringLiteral("the end of the text");
    case Tok::Text: return QStringLiteral("'%1'").arg(t.text);
    default: return QStringLiteral("\"%1\"").arg(t.text);
    }
}

class Parser {
public:
    // Reading the first token here means m_tok always holds the next unconsumed token.
    Parser(const QString &text, const FilterExpression::ColumnResolver &resolve) : m_lexer(text), m_resolve(resolve) { advance(); }

    std::unique_ptr<FilterNode> parseAll()
    {
        auto root = parseOr();
        // Text left over after a complete expression, such as "A=1 B=2", fails at B.
        if (m_tok.type != Tok::End)
            fail(QStringLiteral("expected \"and\", \"or\" or the end"));
        return root;
    }

private:
    // Nesting through "not" and parentheses is capped so deep input cannot exhaust the stack.
    static constexpr int MaxDepth = 200;

    [[noreturn]] void fail(const QString &expected) const
    {
        throw ParseError{QStringLiteral("%1 at position %2, found %3").arg(expected).arg(m_tok.pos).arg(describe(m_tok))};
    }

    void advance() { m_tok = m_lexer.next(); }

    std::unique_ptr<FilterNode> parseOr()
    {
        std::vector<std::unique_ptr<FilterNode>> parts;
        parts.push_back(parseAnd());
        while (isKeyword(m_tok, "or")) {
            advance();
            parts.push_back(parseAnd());
        }
        // A single part is returned unwrapped. Because or collects parseAnd results, "and" binds
        // tighter: "A or B and C" is A or (B and C).
        return parts.size() == 1 ? std::move(parts.front()) : std::make_unique<LogicNode>(false, std::move(parts));
    }

    std::unique_ptr<FilterNode> parseAnd()
    {
        std::vector<std::unique_ptr<FilterNode>> parts;
        parts.push_back(parseNot());
        while (isKeyword(m_tok, "and")) {
            advance();
            parts.push_back(parseNot());
        }
        return parts.size() == 1 ? std::move(parts.front()) : std::make_unique<LogicNode>(true, std::move(parts));
    }

    std::unique_ptr<FilterNode> parseNot()
    {
        // The depth rises on each entry and falls on return; after a throw it is not restored, but
        // the parser is abandoned then anyway.
        if (++m_depth > MaxDepth)
            throw ParseError{QStringLiteral("the filter is nested too deeply at position %1").arg(m_tok.pos)};
        std::unique_ptr<FilterNode> node;
        if (isKeyword(m_tok, "not")) {
            advance();
            // Recursing into parseNot lets "not not A" and "not (A or B)" parse.
            node = std::make_unique<NotNode>(parseNot());
        } else if (m_tok.type == Tok::LParen) {
            advance();
            node = parseOr();
            if (m_tok.type != Tok::RParen)
                fail(QStringLiteral("expected \")\""));
            advance();
        } else {
            node = parsePredicate();
        }
        --m_depth;
        return node;
    }

    Operand parseOperand()
    {
        Operand o;
        switch (m_tok.type) {
        case Tok::Text:
            o.literal = m_tok.text;
            break;
        case Tok::Number: {
            bool ok = false;
            // An integer is tried first; "3.5" fails that and becomes a double.
            const qint64 i = m_tok.text.toLongLong(&ok);
            if (ok) {
                o.literal = i;
            } else {
                const double d = m_tok.text.toDouble(&ok);
                if (!ok)
                    fail(QStringLiteral("expected a number"));
                o.literal = d;
            }
            o.numberText = m_tok.text;
            break;
        }
        case Tok::Name:
            // null, true and false are recognised without regard to case and become literals, not
            // field lookups.
            if (isKeyword(m_tok, "null")) {
                o.literal = Value();
            } else if (isKeyword(m_tok, "true") || isKeyword(m_tok, "false")) {
                o.literal = isKeyword(m_tok, "true");
            } else if (isReserved(m_tok)) {
                fail(QStringLiteral("expected a field name or a value"));
            } else {
                // An unknown field is reported with its position rather than treated as text.
                const auto column = m_resolve(m_tok.text);
                if (!column)
                    throw ParseError{QStringLiteral("unknown field \"%1\" at position %2").arg(m_tok.text).arg(m_tok.pos)};
                o.column = column->index;
                o.kind = column->kind;
            }
            break;
        default:
            fail(QStringLiteral("expected a field name or a value"));
        }
        advance();
        return o;
    }

    static bool isReserved(const Token &t)
    {
        for (const char *w : {"and", "or", "not", "like", "is", "in"}) {
            if (isKeyword(t, w))
                return true;
        }
        return false;
    }

    // A literal compared with a field takes the field's kind, so that '2024-01-31' compares as a date.
    static void adaptLiteral(Operand &literal, const Operand &other)
    {
        // Only a non-null literal facing a field is adapted; literal-to-literal and field-to-field
        // comparisons keep their values.
        if (!other.isField() || literal.isField() || literal.literal.isNull())
            return;
        Value converted;
        // A number is converted from its written text for non-text kinds, so no digits are lost
        // through the parsed double. Otherwise the literal value is coerced; if both fail, the
        // literal keeps its own kind.
        if (!literal.numberText.isEmpty() && !isTextKind(other.kind) && valueFromText(other.kind, literal.numberText, converted))
            literal.literal = converted;
        else if (coerceValue(other.kind, literal.literal, converted))
            literal.literal = converted;
    }

    std::unique_ptr<FilterNode> parsePredicate()
    {
        Operand left = parseOperand();
        bool negate = false;
        // "not" after an operand is only valid before like or in; "X not = 1" fails here.
        if (isKeyword(m_tok, "not")) {
            negate = true;
            advance();
            if (!isKeyword(m_tok, "like") && !isKeyword(m_tok, "in"))
                fail(QStringLiteral("expected \"like\" or \"in\" after \"not\""));
        }
        if (isKeyword(m_tok, "like")) {
            advance();
            // The pattern is not adapted; LikeNode compares both sides as text.
            Operand pattern = parseOperand();
            return std::make_unique<LikeNode>(std::move(left), std::move(pattern), negate);
        }
        if (isKeyword(m_tok, "in")) {
            advance();
            if (m_tok.type != Tok::LParen)
                fail(QStringLiteral("expected \"(\" after \"in\""));
            advance();
            std::vector<Operand> items;
            for (;;) {
                Operand item = parseOperand();
                // Each list item takes the kind of the left operand, as in a comparison.
                adaptLiteral(item, left);
                items.push_back(std::move(item));
                if (m_tok.type == Tok::Comma) { advance(); continue; }
                if (m_tok.type == Tok::RParen) { advance(); break; }
                fail(QStringLiteral("expected \",\" or \")\""));
            }
            return std::make_unique<InNode>(std::move(left), std::move(items), negate);
        }
        if (isKeyword(m_tok, "is")) {
            advance();
            bool isNot = false;
            if (isKeyword(m_tok, "not")) { isNot = true; advance(); }
            if (!isKeyword(m_tok, "null"))
                fail(QStringLiteral("expected \"null\""));
            advance();
            return std::make_unique<IsNullNode>(std::move(left), isNot);
        }
        if (m_tok.type == Tok::Op) {
            // Every Op token the lexer produces is one of these seven, so cmp is always set from
            // the text.
            const QString op = m_tok.text;
            CompareOp cmp = CompareOp::Equal;
            if (op == QLatin1String("=")) cmp = CompareOp::Equal;
            else if (op == QLatin1String("<>") || op == QLatin1String("!=")) cmp = CompareOp::NotEqual;
            else if (op == QLatin1String("<")) cmp = CompareOp::Less;
            else if (op == QLatin1String(">")) cmp = CompareOp::Greater;
            else if (op == QLatin1String("<=")) cmp = CompareOp::LessEqual;
            else if (op == QLatin1String(">=")) cmp = CompareOp::GreaterEqual;
            advance();
            Operand right = parseOperand();
            // Adapting in both directions lets the literal stand on either side, as in
            // "'2024-01-31' < D".
            adaptLiteral(right, left);
            adaptLiteral(left, right);
            return std::make_unique<CompareNode>(std::move(left), cmp, std::move(right));
        }
        // A bare field or a true/false literal becomes a truth test, as in "Active and not
        // Deleted"; a bare number or text is rejected.
        if (left.isField() || std::holds_alternative<bool>(left.literal.storage()))
            return std::make_unique<TruthNode>(std::move(left));
        fail(QStringLiteral("expected a comparison"));
    }

    Lexer m_lexer;
    const FilterExpression::ColumnResolver &m_resolve;
    Token m_tok;
    int m_depth = 0;
};

} // namespace

FilterExpression::FilterExpression(std::unique_ptr<FilterNode> root) : m_root(std::move(root)) {}
FilterExpression::~FilterExpression() = default;

// On failure *error, when given, reads Filter "<text>": <message> and nullptr is returned; no
// partial tree is kept.
std::unique_ptr<FilterExpression> FilterExpression::parse(const QString &text, const ColumnResolver &resolve, QString *error)
{
    try {
        Parser parser(text, resolve);
        return std::unique_ptr<FilterExpression>(new FilterExpression(parser.parseAll()));
    } catch (const ParseError &e) {
        if (error)
            *error = QStringLiteral("Filter \"%1\": %2").arg(text, e.message);
        return nullptr;
    }
}

bool FilterExpression::matches(const std::vector<Value> &row) const { return m_root->eval(row); }

bool likeMatches(const QString &text, const QString &pattern)
{
    // Greedy match with backtracking to the last '%': linear in practice, never exponential.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    const qsizetype tn = text.size(), pn = pattern.size();
    while (t < tn) {
        // A '%' records where to resume: the pattern just after it and the text position it
        // currently absorbs up to.
        if (p < pn && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (p < pn && (pattern[p] == QLatin1Char('_') || pattern[p].toCaseFolded() == text[t].toCaseFolded())) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing '%' signs match the empty rest of the text, so "ab" matches "ab%".
    while (p < pn && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pn;
}

} // namespace core::Internal

/*
 * Turns T-SQL text into a flat vector of tokens in one left-to-right pass. run() alternates
 * between skipBlanks(), which consumes whitespace and comments, and next(), which looks at the
 * first character and hands off to quoted(), number(), an inline name scan or symbol(). All of
 * them advance the shared cursor i_ and report problems through fail(), which keeps only the first
 * error. Once an error is set, the loop stops and run() discards the tokens gathered so far.
 * allowComments_ decides, for the whole run, whether comments are skipped or refused.
 */
#include "appserver/tsql/Lexer.h"

namespace tsql {

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
// Only ASCII 0 to 9 count here. Digits from other scripts can still appear inside a name through
// isNameChar, but they cannot start a number.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

class Lexer {
public:
    Lexer(const QString &text, bool allowComments) : s_(text), allowComments_(allowComments) {}

    LexResult run()
    {
        LexResult r;
        while (true) {
            // skipBlanks can set an error, for a refused or unterminated comment, so the check
            // must come before anything else reads s_[i_].
            skipBlanks();
            if (!error_.isEmpty())
                break;
            if (i_ >= s_.size()) {
                // The End token has empty text and sits at offset s_.size(). The parser's
                // lookahead clamps to this last token, so it must always be present on success.
                r.tokens.push_back({TokenKind::End, QString(), int(i_), int(i_)});
                break;
            }
            Token t;
            if (!next(t))
                break;
            r.tokens.push_back(std::move(t));
        }
        if (!error_.isEmpty()) {
            // Callers therefore see either tokens or an error, never both.
            r.tokens.clear();
            r.error = error_;
            r.errorPosition = errorAt_;
        }
        return r;
    }

private:
    // Lookahead past the end yields a null QChar, so comparisons such as at(i_ + 1) == u'*' simply
    // come out false without a separate bounds check.
    QChar at(qsizetype k) const { return k < s_.size() ? s_[k] : QChar(); }

    void fail(qsizetype pos, const QString &message)
    {
        // The first error wins, so the reported position is the earliest problem, not the last one
        // reached.
        if (error_.isEmpty()) {
            error_ = message;
            errorAt_ = int(pos);
        }
    }

    void skipBlanks()
    {
        while (i_ < s_.size()) {
            QChar c = s_[i_];
            if (c.isSpace()) {
                ++i_;
            } else if (c == u'-' && at(i_ + 1) == u'-') {
                if (!allowComments_)
                    return fail(i_, QStringLiteral("comments (\"--\") are not allowed"));
                // The newline itself is left for the isSpace branch. A comment on the last line
                // with no newline runs to the end of the text.
                while (i_ < s_.size() && s_[i_] != u'\n')
                    ++i_;
            } else if (c == u'/' && at(i_ + 1) == u'*') {
                if (!allowComments_)
                    return fail(i_, QStringLiteral("comments (\"/*\") are not allowed"));
                skipBlockComment();
                if (!error_.isEmpty())
                    return;
            } else {
                return;
            }
        }
    }

    // T-SQL block comments nest.
    void skipBlockComment()
    {
        qsizetype start = i_;
        int depth = 0;
        while (i_ < s_.size()) {
            if (s_[i_] == u'/' && at(i_ + 1) == u'*') {
                ++depth;
                i_ += 2;
            } else if (s_[i_] == u'*' && at(i_ + 1) == u'/') {
                i_ += 2;
                if (--depth == 0)
                    return;
            } else {
                ++i_;
            }
        }
        fail(start, QStringLiteral("unterminated comment"));
    }

    bool next(Token &t)
    {
        qsizetype start = i_;
        QChar c = s_[i_];
        t.position = int(start);
        if (c.unicode() == 0) {
            fail(start, QStringLiteral("a NUL character is not allowed"));
            return false;
        }
        // Steps past the N so quoted() finds the quote under i_, while start still marks the N.
        // The token then spans the prefix, but no flag records that it was there.
        if ((c == u'N' || c == u'n') && at(i_ + 1) == u'\'') {
            ++i_;
            return quoted(t, u'\'', u'\'', TokenKind::String, start);
        }
        if (c == u'\'')
            return quoted(t, u'\'', u'\'', TokenKind::String, start);
        if (c == u'[')
            return quoted(t, u'[', u']', TokenKind::QuotedIdentifier, start);
        if (c == u'"')
            return quoted(t, u'"', u'"', TokenKind::QuotedIdentifier, start);
        // ".5" starts a number, whereas a '.' not followed by a digit becomes the qualifier
        // symbol.
        if (isDigit(c) || (c == u'.' && isDigit(at(i_ + 1))))
            return number(t, start);
        if (c == u'@') {
            fail(start, QStringLiteral("variables (\"@\") are not allowed"));
            return false;
        }
        if (c == u'#') {
            fail(start, QStringLiteral("temporary tables (\"#\") are not allowed"));
            return false;
        }
        // The name keeps its original case; keyword matching is done case-insensitively later by
        // Token::isKeyword.
        if (isNameStart(c)) {
            while (i_ < s_.size() && isNameChar(s_[i_]))
                ++i_;
            t.kind = TokenKind::Identifier;
            t.text = s_.mid(start, i_ - start);
            t.end = int(i_);
            return true;
        }
        return symbol(t, start);
    }

    bool quoted(Token &t, QChar open, QChar close, TokenKind kind, qsizetype start)
    {
        // Every caller leaves i_ on the opening character; for N'...' next() has already stepped
        // over the N.
        Q_ASSERT(s_[i_] == open);
        ++i_;
        QString value;
        while (true) {
            if (i_ >= s_.size()) {
                fail(start,
                     kind == TokenKind::String ? QStringLiteral("unterminated string literal")
                                               : QStringLiteral("unterminated quoted name"));
                return false;
            }
            QChar c = s_[i_];
            if (c.unicode() == 0) {
                fail(i_, QStringLiteral("a NUL character is not allowed"));
                return false;
            }
            if (c == close) {
                // A doubled closing character stands for one literal character. For example
                // 'it''s' yields it's, and [a]]b] yields a]b.
                if (at(i_ + 1) == close) {
                    value += close;
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            value += c;
            ++i_;
        }
        // Quoted names made only of whitespace are refused, while an empty string literal is
        // accepted.
        if (kind == TokenKind::QuotedIdentifier && value.trimmed().isEmpty()) {
            fail(start, QStringLiteral("an empty quoted name is not allowed"));
            return false;
        }
        t.kind = kind;
        t.text = value;
        t.end = int(i_);
        return true;
    }

    bool number(Token &t, qsizetype start)
    {
        while (isDigit(at(i_)))
            ++i_;
        // "1." is accepted and keeps its trailing dot in the text.
        if (at(i_) == u'.') {
            ++i_;
            while (isDigit(at(i_)))
                ++i_;
        }
        // The exponent is taken only when a digit, or a sign and then a digit, follows. i_ += 2
        // skips the 'e' together with that digit or sign. "2e+5" is consumed whole, while "2e"
        // stops before the 'e'.
        if ((at(i_) == u'e' || at(i_) == u'E') &&
            (isDigit(at(i_ + 1)) || ((at(i_ + 1) == u'+' || at(i_ + 1) == u'-') && isDigit(at(i_ + 2))))) {
            i_ += 2;
            while (isDigit(at(i_)))
                ++i_;
        }
        // A letter or '_' directly after the number, as in "12abc" or a bare "2e", is refused
        // instead of being split into a number and a name.
        if (isNameStart(at(i_))) {
            fail(start, QStringLiteral("malformed number"));
            return false;
        }
        t.kind = TokenKind::Number;
        t.text = s_.mid(start, i_ - start);
        t.end = int(i_);
        return true;
    }

    bool symbol(Token &t, qsizetype start)
    {
        // Two-character operators are tried first, so "<=" is not split into "<" and "=".
        static const char *const twoChar[] = {"<=", ">=", "<>", "!="};
        for (const char *two : twoChar) {
            if (s_[i_] == QLatin1Char(two[0]) && at(i_ + 1) == QLatin1Char(two[1])) {
                i_ += 2;
                t.kind = TokenKind::Symbol;
                t.text = QString::fromLatin1(two);
                t.end = int(i_);
                return true;
            }
        }
        // A lone '!' is not in this set and falls through to the error below.
        static const QString single = QStringLiteral("(),.;*+-/%=<>");
        if (single.contains(s_[i_])) {
            t.kind = TokenKind::Symbol;
            t.text = s_[i_];
            ++i_;
            t.end = int(i_);
            return true;
        }
        fail(start, QStringLiteral("unexpected character '%1'").arg(s_[i_]));
        return false;
    }

    // This is a reference to the caller's text, so the Lexer must not outlive it; tokenize() only
    // uses it as a temporary.
    const QString &s_;
    bool allowComments_;
    qsizetype i_ = 0;
    QString error_;
    int errorAt_ = 0;
};

}   // namespace

LexResult tokenize(const QString &text, bool allowComments) { return Lexer(text, allowComments).run(); }

QString describePosition(const QString &text, int offset)
{
    int line = 1;
    int column = 1;
    for (int k = 0; k < offset && k < text.size(); ++k) {
        if (text[k] == u'\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

}   // namespace tsql

#pragma once

// Splits T-SQL text into tokens. Comments are skipped in trusted statements and refused in client text.

#include <QString>

#include <vector>

namespace tsql {

enum class TokenKind {
    Identifier,   // plain name or keyword; text as written
    QuotedIdentifier,   // [name] or "name"; text without the quotes
    String,   // '...' or N'...'; text is the value
    Number,
    Symbol,   // ( ) , . ; * + - / % = < > <= >= <> !=
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    QString text;
    int position = 0;   // offset of the first character
    int end = 0;   // offset after the last character

    bool isSymbol(QStringView s) const { return kind == TokenKind::Symbol && text == s; }
    bool isKeyword(QStringView word) const
    {
        return kind == TokenKind::Identifier && text.compare(word, Qt::CaseInsensitive) == 0;
    }
};

struct LexResult {
    std::vector<Token> tokens;   // ends with an End token when error is empty
    QString error;
    int errorPosition = 0;
};

LexResult tokenize(const QString &text, bool allowComments);

// "line L, column C" of an offset, for error messages.
QString describePosition(const QString &text, int offset);

}   // namespace tsql

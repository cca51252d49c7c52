#pragma once
// Comma-list primitives: the list format of keys, field lists and module lists ("A,B,C", no blanks,
// no leading or trailing separator; the empty text is the empty list).
#include <QString>
#include <QStringList>

namespace sql {

inline const QString ListSeparator = QStringLiteral(",");

// Takes the text before the first separator out of the list; without a separator the whole text is taken.
QString TakeFirstItem(QString &list, const QString &separator = ListSeparator);
// Appends the separator (only to a non-empty text) and the item; returns the new text.
QString AppendItem(QString &text, const QString &separator, const QString &item);
inline QString AppendItem(QString &text, const QString &item) { return AppendItem(text, ListSeparator, item); }
QString AppendText(QString &text, const QString &piece);
QString PrependText(QString &text, const QString &piece);
// Fills the list with the items in order (a trailing separator adds a final empty item); false for "".
bool SplitToList(const QString &text, const QString &separator, QStringList &list);
QString JoinList(const QStringList &list, const QString &separator = ListSeparator);

QString BoolToText(bool value);
// "true", "1", "yes" (any case) and "是" are true; everything else is false.
bool TextToBool(const QString &text);
QString TextAfterFirstDot(const QString &text);

// Whether the comma list holds the item (names compare without regard to case).
bool ListContains(const QString &list, const QString &item);

} // namespace sql

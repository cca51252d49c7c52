/*
 * Helpers for texts holding separated lists of items. TakeFirstItem consumes a list from the
 * front, AppendItem and JoinList build one without a leading separator, and ListContains tests
 * membership case-insensitively.
 */
#include "sql/ListFunctions.h"

namespace sql {

// Example: "a,b,c" with "," returns "a" and leaves "b,c"; the last item, or any list when the
// separator is empty, returns everything and empties the list.
QString TakeFirstItem(QString &list, const QString &separator)
{
    const qsizetype at = separator.isEmpty() ? -1 : list.indexOf(separator);
    if (at < 0) {
        QString item = list;
        list.clear();
        return item;
    }
    QString item = list.left(at);
    list.remove(0, at + separator.size());
    return item;
}

QString AppendItem(QString &text, const QString &separator, const QString &item)
{
    // An empty text takes no separator, but an empty item added to non-empty text still adds one.
    if (!text.isEmpty())
        text += separator;
    text += item;
    return text;
}

QString AppendText(QString &text, const QString &piece)
{
    text += piece;
    return text;
}

QString PrependText(QString &text, const QString &piece)
{
    text.prepend(piece);
    return text;
}

bool SplitToList(const QString &text, const QString &separator, QStringList &list)
{
    list.clear();
    // An empty text gives an empty list and false; empty parts are kept, so "a,,b" gives three
    // items.
    if (text.isEmpty())
        return false;
    if (separator.isEmpty()) {
        list.append(text);
        return true;
    }
    list = text.split(separator, Qt::KeepEmptyParts);
    return true;
}

QString JoinList(const QStringList &list, const QString &separator)
{
    QString text;
    // Leading empty items add no separator, since the text is still empty: {"", "b"} joins to "b".
    for (const QString &item : list)
        AppendItem(text, separator, item);
    return text;
}

QString BoolToText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

bool TextToBool(const QString &text)
{
    // "true" and "yes" match in any case, "1" and "是" only exactly; anything else, " 1" included,
    // is false.
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")
        || text.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 || text == QStringLiteral("是");
}

QString TextAfterFirstDot(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // "T.a.b" gives "a.b"; text without a dot is returned whole.
    return dot < 0 ? text : text.mid(dot + 1);
}

bool ListContains(const QString &list, const QString &item)
{
    if (list.isEmpty())
        return false;
    const QStringList items = list.split(ListSeparator, Qt::KeepEmptyParts);
    // Whole items are compared ignoring case.
    return items.contains(item, Qt::CaseInsensitive);
}

} // namespace sql

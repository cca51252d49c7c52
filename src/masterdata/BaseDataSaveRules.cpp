/*
 * Works out save-time rules from a module's cached rows alone: the next code of a self-typed
 * record, a time-based code made unique through the caller's `taken` test, the characters a code
 * may hold, and whether a chosen parent lies below the record in its type tree. Each cell is read
 * as trimmed text through a column index, and an unknown column resolves to -1. Such a column
 * therefore reads as empty strings in every comparison and never fails.
 */
#include "masterdata/BaseDataSaveRules.h"

#include "core/DataSet.h"

#include <QHash>
#include <QSet>

namespace masterdata {
namespace Internal {

int ColumnIndex(const core::DataSet &rows, const QString &column)
{
    // Empty names skip the lookup. Both empty and unknown names give -1.
    const core::Field *field = column.isEmpty() ? nullptr : rows.findField(column);
    return field ? field->index() : -1;
}

QString CellText(const core::DataSet &rows, int row, int column)
{
    // A column of -1 reads as an empty string, so a missing key, code or parent column compares
    // against "".
    return column < 0 ? QString() : rows.valueAt(row, column).toString().trimmed();
}

}   // namespace Internal

QString NextSelfTypeCode(const core::DataSet &cachedRows, const SelfTypeCodeInput &input)
{
    using Internal::CellText;
    const int key = Internal::ColumnIndex(cachedRows, input.keyColumn);
    const int code = Internal::ColumnIndex(cachedRows, input.codeColumn);
    const int parent = Internal::ColumnIndex(cachedRows, input.parentColumn);
    QString parentCode;
    QString greatest;
    if (input.parentNo != 0) {
        const QString parentKey = QString::number(input.parentNo);
        // When several rows carry the parent's key, the last one's code wins. With none,
        // parentCode stays empty.
        for (int row = 0; row < cachedRows.recordCount(); ++row)
            if (CellText(cachedRows, row, key) == parentKey)
                parentCode = CellText(cachedRows, row, code);
        const QString entered = input.enteredCode.trimmed();
        // The entered code is kept only when it is longer than one segment and all but its last
        // three characters equal the parent's code: parent "001" keeps "001007".
        if (entered.size() > CodeSegmentLength && entered.chopped(CodeSegmentLength) == parentCode)
            return entered;
        // Codes compare as text. With siblings "001001" and "001004", greatest becomes "004" and
        // the result "001005".
        for (int row = 0; row < cachedRows.recordCount(); ++row)
            if (CellText(cachedRows, row, parent) == parentKey && CellText(cachedRows, row, code) > greatest)
                greatest = CellText(cachedRows, row, code);
        greatest = greatest.right(CodeSegmentLength);
    } else {
        // At the top level the first segment of the greatest code overall is used: "002017" gives
        // "002" and the new code "003".
        for (int row = 0; row < cachedRows.recordCount(); ++row)
            greatest = std::max(greatest, CellText(cachedRows, row, code));
        greatest = greatest.left(CodeSegmentLength);
    }
    // A segment that is not a number, or an empty cache, restarts at 001. A segment of 999 gives
    // "1000", since rightJustified pads without cutting.
    bool isNumber = false;
    const int previous = greatest.toInt(&isNumber);
    return parentCode +
        QString::number(isNumber ? previous + 1 : 1).rightJustified(CodeSegmentLength, QLatin1Char('0'));
}

QString TimeRecordCode(const QDateTime &now, const std::function<bool(const QString &)> &taken)
{
    const QString base = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    QString code = base;
    // `taken` is asked once per candidate (base, base-2, base-3 and so on) with no upper bound.
    for (int suffix = 2; taken(code); ++suffix)
        code = base + QLatin1Char('-') + QString::number(suffix);
    return code;
}

bool IsValidRecordCode(const QString &code)
{
    // Characters up to 32 (space and controls) and above 126 (DEL and all non-ASCII) fail. An
    // empty code passes.
    for (const QChar c : code)
        if (c.unicode() < 33 || c.unicode() > 126)
            return false;
    return !code.contains(QStringLiteral(" | ")) && !code.contains(QLatin1Char(','));
}

QString DescendantChosenAsParent(const core::DataSet &cachedRows, const QString &keyColumn, const QString &parentColumn,
                                 const QString &ownKey, const QString &newParent)
{
    const QString start = newParent.trimmed();
    if (start.isEmpty() || start == QLatin1String("0"))
        return {};
    if (start == ownKey)
        return ownKey;
    const int key = Internal::ColumnIndex(cachedRows, keyColumn);
    const int parent = Internal::ColumnIndex(cachedRows, parentColumn);
    QHash<QString, QString> parentOf;
    // Keys repeated in the cache keep the parent of their last row, since insert replaces.
    for (int row = 0; row < cachedRows.recordCount(); ++row)
        parentOf.insert(Internal::CellText(cachedRows, row, key), Internal::CellText(cachedRows, row, parent));
    QSet<QString> visited;
    // Example: own key A, B under A, C under B. Choosing C reads C's parent B, then B's parent A,
    // and returns B. The visited set stops a cycle already in the cache.
    for (QString current = start; parentOf.contains(current) && !visited.contains(current);) {
        visited.insert(current);
        const QString next = parentOf.value(current);
        if (next == ownKey)
            return current;
        if (next.isEmpty() || next == QLatin1String("0"))
            return {};
        current = next;
    }
    return {};
}

}   // namespace masterdata

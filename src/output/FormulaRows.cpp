/*
 * Rewrites the row numbers of A1-style references in formula text and range strings through a
 * mapping the caller gives, leaving columns, "$" markers and all other text as written.
 * MapFormulaRows splits the formula into quoted texts, which are copied verbatim, and the parts
 * between them. In those parts a regular expression finds single references and ranges.
 * parseReference splits each into column, anchor and row, and referenceText rebuilds it after the
 * row is mapped. MapRangeRows applies the same parse and rebuild to each end of a plain range.
 */
#include "output/FormulaRows.h"

#include "output/XlsxParts.h"

#include <QRegularExpression>

namespace output::Internal {
namespace {

struct Reference {
    QString columnPart;   // "$A" or "A"
    int row = 0;
    bool anchored = false;
};

// Accepts a reference only when the whole text matches and the row lies within 1..MaxSheetRows.
// The row anchor is the "$" between the letters and the digits; the column's own "$" stays part of
// columnPart.
bool parseReference(const QString &text, Reference &ref)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\$?[A-Za-z]{1,3})(\\$?)(\\d{1,7})$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    ref.columnPart = match.captured(1);
    ref.anchored = !match.captured(2).isEmpty();
    ref.row = match.captured(3).toInt();
    return ref.row >= 1 && ref.row <= MaxSheetRows;
}

QString referenceText(const Reference &ref)
{
    return ref.columnPart + (ref.anchored ? QStringLiteral("$") : QString()) + QString::number(ref.row);
}

} // namespace

QString MapFormulaRows(const QString &formula, const RowMapping &mapping, int extendRow, int extendTo)
{
    // A reference: letters and digits (with "$"), optionally ":" and a second one; not part of a name, a call or
    // another sheet's reference.
    static const QRegularExpression token(QStringLiteral(
        "(?<![A-Za-z0-9_.!'$])(\\$?[A-Za-z]{1,3}\\$?\\d{1,7})(?::(\\$?[A-Za-z]{1,3}\\$?\\d{1,7}))?(?![A-Za-z0-9_(!])"));
    auto mapSegment = [&](const QString &segment) {
        QString mapped;
        int last = 0;
        auto it = token.globalMatch(segment);
        while (it.hasNext()) {
            const auto match = it.next();
            Reference first, second;
            // An unparsable match is skipped without advancing last, so its text is copied
            // unchanged along with the next piece.
            if (!parseReference(match.captured(1), first))
                continue;
            mapped += segment.mid(last, match.capturedStart() - last);
            if (match.capturedLength(2) > 0 && parseReference(match.captured(2), second)) {
                // Example: with extendRow 5 and extendTo 9, "SUM(A5:A5)" has its first row mapped
                // and its end set straight to 9, giving "A<mapped>:A9"; the end row never passes
                // through the mapping.
                const bool extend = extendRow > 0 && second.row == extendRow && first.row <= extendRow;
                first.row = mapping(first.row, first.anchored);
                second.row = extend ? extendTo : mapping(second.row, second.anchored);
                mapped += referenceText(first) + QLatin1Char(':') + referenceText(second);
            } else {
                first.row = mapping(first.row, first.anchored);
                mapped += referenceText(first);
            }
            last = int(match.capturedEnd());
        }
        return mapped + segment.mid(last);
    };
    QString result;
    const int n = int(formula.size());
    int i = 0;
    while (i < n) {
        if (formula.at(i) == QLatin1Char('"')) {   // a quoted text stays as written ("" inside ends and restarts it)
            // An unclosed quote runs to the end of the formula, and that rest is copied as it is.
            int close = int(formula.indexOf(QLatin1Char('"'), i + 1));
            if (close < 0)
                close = n - 1;
            result += formula.mid(i, close - i + 1);
            i = close + 1;
            continue;
        }
        int quote = int(formula.indexOf(QLatin1Char('"'), i));
        if (quote < 0)
            quote = n;
        result += mapSegment(formula.mid(i, quote - i));
        i = quote;
    }
    return result;
}

QString MapRangeRows(const QString &range, const RowMapping &mapping)
{
    const QStringList ends = range.split(QLatin1Char(':'));
    QStringList mapped;
    for (const QString &end : ends) {
        Reference ref;
        // Any end that is not a reference returns the whole range unmapped. A "$" before the row
        // is kept in the text, but the mapping is always told anchored is false.
        if (!parseReference(end, ref))
            return range;
        ref.row = mapping(ref.row, false);
        mapped.append(referenceText(ref));
    }
    return mapped.join(QLatin1Char(':'));
}

} // namespace output::Internal

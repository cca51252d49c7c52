/*
 * Maps data-type codes to a column kind and size, and converts text into a Value of a given kind.
 * Hand-written Scanner helpers walk the characters of a trimmed string for dates and times.
 * scanDateTime combines them and requires the whole text to be used, and dateFromText,
 * dateTimeFromText and valueFromText build on it.
 */
#include "FieldText.h"

#include <QRegularExpression>

namespace core {

namespace {

// ---- small text scanners for the process formats (hand-written: QDate::fromString is slow on bulk loads)

struct Scanner {
    const QChar *p;
    const QChar *end;
    bool atEnd() const { return p == end; }
    bool take(char c)
    {
        if (p != end && *p == QLatin1Char(c)) { ++p; return true; }
        return false;
    }
    // Reads 1..maxDigits ASCII digits; -1 when there is none.
    int number(int maxDigits, int *count = nullptr)
    {
        // Stops at maxDigits even when more digits follow, so number(2) on "123" returns 12 and
        // leaves "3" unread.
        int value = 0, n = 0;
        while (p != end && n < maxDigits && p->unicode() >= '0' && p->unicode() <= '9') {
            value = value * 10 + (p->unicode() - '0');
            ++p;
            ++n;
        }
        if (count)
            *count = n;
        return n == 0 ? -1 : value;
    }
};

Scanner scannerOf(const QString &trimmed) { return Scanner{trimmed.constData(), trimmed.constData() + trimmed.size()}; }

bool scanDate(Scanner &s, QDate &out)
{
    const QChar *start = s.p;
    int digits = 0;
    // Up to eight digits are read so the compact form can be told from a year: "20240131" gives 8
    // digits, while "2024-01-31" gives 4 and stops at the dash.
    const int first = s.number(8, &digits);
    if (first < 0)
        return false;
    if (digits == 8) {   // compact yyyymmdd
        // For example 20240131 gives year 2024, month 202401 % 100 = 1 and day 31; QDate rejects
        // impossible dates such as month 13.
        out = QDate(first / 10000, first / 100 % 100, first % 100);
        return out.isValid();
    }
    // Five to seven digits are neither a year nor the compact form, so the cursor is rewound and
    // the date fails.
    if (digits > 4) { s.p = start; return false; }
    char sep = 0;
    // The first separator found must also separate month and day, so "2024-01/31" fails.
    for (const char c : {'-', '/', '.'}) {
        if (s.take(c)) {
            sep = c;
            break;
        }
    }
    if (sep == 0)
        return false;
    const int month = s.number(2);
    if (month < 0 || !s.take(sep))
        return false;
    const int day = s.number(2);
    if (day < 0)
        return false;
    out = QDate(first, month, day);
    return out.isValid();
}

bool scanTime(Scanner &s, QTime &out)
{
    const int h = s.number(2);
    if (h < 0 || !s.take(':'))
        return false;
    const int m = s.number(2);
    if (m < 0)
        return false;
    int sec = 0, ms = 0;
    if (s.take(':')) {
        sec = s.number(2);
        if (sec < 0)
            return false;
        if (s.take('.')) {
            int count = 0;
            ms = s.number(3, &count);
            if (ms < 0)
                return false;
            // Pads the fraction to milliseconds: ".5" reads 5 with count 1 and becomes 500.
            for (; count < 3; ++count)
                ms *= 10;
            while (!s.atEnd() && s.p->isDigit())   // finer fractions are dropped
                ++s.p;
        }
    }
    out = QTime(h, m, sec, ms);
    return out.isValid();
}

// A date with an optional time after blanks or "T" (midnight when there is none); the whole text must be used.
bool scanDateTime(const QString &text, QDate &date, QTime &time)
{
    const QString t = text.trimmed();
    Scanner s = scannerOf(t);
    if (!scanDate(s, date))
        return false;
    time = QTime(0, 0);
    if (s.atEnd())
        return true;
    // At least one blank or a "T" must separate date and time; "2024-01-31 T08:00" also passes
    // because the blank is enough.
    const bool blank = s.take(' ');
    while (s.take(' ')) {}
    if (!s.take('T') && !blank)
        return false;
    // Any text left after the time makes the whole conversion fail.
    return scanTime(s, time) && s.atEnd();
}

bool isOneOf(const QString &text, std::initializer_list<const char16_t *> words)
{
    for (const char16_t *word : words) {
        if (text.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

// ---- data-type codes

ColumnType columnTypeOfCode(const QString &code)
{
    // Static, so the patterns compile once; they run on the trimmed, lower-cased code, so
    // "NVARCHAR ( 50 )" matches with captures n, var and 50.
    static const QRegularExpression sizedText(QStringLiteral("^(n?)(var)?char\\s*\\(\\s*(\\d+)\\s*\\)$"));
    static const QRegularExpression decimal(QStringLiteral("^(decimal|numeric)\\s*(\\(\\s*(\\d+)\\s*(,\\s*(\\d+)\\s*)?\\))?$"));
    const QString t = code.trimmed().toLower();
    if (t == u"int" || t == u"integer")
        return {FieldKind::Integer};
    if (t == u"bigint")
        return {FieldKind::LargeInt};
    if (t == u"smallint" || t == u"tinyint")   // tinyint runs to 255: past an 8-bit signed column
        return {FieldKind::SmallInt};
    if (t == u"bit")
        return {FieldKind::Boolean};
    // A bare "decimal" gets 18 digits and scale 0, "numeric(10)" gets scale 0, and "numeric(18,
    // 2)" gets 18 and 2.
    if (const auto m = decimal.match(t); m.hasMatch()) {
        if (m.captured(2).isEmpty())
            return {FieldKind::Bcd, 18, 0};
        return {FieldKind::Bcd, m.captured(3).toInt(), m.captured(5).isEmpty() ? 0 : m.captured(5).toInt()};
    }
    if (t == u"money")
        return {FieldKind::Currency, 19, 4};
    if (t == u"float")
        return {FieldKind::Float};
    if (t == u"real")
        return {FieldKind::Single};
    if (t == u"date")
        return {FieldKind::Date};
    if (t.startsWith(u"datetime") || t == u"smalldatetime")
        return {FieldKind::DateTime};
    if (t == u"time")
        return {FieldKind::Time};
    if (t.contains(u"binary") || t == u"image")
        return {FieldKind::Blob};
    if (const auto m = sizedText.match(t); m.hasMatch()) {
        const bool wide = !m.captured(1).isEmpty(), variable = !m.captured(2).isEmpty();
        // Capture 1 is the n prefix (wide) and capture 2 is var (variable length): "nchar(10)"
        // gives FixedWideChar of size 10, and "varchar(255)" gives String of 255.
        const FieldKind kind = variable ? (wide ? FieldKind::WideString : FieldKind::String)
                                        : (wide ? FieldKind::FixedWideChar : FieldKind::FixedChar);
        return {kind, m.captured(3).toInt()};
    }
    if (t == u"text" || t == u"varchar(max)")
        return {FieldKind::Memo};
    return {FieldKind::WideMemo};   // ntext, nvarchar(max) and codes nobody knows
}

// ---- text -> value

bool boolFromText(const QString &text, bool &out)
{
    const QString t = text.trimmed();
    // The text is trimmed before the case-insensitive match, so " Yes " reads true; out is left
    // untouched on failure.
    if (isOneOf(t, {u"true", u"1", u"yes", u"是"})) {
        out = true;
        return true;
    }
    if (isOneOf(t, {u"false", u"0", u"no", u"否"})) {
        out = false;
        return true;
    }
    return false;
}

QDate dateFromText(const QString &text)
{
    QDate date;
    QTime ignored;
    // The time part is still parsed and must be valid, so "2024-01-31 25:00" gives an invalid
    // date.
    return scanDateTime(text, date, ignored) ? date : QDate();
}

QDateTime dateTimeFromText(const QString &text)
{
    QDate date;
    QTime time;
    return scanDateTime(text, date, time) ? wallClockDateTime(date, time) : QDateTime();
}

QTime timeFromText(const QString &text)
{
    const QString t = text.trimmed();
    Scanner s = scannerOf(t);
    QTime time;
    // Unlike dates, a time must fill the whole text, so "08:00 am" fails.
    if (!scanTime(s, time) || !s.atEnd())
        return QTime();
    return time;
}

bool valueFromText(FieldKind kind, const QString &text, Value &out)
{
    // Only exactly empty text means null; blanks alone reach the kind's parser, and the text kinds
    // store them as they are.
    if (text.isEmpty()) {
        out = Value();
        return true;
    }
    Value converted;
    switch (kind) {
    case FieldKind::SmallInt: case FieldKind::ShortInt: case FieldKind::Integer: case FieldKind::LargeInt: {
        bool ok = false;
        // toLongLong accepts only a sign and digits, so "1,000" and "1.5" fail; coerceValue then
        // fits the 64-bit value to the kind.
        const qint64 v = text.trimmed().toLongLong(&ok);
        if (!ok || !coerceValue(kind, Value(v), converted))   // out of the kind's range
            return false;
        break;
    }
    case FieldKind::Boolean: {
        bool b = false;
        if (!boolFromText(text, b))
            return false;
        converted = b;
        break;
    }
    case FieldKind::Float: case FieldKind::Single: {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        converted = d;
        break;
    }
    case FieldKind::Currency: {
        const auto c = Currency::parse(text);
        if (!c)
            return false;
        converted = *c;
        break;
    }
    case FieldKind::Bcd: {
        const auto t = canonicalDecimalText(text);
        if (!t)
            return false;
        converted = *t;
        break;
    }
    case FieldKind::Date: {
        const QDate d = dateFromText(text);
        if (!d.isValid())
            return false;
        converted = d;
        break;
    }
    case FieldKind::Time: {
        const QTime t = timeFromText(text);
        if (!t.isValid())
            return false;
        converted = t;
        break;
    }
    case FieldKind::DateTime: {
        const QDateTime dt = dateTimeFromText(text);
        if (!dt.isValid())
            return false;
        converted = dt;
        break;
    }
    case FieldKind::Blob:
        // Blob text becomes its Latin-1 bytes, one byte per character, and it is not trimmed.
        converted = text.toLatin1();
        break;
    default:
        converted = text;
        break;
    }
    out = std::move(converted);
    return true;
}

} // namespace core

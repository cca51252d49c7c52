/*
 * Implements a Value's conversions between its storage types, the ordering behind compare and
 * compareNoCase, and coerceValue, which brings a value into the storage a field kind expects. The
 * ordering is total: nulls first, then values of the same storage by their own order, then
 * cross-storage rules for numbers, dates and text, and last the variant index. The to... readers
 * never refuse; unconvertible input gives 0, false, empty text, an invalid date or time, or a
 * default Currency. coerceValue returns false on out-of-range or unconvertible input, so callers
 * can reject the value.
 */
#include "Value.h"

#include "FieldText.h"

#include <cmath>
#include <limits>

namespace core {

namespace {

// Range of each fixed-width integer kind; LargeInt and any non-integer kind accept every qint64.
bool integerInRange(FieldKind kind, qint64 v)
{
    switch (kind) {
    case FieldKind::ShortInt: return v >= -128 && v <= 127;
    case FieldKind::SmallInt: return v >= -32768 && v <= 32767;
    case FieldKind::Integer: return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    default: return true;
    }
}

// Rejects NaN, infinities and anything outside [-2^63, 2^63), whose bound 9.2233720368547758e18 is
// exactly 2^63 as a double. Otherwise it rounds to the nearest integer with halves away from zero,
// so 2.5 gives 3 and -2.5 gives -3.
bool doubleToInt64(double d, qint64 &out)
{
    if (!std::isfinite(d) || d >= 9.2233720368547758e18 || d < -9.2233720368547758e18)
        return false;
    out = std::llround(d);
    return true;
}

// Shortest text that reads back to the same double, e.g. 0.1 as "0.1".
QString doubleText(double d) { return QString::number(d, 'g', QLocale::FloatingPointShortest); }

QString twoDigits(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }

QString dateText(const QDate &d)
{
    if (!d.isValid())
        return QString();
    // The year is zero-padded to four digits, so year 5, March 7 gives "0005-03-07"; an invalid
    // date gives empty text.
    return QString::number(d.year()).rightJustified(4, QLatin1Char('0')) + QLatin1Char('-') + twoDigits(d.month())
        + QLatin1Char('-') + twoDigits(d.day());
}

QString timeText(const QTime &t)
{
    if (!t.isValid())
        return QString();
    // Whole seconds only, with milliseconds dropped; an invalid time gives empty text.
    return twoDigits(t.hour()) + QLatin1Char(':') + twoDigits(t.minute()) + QLatin1Char(':') + twoDigits(t.second());
}

// Rank for ordering values of unrelated storage types (only used when a column mixes them).
int storageRank(const Value::Storage &s) { return int(s.index()); }

// Storages that take part in numeric comparison and numeric coercion: bool, integer, double and
// currency.
bool isNumberStorage(const Value::Storage &s)
{
    return std::holds_alternative<bool>(s) || std::holds_alternative<qint64>(s) || std::holds_alternative<double>(s)
        || std::holds_alternative<Currency>(s);
}

template<typename T> int threeWay(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

int compareDoubles(double a, double b)
{
    // NaN sorts first so that the order stays total.
    const bool an = std::isnan(a), bn = std::isnan(b);
    // Two NaNs compare equal, and a NaN is less than every number.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    return threeWay(a, b);
}

// Exact integer arithmetic is used unless either side is a double; only then are both compared as
// doubles.
int compareNumbers(const Value &a, const Value &b)
{
    const auto &sa = a.storage();
    const auto &sb = b.storage();
    if (std::holds_alternative<Currency>(sa) && std::holds_alternative<Currency>(sb))
        return threeWay(std::get<Currency>(sa), std::get<Currency>(sb));
    if (!std::holds_alternative<double>(sa) && !std::holds_alternative<double>(sb)) {
        // Exact: integers and currencies in units of 1/10000.
        auto scaled = [](const Value::Storage &s) -> __int128 {
            if (auto c = std::get_if<Currency>(&s)) return c->scaled();
            // __int128 keeps an integer times the scale from overflowing: integer 3 against
            // currency 2.5 compares 30000 with 25000, and a bool counts as 0 or 1.
            if (auto i = std::get_if<qint64>(&s)) return __int128(*i) * Currency::Scale;
            return std::get<bool>(s) ? Currency::Scale : 0;
        };
        return threeWay(scaled(sa), scaled(sb));
    }
    return compareDoubles(a.toDouble(), b.toDouble());
}

// Orders by date, then time, reading the fields as written and ignoring each value's time spec; an
// invalid date-time sorts before any valid one.
int compareWallClock(const QDateTime &a, const QDateTime &b)
{
    if (a.isValid() != b.isValid())
        return a.isValid() ? 1 : -1;
    const int byDate = threeWay(a.date(), b.date());
    return byDate != 0 ? byDate : threeWay(a.time(), b.time());
}

int compareTexts(const QString &a, const QString &b, Qt::CaseSensitivity cs)
{
    // Collapses QString::compare's signed result into -1, 0 or 1.
    const int c = a.compare(b, cs);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Returns -1, 0 or 1; cs matters only where texts are compared, including text compared against a
// typed value's text.
int compareValues(const Value &a, const Value &b, Qt::CaseSensitivity cs)
{
    const auto &sa = a.storage();
    const auto &sb = b.storage();
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    // Same storage: texts by cs, doubles with NaN first, bytes bytewise, date-times as wall clock,
    // everything else by its own operator<.
    if (sa.index() == sb.index()) {
        return std::visit([&](const auto &x) -> int {
            using T = std::decay_t<decltype(x)>;
            const T &y = std::get<T>(sb);
            if constexpr (std::is_same_v<T, QString>) return compareTexts(x, y, cs);
            else if constexpr (std::is_same_v<T, double>) return compareDoubles(x, y);
            else if constexpr (std::is_same_v<T, QByteArray>) { const int c = x.compare(y); return c < 0 ? -1 : (c > 0 ? 1 : 0); }
            else if constexpr (std::is_same_v<T, std::monostate>) return 0;
            else if constexpr (std::is_same_v<T, QDateTime>) return compareWallClock(x, y);
            else return threeWay(x, y);
        }, sa);
    }
    if (isNumberStorage(sa) && isNumberStorage(sb))
        return compareNumbers(a, b);
    const bool aDate = std::holds_alternative<QDate>(sa) || std::holds_alternative<QDateTime>(sa);
    const bool bDate = std::holds_alternative<QDate>(sb) || std::holds_alternative<QDateTime>(sb);
    // A date against a date-time compares the date as midnight of that day.
    if (aDate && bDate)
        return compareWallClock(a.toDateTime(), b.toDateTime());
    // Text against a typed value: compare in the typed value's domain when the text converts.
    if (std::holds_alternative<QString>(sa) != std::holds_alternative<QString>(sb)) {
        // Number text tries currency first, then a double, so text "10" against integer 9 is
        // greater, although as plain text "10" sorts before "9".
        const bool textFirst = std::holds_alternative<QString>(sa);
        const Value &typed = textFirst ? b : a;
        const QString &text = std::get<QString>(textFirst ? sa : sb);
        Value converted;
        bool ok = false;
        const auto &st = typed.storage();
        if (isNumberStorage(st)) {
            if (auto c = Currency::parse(text)) { converted = *c; ok = true; }
            else { const double d = text.trimmed().toDouble(&ok); if (ok) converted = d; }
        } else if (std::holds_alternative<QDate>(st) || std::holds_alternative<QDateTime>(st)) {
            const QDateTime dt = dateTimeFromText(text);
            ok = dt.isValid();
            if (ok) converted = dt;
        } else if (std::holds_alternative<QTime>(st)) {
            const QTime t = timeFromText(text);
            ok = t.isValid();
            if (ok) converted = t;
        }
        if (ok) {
            // converted and typed may still differ in storage, e.g. a date-time from text against
            // a QDate, so the call runs through the cross-storage rules again; the sign is flipped
            // when the text was the second argument.
            const int c = compareValues(converted, typed, cs);
            return textFirst ? c : -c;
        }
        // Unconvertible text, or a typed value with no conversion such as bytes, is compared with
        // the typed value's text: "abc" against integer 5 compares "abc" with "5".
        const int c = compareTexts(text, typed.toString(), cs);
        return textFirst ? c : -c;
    }
    // Any other mix, such as bytes against a date, orders by variant index.
    return threeWay(storageRank(sa), storageRank(sb));
}

} // namespace

// ---- public readers

std::optional<QString> canonicalDecimalText(const QString &text)
{
    // Accepts optional whitespace, an optional sign, digits and at most one point followed by
    // digits; exponents and grouping are rejected. " -007.2500 " gives "-7.25", "+.50" gives "0.5"
    // and "-0.0" gives "0", while ".", "1e5" and "" give nullopt.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    QString whole, fraction;
    for (; i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i)
        whole += t[i];
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        for (++i; i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i)
            fraction += t[i];
    }
    if (i != t.size() || (whole.isEmpty() && fraction.isEmpty()))
        return std::nullopt;
    qsizetype lead = 0;
    // Stops one short of the end, so "000" keeps a single "0".
    while (lead < whole.size() - 1 && whole[lead] == QLatin1Char('0'))
        ++lead;
    whole = whole.mid(lead);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString result = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    if (negative && result != QLatin1String("0"))
        result.prepend(QLatin1Char('-'));
    return result;
}

// Date-times are stamped with the UTC spec and used as a zone-free wall clock, so no
// daylight-saving rules apply to them.
QDateTime wallClockDateTime(const QDate &date, const QTime &time) { return QDateTime(date, time, Qt::UTC); }

bool isSupportedDate(const QDate &date)
{
    // Compared as day numbers: asking a date for its year costs a calendar conversion, and packets check every date.
    static const qint64 first = QDate(1, 1, 1).toJulianDay();
    // The range is 0001-01-01 to 9999-12-31, whose years dateText always writes as four digits.
    static const qint64 last = QDate(9999, 12, 31).toJulianDay();
    const qint64 day = date.toJulianDay();
    return date.isValid() && day >= first && day <= last;
}

// ---- Value

bool Value::toBool() const
{
    // Numbers are true when nonzero, text only when boolFromText reads it as true; dates, times,
    // bytes and null are false.
    return std::visit([](const auto &x) -> bool {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return x;
        else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>) return x != 0;
        else if constexpr (std::is_same_v<T, Currency>) return x.scaled() != 0;
        else if constexpr (std::is_same_v<T, QString>) { bool b = false; return boolFromText(x, b) && b; }
        else return false;
    }, m_v);
}

qint64 Value::toInt64() const
{
    return std::visit([](const auto &x) -> qint64 {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return x ? 1 : 0;
        else if constexpr (std::is_same_v<T, qint64>) return x;
        else if constexpr (std::is_same_v<T, double>) { qint64 v = 0; return doubleToInt64(x, v) ? v : 0; }
        else if constexpr (std::is_same_v<T, Currency>) {
            const qint64 half = Currency::Scale / 2;
            // Currency rounds to the nearest integer with halves away from zero: for 2.5, 25000 +
            // 5000 = 30000, and dividing by 10000 gives 3; -2.5 gives -3 the same way.
            return (x.scaled() + (x.scaled() < 0 ? -half : half)) / Currency::Scale;
        } else if constexpr (std::is_same_v<T, QString>) {
            bool ok = false;
            // Integer text is read exactly first; otherwise it is read as a double and rounded
            // like doubleToInt64, so "12.7" gives 13. Unreadable or out-of-range text gives 0.
            const qint64 v = x.trimmed().toLongLong(&ok);
            if (ok) return v;
            qint64 r = 0;
            const double d = x.trimmed().toDouble(&ok);
            return ok && doubleToInt64(d, r) ? r : 0;
        } else return 0;
    }, m_v);
}

double Value::toDouble() const
{
    // Unreadable text and non-numeric storage give 0.0.
    return std::visit([](const auto &x) -> double {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return x ? 1.0 : 0.0;
        else if constexpr (std::is_same_v<T, qint64> || std::is_same_v<T, double>) return double(x);
        else if constexpr (std::is_same_v<T, Currency>) return x.toDouble();
        else if constexpr (std::is_same_v<T, QString>) { bool ok = false; const double d = x.trimmed().toDouble(&ok); return ok ? d : 0.0; }
        else return 0.0;
    }, m_v);
}

Currency Value::toCurrency() const
{
    return std::visit([](const auto &x) -> Currency {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, bool>) return Currency::fromInteger(x ? 1 : 0);
        else if constexpr (std::is_same_v<T, qint64>) {
            const qint64 limit = std::numeric_limits<qint64>::max() / Currency::Scale;
            // An integer whose scaled form would overflow gives a default Currency instead of a
            // wrapped value.
            return x > limit || x < -limit ? Currency() : Currency::fromInteger(x);
        }
        else if constexpr (std::is_same_v<T, double>) return Currency::fromDouble(x);
        else if constexpr (std::is_same_v<T, Currency>) return x;
        else if constexpr (std::is_same_v<T, QString>) return Currency::parse(x).value_or(Currency());
        else return Currency();
    }, m_v);
}

QDate Value::toDate() const
{
    if (auto d = std::get_if<QDate>(&m_v)) return *d;
    if (auto dt = std::get_if<QDateTime>(&m_v)) return dt->date();
    if (auto s = std::get_if<QString>(&m_v)) return dateFromText(*s);
    return QDate();
}

QTime Value::toTime() const
{
    if (auto t = std::get_if<QTime>(&m_v)) return *t;
    if (auto dt = std::get_if<QDateTime>(&m_v)) return dt->time();
    // Text is tried as a time first, then as a date-time whose time part is taken, so full
    // date-time text still yields its time.
    if (auto s = std::get_if<QString>(&m_v)) {
        const QTime t = timeFromText(*s);
        return t.isValid() ? t : dateTimeFromText(*s).time();
    }
    return QTime();
}

QDateTime Value::toDateTime() const
{
    if (auto dt = std::get_if<QDateTime>(&m_v)) return *dt;
    // A date becomes midnight of that day on the wall clock; an invalid date gives an invalid
    // date-time.
    if (auto d = std::get_if<QDate>(&m_v)) return d->isValid() ? wallClockDateTime(*d, QTime(0, 0)) : QDateTime();
    if (auto s = std::get_if<QString>(&m_v)) return dateTimeFromText(*s);
    return QDateTime();
}

QByteArray Value::toBytes() const
{
    if (auto b = std::get_if<QByteArray>(&m_v)) return *b;
    if (auto s = std::get_if<QString>(&m_v)) return s->toUtf8();
    // Other storage gives the UTF-8 of its toString, so integer 42 becomes the bytes "42".
    return toString().toUtf8();
}

QString Value::toString() const
{
    // Bools read "True" or "False"; date-times read "YYYY-MM-DD HH:MM:SS" without milliseconds;
    // bytes are read as Latin-1, one character per byte.
    return std::visit([](const auto &x) -> QString {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) return QString();
        else if constexpr (std::is_same_v<T, bool>) return x ? QStringLiteral("True") : QStringLiteral("False");
        else if constexpr (std::is_same_v<T, qint64>) return QString::number(x);
        else if constexpr (std::is_same_v<T, double>) return doubleText(x);
        else if constexpr (std::is_same_v<T, Currency>) return x.toString();
        else if constexpr (std::is_same_v<T, QString>) return x;
        else if constexpr (std::is_same_v<T, QDate>) return dateText(x);
        else if constexpr (std::is_same_v<T, QTime>) return timeText(x);
        else if constexpr (std::is_same_v<T, QDateTime>) return x.isValid() ? dateText(x.date()) + QLatin1Char(' ') + timeText(x.time()) : QString();
        else return QString::fromLatin1(x);
    }, m_v);
}

int Value::compare(const Value &a, const Value &b) { return compareValues(a, b, Qt::CaseSensitive); }
int Value::compareNoCase(const Value &a, const Value &b) { return compareValues(a, b, Qt::CaseInsensitive); }

// ---- conversions into a kind

bool coerceValue(FieldKind kind, const Value &in, Value &out)
{
    // Returns false when in cannot be brought into kind's storage. Null succeeds as null for every
    // kind, and text for a non-text kind is parsed by valueFromText.
    const auto &s = in.storage();
    if (in.isNull()) {
        out = Value();
        return true;
    }
    if (auto text = std::get_if<QString>(&s); text && !isTextKind(kind))
        return valueFromText(kind, *text, out);
    switch (kind) {
    case FieldKind::SmallInt: case FieldKind::ShortInt: case FieldKind::Integer: case FieldKind::LargeInt: {
        qint64 v = 0;
        if (auto i = std::get_if<qint64>(&s)) v = *i;
        else if (auto b = std::get_if<bool>(&s)) v = *b ? 1 : 0;
        else if (auto d = std::get_if<double>(&s)) { if (!doubleToInt64(*d, v)) return false; }
        else if (std::holds_alternative<Currency>(s)) v = in.toInt64();
        else return false;
        // The range test runs after rounding: 40000 fails for SmallInt, while the double 127.4
        // rounds to 127 and fits a ShortInt.
        if (!integerInRange(kind, v))
            return false;
        out = v;
        return true;
    }
    case FieldKind::Boolean:
        // Any numeric storage converts, true when nonzero; dates, times and bytes are refused.
        if (!isNumberStorage(s))
            return false;
        out = in.toBool();
        return true;
    case FieldKind::Float: case FieldKind::Single:
        if (!isNumberStorage(s))
            return false;
        // Single takes the double unchanged; no narrowing to float happens here.
        out = in.toDouble();
        return true;
    case FieldKind::Currency:
        if (auto i = std::get_if<qint64>(&s)) {
            // Refuses integers whose scaled value would not fit in a qint64.
            if (*i > std::numeric_limits<qint64>::max() / Currency::Scale || *i < std::numeric_limits<qint64>::min() / Currency::Scale)
                return false;
            out = Currency::fromInteger(*i);
            return true;
        }
        if (auto d = std::get_if<double>(&s)) {
            // Doubles must be finite and below 9.2e14 in magnitude, just under the largest value a
            // qint64 scaled by 10000 can hold.
            if (!std::isfinite(*d) || std::fabs(*d) >= 9.2e14)
                return false;
            out = Currency::fromDouble(*d);
            return true;
        }
        if (!isNumberStorage(s))
            return false;
        out = in.toCurrency();
        return true;
    case FieldKind::Bcd:
        if (auto d = std::get_if<double>(&s)) {
            if (!std::isfinite(*d))
                return false;
            // A double goes through its shortest text, so 0.1 reaches the decimal parser as "0.1".
            return valueFromText(kind, doubleText(*d), out);
        }
        if (!isNumberStorage(s))
            return false;
        return valueFromText(kind, in.toString(), out);
    case FieldKind::Date:
        if (!std::holds_alternative<QDate>(s) && !std::holds_alternative<QDateTime>(s))
            return false;
        // A valid date outside years 1 to 9999 is refused; an invalid date or date-time gives a
        // null value.
        if (in.toDate().isValid() && !isSupportedDate(in.toDate()))
            return false;
        out = in.toDate().isValid() ? Value(in.toDate()) : Value();
        return true;
    case FieldKind::Time:
        if (!std::holds_alternative<QTime>(s) && !std::holds_alternative<QDateTime>(s))
            return false;
        // An invalid time gives a null value.
        out = in.toTime().isValid() ? Value(in.toTime()) : Value();
        return true;
    case FieldKind::DateTime:
        if (!std::holds_alternative<QDate>(s) && !std::holds_alternative<QDateTime>(s))
            return false;
        if (in.toDate().isValid() && !isSupportedDate(in.toDate()))
            return false;
        // A date becomes midnight. A date-time with a non-UTC spec keeps its date and time fields
        // and is re-stamped as UTC, so 10:00 stays 10:00 rather than being shifted.
        if (const QDateTime dt = in.toDateTime(); dt.isValid())
            out = dt.timeSpec() == Qt::UTC ? Value(dt) : Value(wallClockDateTime(dt.date(), dt.time()));
        else
            out = Value();
        return true;
    case FieldKind::Blob:
        // Every storage converts, through toBytes.
        out = in.toBytes();
        return true;
    default:
        // Text kinds keep text as is and store any other storage as its toString text.
        if (std::holds_alternative<QString>(s)) out = in;
        else out = in.toString();
        return true;
    }
}

} // namespace core

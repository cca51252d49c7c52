/*
 * Field accessors here read and write the current record through the owning data set, and
 * formatValue turns a value into display text. setText converts text by the field's kind and
 * throws DataSetError when it does not convert; otherwise setValue stores the value and then runs
 * the field's change callback. For numeric values a display pattern such as "#,##0.00" is parsed
 * into a NumberPattern, the value is rounded as decimal text and then padded, trimmed and grouped.
 * Date and time formats have old-style "m"/"n" letters rewritten into Qt's "M"/"m" before Qt
 * formats them.
 */
#include "DataSet.h"

#include <algorithm>

namespace core {

Value Field::value() const { return m_dataSet->currentValue(m_index); }
Value Field::oldValue() const { return m_dataSet->currentOldValue(m_index); }

// The change callback runs only after the data set accepted the value; if setCurrentValue throws,
// it does not run.
void Field::setValue(const Value &v)
{
    m_dataSet->setCurrentValue(*this, v);
    if (m_onChange)
        m_onChange(*this);
}

void Field::setText(const QString &text)
{
    Value v;
    if (!valueFromText(kind(), text, v))
        throw DataSetError(QStringLiteral("\"%1\" is not a valid value for field \"%2\" (%3)").arg(text, name(), fieldKindName(kind())));
    setValue(v);
}

QString Field::displayText() const { return formatValue(value(), kind(), m_displayFormat); }

namespace {

// A number pattern such as "#,##0.00" or "0.####", with any literal text around it.
struct NumberPattern {
    QString prefix, suffix;
    bool grouping = false;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// "$#,##0.00 USD" gives prefix "$", suffix " USD", grouping, one minimum integer digit and exactly
// two decimals; a format without "#" or "0" gives no pattern.
std::optional<NumberPattern> parseNumberPattern(const QString &format)
{
    qsizetype first = -1, last = -1;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('#') || format[i] == QLatin1Char('0')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return std::nullopt;
    // For ".00" the dot becomes part of the body, so the whole part is empty and no integer digit
    // is required.
    if (first > 0 && format[first - 1] == QLatin1Char('.'))   // ".00"
        --first;
    NumberPattern p;
    p.prefix = format.left(first);
    p.suffix = format.mid(last + 1);
    const QString body = format.mid(first, last - first + 1);
    p.grouping = body.contains(QLatin1Char(','));
    const qsizetype dot = body.indexOf(QLatin1Char('.'));
    const QString whole = dot >= 0 ? body.left(dot) : body;
    const QString fraction = dot >= 0 ? body.mid(dot + 1) : QString();
    p.minIntegerDigits = int(whole.count(QLatin1Char('0')));
    p.minDecimals = int(fraction.count(QLatin1Char('0')));
    p.maxDecimals = p.minDecimals + int(fraction.count(QLatin1Char('#')));
    return p;
}

// Rounds a canonical decimal text ("-12.345") to `decimals` places, halves away from zero.
QString roundDecimalText(const QString &text, int decimals)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    QString digits = negative ? text.mid(1) : text;
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString whole = dot >= 0 ? digits.left(dot) : digits;
    QString fraction = dot >= 0 ? digits.mid(dot + 1) : QString();
    if (fraction.size() > decimals) {
        const bool up = fraction[decimals].unicode() >= '5';
        fraction.truncate(decimals);
        if (up) {
            QString all = whole + fraction;
            qsizetype i = all.size() - 1;
            for (; i >= 0; --i) {
                if (all[i] == QLatin1Char('9')) {
                    all[i] = QLatin1Char('0');
                } else {
                    all[i] = QChar(all[i].unicode() + 1);
                    break;
                }
            }
            if (i < 0)
                all.prepend(QLatin1Char('1'));
            whole = all.left(all.size() - decimals);
            fraction = all.right(decimals);
        }
    }
    QString result = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + result : result;
}

// Doubles are first fixed to maxDecimals by QString::number, decimal texts are normalised (an
// unreadable one shows as 0), currency uses its own text and anything else its integer value,
// before the same decimal rounding.
QString formatNumber(const Value &value, const NumberPattern &p)
{
    QString exact;
    const auto &s = value.storage();
    if (auto d = std::get_if<double>(&s))
        exact = QString::number(*d, 'f', p.maxDecimals);
    else if (auto text = std::get_if<QString>(&s))
        exact = canonicalDecimalText(*text).value_or(QStringLiteral("0"));
    else if (auto c = std::get_if<Currency>(&s))
        exact = c->toString();
    else
        exact = QString::number(value.toInt64());
    QString rounded = roundDecimalText(exact, p.maxDecimals);
    bool negative = rounded.startsWith(QLatin1Char('-'));
    if (negative)
        rounded.remove(0, 1);
    const qsizetype dot = rounded.indexOf(QLatin1Char('.'));
    QString whole = dot >= 0 ? rounded.left(dot) : rounded;
    QString fraction = dot >= 0 ? rounded.mid(dot + 1) : QString();
    // Trailing zeros are trimmed down to minDecimals and then padded up to it.
    while (fraction.size() > p.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    while (fraction.size() < p.minDecimals)
        fraction += QLatin1Char('0');
    // With no required integer digit, 0.5 under "#.##" shows as ".5".
    if (whole == QLatin1String("0") && p.minIntegerDigits == 0 && !fraction.isEmpty())
        whole.clear();
    while (whole.size() < p.minIntegerDigits)
        whole.prepend(QLatin1Char('0'));
    if (p.grouping) {
        // Commas are inserted from the right: "1234567" becomes "1234,567" and then "1,234,567".
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, QLatin1Char(','));
    }
    const auto nonZero = [](QChar c) { return c.unicode() >= '1' && c.unicode() <= '9'; };
    if (std::none_of(whole.begin(), whole.end(), nonZero) && std::none_of(fraction.begin(), fraction.end(), nonZero))
        negative = false;   // "-0.00" shows as "0.00"
    QString number = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    if (number.isEmpty())
        number = QStringLiteral("0");
    return p.prefix + (negative ? QStringLiteral("-") : QString()) + number + p.suffix;
}

// Display formats may be written the old way ("yyyy-mm-dd hh:nn:ss": "m" month, "n" minute); Qt wants "M" and "m".
QString qtDateTimePattern(const QString &format)
{
    if (format.contains(QLatin1Char('M')) || !(format.contains(QLatin1Char('m')) || format.contains(QLatin1Char('n'))))
        return format;
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        if (c == QLatin1Char('m')) {
            out += QString(run, afterHour ? QLatin1Char('m') : QLatin1Char('M'));
        } else if (c == QLatin1Char('n')) {
            out += QString(run, QLatin1Char('m'));
        } else {
            out += format.mid(i, run);
        }
        if (c.isLetter())
            afterHour = c == QLatin1Char('h') || c == QLatin1Char('H');
        i += run;
    }
    return out;
}

} // namespace

// A null value shows as empty text; the hidden format masks only numeric values; Booleans and
// numbers whose format is no number pattern fall back to toString; dates and times use the
// translated pattern.
QString formatValue(const Value &value, FieldKind kind, const QString &displayFormat)
{
    if (value.isNull())
        return QString();
    const auto &s = value.storage();
    const bool numeric = isNumericKind(kind) || std::holds_alternative<qint64>(s) || std::holds_alternative<double>(s)
        || std::holds_alternative<Currency>(s);
    if (displayFormat == Field::HiddenNumberFormat && numeric)
        return Field::HiddenNumberFormat;
    if (displayFormat.isEmpty())
        return value.toString();
    if (numeric && !std::holds_alternative<bool>(s)) {
        if (const auto pattern = parseNumberPattern(displayFormat))
            return formatNumber(value, *pattern);
        return value.toString();
    }
    const QString pattern = qtDateTimePattern(displayFormat);
    if (auto d = std::get_if<QDate>(&s))
        return d->toString(pattern);
    if (auto t = std::get_if<QTime>(&s))
        return t->toString(pattern);
    if (auto dt = std::get_if<QDateTime>(&s))
        return dt->toString(pattern);
    return value.toString();
}

} // namespace core

/*
 * Converts Currency values, held as a count of ten-thousandths in a 64-bit integer, to and from
 * doubles and text, and rounds them to whole cents. Parsing and printing work on the unsigned
 * magnitude with the sign kept apart, so the most negative value converts without signed overflow.
 */
#include "Currency.h"

#include <cmath>
#include <limits>

namespace core {

Currency Currency::fromDouble(double value)
{
    // NaN and infinities give zero.
    if (!std::isfinite(value))
        return Currency();
    const double scaled = value * double(Scale);
    // Beyond the 64-bit range the nearest representable value is the limit itself.
    if (scaled >= 9.2e18)
        return fromScaled(std::numeric_limits<qint64>::max());
    if (scaled <= -9.2e18)
        return fromScaled(std::numeric_limits<qint64>::min());
    // Example: 1.23456 scales to about 12345.6, which llround makes 12346, shown as 1.2346.
    return fromScaled(std::llround(scaled));
}

std::optional<Currency> Currency::parse(const QString &text)
{
    // Blanks around the text are ignored. An optional sign, ASCII digits and at most one "." may
    // follow; anything left over rejects the whole text.
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    // Accumulate the magnitude in unsigned 64 bits so that overflow can be seen.
    quint64 units = 0;
    int integerDigits = 0;
    // isDigit alone would accept digits of other scripts, so the check below 128 keeps to ASCII.
    // The overflow test runs before units * 10 + 9 could wrap.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++integerDigits) {
        if (units > (std::numeric_limits<quint64>::max() - 9) / 10)
            return std::nullopt;
        units = units * 10 + quint64(t[i].unicode() - '0');
    }
    quint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            const int digit = t[i].unicode() - '0';
            // Four decimals are kept and the fifth decides the rounding; later digits are ignored.
            // "1.23456" keeps 2345 and rounds up to 1.2346.
            if (fractionDigits < 4)
                fraction = fraction * 10 + quint64(digit);
            else if (fractionDigits == 4)
                roundUp = digit >= 5;   // half away from zero on the magnitude
            ++fractionDigits;
        }
    }
    // Text without any digits, such as "", "+" or ".", is rejected; "5." and ".5" are both
    // accepted.
    if (i != t.size() || (integerDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    // Short fractions are padded to four digits: ".5" gives 5000, that is 0.5.
    for (int k = std::min(fractionDigits, 4); k < 4; ++k)
        fraction *= 10;
    // The negative range reaches one unit further than the positive one.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    // The integer part is checked before multiplying, so the product cannot wrap; the sum with the
    // fraction and the rounding unit is checked after.
    if (units > limit / quint64(Scale))
        return std::nullopt;
    const quint64 magnitude = units * quint64(Scale) + fraction + (roundUp ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    // Negating the unsigned magnitude reaches the minimum value without signed overflow.
    return fromScaled(negative ? qint64(quint64(0) - magnitude) : qint64(magnitude));
}

QString Currency::toString() const
{
    const bool negative = m_scaled < 0;
    // Work on the unsigned magnitude so that the minimum value does not overflow.
    const quint64 magnitude = negative ? quint64(0) - quint64(m_scaled) : quint64(m_scaled);
    // Example: -0.0001 is held as -1, giving magnitude 1, integer part "0" and fraction "0001".
    // 12.5 is held as 125000, giving "12" and "5000", trimmed to "5".
    QString text = QString::number(magnitude / quint64(Scale));
    quint64 fraction = magnitude % quint64(Scale);
    if (fraction != 0) {
        QString digits = QString::number(fraction).rightJustified(4, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return negative ? QLatin1Char('-') + text : text;
}

Currency Currency::roundedToCents() const
{
    // A step of 100 units is one cent. Division truncates toward zero, so the tie test uses the
    // remainder's size. 1.2345 has remainder 45 and becomes 1.23. The tie 1.2350 goes to the even
    // cent 1.24 and 1.2250 to 1.22; -1.2350 has quotient -123, which is odd, so it becomes -1.24.
    constexpr qint64 step = Scale / 100;
    qint64 quotient = m_scaled / step;
    const qint64 remainder = m_scaled % step;   // same sign as m_scaled
    const qint64 twice = 2 * (remainder < 0 ? -remainder : remainder);
    if (twice > step || (twice == step && (quotient % 2 != 0)))
        quotient += m_scaled < 0 ? -1 : 1;
    return fromScaled(quotient * step);
}

} // namespace core

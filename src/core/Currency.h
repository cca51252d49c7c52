#pragma once
// Money with four decimals kept exactly as a scaled 64-bit integer.
#include <QString>
#include <QtGlobal>
#include <compare>
#include <optional>

namespace core {

class Currency final {
public:
    static constexpr qint64 Scale = 10000;

    constexpr Currency() = default;
    static constexpr Currency fromScaled(qint64 scaled) { Currency c; c.m_scaled = scaled; return c; }
    static constexpr Currency fromInteger(qint64 units) { return fromScaled(units * Scale); }
    // Nearest representable value; halves round away from zero.
    static Currency fromDouble(double value);
    // Accepts "-12", "12.3456", "+0.5", " 7 " ("." as decimal separator); more than four decimals round half away from zero.
    static std::optional<Currency> parse(const QString &text);

    constexpr qint64 scaled() const { return m_scaled; }
    double toDouble() const { return double(m_scaled) / Scale; }
    // Shortest exact text: "12.5", "-0.0001", "3".
    QString toString() const;

    // Rounded to two decimals, ties to even (line amounts).
    Currency roundedToCents() const;

    constexpr Currency operator-() const { return fromScaled(-m_scaled); }
    constexpr Currency operator+(Currency o) const { return fromScaled(m_scaled + o.m_scaled); }
    constexpr Currency operator-(Currency o) const { return fromScaled(m_scaled - o.m_scaled); }
    Currency &operator+=(Currency o) { m_scaled += o.m_scaled; return *this; }
    Currency &operator-=(Currency o) { m_scaled -= o.m_scaled; return *this; }
    constexpr auto operator<=>(const Currency &) const = default;

private:
    qint64 m_scaled = 0;
};

} // namespace core

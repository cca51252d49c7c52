/*
 * Checks the core value types against fixed inputs: Currency as an exact amount stored in a qint64
 * scaled by 10000, coerceValue converting a Value into a column kind, Value::compare ordering
 * values whatever their storage, formatValue applying display formats, and date-times kept as
 * wall-clock times. Each test compares against exact scaled integers or exact strings, so any
 * change in parsing or rounding shows at once.
 */
#include "core/Currency.h"
#include "core/Field.h"
#include "core/Value.h"

#include <gtest/gtest.h>

using namespace core;

TEST(Currency, ParsesAndPrintsExactly)
{
    // Each case gives the input text, the expected scaled integer in units of 0.0001 and the
    // canonical print; "-12.5" is -125000 and prints with no trailing zeros.
    struct Case { const char *text; qint64 scaled; const char *printed; };
    // Surrounding spaces, a leading plus and a missing leading zero are accepted. A fifth decimal
    // rounds, so "1.23456" gives 12346, and both qint64 limits parse exactly.
    const Case cases[] = {
        {"12", 120000, "12"},         {"-12.5", -125000, "-12.5"},       {"+0.5", 5000, "0.5"},
        {" 7 ", 70000, "7"},          {"0.0001", 1, "0.0001"},           {"-0.0001", -1, "-0.0001"},
        {"1.23456", 12346, "1.2346"}, {"-1.23455", -12346, "-1.2346"},   {".5", 5000, "0.5"},
        {"922337203685477.5807", std::numeric_limits<qint64>::max(), "922337203685477.5807"},
        {"-922337203685477.5808", std::numeric_limits<qint64>::min(), "-922337203685477.5808"},
    };
    for (const Case &c : cases) {
        const auto v = Currency::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->scaled(), c.scaled) << c.text;
        EXPECT_EQ(v->toString(), QString::fromUtf8(c.printed)) << c.text;
    }
    // Rejected inputs are empty text, letters, two points, exponent notation, a double sign, one
    // unit above the qint64 maximum, and a number far too large for qint64.
    for (const char *bad : {"", "abc", "1.2.3", "1e5", "--1", "922337203685477.5808", "99999999999999999999"})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
    // The minimum is also checked without parsing, because its magnitude has no positive qint64
    // counterpart.
    EXPECT_EQ(Currency::fromScaled(std::numeric_limits<qint64>::min()).toString(), QStringLiteral("-922337203685477.5808"));
}

TEST(Currency, RoundsToCentsHalfToEvenAndFromDoubleHalfAway)
{
    struct Case { qint64 in, out; };
    // Scaled units, where one cent is 100. Half-to-even: 12350 is 123.5 cents and goes to 124,
    // giving 12400, while 12250 is 122.5 and goes to 122. 12251 is above half and rounds up, and
    // negatives mirror positives.
    for (const Case c : {Case{12350, 12400}, Case{12250, 12200}, Case{12251, 12300}, Case{-12350, -12400},
                         Case{-12250, -12200}, Case{12349, 12300}, Case{50, 0}, Case{150, 200}})
        EXPECT_EQ(Currency::fromScaled(c.in).roundedToCents().scaled(), c.out) << c.in;
    // fromDouble rounds the fifth decimal half away from zero, so 0.00005 is half a unit and
    // becomes 1.
    EXPECT_EQ(Currency::fromDouble(1.23455).scaled(), 12346);
    EXPECT_EQ(Currency::fromDouble(-2.5).scaled(), -25000);
    EXPECT_EQ(Currency::fromDouble(0.00005).scaled(), 1);
}

TEST(Value, CoercionIntoKinds)
{
    Value out;
    // An integer 5 becomes 5.0000 (50000), and 12.3456 keeps all four decimals.
    ASSERT_TRUE(coerceValue(FieldKind::Currency, Value(qint64(5)), out));
    EXPECT_EQ(out.toCurrency().scaled(), 50000);
    ASSERT_TRUE(coerceValue(FieldKind::Currency, Value(12.3456), out));
    EXPECT_EQ(out.toCurrency().scaled(), 123456);
    // 2^40 does not fit an Integer column, and a plain number is not accepted as a date.
    EXPECT_FALSE(coerceValue(FieldKind::Integer, Value(qint64(1) << 40), out));
    EXPECT_FALSE(coerceValue(FieldKind::Date, Value(qint64(3)), out));
    ASSERT_TRUE(coerceValue(FieldKind::Boolean, Value(qint64(1)), out));
    EXPECT_EQ(out, Value(true));
    ASSERT_TRUE(coerceValue(FieldKind::String, Value(qint64(7)), out));
    EXPECT_EQ(out, Value(QStringLiteral("7")));
    // A date becomes a date-time at midnight, printed with a space between the date and the time.
    ASSERT_TRUE(coerceValue(FieldKind::DateTime, Value(QDate(2024, 1, 2)), out));
    EXPECT_EQ(out.toString(), QStringLiteral("2024-01-02 00:00:00"));
}

TEST(Value, CompareIsATotalOrderAcrossStorage)
{
    // Null sorts before every value, even a negative one, and equals another null.
    EXPECT_LT(Value::compare(Value(), Value(qint64(-5))), 0);
    EXPECT_EQ(Value::compare(Value(), Value()), 0);
    // Numbers compare by value whatever their storage, so currency 1.9999 is below integer 2.
    EXPECT_EQ(Value::compare(Value(qint64(2)), Value(Currency::fromInteger(2))), 0);
    EXPECT_LT(Value::compare(Value(Currency::fromScaled(19999)), Value(qint64(2))), 0);
    EXPECT_LT(Value::compare(Value(1.5), Value(qint64(2))), 0);
    // Plain comparison is case-sensitive and puts "B" before "a", while compareNoCase ignores
    // case.
    EXPECT_LT(Value::compare(Value("B"), Value("a")), 0);
    EXPECT_EQ(Value::compareNoCase(Value("abc"), Value("ABC")), 0);
    // A date equals midnight of the same day, and it also equals its ISO text.
    EXPECT_EQ(Value::compare(Value(QDate(2024, 1, 1)), Value(QDateTime(QDate(2024, 1, 1), QTime(0, 0)))), 0);
    EXPECT_EQ(Value::compare(Value(QDate(2024, 1, 1)), Value("2024-01-01")), 0);
}

TEST(Format, DisplayFormats)
{
    struct Case { Value value; FieldKind kind; const char *format; const char *shown; };
    // -0.0049 rounds to zero and shows no sign, while -0.005 rounds away to -0.01. The bcd text
    // "9.995" is exact, so it rounds to 10.00. "******" masks any value, and a null shows as empty
    // text.
    const Case cases[] = {
        {Value(Currency::fromScaled(12345678)), FieldKind::Currency, "#,##0.00", "1,234.57"},
        {Value(Currency::fromScaled(-49)), FieldKind::Currency, "0.00", "0.00"},
        {Value(Currency::fromScaled(-50)), FieldKind::Currency, "0.00", "-0.01"},
        {Value(Currency::fromScaled(-12345)), FieldKind::Currency, "0.####", "-1.2345"},
        {Value(2.5), FieldKind::Float, "0.##", "2.5"},
        {Value(qint64(1234567)), FieldKind::Integer, "#,##0", "1,234,567"},
        {Value(QStringLiteral("9.995")), FieldKind::Bcd, "0.00", "10.00"},
        {Value(Currency::fromInteger(5)), FieldKind::Currency, "******", "******"},
        {Value(qint64(5)), FieldKind::Integer, "******", "******"},
        {Value(QDate(2024, 3, 5)), FieldKind::Date, "yyyy-mm-dd", "2024-03-05"},
        {Value(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))), FieldKind::DateTime, "yyyy-mm-dd hh:nn:ss", "2024-03-05 07:08:09"},
        {Value(QDate(2024, 3, 5)), FieldKind::Date, "dd.MM.yyyy", "05.03.2024"},
        {Value(), FieldKind::Currency, "0.00", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatValue(c.value, c.kind, QString::fromUtf8(c.format)), QString::fromUtf8(c.shown)) << c.format;
}

TEST(Value, DateTimesAreWallClockTimes)
{
    // A time that a daylight-saving switch would skip in some zones must stay as written.
    Value stored;
    ASSERT_TRUE(coerceValue(FieldKind::DateTime, Value(QStringLiteral("2026-03-29 02:30:00")), stored));
    EXPECT_EQ(stored.toString(), QStringLiteral("2026-03-29 02:30:00"));
    // The 8-hour offset is dropped and only the written date and time are kept, so a value with a
    // 1-hour offset and the same wall clock compares equal.
    ASSERT_TRUE(coerceValue(FieldKind::DateTime, Value(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 8 * 3600)), stored));
    EXPECT_EQ(stored.toString(), QStringLiteral("2024-05-06 07:08:09"));
    EXPECT_EQ(Value::compare(Value(QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::OffsetFromUTC, 3600)), stored), 0);
    EXPECT_LT(Value::compare(stored, Value(QStringLiteral("2024-05-06 07:08:10"))), 0);
}

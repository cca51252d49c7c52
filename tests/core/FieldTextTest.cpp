/*
 * Checks the text conversions of field values. valueFromText parses user text into a Value for a
 * given FieldKind, and textOfValue renders a Value so that parsing it again gives the same Value.
 * columnTypeOfCode turns a database type code into a kind with size and scale. Each test walks a
 * table of cases and names the offending input in its failure message.
 */
#include "core/FieldText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace core;

TEST(FieldText, TextIntoEachKind)
{
    // back is the expected toString of the parsed value, and it is checked only when ok is true.
    struct Case { FieldKind kind; const char *text; bool ok; const char *back; };
    // Rules the cases pin down: "3.14159" as currency reads back "3.1416", so currency keeps four
    // decimals; "-0.000" as bcd becomes "0" with no sign; dates accept '-', '/', '.' or no
    // separator, trimmed spaces and a trailing time, but not mixed separators; a time without
    // seconds gets ":00"; fractional seconds of a date-time are dropped.
    const Case cases[] = {
        {FieldKind::Integer, "42", true, "42"},        {FieldKind::Integer, "2147483648", false, ""},
        {FieldKind::ShortInt, "-128", true, "-128"},  {FieldKind::ShortInt, "128", false, ""},
        {FieldKind::SmallInt, "32767", true, "32767"}, {FieldKind::SmallInt, "x", false, ""},
        {FieldKind::LargeInt, "-9223372036854775808", true, "-9223372036854775808"},
        {FieldKind::Boolean, "TRUE", true, "True"},    {FieldKind::Boolean, "0", true, "False"}, {FieldKind::Boolean, "maybe", false, ""},
        {FieldKind::Float, "0.1", true, "0.1"},        {FieldKind::Float, "1,5", false, ""},
        {FieldKind::Currency, "3.14159", true, "3.1416"},
        {FieldKind::Bcd, "-007.2500", true, "-7.25"},  {FieldKind::Bcd, "-0.000", true, "0"}, {FieldKind::Bcd, "1.2.", false, ""},
        {FieldKind::Date, "2024-02-29", true, "2024-02-29"}, {FieldKind::Date, "2023-02-29", false, ""},
        {FieldKind::Date, "2024/3/5", true, "2024-03-05"}, {FieldKind::Date, "20240305", true, "2024-03-05"},
        {FieldKind::Date, "2024-03-05 12:00:00", true, "2024-03-05"}, {FieldKind::Date, " 2024.3.5 ", true, "2024-03-05"},
        {FieldKind::Date, "2024.3/5", false, ""}, {FieldKind::Date, "no digits", false, ""},
        {FieldKind::Time, "23:59:59", true, "23:59:59"}, {FieldKind::Time, "24:00:00", false, ""}, {FieldKind::Time, "7:05", true, "07:05:00"},
        {FieldKind::DateTime, "2024-03-05 08:09:10", true, "2024-03-05 08:09:10"},
        {FieldKind::DateTime, "20240305 08:09:10", true, "2024-03-05 08:09:10"},
        {FieldKind::DateTime, "2024-03-05", true, "2024-03-05 00:00:00"}, {FieldKind::DateTime, "2024-03-05 25:00", false, ""},
        {FieldKind::DateTime, "2024/3/5T8:09", true, "2024-03-05 08:09:00"},
        {FieldKind::DateTime, "2024.03.05  08:09:10.5", true, "2024-03-05 08:09:10"},
        {FieldKind::DateTime, "2024-03-0508:09", false, ""},
        {FieldKind::Blob, "ab", true, "ab"}, {FieldKind::WideString, " padded ", true, " padded "},
        {FieldKind::WideString, "砚川", true, "砚川"},
    };
    for (const Case &c : cases) {
        // The output starts as a known text so a failed parse can be shown to leave it unchanged.
        Value v = Value(QStringLiteral("untouched"));
        EXPECT_EQ(valueFromText(c.kind, QString::fromUtf8(c.text), v), c.ok) << fieldKindName(c.kind).toStdString() << " " << c.text;
        if (c.ok)
            EXPECT_EQ(v.toString(), QString::fromUtf8(c.back)) << c.text;
        else
            EXPECT_EQ(v.toString(), QStringLiteral("untouched")) << c.text;
    }
    Value v(1);
    // Empty text is a successful parse to null, even over a value that held 1.
    EXPECT_TRUE(valueFromText(FieldKind::Integer, QString(), v));
    EXPECT_TRUE(v.isNull());
}

TEST(FieldText, EditTextGivesTheValueBack)
{
    // -9007199254740993 is one below -2^53, so it would not survive a trip through a double; 0.1 +
    // 0.2 is not 0.3 as a double and needs its exact text.
    const std::pair<FieldKind, Value> cases[] = {
        {FieldKind::LargeInt, Value(qint64(-9007199254740993))},
        {FieldKind::Boolean, Value(true)},
        {FieldKind::Float, Value(0.1 + 0.2)},
        {FieldKind::Currency, Value(*Currency::parse(QStringLiteral("-12.3456")))},
        {FieldKind::Bcd, Value(QStringLiteral("123456789012345678.25"))},
        {FieldKind::Date, Value(QDate(1, 1, 1))},
        {FieldKind::Time, Value(QTime(23, 59, 59))},
        {FieldKind::DateTime, Value(wallClockDateTime(QDate(2026, 3, 29), QTime(2, 30)))},   // a DST gap somewhere
        {FieldKind::WideMemo, Value(QStringLiteral(" 多行\n文本 "))},
    };
    for (const auto &[kind, value] : cases) {
        Value back;
        // ASSERT stops the case on a failed parse, so back is never compared while still unset.
        ASSERT_TRUE(valueFromText(kind, textOfValue(value), back)) << textOfValue(value).toStdString();
        EXPECT_EQ(back, value) << textOfValue(value).toStdString();
    }
}

TEST(FieldText, DataTypeCodesOfTheMetadata)
{
    struct Case { const char *code; ColumnType type; };
    // Braces that give only a kind leave size and scale at the ColumnType defaults, which the
    // conversion must then return too.
    const Case cases[] = {
        {"int", {FieldKind::Integer}},            {" INTEGER ", {FieldKind::Integer}},
        {"bigint", {FieldKind::LargeInt}},        {"tinyint", {FieldKind::SmallInt}},
        {"bit", {FieldKind::Boolean}},            {"money", {FieldKind::Currency, 19, 4}},
        {"numeric(18, 2)", {FieldKind::Bcd, 18, 2}}, {"decimal(9)", {FieldKind::Bcd, 9, 0}},
        {"numeric", {FieldKind::Bcd, 18, 0}},     {"numeric(x)", {FieldKind::WideMemo}},
        {"float", {FieldKind::Float}},            {"real", {FieldKind::Single}},
        {"date", {FieldKind::Date}},              {"datetime", {FieldKind::DateTime}},
        {"smalldatetime", {FieldKind::DateTime}}, {"time", {FieldKind::Time}},
        {"varchar(255)", {FieldKind::String, 255}}, {"nvarchar(3072)", {FieldKind::WideString, 3072}},
        {"char(2)", {FieldKind::FixedChar, 2}},   {"NCHAR ( 4 )", {FieldKind::FixedWideChar, 4}},
        {"varchar(max)", {FieldKind::Memo}},      {"text", {FieldKind::Memo}},
        {"nvarchar(max)", {FieldKind::WideMemo}}, {"ntext", {FieldKind::WideMemo}},
        {"varbinary(max)", {FieldKind::Blob}},    {"image", {FieldKind::Blob}},
        {"whatever", {FieldKind::WideMemo}},      {"", {FieldKind::WideMemo}},
    };
    for (const Case &c : cases) {
        const ColumnType type = columnTypeOfCode(QString::fromUtf8(c.code));
        EXPECT_EQ(type.kind, c.type.kind) << c.code;
        EXPECT_EQ(type.size, c.type.size) << c.code;
        EXPECT_EQ(type.scale, c.type.scale) << c.code;
    }
    // The NameText constant of DataTypeCodes must map to a bounded wide string.
    EXPECT_EQ(columnTypeOfCode(DataTypeCodes::NameText).kind, FieldKind::WideString);
}

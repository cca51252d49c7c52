/*
 * Tests the helpers that turn data set values and column lists into SQL text. OneRow builds a
 * one-record data set so each literal can be read through field(0). The tests cover literals per
 * field kind, key-value conditions, qualified column lists and join predicates, condition
 * combining, and applying a filter to a data set.
 */
#include "sql/SQLText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace sql;
using core::FieldKind;

namespace {

// One record with one column per kind under test.
std::unique_ptr<core::DataSet> OneRow(const std::vector<std::pair<QString, FieldKind>> &columns,
                                      const std::vector<core::Value> &values)
{
    // Fields must be added before createDataSet. first() positions the cursor so field reads see
    // the appended row.
    auto ds = std::make_unique<core::DataSet>();
    for (const auto &[name, kind] : columns)
        ds->addField(name, kind);
    ds->createDataSet();
    ds->appendRowUnlogged(values);
    ds->first();
    return ds;
}

} // namespace

TEST(SQLText, FieldValueSQLTextByKind)
{
    struct Case { FieldKind kind; core::Value value; const char *literal; };
    // Strings double their apostrophes, and empty dates and blobs become null. Dates and times are
    // quoted, booleans become 1 or 0, and currency is scaled by 10000, so -12500 gives -1.25.
    const Case cases[] = {
        {FieldKind::WideString, core::Value("O'Brien"), "'O''Brien'"},
        {FieldKind::String, core::Value("x' or '1'='1"), "'x'' or ''1''=''1'"},
        {FieldKind::Date, core::Value(), "null"},
        {FieldKind::Date, core::Value(QDate(2026, 3, 1)), "'2026-03-01'"},
        {FieldKind::DateTime, core::Value(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9))), "'2026-03-01 08:05:09'"},
        {FieldKind::Boolean, core::Value(true), "1"},
        {FieldKind::Boolean, core::Value(false), "0"},
        {FieldKind::Integer, core::Value(qint64(42)), "42"},
        {FieldKind::Currency, core::Value(core::Currency::fromScaled(-12500)), "-1.25"},
        {FieldKind::Float, core::Value(2.5), "2.5"},
        {FieldKind::Blob, core::Value(QByteArray("abc")), "null"},
        {FieldKind::Time, core::Value(QTime(13, 0, 0)), "'13:00:00'"},
    };
    for (const Case &c : cases) {
        auto ds = OneRow({{QStringLiteral("F"), c.kind}}, {c.value});
        EXPECT_EQ(FieldValueSQLText(ds->field(0)), QString::fromUtf8(c.literal)) << core::fieldKindName(c.kind).toStdString();
    }
}

TEST(SQLText, KeyValueCondition)
{
    auto ds = OneRow({{QStringLiteral("OrderNo"), FieldKind::Integer}, {QStringLiteral("Code"), FieldKind::String}},
                     {core::Value(qint64(7)), core::Value("A'1")});
    // Each key column is bracketed and joined with " and " after a leading space. An empty list
    // gives an empty string, and an unknown column throws DataSetError.
    EXPECT_EQ(KeyValueCondition(*ds, QStringLiteral("OrderNo")), QStringLiteral(" [OrderNo]=7"));
    EXPECT_EQ(KeyValueCondition(*ds, QStringLiteral("OrderNo,Code")), QStringLiteral(" [OrderNo]=7 and [Code]='A''1'"));
    EXPECT_EQ(KeyValueCondition(*ds, QString()), QString());
    EXPECT_THROW(KeyValueCondition(*ds, QStringLiteral("Missing")), core::DataSetError);
}

TEST(SQLText, ColumnListsAndJoins)
{
    EXPECT_EQ(QualifiedColumnList(QStringLiteral("b"), QStringLiteral("GoodsNo,ColorNo")), QStringLiteral("b.GoodsNo,b.ColorNo"));
    // An empty column list gives an empty string rather than a dangling alias.
    EXPECT_EQ(QualifiedColumnList(QStringLiteral("b"), QString()), QString());
    EXPECT_EQ(JoinOnColumns(QStringLiteral("a"), QStringLiteral("u"), QStringLiteral("GoodsNo,ColorNo")),
              QStringLiteral("a.GoodsNo=u.GoodsNo and a.ColorNo=u.ColorNo"));
}

TEST(SQLText, AddCondition)
{
    struct Case { const char *condition; const char *extra; const char *result; };
    // Both parts are trimmed. An empty extra leaves the condition unchanged, and a non-empty extra
    // is put in parentheses, so " x=1 or y=2 " cannot loosen a=1.
    const Case cases[] = {
        {"", "x=1", "(x=1)"},
        {"a=1", "x=1", "a=1 and (x=1)"},
        {" a=1 ", "   ", "a=1"},
        {"", "", ""},
        {"a=1", " x=1 or y=2 ", "a=1 and (x=1 or y=2)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddCondition(QString::fromUtf8(c.condition), QString::fromUtf8(c.extra)), QString::fromUtf8(c.result))
            << c.condition << " + " << c.extra;
}

TEST(SQLText, SetDataSetFilter)
{
    auto ds = std::make_unique<core::DataSet>();
    ds->addField(QStringLiteral("N"), FieldKind::Integer);
    ds->createDataSet();
    for (int n = 1; n <= 3; ++n)
        ds->appendRowUnlogged({core::Value(qint64(n))});
    // An empty return means success, and the filter reduces three rows to two.
    EXPECT_EQ(SetDataSetFilter(*ds, QStringLiteral("N>=2")), QString());
    EXPECT_TRUE(ds->isFiltered());
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(SetDataSetFilter(*ds, QString()), QString());
    EXPECT_FALSE(ds->isFiltered());
    EXPECT_EQ(ds->recordCount(), 3);
    // A malformed expression returns error text, and the data set is left unfiltered.
    EXPECT_FALSE(SetDataSetFilter(*ds, QStringLiteral("N >>")).isEmpty());
    EXPECT_FALSE(ds->isFiltered());
}

/*
 * Tests the field-value helpers on one-row data sets that each test builds for itself through
 * Editable, so no state passes between tests. It checks text conversion by field kind with its
 * fallback rules, agreement with Field::setText and TextToDateTime, null on empty text, and
 * writing then posting. It also checks setters that keep change handlers from firing, copying
 * values between data sets by name lists, clearing empty values, and the column helpers.
 */
#include "sql/FieldValues.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace sql;
using core::FieldKind;

namespace {

// Builds a data set with one field per column in the given order and creates it. It appends
// exactly one row of default-constructed values without logging and moves onto that row, so
// callers can edit or post fields straight away.
std::unique_ptr<core::DataSet> Editable(const std::vector<std::pair<QString, FieldKind>> &columns)
{
    auto ds = std::make_unique<core::DataSet>();
    for (const auto &[name, kind] : columns)
        ds->addField(name, kind);
    ds->createDataSet();
    // The row vector has one default Value per column; its size must match the field count.
    ds->appendRowUnlogged(std::vector<core::Value>(columns.size()));
    // The helpers under test act on the current row, so the cursor must sit on the only row.
    ds->first();
    return ds;
}

} // namespace

TEST(FieldValues, SetFieldFromTextByKind)
{
    // stored is the expected return of SetFieldFromText and after is asString afterwards. When
    // stored is false, after equals the kind's entry in before, showing that a failed conversion
    // leaves the old value. Non-numeric Integer text stores 0 even without forceZero, while Float
    // needs forceZero to store 0. An overflowing integer fails and keeps 5 even with forceZero.
    struct Case { FieldKind kind; const char *text; bool forceZero; bool stored; const char *after; };
    const Case cases[] = {
        {FieldKind::Integer, "abc", false, true, "0"},
        {FieldKind::Integer, " 12 ", false, true, "12"},
        {FieldKind::Integer, "99999999999", true, false, "5"},   // an integer, but not one that fits
        {FieldKind::Date, "2026.2.3", false, true, "2026-02-03"},
        {FieldKind::DateTime, "2026/2/3T4:05", false, true, "2026-02-03 04:05:00"},
        {FieldKind::SmallInt, "12", false, true, "12"},
        {FieldKind::Float, "abc", false, false, "9"},
        {FieldKind::Float, "abc", true, true, "0"},
        {FieldKind::Currency, "1.5", false, true, "1.5"},
        {FieldKind::Date, "2026-02-03", false, true, "2026-02-03"},
        {FieldKind::Date, "no digits", false, false, "2000-01-01"},
        {FieldKind::Date, "2026-13-45", false, false, "2000-01-01"},
        {FieldKind::DateTime, "2026-02-03 10:11:12", false, true, "2026-02-03 10:11:12"},
        {FieldKind::Time, "25:99", false, false, "01:02:03"},
        {FieldKind::Boolean, "是", false, true, "True"},
        {FieldKind::Boolean, "nope", false, true, "False"},
        {FieldKind::WideString, "文本", false, true, "文本"},
    };
    // The value posted into the field before each case, so an unchanged field can be told apart
    // from a converted one. Every kind used in cases needs an entry here, or at() throws.
    const std::map<FieldKind, core::Value> before = {
        {FieldKind::Integer, core::Value(qint64(5))}, {FieldKind::SmallInt, core::Value(qint64(5))},
        {FieldKind::Float, core::Value(9.0)}, {FieldKind::Currency, core::Value(core::Currency::fromInteger(9))},
        {FieldKind::Date, core::Value(QDate(2000, 1, 1))},
        {FieldKind::DateTime, core::Value(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))},
        {FieldKind::Time, core::Value(QTime(1, 2, 3))}, {FieldKind::Boolean, core::Value(false)},
        {FieldKind::WideString, core::Value("x")},
    };
    // A fresh data set per case keeps one case's edit or read-only state from leaking into the
    // next.
    for (const Case &c : cases) {
        auto ds = Editable({{QStringLiteral("F"), c.kind}});
        core::Field &field = ds->field(0);
        ds->edit();
        // The value is posted and the field made read-only, so the checks below show that
        // SetFieldFromText itself re-enters Edit state and clears read-only, whether or not it
        // converts.
        field.setValue(before.at(c.kind));
        ds->post();
        field.setReadOnly(true);
        // Loose date texts are accepted, for example "2026.2.3" reads as 2026-02-03 and
        // "2026/2/3T4:05" as 2026-02-03 04:05:00.
        EXPECT_EQ(SetFieldFromText(field, QString::fromUtf8(c.text), c.forceZero), c.stored) << c.text;
        EXPECT_EQ(field.asString(), QString::fromUtf8(c.after)) << c.text;
        EXPECT_EQ(ds->state(), core::DataSetState::Edit);
        EXPECT_FALSE(field.isReadOnly());
    }
}

// Each case is written to twin columns, A through the strict Field::setText and B through
// SetFieldFromText. The helper must succeed exactly when setText does not throw, and both must
// leave equal values. "2026-02-30" is an impossible date, so it checks that the two routes still
// agree on whichever outcome it gets.
TEST(FieldValues, TheWrapperAndTheFieldReadTextsAlike)
{
    // What converts for Field::setText converts to the same value here; a date reads as TextToDateTime reads it.
    const std::pair<FieldKind, const char *> cases[] = {
        {FieldKind::DateTime, "2026-02-03 04:05:06"}, {FieldKind::DateTime, "2026.2.3 4:05"},
        {FieldKind::Date, "20260203"}, {FieldKind::Currency, "-1.25"}, {FieldKind::Boolean, "否"},
        {FieldKind::Time, "7:05"}, {FieldKind::DateTime, "2026-02-30"}, {FieldKind::Float, "1e3"},
    };
    for (const auto &[kind, text] : cases) {
        // Two columns of the same kind start from the same default row value, so on failure both
        // stay equal too.
        auto ds = Editable({{QStringLiteral("A"), kind}, {QStringLiteral("B"), kind}});
        ds->edit();
        // strict becomes false only when setText throws DataSetError.
        bool strict = true;
        try {
            ds->field(0).setText(QString::fromUtf8(text));
        } catch (const core::DataSetError &) {
            strict = false;
        }
        const bool lenient = SetFieldFromText(ds->field(1), QString::fromUtf8(text), false);
        EXPECT_EQ(lenient, strict) << text;
        EXPECT_EQ(ds->field(1).value(), ds->field(0).value()) << text;
        // Only DateTime cases are also held against TextToDateTime, and its read value is compared
        // only when the strict write succeeded.
        if (kind == FieldKind::DateTime) {
            QDateTime read;
            EXPECT_EQ(TextToDateTime(QString::fromUtf8(text), read), strict) << text;
            if (strict) {
                EXPECT_EQ(core::Value(read), ds->field(0).value()) << text;
            }
        }
    }
}

// Each field first gets a non-empty value, so the null afterwards comes from the empty text and
// not from the default row.
TEST(FieldValues, EmptyTextStoresNullInAnyKind)
{
    for (FieldKind kind : {FieldKind::Integer, FieldKind::Float, FieldKind::Date, FieldKind::String, FieldKind::Boolean}) {
        auto ds = Editable({{QStringLiteral("F"), kind}});
        ds->edit();
        // Date fields get a date text; the other kinds get "1".
        ds->field(0).setText(kind == FieldKind::Date ? QStringLiteral("2026-01-01") : QStringLiteral("1"));
        EXPECT_TRUE(SetFieldFromText(ds->field(0), QString(), false));
        EXPECT_TRUE(ds->field(0).isNull()) << core::fieldKindName(kind).toStdString();
    }
}

// Starting from Browse, SetFieldFromTextAndPost enters edit, writes and posts. hasChanges is true
// afterwards although the row itself was appended unlogged, so the post is what gets recorded.
TEST(FieldValues, SetFieldFromTextAndPostLeavesBrowseState)
{
    auto ds = Editable({{QStringLiteral("Qty"), FieldKind::Integer}});
    EXPECT_TRUE(SetFieldFromTextAndPost(ds->field(0), QStringLiteral("3")));
    EXPECT_EQ(ds->state(), core::DataSetState::Browse);
    EXPECT_EQ(ds->field(0).asInteger(), 3);
    EXPECT_TRUE(ds->hasChanges());
}

// Every silent write below must leave the counting handler untouched. A silent text write that
// throws must still put the handler back: clear() afterwards fires it exactly once.
TEST(FieldValues, SilentSettersRestoreTheHandlerEvenWhenTheWriteFails)
{
    auto ds = Editable({{QStringLiteral("Amount"), FieldKind::Currency}, {QStringLiteral("When"), FieldKind::DateTime}});
    int calls = 0;
    for (int i = 0; i < 2; ++i)
        ds->field(i).setChangeHandler([&calls](core::Field &) { ++calls; });

    // No edit() is called first; the currency setter enters Edit state on its own.
    SetFieldCurrencySilently(ds->field(0), core::Currency::fromInteger(7));   // also enters edit mode
    EXPECT_EQ(ds->state(), core::DataSetState::Edit);
    SetFieldDateTimeSilently(ds->field(1), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    SetFieldNullSilently(ds->field(0));
    SetFieldTextSilently(ds->field(0), QStringLiteral("2.5"));
    EXPECT_EQ(calls, 0);
    // Currency keeps four decimals in its scaled form: 2.5 × 10000 = 25000.
    EXPECT_EQ(ds->field(0).asCurrency(), core::Currency::fromScaled(25000));

    // "not a date" cannot become a DateTime, so the silent text setter passes on DataSetError
    // instead of returning a flag.
    EXPECT_THROW(SetFieldTextSilently(ds->field(1), QStringLiteral("not a date")), core::DataSetError);
    ASSERT_TRUE(ds->field(1).changeHandler());
    ds->field(1).clear();
    EXPECT_EQ(calls, 1);
}

// Target names are matched ignoring case, so "GoodsNo" finds "goodsno", and a copy puts the target
// into Edit state. A name absent on either side makes the copy return false.
TEST(FieldValues, CopyFieldValues)
{
    auto source = Editable({{QStringLiteral("GoodsNo"), FieldKind::Integer}, {QStringLiteral("Name"), FieldKind::WideString},
                            {QStringLiteral("Price"), FieldKind::Currency}});
    source->edit();
    source->field(0).setValue(qint64(11));
    source->field(1).setValue(QStringLiteral("布"));
    source->field(2).setValue(core::Currency::fromInteger(3));
    source->post();

    auto target = Editable({{QStringLiteral("goodsno"), FieldKind::Integer}, {QStringLiteral("Title"), FieldKind::WideString},
                            {QStringLiteral("Price"), FieldKind::Currency}});
    EXPECT_TRUE(CopyFieldValue(*source, *target, QStringLiteral("GoodsNo")));
    EXPECT_EQ(target->state(), core::DataSetState::Edit);
    EXPECT_EQ(target->field(0).asInteger(), 11);
    EXPECT_FALSE(CopyFieldValue(*source, *target, QStringLiteral("Name")));
    EXPECT_FALSE(CopyFieldValue(*source, *target, QStringLiteral("Missing"), QStringLiteral("Title")));

    // The two lists pair fields by position, so Name goes to Title and Price to Price.
    EXPECT_TRUE(CopyFieldValues(*source, *target, QStringLiteral("Name,Price"), QStringLiteral("Title,Price")));
    EXPECT_EQ(target->field(1).asString(), QStringLiteral("布"));
    // Without a target list the same names are used, and the target has no Name field.
    EXPECT_FALSE(CopyFieldValues(*source, *target, QStringLiteral("Name,Price")));

    auto all = Editable({{QStringLiteral("GoodsNo"), FieldKind::Integer}, {QStringLiteral("Name"), FieldKind::WideString},
                         {QStringLiteral("Other"), FieldKind::Integer}});
    // Copies every same-named field except the listed ones; the exclusion ignores case, so "name"
    // skips Name.
    CopyFieldValuesExcept(*source, *all, QStringLiteral("name"));
    EXPECT_EQ(all->field(0).asInteger(), 11);
    EXPECT_TRUE(all->field(1).isNull());
    // Other has no counterpart in the source, so it stays null.
    CopyAllFieldValues(*source, *all);
    EXPECT_EQ(all->field(1).asString(), QStringLiteral("布"));
    EXPECT_TRUE(all->field(2).isNull());
}

TEST(FieldValues, ClearEmptyDateField)
{
    // Both fields hold empty text, so only the kind decides which one is cleared.
    auto ds = Editable({{QStringLiteral("Note"), FieldKind::WideString}, {QStringLiteral("Code"), FieldKind::String}});
    ds->edit();
    ds->field(0).setValue(QString(""));
    ds->field(1).setValue(QString(""));
    ClearEmptyDateField(ds->field(0));
    ClearEmptyDateField(ds->field(1));
    EXPECT_TRUE(ds->field(0).isNull());
    EXPECT_FALSE(ds->field(1).isNull());   // only dates and wide texts are cleared
}

TEST(FieldValues, ColumnHelpers)
{
    auto ds = Editable({{QStringLiteral("A"), FieldKind::SmallInt}, {QStringLiteral("B"), FieldKind::LargeInt},
                        {QStringLiteral("C"), FieldKind::Float}});
    // Lookup ignores case, both SmallInt and LargeInt count as integer, and an unknown name yields
    // false.
    EXPECT_TRUE(IsIntegerColumn(*ds, QStringLiteral("a")));
    EXPECT_TRUE(IsIntegerColumn(*ds, QStringLiteral("B")));
    EXPECT_FALSE(IsIntegerColumn(*ds, QStringLiteral("C")));
    EXPECT_FALSE(IsIntegerColumn(*ds, QStringLiteral("Z")));
    // Field names are joined with commas in field order.
    EXPECT_EQ(DataSetColumnList(*ds), QStringLiteral("A,B,C"));
}

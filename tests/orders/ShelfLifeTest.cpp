// Production and expiration dates across month ends and leap days, remaining days and the expired flag,
// and the refusal of a date on a line without shelf life.
#include "core/DataSet.h"
#include "orders/ShelfLife.h"

#include <gtest/gtest.h>

namespace {

// Builds a timestamp on a whole hour; with no hour given it is midnight, so most cases compare
// plain days.
QDateTime At(int y, int m, int d, int hour = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hour, 0));
}

// One table row: source says which of the two dates is given, days is the shelf life, and
// production and expiration are the dates expected back.
struct ShelfLifeCase {
    const char *name;
    orders::ShelfLifeSource source;
    QDateTime given;
    int days;
    QDateTime production;
    QDateTime expiration;
};

class ShelfLifeDateTable : public ::testing::TestWithParam<ShelfLifeCase> {};

TEST_P(ShelfLifeDateTable, TheOtherDateIsTheShelfLifeAway)
{
    const ShelfLifeCase &c = GetParam();
    // Today is pinned to a fixed date so the result never depends on the clock; these rows check
    // only the two dates.
    const orders::ShelfLifeDates dates = orders::ComputeShelfLifeDates(c.source, c.given, c.days, QDate(2020, 1, 1));
    ASSERT_TRUE(dates.productionDate && dates.expirationDate);
    EXPECT_EQ(*dates.productionDate, c.production);
    EXPECT_EQ(*dates.expirationDate, c.expiration);
}

using Source = orders::ShelfLifeSource;
// Each row's name becomes its test name, so names must stay unique and use only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShelfLifeDateTable,
    ::testing::Values(
        ShelfLifeCase{"acrossMonthEnd", Source::ProductionDate, At(2024, 1, 31), 1, At(2024, 1, 31), At(2024, 2, 1)},
        ShelfLifeCase{"intoLeapDay", Source::ProductionDate, At(2024, 2, 28), 1, At(2024, 2, 28), At(2024, 2, 29)},
        ShelfLifeCase{"overLeapDay", Source::ProductionDate, At(2024, 2, 28), 2, At(2024, 2, 28), At(2024, 3, 1)},
        ShelfLifeCase{"noLeapDayIn2023", Source::ProductionDate, At(2023, 2, 28), 1, At(2023, 2, 28), At(2023, 3, 1)},
        ShelfLifeCase{"leapDayPlusAYear", Source::ProductionDate, At(2024, 2, 29), 365, At(2024, 2, 29), At(2025, 2, 28)},
        ShelfLifeCase{"acrossYearEnd", Source::ProductionDate, At(2023, 12, 15), 30, At(2023, 12, 15), At(2024, 1, 14)},
        ShelfLifeCase{"timeOfDayKept", Source::ProductionDate, At(2024, 3, 31, 14), 30, At(2024, 3, 31, 14), At(2024, 4, 30, 14)},
        ShelfLifeCase{"backFromMarchFirstLeap", Source::ExpirationDate, At(2024, 3, 1), 1, At(2024, 2, 29), At(2024, 3, 1)},
        ShelfLifeCase{"backFromMarchFirst", Source::ExpirationDate, At(2023, 3, 1), 1, At(2023, 2, 28), At(2023, 3, 1)},
        ShelfLifeCase{"backAcrossYear", Source::ExpirationDate, At(2024, 1, 10), 20, At(2023, 12, 21), At(2024, 1, 10)}),
    [](const ::testing::TestParamInfo<ShelfLifeCase> &info) { return std::string(info.param.name); });

// Remaining days count calendar days from today and ignore the time of day.
TEST(ShelfLifeRemaining, DaysLeftAndExpiredFlag)
{
    const QDate today(2024, 2, 28);
    // The dates are 2024-02-01 plus 30 days, giving 03-02 because February 2024 has 29 days. From
    // 02-28 that leaves 02-29, 03-01 and 03-02, so 3.
    auto dates = orders::ComputeShelfLifeDates(Source::ProductionDate, At(2024, 2, 1), 30, today);   // expires 03-02
    EXPECT_EQ(dates.remainingDays, 3);
    EXPECT_FALSE(dates.expired);

    // The expiration at 23:00 tomorrow is 47 hours away but still counts as 1 day.
    dates = orders::ComputeShelfLifeDates(Source::ExpirationDate, At(2024, 2, 29, 23), 10, today);   // one day left
    EXPECT_EQ(dates.remainingDays, 1);
    EXPECT_FALSE(dates.expired);

    // A count of zero is not reported as 0: the count is left empty and the expired flag is set
    // instead.
    dates = orders::ComputeShelfLifeDates(Source::ExpirationDate, At(2024, 2, 28, 23), 10, today);   // expires today
    EXPECT_FALSE(dates.remainingDays.has_value());
    EXPECT_TRUE(dates.expired);

    dates = orders::ComputeShelfLifeDates(Source::ExpirationDate, At(2024, 1, 1), 10, today);   // long gone
    EXPECT_FALSE(dates.remainingDays.has_value());
    EXPECT_TRUE(dates.expired);
    // DaysUntil keeps the signed gap: 31 days back to 02-01 plus 27 more back to 01-01 gives -58.
    EXPECT_EQ(orders::DaysUntil(today, At(2024, 1, 1)), -58);
}

// A shelf life of zero days or a missing given date leaves every output empty and the flag false.
TEST(ShelfLifeRemaining, NoShelfLifeOrNoDateClearsEverything)
{
    const auto noDays = orders::ComputeShelfLifeDates(Source::ProductionDate, At(2024, 2, 1), 0, QDate(2024, 2, 1));
    EXPECT_FALSE(noDays.productionDate || noDays.expirationDate || noDays.remainingDays || noDays.expired);
    const auto noDate = orders::ComputeShelfLifeDates(Source::ExpirationDate, std::nullopt, 30, QDate(2024, 2, 1));
    EXPECT_FALSE(noDate.productionDate || noDate.expirationDate || noDate.remainingDays || noDate.expired);
}

TEST(ShelfLifeEntry, RefusedWithoutShelfLife)
{
    // An empty message means the entry is accepted; only an enabled line with a positive day count
    // gets one.
    EXPECT_EQ(orders::CheckShelfLifeDateEntry(true, 30), QString());
    EXPECT_TRUE(orders::CheckShelfLifeDateEntry(false, 30).contains(QStringLiteral("启用保质期")));
    // Without days the days message wins, enabled or not.
    EXPECT_TRUE(orders::CheckShelfLifeDateEntry(false, 0).contains(QStringLiteral("保质期（天）")));
    // A negative day count is refused even when shelf life is enabled.
    EXPECT_TRUE(orders::CheckShelfLifeDateEntry(true, -1).contains(QStringLiteral("不允许进行此操作。")));
}

TEST(ShelfLifeOnLines, TheLineColumnsFollowTheChangedDate)
{
    core::DataSet lines;
    lines.addField(QStringLiteral("ShelfLifeDays"), core::FieldKind::Integer);
    lines.addField(QStringLiteral("ProductionDate"), core::FieldKind::DateTime);
    lines.addField(QStringLiteral("ExpirationDate"), core::FieldKind::DateTime);
    lines.addField(QStringLiteral("ShelfLifeRemainingDays"), core::FieldKind::Integer);
    lines.addField(QStringLiteral("ExpirationFlag"), core::FieldKind::Boolean);
    lines.createDataSet();
    lines.append();
    lines.fieldByName(QStringLiteral("ShelfLifeDays")).setValue(29);
    lines.fieldByName(QStringLiteral("ProductionDate")).setValue(At(2024, 2, 1));
    // ApplyShelfLifeDates reads the day count and the source column from the current record, then
    // writes the other date, the remaining days and the flag back. 02-01 plus 29 days gives 03-01,
    // which is 10 days after 02-20.
    ASSERT_TRUE(orders::ApplyShelfLifeDates(lines, Source::ProductionDate, QDate(2024, 2, 20)));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("ExpirationDate")).asDateTime(), At(2024, 3, 1));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("ShelfLifeRemainingDays")).asInteger(), 10);
    EXPECT_FALSE(lines.fieldByName(QStringLiteral("ExpirationFlag")).asBoolean());

    lines.fieldByName(QStringLiteral("ExpirationDate")).setValue(At(2024, 2, 20));
    ASSERT_TRUE(orders::ApplyShelfLifeDates(lines, Source::ExpirationDate, QDate(2024, 2, 20)));
    // 02-20 minus 29 days gives 01-22. Expiring on today leaves the remaining days null and sets
    // the flag.
    EXPECT_EQ(lines.fieldByName(QStringLiteral("ProductionDate")).asDateTime(), At(2024, 1, 22));
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("ShelfLifeRemainingDays")).isNull());
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("ExpirationFlag")).asBoolean());

    lines.fieldByName(QStringLiteral("ExpirationDate")).clear();
    ASSERT_TRUE(orders::ApplyShelfLifeDates(lines, Source::ExpirationDate, QDate(2024, 2, 20)));
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("ProductionDate")).isNull());
    // Clearing the given date clears the flag to null rather than false, on top of the derived
    // date.
    EXPECT_TRUE(lines.fieldByName(QStringLiteral("ExpirationFlag")).isNull());
}

} // namespace

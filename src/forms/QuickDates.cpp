/*
 * Turns a period-box code and a reference day into a start and end date-time covering whole days.
 * QuickPeriods lists the codes with untranslated captions. QuickDateRange computes each range from
 * the day passed in, so a caller can supply the server's date. Every range runs from 00:00:00 on
 * its first day to 23:59:59 on its last.
 */
#include "forms/QuickDates.h"

namespace forms {
namespace {

// Builds the whole-day range by pinning the first day to midnight and the last to one second
// before the next midnight.
DateTimeRange Days(const QDate &first, const QDate &last)
{
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(23, 59, 59))};
}

// dayOfWeek runs 1 (Monday) to 7 (Sunday), so a Sunday moves back 6 days and a Monday stays put.
QDate MondayOf(const QDate &day) { return day.addDays(1 - day.dayOfWeek()); }

} // namespace

const QList<QuickPeriod> &QuickPeriods()
{
    static const QList<QuickPeriod> periods = {
        {QStringLiteral("Today"), QStringLiteral("今天")},      {QStringLiteral("Yesterday"), QStringLiteral("昨天")},
        {QStringLiteral("ThisWeek"), QStringLiteral("本周")},   {QStringLiteral("LastWeek"), QStringLiteral("上周")},
        {QStringLiteral("ThisMonth"), QStringLiteral("本月")},  {QStringLiteral("LastMonth"), QStringLiteral("上月")},
        {QStringLiteral("ThisYear"), QStringLiteral("本年")},   {QStringLiteral("LastYear"), QStringLiteral("上年")},
    };
    return periods;
}

bool QuickDateRange(const QString &code, const QDate &today, DateTimeRange &range)
{
    // Month ranges start from the first of the month. ThisMonth ends one day before the first of
    // the next month, which covers 28 to 31 days. LastMonth ends the day before this month starts.
    const QDate monthStart(today.year(), today.month(), 1);
    if (code == QLatin1String("Today"))
        range = Days(today, today);
    else if (code == QLatin1String("Yesterday"))
        range = Days(today.addDays(-1), today.addDays(-1));
    else if (code == QLatin1String("ThisWeek"))
        range = Days(MondayOf(today), MondayOf(today).addDays(6));
    else if (code == QLatin1String("LastWeek"))
        range = Days(MondayOf(today.addDays(-7)), MondayOf(today.addDays(-7)).addDays(6));
    else if (code == QLatin1String("ThisMonth"))
        range = Days(monthStart, monthStart.addMonths(1).addDays(-1));
    else if (code == QLatin1String("LastMonth"))
        range = Days(monthStart.addMonths(-1), monthStart.addDays(-1));
    else if (code == QLatin1String("ThisYear"))
        range = Days(QDate(today.year(), 1, 1), QDate(today.year(), 12, 31));
    else if (code == QLatin1String("LastYear"))
        range = Days(QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31));
    else
        return false;
    // Reached only for a known code; an unknown code returns false and leaves `range` untouched.
    return true;
}

} // namespace forms

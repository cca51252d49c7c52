#pragma once
// The quick date ranges of a period box ("Today", "LastMonth", ...): from the server's date to a start at
// 00:00:00 and an end at 23:59:59. Weeks run Monday to Sunday.
#include <QDateTime>
#include <QList>
#include <QString>

namespace forms {

struct QuickPeriod {
    QString code;   // the key of the period box
    QString text;   // shown translated
};
// The periods in the order the period box lists them.
const QList<QuickPeriod> &QuickPeriods();

struct DateTimeRange {
    QDateTime start;
    QDateTime end;
};
// The range of a period for a day; false for an unknown code.
bool QuickDateRange(const QString &code, const QDate &today, DateTimeRange &range);

} // namespace forms

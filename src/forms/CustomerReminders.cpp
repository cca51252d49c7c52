/*
 * Computes the two customer reminders over a data set's rows by index: birthdays by month and day
 * with a leap-day rule, and next contacts that are past due and not finished. CountBirthdays walks
 * every row, rewrites the birthday flag only where it disagrees, then restores the current record
 * and folds the flag writes into the change log when nothing was pending before.
 */
#include "forms/CustomerReminders.h"

#include "core/DataSet.h"

namespace forms {

bool IsBirthdayToday(const QDate &birthDate, const QDate &today)
{
    if (!birthDate.isValid() || !today.isValid())
        return false;
    if (birthDate.month() == today.month() && birthDate.day() == today.day())
        return true;
    const bool leapDayBirthday = birthDate.month() == 2 && birthDate.day() == 29;
    // Example: born 2000-02-29 counts on 2023-02-28, a year without 29 February; in 2024 the 28th
    // gives false and the exact match above takes the 29th.
    return leapDayBirthday && !QDate::isLeapYear(today.year()) && today.month() == 2 && today.day() == 28;
}

int CountBirthdays(core::DataSet &customers, const QDate &today)
{
    if (!customers.isActive())
        return 0;
    const core::Field *birthDate = customers.findField(QStringLiteral("BirthDate"));
    if (!birthDate)
        return 0;
    core::Field *flag = customers.findField(QStringLiteral("IsBirthDate"));
    // The flag is a display aid, not a change to send: keep the change log as it was.
    const bool hadChanges = customers.hasChanges();
    const core::Bookmark current = customers.bookmark();
    int count = 0;
    for (int r = 0; r < customers.recordCount(); ++r) {
        const bool isToday = IsBirthdayToday(customers.valueAt(r, birthDate->index()).toDate(), today);
        count += isToday ? 1 : 0;
        // Rows whose flag already matches are skipped, so a data set with correct flags is never
        // put into edit mode.
        if (!flag || customers.valueAt(r, flag->index()).toBool() == isToday)
            continue;
        // A list shows the flag read-only; it is written here all the same.
        const bool readOnly = flag->isReadOnly();
        flag->setReadOnly(false);
        // setRecNo counts records from 1 while the loop index counts from 0.
        customers.setRecNo(r + 1);
        customers.edit();
        flag->setValue(isToday);
        customers.post();
        flag->setReadOnly(readOnly);
    }
    // Merged only when nothing was pending before, so changes that were already waiting to be sent
    // stay as they were.
    if (flag && !hadChanges && customers.hasChanges())
        customers.mergeChangeLog();
    // A zero bookmark is taken as no record to return to.
    if (current != 0)
        customers.gotoBookmark(current);
    return count;
}

bool IsContactOverdue(const core::DataSet &contacts, int row, const QDateTime &now)
{
    const core::Field *next = contacts.findField(QStringLiteral("NextContactDatetime"));
    if (!next)
        return false;
    const core::Value when = contacts.valueAt(row, next->index());
    // A null time, or one at or after `now`, is not overdue: the test is strictly before.
    if (when.isNull() || !(when.toDateTime() < now))
        return false;
    const core::Field *finished = contacts.findField(QStringLiteral("NextContactFinishFlag"));
    // Without a finish-flag column every past contact counts as overdue.
    return !finished || !contacts.valueAt(row, finished->index()).toBool();
}

int CountOverdueContacts(const core::DataSet &contacts, const QDateTime &now)
{
    if (!contacts.isActive())
        return 0;
    int count = 0;
    for (int r = 0; r < contacts.recordCount(); ++r)
        count += IsContactOverdue(contacts, r, now) ? 1 : 0;
    return count;
}

} // namespace forms

#pragma once
// The two reminders about customers, one rule each for the lists that colour them and the map badges that
// count them: a birthday today, and a next contact that is overdue.
#include <QDate>
#include <QDateTime>

namespace core {
class DataSet;
}

namespace forms {

// A birthday counts today; a 29 February birthday counts on 28 February in a year without 29 February.
bool IsBirthdayToday(const QDate &birthDate, const QDate &today);
// Customers whose "BirthDate" is today; sets "IsBirthDate" of every row when the field exists (no change to
// send: the change log stays as it was).
int CountBirthdays(core::DataSet &customers, const QDate &today);

// A contact row with "NextContactDatetime" set, before `now`, and "NextContactFinishFlag" not ticked.
bool IsContactOverdue(const core::DataSet &contacts, int row, const QDateTime &now);
int CountOverdueContacts(const core::DataSet &contacts, const QDateTime &now);

} // namespace forms

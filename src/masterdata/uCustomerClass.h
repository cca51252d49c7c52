#pragma once
// Customers' reminders as the customer windows and maps ask for them: birthdays today (by month and day;
// 29 February falls on 28 February in years without it) and next contacts overdue.
#include "core/DataSet.h"

#include <QDate>

namespace forms {
struct FormEnvironment;
}

namespace masterdata {

class TCustomerClass final {
public:
    static bool IsBirthDate(const QDate &birthDate, const QDate &today);
    // Sets IsBirthDate (when the data set has it) of every row from its BirthDate; the number of birthdays.
    static int CalcIsBirthDate(core::DataSet &dts, const QDate &today = QDate::currentDate());
    // Over the customers' and the contacts' caches, by the environment's clock.
    static int GetIsBirthDateCount(const forms::FormEnvironment &env);
    static int GetUnFinishedContactCount(const forms::FormEnvironment &env);
};

} // namespace masterdata

#pragma once
// Customers' birthdays: who has one today (by month and day; 29 February falls on 28 February in years
// without it).
#include "core/DataSet.h"

#include <QDate>

namespace masterdata {

class TCustomerClass final {
public:
    static bool IsBirthDate(const QDate &birthDate, const QDate &today);
    // Sets IsBirthDate (when the data set has it) of every row from its BirthDate; the number of birthdays.
    static int CalcIsBirthDate(core::DataSet &dts, const QDate &today = QDate::currentDate());
};

} // namespace masterdata

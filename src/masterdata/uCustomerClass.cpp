#include "masterdata/uCustomerClass.h"

namespace masterdata {

bool TCustomerClass::IsBirthDate(const QDate &birthDate, const QDate &today)
{
    if (!birthDate.isValid() || !today.isValid())
        return false;
    int day = birthDate.day();
    // A day the month lacks this year (29 February) is kept on the month's last day.
    const int lastDay = QDate(today.year(), birthDate.month(), 1).daysInMonth();
    day = std::min(day, lastDay);
    return birthDate.month() == today.month() && day == today.day();
}

int TCustomerClass::CalcIsBirthDate(core::DataSet &dts, const QDate &today)
{
    const core::Field *birth = dts.findField(QStringLiteral("BirthDate"));
    if (!birth || !dts.isActive())
        return 0;
    core::Field *flag = dts.findField(QStringLiteral("IsBirthDate"));
    int count = 0;
    const core::Bookmark at = dts.bookmark();
    for (dts.first(); !dts.eof(); dts.next()) {
        const bool birthday = IsBirthDate(birth->value().toDate(), today);
        count += birthday ? 1 : 0;
        if (flag && flag->asBoolean() != birthday) {
            dts.edit();
            flag->setValue(core::Value(birthday));
            dts.post();
        }
    }
    dts.gotoBookmark(at);
    return count;
}

} // namespace masterdata

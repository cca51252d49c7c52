/*
 * Thin static wrappers around the forms helpers for the birthday test and count. The two counts
 * load the customer and contact caches by module code and return 0 when a cache is unavailable.
 * They use the environment's clock, not the default local date.
 */
#include "masterdata/uCustomerClass.h"

#include "forms/BaseDataAccess.h"
#include "forms/CustomerReminders.h"
#include "forms/FormEnvironment.h"

namespace masterdata {

bool TCustomerClass::IsBirthDate(const QDate &birthDate, const QDate &today)
{
    return forms::IsBirthdayToday(birthDate, today);
}

int TCustomerClass::CalcIsBirthDate(core::DataSet &dts, const QDate &today)
{
    return forms::CountBirthdays(dts, today);
}

int TCustomerClass::GetIsBirthDateCount(const forms::FormEnvironment &env)
{
    core::DataSet *customers = forms::CachedBaseData(env, QStringLiteral("frmCustomer"), true);
    return customers ? CalcIsBirthDate(*customers, env.now().date()) : 0;
}

int TCustomerClass::GetUnFinishedContactCount(const forms::FormEnvironment &env)
{
    const core::DataSet *contacts = forms::CachedBaseData(env, QStringLiteral("frmCustomerContact"), true);
    return contacts ? forms::CountOverdueContacts(*contacts, env.now()) : 0;
}

} // namespace masterdata

#pragma once
// The figures a salary document takes per employee for one business month: the employee's basic salary,
// social insurance and housing fund, the sales commission (commission rate percent of what the employee
// sold in the month: audited sales and retail less their returns) and the piece-work and time-sheet pay of
// the month's audited sheets.
#include "data/ModuleCatalogue.h"
#include "store/Store.h"

#include <QByteArray>

namespace appserver::planning {

class SalaryAmounts final {
public:
    SalaryAmounts(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // One row per employee not stopped: EmployeeNo, BasicSalaryAmount, SaleWageAmount, PieceWageAmount,
    // HourlyWageAmount, SocialInsuranceAmount, PublicAccumulationFundAmount. Throws std::runtime_error for
    // a month out of range.
    QByteArray amounts(int year, int month);

private:
    // Summed amounts per employee of a module's audited lines in [from, to).
    QHash<qint64, double> linesByEmployee(const QString &moduleCode, const QString &employeeColumn, bool employeeOnHead,
                                          const QString &from, const QString &to);

    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver::planning

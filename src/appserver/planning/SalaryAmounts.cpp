/*
 * Builds one business month's salary figures per employee and returns them as a rows packet.
 * amounts checks the month and turns it into a half-open date range, then calls linesByEmployee
 * six times: four sales and return modules give what each employee sold, and two sheet modules
 * give piece-work and time pay. Those sums are looked up while walking the employees that are not
 * stopped, in EmployeeNo order, next to each employee's own stored figures. The code only reads
 * the store.
 */
#include "SalaryAmounts.h"

#include "PlanningTables.h"
#include "data/RowsPacket.h"

#include <QDate>
#include <cmath>

namespace appserver::planning {

QHash<qint64, double> SalaryAmounts::linesByEmployee(const QString &moduleCode, const QString &employeeColumn, bool employeeOnHead,
                                                     const QString &from, const QString &to)
{
    const QString head = moduleTable(m_catalogue, moduleCode);
    const QString lines = moduleTable(m_catalogue, moduleCode, 2);
    // Sales and retail documents carry the employee on the head (alias a), while the work sheets
    // carry it per line (alias b). The flag picks which alias qualifies the column.
    const QString employee = (employeeOnHead ? QStringLiteral("a.") : QStringLiteral("b.")) + quoted(employeeColumn);
    QHash<qint64, double> sums;
    // The dates are bound as parameters, and the range is half-open. Only audited heads count, so
    // an unaudited document adds nothing.
    const auto rows = m_store.select(QStringLiteral("SELECT %1, sum(b.\"Amount\") FROM %2 a INNER JOIN %3 b ON a.\"OrderNo\" = b.\"OrderNo\" "
                                                    "WHERE a.\"AuditFlag\" = 1 AND a.\"OrderDate\" >= %4 AND a.\"OrderDate\" < %5 GROUP BY %1")
                                         .arg(employee, quoted(head), quoted(lines), m_store.placeholder(1), m_store.placeholder(2)),
                                     {core::Value(from), core::Value(to)});
    for (const auto &row : rows.rows)
        sums[row[0].toInt64()] += row[1].toDouble();
    return sums;
}

QByteArray SalaryAmounts::amounts(int year, int month)
{
    const QDate first(year, month, 1);
    // QDate rejects month 0 or 13, and the year bounds narrow what it would otherwise accept.
    // Example: 2024, 2 gives from "2024-02-01" and to "2024-03-01". For December, addMonths rolls
    // the end into the next year's January.
    if (!first.isValid() || year < 1900 || year > 9999)
        throw std::runtime_error(QStringLiteral("%1-%2 is not a business month").arg(year).arg(month).toStdString());
    const QString from = first.toString(Qt::ISODate);
    const QString to = first.addMonths(1).toString(Qt::ISODate);

    QHash<qint64, double> sold;
    // The sign folds returns in, so sold = sales + retail - sales returns - retail returns per
    // employee.
    for (const auto &[code, sign] : {std::pair{"frmSaleOrder", 1}, {"frmRetailOrder", 1}, {"frmSaleReturnOrder", -1}, {"frmRetailReturnOrder", -1}}) {
        const auto sums = linesByEmployee(QString::fromLatin1(code), QStringLiteral("EmployeeNo"), true, from, to);
        for (auto it = sums.cbegin(); it != sums.cend(); ++it)
            sold[it.key()] += sign * it.value();
    }
    const auto pieces = linesByEmployee(QStringLiteral("frmEmployeeManufactureProcessOrder"), QStringLiteral("ManufactureProcessEmployeeNo"), false, from, to);
    const auto hours = linesByEmployee(QStringLiteral("frmEmployeeManufactureDurationOrder"), QStringLiteral("ManufactureEmployeeNo"), false, from, to);

    store::QueryRows result;
    result.columns = {QStringLiteral("EmployeeNo"), QStringLiteral("BasicSalaryAmount"), QStringLiteral("SaleWageAmount"), QStringLiteral("PieceWageAmount"),
                      QStringLiteral("HourlyWageAmount"), QStringLiteral("SocialInsuranceAmount"), QStringLiteral("PublicAccumulationFundAmount")};
    const auto employees = m_store.select(
        QStringLiteral("SELECT \"EmployeeNo\", \"BasicSalaryAmount\", \"SaleCommissionRate\", \"SocialInsuranceAmount\", \"PublicAccumulationFundAmount\" "
                       "FROM %1 WHERE coalesce(\"StopFlag\", 0) = 0 ORDER BY \"EmployeeNo\"")
            .arg(quoted(moduleTable(m_catalogue, QStringLiteral("frmEmployee")))));
    // Rounds to four decimal places: 1.23456 * 10000 = 12345.6, which rounds to 12346 and becomes
    // 1.2346.
    const auto money = [](double v) { return std::round(v * 10000) / 10000; };
    for (const auto &row : employees.rows) {
        const qint64 employee = row[0].toInt64();
        // The commission is sold × rate / 100, for example 5000 sold at rate 3 gives 150.
        // QHash::value returns 0 for an employee with no sales or sheets. Sums that belong to
        // stopped employees are dropped, because only rows of the employee query are emitted.
        result.rows.push_back({employee, money(row[1].toDouble()), money(sold.value(employee) * row[2].toDouble() / 100), money(pieces.value(employee)),
                               money(hours.value(employee)), money(row[3].toDouble()), money(row[4].toDouble())});
    }
    return rowsToPacket(result);
}

} // namespace appserver::planning

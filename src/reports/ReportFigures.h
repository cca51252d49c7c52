#pragma once
// What the report window computes from the rows the server sent, apart from any widget: percentages of a
// column, the points of a chart, the shown search time, the grid columns of a grouping, the module a row
// jumps to, and the rules of the special reports (expiry colouring, the salary formula).
#include <QColor>
#include <QString>
#include <QStringList>
#include <vector>

namespace core {
class DataSet;
}
namespace metadata {
class ModuleStores;
struct TModuleFieldClass;
}

namespace reports {

// Fills X + "Percentage" with X * 100 / total of X for every field X of the list that the data has with its
// percentage column; a zero total leaves the column as it is. Returns the percentage columns filled. The
// current record is kept.
QStringList CalculatePercentage(core::DataSet &rows, const QStringList &summedFields);

// One point of a chart: a label and its value; rows with the same label add up.
struct ChartPoint {
    QString label;
    double value = 0;
};
// The points of `valueField` labelled by `labelField`, in first-seen order; past maxPoints the smallest are
// added up under `restLabel`, so a chart stays readable however many rows there are.
std::vector<ChartPoint> ChartPoints(const core::DataSet &rows, const QString &labelField, const QString &valueField,
                                    int maxPoints, const QString &restLabel);

// Seconds with up to three decimals and "s": 1250 ms -> "1.25s".
QString SearchTimeText(qint64 milliseconds);

// The fields shown for a group-by list (widened by the grouping closure): a field is shown when it is in the
// list and visible, or out of it and summed. Without a list every field shows as its VisibleFlag says.
bool GroupedColumnVisible(const metadata::TModuleFieldClass &field, const QStringList &widenedGroupBy, bool canViewFinance);

// The module a row of a report jumps to (0: none): the row's ModuleNo; else the module named by the selected
// column "ModuleName<N>" / "PaymentModuleName<N>" through the row's "ModuleNo<N>"; else the column's source
// module.
int SourceModuleOfRow(const core::DataSet &rows, const QString &selectedField, int selectedFieldSourceModuleNo);

// Production-date report: red when nothing of the shelf life is left, fuchsia within the warning margin
// (1 day for a shelf life up to 10 days, 3 days above 30, else 2); invalid otherwise.
QColor ExpiryColour(int shelfLifeDays, int remainingDays);

// The salary line: pre-tax = basic + sales + piece + hourly - social insurance - housing fund + subsidy +
// bonus + other - deductions; tax = pre-tax * rate / 100; paid = pre-tax - tax (4 decimals).
struct SalaryLine {
    double basic = 0, sale = 0, piece = 0, hourly = 0, socialInsurance = 0, housingFund = 0, subsidy = 0, bonus = 0,
           other = 0, deduction = 0, taxRate = 0;
};
struct SalaryFigures {
    double preTax = 0, tax = 0, paid = 0;
};
SalaryFigures SalaryOf(const SalaryLine &line);

// Unpaid-payment reports: the rows are child documents paying off parent documents, and the server gives
// each row its parent's whole finished (paid) amount. Spread over the parent's rows in order, each row takes
// what it still needs (amount less its own payment) while the parent's amount lasts; a row it does not
// cover keeps the rest as unfinished, and what the parent paid beyond its rows lands on its last row as a
// negative unfinished amount.
struct ParentFinishRow {
    QString parentKey;   // empty: a row of no parent, a group of its own
    double finished = 0, paid = 0, amount = 0;
    // results
    bool unfinishedNull = true;
    double unfinished = 0;
};
// `rows` in parent order; finished and unfinished are rewritten.
void SpreadParentFinishAmount(std::vector<ParentFinishRow> &rows);

struct ParentFinishFields {
    QString parentKey, finished, paid, amount, unfinished;
};
// The same on a report's rows (sorted by the parent key while spreading, by OrderNo afterwards). False
// when the data lacks one of the fields.
bool AllocateParentFinishAmount(core::DataSet &rows, const ParentFinishFields &fields);

} // namespace reports

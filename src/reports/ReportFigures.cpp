/*
 * Computations on the rows of a report, apart from any widget. Some read a DataSet without moving
 * its cursor (ChartPoints, GroupedColumnVisible, SourceModuleOfRow). Others rewrite columns in
 * place, with controls disabled and the change log merged afterwards (CalculatePercentage,
 * AllocateParentFinishAmount). The parent-payment allocation is split in two:
 * SpreadParentFinishAmount does the arithmetic on plain structs, and AllocateParentFinishAmount
 * sorts the data set, copies each row into a struct, spreads the amounts and writes them back by
 * bookmark. fixed4 rounds every stored result to four decimals.
 */
#include "ReportFigures.h"

#include "core/DataSet.h"
#include "core/FieldKind.h"
#include "metadata/ModuleStores.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace reports {

namespace {

// 12.345678 -> 123456.78 -> 123457 -> 12.3457.
double fixed4(double v) { return std::round(v * 10000) / 10000; }

// The number after a prefix of up to 8 digits ("ModuleName12" -> 12); 0 when there is none.
int numberAfter(const QString &field, const QString &prefix)
{
    if (!field.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    bool ok = false;
    // At most 8 characters after the prefix, and the whole of them must parse: "ModuleName12"
    // gives 12, "ModuleName12x" gives 0.
    const int n = field.mid(prefix.size(), 8).toInt(&ok);
    return ok ? n : 0;
}

} // namespace

QStringList CalculatePercentage(core::DataSet &rows, const QStringList &summedFields)
{
    QStringList filled;
    // recNo counts from 1, and the position is restored only when there was a current record.
    const int current = rows.recNo();
    for (const QString &name : summedFields) {
        const core::Field *value = rows.findField(name);
        const core::Field *percentage = rows.findField(name + QStringLiteral("Percentage"));
        if (!value || !percentage)
            continue;
        double total = 0;
        for (int row = 0; row < rows.recordCount(); ++row)
            total += rows.valueAt(row, value->index()).toDouble();
        // A zero total is skipped to avoid dividing by zero; the column is left untouched and left
        // out of the returned list. With values 30 and 90, the total is 120 and the percentages
        // are 25 and 75.
        if (total == 0)
            continue;
        rows.disableControls();
        for (rows.first(); !rows.eof(); rows.next()) {
            rows.edit();
            rows.fieldByName(percentage->name()).setValue(fixed4(rows.fieldByName(name).value().toDouble() * 100 / total));
            rows.post();
        }
        rows.mergeChangeLog();
        rows.enableControls();
        filled << percentage->name();
    }
    if (current > 0)
        rows.setRecNo(current);
    return filled;
}

std::vector<ChartPoint> ChartPoints(const core::DataSet &rows, const QString &labelField, const QString &valueField, int maxPoints,
                                    const QString &restLabel)
{
    std::vector<ChartPoint> points;
    const core::Field *label = rows.findField(labelField);
    const core::Field *value = rows.findField(valueField);
    if (!label || !value)
        return points;
    QHash<QString, size_t> at;
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Labels are cut to their first 10 characters for date-time fields and to 40 for any other
        // kind; rows whose cut labels match add into one point.
        const QString text = rows.valueAt(row, label->index()).toString().left(core::isDateTimeKind(label->kind()) ? 10 : 40);
        const auto found = at.constFind(text);
        if (found == at.cend()) {
            at.insert(text, points.size());
            points.push_back({text, 0});
        }
        points[at.value(text)].value += rows.valueAt(row, value->index()).toDouble();
    }
    // Trimming sorts by absolute value, largest first and stable for ties, then keeps maxPoints -
    // 1 points and sums the rest. The result is then ordered by size, not by first appearance. A
    // maxPoints of 0 or below never trims.
    if (maxPoints > 0 && int(points.size()) > maxPoints) {
        std::vector<ChartPoint> sorted = points;
        std::stable_sort(sorted.begin(), sorted.end(), [](const ChartPoint &a, const ChartPoint &b) { return std::abs(a.value) > std::abs(b.value); });
        ChartPoint rest{restLabel, 0};
        for (size_t i = size_t(maxPoints - 1); i < sorted.size(); ++i)
            rest.value += sorted[i].value;
        sorted.resize(size_t(maxPoints - 1));
        sorted.push_back(rest);
        points = sorted;
    }
    return points;
}

QString SearchTimeText(qint64 milliseconds)
{
    // 1250 ms -> "1.250" -> "1.25s"; 2000 ms -> "2.000" -> "2s"; 0 ms -> "0s".
    QString text = QString::number(double(milliseconds) / 1000.0, 'f', 3);
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text + QLatin1Char('s');
}

bool GroupedColumnVisible(const metadata::TModuleFieldClass &field, const QStringList &widenedGroupBy, bool canViewFinance)
{
    // A finance field hidden from the user stays hidden whatever the grouping says.
    if (field.FinanceFieldFlag && !canViewFinance)
        return false;
    if (widenedGroupBy.isEmpty())
        return field.VisibleFlag;
    // A field outside the group-by list shows only when it is summed: grouping by Customer shows
    // Quantity when it is summed and hides Address.
    return widenedGroupBy.contains(field.FieldName, Qt::CaseInsensitive) ? field.VisibleFlag : field.SumFlag;
}

int SourceModuleOfRow(const core::DataSet &rows, const QString &selectedField, int selectedFieldSourceModuleNo)
{
    // With no current record (recNo 0), there is no module to jump to.
    const int row = rows.recNo() - 1;
    if (row < 0)
        return 0;
    auto valueOf = [&](const QString &name) {
        const core::Field *f = rows.findField(name);
        return f ? int(rows.valueAt(row, f->index()).toInt64()) : 0;
    };
    // A ModuleNo field wins whenever the data has one, even when its value is 0.
    if (rows.findField(QStringLiteral("ModuleNo")))
        return valueOf(QStringLiteral("ModuleNo"));
    for (const QString &prefix : {QStringLiteral("PaymentModuleName"), QStringLiteral("ModuleName")}) {
        const int n = numberAfter(selectedField, prefix);
        // Selecting "ModuleName2" on a row that has "ModuleNo2" gives that row's ModuleNo2.
        if (n > 0 && rows.findField(QStringLiteral("ModuleNo") + QString::number(n)))
            return valueOf(QStringLiteral("ModuleNo") + QString::number(n));
    }
    return selectedFieldSourceModuleNo;
}

QColor ExpiryColour(int shelfLifeDays, int remainingDays)
{
    if (shelfLifeDays <= 0)
        return {};
    // Shelf life 10 gives a margin of 1, 20 gives 2, and 31 gives 3. With a shelf life of 20 and 2
    // days left the colour is magenta; with 0 days left it is red.
    const int margin = shelfLifeDays <= 10 ? 1 : shelfLifeDays > 30 ? 3 : 2;
    if (remainingDays <= 0)
        return QColor(Qt::red);
    if (remainingDays <= margin)
        return QColor(Qt::magenta);
    return {};
}

SalaryFigures SalaryOf(const SalaryLine &l)
{
    SalaryFigures f;
    // Basic 5000, social insurance 500, rate 10: preTax 4500, tax 450, paid 4050.
    f.preTax = fixed4(l.basic + l.sale + l.piece + l.hourly - l.socialInsurance - l.housingFund + l.subsidy + l.bonus + l.other - l.deduction);
    f.tax = fixed4(f.preTax * l.taxRate / 100);
    f.paid = fixed4(f.preTax - f.tax);
    return f;
}

void SpreadParentFinishAmount(std::vector<ParentFinishRow> &rows)
{
    // The "-1" start makes the first row open a group. Because an empty key never counts as the
    // same parent, each keyless row forms a group of its own.
    QString previousKey = QStringLiteral("-1");
    double carry = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        ParentFinishRow &row = rows[i];
        const bool sameParent = !row.parentKey.isEmpty() && row.parentKey == previousKey;
        previousKey = row.parentKey;
        if (!sameParent) {
            // What the last parent paid beyond its rows stays on its last row.
            if (carry > 0 && i > 0) {
                rows[i - 1].finished += carry;
                rows[i - 1].unfinished = -carry;
                rows[i - 1].unfinishedNull = false;
            }
            // The server repeats the parent's whole finished amount on every row; only the first
            // row of a group loads it into carry.
            carry = row.finished;
        }
        // Parent finished 100, rows (amount 60, paid 0) then (70, 10). Row 1: 0 + 100 >= 60, so
        // finished is 60 and carry falls to 40. Row 2: 10 + 40 < 70, so finished is 40 and
        // unfinished is 70 - 10 - 40 = 20.
        if (row.paid + carry >= row.amount) {
            row.finished = row.amount - row.paid;
            row.unfinishedNull = true;
            row.unfinished = 0;
            carry -= row.finished;
            // The last row of the whole list has no next group to hand the excess to. With
            // finished 150 over rows of 60 and 70, the last row ends with finished 90 and
            // unfinished -20.
            if (carry > 0 && i + 1 == rows.size()) {
                row.finished += carry;
                row.unfinished = -carry;
                row.unfinishedNull = false;
            }
        } else {
            row.finished = carry;
            row.unfinished = row.amount - row.paid - carry;
            row.unfinishedNull = false;
            carry = 0;
        }
        row.finished = fixed4(row.finished);
        row.unfinished = fixed4(row.unfinished);
    }
}

bool AllocateParentFinishAmount(core::DataSet &rows, const ParentFinishFields &fields)
{
    core::Field *key = rows.findField(fields.parentKey);
    core::Field *finished = rows.findField(fields.finished);
    core::Field *paid = rows.findField(fields.paid);
    core::Field *amount = rows.findField(fields.amount);
    core::Field *unfinished = rows.findField(fields.unfinished);
    if (!key || !finished || !paid || !amount || !unfinished || !rows.isActive())
        return false;
    // The two result columns are opened for writing.
    finished->setReadOnly(false);
    unfinished->setReadOnly(false);
    rows.disableControls();
    // The oldest child of a parent first.
    const bool hasOrderNo = rows.findField(QStringLiteral("OrderNo")) != nullptr;
    // The index string is "Key;OrderNo", so within a parent the rows come in OrderNo order.
    rows.setIndexFieldNames(fields.parentKey + (hasOrderNo ? QStringLiteral(";OrderNo") : QString()));
    std::vector<ParentFinishRow> spread;
    std::vector<core::Bookmark> marks;
    for (rows.first(); !rows.eof(); rows.next()) {
        marks.push_back(rows.bookmark());
        spread.push_back({key->isNull() ? QString() : key->asString(), finished->value().toDouble(), paid->value().toDouble(),
                          amount->value().toDouble()});
    }
    SpreadParentFinishAmount(spread);
    for (size_t i = 0; i < marks.size(); ++i) {
        rows.gotoBookmark(marks[i]);
        rows.edit();
        finished->setValue(core::Value(spread[i].finished));
        // A covered row gets a null unfinished value, not 0.
        unfinished->setValue(spread[i].unfinishedNull ? core::Value() : core::Value(spread[i].unfinished));
        rows.post();
    }
    rows.mergeChangeLog();
    // Afterwards the rows are ordered by OrderNo alone; without that field they stay sorted by the
    // parent key.
    if (hasOrderNo)
        rows.setIndexFieldNames(QStringLiteral("OrderNo"));
    rows.first();
    rows.enableControls();
    return true;
}

} // namespace reports

#pragma once
// Reading the rows a base-data list shows: keys of rows, counts of rows per type code, and the copies of
// rows that label printing needs.
#include <QHash>
#include <QStringList>
#include <memory>

namespace core {
class DataSet;
class Field;
}

namespace masterdata {

// The values of the key columns of the row at a view position, joined with ","; missing columns give "".
QString RowKey(const core::DataSet &rows, int row, const QStringList &keyFields);
// How many rows of the view hold each value of the column (empty when the column is missing).
QHash<QString, int> CountRowsByCode(const core::DataSet &rows, const QString &codeField);
// How many rows have a code starting with `prefix` (case-sensitive), from the counts per code.
int CountRowsWithPrefix(const QHash<QString, int> &countsByCode, const QString &prefix);
// A data set of the rows' structure holding every row `count` times (its value in that row; none when 0 or
// less), in view order: the labels to print.
std::unique_ptr<core::DataSet> LabelRows(const core::DataSet &rows, const core::Field &count);

} // namespace masterdata

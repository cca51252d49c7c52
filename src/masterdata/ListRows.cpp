/*
 * Reads rows of a core::DataSet by position. It builds keys from several columns, counts rows per
 * column value and per code prefix, and copies a data set's rows repeated by a count column for
 * label printing.
 */
#include "masterdata/ListRows.h"

#include "core/DataSet.h"

namespace masterdata {

QString RowKey(const core::DataSet &rows, int row, const QStringList &keyFields)
{
    QStringList values;
    for (const QString &name : keyFields) {
        const core::Field *field = rows.findField(name);
        values << (field ? rows.valueAt(row, field->index()).toString() : QString());
    }
    // Example: key fields "ColorNo,SizeNo" on a row holding 3 and 7 give "3,7"; a missing field
    // leaves its slot empty, as in "3,".
    return values.join(QLatin1Char(','));
}

QHash<QString, int> CountRowsByCode(const core::DataSet &rows, const QString &codeField)
{
    QHash<QString, int> counts;
    const core::Field *field = rows.isActive() ? rows.findField(codeField) : nullptr;
    if (!field)
        return counts;
    for (int row = 0; row < rows.recordCount(); ++row)
        ++counts[rows.valueAt(row, field->index()).toString()];
    return counts;
}

int CountRowsWithPrefix(const QHash<QString, int> &countsByCode, const QString &prefix)
{
    int total = 0;
    for (auto it = countsByCode.cbegin(); it != countsByCode.cend(); ++it)
        if (it.key().startsWith(prefix))
            total += it.value();
    return total;
}

std::unique_ptr<core::DataSet> LabelRows(const core::DataSet &rows, const core::Field &count)
{
    auto labels = std::make_unique<core::DataSet>();
    for (int c = 0; c < rows.fieldCount(); ++c) {
        core::Field &field = labels->addField(rows.field(c).def());
        field.setDisplayLabel(rows.field(c).displayLabel());
        field.setDisplayFormat(rows.field(c).displayFormat());
    }
    labels->createDataSet();
    std::vector<core::Value> values(size_t(rows.fieldCount()));
    for (int row = 0; row < rows.recordCount(); ++row) {
        // Example: counts 2, 0 and 1 give three rows, the first row twice; a zero or negative
        // count skips its row.
        const qint64 copies = rows.valueAt(row, count.index()).toInt64();
        for (int c = 0; c < rows.fieldCount(); ++c)
            values[size_t(c)] = rows.valueAt(row, c);
        for (qint64 i = 0; i < copies; ++i)
            labels->appendRowUnlogged(values);
    }
    labels->first();
    return labels;
}

} // namespace masterdata

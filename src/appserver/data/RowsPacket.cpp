#include "RowsPacket.h"

#include "core/DataSet.h"

namespace appserver {

namespace {

// The kind that holds every value of the column: SQLite keeps 5 and 7.25 of one decimal column as an integer
// and a real, so a column is integer only when no value needs more.
core::FieldKind kindOf(const store::QueryRows &rows, int column)
{
    bool integer = false, decimal = false;
    for (const auto &row : rows.rows) {
        const auto &s = row[size_t(column)].storage();
        if (std::holds_alternative<std::monostate>(s))
            continue;
        if (std::holds_alternative<qint64>(s) || std::holds_alternative<bool>(s))
            integer = true;
        else if (std::holds_alternative<double>(s))
            decimal = true;
        else if (std::holds_alternative<QByteArray>(s))
            return core::FieldKind::Blob;
        else
            return core::FieldKind::WideMemo;
    }
    if (decimal)
        return core::FieldKind::Float;
    return integer ? core::FieldKind::LargeInt : core::FieldKind::WideMemo;
}

} // namespace

QByteArray rowsToPacket(const store::QueryRows &rows, const QSet<QString> &hidden)
{
    core::DataSet data;
    std::vector<int> kept;
    for (int c = 0; c < rows.columns.size(); ++c) {
        if (hidden.contains(rows.columns[c].toLower()) || data.findField(rows.columns[c]))
            continue;   // a repeated name (a.* over a join) keeps its first column
        data.addField(rows.columns[c], kindOf(rows, c));
        kept.push_back(c);
    }
    data.createDataSet();
    std::vector<core::Value> values(kept.size());
    for (const auto &row : rows.rows) {
        for (size_t i = 0; i < kept.size(); ++i)
            values[i] = row[size_t(kept[i])];
        data.appendRowUnlogged(values);
    }
    return data.toPacket();
}

} // namespace appserver

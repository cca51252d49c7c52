#include "RowsPacket.h"

#include "core/DataSet.h"

namespace appserver {

namespace {

core::FieldKind kindOf(const store::QueryRows &rows, int column)
{
    for (const auto &row : rows.rows) {
        const auto &s = row[size_t(column)].storage();
        if (std::holds_alternative<std::monostate>(s))
            continue;
        if (std::holds_alternative<qint64>(s) || std::holds_alternative<bool>(s))
            return core::FieldKind::LargeInt;
        if (std::holds_alternative<double>(s))
            return core::FieldKind::Float;
        if (std::holds_alternative<QByteArray>(s))
            return core::FieldKind::Blob;
        return core::FieldKind::WideMemo;
    }
    return core::FieldKind::WideMemo;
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

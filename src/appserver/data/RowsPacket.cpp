#include "RowsPacket.h"

#include "core/PacketWriter.h"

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
    std::vector<core::FieldDef> fields;
    std::vector<int> kept;
    QSet<QString> names;
    for (int c = 0; c < rows.columns.size(); ++c) {
        const QString name = rows.columns[c].trimmed();
        if (hidden.contains(rows.columns[c].toLower()) || names.contains(name.toCaseFolded()))
            continue;   // a repeated name (a.* over a join) keeps its first column
        if (name.isEmpty())
            throw core::DataSetError(QStringLiteral("A field needs a name"));
        names.insert(name.toCaseFolded());
        core::FieldDef field;
        field.name = name;
        field.kind = kindOf(rows, c);
        fields.push_back(field);
        kept.push_back(c);
    }
    if (fields.empty())
        throw core::DataSetError(QStringLiteral("Cannot open a data set without fields"));
    // Straight into the packet: each value brought into its column's kind, no data set in between.
    core::PacketWriter writer(fields, false, qsizetype(rows.rows.size()));
    std::vector<core::Value> values(kept.size());
    for (const auto &row : rows.rows) {
        for (size_t i = 0; i < kept.size(); ++i) {
            const core::Value &value = row[size_t(kept[i])];
            if (!core::coerceValue(fields[i].kind, value, values[i]))
                throw core::DataSetError(QStringLiteral("Value \"%1\" does not fit field \"%2\" (%3)")
                                             .arg(value.toString(), fields[i].name, core::fieldKindName(fields[i].kind)));
        }
        writer.addRow(values);
    }
    return writer.finish();
}

} // namespace appserver

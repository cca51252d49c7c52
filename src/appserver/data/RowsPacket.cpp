#include "RowsPacket.h"

#include "core/PacketWriter.h"

#include <optional>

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


// The columns a packet keeps: a repeated name (a.* over a join) keeps its first column, hidden ones none.
struct KeptColumns {
    std::vector<core::FieldDef> fields;   // kinds not yet set
    std::vector<int> indexes;             // of the kept columns among all
};

KeptColumns keptColumns(const QStringList &columns, const QSet<QString> &hidden)
{
    KeptColumns kept;
    QSet<QString> names;
    for (int c = 0; c < columns.size(); ++c) {
        const QString name = columns[c].trimmed();
        if (hidden.contains(columns[c].toLower()) || names.contains(name.toCaseFolded()))
            continue;
        if (name.isEmpty())
            throw core::DataSetError(QStringLiteral("A field needs a name"));
        names.insert(name.toCaseFolded());
        core::FieldDef field;
        field.name = name;
        kept.fields.push_back(field);
        kept.indexes.push_back(c);
    }
    if (kept.fields.empty())
        throw core::DataSetError(QStringLiteral("Cannot open a data set without fields"));
    return kept;
}

// Writes the cells into the packet as they come. Each column starts without a kind; its first value gives
// one (integer, float, text, blob). An integer column that meets a float turns float, and the integers it
// wrote before are rewritten in place (both take eight bytes); a float column writes later integers as
// floats. Any other mix gives up, and so does an empty cell of a filled column whose row has a key to fill it
// by: the caller reads the rows through rowsToPacket.
class PacketCells final : public store::CellSink {
public:
    struct CannotStream {};

    PacketCells(const QSet<QString> &hidden, const std::vector<FilledColumn> &filled) : m_hidden(hidden), m_filled(filled) {}

    void columns(const QStringList &names) override
    {
        KeptColumns kept = keptColumns(names, m_hidden);
        m_columns.assign(size_t(names.size()), Column{});
        for (size_t i = 0; i < kept.indexes.size(); ++i)
            m_columns[size_t(kept.indexes[i])].field = int(i);
        for (core::FieldDef &field : kept.fields)
            field.kind = core::FieldKind::WideMemo;   // set at the end
        m_writer.emplace(kept.fields);
        watchFilledColumns(names);
    }
    void beginRow() override
    {
        checkFilledColumns();
        m_writer->beginRow();
        m_next = 0;
        m_nullCells.assign(m_columns.size(), false);
    }
    void null() override
    {
        m_nullCells[m_next] = true;
        if (next())
            m_writer->addNull();
    }
    void integer(qint64 value) override
    {
        Column *c = next();
        if (!c)
            return;
        if (c->kind == Kind::None)
            c->kind = Kind::Integer;
        if (c->kind == Kind::Float) {
            m_writer->addFloat(double(value));
            return;
        }
        require(*c, Kind::Integer);
        c->integerCells.push_back(m_writer->addInteger(value));
    }
    void real(double value) override
    {
        Column *c = next();
        if (!c)
            return;
        if (c->kind == Kind::None || c->kind == Kind::Integer)
            c->kind = Kind::Float;
        require(*c, Kind::Float);
        m_writer->addFloat(value);
    }
    void text(QByteArrayView utf8) override
    {
        if (Column *c = next()) {
            settle(*c, Kind::Text);
            m_writer->addUtf8Text(utf8);
        }
    }
    void blob(QByteArrayView bytes) override
    {
        if (Column *c = next()) {
            settle(*c, Kind::Blob);
            m_writer->addBlob(bytes);
        }
    }

    QByteArray finish()
    {
        checkFilledColumns();
        for (const Column &c : m_columns) {
            if (c.field < 0)
                continue;
            if (c.kind == Kind::Float)
                for (qsizetype cell : c.integerCells)
                    m_writer->integerAsFloat(cell);
            m_writer->setKind(c.field, fieldKind(c.kind));
        }
        return m_writer->finish();
    }

private:
    enum class Kind { None, Integer, Float, Text, Blob };
    struct Column {
        int field = -1;   // in the packet; -1 when left out
        Kind kind = Kind::None;
        std::vector<qsizetype> integerCells;   // while the column is integer: where its cells are
    };

    // A filled column's cells are watched by their place in the row; one without its keys cannot be filled.
    struct WatchedColumn {
        int column = -1;
        std::vector<int> keys;
    };

    void watchFilledColumns(const QStringList &names)
    {
        auto indexOf = [&names](const QString &name) {
            for (int i = 0; i < names.size(); ++i)
                if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        for (const FilledColumn &filled : m_filled) {
            WatchedColumn watched{indexOf(filled.name), {}};
            for (const QString &key : filled.keys)
                watched.keys.push_back(indexOf(key));
            if (watched.column >= 0)
                m_watched.push_back(std::move(watched));
        }
    }
    // After a row: an empty filled cell with a key to fill it by is left to the rows' own path.
    void checkFilledColumns() const
    {
        if (m_nullCells.empty())
            return;
        for (const WatchedColumn &w : m_watched) {
            if (!m_nullCells[size_t(w.column)])
                continue;
            for (int key : w.keys)
                if (key >= 0 && !m_nullCells[size_t(key)])
                    throw CannotStream();
        }
    }

    // The column of the next cell, or null when the packet leaves it out.
    Column *next()
    {
        Column &c = m_columns[m_next++];
        return c.field < 0 ? nullptr : &c;
    }
    static void require(const Column &c, Kind kind)
    {
        if (c.kind != kind)
            throw CannotStream();
    }
    static void settle(Column &c, Kind kind)
    {
        if (c.kind == Kind::None)
            c.kind = kind;
        require(c, kind);
    }
    static core::FieldKind fieldKind(Kind kind)
    {
        switch (kind) {
        case Kind::Integer: return core::FieldKind::LargeInt;
        case Kind::Float: return core::FieldKind::Float;
        case Kind::Blob: return core::FieldKind::Blob;
        default: return core::FieldKind::WideMemo;
        }
    }

    const QSet<QString> &m_hidden;
    const std::vector<FilledColumn> &m_filled;
    std::vector<WatchedColumn> m_watched;
    std::vector<bool> m_nullCells;   // of the current row, by column
    std::vector<Column> m_columns;
    size_t m_next = 0;
    std::optional<core::PacketWriter> m_writer;
};

} // namespace

std::optional<QByteArray> selectAsPacket(store::AccountSetStore &store, const QString &sql, const QSet<QString> &hidden,
                                         const std::vector<FilledColumn> &filled)
{
    PacketCells cells(hidden, filled);
    try {
        store.selectCells(sql, {}, cells);
        return cells.finish();
    } catch (const PacketCells::CannotStream &) {
        return std::nullopt;
    }
}

QByteArray rowsToPacket(const store::QueryRows &rows, const QSet<QString> &hidden)
{
    KeptColumns kept = keptColumns(rows.columns, hidden);
    std::vector<core::FieldDef> &fields = kept.fields;
    for (size_t i = 0; i < fields.size(); ++i)
        fields[i].kind = kindOf(rows, kept.indexes[i]);
    // Straight into the packet: each value brought into its column's kind, no data set in between.
    core::PacketWriter writer(fields, false, qsizetype(rows.rows.size()));
    std::vector<core::Value> values(kept.indexes.size());
    for (const auto &row : rows.rows) {
        for (size_t i = 0; i < kept.indexes.size(); ++i) {
            const core::Value &value = row[size_t(kept.indexes[i])];
            if (!core::coerceValue(fields[i].kind, value, values[i]))
                throw core::DataSetError(QStringLiteral("Value \"%1\" does not fit field \"%2\" (%3)")
                                             .arg(value.toString(), fields[i].name, core::fieldKindName(fields[i].kind)));
        }
        writer.addRow(values);
    }
    return writer.finish();
}

} // namespace appserver

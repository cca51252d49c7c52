/*
 * Builds the row form of a select on top of the engine's cell stream. select hands a RowsCollector
 * to selectCells, which passes the column names and then one call per cell. The filled rows are
 * then moved out to the caller.
 */
#include "Store.h"

namespace appserver::store {

namespace {

// The cells of a select as QueryRows.
class RowsCollector final : public CellSink {
public:
    QueryRows rows;

    void columns(const QStringList &names) override { rows.columns = names; }
    void beginRow() override
    {
        // Each cell call appends to the last row, so cells depend on beginRow having opened one.
        // Reserving by the column count depends on columns() having come first.
        rows.rows.emplace_back();
        rows.rows.back().reserve(size_t(rows.columns.size()));
    }
    void null() override { add(core::Value()); }
    void integer(qint64 value) override { add(core::Value(value)); }
    void real(double value) override { add(core::Value(value)); }
    // The text is copied into a QString because the view is valid only during this call.
    void text(QByteArrayView utf8) override { add(core::Value(QString::fromUtf8(utf8))); }
    void blob(QByteArrayView bytes) override { add(core::Value(bytes.toByteArray())); }

private:
    void add(core::Value &&value) { rows.rows.back().push_back(std::move(value)); }
};

} // namespace

QueryRows AccountSetStore::select(const QString &sql, const std::vector<core::Value> &params)
{
    RowsCollector collector;
    selectCells(sql, params, collector);
    return std::move(collector.rows);
}

} // namespace appserver::store

/*
 * Fills the purchase-suggestion report with what sold per SKU and how much to buy. quantities
 * first totals audited sales less returns since the start of the window, per warehouse, goods,
 * color and size, in a hash keyed by skuKey. It then fetches the report's rows for the client's
 * condition. Each row is then edited in place with the sale, the suggestion from the static
 * suggestion formula and the two day counts, and the result is returned as a packet.
 */
#include "Suggestions.h"

#include "PlanningTables.h"
#include "data/ModuleQueries.h"

#include "core/DataSet.h"

#include <cmath>

namespace appserver::planning {

namespace {

// The slash-joined numbers make a text key that is distinct for each warehouse/goods/color/size
// combination, so the sales hash and the report rows meet on it.
QString skuKey(qint64 warehouse, qint64 goods, qint64 color, qint64 size)
{
    return QStringLiteral("%1/%2/%3/%4").arg(warehouse).arg(goods).arg(color).arg(size);
}

} // namespace

double Suggestions::suggestion(double sold, int lastDays, int transportationDays, double stock)
{
    const double rate = sold / lastDays;
    // Example: sold 30 over 10 days, 5 transport days and stock 20 gives rate 3, then 3 × 15 − 20
    // = 25, so the suggestion is 25. The 1e-9 stops a float result such as 25.0000000001 from
    // rounding up to 26. A negative result becomes 0.
    return std::max(0.0, std::ceil(rate * (lastDays + transportationDays) - stock - 1e-9));
}

QByteArray Suggestions::quantities(const QString &condition, int lastDays, int transportationDays, const QDate &today)
{
    if (lastDays < 1 || transportationDays < 1)
        throw std::runtime_error("the last days and the transportation days must be whole numbers above 0");
    // What sold per warehouse and SKU since the first of the last days: sales out, returns back in.
    QHash<QString, double> sold;
    // The window includes today: with lastDays 7 and today the 10th, since is the 4th. There is no
    // upper date bound.
    const QString since = today.addDays(-(lastDays - 1)).toString(Qt::ISODate);
    for (const auto &[code, sign] : {std::pair{"frmSaleOrder", 1}, {"frmRetailOrder", 1}, {"frmSaleReturnOrder", -1}, {"frmRetailReturnOrder", -1}}) {
        const QString head = moduleTable(m_catalogue, QString::fromLatin1(code));
        const QString lines = moduleTable(m_catalogue, QString::fromLatin1(code), 2);
        const auto rows = m_store.select(QStringLiteral("SELECT a.\"WarehouseNo\", b.\"GoodsNo\", b.\"ColorNo\", b.\"SizeNo\", sum(b.\"Quantity\") FROM %1 a "
                                                        "INNER JOIN %2 b ON a.\"OrderNo\" = b.\"OrderNo\" WHERE a.\"AuditFlag\" = 1 AND a.\"OrderDate\" >= %3 "
                                                        "GROUP BY a.\"WarehouseNo\", b.\"GoodsNo\", b.\"ColorNo\", b.\"SizeNo\"")
                                             .arg(quoted(head), quoted(lines), m_store.placeholder(1)),
                                         {core::Value(since)});
        for (const auto &row : rows.rows)
            sold[skuKey(row[0].toInt64(), row[1].toInt64(), row[2].toInt64(), row[3].toInt64())] += sign * row[4].toDouble();
    }

    const int report = moduleNo(m_catalogue, QStringLiteral("frmReportInventoryChangeAndPurchaseSuggestion"));
    core::DataSet rows;
    // The report's statement is run through ModuleQueries with the client's condition. A non-empty
    // load error becomes the exception.
    const QString error = rows.loadPacket(ModuleQueries(m_catalogue, m_store).fetch({.moduleNo = report, .condition = condition}));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    // A report SKU with no sales gets 0, so its suggestion is 0 unless the stock is negative.
    // Sales of SKUs that are not in the report's rows are ignored.
    for (rows.first(); !rows.eof(); rows.next()) {
        auto number = [&rows](const char *name) { return rows.fieldByName(QString::fromLatin1(name)).value(); };
        const double sale = sold.value(skuKey(number("WarehouseNo").toInt64(), number("GoodsNo").toInt64(), number("ColorNo").toInt64(),
                                              number("SizeNo").toInt64()));
        const double stock = number("InventoryQuantity").toDouble();
        rows.edit();
        rows.fieldByName(QStringLiteral("SaleQuantity")).setValue(sale);
        rows.fieldByName(QStringLiteral("SuggestionQuantity")).setValue(suggestion(sale, lastDays, transportationDays, stock));
        rows.fieldByName(QStringLiteral("LastDays")).setValue(qint64(lastDays));
        rows.fieldByName(QStringLiteral("TransportationDays")).setValue(qint64(transportationDays));
        rows.post();
    }
    // Called once, after every row has been posted and before the packet is built.
    rows.mergeChangeLog();
    return rows.toPacket();
}

} // namespace appserver::planning

// Goods and material stock moved by a document's lines.
#include "Rules.h"

#include <QHash>
#include <QSet>

namespace appserver::posting {

namespace {

// What posting needs about one SKU: its code, used in labels and messages, and whether a line that
// moves it must carry a production date. That flag is set only when the goods enables shelf life
// with a positive number of days.
struct GoodsFacts {
    QString sku;
    bool needsProductionDate = false;
};

// Reads the warehouse, goods and material rows that a document's lines refer to. readGoods must
// run before goods(), because goods() only searches the cache that readGoods fills, while
// material() queries the store on each call.
class ItemLookup final {
public:
    explicit ItemLookup(store::AccountSetStore &store) : m_store(store) {}

    // The table and key column are quoted as identifiers, and the warehouse number is passed as a
    // bound parameter.
    void requireWarehouse(const QString &table, const QString &keyColumn, qint64 warehouseNo, const QString &what)
    {
        if (m_store.select(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = %3").arg(quoted(table), quoted(keyColumn), m_store.placeholder(1)),
                           {core::Value(warehouseNo)}).rows.empty())
            badInput(QStringLiteral("the %1 %2 does not exist").arg(what).arg(warehouseNo));
    }

    // The SKUs and shelf-life facts of every goods the document names, in one query.
    void readGoods(const Document &doc)
    {
        QStringList wanted;
        std::vector<core::Value> params;
        QSet<QString> seen;
        for (const Row &line : doc.lines) {
            // Lines without goods are skipped here and left for goodsEffects to accept or refuse.
            if (line.value(QStringLiteral("GoodsNo")).isNull())
                continue;
            const qint64 g = line.integer(QStringLiteral("GoodsNo")), c = line.integer(QStringLiteral("ColorNo")), s = line.integer(QStringLiteral("SizeNo"));
            // Repeated triples are skipped so the query carries each one only once.
            if (seen.contains(skuKey(g, c, s)))
                continue;
            seen.insert(skuKey(g, c, s));
            params.insert(params.end(), {core::Value(g), core::Value(c), core::Value(s)});
            // n is the parameter count after appending, so the triple uses placeholders n-2, n-1
            // and n; the second distinct triple, for example, uses 4, 5 and 6.
            const int n = int(params.size());
            wanted << QStringLiteral("(u.\"GoodsNo\" = %1 AND u.\"ColorNo\" = %2 AND u.\"SizeNo\" = %3)")
                          .arg(m_store.placeholder(n - 2), m_store.placeholder(n - 1), m_store.placeholder(n));
        }
        // With no goods lines, no query is sent and the cache stays empty.
        if (params.empty())
            return;
        const store::QueryRows rows = m_store.select(
            QStringLiteral("SELECT u.\"GoodsNo\", u.\"ColorNo\", u.\"SizeNo\", u.\"SKU\", g.\"ShelfLifeEnabled\", g.\"ShelfLifeDays\" FROM \"GoodsSKU\" u "
                           "INNER JOIN \"Goods\" g ON g.\"GoodsNo\" = u.\"GoodsNo\" WHERE %1")
                .arg(wanted.join(QLatin1String(" OR "))),
            params);
        // Keyed the same way as the lines, so a triple with no GoodsSKU row, or whose goods row is
        // absent from the inner join, is missing from the cache.
        for (const Row &row : Row::all(rows))
            m_goods.insert(skuKey(row.integer(QStringLiteral("GoodsNo")), row.integer(QStringLiteral("ColorNo")), row.integer(QStringLiteral("SizeNo"))),
                           GoodsFacts{row.text(QStringLiteral("SKU")),
                                      row.flag(QStringLiteral("ShelfLifeEnabled")) && row.number(QStringLiteral("ShelfLifeDays")) > 0});
    }

    // Looks the triple up in the cache filled by readGoods; an unknown triple calls badInput with
    // the line's serial number.
    GoodsFacts goods(int serialNo, qint64 goodsNo, qint64 colorNo, qint64 sizeNo) const
    {
        const auto it = m_goods.constFind(skuKey(goodsNo, colorNo, sizeNo));
        if (it == m_goods.constEnd())
            badInput(QStringLiteral("line %1: goods %2 in colour %3 and size %4 do not exist").arg(serialNo).arg(goodsNo).arg(colorNo).arg(sizeNo));
        return *it;
    }

    // Runs one query per call, by material number, and returns the material code used in labels.
    QString material(int serialNo, qint64 materialNo)
    {
        const store::QueryRows rows = m_store.select(
            QStringLiteral("SELECT \"MaterialCode\" FROM \"Material\" WHERE \"MaterialNo\" = %1").arg(m_store.placeholder(1)),
            {core::Value(materialNo)});
        if (rows.rows.empty())
            badInput(QStringLiteral("line %1: material %2 does not exist").arg(serialNo).arg(materialNo));
        return Row(rows, 0).text(QStringLiteral("MaterialCode"));
    }

private:
    // Builds a text key such as "12/3/4" for goods 12, colour 3, size 4; the slashes keep goods 1,
    // colour 23 apart from goods 12, colour 3.
    static QString skuKey(qint64 goods, qint64 color, qint64 size) { return QStringLiteral("%1/%2/%3").arg(goods).arg(color).arg(size); }

    store::AccountSetStore &m_store;
    QHash<QString, GoodsFacts> m_goods;
};

const QString GoodsNo = QStringLiteral("GoodsNo"), ColorNo = QStringLiteral("ColorNo"), SizeNo = QStringLiteral("SizeNo");
const QString WarehouseNo = QStringLiteral("WarehouseNo"), Quantity = QStringLiteral("Quantity"), Amount = QStringLiteral("Amount");

// A module whose inventory quantity field is set and differs from its quantity field counts as a
// stock count. Such documents are costed at the average and move no storage-location rows.
bool isStockCount(const Document &doc) { return !doc.module->InventoryQuantityField.isEmpty() && doc.module->InventoryQuantityField != doc.module->QuantityField; }

// Receipts with a price bring their own value (before tax where the line has it); everything else moves
// stock at the row's moving average.
Effect::Cost costOf(const Document &doc, const Row &line, double quantity, double &amount)
{
    // Only an incoming quantity, on a module that is neither a return nor a stock count, can carry
    // its own value. For example, a receipt line of 10 with PreTaxAmount 90 and Amount 100 gives
    // amount 90 and Cost::Given.
    if (quantity > 0 && !doc.module->IsReturnModule && !isStockCount(doc)) {
        const QString column = line.has(doc.module->PreTaxAmountField) && !line.value(doc.module->PreTaxAmountField).isNull()
                                   ? doc.module->PreTaxAmountField
                                   : doc.module->AmountField;
        // A module with no amount field, or a line whose chosen column is absent or null, falls
        // through to the average.
        if (!column.isEmpty() && line.has(column) && !line.value(column).isNull()) {
            amount = line.number(column);
            return Effect::Cost::Given;
        }
    }
    // The amount is zeroed on the average path so the caller adds a defined delta on both paths.
    amount = 0;
    return Effect::Cost::Average;
}

// Builds one keyed quantity change on a stock table, flagged so that the quantity must not go
// negative. Callers append further value columns or insert extras afterwards.
Effect stockRow(const QString &table, QStringList keyColumns, std::vector<core::Value> keyValues, double quantity, const QString &label)
{
    Effect e;
    e.table = table;
    e.keyColumns = std::move(keyColumns);
    e.keyValues = std::move(keyValues);
    e.valueColumns = {Quantity};
    e.deltas = {quantity};
    e.mustNotGoNegative = true;
    e.label = label;
    return e;
}

// Returns the order number of the lowest-numbered earlier document of this kind whose lines carry
// the code and whose audit flag is zero or null. Returns an empty string when there is none.
QString uniqueCodeHolder(store::AccountSetStore &store, const Document &doc, const QString &code)
{
    // an earlier open document of the same kind that carries the code keeps it until it is audited or deleted
    const store::QueryRows rows = store.select(
        QStringLiteral("SELECT h.\"OrderNo\" FROM %1 h INNER JOIN %2 l ON l.%3 = h.\"OrderNo\" "
                       "WHERE l.\"UniqueCode\" = %4 AND h.\"OrderNo\" < %5 AND COALESCE(h.%6, 0) = 0 ORDER BY h.\"OrderNo\"")
            .arg(quoted(doc.headTable()), quoted(doc.lineTable()), quoted(doc.lineLink()), store.placeholder(1),
                 store.placeholder(2), quoted(doc.module->AuditFlagField)),
        {core::Value(code), core::Value(doc.orderNo)});
    // Only the first row is read; ORDER BY makes it the earliest holder.
    return rows.rows.empty() ? QString() : rows.rows[0][0].toString();
}

// For each goods line, in order, this yields an inventory row with quantity and amount, a
// production-date row when the line is dated, storage-location rows unless the document is a stock
// count, and a unique-code move when the line has a code. sign comes from the module and flips
// every quantity.
std::vector<Effect> goodsEffects(store::AccountSetStore &store, const Document &doc, qint64 warehouseNo, int sign)
{
    ItemLookup items(store);
    // The warehouse is checked and all goods are read up front, so an unknown warehouse fails
    // before any line is examined and lines need no query each.
    items.requireWarehouse(QStringLiteral("Warehouse"), WarehouseNo, warehouseNo, QStringLiteral("warehouse"));
    items.readGoods(doc);
    // Modules that name no storage-location column fall back to StorageLocationCodeQuantity.
    const QString locationColumn = doc.module->StorageLocationCodeQuantityField.isEmpty()
                                       ? QStringLiteral("StorageLocationCodeQuantity")
                                       : doc.module->StorageLocationCodeQuantityField;
    std::vector<Effect> effects;
    // Undated goods that need a date are collected, so a single refusal can list every such SKU
    // instead of stopping at the first one.
    QStringList withoutDate;
    for (const Row &line : doc.lines) {
        const double quantity = doc.movedQuantity(line) * sign;
        const int serialNo = int(line.integer(QStringLiteral("SerialNo")));
        const qint64 goods = line.integer(GoodsNo), color = line.integer(ColorNo), size = line.integer(SizeNo);
        // A line without goods is allowed only when it moves nothing.
        if (line.value(GoodsNo).isNull()) {
            if (quantity != 0)
                badInput(QStringLiteral("line %1 names no goods").arg(serialNo));
            continue;
        }
        // The SKU is checked before the zero-quantity skip, so an unknown triple is refused
        // whatever the quantity.
        const GoodsFacts facts = items.goods(serialNo, goods, color, size);
        if (quantity == 0)
            continue;
        const QString label = QStringLiteral("SKU【%1】").arg(facts.sku);
        const core::Value productionDate = line.value(QStringLiteral("ProductionDate"));
        // A date that holds only spaces counts as missing.
        const bool dated = !productionDate.isNull() && !productionDate.toString().trimmed().isEmpty();
        if (facts.needsProductionDate && !dated) {
            withoutDate << label;
            continue;
        }
        const std::vector<core::Value> sku{core::Value(warehouseNo), core::Value(goods), core::Value(color), core::Value(size)};
        const QStringList skuColumns{WarehouseNo, GoodsNo, ColorNo, SizeNo};

        Effect stock = stockRow(StockTables::Inventory, skuColumns, sku, quantity, label);
        double amount = 0;
        // costOf sees the signed quantity, so when sign is -1 even a priced receipt line is costed
        // at the average.
        stock.cost = costOf(doc, line, quantity, amount);
        stock.valueColumns << Amount;
        stock.deltas.push_back(amount);
        effects.push_back(std::move(stock));

        // Dated lines also move production-date stock keyed by the date, and a new row there takes
        // the line's expiration date.
        if (dated) {
            std::vector<core::Value> key = sku;
            key.push_back(productionDate);
            Effect e = stockRow(StockTables::ProductionDate, skuColumns + QStringList{QStringLiteral("ProductionDate")}, key, quantity, label);
            e.insertExtras = {{QStringLiteral("ExpirationDate"), line.value(QStringLiteral("ExpirationDate"))}};
            effects.push_back(std::move(e));
        }
        // Location quantities come from the line's own text, not its moved quantity, and are
        // multiplied by sign alone. For example, "a1:3,B2:-1" with sign -1 gives A1 -3 and B2 +1.
        if (!isStockCount(doc)) {
            for (const auto &[code, located] : storageLocationPairs(line.text(locationColumn))) {
                std::vector<core::Value> key = sku;
                key.emplace_back(code);
                effects.push_back(stockRow(StockTables::StorageLocation, skuColumns + QStringList{QStringLiteral("StorageLocationCode")}, key,
                                           located * sign, label + QStringLiteral(" %1").arg(code)));
            }
        }
        const QString code = line.text(QStringLiteral("UniqueCode"));
        // Before a unique code moves, the document is refused if an earlier open document of the
        // same kind holds that code.
        if (!code.isEmpty()) {
            if (const QString holder = uniqueCodeHolder(store, doc, code); !holder.isEmpty())
                throw Refusal{QStringLiteral("UniqueCodeUsedByAnotherOrder"), doc.module->ModuleNo, code};
            // The code moves one unit in the line's direction, and carries the production date
            // only when the line is dated.
            effects.push_back(uniqueCodeMove(code, warehouseNo, goods, color, size, dated ? productionDate : core::Value(),
                                             quantity > 0 ? 1 : -1, label));
        }
    }
    // Raised after all lines so the message lists every undated SKU, one per line; the effects
    // built so far are discarded with the throw.
    if (!withoutDate.isEmpty())
        throw Refusal{QStringLiteral("GoodsWithoutProductionDate"), 0, withoutDate.join(QStringLiteral("\r\n"))};
    return effects;
}

// The material counterpart of goodsEffects: one quantity row per line, keyed by material warehouse
// and material, with no cost, date, location or unique code.
std::vector<Effect> materialEffects(store::AccountSetStore &store, const Document &doc, qint64 warehouseNo, int sign)
{
    ItemLookup items(store);
    items.requireWarehouse(QStringLiteral("MaterialWarehouse"), QStringLiteral("MaterialWarehouseNo"), warehouseNo,
                           QStringLiteral("material warehouse"));
    std::vector<Effect> effects;
    for (const Row &line : doc.lines) {
        const double quantity = doc.movedQuantity(line) * sign;
        const int serialNo = int(line.integer(QStringLiteral("SerialNo")));
        if (line.value(QStringLiteral("MaterialNo")).isNull()) {
            if (quantity != 0)
                badInput(QStringLiteral("line %1 names no material").arg(serialNo));
            continue;
        }
        const qint64 material = line.integer(QStringLiteral("MaterialNo"));
        // Unlike goods, each material line costs its own query, and an unknown material is refused
        // even when the line moves nothing.
        const QString code = items.material(serialNo, material);
        if (quantity == 0)
            continue;
        effects.push_back(stockRow(StockTables::Material, {QStringLiteral("MaterialWarehouseNo"), QStringLiteral("MaterialNo")},
                                   {core::Value(warehouseNo), core::Value(material)}, quantity, QStringLiteral("【%1】").arg(code)));
    }
    return effects;
}

} // namespace

// Parses comma-separated "code:quantity" pairs. Codes are trimmed and upper-cased, and a pair with
// an empty code or an unreadable or zero quantity is dropped, so " b7 : 2.5,x:,:4" yields only
// (B7, 2.5). Repeated codes stay as separate pairs.
std::vector<std::pair<QString, double>> storageLocationPairs(const QString &text)
{
    std::vector<std::pair<QString, double>> pairs;
    for (const QString &pair : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList parts = pair.split(QLatin1Char(':'));
        const QString code = parts.value(0).trimmed().toUpper();
        bool ok = false;
        const double quantity = parts.value(1).trimmed().toDouble(&ok);
        if (!code.isEmpty() && ok && quantity != 0)
            pairs.emplace_back(code, quantity);
    }
    return pairs;
}

// A module whose inventory flag is zero or that names no warehouse field moves no stock, and
// neither does a document that is neither goods nor material. Otherwise the flag's value is the
// sign applied to every quantity.
std::vector<Effect> stockEffects(store::AccountSetStore &store, const Document &doc)
{
    const int sign = doc.module->UpdateInventoryFlag;
    if (sign == 0 || doc.module->WarehouseNoField.isEmpty())
        return {};
    if (!doc.isGoods() && !doc.isMaterial())
        return {};
    // A module that names a warehouse field needs the document head to fill it.
    const core::Value warehouse = doc.head.value(doc.module->WarehouseNoField);
    if (warehouse.isNull())
        badInput(QStringLiteral("the document names no warehouse (%1)").arg(doc.module->WarehouseNoField));
    const qint64 warehouseNo = doc.head.integer(doc.module->WarehouseNoField);
    // Goods is checked first, so it takes precedence when a document reports both kinds.
    return doc.isGoods() ? goodsEffects(store, doc, warehouseNo, sign) : materialEffects(store, doc, warehouseNo, sign);
}

} // namespace appserver::posting

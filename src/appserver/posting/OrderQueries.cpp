/*
 * Serves the document queries and follow-up writes that sit beside posting: filling the book and
 * profit/loss quantities of a stock count, comparing the item quantities of two documents, looking
 * up prices, and rebuilding a manufacture order's material lines after it is saved. Each entry
 * point first resolves its module through ModuleStores and rejects a module of the wrong kind with
 * badInput. The writing functions work inside store.transaction and read the document again there.
 * The stock count turns a Refusal into its AuditResult. Reads build SQL from quoted names and
 * store placeholders, and a missing row or null value reads as 0.
 */
#include "OrderQueries.h"

#include "Document.h"
#include "Rules.h"

#include <QDateTime>
#include <QHash>
#include <map>

namespace appserver::posting {

namespace {

// Item columns identify a line's goods or material; a module with none cannot be compared or
// priced, so it is refused rather than given an empty list.
QStringList itemColumnsOf(const metadata::TModuleClass &module)
{
    if (QStringList items = itemColumns(module); !items.isEmpty())
        return items;
    badInput(QStringLiteral("documents of module %1 (%2) have no goods or material lines").arg(module.ModuleNo).arg(module.ModuleCode));
}

// Only an Order-type module with a detail table qualifies; an unknown module number is refused the
// same way.
const metadata::TModuleClass &linedModule(const metadata::ModuleStores &modules, int moduleNo)
{
    const metadata::TModuleClass *module = modules.GetModuleProperty(moduleNo);
    if (!module || module->ModuleTypeCode != QLatin1String("Order") || module->DetailTableName.isEmpty())
        badInput(QStringLiteral("module %1 is not a document with lines").arg(moduleNo));
    return *module;
}

// The quantity the warehouse holds now for a counted line. A line with a unique code counts 1 when
// that code is in this warehouse with InWarehouseFlag 1, else 0. A line with a production date
// reads the production-date stock table with the date as a fifth key; other lines read the
// inventory table by warehouse, goods, colour and size. A missing row or null quantity gives 0.
double bookQuantity(store::AccountSetStore &store, qint64 warehouseNo, const Row &line)
{
    const QString code = line.text(QStringLiteral("UniqueCode"));
    std::vector<core::Value> key{core::Value(warehouseNo), line.value(QStringLiteral("GoodsNo")), line.value(QStringLiteral("ColorNo")),
                                 line.value(QStringLiteral("SizeNo"))};
    QString sql = QStringLiteral("SELECT \"Quantity\" FROM %1 WHERE \"WarehouseNo\" = %2 AND \"GoodsNo\" = %3 AND \"ColorNo\" = %4 AND \"SizeNo\" = %5");
    QString table = StockTables::Inventory;
    if (!code.isEmpty()) {
        const store::QueryRows rows = store.select(
            QStringLiteral("SELECT 1 FROM \"GoodsUniqueCode\" WHERE \"UniqueCode\" = %1 AND \"WarehouseNo\" = %2 AND \"InWarehouseFlag\" = 1")
                .arg(store.placeholder(1), store.placeholder(2)),
            {core::Value(code), core::Value(warehouseNo)});
        return rows.rows.empty() ? 0.0 : 1.0;
    }
    if (!line.value(QStringLiteral("ProductionDate")).isNull()) {
        table = StockTables::ProductionDate;
        sql += QStringLiteral(" AND \"ProductionDate\" = %6");
        key.push_back(line.value(QStringLiteral("ProductionDate")));
    }
    // Each arg call fills the lowest remaining marker, so the quoted table takes %1 and
    // placeholders 1 to n take %2 upward; the production-date case adds both the %6 marker and the
    // fifth value, keeping markers and values in step.
    QStringList placeholders{quoted(table)};
    for (int i = 1; i <= int(key.size()); ++i)
        placeholders << store.placeholder(i);
    QString text = sql;
    for (const QString &p : placeholders)
        text = text.arg(p);
    const store::QueryRows rows = store.select(text, key);
    return rows.rows.empty() || rows.rows[0][0].isNull() ? 0.0 : rows.rows[0][0].toDouble();
}

// Compares two quantities by operator type with a tolerance of 0.00005: 40 equal, 50 less, 51 at
// most, 70 greater, 71 at least, 80 not equal. Example: a 10 and b 10.00003 give d -0.00003, so
// 40, 51 and 71 hold while 50, 70 and 80 fail. Any other type is refused.
bool compare(double a, double b, int operatorTypeNo)
{
    const double d = a - b;
    constexpr double e = 0.00005;
    switch (operatorTypeNo) {
    case 40: return std::abs(d) < e;
    case 50: return d < -e;
    case 51: return d < e;
    case 70: return d > e;
    case 71: return d > -e;
    case 80: return std::abs(d) >= e;
    default: badInput(QStringLiteral("the operator type %1 cannot compare quantities").arg(operatorTypeNo));
    }
}

} // namespace

// For an unaudited stock count, writes each goods line's book quantity and the counted quantity
// minus book into the inventory-quantity column. Example: counted 8 against a book of 10 gives -2.
// With all set, it first appends a zero-counted line for each item with non-zero inventory in the
// warehouse that the count does not list, so uncounted stock shows as a loss.
AuditResult updateProfitLossQuantity(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo,
                                     const QString &orderNoText, bool all)
{
    const qint64 orderNo = parseOrderNo(orderNoText);
    const metadata::TModuleClass &module = documentModule(modules, moduleNo);
    // The count needs a warehouse and a difference column distinct from the counted quantity, or
    // writing the difference would overwrite what was counted.
    if (module.InventoryQuantityField.isEmpty() || module.InventoryQuantityField == module.QuantityField || module.WarehouseNoField.isEmpty())
        badInput(QStringLiteral("module %1 (%2) is not a stock count").arg(moduleNo).arg(module.ModuleCode));
    try {
        store.transaction([&] {
            Document doc = readDocument(modules, store, moduleNo, orderNo);
            // An audited count has already posted its difference, so rewriting the figures is
            // refused before anything is written; the Refusal is returned as the hint.
            if (doc.audited())
                throw Refusal{QStringLiteral("OrderHint_AlreadyAudited"), 0, QString()};
            const qint64 warehouseNo = doc.head.integer(module.WarehouseNoField);
            const QString link = quoted(doc.lineLink());
            if (all) {
                // Keys are goods/colour/size as text. Production date and unique code play no
                // part, so an item counted under any date or code covers its whole inventory row.
                QSet<QString> counted;
                qint64 serial = 0;
                for (const Row &line : doc.lines) {
                    counted << QStringLiteral("%1/%2/%3").arg(line.integer(QStringLiteral("GoodsNo"))).arg(line.integer(QStringLiteral("ColorNo"))).arg(line.integer(QStringLiteral("SizeNo")));
                    // Added lines continue after the highest existing SerialNo so they cannot
                    // collide with counted lines.
                    serial = std::max(serial, line.integer(QStringLiteral("SerialNo")));
                }
                const store::QueryRows stock = store.select(
                    QStringLiteral("SELECT \"GoodsNo\", \"ColorNo\", \"SizeNo\" FROM \"Inventory\" WHERE \"WarehouseNo\" = %1 AND \"Quantity\" <> 0 "
                                   "ORDER BY \"GoodsNo\", \"ColorNo\", \"SizeNo\"").arg(store.placeholder(1)),
                    {core::Value(warehouseNo)});
                for (const auto &row : stock.rows) {
                    if (counted.contains(QStringLiteral("%1/%2/%3").arg(row[0].toInt64()).arg(row[1].toInt64()).arg(row[2].toInt64())))
                        continue;
                    store.execute(QStringLiteral("INSERT INTO %1 (%2, \"SerialNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", %3) VALUES (%4)")
                                      .arg(quoted(doc.lineTable()), link, quoted(module.QuantityField), marks(store, 1, 6)),
                                  {core::Value(orderNo), core::Value(++serial), row[0], row[1], row[2], core::Value(0.0)});
                }
                // Read again so the added lines also go through the book-quantity pass below.
                doc = readDocument(modules, store, moduleNo, orderNo);
            }
            for (const Row &line : doc.lines) {
                // Lines without goods are skipped and keep their figures.
                if (line.value(QStringLiteral("GoodsNo")).isNull())
                    continue;
                const double book = bookQuantity(store, warehouseNo, line);
                store.execute(QStringLiteral("UPDATE %1 SET \"BookQuantity\" = %2, %3 = %4 WHERE %5 = %6 AND \"SerialNo\" = %7")
                                  .arg(quoted(doc.lineTable()), store.placeholder(1), quoted(module.InventoryQuantityField), store.placeholder(2),
                                       link, store.placeholder(3), store.placeholder(4)),
                              {core::Value(book), core::Value(line.number(module.QuantityField) - book), core::Value(orderNo),
                               core::Value(line.integer(QStringLiteral("SerialNo")))});
            }
        });
    } catch (const Refusal &refusal) {
        return {refusal.hintCode, refusal.useModuleNo, refusal.keyFieldValue};
    }
    return {};
}

// Sums each document's quantity per item key and returns the items whose two sums satisfy the
// operator, with Quantity1 from the parent and Quantity2 from the child. An item found in only one
// document compares against 0 on the other side; for example, parent 5 and child none under
// operator 70 is listed as 5 and 0.
store::QueryRows differenceQuantities(const metadata::ModuleStores &modules, store::AccountSetStore &store, const QuantityComparison &c)
{
    const metadata::TModuleClass &parent = linedModule(modules, c.parentModuleNo);
    const metadata::TModuleClass &child = linedModule(modules, c.childModuleNo);
    const QStringList items = itemColumnsOf(parent);
    // Both modules must identify items by the same columns in the same order, or their keys could
    // not be matched.
    if (items != itemColumnsOf(child))
        badInput(QStringLiteral("modules %1 and %2 have different items").arg(c.parentModuleNo).arg(c.childModuleNo));
    std::map<QString, std::pair<std::vector<core::Value>, std::pair<double, double>>> sums;
    auto add = [&](const metadata::TModuleClass &module, qint64 orderNo, bool first) {
        // A Document carrying only the module supplies the column that ties lines to their order.
        Document doc;
        doc.module = &module;
        const store::QueryRows rows = store.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = %3")
                                                       .arg(quoted(module.DetailTableName), quoted(doc.lineLink()), store.placeholder(1)),
                                                   {core::Value(orderNo)});
        for (size_t i = 0; i < rows.rows.size(); ++i) {
            const Row line(rows, i);
            QStringList key;
            std::vector<core::Value> values;
            for (const QString &column : items) {
                // The key joins the item numbers as text, for example 12/3/4; the std::map orders
                // the output by that text, so 10/1/1 comes before 9/1/1.
                key << QString::number(line.integer(column));
                values.push_back(line.value(column));
            }
            auto &entry = sums[key.join(QLatin1Char('/'))];
            // Keeps the item values of the last line seen, for output; every line under one key
            // carries the same item numbers.
            entry.first = values;
            (first ? entry.second.first : entry.second.second) += line.number(module.QuantityField);
        }
    };
    add(parent, c.parentOrderNo, true);
    add(child, c.childOrderNo, false);
    store::QueryRows result;
    result.columns = items + QStringList{QStringLiteral("Quantity1"), QStringLiteral("Quantity2")};
    for (const auto &[key, entry] : sums) {
        if (!compare(entry.second.first, entry.second.second, c.operatorTypeNo))
            continue;
        std::vector<core::Value> row = entry.first;
        row.emplace_back(entry.second.first);
        row.emplace_back(entry.second.second);
        result.rows.push_back(std::move(row));
    }
    return result;
}

// Price of the item on the newest audited document of this module for the customer, newest by
// OrderDate, then OrderNo, then the highest SerialNo line. Only the first item column is matched.
// It gives 0 when the module lacks a price, customer or audit column, or no such line exists.
double lastPrice(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 customerNo, qint64 itemNo)
{
    const metadata::TModuleClass &module = linedModule(modules, moduleNo);
    if (module.PriceField.isEmpty() || module.CustomerNoField.isEmpty() || module.AuditFlagField.isEmpty())
        return 0.0;
    const QString item = itemColumnsOf(module).first();
    // Lines join their head through DetailTableRefKeyField, or OrderNo when the module names none.
    const QString link = module.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : module.DetailTableRefKeyField;
    const store::QueryRows rows = store.select(
        QStringLiteral("SELECT l.%1 FROM %2 l INNER JOIN %3 h ON h.\"OrderNo\" = l.%4 WHERE h.%5 = %6 AND l.%7 = %8 AND h.%9 = 1 "
                       "ORDER BY h.\"OrderDate\" DESC, h.\"OrderNo\" DESC, l.\"SerialNo\" DESC LIMIT 1")
            .arg(quoted(module.PriceField), quoted(module.DetailTableName), quoted(module.TableName), quoted(link),
                 quoted(module.CustomerNoField), store.placeholder(1), quoted(item), store.placeholder(2), quoted(module.AuditFlagField)),
        {core::Value(customerNo), core::Value(itemNo)});
    return rows.rows.empty() || rows.rows[0][0].isNull() ? 0.0 : rows.rows[0][0].toDouble();
}

// itemKey is a comma list of numbers, one per item column in order, for example "12, 3, 4" for
// three columns; spaces around each number are trimmed. Gives the price on the lowest-SerialNo
// line of the order matching all of them, or 0.
double detailPrice(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo, const QString &itemKey)
{
    const metadata::TModuleClass &module = linedModule(modules, moduleNo);
    if (module.PriceField.isEmpty())
        return 0.0;
    const QStringList items = itemColumnsOf(module);
    const QStringList parts = itemKey.split(QLatin1Char(','));
    if (parts.size() != items.size())
        badInput(QStringLiteral("the item key \"%1\" does not name %2").arg(itemKey.left(60), items.join(QLatin1Char(','))));
    std::vector<core::Value> params{core::Value(orderNo)};
    QStringList where{QStringLiteral("%1 = %2").arg(quoted(module.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : module.DetailTableRefKeyField),
                                                    store.placeholder(1))};
    for (int i = 0; i < items.size(); ++i) {
        bool ok = false;
        const qint64 value = parts[i].trimmed().toLongLong(&ok);
        if (!ok)
            badInput(QStringLiteral("the item key \"%1\" is not a list of numbers").arg(itemKey.left(60)));
        // Placeholder numbers follow params, so the order number is 1 and the items take 2 upward.
        params.emplace_back(value);
        where << QStringLiteral("%1 = %2").arg(quoted(items[i]), store.placeholder(int(params.size())));
    }
    const store::QueryRows rows = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY \"SerialNo\" LIMIT 1")
                                                   .arg(quoted(module.PriceField), quoted(module.DetailTableName), where.join(QLatin1String(" AND "))),
                                               params);
    return rows.rows.empty() || rows.rows[0][0].isNull() ? 0.0 : rows.rows[0][0].toDouble();
}

// After a manufacture order is saved, brings the material document of its primary sub-module,
// under the same OrderNo, in line with the bill of materials. Example: 10 of a goods item whose
// component lists material 5 at 2.5 needs 25 of material 5.
void afterSave(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo)
{
    const metadata::TModuleClass *module = modules.GetModuleProperty(moduleNo);
    // The module and order number are checked before the early return, so bad input is refused
    // even for modules with no after-save work.
    if (!module || module->ModuleTypeCode != QLatin1String("Order"))
        badInput(QStringLiteral("module %1 is not a document").arg(moduleNo));
    if (orderNo <= 0)
        badInput(QStringLiteral("the order number %1 is not a valid order number").arg(orderNo));
    if (module->ProcedureAfterSave != QLatin1String("GoodsManufactureOrderAfterSave"))
        return;   // nothing to do after saving this module's documents
    // Without a material module or its detail table there is nothing to build.
    const metadata::TModuleClass *materials = modules.GetModuleProperty(module->PrimarySubModuleNo);
    if (!materials || materials->DetailTableName.isEmpty())
        return;
    store.transaction([&] {
        const Document order = readDocument(modules, store, moduleNo, orderNo);
        // materials needed: goods quantity x component quantity, per material
        std::map<qint64, double> needed;
        for (const Row &line : order.lines) {
            const store::QueryRows bom = store.select(
                QStringLiteral("SELECT \"MaterialNo\", \"Quantity\" FROM \"GoodsComponent\" WHERE \"GoodsNo\" = %1").arg(store.placeholder(1)),
                {line.value(QStringLiteral("GoodsNo"))});
            // A null component quantity counts as 0; a material used by several goods adds up
            // across them.
            for (const auto &component : bom.rows)
                needed[component[0].toInt64()] += line.number(module->QuantityField) * (component[1].isNull() ? 0.0 : component[1].toDouble());
        }
        // Local time, used as both the create and edit date of a new material head.
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // The material head is created only once, taking the order's number, date and creator;
        // later saves leave it as it is.
        if (store.select(QStringLiteral("SELECT 1 FROM %1 WHERE \"OrderNo\" = %2").arg(quoted(materials->TableName), store.placeholder(1)),
                         {core::Value(orderNo)}).rows.empty())
            store.execute(QStringLiteral("INSERT INTO %1 (\"OrderNo\", \"OrderDate\", \"CreatorNo\", \"CreateDate\", \"EditDate\") VALUES (%2)")
                              .arg(quoted(materials->TableName), marks(store, 1, 5)),
                          {core::Value(orderNo), order.head.value(QStringLiteral("OrderDate")), order.head.value(QStringLiteral("CreatorNo")),
                           core::Value(now), core::Value(now)});
        const store::QueryRows lines = store.select(QStringLiteral("SELECT * FROM %1 WHERE \"OrderNo\" = %2 ORDER BY \"SerialNo\"")
                                                        .arg(quoted(materials->DetailTableName), store.placeholder(1)),
                                                    {core::Value(orderNo)});
        qint64 serial = 0;
        for (size_t i = 0; i < lines.rows.size(); ++i) {
            const Row line(lines, i);
            serial = std::max(serial, line.integer(QStringLiteral("SerialNo")));
            const qint64 material = line.integer(QStringLiteral("MaterialNo"));
            // Each material found on an existing line is removed from needed, so what is left
            // afterwards has no line yet. A second line for the same material then finds nothing
            // there and is handled as not needed.
            const auto it = needed.find(material);
            const double quantity = it == needed.end() ? 0.0 : it->second;
            if (it != needed.end())
                needed.erase(it);
            // a line already partly taken stays (with what is still needed); an untouched one that is not needed goes
            if (quantity == 0 && line.number(materials->FinishQuantityField) == 0)
                store.execute(QStringLiteral("DELETE FROM %1 WHERE \"OrderNo\" = %2 AND \"SerialNo\" = %3")
                                  .arg(quoted(materials->DetailTableName), store.placeholder(1), store.placeholder(2)),
                              {core::Value(orderNo), line.value(QStringLiteral("SerialNo"))});
            else
                store.execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE \"OrderNo\" = %4 AND \"SerialNo\" = %5")
                                  .arg(quoted(materials->DetailTableName), quoted(materials->QuantityField), store.placeholder(1),
                                       store.placeholder(2), store.placeholder(3)),
                              {core::Value(quantity), core::Value(orderNo), line.value(QStringLiteral("SerialNo"))});
        }
        // New materials get SerialNos after the highest existing one, in ascending MaterialNo
        // order.
        for (const auto &[material, quantity] : needed)
            store.execute(QStringLiteral("INSERT INTO %1 (\"OrderNo\", \"SerialNo\", \"MaterialNo\", %2) VALUES (%3)")
                              .arg(quoted(materials->DetailTableName), quoted(materials->QuantityField), marks(store, 1, 4)),
                          {core::Value(orderNo), core::Value(++serial), core::Value(material), core::Value(quantity)});
        // Runs inside the same transaction, after the material lines have changed.
        refreshParent(modules, store, ParentRef{materials, orderNo});
    });
}

} // namespace appserver::posting

/*
 * Plans material purchases for manufacture orders. plannableOrders parses and checks the requested
 * order numbers and keeps those not yet planned. compute expands the remaining goods quantities
 * through the bills of materials, nets each material against stock and open purchase plans, and
 * returns one row per bought material. preview runs both steps without writing anything. commit
 * runs them in a transaction under a write lock on the order table, writes one purchase plan order
 * per supplier plus the result report, and then sets the MRP flag so the orders are not planned
 * again. toPacket adds material and supplier names for the client.
 */
#include "MaterialPlan.h"

#include "PlanningTables.h"
#include "data/ModuleQueries.h"
#include "data/OrderNumbers.h"
#include "data/RowsPacket.h"

#include <QDateTime>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace appserver::planning {

namespace {

const QString ManufactureOrderCode = QStringLiteral("frmGoodsManufactureOrder");
const QString PurchasePlanCode = QStringLiteral("frmPurchaseMaterialPlanOrder");
const QString MrpFlag = QStringLiteral("MrpFlag");

// Every check aborts the whole call with an exception; no partial result is returned.
[[noreturn]] void refuse(const QString &message) { throw std::runtime_error(message.toStdString()); }

// One line of a bill: a component material and its quantity per one unit of the parent.
struct Component {
    qint64 materialNo;
    double quantity;
};
using Bill = QHash<qint64, std::vector<Component>>;

// Maps each parent number to its component lines, appending when a parent has several rows. A
// missing table gives an empty bill, so that level contributes no components.
Bill billOf(store::AccountSetStore &store, const QString &table, const QString &parentColumn)
{
    Bill bill;
    if (store.tableColumns(table).isEmpty())
        return bill;
    const auto rows = store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                       .arg(quoted(parentColumn), quoted(QStringLiteral("MaterialNo")), quoted(QStringLiteral("Quantity")), quoted(table)));
    for (const auto &row : rows.rows)
        bill[row[0].toInt64()].push_back({row[1].toInt64(), row[2].toDouble()});
    return bill;
}

// A material's planning attributes. A material missing from the table reads as all zeros with an
// empty code.
struct Material {
    QString code;
    qint64 supplierNo = 0;
    double price = 0;
    double wasteRate = 0;
    double minQuantityLimit = 0;
};

// The materials below the roots in an order where every material comes after all materials that use it;
// a material reached again while its own components are being walked closes a cycle.
class BillWalk final {
public:
    BillWalk(const Bill &made, const QHash<qint64, Material> &materials) : m_made(made), m_materials(materials) {}

    // Walks the bill depth-first and reverses the finishing order, so every parent comes before
    // its components. With A -> B -> C, finishing gives C, B, A, which reverses to A, B, C. A
    // component shared by two parents appears once, after both of them.
    std::vector<qint64> order(const QList<qint64> &roots)
    {
        for (qint64 root : roots)
            visit(root);
        std::reverse(m_finished.begin(), m_finished.end());
        return m_finished;
    }

private:
    void visit(qint64 material)
    {
        // A finished material is skipped, so shared subtrees are walked only once.
        if (m_done.contains(material))
            return;
        // m_path holds the chain currently being walked, so meeting the material again on it is a
        // cycle. The message runs from the repeated material back to itself, such as "10 -> 11 ->
        // 10", using the code where one exists.
        const auto onPath = std::find(m_path.begin(), m_path.end(), material);
        if (onPath != m_path.end()) {
            QStringList names;
            for (auto it = onPath; it != m_path.end(); ++it)
                names << name(*it);
            names << name(material);
            refuse(QStringLiteral("the bill of materials contains itself: %1").arg(names.join(QStringLiteral(" -> "))));
        }
        m_path.push_back(material);
        for (const Component &c : m_made.value(material))
            visit(c.materialNo);
        m_path.pop_back();
        m_done.insert(material);
        m_finished.push_back(material);
    }

    QString name(qint64 material) const
    {
        const QString code = m_materials.value(material).code;
        return code.isEmpty() ? QString::number(material) : code;
    }

    const Bill &m_made;
    const QHash<qint64, Material> &m_materials;
    std::vector<qint64> m_path;
    QSet<qint64> m_done;
    std::vector<qint64> m_finished;
};

// Builds the IN list text from the numbers alone, for example "12,7".
QString numberList(const QList<qint64> &numbers)
{
    QStringList items;
    for (qint64 n : numbers)
        items << QString::number(n);
    return items.join(QLatin1Char(','));
}

} // namespace

MaterialPlan::MaterialPlan(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

// A SQL condition on alias a for audited orders that are neither finished, abandoned nor planned.
// A null flag counts as 0.
QString MaterialPlan::unplannedCondition()
{
    return QStringLiteral("a.AuditFlag=1 and IsNull(a.QuantityFinishFlag,0)=0 and IsNull(a.QuantityAbandonFinishFlag,0)=0 and IsNull(a.MrpFlag,0)=0");
}

// Parses and checks the requested orders. "12, 7,12" gives [12, 7]. "x" or "-3" throws, quoting at
// most 40 characters of the item. A string with no items throws as well.
QList<qint64> MaterialPlan::plannableOrders(const QString &orderNoList)
{
    QList<qint64> requested;
    for (const QString &item : orderNoList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint64 orderNo = item.trimmed().toLongLong(&ok);
        if (!ok || orderNo <= 0)
            refuse(QStringLiteral("\"%1\" is not an order number").arg(item.trimmed().left(40)));
        if (!requested.contains(orderNo))
            requested << orderNo;
    }
    if (requested.isEmpty())
        refuse(QStringLiteral("no manufacture order was given"));
    const QString table = moduleTable(m_catalogue, ManufactureOrderCode);
    // The selected columns are OrderNo, audit flag, finish flag, abandon flag and MRP flag, read
    // below as indexes 0 to 4.
    const auto rows = m_store.select(QStringLiteral("SELECT a.%1, %2, %3, %4, %5 FROM %6 a WHERE a.%1 IN (%7)")
                                         .arg(quoted(QStringLiteral("OrderNo")), columnOrZero(m_store, table, QStringLiteral("a"), QStringLiteral("AuditFlag")),
                                              columnOrZero(m_store, table, QStringLiteral("a"), QStringLiteral("QuantityFinishFlag")),
                                              columnOrZero(m_store, table, QStringLiteral("a"), QStringLiteral("QuantityAbandonFinishFlag")),
                                              columnOrZero(m_store, table, QStringLiteral("a"), MrpFlag), quoted(table), numberList(requested)));
    // The pointers refer into rows.rows, which lives until the function returns.
    QHash<qint64, const std::vector<core::Value> *> found;
    for (const auto &row : rows.rows)
        found.insert(row[0].toInt64(), &row);
    QList<qint64> plannable;
    // Orders are checked in request order, so the first bad number is the one reported. A missing,
    // unaudited or finished order refuses the whole request, while an already planned one is
    // quietly dropped, so an all-planned request returns an empty list.
    for (qint64 orderNo : requested) {
        const auto *row = found.value(orderNo);
        if (!row)
            refuse(QStringLiteral("there is no manufacture order %1").arg(orderNo));
        if ((*row)[1].toInt64() != 1)
            refuse(QStringLiteral("manufacture order %1 is not audited").arg(orderNo));
        if ((*row)[2].toInt64() != 0 || (*row)[3].toInt64() != 0)
            refuse(QStringLiteral("manufacture order %1 is finished").arg(orderNo));
        if ((*row)[4].toInt64() == 0)
            plannable << orderNo;   // planned orders take no part: nothing is planned twice
    }
    return plannable;
}

std::vector<MaterialPlanRow> MaterialPlan::compute(const QList<qint64> &orders)
{
    if (orders.isEmpty())
        return {};
    const QString lines = moduleTable(m_catalogue, ManufactureOrderCode, 2);
    // The remaining quantity of each goods item: line quantity less finished quantity over the
    // given orders, keyed by goods number.
    const QHash<qint64, double> goods = sumsByKey(
        m_store, QStringLiteral("SELECT b.%1, b.%2 - %3 FROM %4 b WHERE b.%5 IN (%6)")
                     .arg(quoted(QStringLiteral("GoodsNo")), quoted(QStringLiteral("Quantity")),
                          columnOrZero(m_store, lines, QStringLiteral("b"), QStringLiteral("FinishQuantity")), quoted(lines),
                          quoted(QStringLiteral("OrderNo")), numberList(orders)));

    QHash<qint64, Material> materials;
    const QString materialTable = moduleTable(m_catalogue, QStringLiteral("frmMaterial"));
    for (const auto &row : m_store.select(QStringLiteral("SELECT %1 FROM %2")
                                              .arg(QStringList{quoted(QStringLiteral("MaterialNo")), quoted(QStringLiteral("MaterialCode")),
                                                               quoted(QStringLiteral("SupplierNo")), quoted(QStringLiteral("Price")),
                                                               quoted(QStringLiteral("WasteRate")), quoted(QStringLiteral("MinQuantityLimit"))}
                                                       .join(QStringLiteral(", ")),
                                                   quoted(materialTable)))
                              .rows)
        materials.insert(row[0].toInt64(), {row[1].toString(), row[2].toInt64(), row[3].toDouble(), row[4].toDouble(), row[5].toDouble()});

    const Bill goodsBill = billOf(m_store, moduleTable(m_catalogue, QStringLiteral("frmGoodsComponent")), QStringLiteral("GoodsNo"));
    Bill made = billOf(m_store, moduleTable(m_catalogue, QStringLiteral("frmSelfMadeMaterialComponent")), QStringLiteral("SelfMadeMaterialNo"));
    const Bill outsourced = billOf(m_store, moduleTable(m_catalogue, QStringLiteral("frmOutsourcingMaterialComponent")), QStringLiteral("OutsourcingMaterialNo"));
    // Self-made and outsourced bills merge into one map of made materials. A material listed in
    // both gets both component lists.
    for (auto it = outsourced.cbegin(); it != outsourced.cend(); ++it)
        made[it.key()].insert(made[it.key()].end(), it.value().begin(), it.value().end());

    const QHash<qint64, double> stock = sumsByKey(
        m_store, QStringLiteral("SELECT %1, %2 FROM %3").arg(quoted(QStringLiteral("MaterialNo")), quoted(QStringLiteral("Quantity")),
                                                            quoted(moduleTable(m_catalogue, QStringLiteral("frmMaterialInventory")))));
    const QString planHead = moduleTable(m_catalogue, PurchasePlanCode);
    const QString planLines = moduleTable(m_catalogue, PurchasePlanCode, 2);
    const QString open = QStringLiteral("b.%1 - %2").arg(quoted(QStringLiteral("Quantity")), columnOrZero(m_store, planLines, QStringLiteral("b"), QStringLiteral("FinishQuantity")));
    // Open purchase-plan quantity per material, from plan heads that are neither finished nor
    // abandoned. A line negative after subtracting finished quantity counts as 0, so 100 ordered
    // with 120 finished adds nothing.
    const QHash<qint64, double> onOrder = sumsByKey(
        m_store, QStringLiteral("SELECT b.%1, CASE WHEN %2 > 0 THEN %2 ELSE 0 END FROM %3 a INNER JOIN %4 b ON a.%5 = b.%5 WHERE %6 = 0 AND %7 = 0")
                     .arg(quoted(QStringLiteral("MaterialNo")), open, quoted(planHead), quoted(planLines), quoted(QStringLiteral("OrderNo")),
                          columnOrZero(m_store, planHead, QStringLiteral("a"), QStringLiteral("QuantityAbandonFinishFlag")),
                          columnOrZero(m_store, planHead, QStringLiteral("a"), QStringLiteral("QuantityFinishFlag"))));

    // The first level: the goods' own bills.
    QHash<qint64, double> need, goodsQuantity;
    QList<qint64> roots;
    // Goods with nothing left to make are skipped. For 10 goods each needing 3 of material M, M's
    // need grows by 30 and its goods quantity by 10.
    for (auto g = goods.cbegin(); g != goods.cend(); ++g) {
        if (g.value() <= 0)
            continue;
        for (const Component &c : goodsBill.value(g.key())) {
            need[c.materialNo] += g.value() * c.quantity;
            goodsQuantity[c.materialNo] += g.value();
            if (!roots.contains(c.materialNo))
                roots << c.materialNo;
        }
    }
    // Sorting the roots makes the walk order, and so any cycle message, independent of hash order.
    std::sort(roots.begin(), roots.end());

    std::vector<MaterialPlanRow> rows;
    // The walk order guarantees that every user of a material has been processed first, so its
    // need is complete when it is reached.
    for (qint64 materialNo : BillWalk(made, materials).order(roots)) {
        const Material material = materials.value(materialNo);
        // The fraction that survives waste: a waste rate of 5 gives 0.95.
        const double kept = 1 - material.wasteRate / 100;
        if (kept <= 0)
            refuse(QStringLiteral("material %1 has a waste rate of 100% or more").arg(material.code));
        // Need less stock less open orders plus the minimum stock. For example, 30 - 8 - 5 + 2 =
        // 19.
        const double net = need.value(materialNo) - stock.value(materialNo) - onOrder.value(materialNo) + material.minQuantityLimit;
        const auto components = made.constFind(materialNo);
        // A made material is not bought. Its shortfall, clamped at 0 and grossed up for waste,
        // becomes need for its components: net 19 with 0.95 kept means making 20, and a component
        // used 2 per unit gains a need of 40. Its goods quantity passes on unmultiplied.
        if (components != made.cend()) {
            const double toMake = std::max(0.0, net) / kept;
            for (const Component &c : *components) {
                need[c.materialNo] += toMake * c.quantity;
                goodsQuantity[c.materialNo] += goodsQuantity.value(materialNo);
            }
            continue;
        }
        // Only materials without a bill of their own produce a row.
        MaterialPlanRow row;
        row.materialNo = materialNo;
        row.supplierNo = material.supplierNo;
        row.goodsQuantity = goodsQuantity.value(materialNo);
        row.needQuantity = need.value(materialNo);
        row.inQuantity = stock.value(materialNo);
        row.unfinishedQuantity = onOrder.value(materialNo);
        row.minQuantityLimit = material.minQuantityLimit;
        row.wasteRate = material.wasteRate;
        // A hair of floating-point noise must not buy one more piece.
        row.purchasePlanQuantity = std::max(0.0, std::ceil(net / kept - 1e-9));
        rows.push_back(row);
    }
    // Rows leave in material-number order, whatever order the walk produced.
    std::sort(rows.begin(), rows.end(), [](const MaterialPlanRow &a, const MaterialPlanRow &b) { return a.materialNo < b.materialNo; });
    return rows;
}

std::vector<MaterialPlanRow> MaterialPlan::preview(const QString &orderNoList)
{
    return compute(plannableOrders(orderNoList));
}

std::vector<MaterialPlanRow> MaterialPlan::commit(const QString &orderNoList, qint64 employeeNo)
{
    std::vector<MaterialPlanRow> rows;
    const QString orderTable = moduleTable(m_catalogue, ManufactureOrderCode);
    // All reads and writes happen inside one transaction. rows is filled inside the lambda so that
    // commit can return it.
    m_store.transaction([&] {
        // Two runs at once: the second waits here and then finds the orders planned.
        m_store.lockTableForWrite(orderTable);
        // The orders are checked again only after the lock, so flags set by a concurrent run are
        // seen.
        const QList<qint64> orders = plannableOrders(orderNoList);
        rows = compute(orders);
        // With no plannable order, nothing is written and the returned rows are empty.
        if (orders.isEmpty())
            return;
        writePurchaseOrders(rows, employeeNo);
        // Orders are marked planned only after their purchase orders and results have been
        // written.
        m_store.execute(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 IN (%4)")
                            .arg(quoted(orderTable), quoted(MrpFlag), quoted(QStringLiteral("OrderNo")), numberList(orders)));
    });
    return rows;
}

void MaterialPlan::writePurchaseOrders(std::vector<MaterialPlanRow> &rows, qint64 employeeNo)
{
    const QString head = moduleTable(m_catalogue, PurchasePlanCode);
    const QString lines = moduleTable(m_catalogue, PurchasePlanCode, 2);
    const QString now = ModuleQueries::storedTime(QDateTime::currentDateTime());
    const QStringList headColumns = m_store.tableColumns(head);
    const QStringList lineColumns = m_store.tableColumns(lines);
    // Inserts only the pairs whose column the table has (case-insensitively), numbering
    // placeholders from 1 in the order kept. A table without Remark simply skips that pair, and
    // the numbering stays consecutive.
    auto insert = [this](const QString &table, const QStringList &present, const std::vector<std::pair<QString, core::Value>> &values) {
        QStringList columns, marks;
        std::vector<core::Value> params;
        for (const auto &[column, value] : values) {
            if (!present.contains(column, Qt::CaseInsensitive))
                continue;
            columns << quoted(column);
            params.push_back(value);
            marks << m_store.placeholder(int(params.size()));
        }
        m_store.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(quoted(table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        params);
    };
    QHash<qint64, double> prices;
    for (const auto &row : m_store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                              .arg(quoted(QStringLiteral("MaterialNo")), quoted(QStringLiteral("Price")),
                                                   quoted(moduleTable(m_catalogue, QStringLiteral("frmMaterial")))))
                              .rows)
        prices.insert(row[0].toInt64(), row[1].toDouble());

    // The ordered map yields one plan order per supplier, in ascending supplier number. Rows with
    // zero quantity are left out. Rows with no supplier (0) share one order whose SupplierNo is
    // written as null. Pointers let the order number be written back into rows.
    std::map<qint64, std::vector<MaterialPlanRow *>> bySupplier;
    for (MaterialPlanRow &row : rows)
        if (row.purchasePlanQuantity > 0)
            bySupplier[row.supplierNo].push_back(&row);
    OrderNumbers numbers(m_catalogue, m_store, moduleNo(m_catalogue, PurchasePlanCode));
    for (const auto &[supplierNo, planned] : bySupplier) {
        const qint64 orderNo = numbers.newOrderNo();
        insert(head, headColumns,
               {{QStringLiteral("OrderNo"), orderNo}, {QStringLiteral("OrderDate"), now},
                {QStringLiteral("SupplierNo"), supplierNo > 0 ? core::Value(supplierNo) : core::Value()},
                {QStringLiteral("EmployeeNo"), employeeNo}, {QStringLiteral("CreatorNo"), employeeNo}, {QStringLiteral("CreateDate"), now},
                {QStringLiteral("EditorNo"), employeeNo}, {QStringLiteral("EditDate"), now}, {QStringLiteral("AuditFlag"), qint64(0)},
                {QStringLiteral("Remark"), QStringLiteral("MRP")}});
        // Line serial numbers restart at 1 for each order.
        int serial = 0;
        for (MaterialPlanRow *row : planned) {
            const double price = prices.value(row->materialNo);
            // The amount is rounded to cents: 7 × 1.234 = 8.638 is stored as 8.64.
            insert(lines, lineColumns,
                   {{QStringLiteral("OrderNo"), orderNo}, {QStringLiteral("SerialNo"), qint64(++serial)}, {QStringLiteral("MaterialNo"), row->materialNo},
                    {QStringLiteral("Quantity"), row->purchasePlanQuantity}, {QStringLiteral("Price"), price},
                    {QStringLiteral("Amount"), std::round(row->purchasePlanQuantity * price * 100) / 100}});
            // The written order number reaches both the result report below and the caller's rows.
            row->purchasePlanOrderNo = orderNo;
        }
    }
    // The run's result stays in the MRP result report.
    const QString result = moduleTable(m_catalogue, QStringLiteral("frmMrpOperationResult"));
    const QStringList resultColumns = m_store.tableColumns(result);
    // Every computed row is recorded, including those with nothing to buy; OverTake and Loss are
    // written as 0.
    for (const MaterialPlanRow &row : rows)
        insert(result, resultColumns,
               {{QStringLiteral("MaterialNo"), row.materialNo}, {QStringLiteral("SupplierNo"), row.supplierNo > 0 ? core::Value(row.supplierNo) : core::Value()},
                {QStringLiteral("GoodsQuantity"), row.goodsQuantity}, {QStringLiteral("NeedQuantity"), row.needQuantity},
                {QStringLiteral("InQuantity"), row.inQuantity}, {QStringLiteral("UnfinishedQuantity"), row.unfinishedQuantity},
                {QStringLiteral("OverTakeQuantity"), 0.0}, {QStringLiteral("LossQuantity"), 0.0},
                {QStringLiteral("MinQuantityLimit"), row.minQuantityLimit}, {QStringLiteral("WasteRate"), row.wasteRate},
                {QStringLiteral("PurchasePlanQuantity"), row.purchasePlanQuantity},
                {QStringLiteral("PurchasePlanOrderNo"), row.purchasePlanOrderNo > 0 ? core::Value(row.purchasePlanOrderNo) : core::Value()}});
}

// Adds codes and names to the rows. An unknown material or supplier gets empty text rather than an
// error.
QByteArray MaterialPlan::toPacket(const std::vector<MaterialPlanRow> &rows)
{
    QHash<qint64, std::pair<QString, QString>> materialNames;
    for (const auto &row : m_store.select(QStringLiteral("SELECT %1, %2, %3 FROM %4")
                                              .arg(quoted(QStringLiteral("MaterialNo")), quoted(QStringLiteral("MaterialCode")),
                                                   quoted(QStringLiteral("MaterialName")), quoted(moduleTable(m_catalogue, QStringLiteral("frmMaterial")))))
                              .rows)
        materialNames.insert(row[0].toInt64(), {row[1].toString(), row[2].toString()});
    QHash<qint64, QString> supplierNames;
    for (const auto &row : m_store.select(QStringLiteral("SELECT %1, %2 FROM %3")
                                              .arg(quoted(QStringLiteral("SupplierNo")), quoted(QStringLiteral("SupplierName")),
                                                   quoted(moduleTable(m_catalogue, QStringLiteral("frmSupplier")))))
                              .rows)
        supplierNames.insert(row[0].toInt64(), row[1].toString());

    store::QueryRows packet;
    packet.columns = {QStringLiteral("MaterialNo"), QStringLiteral("MaterialCode"), QStringLiteral("MaterialName"), QStringLiteral("SupplierNo"),
                      QStringLiteral("SupplierName"), QStringLiteral("GoodsQuantity"), QStringLiteral("NeedQuantity"), QStringLiteral("InQuantity"),
                      QStringLiteral("UnfinishedQuantity"), QStringLiteral("OverTakeQuantity"), QStringLiteral("LossQuantity"),
                      QStringLiteral("MinQuantityLimit"), QStringLiteral("WasteRate"), QStringLiteral("PurchasePlanQuantity"),
                      QStringLiteral("PurchasePlanOrderNo")};
    for (const MaterialPlanRow &row : rows) {
        const auto names = materialNames.value(row.materialNo);
        // The values follow the column list above position by position, with OverTake and Loss
        // always 0.
        packet.rows.push_back({row.materialNo, names.first, names.second, row.supplierNo, supplierNames.value(row.supplierNo), row.goodsQuantity,
                               row.needQuantity, row.inQuantity, row.unfinishedQuantity, 0.0, 0.0, row.minQuantityLimit, row.wasteRate,
                               row.purchasePlanQuantity, row.purchasePlanOrderNo});
    }
    return rowsToPacket(packet);
}

} // namespace appserver::planning

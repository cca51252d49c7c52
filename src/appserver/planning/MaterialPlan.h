#pragma once
// Material requirements planning: the materials that unfinished manufacture orders need, through every
// level of their bills of materials, net of the material stock and of the open material purchase orders.
//
// Per material, in the order of the bill's levels (a material is netted once all its users are known):
//   need      = what the orders' unfinished goods and the materials above it call for
//   net       = need - stock - still to come from open material purchase orders + lower stock limit
//   made here = a material with components of its own passes net / (1 - waste rate) down to them
//   bought    = plan = ceiling(net / (1 - waste rate)), never below 0
// A real run writes one material purchase order per supplier and marks the manufacture orders planned
// (MrpFlag), all in one transaction; orders planned already take no part, so nothing is planned twice.
#include "data/ModuleCatalogue.h"
#include "store/Store.h"

#include <QList>
#include <QString>
#include <vector>

namespace appserver::planning {

struct MaterialPlanRow {
    qint64 materialNo = 0;
    qint64 supplierNo = 0;
    double goodsQuantity = 0;    // goods of the orders that use the material
    double needQuantity = 0;
    double inQuantity = 0;       // in the material warehouses
    double unfinishedQuantity = 0;   // ordered, not yet received
    double minQuantityLimit = 0;
    double wasteRate = 0;        // percent
    double purchasePlanQuantity = 0;
    qint64 purchasePlanOrderNo = 0;
};

class MaterialPlan final {
public:
    MaterialPlan(ModuleCatalogue &catalogue, store::AccountSetStore &store);

    // The condition (on the manufacture order module's statement) of the orders a run may plan: audited,
    // neither finished nor abandoned, not planned yet.
    static QString unplannedCondition();

    // The purchased materials' rows for the orders (a comma list of numbers), sorted by material. Throws
    // std::runtime_error for a list that is not numbers, an order that may not be planned, and a bill of
    // materials that contains itself (naming the materials of the cycle).
    std::vector<MaterialPlanRow> preview(const QString &orderNoList);
    // The same, then writes the purchase orders, the result rows and the planned marks in one transaction.
    std::vector<MaterialPlanRow> commit(const QString &orderNoList, qint64 employeeNo);

    // The rows as the result packet (material and supplier names included).
    QByteArray toPacket(const std::vector<MaterialPlanRow> &rows);

private:
    QList<qint64> plannableOrders(const QString &orderNoList);
    std::vector<MaterialPlanRow> compute(const QList<qint64> &orders);
    void writePurchaseOrders(std::vector<MaterialPlanRow> &rows, qint64 employeeNo);

    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver::planning

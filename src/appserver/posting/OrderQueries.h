#pragma once
// The document engine's smaller per-document work: stock-check differences, a child's quantities against
// its parent, prices from earlier documents and the module's after-save step.
#include "Posting.h"

namespace appserver::posting {

// Stock checks: BookQuantity := the stock now, ProfitLossQuantity := counted - book, per line. With all set
// (full stock count) every SKU in stock in the warehouse without a line gets a line counted as 0.
// OrderHint_AlreadyAudited for an audited document.
AuditResult updateProfitLossQuantity(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo,
                                     const QString &orderNo, bool all);

struct QuantityComparison {
    int parentModuleNo = 0;
    int childModuleNo = 0;
    qint64 parentOrderNo = 0;
    qint64 childOrderNo = 0;
    int operatorTypeNo = 0;   // 50 "<", 51 "<=", 40 "=", 70 ">", 71 ">=", 80 "<>"
};
// Per item: the item key columns, Quantity1 (parent) and Quantity2 (child), where Quantity1 <op> Quantity2.
store::QueryRows differenceQuantities(const metadata::ModuleStores &modules, store::AccountSetStore &store,
                                      const QuantityComparison &comparison);

// The price of the item on the customer's latest audited document of the module (0 when none).
double lastPrice(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 customerNo, qint64 itemNo);
// The price of the item on the document's line ("GoodsNo,ColorNo,SizeNo" or the item number; 0 when none).
double detailPrice(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo,
                   const QString &itemKey);

// The module's after-save work: a manufacture order's materials from the goods' bills of materials.
// Modules without such work succeed and do nothing.
void afterSave(const metadata::ModuleStores &modules, store::AccountSetStore &store, int moduleNo, qint64 orderNo);

} // namespace appserver::posting

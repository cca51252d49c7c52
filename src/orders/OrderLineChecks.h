#pragma once
// The checks of an order's lines that Save runs, in their fixed order: the single-item rule, unique codes,
// production dates, the component list of a manufacture order; and the merge of equal lines of a stock
// check. The first refusal is returned as the text for the user ("" = the lines may be saved).
#include "orders/OrderLineContext.h"

#include <QString>

namespace orders {

// The lines' checks in order; `itemKeyField` is the entry line's DetailInputKeyField. Outgoing lines without
// production date only produce an information (shown) and pass. Stock-check modules merge equal lines first.
QString CheckOrderLines(const OrderLineContext &context, const QString &itemKeyField);

// The single pieces, for callers that need one of them.
QString CheckSingleItemLines(const core::DataSet &lines, const QString &itemKeyField);
QString CheckUniqueCodeLines(core::DataSet &lines, const QString &quantityField);
QString CheckProductionDateLines(const core::DataSet &lines, int updateInventoryFlag);
// Stock-check lines with equal SKU, unique code and production date become one (quantities added,
// storage-location texts merged).
void MergeEqualStockCheckLines(core::DataSet &lines, const QString &quantityField, const QString &storageLocationField);

} // namespace orders

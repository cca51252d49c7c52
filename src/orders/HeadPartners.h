#pragma once
// The head's partner columns (supplier, warehouse, customer): a key put into one fills what the head shows of
// the referenced record (its code and name), whoever put it there (the last used partner, a chosen parent).
#include "orders/OrderLineContext.h"

#include <QStringList>

namespace orders {

// The module's supplier, warehouse and customer key columns that are set, in that order.
QStringList HeadPartnerKeyColumns(const metadata::TModuleClass &module);

// Puts `key` into the head's partner column and fills the columns looked up through it; false when the module
// has no field keyed by that column or the field references no module.
bool FillHeadPartner(const OrderLineContext &context, const QString &keyColumn, const QString &key);

// The partner keys the head holds, with everything looked up through them filled again (after they were copied
// in from another data set, which brings only some of those columns).
void RefillHeadPartners(const OrderLineContext &context);

} // namespace orders

#pragma once
// Parent and child orders: choosing a parent from the module's unfinished-parent report and loading its
// unfinished lines through the entry line, the quantity tie checked before audit, abandoning the rest of
// an audited parent, and opening the parent.
#include "orders/OrderLineContext.h"

#include <QString>

namespace orders {

class OrderLineEntry;

// The condition that reads a parent order's unfinished lines.
QString ParentUnfinishedLinesCondition(const metadata::TModuleClass &parentModule, const QString &parentOrderNo);

// The button of the head's parent-order field: the user picks a parent from the unfinished-parent report;
// its number goes into the field and its unfinished lines are loaded. True when lines were loaded.
bool PickParentOrder(const OrderLineContext &context, OrderLineEntry &entry);

// Loads the parent's unfinished lines (remaining = quantity - finished quantity) through the entry line,
// asking first when the order already has lines. False when the user declined or nothing could be read.
bool LoadParentOrderLines(const OrderLineContext &context, OrderLineEntry &entry, const QString &parentOrderNo);

// Before audit: the lines whose quantity exceeds the parent's, as the message that stops the audit
// ("" = the audit may go on, also when the module allows more than the parent or has no parent field).
QString CheckQuantitiesAgainstParent(const OrderLineContext &context, qint64 orderNo);

// The abandon-remainder box of an audited, unfinished order: tells the server; true when it accepted.
bool UpdateAbandonRemainder(const OrderLineContext &context, qint64 orderNo, bool abandon);
// Whether that box may be clicked for the head as it stands.
bool CanAbandonRemainder(const OrderLineContext &context);

// btnParentOrder: opens the parent module's window at the parent order (or at this order's own number
// when the module has no parent field).
void OpenParentOrder(const OrderLineContext &context);

} // namespace orders

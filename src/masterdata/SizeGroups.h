#pragma once
// A size group: the sizes of one size type in their order. Rewriting it from the user's choice keeps the
// rows of sizes still chosen, drops the others and numbers all of them in the chosen order.
#include "core/DataSet.h"

#include <QDateTime>
#include <QList>

namespace masterdata {

// The choice as the size-group rows of `sizeTypeNo` (`rows` holds that group's stored rows: SizeTypeNo,
// SizeNo, SerialNo, EditDate): rows of sizes no longer chosen deleted, new ones appended, every row numbered
// SerialNo 1, 2, ... in the chosen order and stamped `now` where it changed. An empty choice is refused
// (an error text) with the rows untouched.
QString RewriteSizeGroup(core::DataSet &rows, qint64 sizeTypeNo, const QList<qint64> &chosenSizes, const QDateTime &now);

} // namespace masterdata

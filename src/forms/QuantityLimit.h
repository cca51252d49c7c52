#pragma once
// The colour of a row whose quantity is out of its limits: red below the minimum, fuchsia above the
// maximum (the maximum is not looked at once the minimum is broken). Quantities are rounded to whole
// numbers, halves to even, before they are compared; a limit of 0 or less is no limit.
#include <QColor>

namespace core {
class DataSet;
}

namespace forms {

// An invalid colour when the quantity is within its limits.
QColor QuantityLimitColor(double quantity, double minLimit, double maxLimit);
// The same for the data set's current record ("Quantity", "MinQuantityLimit", "MaxQuantityLimit"); a data
// set without those columns gives no colour.
QColor QuantityLimitColor(const core::DataSet &dataSet, int row);

} // namespace forms

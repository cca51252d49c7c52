/*
 * Maps a quantity and its minimum and maximum limits to a warning colour. The data-set overload
 * reads the three columns of one row and hands them to the numeric overload. A missing limit
 * column reads as 0, which means no limit.
 */
#include "forms/QuantityLimit.h"

#include "core/DataSet.h"

#include <cmath>

namespace forms {

QColor QuantityLimitColor(double quantity, double minLimit, double maxLimit)
{
    // E.g. 2.5 rounds to 2 and 3.5 to 4; with a minimum of 3, a quantity of 2.5 becomes 2 and is
    // red.
    const double rounded = std::nearbyint(quantity);   // the default rounding mode: halves to even
    if (minLimit > 0 && rounded < minLimit)
        return QColor(Qt::red);
    if (maxLimit > 0 && rounded > maxLimit)
        return QColor(Qt::magenta);
    return {};
}

QColor QuantityLimitColor(const core::DataSet &dataSet, int row)
{
    const core::Field *quantity = dataSet.findField(QStringLiteral("Quantity"));
    // Without a Quantity column there is nothing to compare, so no colour is returned.
    if (quantity == nullptr)
        return {};
    const core::Field *minLimit = dataSet.findField(QStringLiteral("MinQuantityLimit"));
    const core::Field *maxLimit = dataSet.findField(QStringLiteral("MaxQuantityLimit"));
    const auto at = [&](const core::Field *field) {
        return field ? dataSet.valueAt(row, field->index()).toDouble() : 0.0;
    };
    return QuantityLimitColor(at(quantity), at(minLimit), at(maxLimit));
}

} // namespace forms

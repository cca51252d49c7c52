#pragma once
// Customer points exchanged for deposit: the deposit the points buy at the account set's exchange rate
// (points per unit of deposit).
#include "core/Currency.h"

#include <QString>
#include <optional>

namespace orders {

inline const QString PointsExchangeRateParameter = QStringLiteral("CustomerPointsExchangeDepositOrderRate");

// points / rate with four decimals; nothing for a rate that is no number or zero.
std::optional<core::Currency> DepositForPoints(double points, const QString &rateText);
// The refusal of a zero (or unreadable) rate: "【" + the parameter's value + "】" + "不允许为零。".
QString ZeroRateText(const QString &rateText);

} // namespace orders

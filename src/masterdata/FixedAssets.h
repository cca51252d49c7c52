#pragma once
// The depreciation values of a fixed asset: the days it has been held (the day it was obtained counts) and
// what is left of its original amount at a yearly straight-line rate.
#include "core/Currency.h"

#include <QDateTime>

namespace core {
class DataSet;
}

namespace masterdata {

// 1 + the whole days between the two moments, whichever comes first.
int HoldDays(const QDateTime &obtainDate, const QDateTime &now);
// max(0, original × (1 − days × rate / 100 / 365.25)) held with four decimals, then rounded to cents.
core::Currency CurrentAmount(core::Currency originalAmount, double depreciationRate, int holdDays);
// Writes HoldDays and CurrentAmount of the current row where the data set has them (CurrentAmount only with
// an original amount and a positive rate).
void DeriveFixedAssetValues(core::DataSet &assets, const QDateTime &now);

} // namespace masterdata

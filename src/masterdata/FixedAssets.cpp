/*
 * Computes a fixed asset's held days and straight-line remaining value and writes them into the
 * current row of an asset data set. A column that is absent or read-only is skipped.
 */
#include "masterdata/FixedAssets.h"

#include "core/DataSet.h"

#include <cstdlib>

namespace masterdata {

namespace Internal {

constexpr double DaysPerYear = 365.25;
constexpr qint64 MSecsPerDay = 24LL * 60 * 60 * 1000;

} // namespace Internal

int HoldDays(const QDateTime &obtainDate, const QDateTime &now)
{
    // Example: obtained three days and two hours before now gives 4. The same moment gives 1.
    return 1 + int(std::llabs(obtainDate.msecsTo(now)) / Internal::MSecsPerDay);
}

core::Currency CurrentAmount(core::Currency originalAmount, double depreciationRate, int holdDays)
{
    // Example: 1000 at rate 10 held 366 days gives a factor of 1 − 366×10/100/365.25 ≈ 0.8998,
    // leaving ≈ 899.80. Past 365.25×100/rate days the factor is negative and the result is 0.
    const core::Currency factor = core::Currency::fromDouble(1.0 - holdDays * depreciationRate / 100.0 / Internal::DaysPerYear);
    const core::Currency left = core::Currency::fromDouble(originalAmount.toDouble() * factor.toDouble());
    return left < core::Currency() ? core::Currency() : left.roundedToCents();
}

void DeriveFixedAssetValues(core::DataSet &assets, const QDateTime &now)
{
    const core::Field *obtained = assets.findField(QStringLiteral("ObtainDate"));
    core::Field *holdDays = assets.findField(QStringLiteral("HoldDays"));
    // Without an obtain date or a writable HoldDays nothing is written, CurrentAmount included.
    if (!obtained || !holdDays || obtained->isNull() || holdDays->isReadOnly())
        return;
    const int days = HoldDays(obtained->asDateTime(), now);
    holdDays->setValue(core::Value(qint64(days)));
    const core::Field *original = assets.findField(QStringLiteral("OriginalAmount"));
    const core::Field *rate = assets.findField(QStringLiteral("DepreciationRate"));
    core::Field *current = assets.findField(QStringLiteral("CurrentAmount"));
    if (original && rate && current && !original->isNull() && rate->asFloat() > 0 && !current->isReadOnly())
        current->setValue(core::Value(CurrentAmount(original->asCurrency(), rate->asFloat(), days)));
}

} // namespace masterdata

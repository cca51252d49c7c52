/*
 * Converts customer points into a deposit amount at a rate given as text, and builds the refusal
 * message shown when that rate is zero or cannot be read as a number.
 */
#include "orders/PointsExchange.h"

#include "forms/Translate.h"

namespace orders {

std::optional<core::Currency> DepositForPoints(double points, const QString &rateText)
{
    bool ok = false;
    const double rate = rateText.trimmed().toDouble(&ok);
    if (!ok || rate == 0)
        return std::nullopt;
    return core::Currency::fromDouble(points / rate);
}

QString ZeroRateText(const QString &rateText)
{
    return QStringLiteral("【") + forms::Translate(rateText) + QStringLiteral("】") + forms::Translate(QStringLiteral("不允许为零。"));
}

} // namespace orders

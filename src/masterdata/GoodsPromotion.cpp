/*
 * Decides which promotion inputs a type enables and fills a new promotion's missing dates.
 */
#include "masterdata/GoodsPromotion.h"

namespace masterdata {

namespace {
constexpr int DefaultPromotionDays = 30;
}

PromotionInputs PromotionInputsOf(int promotionTypeNo)
{
    if (promotionTypeNo == 0)
        return {};
    const bool discount = promotionTypeNo == DiscountPromotionType;
    return {.discountRate = discount, .pricePercentage = discount, .promotionPrice = !discount};
}

PromotionPeriod DefaultPromotionPeriod(const PromotionPeriod &entered, const QDate &today)
{
    // Each date is filled on its own: an entered begin with an empty end still ends at today + 30,
    // not begin + 30.
    return {entered.begin.isValid() ? entered.begin : today, entered.end.isValid() ? entered.end : today.addDays(DefaultPromotionDays)};
}

} // namespace masterdata

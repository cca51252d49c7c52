#pragma once
// The rules of a goods' promotion settings: which inputs a promotion type opens, the discount rate and
// price percentage that make 100 together, and the dates a newly ticked promotion starts with.
#include <QDate>

namespace masterdata {

inline constexpr int DiscountPromotionType = 10;

struct PromotionInputs {
    bool discountRate = false;
    bool pricePercentage = false;
    bool promotionPrice = false;
    bool operator==(const PromotionInputs &) const = default;
};

// Type 10 (a discount) opens the rate and the percentage; any other type a fixed promotion price; 0 none.
PromotionInputs PromotionInputsOf(int promotionTypeNo);
// The two complete each other to 100.
inline double PricePercentageOf(double discountRate) { return 100.0 - discountRate; }
inline double DiscountRateOf(double pricePercentage) { return 100.0 - pricePercentage; }

struct PromotionPeriod {
    QDate begin;
    QDate end;
};
// Ticking the promotion fills an empty begin with today and an empty end with today + 30 days.
PromotionPeriod DefaultPromotionPeriod(const PromotionPeriod &entered, const QDate &today);

} // namespace masterdata

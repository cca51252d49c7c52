#pragma once
// Production and expiration dates of shelf-life goods: one follows from the other and the shelf life in
// days; the remaining days and the expired flag follow from the expiration date and today's server date.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace core {
class DataSet;
}

namespace orders {

// Which date the user gave; the other one is derived.
enum class ShelfLifeSource { ProductionDate, ExpirationDate };

struct ShelfLifeDates {
    std::optional<QDateTime> productionDate;
    std::optional<QDateTime> expirationDate;
    std::optional<int> remainingDays;   // only when above 0
    bool expired = false;               // fewer than one day left (only with an expiration date)
};

// From the source date (nothing = cleared) and the shelf life in days; a shelf life of 0 clears the source.
ShelfLifeDates ComputeShelfLifeDates(ShelfLifeSource source, const std::optional<QDateTime> &sourceDate,
                                     int shelfLifeDays, const QDate &today);

// Whole days from today to the expiration date, negative when it has passed.
int DaysUntil(const QDate &today, const QDateTime &expirationDate);

// Why a production or expiration date may not be typed into this line; "" when it may.
QString CheckShelfLifeDateEntry(bool shelfLifeEnabled, int shelfLifeDays);

// The lines' fixed shelf-life columns (ShelfLifeDays, ProductionDate, ExpirationDate, and when present
// ShelfLifeRemainingDays, ExpirationFlag) of the current line, recomputed from the changed date; the
// data set must be editing. False when the lines lack the three required columns.
bool ApplyShelfLifeDates(core::DataSet &lines, ShelfLifeSource source, const QDate &today);

} // namespace orders

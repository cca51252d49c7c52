#pragma once
// Stock suggestions: for each stocked SKU of the searched warehouses, what sold there in the last days and
// how much to buy (or move in) so that the stock covers the sales of the delivery time plus the same span
// again at the rate of the last days:
//   rate        = sold in the last days (sales and retail, less their returns; audited) / last days
//   suggestion  = ceiling(rate * (last days + transportation days) - stock), never below 0
#include "data/ModuleCatalogue.h"
#include "store/Store.h"

#include <QByteArray>
#include <QDate>

namespace appserver::planning {

class Suggestions final {
public:
    Suggestions(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // The suggestion report's rows for the condition (checked like every client condition, on the purchase
    // suggestion report's statement). Throws std::runtime_error for a refused condition or days below 1.
    QByteArray quantities(const QString &condition, int lastDays, int transportationDays, const QDate &today = QDate::currentDate());

    static double suggestion(double sold, int lastDays, int transportationDays, double stock);

private:
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver::planning

#pragma once
// The counts behind the navigation maps' badges.
#include "ModuleCatalogue.h"
#include "store/Store.h"

#include <QDate>

namespace appserver {

class BadgeCounts final {
public:
    BadgeCounts(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // Documents of the module waiting for their audit. Throws std::runtime_error for a module that is not a document.
    int unAuditedOrders(int moduleNo);
    // Goods whose stock in a warehouse (all colours and sizes) is below the goods' minimum or above its
    // maximum; a limit of 0 or none is no limit.
    int quantityOutOfLimit();
    // Stock rows by production date, still in stock, whose expiry date is today or earlier.
    int expired(const QDate &today);

private:
    QString tableOf(const QString &moduleCode);
    int count(const QString &sql, const std::vector<core::Value> &params = {});
    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver

#pragma once
// The figures of the statement of financial position at the beginning and the end of a period, from audited
// documents dated before each point (the client lays them out and balances the sheet with the undistributed
// profit):
//   AccountAmount                  money in the accounts: every account movement of the posting journal
//   ReceivableAmount               sales deliveries less sales returns, less what their payments settled
//   PayableAmount                  goods and material receipts less their returns, less their payments
//   FixedAssetsOriginalAmount      fixed assets obtained before the point, at their original amount
//   FixedAssetsDepreciationAmount  straight-line depreciation (rate percent a year) up to the point, as a
//                                  negative amount, so that the section sums to the net value
#include "data/ModuleCatalogue.h"
#include "store/Store.h"

#include <QByteArray>
#include <QDateTime>

namespace appserver::planning {

class FinancialPosition final {
public:
    FinancialPosition(ModuleCatalogue &catalogue, store::AccountSetStore &store) : m_catalogue(catalogue), m_store(store) {}

    // Rows Code, BeginningAmount, EndingAmount, IsAsset. Throws std::runtime_error for an invalid period.
    QByteArray rows(const QDateTime &begin, const QDateTime &end);

private:
    double accountAmount(const QString &before);
    // Documents of the modules (sign per module) less their payments, audited and dated before the point.
    double openAmount(const std::vector<std::pair<QString, int>> &modules, const QString &before);
    double headSum(const metadata::TModuleClass &module, const QString &column, const QString &before);
    double fixedAssets(const QDateTime &at, bool depreciation);

    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
};

} // namespace appserver::planning

#pragma once
// The server side of the goods screens: a goods' SKUs are removed with the goods (only while nothing uses
// the goods), and an SKU text belongs to one goods only (compared without case).
#include "ModuleCatalogue.h"
#include "store/Store.h"

#include <optional>

namespace core {
class DataSet;
}

namespace appserver {

struct SkuConflict {
    QString sku;
    QString goodsCode;   // of the goods that has it already
};

class GoodsSkus final {
public:
    // Throws std::runtime_error when the metadata lacks the goods or SKU module.
    GoodsSkus(ModuleCatalogue &catalogue, store::AccountSetStore &store);

    // Deletes the goods' SKU records and pictures (to the deletion log and backup) in one transaction.
    // Returns the hint code of the refusal when the goods is used by anything else, or empty.
    QString deleteSkusOf(qint64 goodsNo, qint64 editorNo);
    // The hint code refusing a delta of SKU records that deletes one a record of another table still names
    // (a document line, stock), or empty.
    QString deletionRefusal(const core::DataSet &delta);
    // The first SKU of the records (GoodsNo, SKU; deleted rows of a delta left out) that another goods has.
    std::optional<SkuConflict> conflictOf(const core::DataSet &skus);

private:
    // Whether a table other than the goods' own parts holds a row of that goods, colour and size.
    bool skuInUse(qint64 goodsNo, qint64 colorNo, qint64 sizeNo);

    ModuleCatalogue &m_catalogue;
    store::AccountSetStore &m_store;
    const metadata::TModuleClass *m_goods = nullptr;
    const metadata::TModuleClass *m_sku = nullptr;
};

} // namespace appserver

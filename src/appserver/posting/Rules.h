#pragma once
// What auditing a document moves, as effects for the ledger: stock (per warehouse and SKU, production date,
// storage location and unique code), materials, account money and customer figures, and the finished
// quantities of the parent's lines.
#include "Ledger.h"

namespace appserver::posting {

// Stock tables as the module catalogue names them.
struct StockTables {
    static inline const QString Inventory = QStringLiteral("Inventory");
    static inline const QString ProductionDate = QStringLiteral("InventoryProductionDate");
    static inline const QString StorageLocation = QStringLiteral("InventoryStorageLocation");
    static inline const QString Material = QStringLiteral("MaterialInventory");
};

// Goods and material stock. Refuses GoodsWithoutProductionDate (the lines in keyFieldValue) and
// UniqueCodeUsedByAnotherOrder; a missing warehouse, goods or material is bad input.
std::vector<Effect> stockEffects(store::AccountSetStore &store, const Document &doc);

// Account money of payment and money documents (in +, out -), transfers to the receiving account.
std::vector<Effect> moneyEffects(store::AccountSetStore &store, const Document &doc);

// Customer purchases, points and deposit, as the module's flags say.
std::vector<Effect> customerEffects(store::AccountSetStore &store, const Document &doc);

// The parent document of doc (number 0 when it has none) and the module it belongs to.
struct ParentRef {
    const metadata::TModuleClass *module = nullptr;
    qint64 orderNo = 0;
};
ParentRef parentOf(const metadata::ModuleStores &modules, const Document &doc);

// Whether the module's head table holds the order.
bool headExists(store::AccountSetStore &store, const metadata::TModuleClass &module, qint64 orderNo);

// The columns that name the item of a line: goods, colour and size, or the material; empty for other modules.
QStringList itemColumns(const metadata::TModuleClass &module);

// Finished quantities of the parent's lines: each line of doc fills the open quantity of the parent's lines
// with the same item, in their order; what is left goes to the last of them.
std::vector<Effect> followUpEffects(store::AccountSetStore &store, const Document &doc, const ParentRef &parent);

// Recomputes the parent's unfinished quantities, line finish flags and head finish flag.
void refreshParent(const metadata::ModuleStores &modules, store::AccountSetStore &store, const ParentRef &parent);

// The head column of a paid document that holds what its audited payments paid.
inline const QString PaidAmountColumn = QStringLiteral("PaidAmount");

// What a payment document pays adds to its parent's paid amount (the lines, and the customer's deposit where
// the payment takes it).
std::vector<Effect> paidAmountEffects(store::AccountSetStore &store, const Document &doc, const ParentRef &parent);

// Sets the paid document's payment finish flag: what it was paid, by its own payments and its parent's,
// covers its goods amount (and is not nothing).
void refreshPaymentFinish(const metadata::ModuleStores &modules, store::AccountSetStore &store, const ParentRef &parent);

// Pair text "CODE:qty,CODE:qty" of a line's storage locations.
std::vector<std::pair<QString, double>> storageLocationPairs(const QString &text);

} // namespace appserver::posting

#pragma once
// Report modules without a stored statement get their columns and from-clause composed from the order
// modules they report on, while the module stores are built (the report-composition step of loading).
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace sql {

struct ModuleReportOptions {
    bool withModuleName = false;                 // "ModuleName" and the statistics columns (union reports)
    QString excludedFields;                      // comma list
    std::optional<QSet<QString>> allowedIdentities;   // none = every column identity
    bool withCheckBox = false;
    bool withDetail = true;
    bool withDateParts = false;
};

// The report's fields and table-1 SQL record for one reported module; false when the report already has a
// table-1 SQL record (stored definitions win) or a module is missing.
bool ComposeModuleReport(metadata::ModuleStores &stores, const metadata::TModuleClass &reported,
                         const metadata::TModuleClass &report, const ModuleReportOptions &options);
// A report over several modules: one union branch per module (two for a transfer), columns common to all.
bool ComposeUnionReport(metadata::ModuleStores &stores, const QList<int> &moduleNos,
                        const metadata::TModuleClass &report, bool withDateParts);

// Every built-in composition, in its fixed order. This is the report-composition step of loading.
void ComposeBuiltInReports(metadata::ModuleStores &stores, metadata::LoadMessages &messages);
// LoadModuleData / BuildModuleStores with the report compositions as their composition step.
metadata::LoadMessages LoadModuleDataWithReports(const metadata::SystemDataSets &systemData);
metadata::LoadMessages BuildModuleStoresWithReports(metadata::ModuleStores &stores, const metadata::SystemDataSets &systemData);

// Adds to the chosen group-by fields (without duplicates): every master-table field for "OrderNo", the goods
// name columns for "SKU", "GoodsName" for "GoodsCode".
void GroupByFieldClosure(const metadata::ModuleStores &stores, int moduleNo, int tableNo, QStringList &chosen);

// One select of a module's inventory movements (signed quantity and amount, parties as asked).
QString InventoryMovementSelect(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                bool auditedOnly, const QStringList &parties);
// The union of the movements of every goods module in a direction (-1 out, 1 in, 0 both), with the returns
// of the modules taken.
QString GoodsInventoryMovementUnion(const metadata::ModuleStores &stores, int direction);

// ---- the special reports (each does nothing when its modules are missing or its report has a stored record)
bool ComposeUnfinishedParentPicker(metadata::ModuleStores &stores, const metadata::TModuleClass &child);
bool ComposeUnpaidOrderReport(metadata::ModuleStores &stores, const QString &paymentModuleCode, const QString &reportCode);
bool ComposeHistoricalInventoryReport(metadata::ModuleStores &stores);
bool ComposeQuantityDifferenceReport(metadata::ModuleStores &stores, const QString &planCode, const QString &firstCode,
                                     const QString &secondCode, const QString &reportCode);
bool ComposeWarehouseProfitReport(metadata::ModuleStores &stores);
bool ComposeZeroQuantityInventoryReport(metadata::ModuleStores &stores, const QString &inventoryCode, const QString &reportCode);

} // namespace sql

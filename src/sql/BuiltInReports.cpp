// The built-in report compositions in their fixed order, run as the report-composition step of loading.
#include "sql/ReportQuery.h"

#include <QHash>

namespace sql {
namespace {

using metadata::ModuleStores;
using metadata::TModuleClass;

// Module numbers of the modules that pass the test, in the order of the stores.
QList<int> ModulesWhere(const ModuleStores &stores, const std::function<bool(const TModuleClass &)> &test)
{
    QList<int> numbers;
    for (int i = 0; i < stores.ModuleCount(); ++i)
        if (test(*stores.ModuleAt(i)))
            numbers.append(stores.ModuleAt(i)->ModuleNo);
    return numbers;
}

void ComposeUnionByCode(ModuleStores &stores, const QString &reportCode, const std::function<bool(const TModuleClass &)> &test)
{
    // When no module has the report code, nothing is composed and no message is added.
    if (const TModuleClass *report = stores.GetModulePropertyByCode(reportCode))
        ComposeUnionReport(stores, ModulesWhere(stores, test), *report, true);
}

// A report named by one module, or by a module whose primary sub-module finishes it, reports that module;
// a report named by several modules is their union.
void ComposeNamedModuleReports(ModuleStores &stores)
{
    // First pass: for each existing report module, the numbers of every module naming it, so the
    // second pass knows whether a report has one namer or several.
    QHash<int, QList<int>> namers;
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const TModuleClass &module = *stores.ModuleAt(i);
        if (stores.GetModuleProperty(module.ReportModuleNo) != nullptr)
            namers[module.ReportModuleNo].append(module.ModuleNo);
    }
    // Example: module 10 alone naming report 60 gets a module report with detail and date parts;
    // modules 10 and 11 both naming report 50 get the union of 10 and 11, unless the module's
    // primary sub-module has the preference field "Finish".
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const TModuleClass &module = *stores.ModuleAt(i);
        const TModuleClass *report = stores.GetModuleProperty(module.ReportModuleNo);
        if (report == nullptr)
            continue;
        const TModuleClass *primary = stores.GetModuleProperty(module.PrimarySubModuleNo);
        const bool finishing = primary != nullptr && primary->PrefFieldName == QLatin1String("Finish");
        // The entry exists, since the first pass added every module whose report module is found.
        const QList<int> &all = namers[report->ModuleNo];
        if (all.size() == 1 || finishing) {
            ModuleReportOptions options;
            options.withDetail = true;
            options.withDateParts = true;
            ComposeModuleReport(stores, module, *report, options);
        } else {
            ComposeUnionReport(stores, all, *report, true);
        }
    }
}

void ComposeUnfinishedParentPickers(ModuleStores &stores)
{
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const TModuleClass &module = *stores.ModuleAt(i);
        // Only a module that has a parent and a positive unfinished-parent report number gets a
        // picker.
        if (module.ParentModuleNo > 0 && module.UnfinishedParentReportModuleNo > 0)
            ComposeUnfinishedParentPicker(stores, module);
    }
}

} // namespace

void ComposeBuiltInReports(ModuleStores &stores, metadata::LoadMessages &messages)
{
    // The count before composing marks where this step's own messages start in the stores' list.
    const qsizetype before = stores.Messages.size();
    // The compositions run in this fixed order, and each one reads the stores as left by those
    // before it.
    ComposeNamedModuleReports(stores);
    ComposeUnfinishedParentPickers(stores);
    ComposeUnpaidOrderReport(stores, QStringLiteral("frmPurchaseOrderPayment"), QStringLiteral("frmReportPurchaseOrderPaymentUnfinished"));
    ComposeUnpaidOrderReport(stores, QStringLiteral("frmSaleOrderPayment"), QStringLiteral("frmReportSaleOrderPaymentUnfinished"));
    ComposeHistoricalInventoryReport(stores);
    ComposeQuantityDifferenceReport(stores, QStringLiteral("frmPurchasePlanOrder"), QStringLiteral("frmSupplierSaleOrder"),
                                    QStringLiteral("frmPurchaseOrder"), QStringLiteral("frmReportPurchaseQuantityDifference"));
    ComposeQuantityDifferenceReport(stores, QStringLiteral("frmCustomerPurchasePlanOrder"), QStringLiteral("frmSaleOrder"),
                                    QStringLiteral("frmCustomerPurchaseOrder"), QStringLiteral("frmReportCustomerPurchaseQuantityDifference"));
    ComposeQuantityDifferenceReport(stores, QStringLiteral("frmPurchaseMaterialPlanOrder"), QStringLiteral("frmSupplierSaleMaterialOrder"),
                                    QStringLiteral("frmPurchaseMaterialOrder"), QStringLiteral("frmReportPurchaseMaterialQuantityDifference"));
    // The warehouse report is the union of goods modules that change inventory.
    ComposeUnionByCode(stores, QStringLiteral("frmReportWarehouse"), [](const TModuleClass &m) {
        return m.UpdateInventoryFlag != 0 && m.ModuleUseTypeCode == QLatin1String("Goods");
    });
    ComposeWarehouseProfitReport(stores);
    ComposeZeroQuantityInventoryReport(stores, QStringLiteral("frmInventory"), QStringLiteral("frmReportInventory"));
    ComposeZeroQuantityInventoryReport(stores, QStringLiteral("frmMaterialInventory"), QStringLiteral("frmReportMaterialInventory"));
    // The payment report is the union of every module that changes accounts; the invoice and
    // all-order reports follow by use type and module type.
    ComposeUnionByCode(stores, QStringLiteral("frmReportPaymentOrder"), [](const TModuleClass &m) { return m.UpdateAccountFlag != 0; });
    ComposeUnionByCode(stores, QStringLiteral("frmReportInvoiceOrder"),
                       [](const TModuleClass &m) { return m.ModuleUseTypeCode == QLatin1String("Invoice"); });
    ComposeUnionByCode(stores, QStringLiteral("frmReportAllOrder"),
                       [](const TModuleClass &m) { return m.ModuleTypeCode == QLatin1String("Order"); });
    // Problems the compositions met (duplicated or missing template fields) go to the caller's list as well.
    if (&messages != &stores.Messages)
        for (qsizetype i = before; i < stores.Messages.size(); ++i)
            messages.append(stores.Messages[i]);
}

metadata::LoadMessages LoadModuleDataWithReports(const metadata::SystemDataSets &systemData)
{
    // The composition step is handed to loading as a function, so loading runs it at its
    // report-composition stage.
    return metadata::LoadModuleData(systemData, &ComposeBuiltInReports);
}

metadata::LoadMessages BuildModuleStoresWithReports(ModuleStores &stores, const metadata::SystemDataSets &systemData)
{
    return metadata::BuildModuleStores(stores, systemData, &ComposeBuiltInReports);
}

} // namespace sql

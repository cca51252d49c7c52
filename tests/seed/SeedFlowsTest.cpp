// The module catalogue as a business: every module the client names exists with its kind, and the documents
// form consistent flows (parents, completing modules, returns, payments, invoices, pickers, reports).
#include "SeedFixture.h"

#include <gtest/gtest.h>

#include <QSet>

using seedtest::Row;
using seedtest::Seed;

namespace {

// Looks up a module row by code and throws when the code is unknown, so a test that names a module
// fails with that code in its message instead of dereferencing null.
const Row &mod(const QString &code)
{
    const Row *row = Seed::instance().moduleByCode(code);
    if (!row)
        throw std::runtime_error("module missing: " + code.toStdString());
    return *row;
}

// Column helpers over a row: a missing or non-numeric column reads as 0 through toInt, and a
// missing column reads as "" through QHash::value.
int num(const Row &m, const char *column) { return m.number(QString::fromLatin1(column)); }
QString str(const Row &m, const char *column) { return m[QString::fromLatin1(column)]; }
// Module code as std::string, used as the gtest failure message for the row being checked.
std::string code(const Row &m) { return str(m, "ModuleCode").toStdString(); }

// ParentModuleNo is passed straight to the fixture's module lookup; the tests below read a null
// result as "this module has no parent".
const Row *parentOf(const Row &m) { return Seed::instance().module(num(m, "ParentModuleNo")); }

// Collects the "Module" rows whose ModuleTypeCode is exactly "Order", in the fixture's row order;
// the pointers refer to rows held by the Seed instance.
std::vector<const Row *> orders()
{
    std::vector<const Row *> out;
    for (const Row &m : Seed::instance().rows(QStringLiteral("Module")))
        if (str(m, "ModuleTypeCode") == QStringLiteral("Order"))
            out.push_back(&m);
    return out;
}

// A code the client refers to, paired with the ModuleTypeCode it must carry in the seed.
struct NamedModule {
    const char *code;
    const char *type;   // "" when any type will do (windows of their own)
};

// Module codes that the client names, with the kind of window it expects for them.
const NamedModule kNamedModules[] = {
    {"frmMapSystemNavigation", "Map"},
    {"frmColor", "BaseData"}, {"frmSize", "BaseData"}, {"frmSizeType", "BaseData"}, {"frmSizeGroup", "BaseData"},
    {"frmGoods", "BaseData"}, {"frmGoodsSKU", "BaseData"}, {"frmGoodsSKUImage", "BaseData"},
    {"frmGoodsSKUPrint", "BaseData"}, {"frmGoodsUniqueCode", "BaseData"}, {"frmGoodsUniqueCodePrint", "BaseData"},
    {"frmGoodsPromotionSetting", "BaseData"}, {"frmGoodsComponent", "BaseData"},
    {"frmGoodsManufactureProcess", "BaseData"}, {"frmCustomer", "BaseData"}, {"frmCustomerContact", "BaseData"},
    {"frmEmployee", "BaseData"}, {"frmEmployeeModuleRight", "BaseData"},
    {"frmEmployeeModuleOperationRight", "BaseData"}, {"frmWarehouse", "BaseData"},
    {"frmMaterialWarehouse", "BaseData"}, {"frmMaterial", "BaseData"}, {"frmPurchasedMaterial", "BaseData"},
    {"frmSelfMadeMaterial", "BaseData"}, {"frmOutsourcingMaterial", "BaseData"},
    {"frmSemiMadeMaterial", "BaseData"}, {"frmSelfMadeMaterialComponent", "BaseData"},
    {"frmOutsourcingMaterialComponent", "BaseData"}, {"frmSelfMadeMaterialManufactureProcess", "BaseData"},
    {"frmOutsourcingMaterialManufactureProcess", "BaseData"}, {"frmManufactureProcess", "BaseData"},
    {"frmCurrency", "BaseData"}, {"frmCompany", "BaseData"}, {"frmDeveloperInfo", "BaseData"},
    {"frmOperation", "BaseData"}, {"frmSystemParameter", "BaseData"}, {"frmUserLanguage", "BaseData"},
    {"frmInterfaceHint", "BaseData"}, {"frmModule", "BaseData"}, {"frmEditableModule", "BaseData"},
    {"frmOrderModule", "BaseData"}, {"frmModuleMapDetail", "BaseData"}, {"frmControlType", "BaseData"},
    {"frmArrowType", "BaseData"}, {"frmTaxBureauType", "BaseData"}, {"frmTaxRegion", "BaseData"},
    {"frmTaxIndustry", "BaseData"}, {"frmTaxRegionBureau", "BaseData"}, {"frmInvoiceCheckResultType", "BaseData"},
    {"frmExtractWebData", "BaseData"}, {"frmExtractWebDataClearWord", "BaseData"},
    {"frmExtractWebDataFieldHtmlID", "BaseData"}, {"frmCustomerGoodsMapping", "BaseData"},
    {"frmCustomerColorMapping", "BaseData"}, {"frmCustomerSizeMapping", "BaseData"},
    {"frmSupplierGoodsMapping", "BaseData"}, {"frmSupplierColorMapping", "BaseData"},
    {"frmSupplierSizeMapping", "BaseData"}, {"frmSupplierMaterialMapping", "BaseData"},
    {"frmInventory", "BaseData"}, {"frmMaterialInventory", "BaseData"}, {"frmInventoryStorageLocation", "BaseData"},
    {"frmWarehouseStorageLocationInOutStrategy", "BaseData"}, {"frmAccount", "BaseData"},
    {"frmUserSuggestion", "BaseData"},
    {"frmPurchasePlanOrder", "Order"}, {"frmPurchasePlanOrderPayment", "Order"}, {"frmPurchaseOrder", "Order"},
    {"frmPurchaseOrderPayment", "Order"}, {"frmPurchaseReturnOrder", "Order"},
    {"frmPurchaseReturnOrderPayment", "Order"}, {"frmPurchaseMaterialPlanOrder", "Order"},
    {"frmPurchaseMaterialOrder", "Order"}, {"frmPurchaseMaterialOrderPayment", "Order"},
    {"frmPurchaseMaterialReturnOrder", "Order"}, {"frmSalePlanOrder", "Order"}, {"frmSaleOrder", "Order"},
    {"frmSaleOrderPayment", "Order"}, {"frmRetailOrder", "Order"}, {"frmRetailOrderPayment", "Order"},
    {"frmTransferAccountOrder", "Order"}, {"frmEmployeeSalaryOrder", "Order"}, {"frmFixedExpenseOrder", "Order"},
    {"frmFixedIncomeOrder", "Order"}, {"frmCheckInventoryOrder", "Order"}, {"frmCheckAllInventoryOrder", "Order"},
    {"frmGoodsManufactureOrder", "Order"}, {"frmGoodsManufactureOrderMaterial", "Order"},
    {"frmGoodsManufactureOrderTakeMaterial", "Order"}, {"frmCustomerPointsExchangeDepositOrder", "Order"},
    {"frmAllocateOutOrder", "Order"}, {"frmSupplierSalePlanOrder", "Order"}, {"frmSupplierSaleOrder", "Order"},
    {"frmSupplierSaleMaterialPlanOrder", "Order"}, {"frmSupplierSaleMaterialOrder", "Order"},
    {"frmCustomerPurchasePlanOrder", "Order"}, {"frmCustomerPurchasePlanOrderPayment", "Order"},
    {"frmCustomerPurchaseOrder", "Order"}, {"frmCustomerPurchaseOrderPayment", "Order"},
    {"frmCustomerPurchaseReturnOrder", "Order"}, {"frmCustomerPurchaseReturnOrderPayment", "Order"},
    {"frmReportInventory", "Report"}, {"frmReportMaterialInventory", "Report"}, {"frmReportWarehouse", "Report"},
    {"frmReportAllOrder", "Report"}, {"frmReportPaymentOrder", "Report"}, {"frmReportInvoiceOrder", "Report"},
    {"frmReportHistoricalInventory", "Report"}, {"frmReportWarehouseProfit", "Report"},
    {"frmReportInventoryProductionDate", "Report"}, {"frmReportPurchaseOrderPaymentUnfinished", "Report"},
    {"frmReportSaleOrderPaymentUnfinished", "Report"},
    {"frmReportPurchaseMaterialOrderPaymentUnfinished", "Report"},
    {"frmReportPurchaseQuantityDifference", "Report"}, {"frmReportCustomerPurchaseQuantityDifference", "Report"},
    {"frmReportPurchaseMaterialQuantityDifference", "Report"},
    {"frmReportInventoryChangeAndPurchaseSuggestion", "Report"},
    {"frmReportInventoryChangeAndAllocationSuggestion", "Report"},
    {"frmReportStatementOfFinancialPosition", "Report"}, {"frmMrpOperationResult", "Report"},
    {"frmAboutUs", ""}, {"frmEmployeeLogin", ""}, {"frmTest", ""}, {"frmMrpOperation", ""},
    {"frmMrpOperationHelp", ""}, {"frmExtractWebDataEnterprise", ""},
    {"frmExtractWebDataEnterpriseFromTianYanCha", ""}, {"frmSimpleFTP", ""},
};

} // namespace

// Each named code must resolve to a module; where an expected kind is given, ModuleTypeCode must
// equal it exactly.
TEST(SeedCatalogue, EveryModuleTheClientNamesExistsWithItsKind)
{
    for (const NamedModule &named : kNamedModules) {
        const Row *m = Seed::instance().moduleByCode(QString::fromLatin1(named.code));
        ASSERT_NE(m, nullptr) << named.code;
        // Tests for a non-empty C string: entries with "" only have to exist, and their kind is
        // not compared.
        if (*named.type) {
            EXPECT_EQ(str(*m, "ModuleTypeCode"), QString::fromLatin1(named.type)) << named.code;
        }
    }
    // The map opens each business area; the client's list of system base data stops at 10000.
    EXPECT_EQ(num(mod(QStringLiteral("frmMapSystemNavigation")), "ModuleNo") % 1000, 0);
    // frmInterfaceHint must lie inside the system base-data list (below 10000), while
    // frmUserLanguage must lie outside it, at 10000 or above.
    EXPECT_LT(num(mod(QStringLiteral("frmInterfaceHint")), "ModuleNo"), 10000);
    EXPECT_GE(num(mod(QStringLiteral("frmUserLanguage")), "ModuleNo"), 10000) << "synchronised incrementally";
}

// Orders need a head table (1) and a line table (2) in ModuleSQL, and base data need table 1. A
// material order must also point through ModuleUseTypeRefModuleNo at a module whose use type is
// Material too.
TEST(SeedCatalogue, ModulesHaveTheTablesTheirKindNeeds)
{
    const Seed &seed = Seed::instance();
    // These four codes are exempt from the base-data table check only; they still take part in the
    // material reference check below.
    const QSet<QString> sourceVariants = {"frmPurchasedMaterial", "frmSelfMadeMaterial", "frmOutsourcingMaterial",
                                          "frmSemiMadeMaterial"};
    for (const Row &m : seed.rows(QStringLiteral("Module"))) {
        const int no = num(m, "ModuleNo");
        const QString type = str(m, "ModuleTypeCode");
        // tableName gives "" when ModuleSQL has no row for the module and table number, so isEmpty
        // detects a missing table.
        if (type == QStringLiteral("Order")) {
            EXPECT_FALSE(seed.tableName(no, 1).isEmpty()) << code(m);
            EXPECT_FALSE(seed.tableName(no, 2).isEmpty()) << code(m);
        } else if (type == QStringLiteral("BaseData") && !sourceVariants.contains(str(m, "ModuleCode"))) {
            EXPECT_FALSE(seed.tableName(no, 1).isEmpty()) << code(m);
        }
        // ASSERT ends the test at the first material order whose reference does not resolve, so
        // the use-type comparison never runs on a null row.
        if (str(m, "ModuleUseTypeCode") == QStringLiteral("Material") && type == QStringLiteral("Order")) {
            const Row *items = seed.module(num(m, "ModuleUseTypeRefModuleNo"));
            ASSERT_NE(items, nullptr) << code(m);
            EXPECT_EQ(str(*items, "ModuleUseTypeCode"), QStringLiteral("Material")) << code(m);
        }
    }
}

// Completing modules are the orders whose PrefFieldName is "Finish". Each needs an Order parent
// with the same line table, a Report-type picker for unfinished parents, and a nonzero stock flag.
TEST(SeedFlows, CompletingModulesShareTheirParentsLines)
{
    const Seed &seed = Seed::instance();
    int count = 0;
    for (const Row *m : orders()) {
        // PrefFieldName is the only marker of a completing module; any other value, including "",
        // skips the row.
        if (str(*m, "PrefFieldName") != QStringLiteral("Finish"))
            continue;
        ++count;
        const Row *parent = parentOf(*m);
        ASSERT_NE(parent, nullptr) << code(*m);
        EXPECT_EQ(str(*parent, "ModuleTypeCode"), QStringLiteral("Order")) << code(*m);
        // The line table names are compared as strings, so a completing module must be configured
        // with exactly its parent's table 2.
        EXPECT_EQ(seed.tableName(num(*m, "ModuleNo"), 2), seed.tableName(num(*parent, "ModuleNo"), 2)) << code(*m);
        // UnfinishedParentReportModuleNo must resolve to a module, which is then required to be a
        // report.
        const Row *picker = seed.module(num(*m, "UnfinishedParentReportModuleNo"));
        ASSERT_NE(picker, nullptr) << code(*m) << " picks unfinished parents";
        EXPECT_EQ(str(*picker, "ModuleTypeCode"), QStringLiteral("Report"));
        // Any nonzero UpdateInventoryFlag passes here; its sign is not compared with the parent's.
        EXPECT_NE(num(*m, "UpdateInventoryFlag"), 0) << code(*m) << " books the completed quantity";
    }
    // Requires at least two completing modules, so the loop cannot pass by finding none.
    EXPECT_GE(count, 2);
}

// A return is an order whose code contains "Return" (case-sensitive) and that moves stock. Its
// stock flag must be the negation of its parent's: a parent booking +1 needs a return booking -1.
TEST(SeedFlows, ReturnsReverseTheirParentsStockMovement)
{
    QSet<int> parentsWithReturn;
    for (const Row *m : orders()) {
        const int flag = num(*m, "UpdateInventoryFlag");
        // Return modules with UpdateInventoryFlag 0 are not checked at all, and neither is any
        // code without "Return".
        if (!str(*m, "ModuleCode").contains(QStringLiteral("Return")) || flag == 0)
            continue;
        const Row *parent = parentOf(*m);
        ASSERT_NE(parent, nullptr) << code(*m);
        EXPECT_EQ(num(*parent, "UpdateInventoryFlag"), -flag) << code(*m);
        EXPECT_EQ(str(*parent, "ModuleUseTypeCode"), str(*m, "ModuleUseTypeCode")) << code(*m);
        // A return must not itself be a completing module.
        EXPECT_NE(str(*m, "PrefFieldName"), QStringLiteral("Finish")) << code(*m);
        // The set holds parents already given a return, so a second return module under the same
        // parent fails at this line.
        EXPECT_FALSE(parentsWithReturn.contains(num(*parent, "ModuleNo"))) << "one return per document: " << code(*m);
        parentsWithReturn.insert(num(*parent, "ModuleNo"));
    }
    // After the loop, each of these four documents must have received a return.
    for (const char *parent : {"frmPurchaseOrder", "frmSaleOrder", "frmRetailOrder", "frmPurchaseMaterialOrder"})
        EXPECT_TRUE(parentsWithReturn.contains(num(mod(QString::fromLatin1(parent)), "ModuleNo"))) << parent;
}

// Orders with a nonzero UpdateAccountFlag move money. They must carry the Account use type and
// amounts, and at most one may hang under each parent. Where that parent moves stock, the money
// sign must be the opposite of the stock sign.
TEST(SeedFlows, PaymentsMoveMoneyAgainstTheirDocuments)
{
    QHash<int, int> paymentsPerParent;
    for (const Row *m : orders()) {
        const int money = num(*m, "UpdateAccountFlag");
        const bool accountUse = str(*m, "ModuleUseTypeCode") == QStringLiteral("Account");
        // A zero money flag is accepted for an Account-use order only when it is marked IsForeign
        // ("True").
        if (money == 0) {
            if (accountUse) {
                EXPECT_TRUE(m->flag(QStringLiteral("IsForeign"))) << code(*m) << ": an account document moves money";
            }
            continue;
        }
        EXPECT_TRUE(accountUse) << code(*m) << " needs the account role of its lines";
        EXPECT_TRUE(m->flag(QStringLiteral("ModuleAmountEnabled"))) << code(*m);
        const Row *parent = parentOf(*m);
        // A money-moving order without a parent has passed the two checks above; only the parent
        // checks are skipped.
        if (!parent)
            continue;
        EXPECT_EQ(str(*parent, "ModuleTypeCode"), QStringLiteral("Order")) << code(*m);
        // QHash::operator[] starts a new parent at 0, so the first payment counts 1 and passes,
        // and a second payment under the same parent counts 2 and fails.
        EXPECT_EQ(++paymentsPerParent[num(*parent, "ModuleNo")], 1) << "one payment module per document: " << code(*m);
        const int stock = num(*parent, "UpdateInventoryFlag");
        // Worked case: a parent with UpdateInventoryFlag 1 (goods in) needs a payment with
        // UpdateAccountFlag -1. A parent with stock flag 0 leaves the sign unchecked.
        if (stock != 0) {
            EXPECT_EQ(money, -stock) << code(*m) << ": goods in are paid out, goods out are paid in";
        }
    }
    // Each of these four payment modules must move money, whatever their parent.
    for (const char *paid : {"frmPurchaseOrderPayment", "frmSaleOrderPayment", "frmRetailOrderPayment",
                             "frmPurchaseMaterialOrderPayment"})
        EXPECT_NE(num(mod(QString::fromLatin1(paid)), "UpdateAccountFlag"), 0) << paid;
}

// Links between orders and the modules they refer to. Invoices need a parent with amounts, pickers
// need a parent and must be reports, and report links must be reports. Each parent has at most one
// primary sub-module.
TEST(SeedFlows, InvoicesPickersAndReportsPointAtTheRightKinds)
{
    const Seed &seed = Seed::instance();
    QHash<int, int> primaryPerParent;
    for (const Row *m : orders()) {
        if (str(*m, "ModuleUseTypeCode") == QStringLiteral("Invoice")) {
            const Row *parent = parentOf(*m);
            ASSERT_NE(parent, nullptr) << code(*m);
            EXPECT_TRUE(parent->flag(QStringLiteral("ModuleAmountEnabled"))) << code(*m);
        }
        // A nonzero picker number requires a parent. With no picker, the module must not demand
        // selection from unfinished parents.
        if (num(*m, "UnfinishedParentReportModuleNo")) {
            EXPECT_NE(parentOf(*m), nullptr) << code(*m);
            EXPECT_EQ(str(*seed.module(num(*m, "UnfinishedParentReportModuleNo")), "ModuleTypeCode"),
                      QStringLiteral("Report"));
        } else {
            EXPECT_FALSE(m->flag(QStringLiteral("MustSelectFromUnfinishedParent"))) << code(*m);
        }
        // ReportModuleNo 0 means no linked report; any other value must name a Report-type module.
        if (num(*m, "ReportModuleNo")) {
            EXPECT_EQ(str(*seed.module(num(*m, "ReportModuleNo")), "ModuleTypeCode"), QStringLiteral("Report"))
                << code(*m);
        }
        // Primary sub-modules are counted per ParentModuleNo in the same way as payments above, so
        // a second one under the same parent fails.
        if (m->flag(QStringLiteral("IsPrimarySubModule"))) {
            ASSERT_NE(parentOf(*m), nullptr) << code(*m);
            EXPECT_EQ(++primaryPerParent[num(*m, "ParentModuleNo")], 1) << code(*m);
        }
    }
}

// Each own-side document (sender) must not be foreign. Its partner must be foreign and leave both
// UpdateInventoryFlag and UpdateAccountFlag at 0. Some partners appear in several pairs, once for
// goods and once for materials.
TEST(SeedFlows, SupplyChainPartnersAreForeignModules)
{
    const std::pair<const char *, const char *> pairs[] = {
        {"frmPurchasePlanOrder", "frmCustomerPurchasePlanOrder"},
        {"frmPurchaseMaterialPlanOrder", "frmCustomerPurchasePlanOrder"},
        {"frmPurchasePlanOrderPayment", "frmCustomerPurchasePlanOrderPayment"},
        {"frmPurchaseOrder", "frmCustomerPurchaseOrder"}, {"frmPurchaseMaterialOrder", "frmCustomerPurchaseOrder"},
        {"frmPurchaseOrderPayment", "frmCustomerPurchaseOrderPayment"},
        {"frmPurchaseMaterialOrderPayment", "frmCustomerPurchaseOrderPayment"},
        {"frmPurchaseReturnOrder", "frmCustomerPurchaseReturnOrder"},
        {"frmPurchaseMaterialReturnOrder", "frmCustomerPurchaseReturnOrder"},
        {"frmPurchaseReturnOrderPayment", "frmCustomerPurchaseReturnOrderPayment"},
        {"frmSalePlanOrder", "frmSupplierSalePlanOrder"}, {"frmSalePlanOrder", "frmSupplierSaleMaterialPlanOrder"},
        {"frmSaleOrder", "frmSupplierSaleOrder"}, {"frmSaleOrder", "frmSupplierSaleMaterialOrder"}};
    for (const auto &[sender, partner] : pairs) {
        EXPECT_FALSE(mod(QString::fromLatin1(sender)).flag(QStringLiteral("IsForeign"))) << sender;
        const Row &received = mod(QString::fromLatin1(partner));
        EXPECT_TRUE(received.flag(QStringLiteral("IsForeign"))) << partner;
        EXPECT_EQ(num(received, "UpdateInventoryFlag"), 0) << partner << " must not move stock twice";
        EXPECT_EQ(num(received, "UpdateAccountFlag"), 0) << partner << " must not move money twice";
    }
}

// Each case lists a plan and two follow-up documents. The plan must be a root (ParentModuleNo 0),
// and walking up the parents of each follow-up must reach it.
TEST(SeedFlows, QuantityDifferenceFollowUpsDescendFromTheirPlan)
{
    const char *const cases[][3] = {
        {"frmPurchasePlanOrder", "frmSupplierSaleOrder", "frmPurchaseOrder"},
        {"frmCustomerPurchasePlanOrder", "frmSaleOrder", "frmCustomerPurchaseOrder"},
        {"frmPurchaseMaterialPlanOrder", "frmSupplierSaleMaterialOrder", "frmPurchaseMaterialOrder"}};
    for (const auto &c : cases) {
        const Row &plan = mod(QString::fromLatin1(c[0]));
        EXPECT_EQ(num(plan, "ParentModuleNo"), 0) << c[0];
        for (int i = 1; i < 3; ++i) {
            // The walk ends either on the plan, leaving walk non-null, or when parentOf finds no
            // parent, leaving walk null, which is the failure reported below.
            const Row *walk = &mod(QString::fromLatin1(c[i]));
            while (walk && num(*walk, "ModuleNo") != num(plan, "ModuleNo"))
                walk = parentOf(*walk);
            EXPECT_NE(walk, nullptr) << c[i] << " does not descend from " << c[0];
        }
    }
}

// Visible modules numbered 10000 or above, other than maps, must appear as a SubModuleNo in
// ModuleMapDetail. Reports whose code does not start with "frmReport" are exempt.
TEST(SeedFlows, EveryVisibleBusinessModuleIsOnAMap)
{
    const Seed &seed = Seed::instance();
    QSet<int> onMaps;
    // Gathers every SubModuleNo from all map detail rows, regardless of which map they belong to.
    for (const Row &r : seed.rows(QStringLiteral("SystemTables/ModuleMapDetail")))
        onMaps.insert(r.number(QStringLiteral("SubModuleNo")));
    for (const Row &m : seed.rows(QStringLiteral("Module"))) {
        const int no = num(m, "ModuleNo");
        // VisibleFlag counts as set only when its text is "True", so a null or any other text
        // hides the module from this check.
        if (no < 10000 || str(m, "ModuleTypeCode") == QStringLiteral("Map") || !m.flag(QStringLiteral("VisibleFlag")))
            continue;
        if (str(m, "ModuleTypeCode") == QStringLiteral("Report") && !str(m, "ModuleCode").startsWith(QStringLiteral("frmReport")))
            continue;
        EXPECT_TRUE(onMaps.contains(no)) << code(m) << " cannot be reached from a map";
    }
}

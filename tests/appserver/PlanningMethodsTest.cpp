// The special reports' methods and the MRP run over documents posted by auditing, on the demo account set and
// every backend; the figures are computed by hand from the small fixtures here and the demo's bills of
// materials (a T-shirt is one cut piece and three buttons, a cut piece 1.2 of cloth; jeans are 1.5 cloth,
// one zip and one button).
#include "BaseDataFixture.h"
#include "DocumentKit.h"

#include "planning/Suggestions.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

// The two overloads make a literal choose an integer or a floating value, which is why callers
// write qint64(1): a plain int converts equally well to either and the call would be ambiguous.
core::Value v(qint64 n) { return core::Value(n); }
core::Value v(double d) { return core::Value(d); }

// Builds one goods line keyed by goods, color and size; with the default amount of 0 the Amount
// field is left out, so a zero amount can never be sent explicitly.
Values goodsLine(qint64 goods, qint64 color, qint64 size, double quantity, double amount = 0)
{
    Values line{{QStringLiteral("GoodsNo"), v(goods)}, {QStringLiteral("ColorNo"), v(color)}, {QStringLiteral("SizeNo"), v(size)},
                {QStringLiteral("Quantity"), v(quantity)}};
    if (amount != 0)   // manufacture orders have no amounts
        line.emplace_back(QStringLiteral("Amount"), v(amount));
    return line;
}

// A material line for material receipts and material purchase orders: the material number and a
// quantity, with no amount.
Values materialLine(qint64 material, double quantity) { return {{QStringLiteral("MaterialNo"), v(material)}, {QStringLiteral("Quantity"), v(quantity)}}; }

// Module number for the material purchase order saved and audited before the MRP run, whose
// quantity shows up as UnfinishedQuantity.
constexpr int MaterialPurchaseOrder = 13010;

// Fixture whose helpers call server methods as the clerk and read the results, either from the
// returned packet or straight from the account set.
class Planning : public DocumentTest {
protected:
    // Calls the named method and unpacks the result packet into a data set; the name is taken as
    // Latin-1 text.
    std::unique_ptr<core::DataSet> packet(const char *method, std::vector<WireValue> params)
    {
        return ServerSession::unpack(clerk->call(QString::fromLatin1(method), std::move(params)).result);
    }

    // Runs MRP over a comma-separated list of order numbers given as text; commit false is the
    // preview that must write nothing, true writes the plan orders and marks the orders.
    std::unique_ptr<core::DataSet> mrp(const QString &orders, bool commit)
    {
        return packet("InterfaceMrpCalculate", {WireValue::string(orders), WireValue::boolean(commit)});
    }

    QString cell(const QString &sql)
    {
        const auto rows = accountSet->select(sql);
        return rows.rows.empty() ? QStringLiteral("<none>") : rows.rows[0][0].toString();
    }

    // Reads a field of the current row only, so callers first position the cursor with locate.
    static double number(core::DataSet &rows, const char *field) { return rows.fieldByName(QString::fromLatin1(field)).value().toDouble(); }

    // Row of `key` in `keyField`; false when there is none.
    static bool locate(core::DataSet &rows, const char *keyField, const QString &key)
    {
        // Scans from the first row and stops on the match, leaving the cursor there for the reads
        // that follow; on a miss the cursor ends at eof.
        for (rows.first(); !rows.eof(); rows.next())
            if (rows.fieldByName(QString::fromLatin1(keyField)).asString() == key)
                return true;
        return false;
    }
};

TEST_P(Planning, MrpNetsATwoLevelBillOfStockAndOpenPurchasesPreviewWritesNothingAndARealRunPlansOnce)
{
    // 100 T-shirts and 50 jeans to make; 30 cloth and 200 buttons in stock; 20 zips ordered already.
    ASSERT_EQ(clerk->save(ManufactureOrder, 701, {}, {goodsLine(1, 1, 1, 60), goodsLine(1, 2, 2, 40), goodsLine(2, 2, 1, 50)}), 0);
    // Auditing is what makes 701 eligible for MRP: the other test shows an unaudited order
    // refused.
    ASSERT_EQ(clerk->audit(ManufactureOrder, 701).hint, 0);
    // Stock of 30 of material 1 and 200 of material 3, netted against the gross needs below.
    ASSERT_EQ(clerk->save(MaterialReceipt, 702, {{QStringLiteral("MaterialWarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(1))}},
                          {materialLine(1, 30), materialLine(3, 200)}),
              0);
    ASSERT_EQ(clerk->audit(MaterialReceipt, 702).hint, 0);
    // Twenty of material 2 already ordered from supplier 2: netted as quantity on order, not as
    // stock.
    ASSERT_EQ(clerk->save(MaterialPurchaseOrder, 703, {{QStringLiteral("SupplierNo"), v(qint64(2))}}, {materialLine(2, 20)}), 0);
    ASSERT_EQ(clerk->audit(MaterialPurchaseOrder, 703).hint, 0);

    // Lists audited orders not yet planned; only 701 qualifies here.
    auto unplanned = packet("GetUnMrpGoodsManufactureOrder", {});
    ASSERT_EQ(unplanned->recordCount(), 1);
    EXPECT_EQ(unplanned->fieldByName(QStringLiteral("OrderNo")).asString(), QStringLiteral("701"));

    // By hand: cut pieces 100 (waste 2 %) -> 102.04 to make -> cloth 122.45 + 75 for the jeans = 197.45;
    // cloth: (197.45 - 30 + 9) / 0.9 -> 197; zips: (50 - 20 + 60) / 1 = 90; buttons: (350 - 200 + 180) / 0.99 -> 334.
    const struct {
        // One row per material: need is the unrounded gross requirement, plan the rounded
        // purchase, and goods the finished pieces using the material: 150 shirts and jeans for
        // cloth and buttons, 50 jeans for zips.
        const char *material;
        double need, in, unfinished, plan, goods;
        qint64 supplier;
    } expected[] = {{"1", 197.44898, 30, 0, 197, 150, 1}, {"2", 50, 0, 20, 90, 50, 2}, {"3", 350, 200, 0, 334, 150, 2}};
    // Taken before both runs so the preview can be shown to leave the plan-order count unchanged.
    const QString before = cell(QStringLiteral("SELECT count(*) FROM \"PurchaseMaterialPlanOrder\""));
    // The preview has to come first: the real run marks 701 as planned, and a later run over it
    // returns no rows.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "real run" : "preview");
        auto plan = mrp(QStringLiteral("701"), commit);
        // One row per material of the two bills: 1, 2 and 3.
        ASSERT_EQ(plan->recordCount(), 3);
        for (const auto &e : expected) {
            ASSERT_TRUE(locate(*plan, "MaterialNo", QString::fromLatin1(e.material))) << e.material;
            EXPECT_NEAR(number(*plan, "NeedQuantity"), e.need, 1e-4) << e.material;
            EXPECT_DOUBLE_EQ(number(*plan, "InQuantity"), e.in) << e.material;
            EXPECT_DOUBLE_EQ(number(*plan, "UnfinishedQuantity"), e.unfinished) << e.material;
            EXPECT_DOUBLE_EQ(number(*plan, "PurchasePlanQuantity"), e.plan) << e.material;
            EXPECT_DOUBLE_EQ(number(*plan, "GoodsQuantity"), e.goods) << e.material;
            EXPECT_EQ(plan->fieldByName(QStringLiteral("SupplierNo")).value().toInt64(), e.supplier) << e.material;
            // Only a real run writes plan orders, so a positive order number must appear exactly
            // when committing.
            EXPECT_EQ(plan->fieldByName(QStringLiteral("PurchasePlanOrderNo")).value().toInt64() > 0, commit) << e.material;
        }
        // The preview must leave no plan orders, no kept MRP result and the order's flag at 0.
        if (!commit) {
            EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM \"PurchaseMaterialPlanOrder\"")), before);
            EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM \"MrpOperationResult\"")), QStringLiteral("0"));
            EXPECT_EQ(cell(QStringLiteral("SELECT coalesce(\"MrpFlag\", 0) FROM \"GoodsManufactureOrder\" WHERE \"OrderNo\" = 701")), QStringLiteral("0"));
        }
    }
    // One purchase order per supplier, the orders marked, the result kept.
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM \"PurchaseMaterialPlanOrder\"")).toInt(), before.toInt() + 2);
    // Leaving out order 703 sums only the lines the run wrote: 197 + 90 + 334 = 621.
    EXPECT_EQ(cell(QStringLiteral("SELECT sum(\"Quantity\") FROM \"PurchaseMaterialPlanOrderDetail\" WHERE \"OrderNo\" <> 703")).toDouble(), 197 + 90 + 334);
    // The flag is what keeps the second run below from planning 701 again.
    EXPECT_EQ(cell(QStringLiteral("SELECT \"MrpFlag\" FROM \"GoodsManufactureOrder\" WHERE \"OrderNo\" = 701")).toInt(), 1);
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM \"MrpOperationResult\"")), QStringLiteral("3"));

    // A second run plans nothing twice.
    EXPECT_EQ(mrp(QStringLiteral("701"), true)->recordCount(), 0);
    // The second run wrote no new orders: still the two from the first run, one for supplier 1 and
    // one for supplier 2.
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM \"PurchaseMaterialPlanOrder\"")).toInt(), before.toInt() + 2);
    // With 701 flagged, nothing is left to plan.
    EXPECT_EQ(packet("GetUnMrpGoodsManufactureOrder", {})->recordCount(), 0);
}

TEST_P(Planning, MrpRefusesACycleNamingItAndOrdersItMayNotPlan)
{
    // 711 is audited and 712 only saved, so 712 is refused as not audited.
    ASSERT_EQ(clerk->save(ManufactureOrder, 711, {}, {goodsLine(1, 1, 1, 10)}), 0);
    ASSERT_EQ(clerk->save(ManufactureOrder, 712, {}, {goodsLine(1, 1, 1, 10)}), 0);
    ASSERT_EQ(clerk->audit(ManufactureOrder, 711).hint, 0);
    // Each input with the fragment its refusal must contain: 799 was never saved, "711,x" fails on
    // the non-number although 711 is valid, and an empty list names no order.
    const struct {
        const char *orders;
        const char *message;
    } refused[] = {{"712", "manufacture order 712 is not audited"}, {"799", "there is no manufacture order 799"},
                   {"711,x", "\"x\" is not an order number"}, {"", "no manufacture order"}};
    for (const auto &r : refused) {
        const QString error = clerk->errorOf(QStringLiteral("InterfaceMrpCalculate"), {WireValue::string(QString::fromLatin1(r.orders)), WireValue::boolean(true)});
        EXPECT_TRUE(error.startsWith(QStringLiteral("EBadRequest")) && error.contains(QString::fromLatin1(r.message))) << error.toStdString();
    }
    // Cloth made of cut pieces, which are made of cloth.
    accountSet->execute(QStringLiteral("INSERT INTO \"SelfMadeMaterialComponent\" (\"SelfMadeMaterialNo\", \"MaterialNo\", \"Quantity\") VALUES (1, 4, 1)"));
    // The refusal names the cycle's path, and the checks that follow show nothing was written: 711
    // stays unflagged and no plan order exists.
    const QString cycle = clerk->errorOf(QStringLiteral("InterfaceMrpCalculate"), {WireValue::string(QStringLiteral("711")), WireValue::boolean(true)});
    EXPECT_TRUE(cycle.contains(QStringLiteral("M004 -> M001 -> M004"))) << cycle.toStdString();
    EXPECT_EQ(cell(QStringLiteral("SELECT coalesce(\"MrpFlag\", 0) FROM \"GoodsManufactureOrder\" WHERE \"OrderNo\" = 711")), QStringLiteral("0"));
    EXPECT_EQ(cell(QStringLiteral("SELECT count(*) FROM \"PurchaseMaterialPlanOrder\"")), QStringLiteral("0"));
}

// A plain test with no backend: it calls the static formula directly. Traced from the cases: the
// daily rate sold / lastDays times lastDays + transportationDays, minus stock, rounded up to a
// whole piece and never below 0; e.g. 10 / 10 * 15 - 10 = 5.
TEST(SuggestionFormula, CoversTheDeliveryTimeAndTheSameSpanAgain)
{
    const struct {
        double sold;
        int lastDays, transportationDays;
        double stock, expected;
    } cases[] = {
        {10, 10, 5, 10, 5},     // 1 a day for 15 days, 10 in stock
        {10, 10, 5, 20, 0},     // enough in stock: never negative
        {0, 30, 7, 0, 0},       // nothing sold
        {7, 3, 1, 0, 10},       // 2.33 a day for 4 days = 9.33: a whole tenth piece
        {-2, 10, 5, 0, 0},      // more came back than went out
    };
    // Each failing case prints its inputs, since all cases share one assertion.
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(appserver::planning::Suggestions::suggestion(c.sold, c.lastDays, c.transportationDays, c.stock), c.expected)
            << c.sold << " " << c.lastDays << " " << c.transportationDays << " " << c.stock;
}

TEST_P(Planning, SuggestionsCountTheLastDaysSalesOfTheSearchedWarehouses)
{
    // Warehouse 1 receives 20 of size 1 and 5 of size 2; warehouse 2 receives 4 of size 1.
    ASSERT_EQ(clerk->save(PurchaseReceipt, 801, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(3))}},
                          {goodsLine(1, 1, 1, 20), goodsLine(1, 1, 2, 5)}),
              0);
    ASSERT_EQ(clerk->save(PurchaseReceipt, 802, {{QStringLiteral("WarehouseNo"), v(qint64(2))}, {QStringLiteral("SupplierNo"), v(qint64(3))}},
                          {goodsLine(1, 1, 1, 4)}),
              0);
    // Two deliveries of 7 and 3 from warehouse 1: 10 sold, leaving 10 of the 20.
    ASSERT_EQ(clerk->save(SalesDelivery, 803, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("CustomerNo"), v(qint64(1))}}, {goodsLine(1, 1, 1, 7)}), 0);
    ASSERT_EQ(clerk->save(SalesDelivery, 804, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("CustomerNo"), v(qint64(1))}}, {goodsLine(1, 1, 1, 3)}), 0);
    // Numbers below 803 are the receipts and the rest the deliveries, audited in that order.
    for (qint64 order : {801, 802, 803, 804})
        ASSERT_EQ(clerk->audit(order < 803 ? PurchaseReceipt : SalesDelivery, order).hint, 0);

    // Warehouse 1: T001-RED-S sold 10 in the last 10 days, 10 left: 1 a day for 10 + 5 days -> 5 to buy.
    auto purchase = packet("InterfaceGetSuggestionQuantity", {WireValue::string(QStringLiteral("a.WarehouseNo = 1")), WireValue::int32(10), WireValue::int32(5)});
    // One row per SKU held in warehouse 1: sizes 1 and 2.
    ASSERT_EQ(purchase->recordCount(), 2);
    ASSERT_TRUE(locate(*purchase, "SKU", QStringLiteral("T001-RED-S")));
    EXPECT_DOUBLE_EQ(number(*purchase, "SaleQuantity"), 10);
    EXPECT_DOUBLE_EQ(number(*purchase, "InventoryQuantity"), 10);
    EXPECT_DOUBLE_EQ(number(*purchase, "SuggestionQuantity"), 5);
    EXPECT_EQ(purchase->fieldByName(QStringLiteral("SupplierNo")).value().toInt64(), 3);
    // Size 2 sold nothing, so the formula gives 0 whatever the stock.
    ASSERT_TRUE(locate(*purchase, "SKU", QStringLiteral("T001-RED-M")));
    EXPECT_DOUBLE_EQ(number(*purchase, "SuggestionQuantity"), 0);

    // Allocation: the shops other than the supplying warehouse.
    auto allocation = packet("InterfaceGetSuggestionQuantity", {WireValue::string(QStringLiteral("a.WarehouseNo<>1 and WarehouseTypeNo=2")), WireValue::int32(10), WireValue::int32(5)});
    // Only warehouse 2 matches; it sold nothing, so nothing is suggested.
    ASSERT_EQ(allocation->recordCount(), 1);
    EXPECT_EQ(allocation->fieldByName(QStringLiteral("WarehouseNo")).value().toInt64(), 2);
    EXPECT_DOUBLE_EQ(number(*allocation, "SuggestionQuantity"), 0);

    // A condition that does not parse is refused with a message, not run.
    const QString refused = clerk->errorOf(QStringLiteral("InterfaceGetSuggestionQuantity"), {WireValue::string(QStringLiteral("a.WarehouseNo =")), WireValue::int32(10), WireValue::int32(5)});
    EXPECT_TRUE(refused.contains(QStringLiteral("condition refused"))) << refused.toStdString();
    // An empty condition with zero days is refused as a bad request.
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("InterfaceGetSuggestionQuantity"), {WireValue::string({}), WireValue::int32(0), WireValue::int32(5)})
                    .startsWith(QStringLiteral("EBadRequest")));
}

TEST_P(Planning, TheStatementOfFinancialPositionSumsPostedDocumentsBeforeEachDate)
{
    // An audited receipt of 500 is owed to the supplier: the payable of 500.
    ASSERT_EQ(clerk->save(PurchaseReceipt, 901, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(3))}, {QStringLiteral("SumAmount"), v(500.0)}},
                          {goodsLine(1, 1, 1, 10, 500)}),
              0);
    // An audited delivery of 320 is owed by the customer: the receivable of 320.
    ASSERT_EQ(clerk->save(SalesDelivery, 902, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("CustomerNo"), v(qint64(1))}, {QStringLiteral("SumAmount"), v(320.0)}},
                          {goodsLine(1, 1, 1, 4, 320)}),
              0);
    ASSERT_EQ(clerk->save(SalesDelivery, 903, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("CustomerNo"), v(qint64(1))}, {QStringLiteral("SumAmount"), v(99.0)}},
                          {goodsLine(1, 1, 1, 1, 99)}),
              0);   // never audited: not in the statement
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 901).hint, 0);
    ASSERT_EQ(clerk->audit(SalesDelivery, 902).hint, 0);
    // A fixed asset of 1000 at a depreciation rate of 10, obtained before the statement's first
    // date, so it is already in the beginning figures.
    accountSet->execute(QStringLiteral("INSERT INTO \"FixedAsset\" (\"FixedAssetNo\", \"FixedAssetCode\", \"FixedAssetName\", \"ObtainDate\", \"OriginalAmount\", \"DepreciationRate\") "
                                       "VALUES (1, 'FA-1', '缝纫机', '2025-01-01 00:00:00', 1000, 10)"));

    const QDateTime begin(QDate(2026, 1, 1), QTime(0, 0));
    // One day past now, so documents audited during the test fall before the ending date.
    const QDateTime end = QDateTime::currentDateTime().addDays(1);
    auto rows = packet("InterfaceGetStatementOfFinancialPosition", {WireValue::dateTime(begin), WireValue::dateTime(end)});
    // Expected beginning and ending amounts and side for each line; the payable is the only
    // liability, and AccountAmount stays 0 as no money was received or paid.
    const struct {
        const char *code;
        double beginning, ending;
        bool asset;
    } expected[] = {{"ReceivableAmount", 0, 320, true}, {"PayableAmount", 0, 500, false}, {"FixedAssetsOriginalAmount", 1000, 1000, true},
                    {"AccountAmount", 0, 0, true}};
    for (const auto &e : expected) {
        ASSERT_TRUE(locate(*rows, "Code", QString::fromLatin1(e.code))) << e.code;
        EXPECT_DOUBLE_EQ(number(*rows, "BeginningAmount"), e.beginning) << e.code;
        EXPECT_DOUBLE_EQ(number(*rows, "EndingAmount"), e.ending) << e.code;
        EXPECT_EQ(rows->fieldByName(QStringLiteral("IsAsset")).value().toBool(), e.asset) << e.code;
    }
    // A year at 10 % by the first of January: 100 off, shown negative so the section sums to the net value.
    ASSERT_TRUE(locate(*rows, "Code", QStringLiteral("FixedAssetsDepreciationAmount")));
    EXPECT_DOUBLE_EQ(number(*rows, "BeginningAmount"), -100);
}

TEST_P(Planning, SalaryAmountsTakeTheEmployeesFiguresAndTheMonthsCommission)
{
    // Employee 1's fixed figures, returned unchanged, and a commission rate of 2 percent.
    accountSet->execute(QStringLiteral("UPDATE \"Employee\" SET \"BasicSalaryAmount\" = 5000, \"SaleCommissionRate\" = 2, \"SocialInsuranceAmount\" = 500, "
                                       "\"PublicAccumulationFundAmount\" = 300 WHERE \"EmployeeNo\" = 1"));
    // Goods to deliver from, so the delivery below can be audited.
    ASSERT_EQ(clerk->save(PurchaseReceipt, 951, {{QStringLiteral("WarehouseNo"), v(qint64(1))}}, {goodsLine(1, 1, 1, 10, 100)}), 0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 951).hint, 0);
    // Employee 1's delivery of 1250, the base of the month's commission.
    ASSERT_EQ(clerk->save(SalesDelivery, 952, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("CustomerNo"), v(qint64(1))}, {QStringLiteral("EmployeeNo"), v(qint64(1))}},
                          {goodsLine(1, 1, 1, 5, 1250)}),
              0);
    ASSERT_EQ(clerk->audit(SalesDelivery, 952).hint, 0);

    // The current month, as the delivery was audited now.
    const QDate today = QDate::currentDate();
    auto rows = packet("GetEmployeeSalaryAmount", {WireValue::int32(today.year()), WireValue::int32(today.month())});
    ASSERT_TRUE(locate(*rows, "EmployeeNo", QStringLiteral("1")));
    EXPECT_DOUBLE_EQ(number(*rows, "BasicSalaryAmount"), 5000);
    EXPECT_DOUBLE_EQ(number(*rows, "SaleWageAmount"), 25);   // 2 % of 1250
    EXPECT_DOUBLE_EQ(number(*rows, "SocialInsuranceAmount"), 500);
    EXPECT_DOUBLE_EQ(number(*rows, "PublicAccumulationFundAmount"), 300);
    // No piece work was recorded, so nothing is paid by the piece.
    EXPECT_DOUBLE_EQ(number(*rows, "PieceWageAmount"), 0);

    // Another month: no commission.
    const QDate other = today.addMonths(-1);
    // The month before holds no sale by employee 1, so the commission is 0 while the row still
    // lists the employee.
    auto earlier = packet("GetEmployeeSalaryAmount", {WireValue::int32(other.year()), WireValue::int32(other.month())});
    ASSERT_TRUE(locate(*earlier, "EmployeeNo", QStringLiteral("1")));
    EXPECT_DOUBLE_EQ(number(*earlier, "SaleWageAmount"), 0);
    // Month 13 is out of range and refused as a bad request.
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("GetEmployeeSalaryAmount"), {WireValue::int32(2026), WireValue::int32(13)}).startsWith(QStringLiteral("EBadRequest")));
}

} // namespace

// Each backend test of the Planning fixture runs once on every backend.
YC_INSTANTIATE_BACKENDS(Planning);

// Auditing documents through the protocol: what moves, what is refused (and that a refusal changes
// nothing), bad input, money, customer figures and parent follow-up, on every backend.
#include "DocumentKit.h"

#include "rpc/MethodCatalogue.h"

#include <gtest/gtest.h>

#include <thread>

using rpc::WireValue;
using namespace doc;

namespace {

// Each overload wraps a literal in a core::Value so rows can be built without spelling out the
// type; the const char* form reads the text as UTF-8.
core::Value v(qint64 n) { return core::Value(n); }
core::Value v(double d) { return core::Value(d); }
core::Value v(const char *s) { return core::Value(QString::fromUtf8(s)); }

// Builds one document line keyed by goods, colour and size with its quantity, then appends any
// extra fields (price, amount, location split, unique code) after the four fixed ones, keeping
// their order.
Values goods(qint64 g, qint64 c, qint64 s, double quantity, Values more = {})
{
    Values line{{QStringLiteral("GoodsNo"), v(g)}, {QStringLiteral("ColorNo"), v(c)}, {QStringLiteral("SizeNo"), v(s)},
                {QStringLiteral("Quantity"), v(quantity)}};
    line.insert(line.end(), more.begin(), more.end());
    return line;
}

// Turns a list of Latin-1 field names and values into the header Values of a document, in the
// order given.
Values head(std::initializer_list<std::pair<const char *, core::Value>> values)
{
    Values out;
    for (const auto &[name, value] : values)
        out.emplace_back(QString::fromLatin1(name), value);
    return out;
}

// Fixture for posting tests, giving each test the clerk, account set and server of DocumentTest
// plus two readers that format a single figure as text so expectations compare strings.
class Posting : public DocumentTest {
protected:
    QString cell(const QString &sql)
    {
        const auto rows = accountSet->select(sql);
        return rows.rows.empty() ? QStringLiteral("<none>") : QString::number(rows.rows[0][0].toDouble(), 'f', 2);
    }
    // Quantity of one SKU in one warehouse, read from Inventory by warehouse, goods, colour and
    // size.
    QString stock(int w, int g, int c, int s)
    {
        return cell(QStringLiteral("SELECT \"Quantity\" FROM \"Inventory\" WHERE \"WarehouseNo\" = %1 AND \"GoodsNo\" = %2 AND \"ColorNo\" = %3 AND \"SizeNo\" = %4")
                        .arg(w).arg(g).arg(c).arg(s));
    }
};

// One receipt and two deliveries are audited and unaudited in turn, and snapshots of the account
// set check that each refusal writes nothing and that unauditing restores the exact earlier state.
TEST_P(Posting, AuditMovesStockExactlyAndUnauditTakesItBack)
{
    // Three lines on the receipt touch three side ledgers: the first splits 10 units over two
    // storage locations (6 and 4), the second carries a production date and the third a unique
    // code.
    ASSERT_EQ(clerk->save(PurchaseReceipt, 101, head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 10, {{QStringLiteral("Price"), v(5.0)}, {QStringLiteral("Amount"), v(50.0)},
                                               {QStringLiteral("StorageLocationCodeQuantity"), v("A-01-01:6,A-01-02:4")}}),
                           goods(1, 1, 2, 3, {{QStringLiteral("ProductionDate"), v("2026-01-05")}}),
                           goods(1, 1, 3, 1, {{QStringLiteral("UniqueCode"), v("U-0001")}})}),
              0);
    EXPECT_EQ(clerk->audit(PurchaseReceipt, 101).hint, 0);
    EXPECT_EQ(stock(1, 1, 1, 1), "10.00");
    // Ten units received at an amount of 50 fix the moving average at 5 per unit, which the
    // delivery below relies on.
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"Inventory\" WHERE \"GoodsNo\" = 1 AND \"SizeNo\" = 1"), "50.00");
    EXPECT_EQ(cell("SELECT \"Quantity\" FROM \"InventoryStorageLocation\" WHERE \"StorageLocationCode\" = 'A-01-02'"), "4.00");
    EXPECT_EQ(cell("SELECT \"Quantity\" FROM \"InventoryProductionDate\" WHERE \"SizeNo\" = 2"), "3.00");
    EXPECT_EQ(cell("SELECT \"InWarehouseFlag\" FROM \"GoodsUniqueCode\" WHERE \"UniqueCode\" = 'U-0001'"), "1.00");

    // more than is in stock: refused with the line, nothing written
    ASSERT_EQ(clerk->save(SalesDelivery, 201, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}), {goods(1, 1, 1, 12)}), 0);
    // Delivery 202 takes 4 units from location A-01-01, which held 6, while delivery 201 asks for
    // 12 of the 10 in stock.
    ASSERT_EQ(clerk->save(SalesDelivery, 202, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 4, {{QStringLiteral("StorageLocationCodeQuantity"), v("A-01-01:4")}})}),
              0);
    // Snapshot after the receipt only; both a refused audit and a later unaudit of the delivery
    // must come back to it.
    const auto received = picture(*accountSet);
    const auto short12 = clerk->audit(SalesDelivery, 201);
    EXPECT_EQ(short12.hint, hintNo("NoEnoughInventory"));
    // The refusal names the SKU of the short line as text, not the order number.
    EXPECT_EQ(short12.keyFieldValue, QStringLiteral("SKU【T001-RED-S】"));
    EXPECT_EQ(picture(*accountSet), received);

    // four leave at the moving average
    EXPECT_EQ(clerk->audit(SalesDelivery, 202).hint, 0);
    // Worked out: 10 - 4 = 6 units remain, and the amount drops by 4 x 5 = 20, from 50 to 30.
    EXPECT_EQ(stock(1, 1, 1, 1), "6.00");
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"Inventory\" WHERE \"GoodsNo\" = 1 AND \"SizeNo\" = 1"), "30.00");
    const auto delivered = picture(*accountSet);

    // the receipt cannot go back while the delivery depends on it: the delivery is named
    const auto blocked = clerk->audit(PurchaseReceipt, 101, false);
    EXPECT_EQ(blocked.hint, hintNo("OrderHint_UsedByAnotherOrder"));
    EXPECT_EQ(blocked.useModuleNo, int(SalesDelivery));
    EXPECT_EQ(blocked.keyFieldValue, QStringLiteral("202"));
    EXPECT_EQ(picture(*accountSet), delivered);

    // twice the same way is refused and changes nothing
    EXPECT_EQ(clerk->audit(SalesDelivery, 202).hint, hintNo("OrderHint_AlreadyAudited"));
    // Delivery 201 was never audited because its audit was refused, so unauditing it is refused
    // too.
    EXPECT_EQ(clerk->audit(SalesDelivery, 201, false).hint, hintNo("OrderHint_NotAudited"));
    EXPECT_EQ(picture(*accountSet), delivered);

    EXPECT_EQ(clerk->audit(SalesDelivery, 202, false).hint, 0);
    // Unauditing 202 must restore the snapshot from before any delivery, which shows the amount
    // goes back to 50 and location A-01-01 back to 6.
    EXPECT_EQ(picture(*accountSet), received);
    EXPECT_EQ(clerk->audit(PurchaseReceipt, 101, false).hint, 0);
    // With the receipt also unaudited, every quantity row sums to zero in absolute value across
    // the three stock tables, so no positive and negative leftovers can cancel out.
    for (const char *table : {"Inventory", "InventoryStorageLocation", "InventoryProductionDate"})
        EXPECT_EQ(cell(QStringLiteral("SELECT SUM(ABS(\"Quantity\")) FROM \"%1\"").arg(QString::fromLatin1(table))), "0.00") << table;
    EXPECT_EQ(cell("SELECT SUM(ABS(\"Amount\")) FROM \"Inventory\""), "0.00");
    // the unique code stays registered, out of stock
    EXPECT_EQ(picture(*accountSet).at(QStringLiteral("GoodsUniqueCode")), QStringLiteral("U-0001 1.0000 0.0000"));
}

// Sets up documents that each trip one rule, then audits or unaudits them in a fixed sequence; the
// order matters because earlier cases change which codes are in stock for later ones.
TEST_P(Posting, RefusalsNameWhatBlocksAndChangeNothing)
{
    // Goods 3 is given a shelf life so that receipt 3, which has no production date, is refused.
    accountSet->execute(QStringLiteral("UPDATE \"Goods\" SET \"ShelfLifeEnabled\" = 1, \"ShelfLifeDays\" = 30 WHERE \"GoodsNo\" = 3"));
    const Values w1 = head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}});
    ASSERT_EQ(clerk->save(PurchaseReceipt, 1, w1, {goods(1, 1, 1, 1, {{QStringLiteral("UniqueCode"), v("U-1")}})}), 0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 1).hint, 0);
    // Receipt 2 brings U-1 in again while receipt 1 still holds it; it can only pass once the
    // purchase return below has taken U-1 out.
    ASSERT_EQ(clerk->save(PurchaseReceipt, 2, w1, {goods(1, 1, 1, 1, {{QStringLiteral("UniqueCode"), v("U-1")}})}), 0);   // again
    ASSERT_EQ(clerk->save(PurchaseReceipt, 3, w1, {goods(3, 0, 0, 2)}), 0);                                            // no date
    ASSERT_EQ(clerk->save(PurchaseReceipt, 4, w1, {goods(1, 1, 2, 1, {{QStringLiteral("UniqueCode"), v("U-2")}})}), 0);
    ASSERT_EQ(clerk->save(PurchaseReceipt, 5, w1, {goods(1, 1, 2, 1, {{QStringLiteral("UniqueCode"), v("U-2")}})}), 0);   // while 4 is open
    const Values out = head({{"WarehouseNo", v(qint64(2))}, {"CustomerNo", v(qint64(1))}});
    // The delivery sends from warehouse 2, while U-1 is only ever received into warehouse 1.
    ASSERT_EQ(clerk->save(SalesDelivery, 6, out, {goods(1, 1, 1, 1, {{QStringLiteral("UniqueCode"), v("U-1")}})}), 0);   // in warehouse 1
    ASSERT_EQ(clerk->save(PurchaseReturn, 1, w1, {goods(1, 1, 1, 1, {{QStringLiteral("UniqueCode"), v("U-1")}})}), 0);
    // Auditing the return takes U-1 out of stock and also makes receipt 1 a parent with an audited
    // sub-order.
    ASSERT_EQ(clerk->audit(PurchaseReturn, 1).hint, 0);

    // A hint of nullptr means the call must succeed; only refusals have their key field, blocking
    // module and unchanged snapshot checked.
    struct Case {
        const char *what;
        Module module;
        qint64 orderNo;
        bool audit;
        const char *hint;
        QString keyFieldValue;
        int useModuleNo;
    };
    // The first case audits receipt 2 and the second unaudits it again, so U-1 is out of stock
    // when the later cases and the final check run.
    const Case cases[] = {
        {"a code out of stock cannot come in twice... but one returned can", PurchaseReceipt, 2, true, nullptr, {}, 0},
        {"a code already in a warehouse", PurchaseReceipt, 2, false, nullptr, {}, 0},
        {"shelf-life goods without a production date", PurchaseReceipt, 3, true, "GoodsWithoutProductionDate", QStringLiteral("SKU【A001】"), 0},
        {"a code on an earlier open document", PurchaseReceipt, 5, true, "UniqueCodeUsedByAnotherOrder", QStringLiteral("U-2"), int(PurchaseReceipt)},
        {"a code that is not in the delivering warehouse", SalesDelivery, 6, true, "UniqueCodeNotInWarehouseSoCanNotTakeOut", QStringLiteral("U-1"), 0},
        {"a receipt whose return is audited", PurchaseReceipt, 1, false, "OrderHint_HasAuditedSubOrder", QStringLiteral("1"), int(PurchaseReturn)},
        {"a document that is not audited", PurchaseReceipt, 3, false, "OrderHint_NotAudited", {}, 0},
    };
    for (const Case &c : cases) {
        const auto before = picture(*accountSet);
        const AuditAnswer answer = clerk->audit(c.module, c.orderNo, c.audit);
        // A null hint expects 0, the success code, rather than a looked-up hint number.
        EXPECT_EQ(answer.hint, c.hint ? hintNo(QString::fromLatin1(c.hint)) : 0) << c.what;
        if (!c.hint)
            continue;
        EXPECT_EQ(answer.keyFieldValue, c.keyFieldValue) << c.what;
        EXPECT_EQ(answer.useModuleNo, c.useModuleNo) << c.what;
        EXPECT_EQ(picture(*accountSet), before) << c.what;
    }
    // the code came in again on receipt 2; a third receipt of it is refused
    ASSERT_EQ(clerk->save(PurchaseReceipt, 7, w1, {goods(1, 1, 1, 1, {{QStringLiteral("UniqueCode"), v("U-1")}})}), 0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 2).hint, 0);
    const AuditAnswer twice = clerk->audit(PurchaseReceipt, 7);
    EXPECT_EQ(twice.hint, hintNo(QStringLiteral("UniqueCodeAlreadyInWarehouseSoCanNotTakeInto")));
    EXPECT_EQ(twice.keyFieldValue, QStringLiteral("U-1"));
}

// Sends ServerAuditOrder straight over the wire with malformed or mismatched arguments and expects
// a typed error, then checks that none of them wrote anything.
TEST_P(Posting, BadInputIsRefusedWithNothingWritten)
{
    const Values w1 = head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}});
    ASSERT_EQ(clerk->save(PurchaseReceipt, 1, w1, {goods(1, 1, 1, 5)}), 0);
    // Receipt 2 names warehouse 99 and receipt 3 names colour 9 and size 9, which both saves
    // accept and only the audit refuses.
    ASSERT_EQ(clerk->save(PurchaseReceipt, 2, head({{"WarehouseNo", v(qint64(99))}, {"SupplierNo", v(qint64(1))}}), {goods(1, 1, 1, 5)}), 0);
    ASSERT_EQ(clerk->save(PurchaseReceipt, 3, w1, {goods(1, 9, 9, 5)}), 0);
    const auto before = picture(*accountSet);
    // Builds the raw call for one module and order number; the other arguments stay fixed, with 1
    // in the second slot as the caller's own number and true asking for an audit.
    auto refusal = [&](int moduleNo, const QString &orderNo) {
        return clerk->errorOf(QStringLiteral("ServerAuditOrder"), {WireValue::int32(moduleNo), WireValue::int32(1), WireValue::string(orderNo),
                                                                  WireValue::boolean(true), WireValue::int32(0), WireValue::string({})});
    };
    // Each case gives a label, module number, order-number text and a fragment the error text must
    // contain; two cases use bare module numbers rather than named modules.
    const std::vector<std::tuple<const char *, int, QString, QString>> cases = {
        {"unknown order", PurchaseReceipt, QStringLiteral("404"), QStringLiteral("there is no order 404")},
        {"not a document", 10012, QStringLiteral("1"), QStringLiteral("is not a document")},
        {"a document that is not audited", 13006, QStringLiteral("1"), QStringLiteral("are not audited")},
        {"negative number", PurchaseReceipt, QStringLiteral("-1"), QStringLiteral("not a valid order number")},
        {"not a number", PurchaseReceipt, QStringLiteral("1 or 1=1"), QStringLiteral("is not a number")},
        {"a warehouse that does not exist", PurchaseReceipt, QStringLiteral("2"), QStringLiteral("the warehouse 99 does not exist")},
        {"goods that do not exist", PurchaseReceipt, QStringLiteral("3"), QStringLiteral("goods 1 in colour 9 and size 9 do not exist")},
    };
    for (const auto &[what, moduleNo, orderNo, message] : cases) {
        const QString error = refusal(moduleNo, orderNo);
        // Both checks print the label and the full error text, so a failing case shows which input
        // it was.
        EXPECT_TRUE(error.startsWith(QLatin1String("EBadRequest"))) << what << ": " << error.toStdString();
        EXPECT_TRUE(error.contains(message)) << what << ": " << error.toStdString();
    }
    // an order of another account set is unknown here
    rpc::Client admin = server->client();
    // Creates a second account set through the admin client; an empty result string means the
    // creation succeeded.
    ASSERT_EQ(admin.call(QStringLiteral("ServerCreateUserDatabase3"), {WireValue::string(QStringLiteral("root-pw")), WireValue::string(QStringLiteral("other_test")),
                                                                      WireValue::string(QStringLiteral("pw")), WireValue::string({}), WireValue::string({})})
                  .result.toString(),
              QString());
    // Order 1 exists in the test account set, so an unknown-order error here shows the lookup is
    // confined to the clerk's own account set.
    Clerk other(*server, QStringLiteral("other_test"));
    EXPECT_TRUE(other.errorOf(QStringLiteral("ServerAuditOrder"), {WireValue::int32(PurchaseReceipt), WireValue::int32(1), WireValue::string(QStringLiteral("1")),
                                                                   WireValue::boolean(true), WireValue::int32(0), WireValue::string({})})
                    .contains(QLatin1String("there is no order 1")));
    // the auditor is the logged-in employee, not a number from the wire
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("ServerAuditOrder"), {WireValue::int32(PurchaseReceipt), WireValue::int32(2), WireValue::string(QStringLiteral("1")),
                                                                    WireValue::boolean(true), WireValue::int32(0), WireValue::string({})})
                    .startsWith(QLatin1String("EAccessDenied")));
    // One snapshot taken before all the refusals covers every case above, including the call on
    // the other account set.
    EXPECT_EQ(picture(*accountSet), before);
}

// Eight sessions deliver the last units of one SKU at the same time: exactly as many succeed as the stock
// allows, and it never goes below zero.
TEST_P(Posting, ConcurrentDeliveriesOfTheLastUnits)
{
    // Five units in stock and eight one-unit deliveries, so exactly three must be refused.
    constexpr int Sessions = 8, InStock = 5;
    ASSERT_EQ(clerk->save(PurchaseReceipt, 1, head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}}), {goods(1, 1, 1, InStock)}), 0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 1).hint, 0);
    std::vector<std::unique_ptr<Clerk>> clerks;
    for (int i = 0; i < Sessions; ++i) {
        // Every delivery gets its own Clerk and so its own session, which lets the audits really
        // run in parallel.
        clerks.push_back(std::make_unique<Clerk>(*server, AccountSetName));
        ASSERT_EQ(clerks.back()->save(SalesDelivery, 100 + i, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}), {goods(1, 1, 1, 1)}), 0);
    }
    // Slots start at -1, a value neither count below accepts, so a thread that never wrote its
    // slot fails the test.
    std::vector<int> hints(Sessions, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < Sessions; ++i)
        threads.emplace_back([&, i] { hints[size_t(i)] = clerks[size_t(i)]->audit(SalesDelivery, 100 + i).hint; });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(std::count(hints.begin(), hints.end(), 0), InStock);
    EXPECT_EQ(std::count(hints.begin(), hints.end(), hintNo(QStringLiteral("NoEnoughInventory"))), Sessions - InStock);
    EXPECT_EQ(stock(1, 1, 1, 1), "0.00");
    // Deliveries are counted in SaleOrder; cell formats the count as a number, hence the ".00"
    // appended to the expected text.
    EXPECT_EQ(cell("SELECT COUNT(*) FROM \"SaleOrder\" WHERE \"AuditFlag\" = 1"), QString::number(InStock) + QStringLiteral(".00"));
}

// Walks a plan through partial receipts, payments that block their parents, a retail sale paid
// partly from a deposit, and the unaudits that reverse each figure.
TEST_P(Posting, MoneyCustomerFiguresAndParentFollowUp)
{
    // a plan of 10, received 4 then 7: the line finishes, the plan with it; abandoning marks a plan finished
    ASSERT_EQ(clerk->save(PurchasePlan, 1, head({{"SupplierNo", v(qint64(1))}}), {goods(1, 1, 1, 10)}), 0);
    const Values receipt = head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}, {"ParentOrderNo", v(qint64(1))}});
    ASSERT_EQ(clerk->save(PurchaseReceipt, 2, receipt, {goods(1, 1, 1, 4, {{QStringLiteral("Amount"), v(40.0)}})}), 0);
    ASSERT_EQ(clerk->save(PurchaseReceipt, 3, receipt, {goods(1, 1, 1, 7, {{QStringLiteral("Amount"), v(70.0)}})}), 0);
    // The receipt names plan 1 as its parent, and a parent that is not audited blocks it.
    EXPECT_EQ(clerk->audit(PurchaseReceipt, 2).hint, hintNo(QStringLiteral("OrderHint_ParentNotAudited")));
    ASSERT_EQ(clerk->audit(PurchasePlan, 1).hint, 0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 2).hint, 0);
    EXPECT_EQ(cell("SELECT \"FinishQuantity\" FROM \"PurchasePlanOrderDetail\""), "4.00");
    EXPECT_EQ(cell("SELECT \"DetailQuantityFinishFlag\" FROM \"PurchasePlanOrderDetail\""), "0.00");
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 3).hint, 0);
    // Worked out: 4 + 7 = 11 reaches the planned 10, so the line is finished and with it the plan,
    // even though 11 exceeds 10.
    EXPECT_EQ(cell("SELECT \"FinishQuantity\" FROM \"PurchasePlanOrderDetail\""), "11.00");
    EXPECT_EQ(cell("SELECT \"QuantityFinishFlag\" FROM \"PurchasePlanOrder\""), "1.00");
    const AuditAnswer planBlocked = clerk->audit(PurchasePlan, 1, false);
    EXPECT_EQ(planBlocked.hint, hintNo(QStringLiteral("OrderHint_HasAuditedSubOrder")));
    EXPECT_EQ(planBlocked.useModuleNo, int(PurchaseReceipt));
    // Unauditing receipt 3 drops the finished quantity back to 4, below 10, so the plan's flag
    // returns to 0.
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 3, false).hint, 0);
    EXPECT_EQ(cell("SELECT \"QuantityFinishFlag\" FROM \"PurchasePlanOrder\""), "0.00");
    // The abandon call with true sets the plan's finish flag again without any further receipt.
    EXPECT_EQ(clerk->call(QStringLiteral("UpdateQuantityAbandonFinishFlag"), {WireValue::int32(PurchasePlan), WireValue::int64(1), WireValue::boolean(true)})
                  .result.toInt32(),
              0);
    EXPECT_EQ(cell("SELECT \"QuantityFinishFlag\" FROM \"PurchasePlanOrder\""), "1.00");

    // paying the receipt takes money out of the account; the payment keeps the receipt audited
    ASSERT_EQ(clerk->save(PurchasePayment, 2, head({{"SupplierNo", v(qint64(1))}}),
                          {{{QStringLiteral("AccountNo"), v(qint64(2))}, {QStringLiteral("Amount"), v(30.0)}}}),
              0);
    ASSERT_EQ(clerk->audit(PurchasePayment, 2).hint, 0);
    // The account starts at zero, so paying 30 out of it leaves -30.
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"AccountBalance\" WHERE \"AccountNo\" = 2"), "-30.00");
    EXPECT_EQ(clerk->audit(PurchaseReceipt, 2, false).hint, hintNo(QStringLiteral("OrderHint_HasAuditedSubOrder")));

    // a retail sale: purchases and points; a deposit and a retail receipt paid from it
    ASSERT_EQ(clerk->save(Retail, 10, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(2))}}),
                          {goods(1, 1, 1, 2, {{QStringLiteral("Amount"), v(58.0)}})}),
              0);
    ASSERT_EQ(clerk->audit(Retail, 10).hint, 0);
    ASSERT_EQ(clerk->save(CustomerDeposit, 11, head({{"CustomerNo", v(qint64(2))}}),
                          {{{QStringLiteral("AccountNo"), v(qint64(1))}, {QStringLiteral("Amount"), v(100.0)}}}),
              0);
    ASSERT_EQ(clerk->audit(CustomerDeposit, 11).hint, 0);
    // A bare module number pays retail sale 10 under the same number: 20 from the deposit plus a
    // 38 line into account 1, which together make the 58 of the sale.
    ASSERT_EQ(clerk->save(15002, 10, head({{"CustomerNo", v(qint64(2))}, {"DepositPaymentAmount", v(20.0)}}),
                          {{{QStringLiteral("AccountNo"), v(qint64(1))}, {QStringLiteral("Amount"), v(38.0)}}}),
              0);
    ASSERT_EQ(clerk->audit(15002, 10).hint, 0);
    EXPECT_EQ(cell("SELECT \"ConsumptionQuantity\" FROM \"Customer\" WHERE \"CustomerNo\" = 2"), "2.00");
    EXPECT_EQ(cell("SELECT \"ConsumptionAmount\" FROM \"Customer\" WHERE \"CustomerNo\" = 2"), "58.00");
    EXPECT_EQ(cell("SELECT \"ConsumptionPoints\" FROM \"Customer\" WHERE \"CustomerNo\" = 2"), "58.00");
    // Worked out: 100 deposited less 20 spent from it leaves 80, and account 1 holds the 100
    // deposit plus the 38 paid, 138.
    EXPECT_EQ(cell("SELECT \"DepositAmount\" FROM \"Customer\" WHERE \"CustomerNo\" = 2"), "80.00");
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"AccountBalance\" WHERE \"AccountNo\" = 1"), "138.00");
    EXPECT_EQ(cell("SELECT \"PaidAmount\" FROM \"RetailOrder\" WHERE \"OrderNo\" = 10"), "58.00");
    EXPECT_EQ(cell("SELECT \"PaymentFinishFlag\" FROM \"RetailOrder\" WHERE \"OrderNo\" = 10"), "1.00");
    // Unauditing the payment clears the sale's finish flag; the deposit can then be unaudited,
    // leaving both the customer's deposit and account 1 at zero.
    ASSERT_EQ(clerk->audit(15002, 10, false).hint, 0);
    EXPECT_EQ(cell("SELECT \"PaymentFinishFlag\" FROM \"RetailOrder\" WHERE \"OrderNo\" = 10"), "0.00");
    ASSERT_EQ(clerk->audit(CustomerDeposit, 11, false).hint, 0);
    EXPECT_EQ(cell("SELECT \"DepositAmount\" FROM \"Customer\" WHERE \"CustomerNo\" = 2"), "0.00");
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"AccountBalance\" WHERE \"AccountNo\" = 1"), "0.00");
}

// A two-line delivery worth 60 + 40 = 100 is paid first with 40 and then with 40 + 60, and the
// delivery's paid amount and finish flag follow each audit and unaudit.
TEST_P(Posting, PaymentsFillThePaidAmountAndFinishFlagOfTheDocumentTheyPay)
{
    ASSERT_EQ(clerk->save(PurchaseReceipt, 1, head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}}), {goods(1, 1, 1, 10)}), 0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 1).hint, 0);
    ASSERT_EQ(clerk->save(SalesDelivery, 7, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 2, {{QStringLiteral("Amount"), v(60.0)}}), goods(1, 1, 1, 1, {{QStringLiteral("Amount"), v(40.0)}})}),
              0);
    ASSERT_EQ(clerk->audit(SalesDelivery, 7).hint, 0);
    auto paid = [&] { return cell("SELECT \"PaidAmount\" FROM \"SaleOrder\" WHERE \"OrderNo\" = 7"); };
    // COALESCE reads a finish flag that was never set as 0, so the first check does not depend on
    // whether the column starts empty.
    auto paidInFull = [&] { return cell("SELECT COALESCE(\"PaymentFinishFlag\", 0) FROM \"SaleOrder\" WHERE \"OrderNo\" = 7"); };
    // Builds one payment line of the given amount into account 1.
    auto receipt = [](double amount) { return Values{{QStringLiteral("AccountNo"), v(qint64(1))}, {QStringLiteral("Amount"), v(amount)}}; };

    // the first receipt of money covers part of the goods
    ASSERT_EQ(clerk->save(SalesReceipt, 7, head({{"CustomerNo", v(qint64(1))}}), {receipt(40)}), 0);
    ASSERT_EQ(clerk->audit(SalesReceipt, 7).hint, 0);
    EXPECT_EQ(paid(), "40.00");
    EXPECT_EQ(paidInFull(), "0.00");
    // An audited payment blocks unauditing the delivery it pays.
    EXPECT_EQ(clerk->audit(SalesDelivery, 7, false).hint, hintNo(QStringLiteral("OrderHint_HasAuditedSubOrder")));

    // the payment shares the delivery's number: the second receipt is a second line, written while unaudited
    ASSERT_EQ(clerk->audit(SalesReceipt, 7, false).hint, 0);
    EXPECT_EQ(paid(), "0.00");
    // Snapshot with the payment unaudited; after removing it, saving it again with two lines,
    // auditing and unauditing, the comparison at the end must match it.
    const auto unpaid = picture(*accountSet);
    // The payment must be unaudited before it can be removed, and it is removed before being saved
    // again with two lines under the same number.
    ASSERT_EQ(clerk->remove(SalesReceipt, 7), 0);
    ASSERT_EQ(clerk->save(SalesReceipt, 7, head({{"CustomerNo", v(qint64(1))}}), {receipt(40), receipt(60)}), 0);
    ASSERT_EQ(clerk->audit(SalesReceipt, 7).hint, 0);
    EXPECT_EQ(paid(), "100.00");
    // Worked out: 40 + 60 = 100 equals the delivery's amount, so the delivery is paid in full.
    EXPECT_EQ(paidInFull(), "1.00");
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"AccountBalance\" WHERE \"AccountNo\" = 1"), "100.00");

    // unauditing takes back exactly what the audit wrote
    ASSERT_EQ(clerk->audit(SalesReceipt, 7, false).hint, 0);
    EXPECT_EQ(paidInFull(), "0.00");
    EXPECT_EQ(picture(*accountSet), unpaid);
}

// Checks a full stock count against stock, then price lookups and the quantity difference between
// a parent and a child document.
TEST_P(Posting, StockCountDifferencesPricesAndQuantitiesAgainstTheParent)
{
    ASSERT_EQ(clerk->save(PurchaseReceipt, 1, head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 5), goods(1, 1, 2, 2)}),
              0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 1).hint, 0);
    // counted 3 of the first; the full count adds the uncounted SKU at 0
    ASSERT_EQ(clerk->save(16013, 2, head({{"WarehouseNo", v(qint64(1))}}), {goods(1, 1, 1, 3)}), 0);
    // Worked out: the first SKU differs by 3 - 5 = -2 and the added SKU by 0 - 2 = -2, so the
    // differences sum to -4.
    ASSERT_EQ(clerk->call(QStringLiteral("UpdateProfitLossQuantity"), {WireValue::int32(16013), WireValue::string(QStringLiteral("2")), WireValue::boolean(true)})
                  .result.toInt32(),
              0);
    EXPECT_EQ(cell("SELECT SUM(\"ProfitLossQuantity\") FROM \"CheckAllInventoryOrderDetail\""), "-4.00");
    ASSERT_EQ(clerk->audit(16013, 2).hint, 0);
    // Auditing the count sets stock to the counted figures, 3 and 0.
    EXPECT_EQ(stock(1, 1, 1, 1), "3.00");
    EXPECT_EQ(stock(1, 1, 1, 2), "0.00");

    // prices: the customer's last audited sale, and a parent's line
    ASSERT_EQ(clerk->save(SalesDelivery, 3, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 1, {{QStringLiteral("Price"), v(12.5)}})}),
              0);
    ASSERT_EQ(clerk->audit(SalesDelivery, 3).hint, 0);
    // Returns the 12.5 of the delivery just audited for customer 1; the two trailing 1s are passed
    // as they stand.
    EXPECT_EQ(clerk->call(QStringLiteral("GetOrderLastPrice"), {WireValue::int32(SalesDelivery), WireValue::int32(1), WireValue::int32(1)}).result.toCurrency().toDouble(),
              12.5);
    // The SKU of delivery 3's only line is given as the text "1,1,1".
    EXPECT_EQ(clerk->call(QStringLiteral("GetOrderDetailPrice"), {WireValue::int32(SalesDelivery), WireValue::int64(3), WireValue::string(QStringLiteral("1,1,1"))})
                  .result.toCurrency().toDouble(),
              12.5);
    // the parent line of 10 against a child line of 12: listed with "<"
    ASSERT_EQ(clerk->save(PurchasePlan, 4, head({{"SupplierNo", v(qint64(1))}}), {goods(1, 1, 1, 10)}), 0);
    ASSERT_EQ(clerk->save(PurchaseReceipt, 5, head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}, {"ParentOrderNo", v(qint64(4))}}),
                          {goods(1, 1, 1, 12)}),
              0);
    // Plan 4 and receipt 5 are compared while receipt 5 is only saved, not audited; the last
    // argument 50 is passed as it stands.
    const auto rows = ServerSession::unpack(clerk->call(QStringLiteral("GetDifferenceQuantityBetweenTwoOrderDetail"),
                                                        {WireValue::int32(PurchasePlan), WireValue::int32(PurchaseReceipt), WireValue::int64(4),
                                                         WireValue::int64(5), WireValue::int32(50)})
                                                .result);
    // One differing SKU gives one row, with the plan's 10 as Quantity1 and the receipt's 12 as
    // Quantity2.
    ASSERT_EQ(rows->recordCount(), 1);
    rows->first();
    EXPECT_EQ(rows->fieldByName(QStringLiteral("Quantity1")).value().toDouble(), 10.0);
    EXPECT_EQ(rows->fieldByName(QStringLiteral("Quantity2")).value().toDouble(), 12.0);
    // a module without after-save work succeeds and does nothing
    EXPECT_EQ(clerk->call(QStringLiteral("ExecProcedureAfterSave"), {WireValue::int32(PurchaseReceipt), WireValue::int64(5)}).result.toInt32(), 0);
}

// Runs every Posting test once for each backend the macro lists.
YC_INSTANTIATE_BACKENDS(Posting);

} // namespace

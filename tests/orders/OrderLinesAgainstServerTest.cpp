// Line entry and parent/child documents against a real server in-process with the demo account set: typing
// codes into the entry line, the prices a new line gets, refusals that leave the lines alone, and a sales
// delivery written against an audited sales order.
#include "DemoAccountSetFixture.h"
#include "QtTestApp.h"

#include "core/DataSet.h"
#include "forms/BaseDataPicker.h"
#include "forms/MessageDialog.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderLineChecks.h"
#include "orders/OrderLineEntry.h"
#include "orders/LineImport.h"
#include "orders/OrderGuide.h"
#include "orders/ParentOrders.h"
#include "orders/StorageLocationDialog.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include "forms/SmallDialogs.h"
#include <gtest/gtest.h>

namespace {

constexpr int PurchaseReceipt = 13004;   // frmPurchaseOrder: goods in
constexpr int SalesOrder = 14003;        // frmSalePlanOrder: the customer's order
constexpr int SalesDelivery = 14005;     // frmSaleOrder: goods out, child of the sales order
constexpr int MaterialReceipt = 13013;   // frmPurchaseMaterialOrder: materials by their code

// Parses a decimal literal and dereferences the result directly, so each text given must be a
// number; expected amounts are compared as Currency.
core::Currency C(const char *text)
{
    return *core::Currency::parse(QString::fromLatin1(text));
}

// A document being written: head and lines of a module with the columns the server gives them.
struct Document {
    core::DataSet head;
    core::DataSet lines;
    orders::OrderLineContext context;
    std::unique_ptr<orders::OrderLineEntry> entry;
};

class OrderLinesAgainstServer : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        // Logs in as admin; the employee number returned is the one every audit below runs under.
        employeeNo = logIn(QStringLiteral("admin"));
        // Every message is recorded by title and answered with answerYes as it stands at that
        // call, so a test flips the answer just before the step that asks.
        messages = std::make_unique<forms::ScopedMessageResponder>([this](const forms::MessageRequest &request) {
            shown.append(request.title);
            return forms::MessageAnswer{answerYes, {}, false};
        });
        // Pickers stand for a user who cancels unless a test says otherwise.
        pickers = std::make_unique<forms::ScopedBaseDataPickerWindow>(
            [this](const forms::FormEnvironment &, const forms::BaseDataPickRequest &request, forms::BaseDataPickResult &result) {
                pickedModules.append(request.moduleCode);
                result.IsSelected = false;
            });
    }

    // Asks the server for head and lines with the condition 1=2, which matches no row, so only the
    // module's columns arrive. Line fields are made optional so half-filled lines can post, and
    // the head gets one row dated now plus the given values. The context is filled after that,
    // with isEditing always true, and the entry is built from it last.
    std::unique_ptr<Document> newDocument(int moduleNo, std::initializer_list<std::pair<const char *, core::Value>> headValues)
    {
        auto doc = std::make_unique<Document>();
        const forms::FormEnvironment &env = environment.formEnvironment();
        EXPECT_TRUE(server::GetModuleData(doc->head, {.kind = sql::ModuleRequestKind::SqlData, .moduleNo = moduleNo, .tableNo = 1,
                                                     .condition = QStringLiteral("1=2")}));
        EXPECT_TRUE(server::GetModuleData(doc->lines, {.kind = sql::ModuleRequestKind::SqlData, .moduleNo = moduleNo, .tableNo = 2,
                                                      .condition = QStringLiteral("1=2")}));
        for (int i = 0; i < doc->lines.fieldCount(); ++i)
            doc->lines.field(i).setRequired(false);
        doc->head.append();
        doc->head.fieldByName(QStringLiteral("OrderDate")).setValue(QDateTime::currentDateTime());
        for (const auto &[name, value] : headValues)
            doc->head.fieldByName(QString::fromLatin1(name)).setValue(value);
        doc->head.post();
        doc->context = {&env, env.modules->GetModuleProperty(moduleNo), &doc->head, &doc->lines, [] { return true; }};
        doc->entry = std::make_unique<orders::OrderLineEntry>(doc->context);
        doc->entry->lines().AttachFieldHandlers();
        return doc;
    }

    // Fills the quantity and code boxes as a user would, then runs InputDetailItem; the tests read
    // 1 as a line added or grown and 0 as a refusal.
    int enter(Document &doc, const QString &code, const QString &quantity = QStringLiteral("1"))
    {
        doc.entry->edtQuantity->setText(quantity);
        doc.entry->edtDetailItem->setText(code);
        return doc.entry->InputDetailItem();
    }

    // What the order window's save does underneath: a new number, head then lines. The order number.
    qint64 save(Document &doc)
    {
        const int moduleNo = doc.context.module->ModuleNo;
        const qint64 orderNo = server::ServerGetNewOrderNo(moduleNo);
        doc.head.edit();
        doc.head.fieldByName(QStringLiteral("OrderNo")).setValue(orderNo);
        doc.head.post();
        // Serial numbers run 1, 2, 3 in the lines' current order; each line also gets the new
        // order number before anything is sent.
        int serial = 0;
        for (doc.lines.first(); !doc.lines.eof(); doc.lines.next()) {
            doc.lines.edit();
            doc.lines.fieldByName(QStringLiteral("OrderNo")).setValue(orderNo);
            doc.lines.fieldByName(QStringLiteral("SerialNo")).setValue(++serial);
            doc.lines.post();
        }
        // Head goes as table 1 before lines as table 2, and each must come back with an empty
        // error text.
        EXPECT_EQ(server::ApplyModuleUpdates(doc.head, moduleNo, 1), QString());
        EXPECT_EQ(server::ApplyModuleUpdates(doc.lines, moduleNo, 2), QString());
        // The change logs are merged after applying, so a later ApplyModuleUpdates on the same set
        // sends only changes made since, as the delivery test does when it corrects a saved
        // quantity.
        doc.head.mergeChangeLog();
        doc.lines.mergeChangeLog();
        return orderNo;
    }

    // Audits by the order number as text under the logged-in employee; the module number and key
    // handed back are ignored, and 0 is taken as success.
    int audit(int moduleNo, qint64 orderNo)
    {
        int useModuleNo = 0;
        QString key;
        return server::ServerAuditOrder(moduleNo, employeeNo, QString::number(orderNo), true, useModuleNo, key);
    }

    // A line's column by SKU.
    core::Currency lineValue(core::DataSet &lines, const QString &sku, const QString &column)
    {
        // A failed locate only reports, and the column is then read wherever the cursor stands; on
        // success the cursor stays on that line, which later reads such as GoodsCode rely on.
        EXPECT_TRUE(lines.locate(QStringLiteral("SKU"), {core::Value(sku)})) << sku.toStdString();
        return lines.fieldByName(column).asCurrency();
    }

    int employeeNo = 0;
    bool answerYes = true;
    QStringList shown;
    QStringList pickedModules;
    std::unique_ptr<forms::ScopedMessageResponder> messages;
    std::unique_ptr<forms::ScopedBaseDataPickerWindow> pickers;
};

TEST_F(OrderLinesAgainstServer, TypedSkusBecomeLinesWithPriceTaxAndAmounts)
{
    auto doc = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    ASSERT_TRUE(doc->entry->HasEntryLine());
    EXPECT_EQ(doc->entry->lines().DetailInputCodeField(), QStringLiteral("SKU"));

    // The lowercase code finds T001-RED-S; at the catalogue price 59, two pieces make 118.
    EXPECT_EQ(enter(*doc, QStringLiteral("t001-red-s"), QStringLiteral("2")), 1);   // any case
    ASSERT_EQ(doc->lines.recordCount(), 1);
    core::DataSet &lines = doc->lines;
    EXPECT_EQ(lines.fieldByName(QStringLiteral("GoodsNo")).asInteger(), 1);
    EXPECT_EQ(lines.fieldByName(QStringLiteral("GoodsCode")).asString(), QStringLiteral("T001"));
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("Price")), C("59"));   // the catalogue's sale price
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("TaxRate")), C("13"));
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("Amount")), C("118"));
    // A line taken in clears the code box for the next entry.
    EXPECT_EQ(doc->entry->edtDetailItem->text(), QString());

    // The same SKU again adds to its line.
    EXPECT_EQ(enter(*doc, QStringLiteral("T001-RED-S"), QStringLiteral("1")), 1);
    EXPECT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("Quantity")), C("3"));
    // 3 × 59 = 177: the amount is worked out again from the grown quantity.
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("Amount")), C("177"));

    // A typed discount follows through to the amounts.
    lines.edit();
    lines.fieldByName(QStringLiteral("DiscountRate")).setValue(C("10"));
    lines.post();
    // A discount rate of 10 gives a price percentage of 90 and an amount of 177 × 0.9 = 159.3, so
    // posting the discount alone recomputes both.
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("PricePercentage")), C("90"));
    EXPECT_EQ(lineValue(lines, QStringLiteral("T001-RED-S"), QStringLiteral("Amount")), C("159.3"));
}

TEST_F(OrderLinesAgainstServer, BadInputIsRefusedWithAMessageAndTheLinesStayAsTheyWere)
{
    auto doc = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*doc, QStringLiteral("J001-BLK-M"), QStringLiteral("1")), 1);
    // A byte snapshot of the lines, compared after each refusal to show nothing at all changed.
    const QByteArray before = doc->lines.toPacket();

    shown.clear();
    // An unknown code shows a message naming it and opens the goods picker, which the fixture
    // cancels, so InputDetailItem gives 0.
    EXPECT_EQ(enter(*doc, QStringLiteral("NO-SUCH-CODE")), 0);   // the picker opens, the user cancels
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("NO-SUCH-CODE"))) << shown.first().toStdString();
    EXPECT_EQ(pickedModules, QStringList{QStringLiteral("frmGoods")});
    EXPECT_EQ(doc->lines.toPacket(), before);

    shown.clear();
    // A known code with a quantity that is not a number is refused with one message quoting the
    // text.
    EXPECT_EQ(enter(*doc, QStringLiteral("J001-BLK-M"), QStringLiteral("two")), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("two")));
    EXPECT_EQ(doc->lines.toPacket(), before);

    // Not editing: nothing changes.
    doc->context.isEditing = [] { return false; };
    // A separate entry is built after isEditing is switched off, and the code goes straight into
    // its box, since enter() writes into the document's own entry.
    orders::OrderLineEntry readOnly(doc->context);
    shown.clear();
    readOnly.edtDetailItem->setText(QStringLiteral("J001-BLK-M"));
    EXPECT_EQ(readOnly.InputDetailItem(), 0);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("编辑")));
    EXPECT_EQ(doc->lines.toPacket(), before);
}

TEST_F(OrderLinesAgainstServer, SalesDeliveryAgainstAnAuditedSalesOrderLoadsOnlyWhatIsStillOpen)
{
    // Stock to deliver from.
    auto receipt = newDocument(PurchaseReceipt, {{"SupplierNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*receipt, QStringLiteral("T001-RED-M"), QStringLiteral("50")), 1);
    ASSERT_EQ(enter(*receipt, QStringLiteral("J001-BLK-L"), QStringLiteral("50")), 1);
    // save gives the receipt its number, and audit must return 0 before any delivery is written.
    ASSERT_EQ(audit(PurchaseReceipt, save(*receipt)), 0);

    // The customer orders 10 T-shirts and 5 jeans.
    auto order = newDocument(SalesOrder, {{"CustomerNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*order, QStringLiteral("T001-RED-M"), QStringLiteral("10")), 1);
    ASSERT_EQ(enter(*order, QStringLiteral("J001-BLK-L"), QStringLiteral("5")), 1);
    // The jeans' price is set to 120 by hand so the deliveries can show they take the parent's
    // price rather than the catalogue's.
    order->lines.locate(QStringLiteral("SKU"), {core::Value(QStringLiteral("J001-BLK-L"))});
    order->lines.edit();
    order->lines.fieldByName(QStringLiteral("Price")).setValue(C("120"));
    order->lines.post();
    const qint64 orderNo = save(*order);
    ASSERT_EQ(audit(SalesOrder, orderNo), 0);

    // A first delivery takes all the jeans and 4 T-shirts.
    auto first = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))},
                                             {"ParentOrderNo", core::Value(orderNo)}});
    // Both order lines arrive in full, 10 T-shirts and 5 jeans, the jeans still at 120.
    ASSERT_TRUE(orders::LoadParentOrderLines(first->context, *first->entry, QString::number(orderNo)));
    ASSERT_EQ(first->lines.recordCount(), 2);
    EXPECT_EQ(lineValue(first->lines, QStringLiteral("J001-BLK-L"), QStringLiteral("Price")), C("120"));   // the parent's price
    first->lines.locate(QStringLiteral("SKU"), {core::Value(QStringLiteral("T001-RED-M"))});
    first->lines.edit();
    // The T-shirts are cut to 4 while the jeans stay at 5, which closes the jeans line.
    first->lines.fieldByName(QStringLiteral("Quantity")).setValue(C("4"));
    first->lines.post();
    const qint64 firstNo = save(*first);
    // 4 of 10 and 5 of 5 stay within the order, so the check after saving returns empty.
    EXPECT_EQ(orders::CheckQuantitiesAgainstParent(first->context, firstNo), QString());
    ASSERT_EQ(audit(SalesDelivery, firstNo), 0);

    // The second delivery loads only the 6 T-shirts still open.
    auto second = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))},
                                              {"ParentOrderNo", core::Value(orderNo)}});
    ASSERT_TRUE(orders::LoadParentOrderLines(second->context, *second->entry, QString::number(orderNo)));
    // Only the T-shirts come: 10 − 4 = 6 remain, while the jeans, 5 − 5 = 0, are left out.
    ASSERT_EQ(second->lines.recordCount(), 1);
    EXPECT_EQ(lineValue(second->lines, QStringLiteral("T001-RED-M"), QStringLiteral("Quantity")), C("6"));
    EXPECT_EQ(second->entry->edtQuantity->text(), QString());

    // Loading again into lines that exist asks first; declining leaves them.
    answerYes = false;
    shown.clear();
    // With lines already present the load asks once; answering no makes it return false and keeps
    // the one line.
    EXPECT_FALSE(orders::LoadParentOrderLines(second->context, *second->entry, QString::number(orderNo)));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(second->lines.recordCount(), 1);
    answerYes = true;

    // A delivery of more than the order is stopped before audit with both quantities named.
    second->lines.edit();
    second->lines.fieldByName(QStringLiteral("Quantity")).setValue(C("12"));
    second->lines.post();
    // The over-delivery is saved under its own number and then checked; the refusal must name
    // goods T001 and carry both 10 and 12.
    const qint64 secondNo = save(*second);
    const QString refusal = orders::CheckQuantitiesAgainstParent(second->context, secondNo);
    EXPECT_TRUE(refusal.contains(QStringLiteral("T001"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("1】: 10"))) << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("2】: 12"))) << refusal.toStdString();

    // Delivered as ordered, the order's lines are finished.
    second->lines.first();
    second->lines.edit();
    second->lines.fieldByName(QStringLiteral("Quantity")).setValue(C("6"));
    second->lines.post();
    // The corrected line goes back through ApplyModuleUpdates alone rather than save(), which
    // would draw a new order number; the merged log means only this quantity change is sent.
    EXPECT_EQ(server::ApplyModuleUpdates(second->lines, SalesDelivery, 2), QString());
    second->lines.mergeChangeLog();
    EXPECT_EQ(orders::CheckQuantitiesAgainstParent(second->context, secondNo), QString());
    ASSERT_EQ(audit(SalesDelivery, secondNo), 0);

    const metadata::TModuleClass *parent = environment.formEnvironment().modules->GetModuleProperty(SalesOrder);
    core::DataSet parentLines;
    ASSERT_TRUE(server::GetModuleData(parentLines, {.kind = sql::ModuleRequestKind::SqlData, .moduleNo = SalesOrder, .tableNo = 2,
                                                    .condition = QStringLiteral("b.OrderNo=%1").arg(orderNo)}));
    ASSERT_EQ(parentLines.recordCount(), 2);
    // Each parent line is now finished: 4 + 6 = 10 T-shirts and 5 jeans delivered, the finish
    // quantity equal to the ordered one and the line's finish flag set.
    for (parentLines.first(); !parentLines.eof(); parentLines.next()) {
        EXPECT_EQ(parentLines.fieldByName(parent->FinishQuantityField).asCurrency(),
                  parentLines.fieldByName(parent->QuantityField).asCurrency());
        EXPECT_TRUE(parentLines.fieldByName(parent->DetailQuantityFinishFlagField).asBoolean());
    }
    // Nothing is left to load.
    auto third = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))},
                                             {"ParentOrderNo", core::Value(orderNo)}});
    // With nothing open the load still succeeds and simply adds no lines.
    EXPECT_TRUE(orders::LoadParentOrderLines(third->context, *third->entry, QString::number(orderNo)));
    EXPECT_EQ(third->lines.recordCount(), 0);
}

TEST_F(OrderLinesAgainstServer, StorageLocationsOfAnOutgoingLineFollowTheWarehouseStrategy)
{
    // Stock of 6 and 8 at two locations of the main warehouse (its strategy takes the largest first out).
    auto receipt = newDocument(PurchaseReceipt, {{"SupplierNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*receipt, QStringLiteral("T001-WHT-L"), QStringLiteral("14")), 1);
    // The module names the column holding location codes with quantities; the dialog writes into
    // it on the current line.
    const QString column = receipt->context.module->StorageLocationCodeQuantityField;
    ASSERT_FALSE(column.isEmpty());
    {
        // The dialog sits in its own scope, and the line's column is read only after it closes.
        orders::TfrmInputStorageLocationCodeQuantity dialog(receipt->context);
        EXPECT_EQ(dialog.dtsLocations.recordCount(), 0);   // nothing in stock yet
        dialog.edtStorageLocationCode->setText(QStringLiteral(" a-01:1 "));
        EXPECT_TRUE(dialog.InputCode().contains(QStringLiteral("【:】")));   // a character the text cannot hold
        dialog.edtStorageLocationCode->setText(QStringLiteral("a-01"));
        // The lowercase a-01 is accepted and kept as A-01, as the written text below shows.
        EXPECT_EQ(dialog.InputCode(), QString());
        EXPECT_EQ(dialog.dtsLocations.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("14"));   // the first takes the line
        dialog.dtsLocations.edit();
        dialog.dtsLocations.fieldByName(QStringLiteral("Quantity")).setValue(C("6"));
        dialog.edtStorageLocationCode->setText(QStringLiteral("A-02"));
        EXPECT_EQ(dialog.InputCode(), QString());
        // With A-01 at 6 and the new A-02 not bringing the total to 14, Confirm refuses and the
        // dialog stays open.
        EXPECT_TRUE(dialog.Confirm().contains(QStringLiteral("<> 14")));   // 6 of 14: stays open
        EXPECT_FALSE(dialog.IsOK);
        dialog.dtsLocations.edit();
        dialog.dtsLocations.fieldByName(QStringLiteral("Quantity")).setValue(C("8"));
        // 6 + 8 = 14 matches the line, so Confirm returns empty and sets IsOK.
        EXPECT_EQ(dialog.Confirm(), QString());
        EXPECT_TRUE(dialog.IsOK);
    }
    EXPECT_EQ(receipt->lines.fieldByName(column).asString(), QStringLiteral("A-01:6,A-02:8"));
    ASSERT_EQ(audit(PurchaseReceipt, save(*receipt)), 0);

    auto delivery = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*delivery, QStringLiteral("T001-WHT-L"), QStringLiteral("10")), 1);
    EXPECT_TRUE(orders::LargeQuantityFirst(delivery->context, QStringLiteral("1"), 2));
    EXPECT_FALSE(orders::LargeQuantityFirst(delivery->context, QStringLiteral("1"), 1));
    orders::TfrmInputStorageLocationCodeQuantity dialog(delivery->context);
    // Opened on the delivery line, the dialog lists both stocked locations.
    ASSERT_EQ(dialog.dtsLocations.recordCount(), 2);
    EXPECT_EQ(dialog.Confirm(), QString());
    // Confirm without edits fills the 10 largest first: all 8 from A-02, then the remaining 2 from
    // A-01.
    EXPECT_EQ(delivery->lines.fieldByName(QStringLiteral("StorageLocationCodeQuantity")).asString(), QStringLiteral("A-02:8,A-01:2"));
    ASSERT_EQ(audit(SalesDelivery, save(*delivery)), 0);
}

TEST_F(OrderLinesAgainstServer, LinesFromASheetBySkuAndCaptions)
{
    auto doc = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    const metadata::ModuleStores &stores = *environment.formEnvironment().modules;
    const QString quantityCaption = stores.GetModuleFieldCaption(SalesDelivery, 2, QStringLiteral("Quantity"));
    const QString priceCaption = stores.GetModuleFieldCaption(SalesDelivery, 2, QStringLiteral("Price"));
    ASSERT_FALSE(quantityCaption.isEmpty());
    // Builds a sheet with one wide text column per header and fills it with unlogged rows, each
    // cell as text.
    const auto sheetOf = [&](const QList<QStringList> &rows, const QStringList &headers) {
        auto sheet = std::make_unique<core::DataSet>();
        for (const QString &header : headers)
            sheet->addField(header, core::FieldKind::WideString, 1024);
        sheet->createDataSet();
        for (const QStringList &row : rows) {
            std::vector<core::Value> values;
            for (const QString &cell : row)
                values.emplace_back(cell);
            sheet->appendRowUnlogged(values);
        }
        return sheet;
    };
    // SKU is matched by field name, quantity and price by their captions in the lines table; the
    // extra column does not stop the import.
    const QStringList headers = {QStringLiteral("SKU"), quantityCaption, priceCaption, QStringLiteral("Whatever")};

    // An unknown SKU anywhere in the sheet: nothing is imported.
    auto bad = sheetOf({{"T001-RED-S", "2", "50", "x"}, {"NOPE-1", "1", "1", "y"}}, headers);
    // The first row is valid, yet the unknown SKU in the second refuses the whole sheet: the
    // message names it and no line is added.
    const QString refusal = orders::ImportLines(doc->entry->lines(), *bad);
    EXPECT_TRUE(refusal.contains(QStringLiteral("NOPE-1"))) << refusal.toStdString();
    EXPECT_EQ(doc->lines.recordCount(), 0);

    // A quantity that is not a number: nothing is imported either.
    auto notANumber = sheetOf({{"T001-RED-S", "2", "50", "x"}, {"T001-RED-M", "two", "1", "y"}}, headers);
    const QString notANumberRefusal = orders::ImportLines(doc->entry->lines(), *notANumber);
    EXPECT_TRUE(notANumberRefusal.contains(QStringLiteral("【two】"))) << notANumberRefusal.toStdString();
    EXPECT_EQ(doc->lines.recordCount(), 0);

    // Without the key column: named, nothing imported.
    auto keyless = sheetOf({{"2"}}, {quantityCaption});
    // A sheet with only the quantity column is refused with a message.
    EXPECT_TRUE(orders::ImportLines(doc->entry->lines(), *keyless).contains(QStringLiteral("找不到该字段")));

    // The middle row has no SKU and is skipped despite its 9; j001-blk-m is matched in any case,
    // and its empty price cell leaves the catalogue price 129.
    auto good = sheetOf({{"T001-RED-S", "2", "50", "x"}, {"", "9", "9", ""}, {"j001-blk-m", "3", "", ""}}, headers);
    EXPECT_EQ(orders::ImportLines(doc->entry->lines(), *good), QString());
    ASSERT_EQ(doc->lines.recordCount(), 2);   // the row without SKU is skipped
    EXPECT_EQ(lineValue(doc->lines, QStringLiteral("T001-RED-S"), QStringLiteral("Quantity")), C("2"));
    EXPECT_EQ(lineValue(doc->lines, QStringLiteral("T001-RED-S"), QStringLiteral("Price")), C("50"));
    // 50 × 2 = 100 from the sheet's own price.
    EXPECT_EQ(lineValue(doc->lines, QStringLiteral("T001-RED-S"), QStringLiteral("Amount")), C("100"));
    // The cursor still stands on T001-RED-S from the last lineValue.
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("GoodsCode")).asString(), QStringLiteral("T001"));
    EXPECT_EQ(lineValue(doc->lines, QStringLiteral("J001-BLK-M"), QStringLiteral("Quantity")), C("3"));
    EXPECT_EQ(lineValue(doc->lines, QStringLiteral("J001-BLK-M"), QStringLiteral("Price")), C("129"));   // the catalogue's
}

TEST_F(OrderLinesAgainstServer, TheGuidePressesTheWindowsButtonsInItsOrder)
{
    auto doc = newDocument(SalesDelivery, {{"WarehouseNo", core::Value(qint64(1))}});   // no customer yet
    // Each button records its caption when clicked, so the test sees which of the window's buttons
    // the guide pressed.
    QPushButton save(QStringLiteral("保存 (F6)")), add(QStringLiteral("新增 (F2)")), edit(QStringLiteral("编辑 (F3)"));
    QStringList pressed;
    for (QPushButton *button : {&save, &add, &edit})
        QObject::connect(button, &QPushButton::clicked, [&pressed, button] { pressed.append(button->text()); });
    QStringList offered;
    int choice = 1;
    QStringList pickers;
    orders::OrderGuideHost host;
    host.btnSave = &save;
    host.btnNew = &add;
    host.btnEdit = &edit;
    host.btnSelectDetailItem = doc->entry->btnSelectDetailItem;
    host.hasHead = [] { return true; };
    // choose records the offered names and picks the entry at index choice, which the test changes
    // between runs.
    host.choose = [&](const QList<forms::ItemButtonEntry> &entries, int &index) {
        for (const auto &entry : entries)
            offered.append(entry.name);
        index = choice;
        return true;
    };
    // openPicker records the field name; askValue declines every value.
    host.openPicker = [&pickers](const metadata::TModuleFieldClass &field) { pickers.append(field.FieldName); };
    host.askValue = [](const metadata::TModuleFieldClass &, QString &) { return false; };

    // Editing: go on, the empty required customer gets its picker, then the lines' select button.
    doc->entry->show();
    // With choice 1 the second offer is taken, so no host button is clicked; the goods picker call
    // comes from the entry's own select button.
    orders::RunOrderGuide(doc->context, host);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("保存"), QStringLiteral("继续【编辑】")}));
    EXPECT_EQ(pickers, QStringList{QStringLiteral("CustomerName")});   // the warehouse is there already
    EXPECT_TRUE(pressed.isEmpty());
    EXPECT_TRUE(pickedModules.contains(QStringLiteral("frmGoods")));   // the select button opened the goods picker

    // Choosing save presses Save and ends there.
    choice = 0;
    pickers.clear();
    orders::RunOrderGuide(doc->context, host);
    EXPECT_EQ(pressed, QStringList{QStringLiteral("保存 (F6)")});
    EXPECT_TRUE(pickers.isEmpty());

    // Not editing with only New possible: New is pressed without asking.
    doc->context.isEditing = [] { return false; };
    // Edit disabled and New shown leave New as the only possible action, so the guide clicks it
    // without calling choose.
    edit.setEnabled(false);
    offered.clear();
    pressed.clear();
    add.show();
    orders::RunOrderGuide(doc->context, host);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(pressed, QStringList{QStringLiteral("新增 (F2)")});
}

TEST_F(OrderLinesAgainstServer, AUniqueCodeIsThereOnceAndItsLineHoldsOnePiece)
{
    auto doc = newDocument(SalesDelivery, {{"CustomerNo", core::Value(qint64(1))}, {"WarehouseNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*doc, QStringLiteral("T001-RED-S")), 1);
    doc->lines.edit();
    // The line gets the code U-0001 by hand before the entry switches to unique-code input.
    doc->lines.fieldByName(QStringLiteral("UniqueCode")).setValue(QStringLiteral("U-0001"));
    doc->lines.post();
    const QByteArray before = doc->lines.toPacket();

    doc->entry->SetCodeType(orders::DetailCodeType::UniqueCode);
    shown.clear();
    // The duplicate is refused before any lookup: one message, no picker, lines byte for byte as
    // before.
    EXPECT_EQ(enter(*doc, QStringLiteral("u-0001")), 0);   // the same code in any case
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().contains(QStringLiteral("唯一码已经存在"))) << shown.first().toStdString();
    EXPECT_EQ(shown.size(), 1);   // refused: no "not found", no picker
    EXPECT_TRUE(pickedModules.isEmpty());
    EXPECT_EQ(doc->lines.toPacket(), before);

    // Two pieces on one code: told, and back to one.
    shown.clear();
    doc->lines.edit();
    // Posting 2 on the coded line alone brings one message and puts the quantity back to 1, so the
    // amount returns to 1 × 59 = 59.
    doc->lines.fieldByName(QStringLiteral("Quantity")).setValue(C("2"));
    doc->lines.post();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QStringLiteral("数量必须是 0 或者 1")));
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("1"));
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("Amount")).asCurrency(), C("59"));
}

TEST_F(OrderLinesAgainstServer, TheRestOfAnAuditedOrderCanBeAbandoned)
{
    auto order = newDocument(SalesOrder, {{"CustomerNo", core::Value(qint64(1))}});
    ASSERT_EQ(enter(*order, QStringLiteral("J001-BLK-S"), QStringLiteral("3")), 1);
    const qint64 orderNo = save(*order);
    EXPECT_FALSE(orders::CanAbandonRemainder(order->context));   // not audited yet
    ASSERT_EQ(audit(SalesOrder, orderNo), 0);

    core::DataSet head;
    // The document's own head still holds its values from before the audit, so the audited head is
    // fetched again and a copy of the context is pointed at it.
    ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = SalesOrder, .tableNo = 1, .condition = QStringLiteral("a.OrderNo=%1").arg(orderNo)}));
    orders::OrderLineContext audited = order->context;
    audited.master = &head;
    EXPECT_TRUE(orders::CanAbandonRemainder(audited));
    // Setting the remainder abandoned succeeds, and refetching the head shows the module's abandon
    // flag column set.
    EXPECT_TRUE(orders::UpdateAbandonRemainder(audited, orderNo, true));
    const QString abandonColumn = audited.module->QuantityAbandonFinishFlagField;
    ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = SalesOrder, .tableNo = 1, .condition = QStringLiteral("a.OrderNo=%1").arg(orderNo)}));
    EXPECT_TRUE(head.fieldByName(abandonColumn).asBoolean());
}

TEST_F(OrderLinesAgainstServer, MaterialsAreEnteredByTheirCode)
{
    auto doc = newDocument(MaterialReceipt, {{"SupplierNo", core::Value(qint64(1))}});
    EXPECT_EQ(doc->entry->lines().itemKind(), orders::LineItemKind::Material);
    EXPECT_EQ(doc->entry->lines().DetailInputKeyField(), QStringLiteral("MaterialNo"));
    EXPECT_FALSE(doc->entry->lblCode->isHidden());   // no SKU / unique-code choice for materials
    EXPECT_TRUE(doc->entry->rdoSKU->isHidden());
    EXPECT_EQ(enter(*doc, QStringLiteral("m001"), QStringLiteral("4")), 1);
    // The uppercase code finds the same material as the lowercase one, so 4 + 1 = 5 on a single
    // line.
    EXPECT_EQ(enter(*doc, QStringLiteral("M001"), QStringLiteral("1")), 1);   // onto the same line
    ASSERT_EQ(doc->lines.recordCount(), 1);
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("MaterialNo")).asInteger(), 1);
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("5"));
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("Price")).asCurrency(), C("12"));   // the material's own price
    // 5 × the material's price 12 = 60.
    EXPECT_EQ(doc->lines.fieldByName(QStringLiteral("Amount")).asCurrency(), C("60"));
}

} // namespace

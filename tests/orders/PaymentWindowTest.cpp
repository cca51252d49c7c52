// Payment documents and sending through the order window, against a real server in-process with the demo
// account set: a sales delivery paid in two receipts with an overpayment refused, a retail sale paid with
// change in the pay-now dialog, a purchase order sent to a second account set that links the buyer, and its
// lines mapped there to the seller's own goods.
#include "DemoAccountSetFixture.h"
#include "QtTestApp.h"

#include "core/DataSet.h"
#include "core/IniFile.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "masterdata/BaseDataEditing.h"
#include "masterdata/uBaseData.h"
#include "metadata/ModuleStores.h"
#include "orders/ForeignLineMappingDialog.h"
#include "orders/OrderLineEntry.h"
#include "orders/OrderLines.h"
#include "orders/OrderOptions.h"
#include "orders/PaymentPanel.h"
#include "orders/SupplyChainSend.h"
#include "orders/uBaseOrder.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "shell/ClientEnvironment.h"
#include "sql/ModuleQuery.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString SalesDelivery = QStringLiteral("frmSaleOrder");
const QString SalesReceipt = QStringLiteral("frmSaleOrderPayment");
const QString RetailSale = QStringLiteral("frmRetailOrder");
const QString PurchasePlan = QStringLiteral("frmPurchasePlanOrder");
const QString SellerAccountSet = QStringLiteral("seller_test");

using Columns = QList<QPair<QString, core::Value>>;

core::Value V(qint64 n) { return core::Value(n); }
core::Value V(double d) { return core::Value(d); }
core::Value V(const char *text) { return core::Value(QString::fromUtf8(text)); }

Columns goods(qint64 goodsNo, double quantity, double price)
{
    return {{QStringLiteral("GoodsNo"), V(goodsNo)}, {QStringLiteral("ColorNo"), V(qint64(1))}, {QStringLiteral("SizeNo"), V(qint64(1))},
            {QStringLiteral("GoodsName"), V("demo")}, {QStringLiteral("Quantity"), V(quantity)},
            {QStringLiteral("Price"), V(price)}, {QStringLiteral("Amount"), V(quantity * price)}};
}

Columns cash(double amount)
{
    return {{QStringLiteral("AccountNo"), V(qint64(1))}, {QStringLiteral("AccountName"), V("现金")}, {QStringLiteral("Amount"), V(amount)}};
}

void setColumns(core::DataSet &data, const Columns &columns)
{
    if (data.state() == core::DataSetState::Browse)
        data.edit();
    for (const auto &[column, value] : columns)
        data.fieldByName(column).setValue(value);
}

// Every message the windows would show, in order; each is answered with OK.
struct ShownMessages {
    QStringList texts;
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        texts << r.title + QLatin1Char('|') + r.detail;
        return forms::MessageAnswer{true, {}, false};
    }};
    QString all() const { return texts.join(QLatin1Char('\n')); }
};

class PaymentWindow : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        employeeNo = logIn(QStringLiteral("admin"));
        environment.setSoftwareDataPath(dataDir.path() + QLatin1Char('/'));
    }

    // A message no step expected would wait for a user that a headless run does not have: it fails the test
    // instead and is answered with OK.
    forms::ScopedMessageResponder unexpectedMessages{[](const forms::MessageRequest &r) {
        ADD_FAILURE() << "unexpected message: " << (r.title + QLatin1Char('|') + r.detail).toStdString();
        return forms::MessageAnswer{true, {}, false};
    }};

    const forms::FormEnvironment &env() const { return environment.formEnvironment(); }

    // The window as the registry builds it; options that would print or start a new document are off.
    std::unique_ptr<orders::TfrmBaseOrder> open(const QString &moduleCode, const QString &orderNo = {})
    {
        return open(env(), moduleCode, orderNo);
    }
    static std::unique_ptr<orders::TfrmBaseOrder> open(const forms::FormEnvironment &environment, const QString &moduleCode,
                                                       const QString &orderNo)
    {
        auto form = std::make_unique<orders::TfrmBaseOrder>(environment, moduleCode);
        form->KeyFieldValue = orderNo;
        form->InitForm();
        if (form->optionsPanel)
            for (QCheckBox *option : form->optionsPanel->findChildren<QCheckBox *>())
                if (option->isEnabled())
                    option->setChecked(false);
        return form;
    }

    // A new document with the head's columns and the lines, saved through the window; its number.
    static QString saveNew(orders::TfrmBaseOrder &form, const Columns &head, const QList<Columns> &lines)
    {
        form.btnAddClick();
        EXPECT_EQ(form.editState(), orders::OrderEditState::Insert);
        setColumns(form.dtsMain, head);
        for (const Columns &line : lines) {
            form.btnAddNewRowClick();
            setColumns(form.dtsDetail, line);
            form.dtsDetail.post();
        }
        ShownMessages shown;
        form.btnSaveClick();
        EXPECT_EQ(form.editState(), orders::OrderEditState::Browse) << shown.all().toStdString();
        return form.KeyFieldValue;
    }

    static Columns partyAndWarehouse(const QString &party)
    {
        return {{party + QStringLiteral("No"), V(qint64(1))}, {party + QStringLiteral("Name"), V("demo")},
                {QStringLiteral("WarehouseNo"), V(qint64(1))}, {QStringLiteral("WarehouseName"), V("demo")}};
    }

    // Goods 1 (colour 1, size 1) received into warehouse 1, so that what follows can deliver it.
    void receiveStock(double quantity)
    {
        auto receipt = open(QStringLiteral("frmPurchaseOrder"));
        ASSERT_FALSE(saveNew(*receipt, partyAndWarehouse(QStringLiteral("Supplier")), {goods(1, quantity, 1)}).isEmpty());
        ShownMessages shown;
        receipt->btnAuditClick();
        ASSERT_TRUE(receipt->orderAudited()) << shown.all().toStdString();
    }

    // An audited sales delivery of `amount` to customer 1; its number.
    QString auditedDelivery(double amount)
    {
        receiveStock(2);
        auto delivery = open(SalesDelivery);
        const QString number = saveNew(*delivery, partyAndWarehouse(QStringLiteral("Customer")), {goods(1, 2, amount / 2)});
        ShownMessages shown;
        delivery->btnAuditClick();
        EXPECT_TRUE(delivery->orderAudited()) << shown.all().toStdString();
        return number;
    }

    // A head column of a document as the server has it.
    static core::Value headValue(int moduleNo, const QString &orderNo, const QString &column)
    {
        core::DataSet head;
        EXPECT_TRUE(server::GetModuleData(head, sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::SqlData, .moduleNo = moduleNo,
                                                                       .tableNo = 1, .condition = sql::OrderMasterCondition(orderNo)}));
        head.first();
        return head.recNo() > 0 ? head.fieldByName(column).value() : core::Value();
    }
    int moduleNo(const QString &code) const { return env().modules->GetModuleNoByCode(code); }

    static void addPayment(orders::TfrmBaseOrder &payment, double amount)
    {
        payment.btnAddNewRowClick();
        setColumns(payment.dtsDetail, cash(amount));
        payment.dtsDetail.post();
    }

    int employeeNo = 0;
};

TEST_F(PaymentWindow, ASalesDeliveryIsPaidInTwoReceiptsAndAnOverpaymentIsRefusedWithTheReceiptUnchanged)
{
    const QString number = auditedDelivery(100);
    ASSERT_FALSE(number.isEmpty());

    // The delivery's receipt shares its number: opened on it, a new receipt of that delivery starts.
    auto receipt = open(SalesReceipt, number);
    ASSERT_NE(receipt->paymentPanel, nullptr);
    ASSERT_EQ(receipt->editState(), orders::OrderEditState::Insert);
    EXPECT_EQ(receipt->dtsMain.fieldByName(QStringLiteral("OrderNo")).asString(), number);
    EXPECT_EQ(receipt->dtsMain.fieldByName(QStringLiteral("CustomerNo")).asString(), QStringLiteral("1"));
    const orders::PaymentPanel &panel = *receipt->paymentPanel;
    EXPECT_EQ(panel.valueText(QStringLiteral("GoodsAmount")), QStringLiteral("100.00"));
    EXPECT_EQ(panel.valueText(QStringLiteral("UnPaidAmount")), QStringLiteral("100.00"));
    EXPECT_FALSE(panel.isShown(QStringLiteral("UnassignedParentPaymentAmount")));

    // First receipt: 40 in cash (account code 1) through the entry line. The line is stamped with who took the
    // money and when.
    ASSERT_EQ(receipt->entryLine->lines().AddItemByCode(QStringLiteral("1"), core::Currency::fromInteger(40)), 1);
    EXPECT_EQ(receipt->dtsDetail.fieldByName(QStringLiteral("PaymentHandlerNo")).asString(), QString::number(employeeNo));
    EXPECT_EQ(receipt->dtsDetail.fieldByName(QStringLiteral("PaymentHandlerName")).asString(), env().employee.name);
    EXPECT_FALSE(receipt->dtsDetail.fieldByName(QStringLiteral("PaymentDate")).isNull());
    EXPECT_EQ(panel.valueText(QStringLiteral("ThisOrderPaymentAmount")), QStringLiteral("40.00"));
    EXPECT_EQ(panel.valueText(QStringLiteral("ReturnAmount")), QStringLiteral("-60.00"));
    {
        ShownMessages shown;
        receipt->btnSaveClick();
        receipt->btnAuditClick();
        ASSERT_TRUE(receipt->orderAudited()) << shown.all().toStdString();
    }
    EXPECT_EQ(receipt->KeyFieldValue, number);
    EXPECT_DOUBLE_EQ(headValue(moduleNo(SalesDelivery), number, QStringLiteral("PaidAmount")).toDouble(), 40.0);
    EXPECT_FALSE(headValue(moduleNo(SalesDelivery), number, QStringLiteral("PaymentFinishFlag")).toBool());

    // Second receipt: a further line of 60 on the unaudited receipt pays the delivery in full.
    receipt->btnUnauditClick();
    receipt->btnEditClick();
    addPayment(*receipt, 60);
    EXPECT_EQ(panel.valueText(QStringLiteral("ThisOrderPaymentAmount")), QStringLiteral("100.00"));
    EXPECT_EQ(panel.valueText(QStringLiteral("ReturnAmount")), QStringLiteral("0.00"));
    {
        ShownMessages shown;
        receipt->btnSaveClick();
        receipt->btnAuditClick();
        ASSERT_TRUE(receipt->orderAudited()) << shown.all().toStdString();
    }
    EXPECT_DOUBLE_EQ(headValue(moduleNo(SalesDelivery), number, QStringLiteral("PaidAmount")).toDouble(), 100.0);
    EXPECT_TRUE(headValue(moduleNo(SalesDelivery), number, QStringLiteral("PaymentFinishFlag")).toBool());

    // 10 more is refused before it reaches the server; the receipt stays as it was.
    receipt->btnUnauditClick();
    receipt->btnEditClick();
    addPayment(*receipt, 10);
    {
        ShownMessages shown;
        receipt->btnSaveClick();
        ASSERT_EQ(shown.texts.size(), 1) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("支付金额：【110.00】"))) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("支付金额 > 商品金额"))) << shown.all().toStdString();
    }
    EXPECT_EQ(receipt->editState(), orders::OrderEditState::Edit);
    receipt->btnCancelClick();
    EXPECT_EQ(receipt->dtsDetail.recordCount(), 2);
    EXPECT_DOUBLE_EQ(headValue(moduleNo(SalesReceipt), number, QStringLiteral("SumAmount")).toDouble(), 100.0);

    // A line set back to 0 no longer names a handler or a date.
    receipt->btnEditClick();
    receipt->dtsDetail.last();
    setColumns(receipt->dtsDetail, {{QStringLiteral("Amount"), V(0.0)}});
    EXPECT_TRUE(receipt->dtsDetail.fieldByName(QStringLiteral("PaymentHandlerNo")).isNull());
    EXPECT_TRUE(receipt->dtsDetail.fieldByName(QStringLiteral("PaymentHandlerName")).isNull());
    EXPECT_TRUE(receipt->dtsDetail.fieldByName(QStringLiteral("PaymentDate")).isNull());
    EXPECT_EQ(panel.valueText(QStringLiteral("ThisOrderPaymentAmount")), QStringLiteral("40.00"));
    receipt->btnCancelClick();
}

// After its audit a paid document shows its payment on the same number (a new one when there is none yet), as
// the shell would open it; a payment, which nothing pays, opens nothing more.
TEST_F(PaymentWindow, AnAuditedDocumentGoesToItsPayment)
{
    QStringList opened;
    environment.setOpenModule([&](const QString &moduleCode, const QString &key) { opened << moduleCode + QLatin1Char(':') + key; });
    const QString number = auditedDelivery(60);
    ASSERT_FALSE(number.isEmpty());
    ASSERT_EQ(opened.size(), 2) << opened.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("frmPurchaseOrderPayment:"))) << opened[0].toStdString();
    EXPECT_EQ(opened[1], SalesReceipt + QLatin1Char(':') + number);

    auto receipt = open(SalesReceipt, number);
    ASSERT_EQ(receipt->editState(), orders::OrderEditState::Insert);
    addPayment(*receipt, 60);
    {
        ShownMessages shown;
        receipt->btnSaveClick();
        receipt->btnAuditClick();
        ASSERT_TRUE(receipt->orderAudited()) << shown.all().toStdString();
    }
    EXPECT_EQ(opened.size(), 2) << opened.join(QLatin1Char(' ')).toStdString();

    // An employee without the right to the receipts is not shown one.
    forms::FormEnvironment withoutReceipts = env();
    withoutReceipts.employee.systemAdministrator = false;
    withoutReceipts.hasModuleRight = [receipts = moduleNo(SalesReceipt)](int module) { return module != receipts; };
    receiveStock(1);
    opened.clear();
    auto delivery = open(withoutReceipts, SalesDelivery, {});
    ASSERT_FALSE(saveNew(*delivery, partyAndWarehouse(QStringLiteral("Customer")), {goods(1, 1, 10)}).isEmpty());
    ShownMessages shown;
    delivery->btnAuditClick();
    ASSERT_TRUE(delivery->orderAudited()) << shown.all().toStdString();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(' ')).toStdString();
}

// Invoice lines are checked at save: a code too short to name bureau, region, year and industry is refused
// before anything is numbered or sent.
TEST_F(PaymentWindow, AnInvoiceWithAMalformedCodeIsNotSaved)
{
    auto invoices = open(QStringLiteral("frmSaleOrderInvoice"));
    const qint64 before = server::ServerGetMaxOrderNo(moduleNo(QStringLiteral("frmSaleOrderInvoice")));
    invoices->NewOrder();
    invoices->btnAddNewRowClick();
    ShownMessages shown;
    // Typed, the code is told wrong but kept, and the line's year and names follow it.
    setColumns(invoices->dtsDetail, {{QStringLiteral("InvoiceCode"), V("1440")}});
    ASSERT_EQ(shown.texts.size(), 1) << shown.all().toStdString();
    EXPECT_TRUE(shown.texts[0].startsWith(QStringLiteral("【发票代码】不正确。"))) << shown.all().toStdString();
    EXPECT_EQ(invoices->dtsDetail.fieldByName(QStringLiteral("InvoiceCode")).asString(), QStringLiteral("1440"));
    EXPECT_EQ(invoices->dtsDetail.fieldByName(QStringLiteral("TaxBureauTypeName")).asString(), QStringLiteral("国家税务局"));
    EXPECT_TRUE(invoices->dtsDetail.fieldByName(QStringLiteral("InvoiceYear")).isNull());
    invoices->dtsDetail.post();
    invoices->btnSaveClick();
    ASSERT_EQ(shown.texts.size(), 2) << shown.all().toStdString();
    EXPECT_TRUE(shown.texts[1].startsWith(QStringLiteral("【发票代码】不正确。"))) << shown.all().toStdString();
    EXPECT_EQ(invoices->editState(), orders::OrderEditState::Insert);
    EXPECT_EQ(server::ServerGetMaxOrderNo(moduleNo(QStringLiteral("frmSaleOrderInvoice"))), before);
}

// The retail sale's pay-now dialog as the cashier uses it: `pay` runs in the dialog once it is up.
class RetailPayment : public PaymentWindow {
protected:
    void SetUp() override
    {
        PaymentWindow::SetUp();
        // The receipt would print itself after its audit.
        core::IniWriteString(env().softwareDataPath + QStringLiteral("UserParameters.ini"), QStringLiteral("frmRetailOrderPayment"),
                             orders::AutoPrintAfterAudited, QStringLiteral("0"));
    }

    void whenPaymentDialogOpens(std::function<void(orders::TfrmBaseOrder &)> pay)
    {
        QTimer::singleShot(0, [pay = std::move(pay)] {
            auto *dialog = qobject_cast<orders::TfrmBaseOrder *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            pay(*dialog);
            if (dialog->isVisible())
                dialog->close();
        });
    }

    QString savedRetailSale(orders::TfrmBaseOrder &sale, double amount)
    {
        receiveStock(1);
        return saveNew(sale, partyAndWarehouse(QStringLiteral("Customer")), {goods(1, 1, amount)});
    }
};

TEST_F(RetailPayment, TheCashierIsGivenChangeAndTheReceiptRecordsWhatWasKept)
{
    auto sale = open(RetailSale);
    const QString number = savedRetailSale(*sale, 87);
    ASSERT_FALSE(number.isEmpty());
    QString changeShown;
    QString panelChange;
    whenPaymentDialogOpens([&](orders::TfrmBaseOrder &payment) {
        EXPECT_EQ(payment.dtsMain.fieldByName(QStringLiteral("OrderNo")).asString(), number);
        ASSERT_TRUE(payment.isEditing()) << payment.objectName().toStdString() << " key " << payment.KeyFieldValue.toStdString()
                                         << " rows " << payment.dtsMain.recordCount();
        // The amount handed over is the cashier's first key.
        EXPECT_EQ(payment.focusWidget(), static_cast<QWidget *>(payment.entryLine->edtQuantity));
        addPayment(payment, 100);
        panelChange = payment.paymentPanel->valueText(QStringLiteral("ReturnAmount"));
        ShownMessages shown;
        payment.btnSaveClick();
        changeShown = shown.all();
        payment.btnAuditClick();   // closes the dialog once audited
    });
    {
        ShownMessages shown;
        sale->btnAuditClick();
    }
    EXPECT_EQ(panelChange, QStringLiteral("13.00"));
    EXPECT_TRUE(changeShown.contains(QStringLiteral("退回金额：【13.00】"))) << changeShown.toStdString();
    EXPECT_TRUE(sale->orderAudited());
    EXPECT_DOUBLE_EQ(headValue(moduleNo(QStringLiteral("frmRetailOrderPayment")), number, QStringLiteral("SumAmount")).toDouble(), 87.0);
    EXPECT_DOUBLE_EQ(headValue(moduleNo(RetailSale), number, QStringLiteral("PaidAmount")).toDouble(), 87.0);
    EXPECT_TRUE(headValue(moduleNo(RetailSale), number, QStringLiteral("PaymentFinishFlag")).toBool());
}

TEST_F(RetailPayment, ASaleLeftUnpaidIsAuditedNoLonger)
{
    auto sale = open(RetailSale);
    ASSERT_FALSE(savedRetailSale(*sale, 20).isEmpty());
    whenPaymentDialogOpens([](orders::TfrmBaseOrder &) {});
    ShownMessages shown;
    sale->btnAuditClick();
    EXPECT_TRUE(shown.all().contains(QStringLiteral("未支付。"))) << shown.all().toStdString();
    EXPECT_FALSE(sale->orderAudited());
    EXPECT_TRUE(sale->btnAudit->isEnabled());
}

// Paying short is refused with the dialog still open on the same payment; the amount due is then taken
// without change.
TEST_F(RetailPayment, PayingShortIsRefusedAndTheExactAmountIsTakenWithoutChange)
{
    auto sale = open(RetailSale);
    const QString number = savedRetailSale(*sale, 87);
    ASSERT_FALSE(number.isEmpty());
    QString shortRefusal;
    QString exactMessages;
    whenPaymentDialogOpens([&](orders::TfrmBaseOrder &payment) {
        addPayment(payment, 50);
        {
            ShownMessages shown;
            payment.btnSaveClick();
            shortRefusal = shown.all();
        }
        EXPECT_TRUE(payment.isEditing());
        setColumns(payment.dtsDetail, cash(87));
        payment.dtsDetail.post();
        EXPECT_EQ(payment.paymentPanel->valueText(QStringLiteral("ReturnAmount")), QStringLiteral("0.00"));
        ShownMessages shown;
        payment.btnSaveClick();
        payment.btnAuditClick();
        exactMessages = shown.all();
    });
    {
        ShownMessages shown;
        sale->btnAuditClick();
    }
    EXPECT_TRUE(shortRefusal.contains(QStringLiteral("<>"))) << shortRefusal.toStdString();
    EXPECT_FALSE(exactMessages.contains(QStringLiteral("退回金额"))) << exactMessages.toStdString();
    EXPECT_TRUE(sale->orderAudited());
    EXPECT_TRUE(headValue(moduleNo(RetailSale), number, QStringLiteral("PaymentFinishFlag")).toBool());
}

// A shop's next sale starts with the first customer of the list and the shop last sold from, and the
// clerk types goods codes at once.
TEST_F(RetailPayment, ANewSaleStartsWithTheFirstCustomerTheLastShopAndTheCodeBox)
{
    auto first = open(RetailSale);
    ASSERT_FALSE(savedRetailSale(*first, 10).isEmpty());
    auto sale = open(RetailSale);
    sale->btnAddClick();
    ASSERT_TRUE(sale->isEditing());
    const core::DataSet *customers = env().caches->GetSyncedBaseDataSet(QStringLiteral("frmCustomer"));
    ASSERT_TRUE(customers && customers->recordCount() > 0);
    EXPECT_EQ(sale->dtsMain.fieldByName(QStringLiteral("CustomerNo")).asString(),
              customers->valueAt(0, customers->fieldByName(QStringLiteral("CustomerNo")).index()).toString());
    EXPECT_FALSE(sale->dtsMain.fieldByName(QStringLiteral("CustomerName")).asString().isEmpty());
    EXPECT_EQ(sale->dtsMain.fieldByName(QStringLiteral("WarehouseNo")).asString(), QStringLiteral("1"));
    QLineEdit *code = sale->entryLine->edtDetailItem;
    QLineEdit *quantity = sale->entryLine->edtQuantity;
    EXPECT_EQ(sale->focusWidget(), static_cast<QWidget *>(code));
    // Shift+Tab goes back to the quantity; its Enter leads on to the code, whose Enter adds the line.
    EXPECT_EQ(code->previousInFocusChain(), static_cast<QWidget *>(quantity));
    quantity->setFocus();
    quantity->setText(QStringLiteral("2"));
    QTest::keyClick(quantity, Qt::Key_Return);
    EXPECT_EQ(sale->focusWidget(), static_cast<QWidget *>(code));
    code->setText(QStringLiteral("J001-BLK-S"));
    QTest::keyClick(code, Qt::Key_Return);
    ASSERT_EQ(sale->dtsDetail.recordCount(), 1);
    EXPECT_DOUBLE_EQ(sale->dtsDetail.fieldByName(QStringLiteral("Quantity")).asFloat(), 2.0);
    EXPECT_TRUE(code->text().isEmpty());
    EXPECT_EQ(sale->focusWidget(), static_cast<QWidget *>(code));
    sale->btnCancelClick();
}

// A purchase order sent from the window to the seller's account set, which links the buyer as its customer.
class SupplyChainSending : public PaymentWindow {
protected:
    // The base-data record `key` of `moduleCode` with `column` := `value`, written as its edit form would.
    static void setRecord(const QString &moduleCode, const QString &keyColumn, const QString &column, const QString &value,
                          const metadata::ModuleStores &modules)
    {
        core::DataSet record;
        const int moduleNo = modules.GetModuleNoByCode(moduleCode);
        ASSERT_TRUE(server::GetModuleData(record, sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::TableData, .moduleNo = moduleNo,
                                                                         .condition = QStringLiteral("a.%1=1").arg(keyColumn)}));
        record.first();
        setColumns(record, {{column, core::Value(value)}});
        record.post();
        ASSERT_EQ(server::ApplyModuleUpdates(record, moduleNo, 1), QString());
    }

    // The connection goes over to the seller's account set, with its administrator logged in.
    static void openSeller(shell::ClientEnvironment &seller, const QTemporaryDir &sellerData)
    {
        ASSERT_EQ(ShellServer::openInEnvironment(seller, SellerAccountSet, sellerData.path()), QString());
        const QString admin = seller.caches().FindBaseDataKeyByCode(QStringLiteral("frmEmployee"), QStringLiteral("admin"));
        ASSERT_EQ(server::ServerEmployeeLogin(admin.toInt(), QString()), QString());
        ASSERT_TRUE(seller.loggedIn(admin.toInt()));
    }

    // The seller's documents that came from this buyer, read in the seller's account set.
    int copiesAtSeller(const QTemporaryDir &sellerData)
    {
        shell::ClientEnvironment seller;
        openSeller(seller, sellerData);
        core::DataSet heads;
        EXPECT_TRUE(server::GetModuleData(
            heads, sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::TableData,
                                          .moduleNo = seller.modules()->GetModuleNoByCode(QStringLiteral("frmCustomerPurchasePlanOrder")),
                                          .condition = QStringLiteral("a.ForeignUserDatabaseName='%1'").arg(AccountSet)}));
        return heads.recordCount();
    }

    void backToBuyer()
    {
        ASSERT_EQ(ShellServer::openInEnvironment(environment, AccountSet, dataDir.path()), QString());
        employeeNo = logIn(QStringLiteral("admin"));
    }
};

TEST_F(SupplyChainSending, AnAuditedPurchaseOrderIsSentOnceTheSupplierNamesItsAccountSetAndTheSellerLinksTheBuyer)
{
    QTemporaryDir sellerData;
    ASSERT_EQ(server->createAccountSet(SellerAccountSet), QString());
    {
        shell::ClientEnvironment seller;
        openSeller(seller, sellerData);
        setRecord(QStringLiteral("frmCustomer"), QStringLiteral("CustomerNo"), QStringLiteral("UserDatabaseName"), AccountSet, *seller.modules());
    }
    backToBuyer();

    // Only the documents of the exchange offer the option; the button waits for the audit.
    EXPECT_EQ(open(RetailSale)->optionsPanel->optionBox(orders::SendOrderInfoAfterAuditedOrUnaudit), nullptr);
    auto plan = open(PurchasePlan);
    ASSERT_NE(plan->optionsPanel->optionBox(orders::SendOrderInfoAfterAuditedOrUnaudit), nullptr);
    ASSERT_NE(plan->btnSendOrder, nullptr);
    const QString number = saveNew(*plan, {{QStringLiteral("SupplierNo"), V(qint64(1))}, {QStringLiteral("SupplierName"), V("demo")}},
                                   {goods(1, 5, 10)});
    ASSERT_FALSE(number.isEmpty());
    EXPECT_FALSE(plan->btnSendOrder->isEnabled());
    // Sending on audit while the supplier names no account set: said when switched on, and the audit waits.
    QCheckBox *sendOnAudit = plan->optionsPanel->optionBox(orders::SendOrderInfoAfterAuditedOrUnaudit);
    {
        ShownMessages shown;
        sendOnAudit->setChecked(true);
        plan->btnAuditClick();
        ASSERT_EQ(shown.texts.size(), 2) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[1].contains(QStringLiteral("请邀请对方注册账套。"))) << shown.all().toStdString();
        EXPECT_FALSE(plan->orderAudited());
        sendOnAudit->setChecked(false);
    }
    {
        ShownMessages shown;
        plan->btnAuditClick();
        ASSERT_TRUE(plan->orderAudited()) << shown.all().toStdString();
    }
    ASSERT_TRUE(plan->btnSendOrder->isEnabled());

    struct Case {
        QString supplierAccountSet;
        QString shown;   // what the user reads first
    };
    const Case cases[] = {
        {QString(), QStringLiteral("请邀请对方注册账套。")},
        {QStringLiteral("nosuch_test"), QStringLiteral("单据信息未能发送给对方。|the partner's account set \"nosuch_test\" does not exist")},
        {SellerAccountSet, QStringLiteral("已经发送单据信息给对方。")},
        {SellerAccountSet, QStringLiteral("已经发送单据信息给对方。")},   // a second send replaces the copy
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.supplierAccountSet.toStdString());
        setRecord(QStringLiteral("frmSupplier"), QStringLiteral("SupplierNo"), QStringLiteral("UserDatabaseName"), c.supplierAccountSet,
                  *env().modules);
        ShownMessages shown;
        plan->btnSendOrderClick();
        ASSERT_EQ(shown.texts.size(), 1) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[0].contains(c.shown)) << shown.all().toStdString();
    }
    EXPECT_EQ(copiesAtSeller(sellerData), 1);
    backToBuyer();
}

// The mapping tables the receiver keeps are base data: each opens in the generic list, and a partner's code or
// name is mapped to an own item through the generic edit form, keyed by partner and own item.
TEST_F(SupplyChainSending, MappingTablesAreKeptInTheGenericBaseDataForms)
{
    struct Case {
        const char *module;
        const char *partner;     // the first key
        const char *own;         // the second key
        const char *partnerValue;
        const char *valueColumn;
    };
    const Case cases[] = {
        {"frmCustomerGoodsMapping", "CustomerNo", "GoodsNo", "T001", "CustomerGoodsMappingCode"},
        {"frmCustomerColorMapping", "CustomerNo", "ColorNo", "红色", "CustomerColorMappingName"},
        {"frmCustomerSizeMapping", "CustomerNo", "SizeNo", "S", "CustomerSizeMappingName"},
        {"frmSupplierGoodsMapping", "SupplierNo", "GoodsNo", "P-77", "SupplierGoodsMappingCode"},
        {"frmSupplierColorMapping", "SupplierNo", "ColorNo", "Red", "SupplierColorMappingName"},
        {"frmSupplierSizeMapping", "SupplierNo", "SizeNo", "Small", "SupplierSizeMappingName"},
        {"frmSupplierMaterialMapping", "SupplierNo", "MaterialNo", "M-1", "SupplierMaterialMappingCode"},
    };
    for (const Case &c : cases) {
        const QString module = QString::fromLatin1(c.module);
        SCOPED_TRACE(c.module);
        masterdata::TfrmBaseData list(env(), module);
        list.InitForm();
        EXPECT_NE(list.dbgDetail->columnSpec(QString::fromUtf8(c.valueColumn)), nullptr);
        const masterdata::EditOutcome outcome = masterdata::OpenBaseDataEdit(
            env(), {module, masterdata::EditMode::AutoSave, {},
                    {{QString::fromLatin1(c.partner), 1}, {QString::fromLatin1(c.own), 2},
                     {QString::fromLatin1(c.valueColumn), QString::fromUtf8(c.partnerValue)}}});
        ASSERT_TRUE(outcome.saved) << outcome.error.toStdString();
        EXPECT_EQ(outcome.keyValue, QStringLiteral("1,2"));
        EXPECT_EQ(environment.caches().GetBaseDataFieldValue(module, outcome.keyValue, QString::fromUtf8(c.valueColumn), true),
                  QString::fromUtf8(c.partnerValue));
    }
}

} // namespace

// The seller's side of the exchange: lines it has not mapped arrive foreign and are mapped in the dialog.
class SupplyChainReceiving : public SupplyChainSending {
protected:
    static inline const QString CustomerPlan = QStringLiteral("frmCustomerPurchasePlanOrder");
    using DialogAnswer = std::function<void(orders::ForeignLineMappingDialog &)>;

    void SetUp() override
    {
        SupplyChainSending::SetUp();
        if (!sellerMade)
            ASSERT_EQ(server->createAccountSet(SellerAccountSet), QString());
        sellerMade = true;
        {
            shell::ClientEnvironment seller;
            openSeller(seller, sellerData);
            setRecord(QStringLiteral("frmCustomer"), QStringLiteral("CustomerNo"), QStringLiteral("UserDatabaseName"), AccountSet, *seller.modules());
        }
        backToBuyer();
        setRecord(QStringLiteral("frmSupplier"), QStringLiteral("SupplierNo"), QStringLiteral("UserDatabaseName"), SellerAccountSet, *env().modules);
    }

    static Columns sku(qint64 goodsNo, qint64 color, qint64 size, double quantity, double price)
    {
        Columns line = goods(goodsNo, quantity, price);
        line[1].second = V(color);
        line[2].second = V(size);
        return line;
    }

    // A purchase plan to supplier 1 saved, audited and sent by the buyer.
    void sendPlan(const QList<Columns> &lines)
    {
        backToBuyer();
        auto plan = open(PurchasePlan);
        ASSERT_FALSE(saveNew(*plan, {{QStringLiteral("SupplierNo"), V(qint64(1))}, {QStringLiteral("SupplierName"), V("demo")}}, lines).isEmpty());
        ShownMessages shown;
        plan->btnAuditClick();
        ASSERT_TRUE(plan->orderAudited()) << shown.all().toStdString();
        plan->btnSendOrderClick();
        ASSERT_TRUE(shown.all().contains(QStringLiteral("已经发送单据信息给对方。"))) << shown.all().toStdString();
    }

    // The seller's window on its newest copy.
    std::unique_ptr<orders::TfrmBaseOrder> openAtSeller(shell::ClientEnvironment &seller)
    {
        openSeller(seller, sellerData);
        auto form = std::make_unique<orders::TfrmBaseOrder>(seller.formEnvironment(), CustomerPlan);
        form->InitForm();
        form->NavigateOrder(4);
        return form;
    }

    // Goods, colour, size and SKU of each line as the server has them ("-" for none).
    static QStringList storedLines(const shell::ClientEnvironment &seller, const QString &orderNo)
    {
        core::DataSet lines;
        EXPECT_TRUE(server::GetModuleData(lines, sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::SqlData,
                                                                        .moduleNo = seller.modules()->GetModuleNoByCode(CustomerPlan), .tableNo = 2,
                                                                        .condition = QStringLiteral(" b.OrderNo=%1").arg(orderNo)}));
        QMap<qint64, QString> bySerialNo;
        for (lines.first(); !lines.eof(); lines.next()) {
            QStringList cells;
            for (const char *column : {"GoodsNo", "ColorNo", "SizeNo", "SKU", "Quantity", "Price"}) {
                const core::Field &field = lines.fieldByName(QString::fromLatin1(column));
                cells << (field.isNull() || field.asString().isEmpty() ? QStringLiteral("-") : field.asString());
            }
            bySerialNo.insert(lines.fieldByName(QStringLiteral("SerialNo")).asLargeInt(), cells.join(QLatin1Char(' ')));
        }
        return bySerialNo.values();
    }

    // Answers the mapping dialogs as they open, in order; an unexpected one is cancelled and counted.
    struct DialogAnswers {
        explicit DialogAnswers(QList<DialogAnswer> answers) : pending(std::move(answers))
        {
            QObject::connect(&poll, &QTimer::timeout, [this] {
                auto *dialog = qobject_cast<orders::ForeignLineMappingDialog *>(QApplication::activeModalWidget());
                if (!dialog || dialog == current)
                    return;
                current = dialog;
                ++opened;
                if (pending.isEmpty())
                    dialog->reject();
                else
                    pending.takeFirst()(*dialog);
                if (dialog->isVisible())
                    dialog->reject();
            });
            poll.start(5);
        }
        QList<DialogAnswer> pending;
        QTimer poll;
        QPointer<orders::ForeignLineMappingDialog> current;   // the next dialog may reuse a closed one's address
        int opened = 0;
    };

    static DialogAnswer choose(qint64 goodsNo, qint64 color, qint64 size)
    {
        return [=](orders::ForeignLineMappingDialog &dialog) {
            dialog.chooseOwnItem(0, goodsNo);
            dialog.chooseOwnItem(1, color);
            dialog.chooseOwnItem(2, size);
            dialog.btnOK->click();
        };
    }

    static int mappingCount(shell::ClientEnvironment &seller, const char *module)
    {
        const core::DataSet *rows = seller.caches().GetSyncedBaseDataSet(QString::fromLatin1(module));
        return rows ? rows->recordCount() : -1;
    }

    static inline bool sellerMade = false;   // once for the suite's server
    QTemporaryDir sellerData;
};

TEST_F(SupplyChainReceiving, ForeignLinesMappedInTheDialogBecomeOwnLinesAndTheNextDocumentArrivesMapped)
{
    // T001 red S twice, J001 black M once; the seller has mapped nothing yet.
    sendPlan({sku(1, 1, 1, 5, 10), sku(2, 2, 2, 3, 12), sku(1, 1, 1, 2, 10)});
    shell::ClientEnvironment seller;
    auto copy = openAtSeller(seller);
    ASSERT_NE(copy->btnMapForeignLines, nullptr);
    const QString orderNo = copy->KeyFieldValue;
    ASSERT_FALSE(orderNo.isEmpty());
    EXPECT_EQ(storedLines(seller, orderNo), (QStringList{QStringLiteral("- - - - 5 10"), QStringLiteral("- - - - 3 12"), QStringLiteral("- - - - 2 10")}));

    {
        // The first line's dialog: J001 has no red S, refused with nothing stored; T001 is taken. The second
        // line's dialog is cancelled; the third line has the first one's values and needs no dialog.
        ShownMessages shown;
        int storedAfterRefusal = -1;
        DialogAnswers answers({[&](orders::ForeignLineMappingDialog &dialog) {
                                   choose(2, 1, 1)(dialog);
                                   EXPECT_TRUE(dialog.isVisible());
                                   storedAfterRefusal = mappingCount(seller, "frmCustomerGoodsMapping") + mappingCount(seller, "frmCustomerColorMapping") +
                                                        mappingCount(seller, "frmCustomerSizeMapping");
                                   choose(1, 1, 1)(dialog);
                               },
                               [](orders::ForeignLineMappingDialog &dialog) { dialog.reject(); }});
        copy->btnMapForeignLinesClick();
        EXPECT_EQ(answers.opened, 2);
        EXPECT_EQ(storedAfterRefusal, 0);
        ASSERT_EQ(shown.texts.size(), 2) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("SKU【J001 直筒牛仔裤, RED 红色, S】不存在。"))) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[1].contains(QStringLiteral("1【数据】: 未建立映射关系。"))) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[1].contains(QStringLiteral("(2): "))) << shown.all().toStdString();
    }
    EXPECT_EQ(storedLines(seller, orderNo),
              (QStringList{QStringLiteral("1 1 1 T001-RED-S 5 10"), QStringLiteral("- - - - 3 12"), QStringLiteral("1 1 1 T001-RED-S 2 10")}));
    EXPECT_EQ(seller.caches().GetBaseDataFieldValue(QStringLiteral("frmCustomerGoodsMapping"), QStringLiteral("1,1"),
                                                    QStringLiteral("CustomerGoodsMappingCode"), true),
              QStringLiteral("T001"));
    EXPECT_EQ(seller.caches().GetBaseDataFieldValue(QStringLiteral("frmCustomerColorMapping"), QStringLiteral("1,1"),
                                                    QStringLiteral("CustomerColorMappingName"), true),
              QStringLiteral("红色"));

    {
        // Saving with the second line still foreign is refused, counted; mapping it lets the save through.
        ShownMessages shown;
        copy->btnEditClick();
        {
            DialogAnswers cancelled({});
            copy->btnSaveClick();
            EXPECT_EQ(cancelled.opened, 1);
        }
        EXPECT_TRUE(copy->isEditing());
        EXPECT_TRUE(shown.all().contains(QStringLiteral("1【数据】: 未建立映射关系。"))) << shown.all().toStdString();
        DialogAnswers answers({choose(2, 2, 2)});
        copy->btnSaveClick();
        EXPECT_FALSE(copy->isEditing()) << shown.all().toStdString();
    }
    EXPECT_EQ(storedLines(seller, orderNo).value(1), QStringLiteral("2 2 2 J001-BLK-M 3 12"));

    // The buyer's next plan of the same items arrives mapped; opening it asks nothing.
    sendPlan({sku(2, 2, 2, 4, 12), sku(1, 1, 1, 1, 10)});
    shell::ClientEnvironment sellerAgain;
    DialogAnswers none({});
    auto next = openAtSeller(sellerAgain);
    EXPECT_NE(next->KeyFieldValue, orderNo);
    EXPECT_EQ(storedLines(sellerAgain, next->KeyFieldValue),
              (QStringList{QStringLiteral("2 2 2 J001-BLK-M 4 12"), QStringLiteral("1 1 1 T001-RED-S 1 10")}));
    EXPECT_EQ(none.opened, 0);
}

// A goods without colours and sizes travels without colour and size names: mapping its code alone makes the line
// the seller's own goods' SKU at colour and size 0.
TEST_F(SupplyChainReceiving, AGoodsWithoutColoursAndSizesIsMappedByItsCodeAlone)
{
    sendPlan({sku(3, 0, 0, 2, 20)});
    shell::ClientEnvironment seller;
    auto copy = openAtSeller(seller);
    const QString orderNo = copy->KeyFieldValue;
    ASSERT_EQ(storedLines(seller, orderNo), QStringList{QStringLiteral("- - - - 2 20")});
    ShownMessages shown;
    DialogAnswers answers({[](orders::ForeignLineMappingDialog &dialog) {
        dialog.chooseOwnItem(0, 3);
        dialog.btnOK->click();
    }});
    copy->btnMapForeignLinesClick();
    EXPECT_EQ(answers.opened, 1);
    EXPECT_EQ(storedLines(seller, orderNo), QStringList{QStringLiteral("3 0 0 A001 2 20")}) << shown.all().toStdString();
}

// Saving a document from a partner remembers the partner's account set on the customer the head names.
TEST_F(SupplyChainReceiving, SavingAForeignDocumentLinksItsCustomerToTheSendersAccountSet)
{
    sendPlan({sku(1, 1, 1, 1, 10)});
    shell::ClientEnvironment seller;
    auto copy = openAtSeller(seller);
    ShownMessages shown;
    copy->btnEditClick();
    seller.caches().FillReferencedFields(copy->dtsMain, copy->MP->ModuleNo, 1, seller.modules()->GetModuleNoByCode(QStringLiteral("frmCustomer")),
                                         QStringLiteral("2"), QStringLiteral("CustomerNo"));
    DialogAnswers answers({choose(1, 1, 1)});
    copy->btnSaveClick();
    ASSERT_FALSE(copy->isEditing()) << shown.all().toStdString();
    EXPECT_EQ(seller.caches().GetBaseDataFieldValue(QStringLiteral("frmCustomer"), QStringLiteral("2"), QStringLiteral("UserDatabaseName"), true)
                  .compare(AccountSet, Qt::CaseInsensitive),
              0);
}

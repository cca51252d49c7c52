// The special report and document windows against a real server in-process with the demo account set:
// a purchase suggestion turned into a purchase-plan document, the statement of financial position laid
// out from posted documents, the salary document's pay formula and the month's figures, and the account
// transfer that refuses a line moving money from an account to itself.
#include "PostedDocumentsFixture.h"

#include "core/DataSet.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "metadata/ModuleStores.h"
#include "orders/OrderOptions.h"
#include "orders/uBaseOrder.h"
#include "reports/SpecialOrders.h"
#include "reports/SpecialReports.h"
#include "reports/StatementOfFinancialPosition.h"
#include "reports/SuggestionReports.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds on PostedDocumentsFixture. Each test gets a form environment whose module opening does
// nothing, and a message responder that records every message it answers.
class SpecialReports : public PostedDocumentsFixture {
protected:
    void SetUp() override
    {
        PostedDocumentsFixture::SetUp();
        // A slash is appended so the data path ends in a separator. The path is set before
        // formEnvironment() is read, so the copy in env is taken with the path already in place.
        environment.setSoftwareDataPath(dataDir.path() + QLatin1Char('/'));
        env = environment.formEnvironment();
        // Any request from a report or document to open another module is swallowed, so no further
        // window appears during a test.
        env.openModule = [](const QString &, const QString &) {};
    }

    // A document window as the user would find it, without options that print, audit or start anew.
    template <typename Form = orders::TfrmBaseOrder>
    std::unique_ptr<Form> openDocument(const QString &code)
    {
        // The form is built and initialised before its options are touched. Until InitForm runs,
        // the options panel and its check boxes may not exist.
        auto form = std::make_unique<Form>(env, code);
        form->InitForm();
        // The options panel may be null. When it exists, every check box under it is unticked,
        // whatever it was set to.
        if (form->optionsPanel)
            for (QCheckBox *option : form->optionsPanel->template findChildren<QCheckBox *>())
                option->setChecked(false);
        return form;
    }

    // A suggestion report on screen whose documents open in `document`.
    void showGenerating(reports::TfrmReportInventoryChangeAndSuggestion &report, std::unique_ptr<orders::TfrmBaseOrder> &document)
    {
        // Captures `document` by reference, so the unique_ptr in the calling test must outlive the
        // report's use of this callback. Opening a second document replaces and destroys the
        // first. The report receives a raw pointer owned by the test.
        report.openDocument = [this, &document](const QString &code) {
            document = openDocument(code);
            return document.get();
        };
        report.show();
        // Lets the event loop handle the show and the first layout before the test clicks
        // anything.
        QTest::qWait(100);
    }

    static void setSearchValue(QWidget &form, const QString &controlName, const QString &value, const QString &key = {})
    {
        auto *control = form.findChild<QWidget *>(controlName);
        // An ASSERT inside a helper returns only from the helper. The test goes on afterwards,
        // with the failure recorded.
        ASSERT_NE(control, nullptr) << controlName.toStdString();
        // The value is set through the field-control interface. Pop-up edits also take the key,
        // which defaults to empty and so clears any earlier key.
        forms::AsFieldControl(control)->setValue(value);
        if (auto *popUp = qobject_cast<forms::PopUpEdit *>(control))
            popUp->setKey(key);
    }

    // Reads the given field of the current record as a double. Callers position the record with
    // locate first.
    static double number(const core::DataSet &rows, const QString &field) { return rows.fieldByName(field).value().toDouble(); }

    QStringList messages;
    // Title and detail are joined and recorded for each message. Every request is answered with
    // ok, so questions go ahead as if the user agreed.
    forms::ScopedMessageResponder answerYes{[this](const forms::MessageRequest &request) {
        messages << request.title + request.detail;
        return forms::MessageAnswer{.ok = true};
    }};
};

TEST_F(SpecialReports, APurchaseSuggestionBecomesAPurchasePlanDocumentWithTheSuggestedQuantities)
{
    // Warehouse 1: T001-RED-S received 20 and sold 10 in the last days: 1 a day for 10 + 5 days, 10 left -> 5.
    post("frmPurchaseOrder", 7001, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 20, 500), goods(2, 2, 1, 4, 240)});
    // The second line's goods come in and go out 4 each, so they end with no stock from these
    // documents.
    post("frmSaleOrder", 7002, {{"WarehouseNo", qint64(1)}, {"CustomerNo", qint64(1)}}, {goods(1, 1, 1, 10, 590), goods(2, 2, 1, 4, 516)});

    reports::TfrmReportInventoryChangeAndPurchaseSuggestion report(env, QStringLiteral("frmReportInventoryChangeAndPurchaseSuggestion"));
    std::unique_ptr<orders::TfrmBaseOrder> document;
    showGenerating(report, document);
    // Checked before any search, so later counts of `messages` start from an empty list.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();   // no hint for the search on opening
    EXPECT_FALSE(report.btnSelect->isHidden());
    // The select button's label names the purchase order it generates.
    EXPECT_TRUE(report.btnSelect->text().contains(QStringLiteral("采购订单"))) << report.btnSelect->text().toStdString();

    // Without the days nothing is asked of the server, and the user is told what is missing.
    setSearchValue(report, QStringLiteral("dynamicWarehouseName"), QStringLiteral("总仓"), QStringLiteral("1"));
    // Clears the transportation days so the search lacks one of its two day values.
    setSearchValue(report, QStringLiteral("dynamicTransportationDays"), {});
    report.btnSearch->click();
    // Exactly one message is expected. Either day label may be named, depending on which check
    // comes first.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("最近天数")) || messages[0].contains(QStringLiteral("运输天数"))) << messages[0].toStdString();
    // Cleared so the next step's count starts again at zero.
    messages.clear();

    setSearchValue(report, QStringLiteral("dynamicLastDays"), QStringLiteral("10"));
    setSearchValue(report, QStringLiteral("dynamicTransportationDays"), QStringLiteral("5"));
    report.btnSearch->click();
    // A hidden error label means the search ran without a reported error.
    ASSERT_TRUE(report.lblSearchError->isHidden()) << report.lblSearchError->text().toStdString();
    core::DataSet &rows = *report.dtsDetail;
    ASSERT_TRUE(rows.locate(QStringLiteral("SKU"), {core::Value(QStringLiteral("T001-RED-S"))}));
    // 10 sold over 10 days is 1 a day. Covering 10 + 5 days needs 15, and 20 received minus 10
    // sold leaves 10, so 15 - 10 = 5.
    EXPECT_DOUBLE_EQ(number(rows, QStringLiteral("SuggestionQuantity")), 5);

    // Nothing ticked: nothing generated.
    report.btnSelect->click();
    // With no line ticked, openDocument is never called and `document` stays null.
    EXPECT_EQ(document, nullptr);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("您未勾选商品"))) << messages[0].toStdString();
    messages.clear();

    // Tick T001-RED-S and J001 (red, S), both of supplier 3: one document with both lines.
    for (const char *sku : {"T001-RED-S", "J001-BLU-S"}) {
        // A SKU absent from the result is skipped rather than failing, so the test still checks
        // the line that is present.
        if (!rows.locate(QStringLiteral("SKU"), {core::Value(QString::fromLatin1(sku))}))
            continue;
        rows.edit();
        // Each tick goes through edit, set and post so the record's change is written back into
        // the data set.
        rows.fieldByName(QStringLiteral("CheckedFlag")).setValue(core::Value(true));
        rows.post();
    }
    report.btnSelect->click();
    ASSERT_NE(document, nullptr);
    ASSERT_GE(messages.size(), 2) << messages.join(QLatin1Char('|')).toStdString();
    // The first message announces how many documents will be made. ": 1" shows both ticked lines
    // went into one document.
    EXPECT_TRUE(messages[0].contains(QStringLiteral(": 1"))) << messages[0].toStdString();   // one document to come
    EXPECT_TRUE(messages.last().contains(QStringLiteral("已经生成单据"))) << messages.last().toStdString();
    // The generated document has been saved: it is out of edit mode and carries a key.
    ASSERT_FALSE(document->isEditing());
    ASSERT_FALSE(document->KeyFieldValue.isEmpty());

    // What the server keeps: supplier, the remark naming the report, and the suggested quantities.
    const int planModule = moduleNo("frmPurchasePlanOrder");
    core::DataSet head, lines;
    // The condition is the order-number column joined with the document's key.
    ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = planModule, .tableNo = 1, .condition = QStringLiteral("a.OrderNo=") + document->KeyFieldValue}));
    ASSERT_EQ(head.recordCount(), 1);
    EXPECT_EQ(head.fieldByName(QStringLiteral("SupplierNo")).value().toInt64(), 3);
    if (head.findField(QStringLiteral("WarehouseNo")))   // a purchase plan of this account set may have no warehouse
        EXPECT_EQ(head.fieldByName(QStringLiteral("WarehouseNo")).value().toInt64(), 1);
    // The remark on the head contains the report window's title.
    EXPECT_TRUE(head.fieldByName(QStringLiteral("Remark")).asString().contains(report.windowTitle())) << head.fieldByName(QStringLiteral("Remark")).asString().toStdString();
    ASSERT_TRUE(server::GetModuleData(lines, {.moduleNo = planModule, .tableNo = 2, .condition = QStringLiteral("b.OrderNo=") + document->KeyFieldValue}));
    // The line is found by goods, colour and size 1, 1, 1, the same as the first purchase and sale
    // lines above.
    ASSERT_TRUE(lines.locate(QStringLiteral("GoodsNo;ColorNo;SizeNo"), {core::Value(qint64(1)), core::Value(qint64(1)), core::Value(qint64(1))}));
    EXPECT_DOUBLE_EQ(number(lines, QStringLiteral("Quantity")), 5);
}

TEST_F(SpecialReports, AnAllocationSuggestionBecomesATransferFromTheSupplyingWarehouseToTheShop)
{
    // Shop 2: T001-RED-S received 20 and sold 10 in the last days -> 5 to move in from the main warehouse.
    post("frmPurchaseOrder", 7201, {{"WarehouseNo", qint64(2)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 20, 500)});
    post("frmSaleOrder", 7202, {{"WarehouseNo", qint64(2)}, {"CustomerNo", qint64(1)}}, {goods(1, 1, 1, 10, 590)});

    reports::TfrmReportInventoryChangeAndAllocationSuggestion report(env, QStringLiteral("frmReportInventoryChangeAndAllocationSuggestion"));
    std::unique_ptr<orders::TfrmBaseOrder> document;
    showGenerating(report, document);
    // The search runs before any supplying warehouse is filled in. It should produce a single
    // message that asks for a value.
    report.btnSearch->click();   // no supplying warehouse yet
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("请填写"))) << messages[0].toStdString();
    messages.clear();

    // The supplying warehouse is set with key 1.
    setSearchValue(report, QStringLiteral("dynamicOffWarehouseName"), QStringLiteral("主仓库"), QStringLiteral("1"));
    setSearchValue(report, QStringLiteral("dynamicLastDays"), QStringLiteral("10"));
    setSearchValue(report, QStringLiteral("dynamicTransportationDays"), QStringLiteral("5"));
    report.btnSearch->click();
    ASSERT_TRUE(report.lblSearchError->isHidden()) << report.lblSearchError->text().toStdString();
    core::DataSet &rows = *report.dtsDetail;
    // Looked up by warehouse as well as SKU, so the row for shop 2 is the one checked.
    ASSERT_TRUE(rows.locate(QStringLiteral("SKU;WarehouseNo"), {core::Value(QStringLiteral("T001-RED-S")), core::Value(qint64(2))}));
    EXPECT_DOUBLE_EQ(number(rows, QStringLiteral("SuggestionQuantity")), 5);
    rows.edit();
    rows.fieldByName(QStringLiteral("CheckedFlag")).setValue(core::Value(true));
    rows.post();
    report.btnSelect->click();
    ASSERT_NE(document, nullptr);
    ASSERT_FALSE(document->KeyFieldValue.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    const int transferModule = moduleNo("frmAllocateOutOrder");
    core::DataSet head, lines;
    ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = transferModule, .tableNo = 1, .condition = QStringLiteral("a.OrderNo=") + document->KeyFieldValue}));
    ASSERT_EQ(head.recordCount(), 1);
    // The transfer leaves warehouse 1, the supplying one.
    EXPECT_EQ(head.fieldByName(QStringLiteral("WarehouseNo")).value().toInt64(), 1);
    // The transfer arrives at warehouse 2, the shop.
    EXPECT_EQ(head.fieldByName(QStringLiteral("InWarehouseNo")).value().toInt64(), 2);
    ASSERT_TRUE(server::GetModuleData(lines, {.moduleNo = transferModule, .tableNo = 2, .condition = QStringLiteral("b.OrderNo=") + document->KeyFieldValue}));
    ASSERT_EQ(lines.recordCount(), 1);
    // The quantity moved is the suggested 5: 1 a day over 10 + 5 days is 15, less 10 left in
    // stock.
    EXPECT_DOUBLE_EQ(number(lines, QStringLiteral("Quantity")), 5);
}

TEST_F(SpecialReports, TheStatementOfFinancialPositionLaysOutPostedFiguresAndBalances)
{
    // Goods received for 500 (owed to the supplier), goods delivered for 320 (owed by the customer).
    post("frmPurchaseOrder", 7101, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}, {"SumAmount", 500.0}}, {goods(1, 1, 1, 20, 500)});
    post("frmSaleOrder", 7102, {{"WarehouseNo", qint64(1)}, {"CustomerNo", qint64(1)}, {"SumAmount", 320.0}}, {goods(1, 1, 1, 4, 320)});

    reports::TfrmReportStatementOfFinancialPosition report(env, QStringLiteral("frmReportStatementOfFinancialPosition"));
    report.show();
    QTest::qWait(100);
    setSearchValue(report, QStringLiteral("dynamicOrderDate"), QStringLiteral("2026-01-01"));
    // The period ends today, taken from the clock when the test runs.
    setSearchValue(report, QStringLiteral("dynamicOrderDate_2"), QDate::currentDate().toString(Qt::ISODate));
    report.btnSearch->click();
    ASSERT_TRUE(report.lblSearchError->isHidden()) << report.lblSearchError->text().toStdString();
    core::DataSet &rows = *report.dtsDetail;
    // The layout's row count is checked as a whole before any single item is looked up.
    ASSERT_EQ(rows.recordCount(), 44);

    // Locates the row whose Code column on the given side, Asset or Debt, matches. It returns
    // beginning, period and ending amounts in that order. Because EXPECT is used, a failed lookup
    // still reads whatever record is current.
    const auto half = [&](const char *side, const QString &code) {
        EXPECT_TRUE(rows.locate(QString::fromLatin1(side) + QStringLiteral("Code"), {core::Value(code)})) << side << " " << code.toStdString();
        return std::array{number(rows, QString::fromLatin1(side) + QStringLiteral("BeginningAmount")),
                          number(rows, QString::fromLatin1(side) + QStringLiteral("Amount")),
                          number(rows, QString::fromLatin1(side) + QStringLiteral("EndingAmount"))};
    };
    // Nothing existed before, so the receivable runs 0, then 320 in the period, then 320 at the
    // end.
    EXPECT_EQ(half("Asset", QStringLiteral("ReceivableAmount")), (std::array{0.0, 320.0, 320.0}));
    // Item names carry the report's indent prefix in front of the label.
    EXPECT_EQ(rows.fieldByName(QStringLiteral("AssetName")).asString(), report.strIndent + QStringLiteral("应收账款"));
    EXPECT_EQ(half("Debt", QStringLiteral("PayableAmount")), (std::array{0.0, 500.0, 500.0}));
    const auto assets = half("Asset", reports::StatementTotalCode);
    const auto liabilities = half("Debt", reports::StatementTotalCode);
    // Only the 500 owed to the supplier makes up the liabilities at the end.
    EXPECT_DOUBLE_EQ(liabilities[2], 500);
    const auto profit = half("Debt", reports::UndistributedProfitCode);
    // Undistributed profit is what balances the sides: assets less liabilities at the end.
    EXPECT_DOUBLE_EQ(profit[2], assets[2] - liabilities[2]);
    const auto grand = half("Debt", reports::StatementGrandTotalCode);
    // The grand total on the debt side equals the asset total in each of the three columns.
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(grand[i], assets[i]) << i;
    // Headers and items without a figure stay empty.
    ASSERT_TRUE(rows.locate(QStringLiteral("AssetName"), {core::Value(QStringLiteral("流动资产"))}));
    // Empty cells are null, not zero, so "no figure" stays distinct from a figure of 0.
    EXPECT_TRUE(rows.fieldByName(QStringLiteral("AssetEndingAmount")).isNull());
}

TEST_F(SpecialReports, TheSalaryDocumentComputesThePayAndTakesTheMonthsFiguresFromTheServer)
{
    // The salary window is opened through the helper so its own form type is built.
    auto form = openDocument<reports::TfrmEmployeeSalaryOrder>(QStringLiteral("frmEmployeeSalaryOrder"));
    const metadata::TModuleClass &module = *form->MP;
    // Starting a new document must leave the form in edit mode before lines are typed.
    form->btnAddClick();
    ASSERT_TRUE(form->isEditing());
    // New listed every employee; this case types its own line.
    form->btnDeleteAllRowClick();
    const QDate month = QDate::currentDate();
    form->dtsMain.fieldByName(QStringLiteral("BusinessYear")).setValue(core::Value(qint64(month.year())));
    // Year and month come from today's date. The reload later fetches this month's figures.
    form->dtsMain.fieldByName(QStringLiteral("BusinessMonth")).setValue(core::Value(qint64(month.month())));

    // The pay formula as the user types a line.
    core::DataSet &lines = form->dtsDetail;
    form->btnAddNewRowClick();
    lines.fieldByName(QStringLiteral("EmployeeNo")).setValue(core::Value(qint64(2)));
    // Each row sets one field and gives the expected pre-tax, tax and paid amounts afterwards.
    // Pre-tax is basic minus insurance plus bonus minus deduction. Tax is pre-tax times rate /
    // 100, and paid is pre-tax minus tax. For example, at the last row 5000 - 500 + 1000 - 100 =
    // 5400, tax 540, paid 4860.
    const struct {
        const char *field;
        double value, preTax, tax, paid;
    } typed[] = {{"BasicSalaryAmount", 5000, 5000, 0, 5000},
                 {"SocialInsuranceAmount", 500, 4500, 0, 4500},
                 {"TaxRate", 10, 4500, 450, 4050},
                 {"BonusAmount", 1000, 5500, 550, 4950},
                 {"DeductionAmount", 100, 5400, 540, 4860}};
    for (const auto &t : typed) {
        lines.fieldByName(QString::fromLatin1(t.field)).setValue(core::Value(t.value));
        // The three result fields are named by the module's metadata. They are checked after every
        // single field change, so each change recalculates at once.
        EXPECT_DOUBLE_EQ(number(lines, module.PreTaxAmountField), t.preTax) << t.field;
        EXPECT_DOUBLE_EQ(number(lines, module.TaxAmountField), t.tax) << t.field;
        EXPECT_DOUBLE_EQ(number(lines, module.AccountPaymentAmountField), t.paid) << t.field;
    }
    // The typed line is posted before the reload so its bonus, deduction and rate are part of the
    // data set.
    lines.post();

    // Reloading takes the employee's figures of the month from the server; the pay follows.
    core::DataSet expected;
    // The employee's own record gives the basic salary the reload should bring in.
    ASSERT_TRUE(server::GetModuleData(expected, {.moduleNo = moduleNo("frmEmployee"), .tableNo = 1, .condition = QStringLiteral("a.EmployeeNo=2")}));
    const double basic = number(expected, QStringLiteral("BasicSalaryAmount"));
    form->btnReloadDetailClick();
    ASSERT_TRUE(lines.locate(QStringLiteral("EmployeeNo"), {core::Value(qint64(2))}));
    EXPECT_DOUBLE_EQ(number(lines, QStringLiteral("BasicSalaryAmount")), basic);
    const double insurance = number(lines, QStringLiteral("SocialInsuranceAmount")) + number(lines, QStringLiteral("PublicAccumulationFundAmount"));
    // The reload brings in sales wage, insurance and fund from the server. The 1000 bonus and 100
    // deduction typed earlier survive it.
    const double preTax = basic + number(lines, QStringLiteral("SaleWageAmount")) - insurance + 1000 - 100;
    EXPECT_DOUBLE_EQ(number(lines, module.PreTaxAmountField), preTax);
    // The 10 percent rate typed earlier still applies after the reload.
    EXPECT_DOUBLE_EQ(number(lines, module.AccountPaymentAmountField), preTax - preTax * 10 / 100);
}

TEST_F(SpecialReports, TheAccountTransferRefusesALineFromAnAccountToItself)
{
    auto form = openDocument<reports::TfrmTransferAccountOrder>(QStringLiteral("frmTransferAccountOrder"));
    const metadata::TModuleClass &module = *form->MP;
    form->btnAddClick();
    form->btnAddNewRowClick();
    core::DataSet &lines = form->dtsDetail;
    // Both accounts are set to 1, so money would move from an account to itself.
    lines.fieldByName(module.AccountNoField).setValue(core::Value(qint64(1)));
    lines.fieldByName(module.ToAccountNoField).setValue(core::Value(qint64(1)));
    lines.fieldByName(module.AccountPaymentAmountField).setValue(core::Value(100.0));
    lines.post();
    // The save is refused. One message names the rule, the form stays in edit mode and no key is
    // assigned.
    form->btnSaveClick();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("不允许两者相同"))) << messages[0].toStdString();
    EXPECT_TRUE(form->isEditing());
    EXPECT_TRUE(form->KeyFieldValue.isEmpty());

    lines.edit();
    // With the destination changed to account 2, the pre-save check returns an empty string,
    // meaning nothing to complain about.
    lines.fieldByName(module.ToAccountNoField).setValue(core::Value(qint64(2)));
    lines.post();
    EXPECT_EQ(form->CheckBeforeSaveOrder(), QString());
}

} // namespace

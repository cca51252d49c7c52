// The order window against a real server in-process with the demo account set: the save sequence, a purchase
// receipt through its life by the window's own buttons, the server's refusals as the user sees them,
// navigation with the audit filter, and copy and paste of documents.
#include "QtTestApp.h"
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "forms/BaseDataPicker.h"
#include "forms/MessageDialog.h"
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "metadata/uModuleFunctions.h"
#include "orders/OrderLineEntry.h"
#include "orders/OrderOptions.h"
#include "orders/uBaseOrder.h"
#include "reports/BaseMap.h"
#include "server/BaseDataCaches.h"
#include "server/InterfaceHints.h"
#include "server/MessageSink.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "shell/ClientEnvironment.h"
#include "shell/FormRegistry.h"
#include "shell/MainWindow.h"
#include "shell/StartUp.h"
#include "shell/SystemDataCache.h"
#include "sql/ReportQuery.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "OrderWindowFixture.h"

namespace {

using namespace orderwindowtest;

// A window whose save checks say what ran, and may refuse.
class RecordingOrder final : public orders::TfrmBaseOrder {
public:
    using TfrmBaseOrder::TfrmBaseOrder;
    // Names of the save steps, appended by step() in the order the base window calls them.
    QStringList ran;
    // Name of the one step that answers with a refusal. A test sets it after fillNew.
    QString refuseAt;
    // Each override runs the base step first, so the base step's work still happens. Only its
    // returned text is swapped when that step is the one set to refuse.
    QString CheckBeforeSaveOrder() override { return step(QStringLiteral("CheckBeforeSaveOrder"), TfrmBaseOrder::CheckBeforeSaveOrder()); }
    QString CheckOrderSpecial() override { return step(QStringLiteral("CheckOrderSpecial"), TfrmBaseOrder::CheckOrderSpecial()); }
    QString SaveOrder() override { return step(QStringLiteral("SaveOrder"), TfrmBaseOrder::SaveOrder()); }
    QString AfterSaveOrder() override { return step(QStringLiteral("AfterSaveOrder"), TfrmBaseOrder::AfterSaveOrder()); }

private:
    // Records the step, then returns either "refused at <step>" or the base result. The assertions
    // show that a returned refusal stops the save and is shown to the user.
    QString step(const QString &name, const QString &result)
    {
        ran << name;
        return name == refuseAt ? QStringLiteral("refused at ") + name : result;
    }
};

TEST_F(OrderWindow, SaveChecksRunInTheirOrderAndTheFirstRefusalStopsTheSave)
{
    const qint64 before = server::ServerGetMaxOrderNo(env().modules->GetModuleNoByCode(PurchaseReceipt));
    struct Case {
        QString refuseAt;
        QStringList ran;
    };
    // Refusing at a step means only the steps up to it ran. For example, refusing at
    // CheckOrderSpecial gives [CheckBeforeSaveOrder, CheckOrderSpecial], and SaveOrder is never
    // called.
    const Case cases[] = {
        {QStringLiteral("CheckBeforeSaveOrder"), {QStringLiteral("CheckBeforeSaveOrder")}},
        {QStringLiteral("CheckOrderSpecial"), {QStringLiteral("CheckBeforeSaveOrder"), QStringLiteral("CheckOrderSpecial")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refuseAt.toStdString());
        // Made inside the loop, so each case captures only its own messages.
        ShownMessages shown;
        auto form = open<RecordingOrder>(PurchaseReceipt);
        fillNew(*form, {{1, 1, 1, 2, 5}});
        form->refuseAt = c.refuseAt;
        form->btnSaveClick();
        EXPECT_EQ(form->ran, c.ran);
        EXPECT_TRUE(shown.all().contains(QStringLiteral("refused at ") + c.refuseAt)) << shown.all().toStdString();
        // A refused save leaves the window in Insert with its one line kept, so the user can
        // correct it and save again.
        EXPECT_EQ(form->editState(), orders::OrderEditState::Insert);
        EXPECT_EQ(form->dtsDetail.recordCount(), 1);
    }
    // A required head field left empty: the data check inside SaveOrder refuses before any number is taken.
    {
        ShownMessages shown;
        auto form = open<RecordingOrder>(PurchaseReceipt);
        fillNew(*form, {{1, 1, 1, 2, 5}});
        // The head must be put back into edit before its fields can be cleared.
        form->dtsMain.edit();
        form->dtsMain.fieldByName(QStringLiteral("SupplierNo")).clear();
        form->dtsMain.fieldByName(QStringLiteral("SupplierName")).clear();
        form->btnSaveClick();
        // All three steps ran, and AfterSaveOrder did not. The refusal came from the data check
        // inside the base SaveOrder, not from refuseAt.
        EXPECT_EQ(form->ran, (QStringList{QStringLiteral("CheckBeforeSaveOrder"), QStringLiteral("CheckOrderSpecial"),
                                          QStringLiteral("SaveOrder")}));
        EXPECT_TRUE(shown.all().contains(QStringLiteral("此项是必填项。"))) << shown.all().toStdString();
        EXPECT_EQ(form->editState(), orders::OrderEditState::Insert);
        // The number stays empty, because numbering happens after the data check.
        EXPECT_TRUE(form->KeyFieldValue.isEmpty());
    }
    EXPECT_EQ(server::ServerGetMaxOrderNo(env().modules->GetModuleNoByCode(PurchaseReceipt)), before);
}

TEST_F(OrderWindow, PurchaseReceiptIsSavedAuditedAndUnauditedThroughItsButtons)
{
    const double start = stock(1, 1, 2);
    auto form = open(PurchaseReceipt);
    // Two lines for the same SKU at price 10, quantities 7 and 3, so SumQuantity is 10 and the
    // serial numbers run to 2.
    fillNew(*form, {{1, 1, 2, 7, 10}, {1, 1, 2, 3, 10}});
    {
        ShownMessages shown;
        form->btnSaveClick();
        EXPECT_TRUE(shown.texts.isEmpty()) << shown.all().toStdString();
    }
    ASSERT_FALSE(form->KeyFieldValue.isEmpty());
    EXPECT_EQ(form->editState(), orders::OrderEditState::Browse);
    EXPECT_EQ(form->dtsDetail.recordCount(), 2);
    EXPECT_EQ(form->OrderSerialNo, 2);
    EXPECT_DOUBLE_EQ(form->dtsMain.fieldByName(QStringLiteral("SumQuantity")).asFloat(), 10.0);
    EXPECT_TRUE(form->btnAudit->isEnabled());
    EXPECT_FALSE(form->btnUnaudit->isEnabled());
    // Saving alone does not move stock. Only audit does.
    EXPECT_EQ(stock(1, 1, 2), start);

    {
        ShownMessages shown;
        form->btnAuditClick();
        // Audit shows exactly one message: the success text with the stock change of the two lines
        // combined, 7 + 3 = 10.
        ASSERT_EQ(shown.texts.size(), 1) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[0].startsWith(QStringLiteral("审核成功。"))) << shown.all().toStdString();
        EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("【库存数量】+ 10"))) << shown.all().toStdString();
    }
    EXPECT_TRUE(form->orderAudited());
    EXPECT_EQ(form->lblAuditFlagName->text(), QStringLiteral("已审核"));
    EXPECT_FALSE(form->btnEdit->isEnabled());
    EXPECT_FALSE(form->btnDelete->isEnabled());
    EXPECT_TRUE(form->btnUnaudit->isEnabled());
    EXPECT_EQ(stock(1, 1, 2), start + 10);

    {
        ShownMessages shown;
        form->btnUnauditClick();
        // Unaudit succeeds silently. It puts the stock back and relabels the audit date.
        EXPECT_TRUE(shown.texts.isEmpty()) << shown.all().toStdString();
    }
    EXPECT_FALSE(form->orderAudited());
    EXPECT_EQ(form->lblAuditDate->text(), QStringLiteral("反审核日期"));
    EXPECT_EQ(stock(1, 1, 2), start);

    // Edited and saved again: the same number, the changed line sent alone.
    const QString number = form->KeyFieldValue;
    // In the edit, the first line goes from 7 to 4. The head sum is recomputed to 4 + 3 = 7 under
    // the same number.
    form->btnEditClick();
    form->dtsDetail.first();
    form->dtsDetail.edit();
    form->dtsDetail.fieldByName(QStringLiteral("Quantity")).setValue(core::Value(4.0));
    form->btnSaveClick();
    EXPECT_EQ(form->KeyFieldValue, number);
    EXPECT_DOUBLE_EQ(form->dtsMain.fieldByName(QStringLiteral("SumQuantity")).asFloat(), 7.0);

    // Deleted: gone from the server, the window moves on.
    form->btnDeleteClick();
    // After the delete, the window shows another document, and the deleted number no longer exists
    // on the server.
    EXPECT_NE(form->KeyFieldValue, number);
    EXPECT_FALSE(server::ServerExistsOrderNo(env().modules->GetModuleNoByCode(PurchaseReceipt), number.toLongLong()));
}

TEST_F(OrderWindow, StockShortAuditNamesTheAffectedLinesAndChangesNothing)
{
    auto form = open(SalesDelivery);
    // A delivery of 999 units of SKU 1/1/3. The test expects this to exceed the warehouse's stock
    // for that SKU, so the audit is refused.
    fillNew(*form, {{1, 1, 3, 999, 1}});
    form->btnSaveClick();
    ASSERT_FALSE(form->KeyFieldValue.isEmpty());
    ShownMessages shown;
    form->btnAuditClick();
    ASSERT_EQ(shown.texts.size(), 1);
    // The refusal text begins with the server's hint for NoEnoughInventory and names the SKU line.
    // The document stays unaudited, with Audit still enabled.
    EXPECT_TRUE(shown.texts[0].startsWith(server::HintTextOfCode(QStringLiteral("NoEnoughInventory")))) << shown.all().toStdString();
    EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("SKU【"))) << shown.all().toStdString();
    EXPECT_FALSE(form->orderAudited());
    EXPECT_TRUE(form->btnAudit->isEnabled());
}

// The shell's "open this module at this document" path (drill-down, badges): the docked window opens at the
// number it is asked for; open and not being edited, it turns to another number; being edited, it keeps its work.
TEST_F(OrderWindow, ModuleTabOpensAtTheDocumentAskedFor)
{
    // Two saved receipts, so the docked window has two numbers to switch between.
    auto form = open(PurchaseReceipt);
    QStringList numbers;
    for (int i = 0; i < 2; ++i) {
        fillNew(*form, {{1, 2, 1, double(i + 1), 1}});
        form->btnSaveClick();
        numbers << form->KeyFieldValue;
    }
    ASSERT_EQ(numbers.size(), 2);
    // The shell's own environment and metadata, as after the start-up.
    ASSERT_EQ(ShellServer::openInEnvironment(shell::TheClientEnvironment(), AccountSet, dataDir.path()), QString());
    // These steps follow the shell start-up order: system data, module metadata and stores, login,
    // then form classes. Without them OpenModuleTabWithOrder could not create the docked window.
    const shell::SystemDataLoadResult data = shell::LoadSystemData(dataDir.path(), true, shell::ServerSystemDataFetch());
    metadata::SystemDataSets sets;
    ASSERT_TRUE(shell::SystemDataSetsFromPackets(data.packets, sets).isEmpty());
    metadata::LoadModuleData(sets, &sql::ComposeBuiltInReports);
    shell::UseModuleStores(metadata::CurrentModuleStoresShared());
    ASSERT_TRUE(shell::TheClientEnvironment().loggedIn(logIn(QStringLiteral("admin"))));
    shell::RegisterFormClasses();
    shell::TfrmMain main;
    main.show();
    // Polls events in 50 ms slices for up to 3 s, because the docked window loads its order only
    // after it is shown. It returns whatever number is displayed, so a timeout reports the actual
    // text.
    const auto shownNumber = [](orders::TfrmBaseOrder *window, const QString &number) {
        QElapsedTimer waited;   // a docked window opens its order once it has been shown
        waited.start();
        while (window->edtOrderNo->text() != number && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return window->edtOrderNo->text();
    };

    ASSERT_TRUE(shell::OpenModuleTabWithOrder(PurchaseReceipt, numbers[0]));
    auto *docked = qobject_cast<orders::TfrmBaseOrder *>(shell::FindOpenForm(PurchaseReceipt));
    ASSERT_NE(docked, nullptr);
    EXPECT_EQ(shownNumber(docked, numbers[0]), numbers[0]);
    // The window is already open and browsing, so the second request switches it at once, with no
    // wait.
    ASSERT_TRUE(shell::OpenModuleTabWithOrder(PurchaseReceipt, numbers[1]));
    EXPECT_EQ(docked->edtOrderNo->text(), numbers[1]);

    docked->btnEditClick();
    ASSERT_EQ(docked->editState(), orders::OrderEditState::Edit);
    // While the window is being edited, the request is still accepted, but the window keeps its
    // document and its Edit state.
    ASSERT_TRUE(shell::OpenModuleTabWithOrder(PurchaseReceipt, numbers[0]));
    EXPECT_EQ(docked->edtOrderNo->text(), numbers[1]);
    EXPECT_EQ(docked->editState(), orders::OrderEditState::Edit);
    // Cancel returns to the document that was being edited, not to the one asked for meanwhile.
    docked->btnCancelClick();
    EXPECT_EQ(docked->edtOrderNo->text(), numbers[1]);
    EXPECT_EQ(docked->KeyFieldValue, numbers[1]);
}

TEST_F(OrderWindow, NavigationFollowsTheAuditFilter)
{
    auto form = open(PurchaseReceipt);
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        fillNew(*form, {{1, 2, 1, double(i + 1), 1}});
        form->btnSaveClick();
        numbers << form->KeyFieldValue;
    }
    ASSERT_EQ(numbers.size(), 3);
    // The middle of the three receipts is audited, so the filters below can be seen to skip it or
    // to keep only it.
    form->OpenOrderNo(numbers[1]);
    {
        ShownMessages shown;
        form->btnAuditClick();
    }
    ASSERT_TRUE(form->orderAudited());

    // The results here show the codes: 3 moves forward, 2 moves back, 4 goes to the last match.
    // From numbers[0], "forward" skips the audited numbers[1].
    form->ComboBoxAuditFlag->setCurrentIndex(1);   // unaudited: the audited one is skipped
    form->OpenOrderNo(numbers[0]);
    form->NavigateOrder(3);
    EXPECT_EQ(form->KeyFieldValue, numbers[2]);
    form->NavigateOrder(2);
    EXPECT_EQ(form->KeyFieldValue, numbers[0]);

    form->ComboBoxAuditFlag->setCurrentIndex(2);   // audited only
    // With only audited documents shown, going to the last lands on numbers[1], the only audited
    // one.
    form->NavigateOrder(4);
    EXPECT_EQ(form->KeyFieldValue, numbers[1]);
    EXPECT_TRUE(form->orderAudited());

    form->ComboBoxAuditFlag->setCurrentIndex(0);   // all
    form->NavigateOrder(4);
    EXPECT_EQ(form->KeyFieldValue, numbers[2]);
    form->NavigateOrder(2);
    EXPECT_EQ(form->KeyFieldValue, numbers[1]);

    // Navigation keeps still while a document is edited; line changes wait for New or Edit.
    form->NavigateOrder(4);
    form->btnEditClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Edit);
    EXPECT_FALSE(form->btnFirstOrder->isEnabled());
    // In Edit, navigation is ignored, and the first-order button is disabled as well.
    form->NavigateOrder(1);
    EXPECT_EQ(form->KeyFieldValue, numbers[2]);
    form->btnCancelClick();
    EXPECT_EQ(form->editState(), orders::OrderEditState::Browse);
    const int lines = form->dtsDetail.recordCount();
    ShownMessages shown;
    // In Browse, adding a row does nothing. Delete row, reached through its handler, refuses with
    // the not-editing message and leaves the line count unchanged.
    form->btnAddNewRowClick();
    form->btnDeleteRow->setEnabled(true);   // as a key press reaching the handler would
    form->btnDeleteRowClick();
    EXPECT_EQ(form->dtsDetail.recordCount(), lines);
    EXPECT_TRUE(shown.all().contains(QStringLiteral("当前不处于编辑模式中。"))) << shown.all().toStdString();
}

TEST_F(OrderWindow, CopiedDocumentPastesItsGoodsLinesIntoAnotherModule)
{
    auto receipt = open(PurchaseReceipt);
    fillNew(*receipt, {{1, 1, 1, 2, 3}, {1, 2, 2, 5, 4}});
    receipt->btnSaveClick();
    ASSERT_FALSE(receipt->KeyFieldValue.isEmpty());
    {
        ShownMessages shown;
        // The copy runs under a responder so that any message it raises cannot open a modal
        // dialog.
        receipt->btnCopyClick();
    }

    auto delivery = open(SalesDelivery);
    delivery->btnAddClick();
    {
        ShownMessages shown;
        // Pasting into a new delivery takes both goods lines and the head's warehouse. The last
        // line keeps its size and quantity, gets a goods name, and gets serial number 2.
        delivery->btnPasteClick();
        EXPECT_TRUE(shown.texts.isEmpty()) << shown.all().toStdString();
    }
    ASSERT_EQ(delivery->dtsDetail.recordCount(), 2);
    EXPECT_EQ(delivery->dtsMain.fieldByName(QStringLiteral("WarehouseNo")).asInteger(), 1);
    delivery->dtsDetail.last();
    EXPECT_EQ(delivery->dtsDetail.fieldByName(QStringLiteral("SizeNo")).asInteger(), 2);
    EXPECT_DOUBLE_EQ(delivery->dtsDetail.fieldByName(QStringLiteral("Quantity")).asFloat(), 5.0);
    EXPECT_FALSE(delivery->dtsDetail.fieldByName(QStringLiteral("GoodsName")).asString().isEmpty());
    EXPECT_EQ(delivery->dtsDetail.fieldByName(QStringLiteral("SerialNo")).asInteger(), 2);

    // A document without goods lines cannot be pasted: said, and the lines stay as they are.
    auto expense = open(QStringLiteral("frmOtherExpenseOrder"));
    expense->btnAddClick();
    expense->btnCopyClick();
    {
        ShownMessages shown;
        delivery->btnPasteClick();
        EXPECT_TRUE(shown.all().contains(QStringLiteral("不能粘贴"))) << shown.all().toStdString();
    }
    EXPECT_EQ(delivery->dtsDetail.recordCount(), 2);
}

} // namespace

namespace {

TEST_F(OrderWindow, EntryLineAddsTypedSkusAndRefusesUnknownCodesWithTheLinesUnchanged)
{
    auto form = open(PurchaseReceipt);
    ASSERT_NE(form->entryLine, nullptr);
    EXPECT_FALSE(form->entryLine->isHidden());
    fillNew(*form, {});
    form->entryLine->edtQuantity->setText(QStringLiteral("3"));
    form->entryLine->edtDetailItem->setText(QStringLiteral("T001-RED-S"));
    // InputDetailItem returns the number of lines added: 1 for a known SKU code, with the typed
    // quantity 3.
    EXPECT_EQ(form->entryLine->InputDetailItem(), 1);
    ASSERT_EQ(form->dtsDetail.recordCount(), 1);
    EXPECT_DOUBLE_EQ(form->dtsDetail.fieldByName(QStringLiteral("Quantity")).asFloat(), 3.0);

    // Nothing found: said, the picker offered (and cancelled here), the lines as they were.
    ShownMessages shown;
    // Swaps the picker for one that returns not-selected, so the unknown code's picker closes with
    // no modal window.
    forms::ScopedBaseDataPickerWindow cancelled(
        [](const forms::FormEnvironment &, const forms::BaseDataPickRequest &, forms::BaseDataPickResult &result) {
            result.IsSelected = false;
        });
    form->entryLine->edtDetailItem->setText(QStringLiteral("NO-SUCH-SKU"));
    // An unknown code adds nothing (0), shows a message and leaves the single line. The document
    // can still be saved, and that line keeps serial number 1.
    EXPECT_EQ(form->entryLine->InputDetailItem(), 0);
    EXPECT_FALSE(shown.texts.isEmpty());
    EXPECT_EQ(form->dtsDetail.recordCount(), 1);
    form->btnSaveClick();
    EXPECT_FALSE(form->KeyFieldValue.isEmpty()) << shown.all().toStdString();
    EXPECT_EQ(form->dtsDetail.fieldByName(QStringLiteral("SerialNo")).asInteger(), 1);
}

} // namespace

namespace {

TEST_F(OrderWindow, MapBadgeCountsTheDocumentsWaitingForAudit)
{
    // Badge counts are read from the server through the environment's synced base-data caches.
    const reports::BadgeCountProvider counts = reports::ServerBadgeCounts(
        [this](const QString &code) { return environment.caches().GetSyncedBaseDataSet(code); }, {});
    const int moduleNo = env().modules->GetModuleNoByCode(PurchaseReceipt);
    const int before = counts(reports::BadgeCountKind::UnauditedOrders, PurchaseReceipt, moduleNo);
    auto form = open(PurchaseReceipt);
    fillNew(*form, {{1, 3, 1, 1, 1}});
    form->btnSaveClick();
    // The saved but unaudited receipt raises the unaudited-orders count by one.
    EXPECT_EQ(counts(reports::BadgeCountKind::UnauditedOrders, PurchaseReceipt, moduleNo), before + 1);
    int refreshedModule = 0;
    // Records which module the window asks to refresh on the map after a change.
    form->refreshMapOfModule = [&](int no) { refreshedModule = no; };
    {
        ShownMessages shown;
        form->btnAuditClick();
    }
    // The audit asks for a map refresh of this module, and the unaudited count drops back to its
    // starting value.
    EXPECT_EQ(refreshedModule, moduleNo);
    EXPECT_EQ(counts(reports::BadgeCountKind::UnauditedOrders, PurchaseReceipt, moduleNo), before);
    // The other badge kinds are only checked to answer with a count of zero or more.
    EXPECT_GE(counts(reports::BadgeCountKind::StockOutOfLimits, QStringLiteral("frmReportInventory"), 0), 0);
    EXPECT_GE(counts(reports::BadgeCountKind::Birthdays, QStringLiteral("frmCustomer"), 0), 0);
}

} // namespace

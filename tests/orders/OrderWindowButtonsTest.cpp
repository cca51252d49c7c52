// The line units behind the order window's own buttons, against the in-process server with the demo account
// set: import from a workbook, the calculate-quantity assistant, the storage-location dialog, the colour/size
// view, the abandon box of an audited parent, the order guide, the order-number picker and the finance notice.
// Modal dialogs are answered as a user would, from the event loop once they are up. With YC_SCREENSHOT_DIR set,
// the colour/size view is saved there as 09-order-size-group.png and the audited sales order with its abandon box
// as 09-order-abandon-box.png.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "forms/BaseDataPicker.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/OrderNoPicker.h"
#include "forms/SmallDialogs.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "orders/CalculateQuantityAssistant.h"
#include "orders/OrderLineEntry.h"
#include "orders/ParentOrders.h"
#include "orders/StorageLocationDialog.h"
#include "orders/uShowGoodsColorSizeQuantity.h"
#include "output/GridExport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

namespace {

using namespace orderwindowtest;

// Drives the order window's buttons end to end through the OrderWindow fixture. Each test opens a
// document with open or withSkus, acts on a button, grid cell or check box, and then checks the
// head dtsMain, the lines dtsDetail, KeyFieldValue and the messages gathered by ShownMessages. A
// modal dialog blocks inside the click that opens it, so WhenShown must be armed before that call;
// its timer then fires inside the dialog's own event loop and answers it. Picker hooks stand in
// for the base-data and order-number pickers while a test runs. One plain test checks
// ColorSizeTable on its own.
const QString SalesOrder = QStringLiteral("frmSalePlanOrder");

// Dereferences the parse result directly, so callers pass only literals that parse; amounts are
// then compared as Currency rather than as doubles.
core::Currency C(const char *text) { return *core::Currency::parse(QString::fromLatin1(text)); }

// Runs `act` on the dialog of that class once it is the active modal window (given up after two seconds).
template <typename Dialog>
void WhenShown(std::function<void(Dialog &)> act)
{
    // The timer has no parent. It stops and deletes itself through deleteLater, either on the tick
    // that finds the dialog or on the 200th miss, which at 10 ms a tick is about 200 × 10 ms = 2
    // s.
    auto *timer = new QTimer;
    // Shared so that every tick of the copied lambda counts against the same total.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        // Only the active modal widget is inspected, and qobject_cast yields null for any other
        // class, so a different dialog on top keeps the timer polling.
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 200)
            return;
        timer->stop();
        timer->deleteLater();
        // When the two seconds run out without a match, act is skipped and the timer is gone.
        if (dialog)
            act(*dialog);
    });
    // Started before the caller's click. The 10 ms ticks run inside the modal dialog's nested
    // event loop, which is how the callback can answer a dialog that is blocking the click.
    timer->start(10);
}

// Adds two helpers to the window fixture: one builds a new document line by line through the entry
// line, and the other reads a cell from the line with a given SKU.
class OrderWindowButtons : public OrderWindow {
protected:
    // A new document whose lines come from typed SKUs.
    std::unique_ptr<orders::TfrmBaseOrder> withSkus(const QString &moduleCode,
                                                    const QList<std::pair<QString, QString>> &skus)
    {
        auto form = open(moduleCode);
        fillNew(*form, {});
        // Each pair is typed as a user would, quantity first and then the code. InputDetailItem is
        // expected to return 1 for every SKU; a mismatch only marks the test as failed, and the
        // form is still returned.
        for (const auto &[sku, quantity] : skus) {
            form->entryLine->edtQuantity->setText(quantity);
            form->entryLine->edtDetailItem->setText(sku);
            EXPECT_EQ(form->entryLine->InputDetailItem(), 1) << sku.toStdString();
        }
        return form;
    }

    static QString lineText(core::DataSet &lines, const QString &sku, const QString &column)
    {
        // locate moves the current record to the matching SKU. If nothing matches, the expectation
        // fails and the next line reads from whatever record is current.
        EXPECT_TRUE(lines.locate(QStringLiteral("SKU"), {core::Value(sku)})) << sku.toStdString();
        return lines.fieldByName(column).asString();
    }
};

TEST_F(OrderWindowButtons, ImportReadsTheChosenWorkbookIntoTheLines)
{
    const metadata::ModuleStores &stores = *env().modules;
    const int moduleNo = stores.GetModuleNoByCode(SalesDelivery);
    const QList<QStringList> rows = {{"T001-RED-S", "2", "50"}, {"J001-BLK-M", "3", "100"}};
    output::GridData sheet;
    // The Quantity and Price headers are the delivery module's own field captions rather than
    // literal text, so the import can match them to fields.
    for (const QString &caption :
         {QStringLiteral("SKU"), stores.GetModuleFieldCaption(moduleNo, 2, QStringLiteral("Quantity")),
          stores.GetModuleFieldCaption(moduleNo, 2, QStringLiteral("Price"))})
        sheet.columns.append({caption});
    sheet.rowCount = int(rows.size());
    // Captures rows by reference, so sheet must not be used after rows is gone; every cell is the
    // string from the table.
    sheet.value = [&rows](int row, int column) { return core::Value(rows[row][column]); };
    const QString path = dataDir.filePath(QStringLiteral("lines.xlsx"));
    // An empty result is expected; any other text is reported by the assertion.
    ASSERT_EQ(output::WriteGridToXlsx(sheet, path), QString());

    auto form = open(SalesDelivery);
    fillNew(*form, {});
    ASSERT_TRUE(form->btnImport->isEnabled());
    ShownMessages shown;
    // Armed before the click: the file dialog opened by btnImport gets the workbook selected, and
    // accept is invoked as a slot.
    WhenShown<QFileDialog>([&path](QFileDialog &dialog) {
        dialog.selectFile(path);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    form->btnImport->click();
    EXPECT_TRUE(shown.texts.isEmpty()) << shown.all().toStdString();
    ASSERT_EQ(form->dtsDetail.recordCount(), 2);
    // T001-RED-S has quantity 2 and price 50 in the sheet, so its amount is 2 × 50 = 100.
    EXPECT_EQ(lineText(form->dtsDetail, QStringLiteral("T001-RED-S"), QStringLiteral("Amount")).toDouble(), 100.0);
    EXPECT_EQ(lineText(form->dtsDetail, QStringLiteral("J001-BLK-M"), QStringLiteral("Quantity")).toDouble(), 3.0);
    // Saving shows that the imported lines reach the server: a key is assigned and both lines
    // remain.
    form->btnSaveClick();
    EXPECT_FALSE(form->KeyFieldValue.isEmpty()) << shown.all().toStdString();
    EXPECT_EQ(form->dtsDetail.recordCount(), 2);
}

TEST_F(OrderWindowButtons, BadInputIsToldAndLeavesTheDocumentAsItWas)
{
    auto form = withSkus(SalesDelivery, {{QStringLiteral("T001-RED-S"), QStringLiteral("2")}});
    auto expense = open(QStringLiteral("frmOtherExpenseOrder"));   // a document without goods lines
    // The expense document is put into add mode so that its Copy button has something to copy in
    // the paste case.
    expense->btnAddClick();
    // Any base-data picker opened by an unknown code is answered as cancelled, so no case can end
    // in a pick.
    forms::ScopedBaseDataPickerWindow cancelled([](const forms::FormEnvironment &, const forms::BaseDataPickRequest &,
                                                   forms::BaseDataPickResult &result) { result.IsSelected = false; });
    form->dtsMain.post();
    // Returns a closure that types a quantity and a code and submits them. The pointers refer to
    // string literals, which live for the whole run.
    const auto enter = [&form](const char *quantity, const char *code) {
        return [&form, quantity, code] {
            form->entryLine->edtQuantity->setText(QString::fromLatin1(quantity));
            form->entryLine->edtDetailItem->setText(QString::fromLatin1(code));
            form->entryLine->InputDetailItem();
        };
    };
    struct Case {
        const char *what;
        std::function<void()> input;
        QString told;
    };
    // Each case names its input and a fragment that must appear among the messages shown.
    const Case cases[] = {
        {"a code that matches nothing", enter("1", "NO-SUCH-CODE"), QStringLiteral("NO-SUCH-CODE")},
        {"a quantity that is not a number", enter("two", "T001-RED-S"), QStringLiteral("two")},
        {"a price below zero",
         [&form] {
             // Edits the first line's Price directly in the data set; the post must be refused
             // with a message and the line left as it was.
             form->dtsDetail.first();
             form->dtsDetail.edit();
             form->dtsDetail.fieldByName(QStringLiteral("Price")).setValue(core::Value(-5.0));
             form->dtsDetail.post();
         },
         QStringLiteral("价格不允许小于 0。")},
        {"pasting a document of another module",
         [&form, &expense] {
             // Copies a document of the expense module and pastes it into the delivery, which must
             // be refused.
             expense->btnCopyClick();
             form->btnPasteClick();
         },
         QStringLiteral("不能粘贴")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Head and lines are serialised before each case and compared byte for byte afterwards, so
        // any change a refused input leaves behind fails that case.
        const QByteArray head = form->dtsMain.toPacket();
        const QByteArray lines = form->dtsDetail.toPacket();
        ShownMessages shown;
        c.input();
        EXPECT_TRUE(shown.all().contains(c.told)) << shown.all().toStdString();
        EXPECT_EQ(form->dtsMain.toPacket(), head);
        EXPECT_EQ(form->dtsDetail.toPacket(), lines);
    }
    // After all four cases the one line still has the amount it started with: 118 for 2 pieces,
    // that is 59 a piece.
    EXPECT_EQ(form->dtsDetail.fieldByName(QStringLiteral("Amount")).asCurrency(), C("118"));
}

TEST_F(OrderWindowButtons, DoubleClickOnTheQuantityRunsTheAssistantAndItsResultIsTheQuantity)
{
    auto form = withSkus(PurchaseReceipt, {{QStringLiteral("T001-RED-S"), QStringLiteral("1")}});
    // The focus is set on the Quantity column first, because a later step shows that a double
    // click on Price opens no assistant.
    ASSERT_TRUE(form->dbgDetail->focusColumn(QStringLiteral("Quantity")));
    WhenShown<orders::TfrmCalculateQuantityAssistant>([](orders::TfrmCalculateQuantityAssistant &assistant) {
        assistant.rdoOptions[1]->click();   // length x width
        assistant.edtInputs[0]->setText(QStringLiteral("2.5"));
        assistant.edtInputs[1]->setText(QStringLiteral("4"));
        // The OK button is found by its caption; every button whose text starts with OK is
        // clicked.
        for (QPushButton *button : assistant.findChildren<QPushButton *>())
            if (button->text().startsWith(QStringLiteral("OK")))
                button->click();
    });
    // Emitting doubleClicked runs the grid's handler directly. The assistant works out 2.5 × 4 =
    // 10, which replaces the quantity of 1.
    emit form->dbgDetail->doubleClicked(form->dbgDetail->currentIndex());
    EXPECT_EQ(form->dtsDetail.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("10"));
    EXPECT_EQ(form->dtsDetail.fieldByName(QStringLiteral("Amount")).asCurrency(), C("250"));   // 25 a piece

    // Another column, or a document not being edited: no assistant.
    ShownMessages shown;
    // Nothing is armed for this double click, so an assistant opened here would wait with no one
    // to answer it.
    ASSERT_TRUE(form->dbgDetail->focusColumn(QStringLiteral("Price")));
    emit form->dbgDetail->doubleClicked(form->dbgDetail->currentIndex());
    // Once editing is cancelled, the direct call returns false and shows the message checked
    // below.
    form->btnCancelClick();
    EXPECT_FALSE(form->CalculateQuantityOfCurrentLine());
    EXPECT_TRUE(shown.all().contains(QStringLiteral("当前不处于编辑模式中。"))) << shown.all().toStdString();
}

TEST_F(OrderWindowButtons, TheStorageLocationCellOpensItsDialogWhileEditing)
{
    auto form = withSkus(PurchaseReceipt, {{QStringLiteral("T001-WHT-S"), QStringLiteral("5")}});
    // The storage-location column is named by the module property, so the test reads it instead of
    // hard-coding it.
    const QString column = form->MP->StorageLocationCodeQuantityField;
    ASSERT_FALSE(column.isEmpty());
    ASSERT_TRUE(form->dbgDetail->focusColumn(column));
    // A code is entered, added with btnInput and confirmed. The code is lower-case here yet stored
    // upper-case, joined with the line's quantity of 5 as A-03:5.
    WhenShown<orders::TfrmInputStorageLocationCodeQuantity>([](orders::TfrmInputStorageLocationCodeQuantity &dialog) {
        dialog.edtStorageLocationCode->setText(QStringLiteral("a-03"));
        dialog.btnInput->click();
        dialog.btnOK->click();
    });
    // Returns true here while editing, and false in the Browse case below.
    EXPECT_TRUE(form->dbgDetail->pressEditButton());
    EXPECT_EQ(form->dtsDetail.fieldByName(column).asString(), QStringLiteral("A-03:5"));

    // Saved and shown: the button tells that editing comes first and the line keeps its locations.
    form->btnSaveClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Browse);
    ShownMessages shown;
    ASSERT_TRUE(form->dbgDetail->focusColumn(column));
    form->dbgDetail->gridReadOnly = false;   // as a key reaching the handler would
    // Nothing is armed: in Browse the handler must refuse before any dialog opens.
    EXPECT_FALSE(form->dbgDetail->pressEditButton());
    EXPECT_TRUE(shown.all().contains(QStringLiteral("当前不处于编辑模式中。"))) << shown.all().toStdString();
    EXPECT_EQ(form->dtsDetail.fieldByName(column).asString(), QStringLiteral("A-03:5"));
}

TEST_F(OrderWindowButtons, TheColourSizeViewLaysTheGoodsLinesOutByColourAndSize)
{
    // Three T-shirt lines in two colours, plus one jeans line of other goods.
    auto form = withSkus(PurchaseReceipt,
                         {{QStringLiteral("T001-RED-S"), QStringLiteral("2")},
                          {QStringLiteral("T001-RED-M"), QStringLiteral("3")},
                          {QStringLiteral("T001-BLK-S"), QStringLiteral("1")},
                          {QStringLiteral("J001-BLK-M"), QStringLiteral("7")}});
    form->btnSaveClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Browse);
    ASSERT_NE(form->btnColorSizeGroup, nullptr);
    // The current line chooses which goods the view shows; T001-BLK-S makes it the goods T001.
    ASSERT_TRUE(form->dtsDetail.locate(QStringLiteral("SKU"), {core::Value(QStringLiteral("T001-BLK-S"))}));
    QList<QStringList> shownTable;
    QString goodsCode;
    // Copies the view's grid cell by cell, then closes it with reject so that the click returns.
    WhenShown<orders::TfrmShowGoodsColorSizeQuantity>([&](orders::TfrmShowGoodsColorSizeQuantity &view) {
        goodsCode = view.edtGoodsCode->text();
        for (int row = 0; row < view.grdQuantity->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < view.grdQuantity->columnCount(); ++column)
                cells << view.grdQuantity->item(row, column)->text();
            shownTable << cells;
        }
        // The screenshot is taken only when the variable is set and not empty.
        if (const QString dir = qEnvironmentVariable("YC_SCREENSHOT_DIR"); !dir.isEmpty())
            EXPECT_TRUE(view.grab().save(QDir(dir).filePath(QStringLiteral("09-order-size-group.png"))));
        view.reject();
    });
    form->btnColorSizeGroup->click();
    EXPECT_EQ(goodsCode, QStringLiteral("T001"));
    // The size group's order (S, M, L, XL); the jeans of the other line are not the T-shirt's.
    const QList<QStringList> expected = {{"", "S", "M", "L", "XL", "合计"},
                                         {"红色", "2", "3", "", "", "5"},
                                         {"黑色", "1", "", "", "", "1"},
                                         {"合计", "3", "3", "0", "0", "6"}};
    // Row totals are 2 + 3 = 5 and 1; column totals are 3, 3, 0, 0, with 6 overall. A size without
    // a quantity is blank in a colour row but 0 in the total row.
    EXPECT_EQ(shownTable, expected);
}

TEST(ColorSizeTable, ASizeOutsideTheGroupIsAppendedAndALaterRowOverwritesItsCell)
{
    // S and M form the group, so XXL becomes a column after M. The two red S rows do not add up:
    // the later 4.5 replaces 2, giving a red total of 4.5 + 1 = 5.5.
    const QList<QStringList> table =
        orders::ColorSizeTable({QStringLiteral("S"), QStringLiteral("M")},
                               {{QStringLiteral("红色"), QStringLiteral("XXL"), QStringLiteral("1")},
                                {QStringLiteral("红色"), QStringLiteral("S"), QStringLiteral("2")},
                                {QStringLiteral("红色"), QStringLiteral("S"), QStringLiteral("4.5")}});
    const QList<QStringList> expected = {
        {"", "S", "M", "XXL", "合计"}, {"红色", "4.5", "", "1", "5.5"}, {"合计", "4.5", "0", "1", "5.5"}};
    EXPECT_EQ(table, expected);
}

TEST_F(OrderWindowButtons, TheAbandonBoxOfAnAuditedParentStopsItsRestFromLoading)
{
    auto order = open(SalesOrder);
    order->btnAddClick();
    // The head's customer is set directly, because this document is not filled through fillNew.
    order->dtsMain.fieldByName(QStringLiteral("CustomerNo")).setValue(core::Value(qint64(1)));
    order->dtsMain.fieldByName(QStringLiteral("CustomerName")).setValue(core::Value(QStringLiteral("demo")));
    order->entryLine->edtQuantity->setText(QStringLiteral("3"));
    order->entryLine->edtDetailItem->setText(QStringLiteral("J001-BLK-S"));
    ASSERT_EQ(order->entryLine->InputDetailItem(), 1);
    ShownMessages shown;
    order->btnSaveClick();
    // The saved number is kept for the later parent load.
    const QString orderNo = order->KeyFieldValue;
    ASSERT_FALSE(orderNo.isEmpty()) << shown.all().toStdString();

    // The abandon flag's column comes from the module property. Its check box is found by the help
    // keyword it carries, compared without case, and the last match wins.
    const QString column = order->MP->QuantityAbandonFinishFlagField;
    ASSERT_FALSE(column.isEmpty());
    QCheckBox *box = nullptr;
    for (QCheckBox *candidate : order->findChildren<QCheckBox *>())
        if (forms::HelpKeyword(candidate).compare(column, Qt::CaseInsensitive) == 0)
            box = candidate;
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isEnabled());   // not audited yet
    order->btnAuditClick();
    ASSERT_TRUE(order->orderAudited()) << shown.all().toStdString();
    EXPECT_TRUE(box->isEnabled());
    // Only with the variable set: the window is sized, shown and given one round of events so the
    // grab has painted content, then hidden again.
    if (const QString dir = qEnvironmentVariable("YC_SCREENSHOT_DIR"); !dir.isEmpty()) {
        order->FormIsInitialized = true;   // initialised by open()
        order->resize(1100, 560);
        order->show();
        QApplication::processEvents();
        EXPECT_TRUE(order->grab().save(QDir(dir).filePath(QStringLiteral("09-order-abandon-box.png"))));
        order->hide();
    }

    // Clicking sets the flag through the server and reopens the same order, which then also
    // carries the finish flag.
    box->click();
    EXPECT_EQ(order->KeyFieldValue, orderNo);
    EXPECT_TRUE(order->dtsMain.fieldByName(column).asBoolean());   // reopened from the server
    EXPECT_TRUE(box->isChecked());
    EXPECT_TRUE(order->dtsMain.fieldByName(order->MP->QuantityFinishFlagField).asBoolean());

    auto delivery = open(SalesDelivery);
    fillNew(*delivery, {});
    shown.texts.clear();
    // Loading the abandoned order as the parent of a new delivery must fail with a message and add
    // no lines.
    EXPECT_FALSE(orders::LoadParentOrderLines(delivery->lineContext(), *delivery->entryLine, orderNo));
    EXPECT_TRUE(shown.all().contains(QStringLiteral("放弃"))) << shown.all().toStdString();
    EXPECT_EQ(delivery->dtsDetail.recordCount(), 0);

    // The parent now counts as finished: the box stays as it is.
    EXPECT_FALSE(box->isEnabled());
}

TEST_F(OrderWindowButtons, TheNumberBoxPicksAnOrderFromTheReportAndTheGuideStartsFromThere)
{
    auto form = withSkus(PurchaseReceipt, {{QStringLiteral("T001-RED-L"), QStringLiteral("1")}});
    form->btnSaveClick();
    const QString picked = form->KeyFieldValue;
    ASSERT_FALSE(picked.isEmpty());
    QStringList reports;
    // The hook records which report module it was asked for and answers with the saved order as
    // chosen.
    forms::SetReportPickerWindow([&](const forms::FormEnvironment &, const forms::OrderNoPickRequest &request,
                                     forms::OrderNoPickResult &result) {
        reports << request.reportModuleCode;
        result.IsSelected = true;
        result.SelectedOrderNo = picked;
    });
    form->OpenOrderNo(QString());
    // The number box's action is found by object name and triggered; the hook's answer is the
    // order the window then opens.
    form->edtOrderNo->findChild<QAction *>(QStringLiteral("actSelectOrderNo"))->trigger();
    EXPECT_EQ(form->KeyFieldValue, picked);
    // Exactly one report was asked for, that of the module's ReportModuleNo.
    EXPECT_EQ(reports, QStringList{env().modules->GetModuleCodeByNo(form->MP->ReportModuleNo)});

    // The guide, not editing, on the screen: New, this order or an existing one; "existing" picks the order
    // and edits it, then offers the select button for more lines (the goods picker is cancelled here).
    form->FormIsInitialized = true;   // initialised by open()
    form->show();
    form->NavigateOrder(4);
    // NavigateOrder must leave an order in the window before the guide starts.
    ASSERT_FALSE(form->KeyFieldValue.isEmpty());
    QStringList offered;
    // Every caption of the guide's choice dialog is recorded so the count of three can be checked,
    // and the existing-document button is the one clicked.
    WhenShown<forms::TfrmSelectItemButton>([&offered](forms::TfrmSelectItemButton &choice) {
        QPushButton *existing = nullptr;
        for (QPushButton *button : choice.findChildren<QPushButton *>()) {
            offered << button->text();
            if (button->text().contains(QStringLiteral("已存在的单据")))
                existing = button;
        }
        if (existing)
            existing->click();
    });
    QStringList pickers;
    // The goods picker offered after the existing order is taken is cancelled, so the order keeps
    // its single line; its module code is recorded.
    forms::ScopedBaseDataPickerWindow cancelled([&pickers](const forms::FormEnvironment &,
                                                           const forms::BaseDataPickRequest &request,
                                                           forms::BaseDataPickResult &result) {
        pickers << request.moduleCode;
        result.IsSelected = false;
    });
    ShownMessages shown;
    form->btnGuideClick();
    // Reset by hand, because the report hook is set for the whole run and not scoped like the
    // base-data picker.
    forms::SetReportPickerWindow({});
    EXPECT_EQ(offered.size(), 3) << offered.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(form->KeyFieldValue, picked);
    EXPECT_EQ(form->editState(), orders::OrderEditState::Edit);
    EXPECT_EQ(pickers, QStringList{QStringLiteral("frmGoods")});
    EXPECT_EQ(form->dtsDetail.recordCount(), 1);
    form->hide();
}

TEST_F(OrderWindowButtons, AnEmployeeWithoutTheFinanceRightIsToldOnceWhenTheWindowShows)
{
    // A copy of the fixture environment whose employee has neither administrator nor finance
    // rights.
    forms::FormEnvironment clerk = env();
    clerk.employee.systemAdministrator = false;
    clerk.employee.canViewFinanceField = false;
    clerk.employee.name = QStringLiteral("王五");
    const metadata::TModuleClass *module = env().modules->GetModulePropertyByCode(PurchaseReceipt);
    // The notice depends on the module listing finance fields for its lines, so the test requires
    // some.
    ASSERT_FALSE(module->DetailFinanceFieldList.isEmpty());
    ShownMessages shown;
    orders::TfrmBaseOrder form(clerk, PurchaseReceipt);
    // The window is shown, hidden and shown again, with events processed each time. The notice
    // must come on the first show only, so exactly one message is collected.
    form.show();
    QApplication::processEvents();
    form.hide();
    form.show();
    QApplication::processEvents();
    ASSERT_EQ(shown.texts.size(), 1) << shown.all().toStdString();
    // That single message must carry both expected fragments.
    EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("员工【王五】"))) << shown.all().toStdString();
    EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("允许查看财务字段"))) << shown.all().toStdString();
}

}   // namespace

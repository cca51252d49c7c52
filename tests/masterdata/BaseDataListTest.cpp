// The base-data list over a small fixture written in the test (modules, fields and the cached rows): the
// search panel filtering as the user types, the type tree, the picker, the button bar, sorting and import.
#include "QtTestApp.h"
#include "StoreBuilder.h"
#include "TextSheet.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/BaseDataPicker.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "masterdata/SortMarkers.h"
#include "masterdata/uBaseData.h"
#include "metadata/ModuleStores.h"
#include "output/Progress.h"
#include "server/BaseDataCaches.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using masterdata::TfrmBaseData;
using sqltest::StoreBuilder;

namespace {

// The customer module names TypeModuleNo as its ParentModuleNo, and the reference fields below
// point at it through RefModuleNo, so the two modules must agree on these numbers.
constexpr int TypeModuleNo = 10701;
constexpr int CustomerModuleNo = 10702;
// Control type numbers as the fields below use them: Text gives the name search edit, DateText the
// two birth-date edits and PopUpBox the type picker in the search panel.
enum Control { Text = 1, DateText = 3, PopUpBox = 8 };

// Each test gets fresh stores, caches and environment: the constructor writes both modules'
// metadata and fills both caches before any list opens, so a list sees exactly these rows.
class BaseDataList : public ::testing::Test {
protected:
    // Members are initialised in declaration order, and stores is declared before build and
    // caches, which both take it here.
    BaseDataList() : build(stores), caches(stores)
    {
        // Called first, before the metadata is written and before any test makes a widget.
        testApp();
        build.module(TypeModuleNo, QStringLiteral("frmCustomerType"), QStringLiteral("BaseData"), [](auto &m) {
            m.PrimaryKeyField = QStringLiteral("CustomerTypeNo");
            m.FirstPrimaryKeyField = m.PrimaryKeyField;
            m.PrimaryCodeField = QStringLiteral("CustomerTypeCode");
            m.PrimaryNameField = QStringLiteral("CustomerTypeName");
        });
        build.field(TypeModuleNo, 1, QStringLiteral("CustomerTypeCode"));
        build.field(TypeModuleNo, 1, QStringLiteral("CustomerTypeName"));
        // A parent column: the types form a hierarchy.
        build.field(TypeModuleNo, 1, QStringLiteral("ParentName"), [](auto &f) {
            // The type module refers to itself through ParentNo, which declares the hierarchy the
            // type tree shows (type 11 under type 1).
            f.RefModuleNo = TypeModuleNo;
            f.KeyFieldName = QStringLiteral("ParentNo");
        });
        build.module(CustomerModuleNo, QStringLiteral("frmCustomer"), QStringLiteral("BaseData"), [](auto &m) {
            m.PrimaryKeyField = QStringLiteral("CustomerNo");
            m.FirstPrimaryKeyField = m.PrimaryKeyField;
            m.PrimaryCodeField = QStringLiteral("CustomerCode");
            m.PrimaryNameField = QStringLiteral("CustomerName");
            // The parent module is what the list's left-hand type tree is built over; the tree
            // test expects pnlLeft to be shown for this module.
            m.ParentModuleNo = TypeModuleNo;
            m.ParentTableName = QStringLiteral("CustomerType");
            // With systemAdministrator set below, add, edit and delete are enabled unless a test
            // narrows the rights, as the button bar test does.
            m.CanAddMaster = m.CanEditMaster = m.CanDeleteMaster = true;
        });
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerCode"), [](auto &f) {
            f.FieldCaption = QStringLiteral("客户编码");
            // Required: the import test expects a sheet without a 客户编码 column to be refused with a
            // message naming this caption.
            f.RequiredFlag = true;
        });
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerName"), [](auto &f) {
            f.FieldCaption = QStringLiteral("客户名称");
            // Text with the contains operator and SearchFlag gives the search edit
            // dynamicCustomerName, which matches any part of the name: "杭州" keeps two customers.
            f.ControlTypeNo = Text;
            f.OperatorTypeNo = sqltest::OpContains;
            f.SearchFlag = true;
        });
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerTypeName"), [](auto &f) {
            f.FieldCaption = QStringLiteral("客户类型");
            // PopUpBox with the equal operator gives dynamicCustomerTypeName; a picked type keeps
            // only the rows of exactly that type, so type 11 keeps 周敏 and 吴磊.
            f.ControlTypeNo = PopUpBox;
            f.OperatorTypeNo = sqltest::OpEqual;
            f.SearchFlag = true;
            f.RequiredFlag = true;
            // The name is fetched from the type cache by CustomerTypeNo; the rows below store it
            // empty, yet the first test reads 会员 for customer 2, whose type is 11.
            f.RefModuleNo = TypeModuleNo;
            f.KeyFieldName = QStringLiteral("CustomerTypeNo");
            f.OriFieldName = QStringLiteral("CustomerTypeName");
        });
        // Filled from the type cache like the name, but with no caption and no search flag, so no
        // search control appears for it.
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerTypeCode"), [](auto &f) {
            f.RefModuleNo = TypeModuleNo;
            f.KeyFieldName = QStringLiteral("CustomerTypeNo");
            f.OriFieldName = QStringLiteral("CustomerTypeCode");
        });
        build.field(CustomerModuleNo, 1, QStringLiteral("BirthDate"), [](auto &f) {
            f.FieldCaption = QStringLiteral("出生日期");
            // DateText with the between operator gives two edits, dynamicBirthDate for the start
            // and dynamicBirthDate_2 for the end.
            f.ControlTypeNo = DateText;
            f.OperatorTypeNo = sqltest::OpBetween;
            f.SearchFlag = true;
        });
        // No settings, but the picker test shows a record whose StopFlag is true is not offered,
        // while a null one is.
        build.field(CustomerModuleNo, 1, QStringLiteral("StopFlag"));

        // The list windows and the picker reach the stores and caches only through env.
        env.modules = &stores;
        env.caches = &caches;
        env.employee.systemAdministrator = true;

        // The caches hold their rows already; without EditDate they are never asked for again.
        core::DataSet &types = caches.PointToBaseData(QStringLiteral("frmCustomerType"))->dtsDetailSource;
        // Type rows go in out of key order (2, 1, 11); the tree test still shows type 1 before
        // type 2, so the tree does not follow row order.
        types.addField(QStringLiteral("CustomerTypeNo"), core::FieldKind::Integer);
        types.addField(QStringLiteral("CustomerTypeCode"), core::FieldKind::String, 10);
        types.addField(QStringLiteral("CustomerTypeName"), core::FieldKind::WideString, 40);
        types.addField(QStringLiteral("ParentNo"), core::FieldKind::Integer);
        types.createDataSet();
        // Types 2 and 1 have parent 0 and are top level; type 11 has parent 1.
        types.appendRowUnlogged({2, QStringLiteral("2"), QStringLiteral("批发"), 0});
        types.appendRowUnlogged({1, QStringLiteral("1"), QStringLiteral("零售"), 0});
        types.appendRowUnlogged({11, QStringLiteral("11"), QStringLiteral("会员"), 1});

        core::DataSet &customers = caches.PointToBaseData(QStringLiteral("frmCustomer"))->dtsDetailSource;
        customers.addField(QStringLiteral("CustomerNo"), core::FieldKind::Integer);
        customers.addField(QStringLiteral("CustomerCode"), core::FieldKind::String, 20);
        customers.addField(QStringLiteral("CustomerName"), core::FieldKind::WideString, 40);
        customers.addField(QStringLiteral("CustomerTypeNo"), core::FieldKind::Integer);
        // Stored empty in every row below: the list fills both columns from the type cache.
        customers.addField(QStringLiteral("CustomerTypeName"), core::FieldKind::WideString, 40);
        customers.addField(QStringLiteral("CustomerTypeCode"), core::FieldKind::String, 10);
        customers.addField(QStringLiteral("BirthDate"), core::FieldKind::Date);
        customers.addField(QStringLiteral("StopFlag"), core::FieldKind::Boolean);
        customers.createDataSet();
        // The rows serve the filters: two names hold 杭州, two hold 周; birth dates straddle the
        // range test; StopFlag is false, null and true.
        customers.appendRowUnlogged({1, "C1", QStringLiteral("杭州优衣服饰店"), 2, "", "", QDate(1980, 5, 1), false});
        // A null StopFlag: the picker still offers this customer.
        customers.appendRowUnlogged({2, "C2", QStringLiteral("周敏"), 11, "", "", QDate(1990, 2, 28), core::Value()});
        customers.appendRowUnlogged({3, "C3", QStringLiteral("吴磊"), 11, "", "", QDate(1988, 7, 16), true});
        // No birth date: any date range excludes this customer.
        customers.appendRowUnlogged({4, "C4", QStringLiteral("散客"), 1, "", "", core::Value(), false});
        customers.appendRowUnlogged({5, "C5", QStringLiteral("杭州周记"), 1, "", "", QDate(1990, 1, 1), false});
    }

    // A list window shown (the first showing builds it), with every message answered by the test.
    std::unique_ptr<TfrmBaseData> openList()
    {
        // Built over env, so it reads this fixture's stores and caches.
        auto list = std::make_unique<TfrmBaseData>(env, QStringLiteral("frmCustomer"));
        list->show();
        return list;
    }

    // Typing as the user does, character by character (also characters without a key of their own).
    static void typeInto(QWidget *edit, const QString &text)
    {
        // Each character goes as event text with key code 0, so Chinese characters reach the edit;
        // sendEvent delivers before returning, so the filter has run when the loop ends.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
    }

    // Reads CustomerName row by row in the data set's current filter and order, so a comparison
    // checks both which rows remain and their order.
    static QStringList names(const core::DataSet &rows)
    {
        QStringList result;
        const core::Field &name = rows.fieldByName(QStringLiteral("CustomerName"));
        for (int row = 0; row < rows.recordCount(); ++row)
            result << rows.valueAt(row, name.index()).toString();
        return result;
    }

    metadata::ModuleStores stores;
    StoreBuilder build;
    server::BaseDataCaches caches;
    forms::FormEnvironment env;
    QStringList messages;
    // Every message is answered ok, so confirmations go ahead, and its title and detail are
    // recorded for the tests to check.
    forms::ScopedMessageResponder responder{[this](const forms::MessageRequest &r) {
        messages << r.title + QLatin1Char(' ') + r.detail;
        return forms::MessageAnswer{.ok = true, .text = {}, .remember = false};
    }};
};

TEST_F(BaseDataList, FiltersItsRowsAsTheUserTypes)
{
    auto list = openList();
    // All five cached rows, unfiltered, right after opening.
    ASSERT_EQ(list->dtsDetail->recordCount(), 5);
    // The referenced names are filled from the type cache.
    EXPECT_EQ(list->dtsDetail->lookup("CustomerNo", {core::Value(2)}, "CustomerTypeName").toString(), "会员");

    // Search controls are named "dynamic" plus the field name; the end of a between range adds
    // "_2".
    auto *name = list->pnlSearch->findChild<QLineEdit *>("dynamicCustomerName");
    auto *type = list->pnlSearch->findChild<forms::PopUpEdit *>("dynamicCustomerTypeName");
    auto *bornFrom = list->pnlSearch->findChild<QLineEdit *>("dynamicBirthDate");
    auto *bornTo = list->pnlSearch->findChild<QLineEdit *>("dynamicBirthDate_2");
    ASSERT_TRUE(name && type && bornFrom && bornTo);

    // "杭州" keeps 杭州优衣服饰店 and 杭州周记.
    typeInto(name, "杭州");
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"杭州优衣服饰店", "杭州周记"}));
    // The edit still holds 杭州, so the text becomes 杭州周 and only 杭州周记 remains.
    typeInto(name, "周");
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"杭州周记"}));
    name->clear();
    QTest::keyClicks(name, "x");   // a text no record holds: no rows, and no message
    EXPECT_EQ(list->dtsDetail->recordCount(), 0);
    // Backspace empties the edit, the condition drops and all five rows return.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(list->dtsDetail->recordCount(), 5);

    {
        // The type picked in the search panel (the picker stands in for the user and takes "会员").
        forms::ScopedBaseDataPickerWindow picker([this](const forms::FormEnvironment &, const forms::BaseDataPickRequest &,
                                                        forms::BaseDataPickResult &result) {
            core::DataSet *types = caches.GetBaseDataSet("frmCustomerType");
            types->locate("CustomerTypeNo", {core::Value(11)});
            result.IsSelected = true;
            result.dataSet = types;
        });
        // Opens the picker, which the scoped window replaces for this block only and which hands
        // back the types positioned on key 11.
        type->clickButton();
    }
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"周敏", "吴磊"}));

    // From 1989-01-01 within type 11: 周敏 (1990-02-28) stays, 吴磊 (1988-07-16) goes.
    QTest::keyClicks(bornFrom, "1989-01-01");
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"周敏"}));
    // Both the key and the shown text are cleared so the type condition is gone.
    type->setKey({});
    type->clear();
    // Range 1989-01-01 to 1990-01-31 over all types: only 杭州周记 (1990-01-01) falls inside; 周敏 is a
    // month late, 杭州优衣服饰店 born 1980.
    QTest::keyClicks(bornTo, "1990-01-31");
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"杭州周记"}));   // both ends count; no birth date is outside
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// The row the grid shows selected is the record Edit acts on: after opening, typing, sorting and a refresh.
TEST_F(BaseDataList, TheSelectedRowIsTheCurrentRecord)
{
    auto list = openList();
    forms::DataGrid *grid = list->dbgDetail;
    // Gives the key only when exactly one row is selected and it is the grid's current row;
    // otherwise "<n selected>", so a mismatch shows in the failure text.
    auto selectedKey = [&] {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        if (rows.size() != 1 || grid->currentIndex().row() != rows[0].row())
            return QStringLiteral("<%1 selected>").arg(rows.size());
        return list->dtsDetail->valueAt(rows[0].row(), list->dtsDetail->fieldByName("CustomerNo").index()).toString();
    };
    // After opening, the first record, key 1, is current.
    EXPECT_EQ(list->CurrentKey(), "1");
    EXPECT_EQ(selectedKey(), "1");

    auto *name = list->pnlSearch->findChild<QLineEdit *>("dynamicCustomerName");
    ASSERT_NE(name, nullptr);
    // 杭州优衣服饰店 has no 周, so the current record must move to one of the rows left.
    typeInto(name, "周");   // the first record is filtered out
    EXPECT_EQ(selectedKey(), list->CurrentKey());
    EXPECT_FALSE(list->CurrentKey().isEmpty());
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(list->dtsDetail->recordCount(), 5);
    EXPECT_EQ(selectedKey(), list->CurrentKey());

    // From key 1, two Down keys pass key 2 and reach key 3 in the unsorted order.
    ASSERT_TRUE(list->LocateKey("1"));
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(list->CurrentKey(), "3");
    list->btnSearchClick();   // a refresh keeps the user where they stood
    EXPECT_EQ(list->CurrentKey(), "3");
    EXPECT_EQ(selectedKey(), "3");

    // A sort by name puts another record first; a new search starts there when the record is gone.
    auto *header = grid->horizontalHeader();
    const int nameColumn = grid->dataModel()->columnOfField("CustomerName");
    // A click five pixels inside the name title sorts the grid by that column.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(nameColumn) + 5, 5));
    EXPECT_EQ(selectedKey(), list->CurrentKey());
    // Customer 3 is removed from the cache directly, behind the list; the next search cannot
    // return to it and starts at the first record (recNo 1).
    caches.PointToBaseData("frmCustomer")->dtsDetailSource.locate("CustomerNo", {core::Value(3)});
    caches.PointToBaseData("frmCustomer")->dtsDetailSource.remove();
    list->btnSearchClick();
    EXPECT_EQ(list->dtsDetail->recNo(), 1);
    EXPECT_EQ(selectedKey(), list->CurrentKey());
}

TEST_F(BaseDataList, TypeTreeNestsByCodeCountsRowsAndFiltersByCodePrefix)
{
    auto list = openList();
    // Shown because the module has a parent module.
    ASSERT_FALSE(list->pnlLeft->isHidden());
    QTreeWidgetItem *root = list->TreeViewType->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 2);
    // Type 1 owns customers 4 and 5, type 11 owns 2 and 3: 4 in all. Type 2 owns only customer 1.
    EXPECT_EQ(root->child(0)->text(0), "1 | 零售 (4)");   // its own rows and those of type 11
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), "11 | 会员 (2)");
    EXPECT_EQ(root->child(1)->text(0), "2 | 批发 (1)");

    // Choosing type 1 also keeps type 11's customers, and a new record is preset with type 1.
    list->TreeViewType->setCurrentItem(root->child(0));
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"周敏", "吴磊", "散客", "杭州周记"}));
    EXPECT_EQ(list->NewRecordPresets().value("CustomerTypeNo").toString(), "1");
    list->TreeViewType->setCurrentItem(root->child(0)->child(0));
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"周敏", "吴磊"}));
    // The root removes the type condition and gives no presets.
    list->TreeViewType->setCurrentItem(root);
    EXPECT_EQ(list->dtsDetail->recordCount(), 5);
    EXPECT_TRUE(list->NewRecordPresets().isEmpty());
}

TEST_F(BaseDataList, PickerReturnsTheChosenKeysAndNeverOffersStoppedRecords)
{
    // Makes the list window the picker that SelectBaseData and SelectBaseDataRecords open.
    masterdata::InstallBaseDataPickerWindow();
    // The user: in the shown picker, go to a row (or tick rows) and press the select button.
    auto choose = [](const std::function<void(TfrmBaseData &)> &act) {
        // Queued with a zero timer so it runs inside the modal picker's event loop once the select
        // call has opened it; rejecting closes a picker the select button left open.
        QTimer::singleShot(0, [act] {
            auto *picker = qobject_cast<TfrmBaseData *>(QApplication::activeModalWidget());
            ASSERT_NE(picker, nullptr);
            act(*picker);
            picker->btnSelectClick();
            if (picker->isVisible())
                picker->reject();
        });
    };
    QStringList offered;
    choose([&](TfrmBaseData &picker) {
        offered = names(*picker.dtsDetail);
        EXPECT_FALSE(picker.btnSelect->isHidden());
        EXPECT_TRUE(picker.windowTitle().contains("Customer"));
        ASSERT_TRUE(picker.LocateKey("5"));
    });
    QString key;
    // CustomerNo>1 drops customer 1 and StopFlag drops customer 3, leaving 2, 4 and 5; the picker
    // was positioned on 5.
    ASSERT_TRUE(forms::SelectBaseData(env, "frmCustomer", key, "CustomerNo>1"));
    EXPECT_EQ(key, "5");
    EXPECT_EQ(offered, QStringList({"周敏", "散客", "杭州周记"}));   // stopped "吴磊" is not offered; null is not stopped

    choose([](TfrmBaseData &picker) {
        // Ticks CheckedFlag on customers 2 and 4; the records call returns exactly the ticked
        // rows.
        for (const char *k : {"2", "4"}) {
            ASSERT_TRUE(picker.LocateKey(k));
            picker.dtsDetail->edit();
            picker.dtsDetail->fieldByName("CheckedFlag").setValue(true);
            picker.dtsDetail->post();
        }
    });
    core::DataSet rows;
    ASSERT_TRUE(forms::SelectBaseDataRecords(env, "frmCustomer", rows));
    EXPECT_EQ(names(rows), QStringList({"周敏", "散客"}));

    // The filter 1=0 leaves nothing to choose, so the call fails and leaves key as it was.
    choose([](TfrmBaseData &picker) { picker.dtsDetail->setFilterText("1=0"); });   // nothing to choose
    key = "unchanged";
    EXPECT_FALSE(forms::SelectBaseData(env, "frmCustomer", key));
    EXPECT_EQ(key, "unchanged");
    // Removes the installed picker so it does not outlive this test.
    forms::SetBaseDataPickerWindow({});
}

TEST_F(BaseDataList, ButtonBarKeysFollowTheRightsAndTheModuleKind)
{
    env.employee.systemAdministrator = false;
    // Every operation is allowed except delete.
    env.hasOperationRight = [](int, const QString &operation) { return operation != QLatin1String("delete"); };
    auto list = openList();
    // Each button's caption with its key, whether it shows and whether it is enabled; btnSelect
    // shows only in a picker.
    const struct {
        QPushButton *button;
        const char *caption;
        bool shown, enabled;
    } cases[] = {
        {list->btnAdd, "新增 (F2)", true, true},     {list->btnEdit, "编辑 (F3)", true, true},
        {list->btnView, "查看 (F4)", true, true},    {list->btnDelete, "删除 (F5)", true, false},
        {list->btnImport, "导入 (F6)", true, true},  {list->btnExport, "导出 (F7)", true, true},
        {list->btnPrint, "打印 (F8)", true, true},   {list->btnSearch, "搜索 (F9)", true, true},
        {list->btnSelect, "选择 (F10)", false, true}, {list->btnHelp, "帮助 (F11)", true, true},
        {list->btnExit, "退出 (Esc)", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        ASSERT_NE(c.button, nullptr);
        EXPECT_EQ(c.button->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(!c.button->isHidden(), c.shown);
        EXPECT_EQ(c.button->isEnabled(), c.enabled);
        // Each button has a context-menu action named MenuItem_ plus the button's objectName.
        QAction *item = list->pmnDetail->findChild<QAction *>("MenuItem_" + c.button->objectName());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->isVisible(), c.shown);
        EXPECT_EQ(item->isEnabled(), c.enabled && c.shown);   // a hidden item is never enabled
    }
    EXPECT_EQ(list->btnStructure, nullptr);   // not a bill-of-material module

    // The delete key does nothing when the button is disabled: no question is asked.
    QTest::keyClick(list->dbgDetail, Qt::Key_F5);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(list->dtsDetail->recordCount(), 5);

    // A system module lists without import, export and print; without the add right there is no import.
    build.module(1077, "frmGender", "BaseData", [](auto &m) { m.PrimaryKeyField = "GenderNo"; });
    // The cache needs a field and createDataSet before the window shows.
    caches.PointToBaseData("frmGender")->dtsDetailSource.addField("GenderNo", core::FieldKind::Integer);
    caches.PointToBaseData("frmGender")->dtsDetailSource.createDataSet();
    TfrmBaseData system(env, "frmGender");
    system.show();
    for (QPushButton *button : {system.btnImport, system.btnExport, system.btnPrint, system.btnAdd, system.btnDelete})
        EXPECT_TRUE(button->isHidden()) << button->objectName().toStdString();
}

TEST_F(BaseDataList, SortMarkersSortByOneColumnOrSeveralAndSurviveANewSearch)
{
    auto list = openList();
    masterdata::SortMarkers markers;
    // A plain click (false) sorts by that column alone; true adds the column as a further key.
    markers.click("CustomerTypeNo", false);
    markers.click("CustomerName", true);
    // The third click names the column again with true, so it stays second and turns descending.
    markers.click("CustomerName", true);   // the second click turns the direction
    EXPECT_EQ(markers.markOf("CustomerTypeNo"), "▲1");
    EXPECT_EQ(markers.markOf("CustomerName"), "▼2");
    // By type number ascending (1, 1, 2, 11, 11), ties by name descending: 杭州周记 comes before 散客
    // within type 1.
    markers.apply(*list->dtsDetail);
    EXPECT_EQ(names(*list->dtsDetail), QStringList({"杭州周记", "散客", "杭州优衣服饰店", "周敏", "吴磊"}));
    markers.click("CustomerCode", false);   // a plain click sorts by that column alone
    EXPECT_EQ(markers.markers().size(), 1);
    EXPECT_EQ(markers.markOf("CustomerCode"), "▲");

    // Through the grid's titles, kept by the next search.
    auto *header = list->dbgDetail->horizontalHeader();
    const int nameColumn = list->dbgDetail->dataModel()->columnOfField("CustomerName");
    // Two clicks on the same title: the second turns it descending, which the title's ▼ and the
    // next search both keep.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(nameColumn) + 5, 5));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(nameColumn) + 5, 5));
    list->btnSearchClick();
    EXPECT_EQ(names(*list->dtsDetail).first(), "杭州周记");
    EXPECT_TRUE(list->dbgDetail->columnSpec("CustomerName")->title.endsWith("▼"));
}

TEST_F(BaseDataList, ImportRefusesForeignColumnsAndReportsBadRowsByTheirSheetLine)
{
    auto list = openList();
    // A silent progress so the import shows no progress window.
    list->ImportProgress = [] { return std::make_unique<output::SilentProgress>(); };
    // 颜色 is no caption of the module: the whole sheet is refused with one message and an empty
    // error text.
    auto foreign = TextSheet({"客户名称", "颜色"}, {{"甲", "红"}});
    EXPECT_EQ(list->ImportSheet(*foreign), "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("颜色"));
    messages.clear();

    // The required 客户编码 column is missing, so the sheet is refused before any row is read.
    auto noCode = TextSheet({"客户名称"}, {{"甲"}});
    EXPECT_EQ(list->ImportSheet(*noCode), "");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("客户编码")) << messages[0].toStdString();
    messages.clear();

    // A type name no record has: the row says so (line 3: the title line counts) and nothing is saved;
    // a row without a code is skipped.
    auto badType = TextSheet({"客户编码", "客户名称", "客户类型"}, {{"", "乙", "零售"}, {"C9", "丙", "不存在的类型"}});
    const QString errors = list->ImportSheet(*badType);
    EXPECT_EQ(errors, "(3): 客户类型【不存在的类型】该数据是无效的。");
    EXPECT_EQ(caches.GetBaseDataSet("frmCustomer")->recordCount(), 5);
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace

/*
 * Drives the map form end to end. Each test builds a TfrmBaseMap for frmMapPurchase from a shared
 * MapEnvironment whose catalog, detail rows and callbacks the fixture fills, then shows the map
 * and looks up its controls by their generated object names. The callbacks record which tabs and
 * maps get opened and which maps are reported as recent. The badge callback answers from the
 * mutable unaudited field, so a test can change that field and refresh. The message responder is
 * replaced in SetUp so that no dialog blocks, and it is cleared again in TearDown.
 */
#include "MapFixture.h"
#include "QtTestApp.h"

#include "forms/FormProperties.h"
#include "forms/MessageDialog.h"
#include "reports/BaseMap.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace reports;
using namespace maptest;

namespace {

// A map of purchasing: goods -> purchase order (with badge) -> supplier, and a customer element.
struct MapFixture : ::testing::Test {
    // Members initialise in declaration order, so this comma expression runs testApp() before
    // mainWindow and the widgets created from it are constructed.
    bool appReady = (testApp(), true);   // before the widgets below
    std::shared_ptr<MapEnvironment> env = std::make_shared<MapEnvironment>();
    QWidget mainWindow;
    QLabel *menuBadge = nullptr;
    QWidget *menuShape = nullptr;
    QStringList opened;
    QStringList recent;
    // Count returned for the UnauditedOrders badge; tests lower it and then refresh to see badges
    // change or hide.
    int unaudited = 150;
    QList<MapDetailRow> rowsAsked;

    void SetUp() override
    {
        testApp();
        // Accepts every message at once, so errors reported while the map is laid out do not stop
        // the test.
        forms::SetMessageResponder([](const forms::MessageRequest &) { return forms::MessageAnswer{true, {}, false}; });
        // Named like the map's own badge controls, with the map code in place of a module code;
        // the map writes its uncapped total into these (150 in the first test, hidden at zero).
        menuBadge = new QLabel(&mainWindow);
        menuBadge->setObjectName("dynamicLabel_frmMapPurchase_MessageCount");
        menuShape = new QWidget(&mainWindow);
        menuShape->setObjectName("dynamicShape_frmMapPurchase_MessageCount");
        env->catalog = catalog();
        // Goods is the root, left of centre; the order hangs right of goods with an arrow; the
        // two-cell supplier sits below the order; the customer sits below goods. Item suffixes
        // follow this order: goods 0, order arrow 1, order 2, its icon 3, badge shape 4 and label
        // 5, supplier arrow 6 and element 7.
        MapDetailRow goods = row(1, 0, Label, Left, Goods);
        goods.HotKey = "G";
        MapDetailRow order = row(2, 1, Label, Right, PurchaseOrder);
        order.ArrowVisible = true;
        order.HotKey = "P";
        MapDetailRow supplier = row(3, 2, Label, Down, Supplier, 2, 1);
        supplier.ArrowVisible = true;
        MapDetailRow customer = row(4, 1, Label, Down, Customer);
        env->detailRows = {goods, order, supplier, customer};
        env->mainWindow = &mainWindow;
        // Only the purchase order's kind gets a count; customer birthdays and every other kind
        // count 0.
        env->badgeCount = [this](BadgeCountKind kind, const QString &, int) {
            return kind == BadgeCountKind::UnauditedOrders ? unaudited : 0;
        };
        env->openTab = [this](const QString &code) { opened << "tab:" + code; };
        env->openMap = [this](const QString &code) { opened << "map:" + code; };
        env->reportRecentMap = [this](const MapModuleInfo &map) { recent << map.ModuleCode; };
    }
    void TearDown() override { forms::SetMessageResponder({}); }
};

TEST_F(MapFixture, ShowsElementsWithCaptionsHotKeysAndBadges)
{
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    // The title is the catalog caption of frmMapPurchase.
    EXPECT_EQ(map.windowTitle(), "采购管理");
    auto *order = qobject_cast<QLabel *>(map.controlOf("dynamic_Label_frmPurchaseOrder_2"));
    ASSERT_NE(order, nullptr);
    // The element shows its module caption followed by its hot key in brackets.
    EXPECT_EQ(order->text(), "采购订单 [P]");
    EXPECT_EQ(forms::HelpKeyword(order), "frmPurchaseOrder");
    EXPECT_TRUE(order->isVisible());

    auto *badge = qobject_cast<QLabel *>(map.controlOf("dynamicLabel_frmPurchaseOrder_MessageCount_5"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->isVisible());
    // 150 unaudited orders show capped as 99+.
    EXPECT_EQ(badge->text(), "99+");
    EXPECT_TRUE(map.controlOf("dynamicShape_frmPurchaseOrder_MessageCount_4")->isVisible());
    // The badge shape lies exactly under its label.
    EXPECT_EQ(map.controlOf("dynamicShape_frmPurchaseOrder_MessageCount_4")->geometry(), badge->geometry());
    // The main window shows the total without a cap.
    EXPECT_TRUE(menuBadge->isVisibleTo(&mainWindow));
    EXPECT_EQ(menuBadge->text(), "150");
    // No birthdays today: the customer badge stays hidden.
    EXPECT_FALSE(map.controlOf("dynamicLabel_frmCustomer_MessageCount_12")->isVisible());
    // One show reports the map once as recent.
    EXPECT_EQ(recent, QStringList({"frmMapPurchase"}));
}

TEST_F(MapFixture, ZeroCountHidesBadgeOnMapAndInTheMenu)
{
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    unaudited = 0;
    // The refresh returns the total of the counts it applied; at 0 the badges on the map and in
    // the main window menu hide.
    EXPECT_EQ(RefreshMapMessageCounts("frmMapPurchase"), 0);
    EXPECT_FALSE(map.controlOf("dynamicLabel_frmPurchaseOrder_MessageCount_5")->isVisible());
    EXPECT_FALSE(map.controlOf("dynamicShape_frmPurchaseOrder_MessageCount_4")->isVisible());
    EXPECT_FALSE(menuBadge->isVisibleTo(&mainWindow));
    EXPECT_FALSE(menuShape->isVisibleTo(&mainWindow));

    // Another provider, as the order window passes after an audit.
    EXPECT_EQ(RefreshMapMessageCounts("frmMapPurchase", [](BadgeCountKind, const QString &, int) { return 3; }), 6);
    EXPECT_EQ(qobject_cast<QLabel *>(map.controlOf("dynamicLabel_frmPurchaseOrder_MessageCount_5"))->text(), "3");
    unaudited = 7;
    // Refreshes the map that holds the purchase order element with the environment's counts and
    // returns the new total of 7.
    EXPECT_EQ(RefreshMapOfSubModule(PurchaseOrder), 7);
    // A code with no shown map refreshes nothing and returns 0.
    EXPECT_EQ(RefreshMapMessageCounts("frmMapNotOpen"), 0);
}

TEST_F(MapFixture, ElementsElsewhereLaidOutRelativeAndCentred)
{
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    // Goods sits left of the centre; the order to its right, the supplier under the order.
    QWidget *goods = map.controlOf("dynamic_Label_frmGoods_0");
    QWidget *order = map.controlOf("dynamic_Label_frmPurchaseOrder_2");
    QWidget *supplier = map.controlOf("dynamic_Label_frmSupplier_7");
    ASSERT_TRUE(goods && order && supplier);
    // One step in a straight direction is 112 pixels: Right moves the child across, Down moves it
    // down.
    EXPECT_EQ(order->x() - goods->x(), 112);
    EXPECT_EQ(supplier->y() - order->y(), 112);
    // Two cells wide give 192 pixels; a third cell adds another 112.
    EXPECT_EQ(supplier->width(), 192);
    // Every element lies inside the panel.
    for (QWidget *control : map.pnlMain->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        EXPECT_TRUE(map.pnlMain->rect().contains(control->geometry())) << control->objectName().toStdString();
}

TEST_F(MapFixture, ElementsWithoutRightAreDisabledUnlessAdministrator)
{
    // Every module except the supplier has a right.
    env->hasModuleRight = [](const QString &code) { return code != "frmSupplier"; };
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    QWidget *supplier = map.controlOf("dynamic_Label_frmSupplier_7");
    ASSERT_NE(supplier, nullptr);
    EXPECT_FALSE(supplier->isEnabled());
    EXPECT_TRUE(map.controlOf("dynamic_Label_frmGoods_0")->isEnabled());

    // The copy keeps the same catalog, rows and callbacks; only the administrator flag differs,
    // and it enables the supplier despite the missing right.
    auto admin = std::make_shared<MapEnvironment>(*env);
    admin->systemAdministrator = true;
    TfrmBaseMap adminMap("frmMapPurchase", admin);
    adminMap.show();
    EXPECT_TRUE(adminMap.controlOf("dynamic_Label_frmSupplier_7")->isEnabled());
}

TEST_F(MapFixture, HotKeyOfALabelOpensItsModuleAndClosesTheMap)
{
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    // P is the order's hot key: it opens that module as a tab and, as this map is a top-level
    // window, hides the map.
    QTest::keyClick(&map, Qt::Key_P);
    EXPECT_EQ(opened, QStringList({"tab:frmPurchaseOrder"}));
    EXPECT_FALSE(map.isVisible());

    // Showing again reports the map again; Ctrl+H opens the about box through its fixed button.
    map.show();
    EXPECT_EQ(recent.size(), 2);
    // Ctrl+H belongs to the about button, whose module code is frmAboutUs.
    QTest::keyClick(&map, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(opened.last(), "tab:frmAboutUs");
    map.show();
    QTest::keyClick(&map, Qt::Key_Escape);
    EXPECT_FALSE(map.isVisible());
}

// Docked in a tab (the home map), clicks, Esc and the exit button leave the map in place; a click on the
// map gives it the keyboard so its hot keys reach it.
TEST_F(MapFixture, DockedMapStaysOpenAndTakesTheKeyboardOnClick)
{
    QWidget tabPage;
    auto *map = new TfrmBaseMap("frmMapPurchase", env);
    // Made a plain child widget of the page, the map acts as docked, so actions leave it visible.
    map->setParent(&tabPage, Qt::Widget);
    tabPage.resize(1180, 720);
    tabPage.show();
    map->show();

    // A click on the panel moves focus to the map itself, so the following key presses reach its
    // hot-key handling.
    QTest::mouseClick(map->pnlMain, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(tabPage.focusWidget(), map);
    QTest::keyClick(map, Qt::Key_P);
    EXPECT_EQ(opened, QStringList({"tab:frmPurchaseOrder"}));
    QTest::keyClick(map, Qt::Key_Escape);
    // Neither Esc nor the exit button closes a docked map.
    map->btnExitClick();
    EXPECT_TRUE(map->isVisible());
    QTest::keyClick(map, Qt::Key_G);
    EXPECT_EQ(opened.last(), "tab:frmGoods");
}

TEST_F(MapFixture, MissingParentIsReportedAndEarlierElementsStay)
{
    QList<forms::MessageRequest> asked;
    forms::ScopedMessageResponder responder([&asked](const forms::MessageRequest &request) {
        asked << request;
        return forms::MessageAnswer{true, {}, false};
    });
    // Row 9 names parent 77, which no row has; it is placed third, after goods and the order, so
    // layout stops there.
    env->detailRows.insert(env->detailRows.begin() + 2, row(9, 77, Label, Down, Supplier));
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].title.startsWith("TfrmBaseMap.InitMapItem: Parent SerialNo [77] of SerialNo [9] is not found."));
    EXPECT_NE(map.controlOf("dynamic_Label_frmPurchaseOrder_2"), nullptr);
    // Six items remain: goods, the order's arrow, element, icon, badge shape and badge label; the
    // rows after the bad one are not laid out.
    EXPECT_EQ(map.arrMapItem.size(), 6u);
}

TEST_F(MapFixture, RefreshButtonCountsDown)
{
    TfrmBaseMap map("frmMapPurchase", env);
    map.show();
    ASSERT_NE(map.btnRefresh, nullptr);
    // Each call counts one second down from 600.
    map.Timer1Timer();
    EXPECT_EQ(map.btnRefresh->text(), "刷新 (599 s)");
    unaudited = 0;
    for (int i = 0; i < 599; ++i)
        map.Timer1Timer();
    // The 600th tick reaches zero: the map refreshes its counts, now with unaudited at 0, and the
    // countdown starts again at 600.
    EXPECT_EQ(map.btnRefresh->text(), "刷新 (600 s)");
    EXPECT_FALSE(menuBadge->isVisibleTo(&mainWindow));   // refreshed with the new count
}

} // namespace

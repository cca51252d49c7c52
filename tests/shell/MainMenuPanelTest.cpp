/*
 * Drives the main menu panel with six sample modules: only top-level Map modules get controls,
 * placed by the same geometry functions MainMenuTest checks on their own, and a click or shortcut
 * key reports the map's code through mapButtonClicked. Also checks that the recent-maps menu puts
 * close-others first and calls the right callback.
 */
#include "QtTestApp.h"

#include "forms/FormProperties.h"
#include "shell/MainMenu.h"
#include "shell/MainMenuPanel.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

using namespace shell;

namespace {

// Three of these get an item (2000, 3000, 4000); 1000, the detail map 2001 and the report do not,
// and two share the key "P".
QList<MenuModule> modules()
{
    return {
        {1000, "frmMapSystemNavigation", "Map", "系统导航", "N", 196},
        {2000, "frmMapPurchase", "Map", "采购管理", "P", 120},
        {2001, "frmMapPurchaseDetail", "Map", "采购明细", "D", 120},
        {3000, "frmMapSales", "Map", "销售管理", "S", 112},
        {3500, "frmReportSales", "Report", "销售报表", "R", 80},
        {4000, "frmMapStock", "Map", "仓库管理", "P", 204},
    };
}

struct MenuPanel : ::testing::Test {
    // A comma expression so the application exists before panel, which is built after it in
    // declaration order.
    bool appReady = (testApp(), true);
    MainMenuPanel panel;
    QStringList opened;
    void SetUp() override
    {
        QObject::connect(&panel, &MainMenuPanel::mapButtonClicked, [this](const QString &code) { opened << code; });
    }
};

TEST_F(MenuPanel, EmptyMenuHasNoLayout)
{
    int width = 0, margin = 0;
    panel.resize(1280, 41);
    panel.CreateMenuButton({});
    EXPECT_FALSE(panel.CalcMenuWidth(width, margin));
}

TEST_F(MenuPanel, FiveControlsPerTopLevelMapLaidOutAcrossTheWidth)
{
    panel.CreateMenuButton(modules());
    // Three maps, five controls each: 15 direct children.
    EXPECT_EQ(panel.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 15);
    EXPECT_EQ(panel.findChild<QWidget *>("dynamicImage_frmMapSystemNavigation"), nullptr);
    EXPECT_EQ(panel.findChild<QWidget *>("dynamicImage_frmMapPurchaseDetail"), nullptr);
    auto *sales = panel.findChild<QLabel *>("dynamicLabel_frmMapSales");
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->text(), "销售管理 (S)");
    // Sales is the second item, index 1: 1 × 5 + 2 = 7.
    EXPECT_EQ(sales->property("tag").toInt(), 1 * 5 + 2);
    // Created with 160-pixel items.
    EXPECT_EQ(panel.findChild<QWidget *>("dynamicImage_frmMapSales")->x(), 160);
    EXPECT_FALSE(panel.findChild<QWidget *>("dynamicShape_frmMapSales_MessageCount")->isVisibleTo(&panel));

    panel.show();
    panel.resize(1280, 41);   // 3 items: 1248 / 3 = 416, capped at 256
    const MenuItemGeometry g = ResizedMenuItemGeometry(1, 256, 32);
    EXPECT_EQ(panel.findChild<QWidget *>("dynamicImage_frmMapSales")->x(), g.pictureLeft);
    EXPECT_EQ(sales->x(), g.captionLeft);
    // Items are 256 wide, so the second ends at 2 × 256 = 512.
    EXPECT_EQ(sales->x() + sales->width(), 512);
    // The count badge sits 24 px before the item's right edge.
    EXPECT_EQ(panel.findChild<QWidget *>("dynamicLabel_frmMapSales_MessageCount")->x(), 512 - 24);
    EXPECT_EQ(forms::HelpKeyword(sales), "frmMapSales");
}

TEST_F(MenuPanel, ClicksAndKeysOpenTheMap)
{
    panel.CreateMenuButton(modules());
    panel.resize(1280, 41);
    panel.show();
    QTest::mouseClick(panel.findChild<QWidget *>("dynamicImage_frmMapSales"), Qt::LeftButton);
    EXPECT_TRUE(panel.HandleMenuKey("P"));    // two maps share "P": the first wins
    EXPECT_FALSE(panel.HandleMenuKey("X"));
    EXPECT_EQ(opened, QStringList({"frmMapSales", "frmMapPurchase"}));
}

TEST(RecentMapMenu, CloseOthersFirstThenTheMaps)
{
    testApp();
    QMenu menu;
    int closes = 0;
    QList<int> opened;
    FillRecentMapMenu(&menu, {{2101, "采购分析", 80}, {3101, "销售分析", 84}}, [&closes] { ++closes; },
                      [&opened](int no) { opened << no; });
    const auto actions = menu.actions();
    // Close-others first, then the two maps in list order.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "关闭其它标签");
    EXPECT_EQ(actions[2]->text(), "销售分析");
    actions[0]->trigger();
    actions[2]->trigger();
    EXPECT_EQ(closes, 1);
    // Only the map action that fired reports its number, 3101.
    EXPECT_EQ(opened, QList<int>({3101}));
}

} // namespace

/*
 * Checks the pure rules behind the main menu: which modules get an item, how the panel width is
 * split into item width and margin, where an item's controls go when created and when resized, and
 * which caption a shortcut key selects.
 */
#include "shell/MainMenu.h"

#include <gtest/gtest.h>

using namespace shell;

namespace {

TEST(MainMenu, OnlyTopLevelMapsGetAnItem)
{
    // Only 2000 is accepted here; the detail map 2001, the navigation map 1000 and a Report module
    // are refused.
    EXPECT_TRUE(IsTopLevelMapModule("Map", 2000, "frmMapPurchase"));
    EXPECT_FALSE(IsTopLevelMapModule("Map", 2001, "frmMapPurchaseDetail"));
    EXPECT_FALSE(IsTopLevelMapModule("Map", 1000, "frmMapSystemNavigation"));
    EXPECT_FALSE(IsTopLevelMapModule("Report", 3000, "frmReportSales"));
    EXPECT_EQ(MenuItemCaption("采购管理", "P"), "采购管理 (P)");
}

TEST(MainMenu, WidthAndMarginOfTheItems)
{
    struct Case {
        int panelWidth, controls;
        bool laidOut;
        int width, margin;
    };
    const Case cases[] = {
        {1280, 0, false, 1, 32},     // no items yet: the menu stays empty
        {1280, 4, false, 1, 32},     // fewer controls than one item
        {1280, 25, true, 252, 16},   // 5 items: 1248 / 5 = 249 is less than 8 margins of 32, so 16
        {1280, 10, true, 256, 32},   // 2 items: capped at 256
        {300, 25, true, 59, 4},      // narrow: the margin halves until 59 / 4 >= 8
        {40, 25, true, 7, 1},        // too narrow for any margin: stops at 1
    };
    for (const Case &c : cases) {
        int width = 0, margin = 0;
        // Controls come five per item, so 25 controls means 5 items; on failure the result is laid
        // out false with width 1 and margin 32.
        EXPECT_EQ(CalcMenuWidth(c.panelWidth, c.controls, width, margin), c.laidOut) << c.panelWidth << "/" << c.controls;
        EXPECT_EQ(width, c.width) << c.panelWidth << "/" << c.controls;
        EXPECT_EQ(margin, c.margin) << c.panelWidth << "/" << c.controls;
    }
}

TEST(MainMenu, ControlsOfAnItemWhenCreatedAndWhenResized)
{
    // Item 2 at 160 px: picture at 2 × 160 = 320, spacer after the 32 px picture at 352, caption
    // after the 16 px spacer at 368, badge 24 px before the end at 480.
    const MenuItemGeometry created = CreatedMenuItemGeometry(2, 160);
    EXPECT_EQ(created.pictureLeft, 320);
    EXPECT_EQ(created.spacerLeft, 352);
    EXPECT_EQ(created.spacerWidth, 16);
    EXPECT_EQ(created.captionLeft, 368);
    EXPECT_EQ(created.captionWidth, 160 - 16 - 32);
    EXPECT_EQ(created.badgeLeft, 480 - 24);

    // Item 1, width 252, margin 16, starts at 252 + 16 = 268, and its spacer shrinks to 4.
    const MenuItemGeometry resized = ResizedMenuItemGeometry(1, 252, 16);
    EXPECT_EQ(resized.pictureLeft, 268);
    EXPECT_EQ(resized.spacerWidth, 4);
    EXPECT_EQ(resized.captionLeft, 268 + 32 + 4);
    // The caption runs to the end of item 1, 2 × 252 = 504.
    EXPECT_EQ(resized.captionLeft + resized.captionWidth, 504);
    EXPECT_EQ(resized.badgeLeft, 504 - 24);
}

TEST(MainMenu, KeyOpensTheFirstItemWithThatShortName)
{
    // Two captions end in "(P)"; the first, index 1, wins.
    const QStringList captions = {"", "采购管理 (P)", "3", "", "销售管理 (S)", "", "生产 (P)"};
    EXPECT_EQ(MenuItemIndexForKey(captions, "P"), 1);
    EXPECT_EQ(MenuItemIndexForKey(captions, "S"), 4);
    EXPECT_EQ(MenuItemIndexForKey(captions, "X"), -1);
    EXPECT_EQ(MenuItemIndexForKey(captions, "p"), -1);   // exact comparison
    EXPECT_EQ(MenuItemIndexForKey(captions, ""), -1);
}

} // namespace

/*
 * Checks the main window's pure rules: which tabs may close and which ones close-others removes,
 * which key presses go to the tab's window, and the system info bar's entries, captions and width
 * sharing. A bar is then built from such entries to check its controls.
 */
#include "shell/MainTabs.h"
#include "shell/SystemInfoBar.h"

#include "QtTestApp.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace shell;

namespace {

TEST(MainTabs, SystemMapTabStaysAndCloseOthersKeepsTheFixedAndActiveTabs)
{
    EXPECT_FALSE(CanCloseTab("frmMapSystemNavigation"));
    EXPECT_TRUE(CanCloseTab("frmGoods"));
    EXPECT_EQ(TabPageName("frmGoods"), "tab_frmGoods");
    const QStringList tabs = {"frmMapSystemNavigation", "frmGoods", "frmTest", "frmPurchaseOrder", "frmSupplier"};
    // Indices come highest first, so removing them in that order does not shift those still to go;
    // the navigation tab and the active tab stay.
    EXPECT_EQ(TabsToCloseForOthers(tabs, "frmPurchaseOrder"), QList<int>({4, 1}));
    // With the navigation tab active, only it stays.
    EXPECT_EQ(TabsToCloseForOthers(tabs, "frmMapSystemNavigation"), QList<int>({4, 3, 1}));
}

TEST(MainTabs, FunctionKeysAndCtrlCombinationsGoToTheTabWindow)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool forTab;
    };
    // Function keys go to the tab with or without Shift, Ctrl combinations go except with Escape
    // or Ctrl alone, and plain keys stay with the main window.
    const Case cases[] = {
        {Qt::Key_F2, Qt::NoModifier, true},        {Qt::Key_F12, Qt::ShiftModifier, true},
        {Qt::Key_Left, Qt::ControlModifier, true}, {Qt::Key_S, Qt::ControlModifier, true},
        {Qt::Key_1, Qt::NoModifier, false},        {Qt::Key_Left, Qt::NoModifier, false},
        {Qt::Key_Escape, Qt::NoModifier, false},   {Qt::Key_Escape, Qt::ControlModifier, false},
        {Qt::Key_Control, Qt::ControlModifier, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsKeyForTabWindow(c.key, c.modifiers), c.forTab) << c.key;
}

TEST(SystemInfoBar, EntriesInOrderWithTheServerShownByName)
{
    // Five fields in, five entries out in the same order; the number 605 comes back as text.
    const auto entries = SystemInfoEntries({"127.0.0.1", "演示账套", "张三", 605, "12345"});
    ASSERT_EQ(entries.size(), 5);
    EXPECT_EQ(entries[0].value, "127.0.0.1");
    EXPECT_EQ(entries[1].caption, "账套");
    EXPECT_TRUE(entries[1].copyable);
    EXPECT_FALSE(entries[2].copyable);
    EXPECT_EQ(entries[3].value, "605");
    EXPECT_TRUE(entries[4].copyable);
    EXPECT_EQ(ServerDisplayName("cloud.example"), "Cloud Server");
    // The translator gets the caption's words; the untranslated "QQ" is kept and a full-width
    // colon is appended.
    EXPECT_EQ(SystemInfoCaption("客服人员 QQ", [](const QString &w) { return w == "客服人员" ? QString("Support") : w; }),
              "Support QQ：");
}

TEST(SystemInfoBar, ControlsShareTheBarWidth)
{
    EXPECT_EQ(SystemInfoControlWidth(1280, 5), 120);
    const auto placements = SystemInfoPlacements(1280, 5);
    ASSERT_EQ(placements.size(), 5);
    EXPECT_EQ(placements[0].captionLeft, 8);
    // Each entry is a caption and a value 120 wide, with 8 px before the caption: entry 1 starts
    // at 8 + 240 + 8 = 256.
    EXPECT_EQ(placements[0].valueLeft, 128);
    EXPECT_EQ(placements[1].captionLeft, 256);
    // Value 4 has five 8 px gaps and nine controls before it: 40 + 1080 = 1120.
    EXPECT_EQ(placements[4].valueLeft, 8 * 5 + 120 * 9);
}

TEST(SystemInfoBar, BarShowsEachEntryWithCopyableAccountSetAndQQ)
{
    testApp();
    SystemInfoBar bar;
    bar.resize(1280, 16);
    bar.CreateSystemInfoLabel({"10.0.0.5", "演示账套", "张三", 605, "12345"});
    auto *server = bar.findChild<QLabel *>("dynamicLabel_SystemInfo_Value_0");
    ASSERT_NE(server, nullptr);
    // The bar shows this address as "Cloud Server" too.
    EXPECT_EQ(server->text(), "Cloud Server");
    EXPECT_EQ(bar.findChild<QLabel *>("dynamicLabel_SystemInfo_Caption_1")->text(), "账套：");
    auto *account = bar.findChild<QLineEdit *>("dynamicLabel_SystemInfo_Value_1");
    ASSERT_NE(account, nullptr);
    // A read-only line edit, so a copyable value can be selected but not changed.
    EXPECT_TRUE(account->isReadOnly());
    // The bar uses the placements above: 256 + 120 = 376.
    EXPECT_EQ(account->x(), 256 + 120);
    EXPECT_NE(bar.findChild<QLineEdit *>("dynamicLabel_SystemInfo_Value_4"), nullptr);
}

} // namespace

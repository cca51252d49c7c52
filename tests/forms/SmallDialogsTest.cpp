// The small dialogs as a user drives them: the tree view, the big-button chooser, the one-field input box,
// the two-list chooser, and the font rules of the module administration lists.
#include "QtTestApp.h"
#include "StoreBuilder.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/ImageList.h"
#include "forms/ModuleListColour.h"
#include "forms/SelectMultiItems.h"
#include "forms/SmallDialogs.h"
#include "metadata/ModuleStores.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace forms;

namespace {

// Runs `act` on the modal dialog once its loop has started.
template <typename Dialog>
void WhenShown(const std::function<void(Dialog &)> &act)
{
    // A zero-delay timer fires once exec has started its loop; the dialog is found as the active
    // modal widget and cast to the expected type.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // A failing assertion returns only from this lambda, and no reject follows, so exec keeps
        // waiting.
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
        // If the action left the dialog open it is rejected, so exec always returns.
        if (dialog->isVisible())
            dialog->reject();
    });
}

// A one-column "Name" data set, rows appended without logging, with the cursor on the first row.
std::unique_ptr<core::DataSet> Names(const QStringList &names)
{
    auto rows = std::make_unique<core::DataSet>();
    rows->addField(QStringLiteral("Name"), core::FieldKind::WideString, 20);
    rows->createDataSet();
    for (const QString &name : names)
        rows->appendRowUnlogged({name});
    rows->first();
    return rows;
}

// Reads every row by index, so the cursor position does not matter.
QStringList NamesOf(const core::DataSet &rows)
{
    QStringList names;
    for (int row = 0; row < rows.recordCount(); ++row)
        names << rows.valueAt(row, 0).toString();
    return names;
}

TEST(SmallDialogs, TreeViewSelectsOnlyWhenAskedTo)
{
    testApp();
    TfrmTreeView tree;
    // A top-level node with one child node, "11 | 会员", below it.
    auto *node = new QTreeWidgetItem(tree.TreeViewBase, QStringList{QStringLiteral("1 | 零售")});
    new QTreeWidgetItem(node, QStringList{QStringLiteral("11 | 会员")});

    WhenShown<TfrmTreeView>([](TfrmTreeView &shown) {
        EXPECT_TRUE(shown.btnOK->isHidden());   // a view only: no OK
        // Without CanSelect, Return closes the view but leaves IsSelected false.
        QTest::keyClick(&shown, Qt::Key_Return);
    });
    tree.exec();
    EXPECT_FALSE(tree.IsSelected);

    tree.CanSelect = true;
    WhenShown<TfrmTreeView>([](TfrmTreeView &shown) {
        // With CanSelect set, the top node is expanded by the time the dialog is shown.
        EXPECT_TRUE(shown.TreeViewBase->topLevelItem(0)->isExpanded());
        shown.TreeViewBase->setCurrentItem(shown.TreeViewBase->topLevelItem(0)->child(0));
        // A double click on the child selects it and closes the dialog with IsSelected true.
        emit shown.TreeViewBase->itemDoubleClicked(shown.TreeViewBase->currentItem(), 0);
    });
    tree.exec();
    EXPECT_TRUE(tree.IsSelected);
    EXPECT_EQ(tree.TreeViewBase->currentItem()->text(0), QStringLiteral("11 | 会员"));

    WhenShown<TfrmTreeView>([](TfrmTreeView &shown) { QTest::keyClick(&shown, Qt::Key_Escape); });
    tree.exec();
    EXPECT_FALSE(tree.IsSelected);   // reset on each showing
}

TEST(SmallDialogs, ItemButtonChooserTakesTheNumberKeyOfEachButton)
{
    testApp();
    // Buttons take the number of their position plus one: the second entry becomes "ButtonName2"
    // captioned "银行 (2)"; -1 gives a button no picture.
    const QList<ItemButtonEntry> entries{{QStringLiteral("现金"), ImageOK}, {QStringLiteral("银行"), -1},
                                         {QStringLiteral("微信"), -1}};
    const struct {
        Qt::Key key;
        bool chosen;
        int index;
    } cases[] = {{Qt::Key_2, true, 1}, {Qt::Key_3, true, 2}, {Qt::Key_4, false, -1}, {Qt::Key_Escape, false, -1}};
    for (const auto &c : cases) {
        WhenShown<TfrmSelectItemButton>([&](TfrmSelectItemButton &shown) {
            EXPECT_EQ(shown.findChild<QPushButton *>(QStringLiteral("ButtonName2"))->text(), QStringLiteral("银行 (2)"));
            QTest::keyClick(&shown, c.key);
        });
        // Preset to -1, so the unchosen cases show that the index is left untouched.
        int index = -1;
        EXPECT_EQ(SelectItemButton(entries, index), c.chosen) << c.key;
        EXPECT_EQ(index, c.index) << c.key;
    }
}

TEST(SmallDialogs, InputBoxGivesTheTypedTextOrTheTick)
{
    testApp();
    metadata::ModuleStores stores;
    sqltest::StoreBuilder build(stores);
    // A minimal store: module 10800 with a text field of control type 1 and a field of control
    // type 5, which the cases use as a check box.
    build.module(10800, QStringLiteral("frmGoods"), QStringLiteral("BaseData"));
    const metadata::TModuleFieldClass &name = build.field(10800, 1, QStringLiteral("GoodsName"), [](auto &f) {
        f.ControlTypeNo = 1;
        f.FieldCaption = QStringLiteral("名称");
    });
    const metadata::TModuleFieldClass &stop = build.field(10800, 1, QStringLiteral("StopFlag"), [](auto &f) { f.ControlTypeNo = 5; });
    FormEnvironment env;
    // The environment carries only the module store the dialog looks fields up in.
    env.modules = &stores;

    const struct {
        const metadata::TModuleFieldClass &field;
        std::function<void(QWidget *)> input;
        Qt::Key close;
        bool ok;
        QString value;
    } cases[] = {
        {name, [](QWidget *c) { QTest::keyClicks(c, "T-shirt"); }, Qt::Key_Return, true, QStringLiteral("T-shirt")},
        {name, [](QWidget *c) { QTest::keyClicks(c, "x"); }, Qt::Key_Escape, false, QString()},
        {stop, [](QWidget *c) { static_cast<QCheckBox *>(c)->setChecked(true); }, Qt::Key_Return, true, QStringLiteral("True")},
        {stop, [](QWidget *) {}, Qt::Key_Return, true, QStringLiteral("False")},
    };
    for (const auto &c : cases) {
        TfrmInputModuleFieldValue box(env, c.field);
        WhenShown<TfrmInputModuleFieldValue>([&](TfrmInputModuleFieldValue &shown) {
            ASSERT_NE(shown.InputControl, nullptr);
            c.input(shown.InputControl);
            QTest::keyClick(&shown, c.close);
        });
        box.exec();
        EXPECT_EQ(box.IsOK, c.ok) << c.value.toStdString();
        EXPECT_EQ(box.InputFieldValue, c.value);
    }
}

TEST(SmallDialogs, TwoListChooserMovesRowsBetweenTheListsAndKeepsTheUsersOrder)
{
    testApp();
    auto available = Names({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙"), QStringLiteral("丁")});
    auto chosen = Names({QStringLiteral("乙")});
    // Building the dialog removes from the available list every row already chosen, here "乙".
    TfrmSelectMultiItems dialog(QStringLiteral("列"), *available, *chosen, {{QStringLiteral("Name"), QStringLiteral("名称"), 120}});
    EXPECT_EQ(NamesOf(*available), QStringList({"甲", "丙", "丁"}));   // what is chosen already is not offered

    // RecNo counts from 1, so 2 is "丙" in the list 甲, 丙, 丁.
    available->setRecNo(2);
    dialog.addCurrent();
    EXPECT_EQ(NamesOf(*chosen), QStringList({"乙", "丙"}));
    dialog.moveUp();   // the row just added is current
    EXPECT_EQ(NamesOf(*chosen), QStringList({"丙", "乙"}));
    chosen->first();
    dialog.moveUp();   // the first row stays first
    EXPECT_EQ(NamesOf(*chosen), QStringList({"丙", "乙"}));
    // The remaining rows are appended in their available order, "甲" then "丁".
    dialog.addAll();
    EXPECT_EQ(NamesOf(*chosen), QStringList({"丙", "乙", "甲", "丁"}));
    EXPECT_TRUE(available->isEmpty());
    // RecNo 2 in 丙, 乙, 甲, 丁 is "乙", which goes back to the available list.
    chosen->setRecNo(2);
    dialog.deleteCurrent();
    EXPECT_EQ(NamesOf(*available), QStringList({"乙"}));
    // Every chosen row returns, leaving all four available again.
    dialog.deleteAll();
    EXPECT_TRUE(chosen->isEmpty());
    EXPECT_EQ(available->recordCount(), 4);
}

TEST(SmallDialogs, SystemScreensColourWhatAModuleCannotDoAndWhatMovesStock)
{
    // No test application is needed; the style is computed from data alone.
    core::DataSet rows;
    for (const char *name : {"VisibleFlag", "CanAdd", "CanEdit", "IsPrimarySubModule", "CanAddDetail", "CanEditDetail",
                             "CanDeleteDetail", "RequireAudit"})
        rows.addField(QLatin1String(name), core::FieldKind::Boolean);
    for (const char *name : {"ParentModuleNo", "UpdateInventoryFlag", "UpdateAccountFlag"})
        rows.addField(QLatin1String(name), core::FieldKind::Integer);
    rows.createDataSet();
    // Row 0: nothing allowed, a sub-module that decreases stock; row 1: everything allowed, a top module that
    // posts both ways.
    rows.appendRowUnlogged({false, false, false, true, false, false, false, true, 7, -1, 0});
    rows.appendRowUnlogged({true, true, true, false, true, true, true, false, 0, 1, -1});
    const QColor grey(128, 128, 128);
    // Row 0 is greyed in all three lists, with only its ParentModuleName bold in
    // frmEditableModule; frmOrderModule also underlines row 0 and colours its ModuleUseTypeName
    // red, while row 1 is bold there.
    const struct {
        const char *module;
        int row;
        const char *field;
        QColor colour;
        bool bold, underline;
    } cases[] = {
        {"frmModule", 0, "ModuleName", grey, false, false},
        {"frmModule", 1, "ModuleName", QColor(), false, false},
        {"frmEditableModule", 0, "ModuleCode", grey, false, false},
        {"frmEditableModule", 0, "ModuleName", grey, false, false},
        {"frmEditableModule", 0, "ParentModuleName", QColor(), true, false},
        {"frmEditableModule", 1, "ModuleCode", QColor(), true, false},   // a top module: every column bold
        {"frmOrderModule", 0, "ModuleNo", grey, false, true},
        {"frmOrderModule", 0, "ModuleUseTypeName", QColor(Qt::red), false, true},
        {"frmOrderModule", 1, "ModuleName", QColor(), true, false},   // bold wins over underlined
        {"frmGoods", 0, "ModuleName", QColor(), false, false},        // any other list: no rule
    };
    for (const auto &c : cases) {
        const CellStyle style = ModuleListCellStyle(QLatin1String(c.module), rows, c.row, QLatin1String(c.field));
        // An invalid QColor() means the cell keeps its default colour.
        EXPECT_EQ(style.colour, c.colour) << c.module << ' ' << c.row << ' ' << c.field;
        EXPECT_EQ(style.bold, c.bold) << c.module << ' ' << c.row << ' ' << c.field;
        EXPECT_EQ(style.underline, c.underline) << c.module << ' ' << c.row << ' ' << c.field;
    }
}

} // namespace

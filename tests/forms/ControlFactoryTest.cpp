// The control factory, the binder and the grid columns against small module stores written in the test.
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "StoreBuilder.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/ControlFactory.h"
#include "forms/DataGrid.h"
#include "forms/FieldBinder.h"
#include "forms/FieldControls.h"
#include "forms/GridColumns.h"
#include "forms/HotKey.h"
#include "forms/MessageDialog.h"
#include "metadata/ModuleStores.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
using sqltest::StoreBuilder;

namespace {

// Module number under which every test here registers its fields; the fill helper builds panels
// for table 1 of this module.
constexpr int ModuleNo = 10500;
// Control-type numbers written into ControlTypeNo, counted from 1 in this order, so Text is 1 and
// PopUpBox is 8; a number outside them, such as 77 below, is a kind the factory does not know.
enum Control { Text = 1, IntText, DateText, PasswordText, CheckBox, RadioButton, ComboBox, PopUpBox };

// Fixture that registers one module in its own stores, gives the environment a fixed server clock
// and the finance right, and builds panels into a 1200-by-200 widget. Fields must be added with
// searchField before fill, since fill reads the stores when it runs.
class ControlFactoryTest : public ::testing::Test {
protected:
    ControlFactoryTest() : build(stores)
    {
        testApp();
        // Every field added later hangs off this module, so it must be registered first.
        build.module(ModuleNo, QStringLiteral("frmThing"), QStringLiteral("BaseData"));
        env.modules = &stores;
        // A fixed server clock makes the quick periods, which count back from today, give the same
        // dates on every run.
        env.serverNow = [] { return QDateTime(QDate(2026, 1, 15), QTime(10, 0)); };
        // Starts with the finance right granted; FinanceFieldsNeedTheRight takes it away before
        // filling.
        env.employee.canViewFinanceField = true;
        panel.resize(1200, 200);
    }

    // Adds a field to table 1 that is searchable, editable and compared for equality; the optional
    // callback runs last, so it can override any of these, such as the operator for a range
    // search.
    metadata::TModuleFieldClass &searchField(const QString &name, int control,
                                            const std::function<void(metadata::TModuleFieldClass &)> &more = {})
    {
        return build.field(ModuleNo, 1, name, [&](metadata::TModuleFieldClass &f) {
            f.ControlTypeNo = control;
            f.SearchFlag = true;
            f.EditFlag = true;
            f.OperatorTypeNo = sqltest::OpEqual;
            if (more)
                more(f);
        });
    }

    // Builds the module's table-1 controls into the panel, bound to dataSet when one is given and
    // laid out horizontally by default. A reference pick does not open a picker: it records the
    // edit's object name in picked, so tests can see which picker was asked for.
    ControlPanelBuild fill(core::DataSet *dataSet = nullptr, bool horizontal = true)
    {
        ModuleControlOptions options;
        options.dataSet = dataSet;
        options.horizontal = horizontal;
        options.handlers.selectReference = [this](PopUpEdit *edit) { picked << edit->objectName(); };
        return CreateModuleControl(env, nullptr, &panel, ModuleNo, 1, options);
    }

    // Initialised before the panel member, so the application exists when the QWidget member is
    // constructed.
    QApplication &app = testApp();
    metadata::ModuleStores stores;
    StoreBuilder build;
    FormEnvironment env;
    core::DataSet data;   // outlives the controls bound to it
    QWidget panel;
    // Object names of the pop-up edits whose picker was requested, in request order.
    QStringList picked;
};

// Numbers 1 to 9 map to digit keys, 10 to zero and 11 onward to function keys from F2; the second
// argument picks the modifier, 1 for Ctrl and 2 for Alt, so 12 with 2 gives Alt+F3.
TEST(InputHotKeyText, DigitsThenZeroThenFunctionKeysWithoutF1)
{
    EXPECT_EQ(InputHotKeyText(1, 1), "(Ctrl+1)");
    EXPECT_EQ(InputHotKeyText(9, 1), "(Ctrl+9)");
    EXPECT_EQ(InputHotKeyText(10, 1), "(Ctrl+0)");
    EXPECT_EQ(InputHotKeyText(11, 1), "(Ctrl+F2)");
    EXPECT_EQ(InputHotKeyText(12, 2), "(Alt+F3)");
}

// The checkbox takes no hot key, so the text and pop-up fields are numbered in field order: A 1, B
// 2, C 3, CustomerName 4, then More0 to More6 take 5 to 11, which puts More5 on Ctrl+0 and More6
// on Ctrl+F2.
TEST_F(ControlFactoryTest, TextAndPopUpControlsTakeHotKeysInOrderAndTheDispatcherUsesThem)
{
    searchField(QStringLiteral("A"), Text);
    searchField(QStringLiteral("B"), IntText);
    searchField(QStringLiteral("Flag"), CheckBox);
    searchField(QStringLiteral("C"), PasswordText);
    searchField(QStringLiteral("CustomerName"), PopUpBox);
    for (int i = 0; i < 7; ++i)
        searchField(QStringLiteral("More%1").arg(i), Text);
    // Shown before filling so that the focus moves made by the dispatcher can be read back from
    // focusWidget.
    panel.show();
    const ControlPanelBuild built = fill();
    ASSERT_TRUE(built.problems.isEmpty()) << built.problems.join('\n').toStdString();
    // The factory must return exactly as many controls as the stores count as input controls on
    // the search panel.
    ASSERT_EQ(built.controls.size(), stores.CountInputControls(ModuleNo, 1, metadata::InputPanel::Search));

    // Each control is named "dynamic" plus its field name and its label "Label_" plus that name;
    // the hot-key text sits in the edit's placeholder.
    const auto placeholder = [&](const char *name) {
        return panel.findChild<QLineEdit *>(QLatin1String(name))->placeholderText();
    };
    EXPECT_EQ(placeholder("dynamicA"), "(Ctrl+1)");
    EXPECT_EQ(placeholder("dynamicB"), "(Ctrl+2)");
    EXPECT_EQ(placeholder("dynamicC"), "(Ctrl+3)");
    EXPECT_EQ(placeholder("dynamicCustomerName"), "(Ctrl+4)");
    EXPECT_EQ(placeholder("dynamicMore5"), "(Ctrl+0)");
    EXPECT_EQ(placeholder("dynamicMore6"), "(Ctrl+F2)");   // the eleventh
    EXPECT_EQ(panel.findChild<QLineEdit *>("dynamicC")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel.findChild<QLabel *>("Label_dynamicA")->text(), "A");

    // Ctrl+2 belongs to a plain edit, so the dispatcher only moves focus to it.
    DispatchHotKey(&panel, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(panel.focusWidget(), panel.findChild<QWidget *>("dynamicB"));
    // Ctrl+4 belongs to a pop-up box, so the dispatcher asks for its picker, which the fixture
    // handler records.
    DispatchHotKey(&panel, Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(picked, QStringList{"dynamicCustomerName"});
}

// The field is read-only in the metadata, so its hot key must not reach the picker even though a
// data set is bound.
TEST_F(ControlFactoryTest, AReadOnlyBoundPickerDoesNotOpen)
{
    searchField(QStringLiteral("CustomerName"), PopUpBox, [](auto &f) { f.ReadOnlyFlag = true; });
    data.addField(QStringLiteral("CustomerName"), core::FieldKind::String, 40);
    data.createDataSet();
    panel.show();
    fill(&data);
    DispatchHotKey(&panel, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(ControlFactoryTest, ABoundPickerOpensByItsKeyWhileItsColumnMayChange)
{
    // The box takes no typing, yet its key opens the picker as its button does; not once the column is locked.
    searchField(QStringLiteral("CustomerName"), PopUpBox);
    data.addField(QStringLiteral("CustomerName"), core::FieldKind::String, 40);
    data.createDataSet();
    panel.show();
    fill(&data);
    auto *box = panel.findChild<PopUpEdit *>("dynamicCustomerName");
    ASSERT_TRUE(box);
    // The box refuses typing while its column is still writable; this read-only state is the
    // widget's, not the field's.
    EXPECT_TRUE(box->isReadOnly());
    DispatchHotKey(&panel, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(picked, QStringList{"dynamicCustomerName"});
    EXPECT_EQ(panel.focusWidget(), box);

    // The column is locked after the controls were built, so the box has to check the field each
    // time its key or button is used.
    data.fieldByName(QStringLiteral("CustomerName")).setReadOnly(true);
    bool handled = false;
    // handled reports whether the dispatcher took the key; it stays true even though nothing
    // opens.
    DispatchHotKey(&panel, Qt::Key_1, Qt::ControlModifier, &handled);
    box->clickButton();
    EXPECT_TRUE(handled);   // the key stays the box's
    EXPECT_EQ(picked.size(), 1);
}

TEST_F(ControlFactoryTest, ARangeSearchGetsAPeriodBoxThatFillsBothEndsFromTheServerDate)
{
    // A between operator on a date field gives two date edits and a period combo box; the box is
    // not counted among the controls.
    searchField(QStringLiteral("OrderDate"), DateText, [](auto &f) { f.OperatorTypeNo = sqltest::OpBetween; });
    searchField(QStringLiteral("Remark"), Text);
    const ControlPanelBuild built = fill();
    ASSERT_EQ(built.controls.size(), 3);   // two date edits and the remark
    EXPECT_EQ(stores.CountInputControls(ModuleNo, 1, metadata::InputPanel::Search), 3);
    auto *period = panel.findChild<DataComboBox *>("dynamicOrderDate_QuickSelectDatetime");
    ASSERT_NE(period, nullptr);
    // Nine items: the empty one and eight named periods.
    EXPECT_EQ(period->count(), 9);   // the empty item and eight periods
    period->setKey(QStringLiteral("LastMonth"));
    // With the fixed clock, LastMonth fills both edits with the first and last day of the previous
    // calendar month.
    ASSERT_TRUE(ApplyQuickPeriod(env, *period));
    EXPECT_EQ(panel.findChild<DateEdit *>("dynamicOrderDate")->text(), "2025-12-01");
    EXPECT_EQ(panel.findChild<DateEdit *>("dynamicOrderDate_2")->text(), "2025-12-31");

    // The search reads both ends as the bounds; the period box is no field.
    const std::vector<sql::SearchInput> inputs = ReadSearchInputs(&panel);
    // Three inputs: the two ends of the range and the remark.
    ASSERT_EQ(inputs.size(), 3u);
    const metadata::TModuleClass &module = *stores.GetModuleProperty(ModuleNo);
    const sql::SearchCondition condition = sql::BuildSearchCondition(stores, module, inputs);
    // The first end must become the lower bound (>=) and the second the upper bound (<=).
    EXPECT_TRUE(condition.condition.contains(">='2025-12-01")) << condition.condition.toStdString();
    EXPECT_TRUE(condition.condition.contains("<='2025-12-31")) << condition.condition.toStdString();

    // Nothing overlaps: the range's second cell follows the first.
    const QRect second = panel.findChild<QWidget *>("dynamicOrderDate_2")->geometry();
    EXPECT_FALSE(second.intersects(panel.findChild<QWidget *>("Label_dynamicRemark")->geometry()));
    EXPECT_FALSE(second.intersects(panel.findChild<QWidget *>("dynamicRemark")->geometry()));
}

// These combo boxes take fixed items chosen by field name rather than rows from a reference
// module, each list starting with an empty item.
TEST_F(ControlFactoryTest, FixedValueListsTakeTheirKeysFromTheFieldName)
{
    searchField(QStringLiteral("UpdateInventoryFlag"), ComboBox);
    searchField(QStringLiteral("OrderMonth"), ComboBox, [](auto &f) { f.DefaultValue = QStringLiteral("3"); });
    fill();
    auto *inventory = panel.findChild<DataComboBox *>("dynamicUpdateInventoryFlag");
    ASSERT_EQ(inventory->count(), 3);
    EXPECT_EQ(inventory->itemText(1), "减少");
    // Each item carries its stored key as data; the first real entry of this list has key -1.
    EXPECT_EQ(inventory->itemData(1).toString(), "-1");
    EXPECT_EQ(inventory->itemText(2), "增加");
    EXPECT_EQ(inventory->refreshButton(), nullptr);   // a fixed list is not reread
    auto *month = panel.findChild<DataComboBox *>("dynamicOrderMonth");
    // Thirteen items, the empty one and twelve months; a DefaultValue of "3" becomes the selected
    // key.
    EXPECT_EQ(month->count(), 13);
    EXPECT_EQ(month->key(), "3");
}

// At 60 pixels high the panel cannot hold three rows, so the vertical layout puts a later field at
// the top of a new column to the right of the first.
TEST_F(ControlFactoryTest, VerticalLayoutStartsANewColumnWhenThePanelIsFull)
{
    for (const char *name : {"A", "B", "C"})
        searchField(QLatin1String(name), Text);
    panel.resize(800, 60);
    fill(nullptr, false);
    const QRect first = panel.findChild<QWidget *>("dynamicA")->geometry();
    const QRect third = panel.findChild<QWidget *>("dynamicC")->geometry();
    EXPECT_EQ(third.top(), first.top());
    EXPECT_GT(third.left(), first.right());
}

// Two faults are expected, an unknown control type and a pop-up whose reference module does not
// exist; each problem text names the module or field and the bad number, and building goes on to
// the later field.
TEST_F(ControlFactoryTest, InconsistentMetadataIsNamedAndTheRestIsBuilt)
{
    searchField(QStringLiteral("Good"), Text);
    searchField(QStringLiteral("Odd"), 77);   // no such control type
    searchField(QStringLiteral("SupplierName"), PopUpBox, [](auto &f) { f.RefModuleNo = 99999; });
    searchField(QStringLiteral("AfterThem"), Text);
    const ControlPanelBuild built = fill();
    ASSERT_EQ(built.problems.size(), 2);
    EXPECT_TRUE(built.problems[0].contains("frmThing") && built.problems[0].contains("Odd")) << built.problems[0].toStdString();
    EXPECT_TRUE(built.problems[1].contains("SupplierName") && built.problems[1].contains("99999"));
    EXPECT_NE(panel.findChild<QLabel *>("Label_dynamicOdd"), nullptr);   // the label of the unknown kind stays
    EXPECT_NE(panel.findChild<QWidget *>("dynamicSupplierName"), nullptr);
    EXPECT_NE(panel.findChild<QWidget *>("dynamicAfterThem"), nullptr);
}

// Without the finance right a finance-flagged field gets no control at all, so only Name is built.
TEST_F(ControlFactoryTest, FinanceFieldsNeedTheRight)
{
    searchField(QStringLiteral("Cost"), Text, [](auto &f) { f.FinanceFieldFlag = true; });
    searchField(QStringLiteral("Name"), Text);
    env.employee.canViewFinanceField = false;
    const ControlPanelBuild built = fill();
    EXPECT_EQ(built.controls.size(), 1);
    EXPECT_EQ(panel.findChild<QWidget *>("dynamicCost"), nullptr);
}

// Bound controls show the current record and follow each cursor move; typing or clicking puts the
// data set into edit state and writes through to the field.
TEST_F(ControlFactoryTest, BoundControlsFollowTheCurrentRecordAndWriteIntoIt)
{
    searchField(QStringLiteral("Name"), Text);
    searchField(QStringLiteral("ActiveFlag"), CheckBox);
    searchField(QStringLiteral("BirthDate"), DateText, [](auto &f) { f.FieldDataTypeCode = QStringLiteral("date"); });
    data.addField(QStringLiteral("Name"), core::FieldKind::String, 40);
    data.addField(QStringLiteral("ActiveFlag"), core::FieldKind::Boolean);
    data.addField(QStringLiteral("BirthDate"), core::FieldKind::Date);
    data.createDataSet();
    data.appendRowUnlogged({QStringLiteral("甲"), true, QDate(2000, 2, 29)});
    // The second row has an empty date, which must show as empty text.
    data.appendRowUnlogged({QStringLiteral("乙"), false, core::Value()});
    data.first();
    fill(&data);
    auto *name = panel.findChild<FieldEdit *>("dynamicName");
    auto *active = panel.findChild<FieldCheckBox *>("dynamicActiveFlag");
    auto *birth = panel.findChild<DateEdit *>("dynamicBirthDate");
    EXPECT_EQ(name->text(), "甲");
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(birth->text(), "2000-02-29");
    EXPECT_TRUE(birth->isReadOnly());   // a plain date comes from the picker

    data.next();
    EXPECT_EQ(name->text(), "乙");
    EXPECT_FALSE(active->isChecked());
    EXPECT_EQ(birth->text(), "");

    // One typed character is enough to start editing and append to the stored value.
    QTest::keyClicks(name, QStringLiteral("x"));
    EXPECT_EQ(data.state(), core::DataSetState::Edit);
    EXPECT_EQ(data.fieldByName("Name").asString(), "乙x");
    active->click();
    EXPECT_TRUE(data.fieldByName("ActiveFlag").asBoolean());
    // After posting, moving back shows the first record again, so the edit follows the cursor
    // rather than keeping its typed text.
    data.post();
    data.first();
    EXPECT_EQ(name->text(), "甲");
}

// Table-2 fields become grid columns in field order: a zero width falls back to 80 pixels, an
// invisible field gives a hidden column, the caption becomes the header and a SumFlag turns on a
// footer with the column sum.
TEST_F(ControlFactoryTest, GridColumnsFromFields)
{
    build.field(ModuleNo, 2, QStringLiteral("GoodsName"), [](auto &f) { f.ColumnWidth = 0; f.FieldCaption = QStringLiteral("商品"); });
    build.field(ModuleNo, 2, QStringLiteral("Quantity"), [](auto &f) { f.ColumnWidth = 96; f.SumFlag = true; });
    build.field(ModuleNo, 2, QStringLiteral("GoodsNo"), [](auto &f) { f.VisibleFlag = false; f.ReadOnlyFlag = true; });
    // This local data set hides the fixture's member of the same name.
    core::DataSet data;
    data.addField(QStringLiteral("GoodsName"), core::FieldKind::String, 40);
    data.addField(QStringLiteral("Quantity"), core::FieldKind::Float);
    data.addField(QStringLiteral("GoodsNo"), core::FieldKind::Integer);
    data.createDataSet();
    data.appendRowUnlogged({QStringLiteral("a"), 1.5, 1});
    data.appendRowUnlogged({QStringLiteral("b"), 2.0, 2});
    DataGrid grid;
    grid.setDataSet(&data);
    CreateGridColumns(stores, grid, ModuleNo, 2);
    EXPECT_EQ(grid.tableNo, 2);
    EXPECT_EQ(grid.dataModel()->columnFields(), (QStringList{"GoodsName", "Quantity", "GoodsNo"}));
    EXPECT_EQ(grid.columnWidth(0), 80);
    EXPECT_EQ(grid.columnWidth(1), 96);
    EXPECT_TRUE(grid.isColumnHidden(2));
    EXPECT_EQ(grid.dataModel()->headerData(0, Qt::Horizontal).toString(), "商品");
    EXPECT_TRUE(grid.footerShown());
    // The sum of 1.5 and 2.0.
    EXPECT_EQ(grid.footerText("Quantity"), "3.5");
    // Amounts whose binary sum is not exact show as the cents they are.
    data.appendRowUnlogged({QStringLiteral("c"), 114.16, 3});
    data.appendRowUnlogged({QStringLiteral("d"), 104.42, 4});
    // The footer follows rows appended after the columns were made: 3.5 + 114.16 + 104.42 gives
    // 222.08.
    EXPECT_EQ(grid.footerText("Quantity"), "222.08");

    // Masking a finance column hides it and shows asterisks in its footer; passing true shows it
    // again.
    SetFinanceColumnMask(grid, QStringLiteral("Quantity"), false);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.footerText("Quantity"), "******");
    SetFinanceColumnMask(grid, QStringLiteral("Quantity"), true);
    EXPECT_FALSE(grid.isColumnHidden(1));
}

// The row the user moves to in a grid is the record a picker returns or a button acts on, also when the
// data set's cursor stood elsewhere before the grid showed it.
TEST(DataGridCursor, TheRowMovedToBecomesTheCurrentRecord)
{
    testApp();
    core::DataSet data;
    data.addField(QStringLiteral("Code"), core::FieldKind::String, 10);
    data.createDataSet();
    for (const char *code : {"T001", "J001", "A001"})
        data.appendRowUnlogged({QString::fromLatin1(code)});
    // The cursor stands on the last row before the grid attaches, so any later position comes from
    // the grid.
    data.last();
    DataGrid grid;
    grid.setDataSet(&data);
    grid.setCurrentIndex(grid.model()->index(0, 0));
    // recNo counts from 1, so grid row 0 is record 1.
    EXPECT_EQ(data.recNo(), 1);
    // Down moves to grid row 1, which is record 2 with code J001.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(data.recNo(), 2);
    EXPECT_EQ(data.fieldByName(QStringLiteral("Code")).asString(), QStringLiteral("J001"));
    // Moving the record moves the view as before.
    data.last();
    EXPECT_EQ(grid.currentIndex().row(), 2);
}

// A function-key mark at the end of a column title lets that key focus the column; on a pop-up
// column it also calls the picker callback given to CreateGridColumns, unless the grid is
// read-only.
TEST_F(ControlFactoryTest, AFunctionKeyInAColumnTitleFocusesItAndOpensItsPicker)
{
    build.field(ModuleNo, 2, QStringLiteral("GoodsName"), [](auto &f) { f.ControlTypeNo = PopUpBox; });
    build.field(ModuleNo, 2, QStringLiteral("Quantity"));
    data.addField(QStringLiteral("GoodsName"), core::FieldKind::String, 40);
    data.addField(QStringLiteral("Quantity"), core::FieldKind::Float);
    data.createDataSet();
    data.appendRowUnlogged({QStringLiteral("a"), 1.0});
    data.first();
    auto *grid = new DataGrid(&panel);
    grid->setDataSet(&data);
    int pickers = 0;
    // The callback counts picker requests and reports each as handled.
    CreateGridColumns(stores, *grid, ModuleNo, 2, [&](DataGrid *) { return ++pickers > 0; });
    QList<GridColumnSpec> columns = grid->columns();
    // The marks are added after the columns exist, so setColumns must take them in for the
    // dispatcher to find them.
    columns[0].title += QStringLiteral(" (F3)");
    columns[1].title += QStringLiteral(" (F2)");
    grid->setColumns(columns);
    panel.show();

    DispatchHotKey(&panel, Qt::Key_F2, Qt::NoModifier);
    EXPECT_EQ(grid->focusedFieldName(), "Quantity");
    EXPECT_EQ(pickers, 0);   // no edit button on a plain column
    DispatchHotKey(&panel, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(grid->focusedFieldName(), "GoodsName");
    EXPECT_EQ(pickers, 1);
    // With the grid read-only, F3 may still focus the column but must not reach the picker.
    grid->gridReadOnly = true;
    DispatchHotKey(&panel, Qt::Key_F3, Qt::NoModifier);
    EXPECT_EQ(pickers, 1);
}

} // namespace

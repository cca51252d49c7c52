// Employees and their rights: the paste rule on right rows, the employee save check, and the rights editor
// against a real server in-process with the demo account set (copying one employee's rights onto another
// copies exactly; system administrators are not listed).
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "masterdata/EmployeeRights.h"
#include "masterdata/uEmployeeModuleOperationRight.h"
#include "metadata/ModuleStores.h"
#include "server/ModuleData.h"

#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

namespace {

using masterdata::RightsRows;

// Stored module-right rows: module number -> ticked.
void fillStored(RightsRows &rows, const std::map<int, bool> &ticks)
{
    // Rebuilds the stored table's layout from nothing. Closing first lets the fields be cleared,
    // and createDataSet has to follow the addField calls before any row can be appended. The first
    // column holds employee 2 for every row.
    core::DataSet &stored = rows.stored();
    stored.close();
    stored.clearFields();
    stored.addField(QStringLiteral("EmployeeNo"), core::FieldKind::LargeInt);
    stored.addField(QStringLiteral("ModuleNo"), core::FieldKind::LargeInt);
    stored.addField(masterdata::EnabledColumn, core::FieldKind::LargeInt);
    stored.createDataSet();
    for (const auto &[module, ticked] : ticks)
        stored.appendRowUnlogged({core::Value(qint64(2)), core::Value(qint64(module)), core::Value(qint64(ticked))});
    // Copies the stored rows into shown(), which is what paste and tickAll work on.
    rows.show({});
}

// Column positions are looked up by name. A later row with the same module number overwrites an
// earlier one. The map is sorted by module, so comparing two results does not depend on row order.
std::map<int, bool> ticksOf(core::DataSet &rows)
{
    std::map<int, bool> ticks;
    const int module = rows.fieldNames().indexOf(QStringLiteral("ModuleNo"));
    const int tick = rows.fieldNames().indexOf(masterdata::EnabledColumn);
    for (int row = 0; row < rows.recordCount(); ++row)
        ticks[int(rows.valueAt(row, module).toInt64())] = rows.valueAt(row, tick).toBool();
    return ticks;
}

// A worked example. The clipboard has 10 on, 11 off, 12 on and 14 on; onto has 10 on, 11 on, 12
// off and 13 on. Modules 10, 11 and 12 are in both, and of these only 11 and 12 differ. Module 14
// has no row in onto and is ignored, and 13 keeps its tick.
TEST(RightsRowsRules, PasteTakesTheClipboardsTicksWhereTheKeysMatchAndOnlyThoseThatDiffer)
{
    RightsRows from({QStringLiteral("ModuleNo")});
    fillStored(from, {{10, true}, {11, false}, {12, true}, {14, true}});
    RightsRows onto({QStringLiteral("ModuleNo")});
    fillStored(onto, {{10, true}, {11, true}, {12, false}, {13, true}});
    // A clone, so the clipboard no longer depends on what later happens to from's rows.
    const auto clipboard = from.shown().clone();

    EXPECT_EQ(onto.paste(*clipboard), 2);   // 11 and 12 differ; 10 is the same; 13 is not in the clipboard
    EXPECT_EQ(ticksOf(onto.shown()), (std::map<int, bool>{{10, true}, {11, false}, {12, true}, {13, true}}));
    // paste only touches shown(). The stored rows keep the old ticks until takeShownTicks.
    EXPECT_EQ(ticksOf(onto.stored()), (std::map<int, bool>{{10, true}, {11, true}, {12, false}, {13, true}}));   // until saved

    // Returns how many rows it carried from shown() into stored(): here 11 and 12.
    EXPECT_EQ(onto.takeShownTicks(), 2);
    EXPECT_EQ(ticksOf(onto.stored()), (std::map<int, bool>{{10, true}, {11, false}, {12, true}, {13, true}}));
    EXPECT_EQ(onto.stored().changeCount(), 2);   // the delta saved holds the two changed rows only
    // The shown rows now equal the clipboard, so nothing differs and the count is 0.
    EXPECT_EQ(onto.paste(*clipboard), 0);

    // Clears every shown tick, including module 13, which the clipboard never had.
    onto.tickAll(false);
    EXPECT_EQ(ticksOf(onto.shown()), (std::map<int, bool>{{10, false}, {11, false}, {12, false}, {13, false}}));
}

// Each row is one case of the refusal rule. Only the first, a new employee who may log in with an
// empty password, is refused.
TEST(EmployeeSaveRules, ANewEmployeeWhoMayLogInNeedsAPassword)
{
    const struct {
        bool canLogin;
        const char *password;
        bool newEmployee;
        bool refused;
    } cases[] = {
        {true, "", true, true},
        {true, "secret", true, false},
        {false, "", true, false},
        {true, "", false, false},   // a saved employee's password is never sent back: empty keeps it
    };
    for (const auto &c : cases) {
        const QString refusal = masterdata::EmployeePasswordRefusal(c.canLogin, QString::fromUtf8(c.password), c.newEmployee);
        // A refusal is any non-empty text. Streaming the inputs names the failing case.
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.canLogin << c.password << c.newEmployee;
    }
    // The refusal text spans more than one line.
    EXPECT_TRUE(masterdata::EmployeePasswordRefusal(true, {}, true).contains(QLatin1Char('\n')));
}

class RightsEditor : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        // The rights editor is opened as the administrator, after the base fixture has set up the
        // server.
        logIn(QStringLiteral("admin"));
    }

    // Both kinds of right rows of an employee as the server holds them: "module" or "module/operation" -> ticked.
    std::map<std::string, bool> storedRights(int employeeNo)
    {
        std::map<std::string, bool> rights;
        // Module rights are read from the first module and operation rights from the second. Both
        // go into one map.
        for (const char *code : {"frmEmployeeModuleRight", "frmEmployeeModuleOperationRight"}) {
            const metadata::TModuleClass *module = environment.modules()->GetModulePropertyByCode(QString::fromLatin1(code));
            core::DataSet rows;
            EXPECT_TRUE(server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = module->ModuleNo,
                                                     .condition = QStringLiteral("a.EmployeeNo=%1").arg(employeeNo)}));
            // The operation-right table is told apart by its OperationNo column. Its keys become
            // "module/operation", so they cannot collide with the plain module keys.
            const bool operations = rows.findField(QStringLiteral("OperationNo")) != nullptr;
            for (rows.first(); !rows.eof(); rows.next()) {
                QString key = rows.fieldByName(QStringLiteral("ModuleNo")).asString();
                if (operations)
                    key += QLatin1Char('/') + rows.fieldByName(QStringLiteral("OperationNo")).asString();
                rights[key.toStdString()] = rows.fieldByName(masterdata::EnabledColumn).asBoolean();
            }
        }
        return rights;
    }

    static bool selectEmployee(masterdata::TfrmEmployeeModuleOperationRight &form, const QString &code)
    {
        // locate makes the employee the current row. A positive CurrentEmployeeNo confirms that
        // the form followed the move.
        return form.dtsEmployee.locate(QStringLiteral("EmployeeCode"), {core::Value(code)}) && form.CurrentEmployeeNo() > 0;
    }
};

TEST_F(RightsEditor, ListsTheEmployeesWhoMayLogInWithoutTheSystemAdministrators)
{
    masterdata::TfrmEmployeeModuleOperationRight form(environment.formEnvironment());
    form.InitForm();
    QStringList codes;
    for (form.dtsEmployee.first(); !form.dtsEmployee.eof(); form.dtsEmployee.next())
        codes << form.dtsEmployee.fieldByName(QStringLiteral("EmployeeCode")).asString();
    codes.sort();
    // The list is sorted first, so its order does not matter. The administrator account is not
    // listed.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("finance"), QStringLiteral("sales"), QStringLiteral("stock")}));
    // The first employee's rights are there at once, every controlled module and its operations.
    EXPECT_GT(form.dtsModuleRight().recordCount(), 10);
    // More operation rows than module rows means some module has more than one operation.
    EXPECT_GT(form.dtsOperationRight().recordCount(), form.dtsModuleRight().recordCount());
    // Nothing has been edited yet, so saving is off.
    EXPECT_FALSE(form.btnSaveModuleRight->isEnabled());
}

TEST_F(RightsEditor, CopyingOneEmployeesRightsOntoAnotherCopiesExactly)
{
    masterdata::TfrmEmployeeModuleOperationRight form(environment.formEnvironment());
    form.InitForm();
    ASSERT_TRUE(selectEmployee(form, QStringLiteral("stock")));
    const int stock = form.CurrentEmployeeNo();
    // Takes stock's rights as the clipboard before the selection moves to sales.
    form.CopyRights();
    ASSERT_TRUE(selectEmployee(form, QStringLiteral("sales")));
    const int sales = form.CurrentEmployeeNo();
    // A precondition: the two employees must start with different rights, or the copy would prove
    // nothing.
    ASSERT_NE(storedRights(sales), storedRights(stock));

    // Pasting marks both grids as changed. The module and operation rights are then saved by
    // separate calls.
    form.PasteRights();
    EXPECT_TRUE(form.btnSaveModuleRight->isEnabled());
    EXPECT_TRUE(form.btnSaveOperationRight->isEnabled());
    EXPECT_TRUE(form.SaveModuleRights());
    EXPECT_TRUE(form.SaveOperationRights());
    EXPECT_FALSE(form.btnSaveModuleRight->isEnabled());
    const auto copied = storedRights(sales), original = storedRights(stock);
    // This loop checks only the keys of the original. The size comparison below catches any extra
    // rows the copy might hold.
    for (const auto &[key, ticked] : original)
        if (!copied.count(key) || copied.at(key) != ticked)
            ADD_FAILURE() << key << " copied as " << (copied.count(key) ? int(copied.at(key)) : -1) << " from " << ticked;
    EXPECT_EQ(copied.size(), original.size());
}

TEST_F(RightsEditor, LeavingAnEmployeeWithUnsavedModuleRightsAsksAndCancelDropsThem)
{
    masterdata::TfrmEmployeeModuleOperationRight form(environment.formEnvironment());
    form.InitForm();
    ASSERT_TRUE(selectEmployee(form, QStringLiteral("finance")));
    const int finance = form.CurrentEmployeeNo();
    const auto before = storedRights(finance);
    form.CheckBoxAllModule->click();   // ticks every module: the save button wakes up
    ASSERT_TRUE(form.btnSaveModuleRight->isEnabled());

    QStringList asked;
    // Every message is answered with ok false, the cancel, and its title is kept for the checks.
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &r) {
        asked << r.title;
        return forms::MessageAnswer{.ok = false};
    });
    // Moving to another employee still goes ahead after the cancel. The unsaved ticks are dropped,
    // which turns the save button off again.
    ASSERT_TRUE(selectEmployee(form, QStringLiteral("stock")));
    ASSERT_EQ(asked.size(), 1);
    // Streaming the title shows the actual wording if it lacks the expected text.
    EXPECT_TRUE(asked.front().contains(QStringLiteral("模块权限"))) << asked.front().toStdString();
    EXPECT_FALSE(form.btnSaveModuleRight->isEnabled());
    // The cancel saved nothing: the server still holds finance's rights as they were before the
    // click.
    EXPECT_EQ(storedRights(finance), before);
}

} // namespace

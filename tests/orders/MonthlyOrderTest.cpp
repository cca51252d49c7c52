// A monthly document (the salary sheet) against the in-process server with the demo account set: New lists
// every employee once with the employee's bank and salary columns, a reload adds nobody twice, and a second
// document of the same month is refused with the offer to open the first one.
#include "QtTestApp.h"

#include "OrderWindowFixture.h"

#include "forms/FieldControls.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "server/ModuleData.h"
#include "sql/ModuleDataRequest.h"

#include <QDate>
#include <QSet>

namespace {

using namespace orderwindowtest;

const QString SalarySheet = QStringLiteral("frmEmployeeSalaryOrder");
constexpr int EmployeeModuleNo = 10005;

class MonthlyOrder : public OrderWindow {
protected:
    // The employees' numbers as the server has them, with employee 3's bank and salary filled in first.
    static QSet<qint64> employeesWithSalaryOfThree()
    {
        core::DataSet employees;
        EXPECT_TRUE(server::GetModuleData(employees, sql::ModuleDataRequest{.kind = sql::ModuleRequestKind::TableData,
                                                                            .moduleNo = EmployeeModuleNo, .condition = QStringLiteral("1=1")}));
        EXPECT_TRUE(employees.locate(QStringLiteral("EmployeeNo"), {core::Value(qint64(3))}));
        employees.edit();
        employees.fieldByName(QStringLiteral("BankAccountCode")).setValue(core::Value(QStringLiteral("6222000011112222")));
        employees.fieldByName(QStringLiteral("BasicSalaryAmount")).setValue(core::Value(6000.0));
        employees.post();
        EXPECT_EQ(server::ApplyModuleUpdates(employees, EmployeeModuleNo, 1), QString());
        QSet<qint64> numbers;
        for (employees.first(); !employees.eof(); employees.next())
            numbers << employees.fieldByName(QStringLiteral("EmployeeNo")).value().toInt64();
        return numbers;
    }

    static QList<qint64> lineEmployees(core::DataSet &lines)
    {
        QList<qint64> keys;
        for (lines.first(); !lines.eof(); lines.next())
            keys << lines.fieldByName(QStringLiteral("EmployeeNo")).value().toInt64();
        return keys;
    }
};

TEST_F(MonthlyOrder, NewListsEveryEmployeeOnceAndASecondSheetOfTheMonthOffersTheFirst)
{
    const QSet<qint64> expected = employeesWithSalaryOfThree();
    ASSERT_GE(expected.size(), 3);

    auto form = open(SalarySheet);
    form->btnAddClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Insert);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(form->dtsMain.fieldByName(QStringLiteral("BusinessYear")).value().toInt64(), today.year());
    EXPECT_EQ(form->dtsMain.fieldByName(QStringLiteral("BusinessMonth")).value().toInt64(), today.month());

    core::DataSet &lines = form->dtsDetail;
    QList<qint64> listed = lineEmployees(lines);
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_EQ(QSet<qint64>(listed.begin(), listed.end()), expected);
    ASSERT_TRUE(lines.locate(QStringLiteral("EmployeeNo"), {core::Value(qint64(3))}));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("EmployeeName")).asString(), QStringLiteral("李娜"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("BankAccountCode")).asString(), QStringLiteral("6222000011112222"));
    EXPECT_DOUBLE_EQ(lines.fieldByName(QStringLiteral("BasicSalaryAmount")).asFloat(), 6000.0);

    // Reloading again lists nobody twice.
    form->btnReloadDetailClick();
    form->btnReloadDetailClick();
    listed = lineEmployees(lines);
    EXPECT_EQ(listed.size(), expected.size());
    EXPECT_EQ(QSet<qint64>(listed.begin(), listed.end()), expected);

    // Every line is paid from account 1.
    const QString account = form->MP->AccountNoField;
    const QString accountName = forms::ColumnOfFieldName(env().modules->GetDetailAccountNoFieldName(*form->MP));
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        lines.fieldByName(account).setValue(core::Value(qint64(1)));
        lines.fieldByName(accountName).setValue(core::Value(QStringLiteral("demo")));
        lines.post();
    }
    form->btnSaveClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Browse) << messages.join(QLatin1Char('\n')).toStdString();
    const QString first = form->KeyFieldValue;
    ASSERT_FALSE(first.isEmpty());

    // A line the user removed comes back on reload, and takes its account from the newest sheet's line of that employee.
    ASSERT_TRUE(lines.locate(QStringLiteral("EmployeeNo"), {core::Value(qint64(3))}));
    const QString savedAccountName = lines.fieldByName(accountName).asString();
    form->btnEditClick();
    ASSERT_TRUE(lines.locate(QStringLiteral("EmployeeNo"), {core::Value(qint64(2))}));
    form->btnDeleteRowClick();
    form->btnReloadDetailClick();
    ASSERT_TRUE(lines.locate(QStringLiteral("EmployeeNo"), {core::Value(qint64(2))}));
    EXPECT_EQ(lines.fieldByName(account).value().toInt64(), 1);
    EXPECT_EQ(lines.fieldByName(accountName).asString(), savedAccountName);
    form->btnCancelClick();

    // The second sheet of the month: the user is asked and, answering yes, lands on the first one.
    ShownMessages shown;
    form->btnAddClick();
    ASSERT_EQ(shown.texts.size(), 1) << shown.all().toStdString();
    EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("系统检测到已经存在有当前年份当前月份的单据"))) << shown.all().toStdString();
    EXPECT_TRUE(shown.texts[0].contains(QStringLiteral("是否要跳转到该单据"))) << shown.all().toStdString();
    EXPECT_EQ(form->KeyFieldValue, first);
    EXPECT_EQ(form->editState(), orders::OrderEditState::Browse);
}

} // namespace

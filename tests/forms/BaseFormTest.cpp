// The base form and its pickers, the quick date ranges and the quantity-limit colours.
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "StoreBuilder.h"

#include "core/DataSet.h"
#include "forms/BaseDataPicker.h"
#include "forms/DataGrid.h"
#include "forms/DatePicker.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "forms/OrderNoPicker.h"
#include "forms/QuantityLimit.h"
#include "forms/QuickDates.h"
#include "forms/uBase.h"
#include "metadata/ModuleStores.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace forms;
using sqltest::StoreBuilder;

namespace {

// Each case gives a period code, the day it is asked on and the expected first and last day. The
// range runs from 00:00:00 on the first day to 23:59:59 on the last.
TEST(QuickDateRange, EveryPeriodFromItsDay)
{
    struct Case {
        const char *code;
        QDate today;
        QDate start;
        QDate end;
    };
    // Weeks run Monday to Sunday, so on Thursday 2026-01-01 last week is 2025-12-22 to 2025-12-28,
    // across the year end. This month in February 2024 ends on the 29th.
    const Case cases[] = {
        {"Today", {2026, 3, 15}, {2026, 3, 15}, {2026, 3, 15}},
        {"Yesterday", {2026, 3, 1}, {2026, 2, 28}, {2026, 2, 28}},
        {"ThisWeek", {2026, 3, 15}, {2026, 3, 9}, {2026, 3, 15}},    // a Sunday ends the week that began six days before
        {"ThisWeek", {2026, 3, 16}, {2026, 3, 16}, {2026, 3, 22}},   // a Monday starts one
        {"LastWeek", {2026, 3, 15}, {2026, 3, 2}, {2026, 3, 8}},
        {"LastWeek", {2026, 1, 1}, {2025, 12, 22}, {2025, 12, 28}},
        {"ThisMonth", {2024, 2, 10}, {2024, 2, 1}, {2024, 2, 29}},
        {"LastMonth", {2026, 1, 20}, {2025, 12, 1}, {2025, 12, 31}},  // January gives December of the year before
        {"LastMonth", {2026, 3, 31}, {2026, 2, 1}, {2026, 2, 28}},
        {"ThisYear", {2026, 12, 31}, {2026, 1, 1}, {2026, 12, 31}},
        {"LastYear", {2026, 1, 1}, {2025, 1, 1}, {2025, 12, 31}},
    };
    for (const Case &c : cases) {
        DateTimeRange range;
        ASSERT_TRUE(QuickDateRange(QLatin1String(c.code), c.today, range)) << c.code;
        EXPECT_EQ(range.start, QDateTime(c.start, QTime(0, 0))) << c.code << ' ' << c.today.toString().toStdString();
        EXPECT_EQ(range.end, QDateTime(c.end, QTime(23, 59, 59))) << c.code << ' ' << c.today.toString().toStdString();
    }
    // An unknown code returns false.
    DateTimeRange untouched;
    EXPECT_FALSE(QuickDateRange(QStringLiteral("NextWeek"), QDate(2026, 1, 1), untouched));
}

TEST(QuantityLimitColor, RoundedHalvesToEvenAgainstTheLimits)
{
    // Each case gives a quantity, the minimum and maximum limits and the expected colour: red
    // below the minimum, magenta above the maximum, and an invalid colour otherwise.
    struct Case {
        double quantity, min, max;
        QColor expected;
    };
    // The quantity is rounded half to even before comparing. In the last case both limits are
    // negative, and -3 gets no colour.
    const Case cases[] = {
        {4.5, 5, 0, Qt::red},         // 4.5 rounds to 4: below 5
        {5.5, 0, 5, Qt::magenta},     // 5.5 rounds to 6: above 5
        {4.5, 4, 0, QColor()},
        {6.5, 0, 6, QColor()},        // 6.5 rounds to 6
        {1, 5, 0.5, Qt::red},         // the minimum first; the maximum is not looked at
        {100, 0, 0, QColor()},        // no limits
        {-3, -1, -5, QColor()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuantityLimitColor(c.quantity, c.min, c.max), c.expected) << c.quantity << ' ' << c.min << ' ' << c.max;

    // The data-set overload reads Quantity and MinQuantityLimit from the given row. Row 0 holds
    // 4.5, which rounds to 4, below 5, so it is red; row 1 holds 7 and gets no colour.
    core::DataSet goods;
    goods.addField(QStringLiteral("Quantity"), core::FieldKind::Float);
    goods.addField(QStringLiteral("MinQuantityLimit"), core::FieldKind::Float);
    goods.createDataSet();
    goods.appendRowUnlogged({4.5, 5.0});
    goods.appendRowUnlogged({7.0, 5.0});
    EXPECT_EQ(QuantityLimitColor(goods, 0), QColor(Qt::red));
    EXPECT_EQ(QuantityLimitColor(goods, 1), QColor());
}

TEST(DatePicker, OpensAtTheCursorInsideTheScreen)
{
    // For a 320x264 picker on a 1920x1080 screen, a cursor at (600, 300) gives (440, 308): centred
    // horizontally on the cursor and 8 pixels below it.
    const QRect screen(0, 0, 1920, 1080);
    const QSize size(320, 264);
    EXPECT_EQ(DatePickerPosition({600, 300}, size, screen), QPoint(440, 308));
    // Near the bottom-right corner: above the cursor and inside the right edge.
    EXPECT_EQ(DatePickerPosition({1910, 1070}, size, screen), QPoint(1920 - 1 - 16 - 320, 1070 - 264 - 24));
    // The field text is used when it parses as a date; otherwise, including a bare number, the
    // fallback date is returned.
    EXPECT_EQ(InitialPickerDate(QStringLiteral("2026-02-03"), QDate(2000, 1, 1)), QDate(2026, 2, 3));
    EXPECT_EQ(InitialPickerDate(QStringLiteral("not a date"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
    EXPECT_EQ(InitialPickerDate(QStringLiteral("12345"), QDate(2000, 1, 1)), QDate(2000, 1, 1));
}

// Module numbers used both to register the metadata and to look it up.
constexpr int CustomerModuleNo = 10600;
constexpr int CustomerTypeModuleNo = 10601;
// Control type numbers as field metadata holds them; only these two are used here.
enum Control { Text = 1, PopUpBox = 8 };

// Form that counts its initialisation and hook calls while still running the base behaviour, so
// tests can check how often each step runs.
class CountingForm final : public TfrmBaseOther {
public:
    using TfrmBaseOther::TfrmBaseOther;
    int inits = 0, componentInits = 0, afterShows = 0, afterPicks = 0;
    void InitForm() override
    {
        ++inits;
        TfrmBaseOther::InitForm();
    }
    void InitComponentEvents() override
    {
        ++componentInits;
        TfrmBaseOther::InitComponentEvents();
    }
    // The after-show and after-pick hooks do nothing but count.
    void AfterFormShow() override { ++afterShows; }
    void AfterSelectRefData(QWidget *) override { ++afterPicks; }
};

class BaseFormTest : public ::testing::Test {
protected:
    // Registers both modules and the customer fields in the stores. Then it fills a one-row
    // customer set and a two-row type set that the pickers hand back.
    BaseFormTest() : build(stores)
    {
        testApp();
        build.module(CustomerTypeModuleNo, QStringLiteral("frmCustomerType"), QStringLiteral("BaseData"), [](auto &m) {
            m.PrimaryKeyField = QStringLiteral("CustomerTypeNo");
            m.PrimaryNameField = QStringLiteral("CustomerTypeName");
        });
        build.module(CustomerModuleNo, QStringLiteral("frmCustomer"), QStringLiteral("BaseData"));
        // The name is a plain editable text control.
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerName"), [](auto &f) { f.ControlTypeNo = Text; f.EditFlag = true; });
        // The reference and a second column looked up through the same key.
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerTypeName"), [](auto &f) {
            f.ControlTypeNo = PopUpBox;
            f.EditFlag = true;
            f.RefModuleNo = CustomerTypeModuleNo;
            f.KeyFieldName = QStringLiteral("CustomerTypeNo");
            f.OriFieldName = QStringLiteral("CustomerTypeName");
        });
        // With no control type, this column gets no widget; it is filled from the picked type row
        // through the same key field.
        build.field(CustomerModuleNo, 1, QStringLiteral("CustomerTypeCode"), [](auto &f) {
            f.RefModuleNo = CustomerTypeModuleNo;
            f.KeyFieldName = QStringLiteral("CustomerTypeNo");
            f.OriFieldName = QStringLiteral("CustomerTypeCode");
        });
        // Forms built with env find their module metadata through these stores.
        env.modules = &stores;

        customer.addField(QStringLiteral("CustomerName"), core::FieldKind::String, 40);
        customer.addField(QStringLiteral("CustomerTypeNo"), core::FieldKind::Integer);
        customer.addField(QStringLiteral("CustomerTypeName"), core::FieldKind::String, 40);
        customer.addField(QStringLiteral("CustomerTypeCode"), core::FieldKind::String, 40);
        customer.createDataSet();
        // The customer starts on type 1, so the reference edit first shows that type's name.
        customer.appendRowUnlogged({QStringLiteral("甲"), 1, QStringLiteral("零售"), QStringLiteral("R")});
        customer.first();

        types.addField(QStringLiteral("CustomerTypeNo"), core::FieldKind::Integer);
        types.addField(QStringLiteral("CustomerTypeCode"), core::FieldKind::String, 10);
        types.addField(QStringLiteral("CustomerTypeName"), core::FieldKind::String, 40);
        types.createDataSet();
        types.appendRowUnlogged({1, QStringLiteral("R"), QStringLiteral("零售")});
        types.appendRowUnlogged({2, QStringLiteral("W"), QStringLiteral("批发")});
    }

    // The picker window stands in for the user: it chooses the row `choice` (1-based) or cancels (0).
    ScopedBaseDataPickerWindow picker(int choice)
    {
        // Each request is logged as module code and condition. The chosen row becomes the current
        // record of types, which is handed back as the result set.
        return ScopedBaseDataPickerWindow([this, choice](const FormEnvironment &, const BaseDataPickRequest &request,
                                                         BaseDataPickResult &result) {
            requests << request.moduleCode + QLatin1Char('|') + request.condition;
            if (choice > 0)
                types.setRecNo(choice);
            result.IsSelected = choice > 0;
            result.dataSet = &types;
        });
    }

    // stores is declared before build because build is constructed from it, and members are
    // initialised in declaration order.
    metadata::ModuleStores stores;
    StoreBuilder build;
    FormEnvironment env;
    core::DataSet customer;
    core::DataSet types;
    QStringList requests;
};

TEST_F(BaseFormTest, ShowingTwiceInitialisesOnceAndRunsTheAfterShowStepOnce)
{
    // The "_3" suffix on the form name still resolves to the customer module.
    CountingForm form(env, QStringLiteral("frmCustomer_3"));
    form.show();
    form.hide();
    form.show();
    // The wait lets a queued after-show step run. The counts then show that the second show
    // repeated neither initialisation nor that step.
    QTest::qWait(150);
    EXPECT_EQ(form.inits, 1);
    EXPECT_EQ(form.componentInits, 1);
    EXPECT_EQ(form.afterShows, 1);
    ASSERT_NE(form.MP, nullptr);
    EXPECT_EQ(form.MP->ModuleNo, CustomerModuleNo);
    EXPECT_EQ(form.windowTitle(), "Customer");
}

TEST_F(BaseFormTest, RightsWithoutAModuleBelongToTheSystemEmployeeOnly)
{
    // Rights are checked with the code in lower case, so "Edit" matches "edit".
    env.hasOperationRight = [](int, const QString &code) { return code == QLatin1String("edit"); };
    CountingForm form(env, QStringLiteral("frmCustomer"));
    form.InitForm();
    EXPECT_TRUE(form.GetOperationRight(QStringLiteral("Edit")));
    EXPECT_FALSE(form.GetOperationRight(QStringLiteral("delete")));
    // A form whose name matches no module gets no rights unless the employee is a system
    // administrator.
    CountingForm stray(env, QStringLiteral("notAModule"));
    stray.InitForm();
    EXPECT_FALSE(stray.GetOperationRight(QStringLiteral("edit")));
    env.employee.systemAdministrator = true;
    EXPECT_TRUE(stray.GetOperationRight(QStringLiteral("delete")));
}

TEST_F(BaseFormTest, APickFillsTheReferenceAndACancelClearsItAndEverythingFromIt)
{
    CountingForm form(env, QStringLiteral("frmCustomer"));
    form.InitForm();
    QWidget panel(&form);
    panel.resize(800, 100);
    form.CreateModuleControl(&panel, CustomerModuleNo, 1, &customer);
    // Dynamic controls are named "dynamic" plus the field name. The reference edit is read-only
    // and starts with the current row's type name.
    auto *typeEdit = panel.findChild<PopUpEdit *>("dynamicCustomerTypeName");
    ASSERT_NE(typeEdit, nullptr);
    EXPECT_TRUE(typeEdit->isReadOnly());
    EXPECT_EQ(typeEdit->text(), "零售");

    {
        // The braces end the picker's scope before the checks run.
        const auto user = picker(2);
        typeEdit->clickButton();
    }
    // With no extra condition, the picker receives "1=1".
    EXPECT_EQ(requests, QStringList{"frmCustomerType|1=1"});
    // Picking row 2 writes its key into CustomerTypeNo and copies both looked-up columns, not only
    // the one shown.
    EXPECT_EQ(customer.fieldByName("CustomerTypeNo").asInteger(), 2);
    EXPECT_EQ(customer.fieldByName("CustomerTypeName").asString(), "批发");
    EXPECT_EQ(customer.fieldByName("CustomerTypeCode").asString(), "W");
    EXPECT_EQ(typeEdit->text(), "批发");
    EXPECT_EQ(typeEdit->keyNumber(), 2);

    {
        // A cancel clears the key and every column looked up through it.
        const auto user = picker(0);
        typeEdit->clickButton();
    }
    EXPECT_TRUE(customer.fieldByName("CustomerTypeNo").isNull());
    EXPECT_TRUE(customer.fieldByName("CustomerTypeName").isNull());
    EXPECT_TRUE(customer.fieldByName("CustomerTypeCode").isNull());
    EXPECT_EQ(typeEdit->text(), "");
    EXPECT_EQ(customer.fieldByName("CustomerName").asString(), "甲");   // the rest of the record is untouched
    // The after-pick hook runs for the pick and for the cancel.
    EXPECT_EQ(form.afterPicks, 2);
}

TEST_F(BaseFormTest, EnterOpensABoundPickerAndTypingChangesNothing)
{
    CountingForm form(env, QStringLiteral("frmCustomer"));
    QWidget panel(&form);
    panel.resize(800, 100);
    form.show();
    form.CreateModuleControl(&panel, CustomerModuleNo, 1, &customer);
    auto *typeEdit = panel.findChild<PopUpEdit *>("dynamicCustomerTypeName");
    const auto user = picker(0);
    // Typing is ignored by the read-only edit and opens no picker; Return then opens it once.
    QTest::keyClicks(typeEdit, QStringLiteral("x"));
    EXPECT_EQ(typeEdit->text(), "零售");
    EXPECT_TRUE(requests.isEmpty());
    QTest::keyClick(typeEdit, Qt::Key_Return);
    EXPECT_EQ(requests.size(), 1);
}

TEST_F(BaseFormTest, SearchPanelPickerStoresTheKeyAndText)
{
    // Marking the field searchable with an equality operator puts it into the search panel built
    // below.
    stores.GetModuleFieldRecord(CustomerModuleNo, 1, QStringLiteral("CustomerTypeName"))->SearchFlag = true;
    stores.GetModuleFieldRecord(CustomerModuleNo, 1, QStringLiteral("CustomerTypeName"))->OperatorTypeNo = sqltest::OpEqual;
    CountingForm form(env, QStringLiteral("frmCustomer"));
    form.InitForm();
    QWidget panel(&form);
    panel.resize(800, 100);
    // With no data set, search controls are built, and they keep the picked key and text in the
    // edit itself.
    form.CreateModuleControl(&panel, CustomerModuleNo, 1, nullptr);
    auto *typeEdit = panel.findChild<PopUpEdit *>("dynamicCustomerTypeName");
    ASSERT_NE(typeEdit, nullptr);
    const auto user = picker(2);
    typeEdit->clickButton();
    EXPECT_EQ(typeEdit->key(), "2");
    EXPECT_EQ(typeEdit->text(), "批发");
    // The condition uses the key field and the stored key, not the shown name.
    EXPECT_EQ(form.BuildSearchCondition(&panel).condition, "CustomerTypeNo ='2'");
}

TEST_F(BaseFormTest, SelectBaseDataRecordsTakesTheTickedRowsOrTheCurrentOne)
{
    core::DataSet chosen;
    {
        const auto user = picker(2);
        // An extra condition is appended in brackets after "1=1". With no ticked rows, the current
        // row (row 2) is copied.
        ASSERT_TRUE(SelectBaseDataRecords(env, QStringLiteral("frmCustomerType"), chosen, QStringLiteral("a.X=1")));
    }
    EXPECT_EQ(requests.last(), "frmCustomerType|1=1 and (a.X=1)");
    ASSERT_EQ(chosen.recordCount(), 1);
    EXPECT_EQ(chosen.fieldByName("CustomerTypeName").asString(), "批发");

    QString key = QStringLiteral("kept");
    const auto user = picker(0);
    // A cancelled pick returns false and leaves the key as it was.
    EXPECT_FALSE(SelectBaseData(env, QStringLiteral("frmCustomerType"), key));
    EXPECT_EQ(key, "kept");
}

TEST_F(BaseFormTest, AnOrderNumberPickCopiesThePartyColumns)
{
    // The customer number field is pointed at CustomerTypeNo, so a chosen order copies its party
    // columns into the customer row.
    stores.GetModuleProperty(CustomerModuleNo)->CustomerNoField = QStringLiteral("CustomerTypeNo");
    core::DataSet report;
    report.addField(QStringLiteral("OrderNo"), core::FieldKind::String, 20);
    report.addField(QStringLiteral("CustomerTypeNo"), core::FieldKind::Integer);
    report.addField(QStringLiteral("CustomerTypeName"), core::FieldKind::String, 40);
    report.createDataSet();
    report.appendRowUnlogged({QStringLiteral("PO-7"), 2, QStringLiteral("批发")});
    report.first();
    // This picker returns the order number and the report set positioned on its row.
    SetReportPickerWindow([&](const FormEnvironment &, const OrderNoPickRequest &request, OrderNoPickResult &result) {
        requests << request.reportModuleCode + QLatin1Char('|') + request.condition;
        result = {true, QStringLiteral("PO-7"), &report};
    });
    QString orderNo;
    EXPECT_TRUE(SelectOrderNo(env, QStringLiteral("frmOpenOrders"), CustomerModuleNo, 1, &customer, QStringLiteral("x=1"), orderNo));
    // The report picker is global, so it is reset before the checks and cannot reach later tests.
    SetReportPickerWindow({});
    EXPECT_EQ(orderNo, "PO-7");
    EXPECT_EQ(requests, QStringList{"frmOpenOrders|x=1"});
    EXPECT_EQ(customer.fieldByName("CustomerTypeNo").asInteger(), 2);
    EXPECT_EQ(customer.fieldByName("CustomerTypeName").asString(), "批发");
}

TEST_F(BaseFormTest, QuantityLimitColoursInTheGrid)
{
    core::DataSet goods;
    goods.addField(QStringLiteral("Quantity"), core::FieldKind::Float);
    goods.addField(QStringLiteral("MaxQuantityLimit"), core::FieldKind::Float);
    goods.createDataSet();
    goods.appendRowUnlogged({5.5, 5.0});
    goods.appendRowUnlogged({4.5, 5.0});
    CountingForm form(env, QStringLiteral("frmCustomer"));
    DataGrid grid;
    grid.setDataSet(&goods);
    // Row 0 holds 5.5, which rounds to 6, above the maximum 5, so it is magenta. Row 1 holds 4.5,
    // which rounds to 4, so it gets no colour.
    form.DrawQuantityLimitColor(&grid);
    EXPECT_EQ(grid.cellStyle(0, QStringLiteral("Quantity")).colour, QColor(Qt::magenta));
    EXPECT_FALSE(grid.cellStyle(1, QStringLiteral("Quantity")).colour.isValid());
}

TEST_F(BaseFormTest, ProcRefFieldWithoutACacheReportsTheName)
{
    CountingForm form(env, QStringLiteral("frmCustomer"));
    // No cached data exists here for the referenced module, so the message puts the given name in
    // brackets.
    EXPECT_EQ(form.ProcRefField(customer, QStringLiteral("frmCustomerType"), QStringLiteral("CustomerTypeNo"),
                                QStringLiteral("CustomerTypeName"), QStringLiteral("无此类")),
              "【无此类】该数据是无效的。");
    EXPECT_EQ(customer.fieldByName("CustomerTypeNo").asInteger(), 1);   // the row is not changed
}

TEST_F(BaseFormTest, InconsistentFieldsGiveOneMessageAndTheWindowStillOpens)
{
    // Control type 99 is unknown, and module 12345 is not registered.
    build.field(CustomerModuleNo, 1, QStringLiteral("Strange"), [](auto &f) { f.ControlTypeNo = 99; f.EditFlag = true; });
    build.field(CustomerModuleNo, 1, QStringLiteral("AreaName"), [](auto &f) {
        f.ControlTypeNo = PopUpBox;
        f.EditFlag = true;
        f.RefModuleNo = 12345;
        f.KeyFieldName = QStringLiteral("AreaNo");
    });
    QStringList shown;
    // Every message is captured instead of shown and gets the default answer.
    ScopedMessageResponder responder([&](const MessageRequest &r) {
        shown << r.title + QLatin1Char('|') + r.detail;
        return MessageAnswer{};
    });
    CountingForm form(env, QStringLiteral("frmCustomer"));
    QWidget panel(&form);
    panel.resize(800, 100);
    form.show();
    // All problems go into one message naming the form, both fields and the missing module, and
    // the form still opens.
    const ControlPanelBuild built = form.CreateModuleControl(&panel, CustomerModuleNo, 1, &customer);
    ASSERT_EQ(shown.size(), 1);
    for (const char *named : {"frmCustomer", "Strange", "AreaName", "12345"})
        EXPECT_TRUE(shown[0].contains(QLatin1String(named))) << named << ' ' << shown[0].toStdString();
    EXPECT_EQ(built.controls.size(), 3);   // name, type and the unresolvable area picker
    EXPECT_NE(panel.findChild<QWidget *>("dynamicCustomerName"), nullptr);
    EXPECT_TRUE(form.isVisible());
    // Its picker says what is wrong instead of opening.
    panel.findChild<PopUpEdit *>("dynamicAreaName")->clickButton();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains("12345"));
}

TEST_F(BaseFormTest, TemplateMenusSayWhatIsMissing)
{
    QStringList shown;
    ScopedMessageResponder responder([&](const MessageRequest &r) {
        shown << r.title + QLatin1Char('|') + r.detail;
        return MessageAnswer{};
    });
    CountingForm form(env, QStringLiteral("frmCustomer"));
    form.InitForm();
    // Printing an empty data set shows a single message instead of printing.
    form.PrintDataSet(core::DataSet());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("没有数据。"));
}

} // namespace

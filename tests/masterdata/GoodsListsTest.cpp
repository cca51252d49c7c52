// The goods' and customers' lists against a real server in-process with the demo account set: size groups
// rewritten from the user's choice, the customers' birthday colour on 29 February in a year without it, the
// overdue contacts' colour, the promotion inputs of the promotion window, and the fixed assets' values.
#include "DemoAccountSetFixture.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "forms/ModuleListColour.h"
#include "masterdata/BaseDataEditForms.h"
#include "masterdata/BaseDataEditing.h"
#include "masterdata/FixedAssets.h"
#include "orders/PointsExchange.h"
#include "orders/uPurchaseOrder.h"
#include "masterdata/uBaseData.h"
#include "masterdata/uCacheFunctions.h"
#include "masterdata/uCustomerClass.h"
#include "masterdata/uGoodsPromotionSettingEdit.h"
#include "masterdata/uGoodsSKU.h"
#include "masterdata/uSizeGroup.h"
#include "metadata/ModuleStores.h"
#include "server/ModuleData.h"
#include "sql/ModuleQuery.h"

#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class GoodsLists : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
    }
    const forms::FormEnvironment &env() const { return environment.formEnvironment(); }
    const metadata::TModuleClass &module(const char *code) const
    {
        return *environment.modules()->GetModulePropertyByCode(QString::fromLatin1(code));
    }
    // "SizeNo:SerialNo" of a size type's group as the server holds it, in SerialNo order.
    QStringList storedGroup(qint64 sizeTypeNo) const
    {
        core::DataSet rows;
        EXPECT_TRUE(server::GetModuleData(rows, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = module("frmSizeGroup").ModuleNo,
                                                 .condition = QStringLiteral(" and a.SizeTypeNo=%1").arg(sizeTypeNo)}));
        // Keyed by SerialNo, so values() comes out in serial order. If two rows shared a serial,
        // only the last would be kept.
        QMap<qint64, QString> bySerial;
        for (rows.first(); !rows.eof(); rows.next())
            bySerial.insert(rows.fieldByName(QStringLiteral("SerialNo")).asLargeInt(),
                            QStringLiteral("%1:%2").arg(rows.fieldByName(QStringLiteral("SizeNo")).asLargeInt())
                                .arg(rows.fieldByName(QStringLiteral("SerialNo")).asLargeInt()));
        return bySerial.values();
    }
    // The presets go in as texts. A failed save is reported, and whatever key the outcome holds is
    // returned.
    QString autoSaved(const QString &moduleCode, const QVariantMap &presets)
    {
        const masterdata::EditOutcome outcome = masterdata::OpenBaseDataEdit(env(), {moduleCode, masterdata::EditMode::AutoSave, {}, presets});
        EXPECT_TRUE(outcome.saved) << outcome.error.toStdString();
        return outcome.keyValue;
    }
    // The row of the list whose column holds the text; -1 when none.
    static int rowOf(const core::DataSet &rows, const QString &column, const QString &text)
    {
        const core::Field &field = rows.fieldByName(column);
        for (int row = 0; row < rows.recordCount(); ++row)
            if (rows.valueAt(row, field.index()).toString() == text)
                return row;
        return -1;
    }
};

TEST_F(GoodsLists, ASizeGroupIsRewrittenInTheChosenOrderAndAnEmptyOneIsRefused)
{
    masterdata::TfrmSizeGroup list(env(), QStringLiteral("frmSizeGroup"));
    list.InitForm();
    // The size-group list offers no import.
    EXPECT_TRUE(list.btnImport->isHidden());
    const QStringList before = storedGroup(1);
    // Size type 1 holds sizes 1 to 4 at serials 1 to 4.
    ASSERT_EQ(before, (QStringList{QStringLiteral("1:1"), QStringLiteral("2:2"), QStringLiteral("3:3"), QStringLiteral("4:4")}));

    QStringList shown;
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
        shown << request.title;
        return forms::MessageAnswer{};
    });
    // Replaces the size-choice dialog. It returns true but with nothing chosen, which the edit
    // refuses with one message and no change.
    list.ChooseSizes = [](core::DataSet &, core::DataSet &chosen) {
        chosen.emptyDataSet();
        return true;
    };
    EXPECT_FALSE(list.EditSizeGroup(1).isEmpty());
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(storedGroup(1), before);

    // XL first, then S; M and L leave the group.
    list.ChooseSizes = [](core::DataSet &available, core::DataSet &chosen) {
        EXPECT_EQ(available.recordCount(), 1);   // the size "均码" is in no group of this type
        chosen.emptyDataSet();
        // Each row starts with the size number. Rows are appended in the order the group should
        // take.
        chosen.appendRowUnlogged({core::Value(qint64(4)), core::Value(QStringLiteral("XL")), core::Value(QStringLiteral("XL"))});
        chosen.appendRowUnlogged({core::Value(qint64(1)), core::Value(QStringLiteral("S")), core::Value(QStringLiteral("S"))});
        return true;
    };
    EXPECT_EQ(list.EditSizeGroup(1), QString());
    // Serials are given again from 1 in the chosen order: size 4 gets 1, and size 1 gets 2.
    EXPECT_EQ(storedGroup(1), (QStringList{QStringLiteral("4:1"), QStringLiteral("1:2")}));
    // The list was searched again and shows the new group.
    EXPECT_EQ(list.dtsDetail->recordCount(), 3);   // with the group of the type without sizes
}

TEST_F(GoodsLists, ABirthdayOn29FebruaryIsColouredOn28FebruaryOfAYearWithoutIt)
{
    // A customer born on a 29 February, stored through AutoSave.
    autoSaved(QStringLiteral("frmCustomer"), {{QStringLiteral("CustomerCode"), QStringLiteral("LEAP")},
                                              {QStringLiteral("CustomerName"), QStringLiteral("闰日生")},
                                              {QStringLiteral("BirthDate"), QStringLiteral("1996-02-29")}});
    struct Case {
        QDate today;
        bool leapCustomerColoured;
        bool customer0228Coloured;   // the demo customer 周敏, born 28 February
    };
    // In a year without 29 February, the leap-day customer is coloured on the 28th. In a leap year
    // it is coloured only on the 29th. The other customer is coloured on the 28th in both years,
    // and on the day after February neither is coloured.
    const Case cases[] = {{QDate(2027, 2, 28), true, true}, {QDate(2028, 2, 28), false, true}, {QDate(2028, 2, 29), true, false},
                          {QDate(2027, 3, 1), false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // Each case sets the server clock and builds a new list, so the colours are worked out
        // under that day.
        environment.setServerClock([today = c.today] { return QDateTime(today, QTime(10, 0)); });
        masterdata::TfrmBaseData list(env(), QStringLiteral("frmCustomer"));
        list.InitForm();
        const int leap = rowOf(*list.dtsDetail, QStringLiteral("CustomerCode"), QStringLiteral("LEAP"));
        const int may = rowOf(*list.dtsDetail, QStringLiteral("CustomerCode"), QStringLiteral("C002"));
        ASSERT_GE(leap, 0);
        ASSERT_GE(may, 0);
        EXPECT_EQ(list.dbgDetail->cellStyle(leap, QStringLiteral("CustomerName")).background == forms::ReminderColour,
                  c.leapCustomerColoured);
        EXPECT_EQ(list.dbgDetail->cellStyle(may, QStringLiteral("CustomerName")).background == forms::ReminderColour,
                  c.customer0228Coloured);
        // The map's count follows the same rule.
        EXPECT_EQ(masterdata::TCustomerClass::GetIsBirthDateCount(env()), int(c.leapCustomerColoured) + int(c.customer0228Coloured));
    }
}

TEST_F(GoodsLists, OverdueContactsAreColouredAndCounted)
{
    // The server clock is fixed, so the contacts' next times are measured against it.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0));
    environment.setServerClock([now] { return now; });
    const struct {
        const char *content;
        QDateTime next;
        bool finished;
        bool overdue;
    } contacts[] = {{"昨天该回访", now.addDays(-1), false, true},
                    {"已回访", now.addDays(-1), true, false},
                    {"明天回访", now.addDays(1), false, false}};
    const metadata::TModuleClass &contactModule = module("frmCustomerContact");
    for (const auto &c : contacts)
        autoSaved(QStringLiteral("frmCustomerContact"),
                  {{QStringLiteral("CustomerNo"), QStringLiteral("2")}, {QStringLiteral("ContactContent"), QString::fromUtf8(c.content)},
                   {contactModule.PrimaryNameField, QString::fromUtf8(c.content)},
                   {QStringLiteral("NextContactDatetime"), c.next.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))},
                   {QStringLiteral("NextContactFinishFlag"), c.finished ? QStringLiteral("1") : QStringLiteral("0")}});
    masterdata::TfrmBaseData list(env(), QStringLiteral("frmCustomerContact"));
    list.InitForm();
    for (const auto &c : contacts) {
        SCOPED_TRACE(c.content);
        const int row = rowOf(*list.dtsDetail, QStringLiteral("ContactContent"), QString::fromUtf8(c.content));
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.dbgDetail->cellStyle(row, QStringLiteral("ContactContent")).background == forms::ReminderColour, c.overdue);
    }
    // Only the first contact is both past due and unfinished.
    EXPECT_EQ(masterdata::TCustomerClass::GetUnFinishedContactCount(env()), 1);
}

TEST_F(GoodsLists, ThePromotionWindowOpensTheInputsOfItsTypeAndKeepsRateAndPercentageAt100)
{
    const metadata::TModuleClass &promotions = module("frmGoodsPromotionSetting");
    std::unique_ptr<masterdata::TfrmBaseDataEdit> created = masterdata::CreateBaseDataEditForm(env(), promotions);
    auto *form = dynamic_cast<masterdata::TfrmGoodsPromotionSettingEdit *>(created.get());
    ASSERT_TRUE(form);
    // Opens the existing promotion record with key 1.
    form->KeyFieldValue = QStringLiteral("1");
    form->InitForm();
    core::DataSet &record = form->dtsDetail;
    auto set = [&](const char *column, const core::Value &value) {
        if (record.state() == core::DataSetState::Browse)
            record.edit();
        record.fieldByName(QString::fromLatin1(column)).setValue(value);
    };
    set("PromotionFlag", false);
    EXPECT_FALSE(form->IsInputEnabled(QStringLiteral("PromotionBeginDate")));
    set("PromotionFlag", true);
    EXPECT_EQ(record.fieldByName(QStringLiteral("PromotionBeginDate")).asDate(), QDate::currentDate());
    EXPECT_EQ(record.fieldByName(QStringLiteral("PromotionEndDate")).asDate(), QDate::currentDate().addDays(30));
    EXPECT_TRUE(form->IsInputEnabled(QStringLiteral("PromotionBeginDate")));
    set("PromotionTypeNo", qint64(10));
    EXPECT_TRUE(form->IsInputEnabled(QStringLiteral("PromotionDiscountRate")));
    EXPECT_FALSE(form->IsInputEnabled(QStringLiteral("PromotionPrice")));
    set("PromotionDiscountRate", 15.0);
    EXPECT_DOUBLE_EQ(record.fieldByName(QStringLiteral("PricePercentage")).asFloat(), 85.0);
    set("PricePercentage", 70.0);
    EXPECT_DOUBLE_EQ(record.fieldByName(QStringLiteral("PromotionDiscountRate")).asFloat(), 30.0);
    set("PromotionTypeNo", qint64(20));
    EXPECT_FALSE(form->IsInputEnabled(QStringLiteral("PricePercentage")));
    EXPECT_TRUE(form->IsInputEnabled(QStringLiteral("PromotionPrice")));
}

TEST_F(GoodsLists, AFixedAssetsReferencesAreFilledWithItsHoldDaysAndWhatIsLeft)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(15, 30));
    environment.setServerClock([now] { return now; });
    core::DataSet assets;
    assets.addField(QStringLiteral("DepartmentNo"), core::FieldKind::Integer);
    assets.addField(QStringLiteral("DepartmentName"), core::FieldKind::WideString, 64);
    assets.addField(QStringLiteral("ObtainDate"), core::FieldKind::DateTime);
    assets.addField(QStringLiteral("OriginalAmount"), core::FieldKind::Currency);
    assets.addField(QStringLiteral("DepreciationRate"), core::FieldKind::Float);
    assets.addField(QStringLiteral("HoldDays"), core::FieldKind::Integer);
    assets.addField(QStringLiteral("CurrentAmount"), core::FieldKind::Currency);
    assets.createDataSet();
    // The first asset was obtained today at midnight and writes down 10 % a year. The second was
    // obtained a month earlier with no rate.
    assets.appendRowUnlogged({core::Value(qint64(1)), {}, core::Value(QDateTime(QDate(2026, 6, 1), QTime())),
                              core::Value(core::Currency::fromDouble(36525)), core::Value(10.0), {}, {}});
    assets.appendRowUnlogged({core::Value(qint64(1)), {}, core::Value(QDateTime(QDate(2026, 5, 1), QTime())),
                              core::Value(core::Currency::fromDouble(36525)), core::Value(0.0), {}, {}});
    // Fills the department name, hold days and current amount into every row of the table passed
    // in.
    masterdata::CacheInitForeignTable(env(), module("frmFixedAsset").ModuleNo, 1, assets, true);
    assets.first();
    EXPECT_FALSE(assets.fieldByName(QStringLiteral("DepartmentName")).asString().isEmpty());
    EXPECT_EQ(assets.fieldByName(QStringLiteral("HoldDays")).asInteger(), 1);
    // One day of 10 % a year, the factor held with four decimals: 36525 × 0.9997 = 36514.0425.
    EXPECT_EQ(assets.fieldByName(QStringLiteral("CurrentAmount")).asCurrency(), core::Currency::fromDouble(36514.04));
    assets.next();   // no rate: held, not written down
    // From midnight on the first of the earlier month to mid-afternoon now is 31 days and 15½
    // hours, counted as 32.
    EXPECT_EQ(assets.fieldByName(QStringLiteral("HoldDays")).asInteger(), 32);
    EXPECT_TRUE(assets.fieldByName(QStringLiteral("CurrentAmount")).isNull());
}

TEST_F(GoodsLists, TheFixedAssetListShowsTheComputedValues)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(15, 30));
    environment.setServerClock([now] { return now; });
    const metadata::TModuleClass &assets = module("frmFixedAsset");
    autoSaved(assets.ModuleCode, {{assets.PrimaryCodeField, QStringLiteral("FA-MAY")}, {assets.PrimaryNameField, QStringLiteral("五月买的")},
                                  {QStringLiteral("ObtainDate"), QStringLiteral("2026-05-01")},
                                  {QStringLiteral("OriginalAmount"), QStringLiteral("1000")},
                                  {QStringLiteral("DepreciationRate"), QStringLiteral("10")}});
    masterdata::TfrmBaseData list(env(), assets.ModuleCode);
    list.InitForm();
    ASSERT_TRUE(list.dtsDetail->locate(assets.PrimaryCodeField, {core::Value(QStringLiteral("FA-MAY"))}));
    EXPECT_EQ(list.dtsDetail->fieldByName(QStringLiteral("HoldDays")).asInteger(), 32);
    // 1000 × 0.9912 (1 − 32 × 0.1 / 365.25 with four decimals)
    EXPECT_EQ(list.dtsDetail->fieldByName(QStringLiteral("CurrentAmount")).asCurrency(), core::Currency::fromDouble(991.2));
}

TEST(FixedAssetRules, HoldDaysAndCurrentAmount)
{
    const QDateTime now(QDate(2026, 6, 1), QTime(8, 0));
    // The results match whole days between the two times plus one. Eight hours give 1, 23 hours
    // give 1, a year and 8 hours give 366, and exactly two days ahead give 3.
    EXPECT_EQ(masterdata::HoldDays(QDateTime(QDate(2026, 6, 1), QTime()), now), 1);
    EXPECT_EQ(masterdata::HoldDays(QDateTime(QDate(2026, 5, 31), QTime(9, 0)), now), 1);   // 23 hours
    EXPECT_EQ(masterdata::HoldDays(QDateTime(QDate(2025, 6, 1), QTime()), now), 366);
    EXPECT_EQ(masterdata::HoldDays(QDateTime(QDate(2026, 6, 3), QTime(8, 0)), now), 3);   // a date after now counts too
    // Fully written off: nothing below zero.
    EXPECT_EQ(masterdata::CurrentAmount(core::Currency::fromDouble(1000), 50, 1000), core::Currency());
    // 366 × 0.1 / 365.25 ≈ 0.1002, so the factor is 0.8998 with four decimals, giving 1000 ×
    // 0.8998 = 899.8.
    EXPECT_EQ(masterdata::CurrentAmount(core::Currency::fromDouble(1000), 10, 366), core::Currency::fromDouble(899.8));
}

TEST(PointsExchangeRules, DepositForPoints)
{
    // Points are divided by the rate given as text: 250 / 100 = 2.5.
    EXPECT_EQ(orders::DepositForPoints(250, QStringLiteral("100")), core::Currency::fromDouble(2.5));
    // 1 / 3 is kept to four decimals.
    EXPECT_EQ(orders::DepositForPoints(1, QStringLiteral("3")), core::Currency::fromDouble(0.3333));
    // A zero or empty rate gives no value.
    EXPECT_FALSE(orders::DepositForPoints(250, QStringLiteral("0")).has_value());
    EXPECT_FALSE(orders::DepositForPoints(250, QStringLiteral("")).has_value());
    EXPECT_EQ(orders::ZeroRateText(QStringLiteral("0")), QStringLiteral("【0】不允许为零。"));
}

} // namespace

namespace {

class GoodsLabels : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
    }
};

TEST_F(GoodsLabels, TheSkuLabelListOfOneGoodsTakesOnlyTheNumberOfLabels)
{
    masterdata::TfrmGoodsSKUPrint labels(environment.formEnvironment(), QStringLiteral("frmGoodsSKUPrint"));
    labels.InitForm();
    labels.FormIsInitialized = true;
    // Limits the list to goods 2, whose code and name are passed along.
    labels.RestrictToGoods(2, QStringLiteral("J001"), QStringLiteral("直筒牛仔裤"));
    // J001 comes in black, in four sizes.
    EXPECT_EQ(labels.dtsDetail->recordCount(), 4);
    for (labels.dtsDetail->first(); !labels.dtsDetail->eof(); labels.dtsDetail->next())
        EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("GoodsNo")).asLargeInt(), 2);
    // The grid is editable, but only the printing count column. Every other column is read-only.
    EXPECT_FALSE(labels.dbgDetail->gridReadOnly);
    ASSERT_TRUE(labels.dbgDetail->columnSpec(QStringLiteral("PrintingCount")));
    for (const forms::GridColumnSpec &column : labels.dbgDetail->columns())
        EXPECT_EQ(column.readOnly, column.fieldName != QStringLiteral("PrintingCount")) << column.fieldName.toStdString();
}

TEST_F(GoodsLabels, TheLinesOfADocumentBecomeTheSkuLabelsByTheirQuantity)
{
    core::DataSet lines;
    for (const char *name : {"GoodsNo", "ColorNo", "SizeNo"})
        lines.addField(QString::fromLatin1(name), core::FieldKind::Integer);
    lines.addField(QStringLiteral("SKU"), core::FieldKind::WideString, 64);
    lines.addField(QStringLiteral("Quantity"), core::FieldKind::Currency);
    lines.createDataSet();
    lines.appendRowUnlogged({core::Value(qint64(1)), core::Value(qint64(1)), core::Value(qint64(2)), core::Value(QStringLiteral("T001-RED-M")),
                             core::Value(core::Currency::fromDouble(3))});
    lines.appendRowUnlogged({core::Value(qint64(2)), core::Value(qint64(2)), core::Value(qint64(1)), core::Value(QStringLiteral("J001-BLK-S")),
                             core::Value(core::Currency::fromDouble(1))});
    // A line still without goods has no label.
    lines.appendRowUnlogged({core::Value(), core::Value(), core::Value(), core::Value(QStringLiteral(" ")),
                             core::Value(core::Currency::fromDouble(4))});
    masterdata::TfrmGoodsSKUPrint labels(environment.formEnvironment(), QStringLiteral("frmGoodsSKUPrint"));
    labels.InitForm();
    labels.FormIsInitialized = true;
    labels.LoadOutsideRows(lines);
    // Rows loaded from outside hide the search panel.
    EXPECT_TRUE(labels.pnlSearch->isHidden());
    // The line without goods is left out, so three lines give two labels.
    ASSERT_EQ(labels.dtsDetail->recordCount(), 2);
    labels.dtsDetail->first();
    EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("SKU")).asString(), QStringLiteral("T001-RED-M"));
    // The label count is taken from the line's quantity.
    EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("PrintingCount")).asInteger(), 3);
    labels.dtsDetail->last();
    EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("PrintingCount")).asInteger(), 1);
}

TEST_F(GoodsLabels, APurchaseOrderPrintsItsLinesAsSkuLabelsFromThePrintMenuAndTheLinesMenu)
{
    orders::TfrmPurchaseOrder order(environment.formEnvironment(), QStringLiteral("frmPurchaseOrder"));
    order.InitForm();
    ASSERT_NE(order.NPrintSKU, nullptr);
    EXPECT_TRUE(order.pmnPrint->actions().contains(order.NPrintSKU));
    EXPECT_TRUE(order.pmnDetail->actions().contains(order.NPrintSKU));

    masterdata::TfrmGoodsSKUPrint labels(environment.formEnvironment(), QStringLiteral("frmGoodsSKUPrint"));
    labels.InitForm();
    labels.FormIsInitialized = true;
    int listsShown = 0;
    // Replaces the label window. The order's lines are loaded into the list made above.
    order.printSkuLabels = [&](const core::DataSet &lines, QWidget *) {
        ++listsShown;
        labels.LoadOutsideRows(lines);
    };
    QStringList hints;
    forms::ScopedMessageResponder responder([&](const forms::MessageRequest &request) {
        hints << request.title;
        return forms::MessageAnswer{};
    });
    // A new order with no lines: printing shows one hint and opens no list.
    order.btnAddClick();
    order.NPrintSKU->trigger();
    EXPECT_EQ(listsShown, 0);
    EXPECT_EQ(hints.size(), 1);

    const struct {
        qint64 goods, colour, size;
        const char *sku;
        double quantity;
    } lines[] = {{1, 1, 1, "T001-RED-S", 2.5}, {2, 5, 1, "J001-BLK-S", 1}};
    for (const auto &line : lines) {
        // Each line is a new row that is filled in and posted before the next.
        order.btnAddNewRowClick();
        core::DataSet &d = order.dtsDetail;
        d.fieldByName(QStringLiteral("GoodsNo")).setValue(core::Value(line.goods));
        d.fieldByName(QStringLiteral("ColorNo")).setValue(core::Value(line.colour));
        d.fieldByName(QStringLiteral("SizeNo")).setValue(core::Value(line.size));
        d.fieldByName(QStringLiteral("SKU")).setValue(core::Value(QString::fromLatin1(line.sku)));
        d.fieldByName(QStringLiteral("Quantity")).setValue(core::Value(line.quantity));
        d.post();
    }
    order.NPrintSKU->trigger();
    ASSERT_EQ(listsShown, 1);
    ASSERT_EQ(labels.dtsDetail->recordCount(), 2);
    labels.dtsDetail->first();
    EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("SKU")).asString(), QStringLiteral("T001-RED-S"));
    EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("PrintingCount")).asInteger(), 3);   // 2.5 pieces, 3 labels
    labels.dtsDetail->last();
    EXPECT_EQ(labels.dtsDetail->fieldByName(QStringLiteral("PrintingCount")).asInteger(), 1);
    // Drops the new order.
    order.btnCancelClick();

    // Labels are printing: without the print right the item is off.
    forms::FormEnvironment clerk = environment.formEnvironment();
    clerk.employee.systemAdministrator = false;
    clerk.hasOperationRight = [](int, const QString &operation) { return operation != QLatin1String("print"); };
    orders::TfrmPurchaseOrder withoutPrinting(clerk, QStringLiteral("frmPurchaseOrder"));
    withoutPrinting.InitForm();
    // Without the print right, the label item is disabled.
    EXPECT_FALSE(withoutPrinting.NPrintSKU->isEnabled());
}

} // namespace

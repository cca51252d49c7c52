// The report window and the MRP windows against a real server in-process with the demo account set:
// documents are saved and audited through the client's calls, then searched, grouped, charted and opened
// from a report line.
#include "PostedDocumentsFixture.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/SelectMultiItems.h"
#include "metadata/ModuleStores.h"
#include "reports/ReportCharts.h"
#include "reports/uBaseReport.h"
#include "reports/uMrpOperation.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include <QCheckBox>
#include <QDate>
#include <QSet>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ReportForm : public PostedDocumentsFixture {
protected:
    void SetUp() override
    {
        PostedDocumentsFixture::SetUp();
        env.openModule = [this](const QString &code, const QString &key) { opened << code + QLatin1Char(':') + key; };
    }

    // A report window shown and searched over everything (no default date range).
    std::unique_ptr<reports::TfrmBaseReport> openReport(const char *code)
    {
        auto form = std::make_unique<reports::TfrmBaseReport>(env, QString::fromLatin1(code));
        form->show();
        QTest::qWait(200);   // the first search runs after the window is shown
        form->ClearSearchPanel(form->pnlSearch);
        form->btnSearch->click();
        return form;
    }

    // The texts of one column, row by row.
    static QStringList columnTexts(reports::TfrmBaseReport &form, const char *column)
    {
        QStringList texts;
        const int index = form.dtsDetail->fieldByName(QString::fromLatin1(column)).index();
        for (int row = 0; row < form.dtsDetail->recordCount(); ++row)
            texts << form.dtsDetail->valueAt(row, index).toString();
        return texts;
    }

    // The sum of a number column over the rows whose key column reads name.
    static double sumWhere(reports::TfrmBaseReport &form, const char *column, const QString &name, const char *number)
    {
        const QStringList keys = columnTexts(form, column);
        const int index = form.dtsDetail->fieldByName(QString::fromLatin1(number)).index();
        double sum = 0;
        for (int row = 0; row < keys.size(); ++row)
            if (keys[row] == name)
                sum += form.dtsDetail->valueAt(row, index).toDouble();
        return sum;
    }

    // Grouped by warehouse, one row a warehouse, each named; ungrouped, every row names its warehouse and goods.
    static void expectNamedRows(reports::TfrmBaseReport &form, QCheckBox *byWarehouse)
    {
        const QStringList warehouses = columnTexts(form, "WarehouseName");
        EXPECT_EQ(warehouses.size(), QSet<QString>(warehouses.begin(), warehouses.end()).size());
        EXPECT_FALSE(warehouses.contains(QString()));
        byWarehouse->click();
        EXPECT_EQ(form.GetGroupByField(), QString());
        ASSERT_GT(form.dtsDetail->recordCount(), 0);
        for (const char *column : {"WarehouseName", "GoodsCode", "GoodsName"})
            EXPECT_FALSE(columnTexts(form, column).contains(QString())) << column;
    }

    QStringList opened;
};

TEST_F(ReportForm, SearchGroupByNameChartAndJumpToTheDocument)
{
    post("frmPurchaseOrder", 9001, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 10, 50), goods(2, 2, 1, 3, 240)});
    post("frmPurchaseOrder", 9002, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}}, {goods(1, 2, 2, 6, 36)});

    auto form = openReport("frmReportPurchaseOrder");
    ASSERT_TRUE(form->lblSearchError->isHidden()) << form->lblSearchError->text().toStdString();
    EXPECT_EQ(form->dtsDetail->recordCount(), 3);
    EXPECT_TRUE(form->lblSearchTime->text().endsWith(QLatin1Char('s')));

    // The colours by sizes of a goods row are there for rows with goods, colour and size.
    EXPECT_FALSE(form->btnColorSizeGroup->isHidden());

    // Drill-down from a line: the receipt it came from, in its own module.
    ASSERT_TRUE(form->dtsDetail->locate(QStringLiteral("OrderNo"), {core::Value(qint64(9002))}));
    form->dbgDetail->focusColumn(QStringLiteral("GoodsName"));
    form->btnDetail->click();
    EXPECT_EQ(opened, QStringList{QStringLiteral("frmPurchaseOrder:9002")});

    // Grouping by the goods type's name: one row per type with its sums, and a chart of them.
    QCheckBox *byType = form->groupByBox(QStringLiteral("GoodsTypeName"));
    ASSERT_NE(byType, nullptr);
    byType->click();
    EXPECT_EQ(form->GetGroupByField(), QStringLiteral("GoodsTypeName"));
    ASSERT_EQ(form->dtsDetail->recordCount(), 2);
    ASSERT_TRUE(form->dtsDetail->locate(QStringLiteral("GoodsTypeName"), {core::Value(QStringLiteral("上衣"))}));
    EXPECT_DOUBLE_EQ(form->dtsDetail->fieldByName(QStringLiteral("Quantity")).value().toDouble(), 16);
    EXPECT_DOUBLE_EQ(form->dtsDetail->fieldByName(QStringLiteral("Amount")).value().toDouble(), 86);
    EXPECT_FALSE(form->pnlChart->isHidden());
    EXPECT_TRUE(form->btnColorSizeGroup->isHidden());
    const auto points = form->pnlChart->points(QStringLiteral("DBChartBarQuantity"));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(QSet<QString>({points[0].label, points[1].label}), QSet<QString>({QStringLiteral("上衣"), QStringLiteral("裤子")}));
    EXPECT_DOUBLE_EQ(points[0].value + points[1].value, 19);
    const auto pie = form->pnlChart->points(QStringLiteral("DBChartPieAmount"));
    EXPECT_EQ(pie.size(), 2u);

    // A condition the server refuses: its words under the search panel, the grouped rows kept.
    form->FixedSQLCondition = QStringLiteral("a.NoSuchColumn = 1");
    form->btnSearch->click();
    EXPECT_FALSE(form->lblSearchError->isHidden());
    EXPECT_TRUE(form->lblSearchError->text().contains(QStringLiteral("NoSuchColumn"))) << form->lblSearchError->text().toStdString();
    EXPECT_EQ(form->dtsDetail->recordCount(), 2);
}

// One key, one action: F5 belongs to the colour/size button and never searches, shown or hidden; the
// search has F6 and Enter.
TEST_F(ReportForm, F5IsTheColourSizeKeyAndNeverSearches)
{
    struct CountingReport final : reports::TfrmBaseReport {
        using TfrmBaseReport::TfrmBaseReport;
        void ExecuteSearch() override
        {
            ++searches;
            TfrmBaseReport::ExecuteSearch();
        }
        int searches = 0;
    };
    CountingReport form(env, QStringLiteral("frmReportPurchaseOrder"));
    form.show();
    QTest::qWait(200);   // the first search runs after the window is shown
    EXPECT_TRUE(form.btnColorSizeGroup->text().endsWith(QStringLiteral("(F5)")));
    EXPECT_TRUE(form.btnSearch->text().endsWith(QStringLiteral("(F6)")));
    QCheckBox *byType = form.groupByBox(QStringLiteral("GoodsTypeName"));
    ASSERT_NE(byType, nullptr);
    byType->click();   // grouped rows have no colours and sizes: the colour/size button hides
    ASSERT_TRUE(form.btnColorSizeGroup->isHidden());
    const int before = form.searches;
    QTest::keyClick(form.dbgDetail, Qt::Key_F5);
    EXPECT_EQ(form.searches, before);
    QTest::keyClick(form.dbgDetail, Qt::Key_F6);
    EXPECT_EQ(form.searches, before + 1);
    auto *searchEdit = form.pnlSearch->findChild<QLineEdit *>();
    ASSERT_NE(searchEdit, nullptr);
    QTest::keyClick(searchEdit, Qt::Key_Return);
    EXPECT_EQ(form.searches, before + 2);
}

// The stock on a past date sums up by warehouse, goods, colour or size, each named from its base data.
TEST_F(ReportForm, HistoricalInventoryGroupsByWarehouseGoodsColourAndSize)
{
    auto form = openReport("frmReportHistoricalInventory");
    for (const char *field : {"WarehouseName", "GoodsName", "ColorName", "SizeName"})
        EXPECT_NE(form->groupByBox(QString::fromLatin1(field)), nullptr) << field;
    QCheckBox *byWarehouse = form->groupByBox(QStringLiteral("WarehouseName"));
    ASSERT_NE(byWarehouse, nullptr);
    byWarehouse->click();
    const double before = sumWhere(*form, "WarehouseName", QStringLiteral("城东门店"), "Quantity");

    post("frmPurchaseOrder", 9401, {{"WarehouseNo", qint64(2)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 4, 20), goods(2, 2, 1, 6, 60)});
    form->btnSearch->click();
    ASSERT_TRUE(form->lblSearchError->isHidden()) << form->lblSearchError->text().toStdString();
    EXPECT_EQ(form->GetGroupByField(), QStringLiteral("WarehouseName"));
    EXPECT_DOUBLE_EQ(sumWhere(*form, "WarehouseName", QStringLiteral("城东门店"), "Quantity"), before + 10);
    expectNamedRows(*form, byWarehouse);
}

// The warehouse profit sums up by the same names, next to its year, quarter and month.
TEST_F(ReportForm, WarehouseProfitGroupsByWarehouseGoodsColourAndSize)
{
    auto form = openReport("frmReportWarehouseProfit");
    for (const char *field : {"OrderYear", "OrderMonth", "WarehouseName", "GoodsName", "ColorName", "SizeName"})
        EXPECT_NE(form->groupByBox(QString::fromLatin1(field)), nullptr) << field;
    QCheckBox *byWarehouse = form->groupByBox(QStringLiteral("WarehouseName"));
    ASSERT_NE(byWarehouse, nullptr);
    byWarehouse->click();
    ASSERT_TRUE(form->lblSearchError->isHidden()) << form->lblSearchError->text().toStdString();
    const double before = sumWhere(*form, "WarehouseName", QStringLiteral("城东门店"), "OffQuantity");

    post("frmPurchaseOrder", 9500, {{"WarehouseNo", qint64(2)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 3, 75), goods(2, 2, 1, 2, 160)});
    post("frmSaleOrder", 9501, {{"WarehouseNo", qint64(2)}, {"CustomerNo", qint64(1)}}, {goods(1, 1, 1, 3, 177), goods(2, 2, 1, 2, 258)});
    form->btnSearch->click();
    ASSERT_TRUE(form->lblSearchError->isHidden()) << form->lblSearchError->text().toStdString();
    EXPECT_EQ(form->GetGroupByField(), QStringLiteral("WarehouseName"));
    EXPECT_DOUBLE_EQ(sumWhere(*form, "WarehouseName", QStringLiteral("城东门店"), "OffQuantity"), before + 5);
    expectNamedRows(*form, byWarehouse);
}

TEST_F(ReportForm, AnAuditPresetHoldsItsSearchControlAndOutlivesTheClearingOnShowing)
{
    post("frmPurchaseOrder", 9201, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 2, 10)});
    post("frmPurchaseOrder", 9202, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 2, 3, 15)}, false);

    reports::TfrmBaseReport form(env, QStringLiteral("frmReportPurchaseOrder"));
    form.AuditFlag = 1;
    form.show();
    QTest::qWait(200);
    QWidget *control = nullptr;
    for (QWidget *w : form.pnlSearch->findChildren<QWidget *>())
        if (forms::AsFieldControl(w) && forms::HelpKeyword(w) == QLatin1String("AuditFlag"))
            control = w;
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->isEnabled());
    EXPECT_EQ(forms::AsFieldControl(control)->value(), QStringLiteral("1"));
    // Everything dated, only the audited receipt.
    for (forms::DateEdit *date : form.pnlSearch->findChildren<forms::DateEdit *>())
        date->setValue({});
    form.btnSearch->click();
    ASSERT_TRUE(form.lblSearchError->isHidden()) << form.lblSearchError->text().toStdString();
    EXPECT_TRUE(form.dtsDetail->locate(QStringLiteral("OrderNo"), {core::Value(qint64(9201))}));
    EXPECT_FALSE(form.dtsDetail->locate(QStringLiteral("OrderNo"), {core::Value(qint64(9202))}));
}

TEST_F(ReportForm, ARowWithoutADocumentOpensItsSourceSearchedForItsSkuAndWarehouse)
{
    post("frmPurchaseOrder", 9301, {{"WarehouseNo", qint64(1)}, {"SupplierNo", qint64(3)}}, {goods(1, 1, 1, 4, 20)});
    QList<QPair<QString, QString>> searched;
    QString searchedModule;
    env.openModuleWithSearch = [&](const QString &code, const QList<QPair<QString, QString>> &values) {
        searchedModule = code;
        searched = values;
    };
    auto form = openReport("frmReportInventory");
    ASSERT_FALSE(form->dtsDetail->findField(QStringLiteral("OrderNo")));
    ASSERT_GT(form->dtsDetail->recordCount(), 0);
    form->dtsDetail->first();
    // The demo's stock report names no source module for its columns: this test's own metadata gives the goods
    // name column the stock-by-production-date list as its source.
    auto *source = const_cast<metadata::TModuleFieldClass *>(
        environment.modules()->GetModuleFieldRecord(form->MP->ModuleNo, 1, QStringLiteral("GoodsName")));
    ASSERT_NE(source, nullptr);
    source->SourceModuleNo = moduleNo("frmInventoryProductionDate");
    ASSERT_TRUE(form->dbgDetail->focusColumn(source->FieldName));
    form->btnDetail->click();
    EXPECT_EQ(searchedModule, environment.modules()->GetModuleCodeByNo(source->SourceModuleNo));
    // The stock report's rows carry the warehouse (and the SKU where the report has that column).
    const core::Field *sku = form->dtsDetail->findField(QStringLiteral("SKU"));
    EXPECT_EQ(searched.size(), sku ? 2 : 1);
    if (sku)
        EXPECT_TRUE(searched.contains({QStringLiteral("SKU"), sku->asString()}));
    EXPECT_TRUE(searched.contains({QStringLiteral("WarehouseName"), form->dtsDetail->fieldByName(QStringLiteral("WarehouseName")).asString()}));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ReportForm, MrpPreviewShowsThePlanWithoutTheDetailButtonAndWritesNothing)
{
    post("frmGoodsManufactureOrder", 9101, {}, {{{"GoodsNo", qint64(2)}, {"ColorNo", qint64(2)}, {"SizeNo", qint64(1)}, {"Quantity", 40.0}}});
    reports::TfrmMrpOperation mrp(env, QStringLiteral("frmMrpOperation"));
    mrp.show();
    QTest::qWait(200);
    ASSERT_GE(mrp.dtsNotSelected->recordCount(), 1);
    EXPECT_EQ(mrp.Calculate(false), nullptr);   // nothing chosen: nothing asked
    ASSERT_TRUE(mrp.dtsNotSelected->locate(QStringLiteral("OrderNo"), {core::Value(qint64(9101))}));
    mrp.chooser->addCurrent();
    ASSERT_EQ(mrp.dtsSelected->recordCount(), 1);
    reports::TfrmBaseReport *result = mrp.Calculate(false);
    ASSERT_NE(result, nullptr);
    EXPECT_FALSE(result->btnDetail->isVisible());
    EXPECT_TRUE(result->windowTitle().endsWith(QStringLiteral("预览")) || result->windowTitle().endsWith(QStringLiteral("Preview")));
    // Jeans: 1.5 cloth, one zip, one button each.
    ASSERT_TRUE(result->dtsDetail->locate(QStringLiteral("MaterialCode"), {core::Value(QStringLiteral("M002"))}));
    EXPECT_DOUBLE_EQ(result->dtsDetail->fieldByName(QStringLiteral("NeedQuantity")).value().toDouble(), 40);
    EXPECT_EQ(result->dtsDetail->recordCount(), 3);
    result->close();
    EXPECT_EQ(mrp.dtsSelected->recordCount(), 1);   // a preview plans nothing
}

TEST_F(ReportForm, MrpHelpTextStartsItsFirstPassOnFixedDates)
{
    QRandomGenerator random(7);
    const QString text = reports::MrpHelpText(*environment.modules(), random);
    for (const char *date : {"2000-01-04", "2000-01-05", "2000-01-06", "2000-01-07", "2000-01-25"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(date))) << date;
    QRandomGenerator other(8);
    const QString second = reports::MrpHelpText(*environment.modules(), other);
    QString a = text, b = second;
    static const QRegularExpression numbers(QStringLiteral("[0-9.]+"));
    EXPECT_EQ(a.replace(numbers, QStringLiteral("#")), b.replace(numbers, QStringLiteral("#")));
}

} // namespace

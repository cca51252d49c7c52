// The colour/size quantity matrix against the demo goods: one row per colour, one column per size, filled
// by keyboard, totals per row and column, and the SKUs with a quantity handed back to the order's lines.
// With YC_SCREENSHOT_DIR set, the filled dialog is saved there as 09-order-matrix-dialog.png.
#include "DemoAccountSetFixture.h"
#include "QtTestApp.h"

#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "forms/DataGrid.h"
#include "forms/MessageDialog.h"
#include "metadata/ModuleStores.h"
#include "orders/OrderLineEntry.h"
#include "orders/uInputGoodsColorSizeQuantity.h"
#include "server/ModuleData.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int TShirt = 1;   // T001: red, black and white in S, M, L, XL
constexpr int Scarf = 3;    // A001: one colour, one size
constexpr int PurchaseReceipt = 13004;

core::Currency C(const char *text)
{
    return *core::Currency::parse(QString::fromLatin1(text));
}

class ColorSizeMatrix : public DemoAccountSetFixture {
protected:
    void SetUp() override
    {
        DemoAccountSetFixture::SetUp();
        logIn(QStringLiteral("admin"));
        dialog = std::make_unique<orders::TfrmInputGoodsColorSizeQuantity>(environment.formEnvironment());
    }

    QModelIndex cell(int row, const QString &field) const
    {
        core::DataSetModel *model = dialog->grdMatrix->dataModel();
        return model->index(row, model->columnOfField(field));
    }
    QString sizeColumn(int sizeNo) const { return dialog->matrix().sizeColumn(sizeNo); }
    // Keys as a user types them: the first opens the cell's editor, the rest go where the focus is.
    static QWidget *focused(QWidget *fallback) { return QApplication::focusWidget() ? QApplication::focusWidget() : fallback; }
    void type(const char *keys)
    {
        const QString text = QString::fromLatin1(keys);
        QTest::keyClick(dialog->grdMatrix, text.at(0).toLatin1());
        QApplication::processEvents();
        QTest::keyClicks(focused(dialog->grdMatrix), text.mid(1));
        QTest::keyClick(focused(dialog->grdMatrix), Qt::Key_Return);
        QApplication::processEvents();   // the editor commits and closes from the event loop
    }

    std::unique_ptr<orders::TfrmInputGoodsColorSizeQuantity> dialog;
};

TEST_F(ColorSizeMatrix, OneRowPerColourOneColumnPerSizeInFirstOccurrenceOrder)
{
    ASSERT_TRUE(dialog->Prepare(TShirt));
    EXPECT_EQ(dialog->edtGoodsCode->text(), QStringLiteral("T001"));
    EXPECT_FALSE(dialog->edtGoodsName->text().isEmpty());
    core::DataSet &matrix = dialog->matrix().matrix();
    EXPECT_EQ(matrix.recordCount(), 3);
    EXPECT_EQ(dialog->matrix().sizeNos(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(dialog->grdMatrix->columnSpec(sizeColumn(2))->title, QStringLiteral("M"));
    EXPECT_TRUE(dialog->grdMatrix->columnSpec(QStringLiteral("SumAmount"))->sum);
    matrix.first();
    EXPECT_EQ(matrix.fieldByName(QStringLiteral("ColorNo")).asInteger(), 1);
    EXPECT_GE(dialog->width(), 680);
    // The first size cell of the first colour has the focus.
    EXPECT_EQ(dialog->grdMatrix->currentIndex(), cell(0, sizeColumn(1)));
}

TEST_F(ColorSizeMatrix, KeyboardFillsCellsTotalsFollowAndOkHandsBackTheSkus)
{
    ASSERT_TRUE(dialog->Prepare(TShirt));
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    // The titles sit above the rows.
    EXPECT_GT(dialog->grdMatrix->horizontalHeader()->height(), 0);
    EXPECT_GE(dialog->grdMatrix->viewport()->geometry().top(), dialog->grdMatrix->horizontalHeader()->geometry().bottom());
    dialog->grdMatrix->setFocus();
    type("2");   // red S, Enter moves to red M
    EXPECT_EQ(dialog->grdMatrix->currentIndex(), cell(0, sizeColumn(2)));
    type("3");   // red M, moves to red L
    QTest::keyClick(dialog->grdMatrix, Qt::Key_Left);   // red M
    QTest::keyClick(dialog->grdMatrix, Qt::Key_Down);   // black M
    type("5");   // black M, moves to black L
    QTest::keyClick(dialog->grdMatrix, Qt::Key_Tab);   // black XL
    type("1.5");   // past the last size: on to white S
    QTest::qWait(50);
    EXPECT_EQ(dialog->grdMatrix->currentIndex(), cell(2, sizeColumn(1)));
    if (const QString dir = qEnvironmentVariable("YC_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QTest::qWait(100);
        EXPECT_TRUE(dialog->grab().save(QDir(dir).filePath(QStringLiteral("09-order-matrix-dialog.png"))));
    }

    core::DataSet &matrix = dialog->matrix().matrix();
    matrix.setRecNo(1);
    EXPECT_EQ(matrix.fieldByName(QStringLiteral("SumAmount")).asCurrency(), C("5"));
    matrix.setRecNo(2);
    EXPECT_EQ(matrix.fieldByName(QStringLiteral("SumAmount")).asCurrency(), C("6.5"));
    EXPECT_EQ(dialog->matrix().columnTotal(sizeColumn(2)), C("8"));
    EXPECT_EQ(dialog->matrix().columnTotal(QStringLiteral("SumAmount")), C("11.5"));
    EXPECT_EQ(dialog->grdMatrix->footerText(sizeColumn(2)).remove(QLatin1Char(',')).toDouble(), 8.0);

    QTest::keyClick(dialog->grdMatrix, Qt::Key_F5);
    EXPECT_TRUE(dialog->IsOK);
    core::DataSet &skus = dialog->dtsSKU;
    ASSERT_EQ(skus.recordCount(), 4);
    QStringList chosen;
    for (skus.first(); !skus.eof(); skus.next()) {
        chosen.append(skus.fieldByName(QStringLiteral("SKU")).asString() + QLatin1Char('=')
                      + skus.fieldByName(QStringLiteral("Quantity")).asCurrency().toString());
        EXPECT_TRUE(skus.fieldByName(QStringLiteral("CheckedFlag")).asBoolean());
    }
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("T001-RED-S=2"), QStringLiteral("T001-RED-M=3"), QStringLiteral("T001-BLK-M=5"),
                                   QStringLiteral("T001-BLK-XL=1.5")}));
}

TEST_F(ColorSizeMatrix, CancelHandsBackNothing)
{
    ASSERT_TRUE(dialog->Prepare(TShirt));
    QTimer::singleShot(0, dialog.get(), [this] {
        QTest::keyClicks(dialog->grdMatrix, QStringLiteral("4"));
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        if (dialog->isVisible())
            dialog->reject();
    });
    EXPECT_FALSE(dialog->Execute(TShirt));
    EXPECT_FALSE(dialog->IsOK);
}

TEST_F(ColorSizeMatrix, OneColourInOneSizeTakesOneAtOnceAndTheLinesGetIt)
{
    EXPECT_TRUE(dialog->Execute(Scarf));   // closes by itself
    ASSERT_EQ(dialog->dtsSKU.recordCount(), 1);
    EXPECT_EQ(dialog->dtsSKU.fieldByName(QStringLiteral("SKU")).asString(), QStringLiteral("A001"));
    EXPECT_EQ(dialog->dtsSKU.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("1"));

    // The order's lines take the matrix's result, adding to a line of the same SKU.
    core::DataSet head;
    core::DataSet lines;
    ASSERT_TRUE(server::GetModuleData(head, {.moduleNo = PurchaseReceipt, .tableNo = 1, .condition = QStringLiteral("1=2")}));
    ASSERT_TRUE(server::GetModuleData(lines, {.moduleNo = PurchaseReceipt, .tableNo = 2, .condition = QStringLiteral("1=2")}));
    head.append();
    head.fieldByName(QStringLiteral("SupplierNo")).setValue(qint64(1));
    const forms::FormEnvironment &env = environment.formEnvironment();
    orders::OrderLines orderLines({&env, env.modules->GetModuleProperty(PurchaseReceipt), &head, &lines, {}});
    EXPECT_EQ(orderLines.AddSKURows(dialog->dtsSKU), 1);
    EXPECT_EQ(orderLines.AddSKURows(dialog->dtsSKU), 1);
    ASSERT_EQ(lines.recordCount(), 1);
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Quantity")).asCurrency(), C("2"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Price")).asCurrency(), C("40"));   // the purchase price
    EXPECT_EQ(lines.fieldByName(QStringLiteral("PricePercentage")).asCurrency(), C("100"));
    EXPECT_EQ(lines.fieldByName(QStringLiteral("Amount")).asCurrency(), C("80"));
}

TEST_F(ColorSizeMatrix, AGoodsWithoutSkusShowsNothing)
{
    EXPECT_FALSE(dialog->Prepare(999999));
    EXPECT_FALSE(dialog->Execute(999999));
}

} // namespace

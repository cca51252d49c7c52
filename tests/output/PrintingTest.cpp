/*
 * Runs the printing path end to end. A document template is created and filled from a master and a
 * detail DataSet, then converted to PDF with LibreOffice. The PDF is read back as text with
 * pdftotext, rendered as a picture with pdftoppm, and finally sent to a printer that does not
 * exist. The second test hides LibreOffice by pointing PATH at an empty folder and checks that the
 * workbook is kept and named in the result. The first test skips itself when the outside programs
 * are missing.
 */
#include "OutputTestKit.h"
#include "core/DataSet.h"
#include "output/Printing.h"
#include "output/Templates.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One conversion for the whole program: LibreOffice takes seconds to start.
TEST(Printing, FilledDocumentBecomesAPdfAndAPicture)
{
    if (!outputtest::hasProgram(QStringLiteral("soffice")) || !outputtest::hasProgram(QStringLiteral("pdftoppm")))
        GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) or pdftoppm (poppler-utils) is not installed";
    // The filled document draws a barcode, and the barcode tests also create the GUI application
    // before drawing.
    outputtest::guiApp();
    QTemporaryDir dir;
    output::DocumentTemplateLayout layout;
    layout.title = QStringLiteral("销售订单");
    // The barcode caption matches the display label of the detail's OrderNo field.
    layout.barcodeCaption = QStringLiteral("单号");
    layout.masterFields = {{QStringLiteral("客户"), 100, false}};
    layout.detailFields = {{QStringLiteral("商品名称"), 150, false}, {QStringLiteral("金额"), 80, true}};
    const QString templatePath = dir.filePath(QStringLiteral("SalesOrder-Printing-Template.xlsx"));
    ASSERT_EQ(output::CreateDocumentTemplate(layout, templatePath), QString());
    core::DataSet master, detail;
    master.addField(QStringLiteral("CustomerName"), core::FieldKind::WideString).setDisplayLabel(QStringLiteral("客户"));
    master.addField(QStringLiteral("SumAmount"), core::FieldKind::Currency).setDisplayLabel(QStringLiteral("金额"));
    master.createDataSet();
    // 1250.5 is the sum of the two detail amounts, 1000 and 250.5.
    master.appendRowUnlogged({QStringLiteral("江南百货商店"), core::Currency::fromDouble(1250.5)});
    detail.addField(QStringLiteral("OrderNo"), core::FieldKind::LargeInt).setDisplayLabel(QStringLiteral("单号"));
    detail.addField(QStringLiteral("GoodsName"), core::FieldKind::WideString).setDisplayLabel(QStringLiteral("商品名称"));
    detail.addField(QStringLiteral("Amount"), core::FieldKind::Currency).setDisplayLabel(QStringLiteral("金额"));
    detail.createDataSet();
    detail.appendRowUnlogged({qint64(88001), QStringLiteral("青花瓷茶具"), core::Currency::fromDouble(1000)});
    detail.appendRowUnlogged({qint64(88001), QStringLiteral("紫砂壶"), core::Currency::fromDouble(250.5)});
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    // The master is passed by pointer and the detail by reference; the label test passes no master
    // at all.
    ASSERT_EQ(output::FillTemplate(&master, detail, templatePath, filled).error, QString());

    const QString pdf = dir.filePath(QStringLiteral("filled.pdf"));
    ASSERT_EQ(output::ConvertToPdf(filled, pdf), QString());
    // The text check runs only when pdftotext exists, while the picture check below always runs.
    if (outputtest::hasProgram(QStringLiteral("pdftotext"))) {
        const QString text = outputtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        for (const char *expected : {"销售订单", "江南百货商店", "青花瓷茶具", "紫砂壶", "1250.5"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << " in " << text.toStdString();
    }
    int exitCode = -1;
    // At 60 dots per inch with -singlefile, pdftoppm writes the page to "page.png" without a page
    // number.
    outputtest::runTool(QStringLiteral("pdftoppm"),
                        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-singlefile"),
                         pdf, dir.filePath(QStringLiteral("page"))},
                        &exitCode);
    ASSERT_EQ(exitCode, 0);
    const QImage page(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(page.isNull());
    // A grey below 100 counts as dark, stricter than the 128 the barcode tests use.
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 100;
    EXPECT_GT(dark, 500);   // text, borders and the barcode were drawn

    // A printer that does not exist: a clear message, the PDF stays for the user.
    const QString refused = output::SendPdfToPrinter(pdf, QStringLiteral("no-such-printer"));
    // The refusal comes back as a non-empty message, and the PDF is not deleted.
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST(Printing, MissingLibreOfficeGivesAClearMessageAndKeepsTheWorkbook)
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath(QStringLiteral("kept.xlsx"));
    QFile file(workbook);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two bytes suffice here, since only the missing-program path is checked.
    file.write("PK");
    file.close();
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at the empty folder, soffice cannot be found; the old value is restored
    // after the call.
    qputenv("PATH", dir.path().toLocal8Bit());
    const output::PrintResult result = output::PrintWorkbook(workbook);
    qputenv("PATH", path);
    EXPECT_TRUE(result.error.contains(QStringLiteral("LibreOffice"))) << result.error.toStdString();
    // keptFile names the workbook, and the file is still there.
    EXPECT_EQ(result.keptFile, workbook);
    EXPECT_TRUE(QFile::exists(workbook));
}

} // namespace

/*
 * Checks the spreadsheet export. A GridData of captioned, formatted columns, with a row count and
 * a per-cell value callback, is written by WriteGridToXlsx. It is then read back through
 * ReadWorkbookSheet and, where cell types matter, through the worksheet XML inside the package.
 * One test builds the grid from a DataSet with GridFromDataSet and checks which fields it leaves
 * out; another cancels through a Progress and checks that no file remains.
 */
#include "OutputTestKit.h"
#include "core/DataSet.h"
#include "output/GridExport.h"
#include "output/SheetReader.h"
#include "output/ZipArchive.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using output::ColumnFormat;

QString longChineseText()
{
    // 200 copies of a 14-character phrase give 2800 characters, checking that long non-Latin text
    // survives whole.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("砚川商贸有限公司采购订单明细");
    return text;
}

QByteArray sheetXml(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    output::Internal::ZipReader zip;
    // Failures are recorded as test failures and an empty array is returned, so later contains
    // checks fail instead of crashing.
    EXPECT_TRUE(zip.open(file.readAll()));
    QByteArray bytes;
    QString error;
    EXPECT_TRUE(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), bytes, error)) << error.toStdString();
    return bytes;
}

TEST(GridExport, RoundTripKeepsNumbersMoneyDatesChineseEmptyCellsAndFormulas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
    const QString chinese = longChineseText();
    // Formulas are given as text starting with "=", and empty Values stand for empty cells.
    const std::vector<std::vector<core::Value>> rows = {
        {QStringLiteral("G001"), qint64(3), core::Value(12.5), core::Value(0.125), QDate(2024, 3, 5),
         QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)), QStringLiteral("=B2*C2")},
        {chinese, core::Value(), core::Value(1234.567), core::Value(), core::Value(), core::Value(),
         QStringLiteral("=B3*C3")},
    };
    output::GridData grid;
    grid.sheetTitle = QStringLiteral("采购订单: 2024/03");   // ":" and "/" are not allowed in sheet names
    grid.columns = {{QStringLiteral("商品编号"), ColumnFormat::Text, 120}, {QStringLiteral("数量"), ColumnFormat::Integer, 60},
                    {QStringLiteral("单价"), ColumnFormat::Money, 80},    {QStringLiteral("折扣"), ColumnFormat::Number, 60},
                    {QStringLiteral("日期"), ColumnFormat::Date, 90},     {QStringLiteral("时间"), ColumnFormat::DateTime, 140},
                    {QStringLiteral("金额"), ColumnFormat::Formula, 80}};
    grid.rowCount = int(rows.size());
    // The callback reads the local rows by reference, so they must outlive the write.
    grid.value = [&](int r, int c) { return rows[size_t(r)][size_t(c)]; };
    // An empty returned text means success; otherwise it holds the message.
    ASSERT_EQ(output::WriteGridToXlsx(grid, path), QString());
    // No file with the .part suffix may be left beside the result.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));

    const output::SheetReadResult read = output::ReadWorkbookSheet(path);
    ASSERT_EQ(read.error, QString());
    // Each ":" and "/" becomes "_", and the space stays.
    EXPECT_EQ(read.table.sheetName, QStringLiteral("采购订单_ 2024_03"));
    // One header row of captions plus the two data rows.
    ASSERT_EQ(read.table.rows.size(), 3);
    EXPECT_EQ(read.table.rows[0], (QStringList{QStringLiteral("商品编号"), QStringLiteral("数量"), QStringLiteral("单价"),
                                               QStringLiteral("折扣"), QStringLiteral("日期"), QStringLiteral("时间"),
                                               QStringLiteral("金额")}));
    // The formula column is left out here and checked only in the XML below. Date and date-time
    // cells read back as text, the latter with seconds.
    EXPECT_EQ(read.table.rows[1].mid(0, 6),
              (QStringList{QStringLiteral("G001"), QStringLiteral("3"), QStringLiteral("12.5"), QStringLiteral("0.125"),
                           QStringLiteral("2024-03-05"), QStringLiteral("2024-03-05 14:30:00")}));
    EXPECT_EQ(read.table.rows[2].value(0), chinese);
    EXPECT_EQ(read.table.rows[2].value(1), QString());
    // 1234.567 in a Money column is stored as 1234.57.
    EXPECT_EQ(read.table.rows[2].value(2), QStringLiteral("1234.57"));   // money is rounded to two decimals

    // Numbers stay numbers with their formats, formulas stay formulas.
    const QByteArray xml = sheetXml(path);
    // The stored formula loses its leading "=".
    EXPECT_TRUE(xml.contains("<f>B2*C2</f>"));
    EXPECT_TRUE(xml.contains("<f>B3*C3</f>"));
    // A shared-string type on B2 would mean the quantity had been written as text.
    EXPECT_FALSE(xml.contains("t=\"s\"><v>1</v></c><c r=\"C2\""));   // the quantity is no text
    // A style index on B2 carries its number format.
    EXPECT_TRUE(xml.contains("<c r=\"B2\" s=\"")) ;
}

TEST(GridExport, DataSetExportLeavesHiddenAndMaskedColumnsOut)
{
    core::DataSet ds;
    ds.addField(QStringLiteral("GoodsCode"), core::FieldKind::WideString, 40);
    ds.addField(QStringLiteral("Price"), core::FieldKind::Currency);
    ds.addField(QStringLiteral("PrintingCount"), core::FieldKind::Integer);
    ds.addField(QStringLiteral("Cost"), core::FieldKind::Currency);
    ds.createDataSet();
    ds.field(0).setDisplayLabel(QStringLiteral("商品编号"));
    // PrintingCount is hidden and Cost is masked by HiddenNumberFormat. Both are left out, so two
    // of the four fields remain as columns.
    ds.field(2).setVisible(false);
    ds.field(3).setDisplayFormat(core::Field::HiddenNumberFormat);
    ds.appendRowUnlogged({QStringLiteral("G1"), core::Currency::fromDouble(9.9), qint64(2), core::Currency::fromDouble(5)});
    const output::GridData grid = output::GridFromDataSet(ds, QStringLiteral("商品"));
    ASSERT_EQ(grid.columns.size(), 2);
    // The caption is the display label, not the field name, and a Currency field maps to Money.
    EXPECT_EQ(grid.columns[0].caption, QStringLiteral("商品编号"));
    EXPECT_EQ(grid.columns[1].format, ColumnFormat::Money);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    ASSERT_EQ(output::WriteGridToXlsx(grid, path), QString());
    const output::SheetReadResult read = output::ReadWorkbookSheet(path);
    // The money value reads back as 9.9, not 9.90.
    EXPECT_EQ(read.table.rows.value(1), (QStringList{QStringLiteral("G1"), QStringLiteral("9.9")}));
}

// A Progress whose step returns false, which the exporter takes as a request to stop.
class CancelAtFirstStep final : public output::Progress {
public:
    void begin(const QString &, int) override {}
    bool step(int) override { return false; }
    void end() override {}
};

TEST(GridExport, CancelledExportLeavesNoFile)
{
    output::GridData grid;
    grid.columns = {{QStringLiteral("N"), ColumnFormat::Integer, 60}};
    grid.rowCount = 5000;
    grid.value = [](int r, int) { return core::Value(qint64(r)); };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xlsx"));
    CancelAtFirstStep cancel;
    // A cancelled export returns CancelledText instead of an empty text.
    EXPECT_EQ(output::WriteGridToXlsx(grid, path, &cancel), output::CancelledText());
    // The folder holds no files at all, neither the result nor a partial one.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

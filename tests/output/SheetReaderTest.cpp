/*
 * Checks reading workbooks into text. ReadWorkbookSheet turns one sheet of an .xlsx or an old .xls
 * file into rows of strings, or gives an error with an empty table. ToImportTable takes the first
 * row as field names and the following rows as records, and ReadExcelSheet loads the same into a
 * DataSet. UnknownColumns and WithExtension cover column matching and save names. Input workbooks
 * are built with libxlsxwriter, so dates, merges and the active sheet are set exactly.
 */
#include "OutputTestKit.h"
#include "core/DataSet.h"
#include "output/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

// A workbook of two sheets where the second is active, with merged cells, gaps, custom date formats.
QString writeTwoSheetWorkbook(const QString &path)
{
    // libxlsxwriter writes the file only at workbook_close, whose result decides between the path
    // and an empty text.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *first = workbook_add_worksheet(wb, "第一页");
    // The first sheet holds text that must not appear in the result.
    worksheet_write_string(first, 0, 0, "not this one", nullptr);
    lxw_worksheet *second = workbook_add_worksheet(wb, "订单明细");
    lxw_format *date = workbook_add_format(wb);
    // A custom date format with quoted literal characters; the reader must still see the cell as a
    // date.
    format_set_num_format(date, "yyyy\"年\"m\"月\"d\"日\"");
    lxw_format *percent = workbook_add_format(wb);
    format_set_num_format(percent, "0.00%");
    // A merge over A1:B1 puts the text in the first cell, and the second reads back empty.
    worksheet_merge_range(second, 0, 0, 0, 1, "合并标题", nullptr);
    worksheet_write_string(second, 0, 3, "D列", nullptr);   // column C stays empty
    worksheet_write_number(second, 2, 0, 45356, date);      // row 2 stays empty; 2024-03-05
    worksheet_write_number(second, 2, 1, 0.25, percent);    // a percentage is no date
    worksheet_write_number(second, 2, 3, 45356.75, date);   // a date with a time of day
    // A boolean in the fourth row, read back as "TRUE".
    worksheet_write_boolean(second, 3, 0, 1, nullptr);
    // Without this call, the first sheet would be the active one when saved.
    worksheet_activate(second);
    return workbook_close(wb) == LXW_NO_ERROR ? path : QString();
}

TEST(SheetReader, ReadsTheSheetActiveWhenSavedWithGapsMergesAndDates)
{
    QTemporaryDir dir;
    const QString path = writeTwoSheetWorkbook(dir.filePath(QStringLiteral("two.xlsx")));
    ASSERT_FALSE(path.isEmpty());
    const output::SheetReadResult read = output::ReadWorkbookSheet(path);
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.table.sheetName, QStringLiteral("订单明细"));
    // Four rows, because the empty second row keeps its place.
    ASSERT_EQ(read.table.rows.size(), 4);
    // The row ends at column D, and the empty C is kept as an empty string.
    EXPECT_EQ(read.table.rows[0], (QStringList{QStringLiteral("合并标题"), QString(), QString(), QStringLiteral("D列")}));
    EXPECT_TRUE(read.table.rows[1].isEmpty());
    EXPECT_EQ(read.table.rows[2], (QStringList{QStringLiteral("2024-03-05"), QStringLiteral("0.25"), QString(),
                                               QStringLiteral("2024-03-05 18:00:00")}));
    EXPECT_EQ(read.table.rows[3], QStringList{QStringLiteral("TRUE")});
}

TEST(SheetReader, ReadsAnOldBinaryWorkbook)
{
    const output::SheetReadResult read = output::ReadWorkbookSheet(outputtest::fixturePath(QStringLiteral("goods.xls")));
    ASSERT_EQ(read.error, QString());
    // The fixture's first row becomes the field names and the rest become records.
    const output::ImportTable import = output::ToImportTable(read.table);
    EXPECT_EQ(import.fields, (QStringList{QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("数量"),
                                          QStringLiteral("单价"), QStringLiteral("日期")}));
    ASSERT_EQ(import.records.size(), 2);
    EXPECT_EQ(import.records[0], (QStringList{QStringLiteral("G001"), QStringLiteral("棉布衬衫（白色）"), QStringLiteral("3"),
                                              QStringLiteral("12.5"), QStringLiteral("2024-03-05")}));
    EXPECT_EQ(import.records[1].value(3), QStringLiteral("199.99"));
}

TEST(SheetReader, DamagedOrProtectedFilesAreRefusedWithAMessage)
{
    QTemporaryDir dir;
    const QString good = writeTwoSheetWorkbook(dir.filePath(QStringLiteral("good.xlsx")));
    QFile goodFile(good);
    goodFile.open(QIODevice::ReadOnly);
    const QByteArray bytes = goodFile.readAll();
    QByteArray corrupted = bytes;
    // Every seventh byte between the first and last 200 is flipped with 0x5a, so the ends of the
    // package stay intact while its contents break.
    for (qsizetype i = 200; i < corrupted.size() - 200; i += 7)
        corrupted[i] = char(corrupted[i] ^ 0x5a);
    // Built from fixed bytes, a zero filler and a 32-byte UTF-16 name; this content must be
    // refused with a password message.
    const QByteArray encrypted = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0') +
                                 QByteArray(reinterpret_cast<const char *>(u"EncryptedPackage"), 32);
    const struct {
        const char *name;
        QByteArray content;
        const char *reason;
    } cases[] = {
        {"truncated", bytes.left(bytes.size() / 2), "文件已损坏"},
        {"corrupted", corrupted, "文件已损坏"},
        {"text", QByteArray("商品编号,数量\n"), "文件已损坏"},
        {"empty", QByteArray(), "文件已损坏"},
        {"password", encrypted, "密码"},
        {"binary junk", QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1garbage", 15), "文件已损坏"},
    };
    for (const auto &c : cases) {
        // Every case is written under an .xlsx name whatever its contents, so the reader must
        // judge the bytes rather than the extension.
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".xlsx"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();
        const output::SheetReadResult read = output::ReadWorkbookSheet(path);
        // Each refusal starts with the path and the same fixed line, and then names its reason.
        EXPECT_TRUE(read.error.startsWith(path + QStringLiteral("\n无法打开Excel文件！"))) << c.name;
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason))) << c.name << ": " << read.error.toStdString();
        // A refused file yields no rows.
        EXPECT_TRUE(read.table.rows.isEmpty()) << c.name;
    }
    const output::SheetReadResult missing = output::ReadWorkbookSheet(dir.filePath(QStringLiteral("none.xlsx")));
    // A missing file gets a message that ends with its own line instead.
    EXPECT_TRUE(missing.error.endsWith(QStringLiteral("\n该文件不存在！")));
}

TEST(SheetReader, ImportViewStopsAtTheFirstEmptyHeaderAndFirstEmptyKeyCell)
{
    output::SheetTable table;
    // The empty third header cell ends the field list, so "ignored" never becomes a field. The
    // empty key in the fourth row ends the records, so the row with "3" is not read.
    table.rows = {{QStringLiteral("编号"), QStringLiteral("名称"), QString(), QStringLiteral("ignored")},
                  {QStringLiteral("1"), QString(), QStringLiteral("x")},
                  {QStringLiteral("2"), QStringLiteral("乙")},
                  {QString(), QStringLiteral("after the gap")},
                  {QStringLiteral("3"), QStringLiteral("丙")}};
    const output::ImportTable import = output::ToImportTable(table);
    EXPECT_EQ(import.fields, (QStringList{QStringLiteral("编号"), QStringLiteral("名称")}));
    ASSERT_EQ(import.records.size(), 2);
    // Records are cut to the field count, so the "x" in the third column is dropped.
    EXPECT_EQ(import.records[0], (QStringList{QStringLiteral("1"), QString()}));

    table.rows.first().first().clear();
    // An empty first header cell leaves no fields at all.
    EXPECT_TRUE(output::ToImportTable(table).fields.isEmpty());
}

TEST(SheetReader, ReadExcelSheetFillsTextFieldsAndNamesUnknownColumns)
{
    core::DataSet ds;
    ASSERT_EQ(output::ReadExcelSheet(outputtest::fixturePath(QStringLiteral("goods.xls")), ds), QString());
    ASSERT_EQ(ds.fieldCount(), 5);
    // Text fields read from a sheet get a size of 1024.
    EXPECT_EQ(ds.field(1).size(), 1024);
    EXPECT_EQ(ds.recordCount(), 2);
    ds.first();
    EXPECT_EQ(ds.fieldByName(QStringLiteral("商品名称")).asString(), QStringLiteral("棉布衬衫（白色）"));

    // The result holds the names from the first list that the second lacks, in the first list's
    // order.
    EXPECT_EQ(output::UnknownColumns(ds.fieldNames(), {QStringLiteral("商品编号"), QStringLiteral("数量")}),
              (QStringList{QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("日期")}));
}

TEST(SheetReader, SaveNamesGetTheExtensionUnlessTheyEndWithItExactly)
{
    const struct {
        const char *chosen, *extension, *expected;
    } cases[] = {{"/tmp/a", "xls", "/tmp/a.xls"},         {"/tmp/a.xls", "xls", "/tmp/a.xls"},
                 {"/tmp/a.XLS", "xls", "/tmp/a.XLS.xls"}, {"/tmp/a.xlsx", "xlsx", "/tmp/a.xlsx"},
                 {"/tmp/a.txt", "", "/tmp/a.txt"}};
    // The extension is added unless the name already ends with it in the same case. "a.XLS" gets
    // ".xls" appended, and an empty extension leaves the name alone.
    for (const auto &c : cases)
        EXPECT_EQ(output::WithExtension(QString::fromLatin1(c.chosen), QString::fromLatin1(c.extension)),
                  QString::fromLatin1(c.expected));
}

} // namespace

/*
 * Checks the spreadsheet templates: their file names, the default document and label templates,
 * and FillTemplate, which writes a filled copy of a template from a master and a detail DataSet.
 * The assertions show the placeholder kinds: {0:text} becomes its text, {1:caption} the master
 * field with that display label, and {2:caption} one row per detail line. On label sheets,
 * {3:caption} is a label field and {4:caption} a barcode picture. Module metadata from
 * orderModuleStores drives DocumentLayoutFromModule, OrderData supplies a one-head, three-line
 * order, and cell, part and fileHash read the written packages back.
 */
#include "OutputTestKit.h"
#include "core/DataSet.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "output/SheetReader.h"
#include "output/Templates.h"
#include "output/ZipArchive.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

constexpr int OrderModuleNo = 10010;

// One field of the order module. Table 1 holds head fields and table 2 line fields; print and sum
// become PrintFlag and SumFlag.
struct FieldSpec {
    int table;
    const char *name;
    const char *caption;
    int width;
    bool print;
    bool sum;
};

std::unique_ptr<metadata::ModuleStores> orderModuleStores()
{
    auto stores = std::make_unique<metadata::ModuleStores>();
    auto module = std::make_unique<metadata::TModuleClass>();
    module->ModuleNo = OrderModuleNo;
    module->ModuleCode = QStringLiteral("frmPurchaseOrder");
    module->ModuleName = QStringLiteral("采购订单");
    stores->AddModule(std::move(module));
    const FieldSpec fields[] = {
        {1, "OrderNo", "单号", 80, true, false},      {1, "OrderDate", "日期", 80, true, false},
        {1, "SupplierName", "供应商", 120, true, false}, {1, "Memo", "备注", 120, false, false},
        {1, "SumQuantity", "数量", 60, true, false},  {1, "SumAmount", "金额", 80, true, false},
        {2, "GoodsCode", "商品编号", 100, true, false}, {2, "GoodsName", "商品名称", 150, true, false},
        {2, "Quantity", "数量", 60, true, true},      {2, "Price", "单价", 60, true, false},
        {2, "Amount", "金额", 80, true, true},        {2, "CostPrice", "成本", 60, false, false},
    };
    // One counter per table number, with index 0 unused, handed to each AddModuleFieldRecord call.
    int counters[3] = {0, 0, 0};
    for (const FieldSpec &f : fields) {
        metadata::TModuleFieldClass *field =
            stores->AddModuleFieldRecord(OrderModuleNo, f.table, QString::fromUtf8(f.name), counters[f.table]);
        field->FieldCaption = QString::fromUtf8(f.caption);
        field->ColumnWidth = f.width;
        field->PrintFlag = f.print;
        field->SumFlag = f.sum;
    }
    return stores;
}

QString cell(const output::SheetTable &table, int row, int column)
{
    // Rows and columns are 1-based like the sheet, and value gives an empty text outside the
    // table.
    return table.rows.value(row - 1).value(column - 1);
}

QByteArray part(const QString &path, const QString &name)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    output::Internal::ZipReader zip;
    // Errors are ignored here, so a missing part returns empty bytes.
    zip.open(file.readAll());
    QByteArray bytes;
    QString error;
    zip.read(name, bytes, error);
    return bytes;
}

QByteArray fileHash(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    // A SHA-256 of the whole file, compared before and after filling.
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

TEST(Templates, FileNamesFollowTheModuleCode)
{
    // "frmPurchaseOrder" gives "PurchaseOrder". A trailing slash on the folder is not doubled, and
    // "Goods" stays as it is.
    EXPECT_EQ(output::TemplateFileName(QStringLiteral("/data"), QStringLiteral("frmPurchaseOrder"), output::TemplateKind::Printing),
              QStringLiteral("/data/PurchaseOrder-Printing-Template.xlsx"));
    EXPECT_EQ(output::TemplateFileName(QStringLiteral("/data/"), QStringLiteral("Goods"), output::TemplateKind::Exporting),
              QStringLiteral("/data/Goods-Exporting-Template.xlsx"));
}

TEST(Templates, DefaultDocumentTemplateHoldsThePrintedFields)
{
    const auto stores = orderModuleStores();
    // false builds the full-width layout, and the call with true below gives the narrower one.
    const output::DocumentTemplateLayout layout =
        output::DocumentLayoutFromModule(*stores, *stores->GetModuleProperty(OrderModuleNo), false);
    // Six head fields minus the unprinted Memo give 5, and six line fields minus CostPrice give 5.
    EXPECT_EQ(layout.masterFields.size(), 5);   // the memo is not printed
    ASSERT_EQ(layout.detailFields.size(), 5);   // nor the cost
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("PurchaseOrder-Printing-Template.xlsx"));
    ASSERT_EQ(output::CreateDocumentTemplate(layout, path), QString());
    const output::SheetReadResult read = output::ReadWorkbookSheet(path);
    ASSERT_EQ(read.error, QString());
    const output::SheetTable &t = read.table;
    EXPECT_EQ(cell(t, 1, 1), QStringLiteral("{0:采购订单}"));
    // Two head fields a row: captions end at columns 15 and 45, values span the 15 columns after them.
    EXPECT_EQ(cell(t, 3, 1), QStringLiteral("{0:单号}:"));
    EXPECT_EQ(cell(t, 3, 16), QStringLiteral("{1:单号}"));
    EXPECT_EQ(cell(t, 3, 31), QStringLiteral("{0:日期}:"));
    EXPECT_EQ(cell(t, 3, 46), QStringLiteral("{1:日期}"));
    // Five head fields fill rows 3 to 5: number and date, then supplier and quantity, then the
    // amount alone.
    EXPECT_EQ(cell(t, 4, 1), QStringLiteral("{0:供应商}:"));
    EXPECT_EQ(cell(t, 5, 1), QStringLiteral("{0:金额}:"));
    // After one empty row: header, line and sum rows; a field spans its width / 10 columns.
    EXPECT_TRUE(t.rows.value(5).isEmpty());
    // Line columns come from widths divided by 10. Widths 100, 150, 60, 60 and 80 take 10, 15, 6,
    // 6 and 8 columns, starting at 1, 11, 26, 32 and 38.
    const int columns[] = {1, 11, 26, 32, 38};
    const char *captions[] = {"商品编号", "商品名称", "数量", "单价", "金额"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cell(t, 7, columns[i]), QStringLiteral("{0:%1}").arg(QString::fromUtf8(captions[i])));
        // Row 7 holds the captions, and row 8 the line placeholders that repeat for each detail
        // row.
        EXPECT_EQ(cell(t, 8, columns[i]), QStringLiteral("{2:%1}").arg(QString::fromUtf8(captions[i])));
    }
    // The sum row fills only the fields flagged for summing, quantity and amount, from the head
    // values with the same caption.
    EXPECT_EQ(cell(t, 9, 1), QString());
    EXPECT_EQ(cell(t, 9, 26), QStringLiteral("{1:数量}"));
    EXPECT_EQ(cell(t, 9, 38), QStringLiteral("{1:金额}"));
    const QByteArray sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"));
    // K8:Y8 covers columns 11 to 25 of the name field, and AL9:AS9 covers columns 38 to 45 of the
    // summed amount.
    for (const char *merged : {"A1:BH1", "A3:O3", "P3:AD3", "AE3:AS3", "AT3:BH3", "A8:J8", "K8:Y8", "AL9:AS9"})
        EXPECT_TRUE(sheet.contains(QByteArray("<mergeCell ref=\"") + merged + "\"")) << merged;

    const output::DocumentTemplateLayout small =
        output::DocumentLayoutFromModule(*stores, *stores->GetModuleProperty(OrderModuleNo), true);
    const QString smallPath = dir.filePath(QStringLiteral("RetailOrder-Printing-Template.xlsx"));
    ASSERT_EQ(output::CreateDocumentTemplate(small, smallPath), QString());
    const output::SheetTable s = output::ReadWorkbookSheet(smallPath).table;
    EXPECT_EQ(cell(s, 3, 8), QStringLiteral("{0:单号}:"));   // one head field a row, caption in columns 8 to 15
    EXPECT_EQ(cell(s, 4, 8), QStringLiteral("{0:日期}:"));
    // With one head field a row, the five head fields take rows 3 to 7, so the line header moves
    // down to row 9.
    EXPECT_EQ(cell(s, 9, 1), QStringLiteral("{0:商品编号}"));
    EXPECT_EQ(cell(s, 9, 7), QStringLiteral("{0:商品名称}"));   // widths scaled by 0.6: 10 -> 6 columns
    const QByteArray smallSheet = part(smallPath, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(smallSheet.contains("<mergeCell ref=\"A1:AE1\""));
}

TEST(Templates, DefaultLabelTemplatesOfBothKinds)
{
    QTemporaryDir dir;
    const QString sku = dir.filePath(QStringLiteral("sku.xlsx"));
    const QString unique = dir.filePath(QStringLiteral("unique.xlsx"));
    // Sku puts the SKU in the barcode, and UniqueCode puts the unique code there.
    ASSERT_EQ(output::CreateLabelTemplate(sku, output::LabelKind::Sku), QString());
    ASSERT_EQ(output::CreateLabelTemplate(unique, output::LabelKind::UniqueCode), QString());
    const output::SheetTable t = output::ReadWorkbookSheet(sku).table;
    // Seven rows per label: an empty first row, code and name in A and C, the barcode placeholder
    // in A3 merged over A3:C6, and colour and size in the last row.
    ASSERT_EQ(t.rows.size(), 7);
    EXPECT_TRUE(t.rows[0].isEmpty());
    EXPECT_EQ(t.rows[1], (QStringList{QStringLiteral("{3:商品编号}"), QString(), QStringLiteral("{3:商品名称}")}));
    EXPECT_EQ(cell(t, 3, 1), QStringLiteral("{4:SKU}"));
    EXPECT_EQ(t.rows[6], (QStringList{QStringLiteral("{3:颜色名称}"), QString(), QStringLiteral("{3:尺码名称}")}));
    const QByteArray sheet = part(sku, QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"A3:C6\""));
    EXPECT_TRUE(sheet.contains("paperSize=\"70\""));
    const output::SheetTable u = output::ReadWorkbookSheet(unique).table;
    // Here the SKU is plain label text in row 2, and the unique code is the barcode.
    EXPECT_EQ(cell(u, 2, 1), QStringLiteral("{3:SKU}"));
    EXPECT_EQ(cell(u, 3, 1), QStringLiteral("{4:唯一码}"));
}

void addField(core::DataSet &ds, const char *name, core::FieldKind kind, const char *caption)
{
    // Field size 0 is passed for every kind.
    ds.addField(QString::fromUtf8(name), kind, 0).setDisplayLabel(QString::fromUtf8(caption));
}

// One head row and three lines. The head's cost is masked, so any placeholder for it prints empty,
// and money is shown with two decimals.
struct OrderData {
    core::DataSet master, detail;
    OrderData()
    {
        addField(master, "OrderNo", core::FieldKind::LargeInt, "单号");
        addField(master, "OrderDate", core::FieldKind::DateTime, "日期");
        addField(master, "SupplierName", core::FieldKind::WideString, "供应商");
        addField(master, "SumQuantity", core::FieldKind::Float, "数量");
        addField(master, "SumAmount", core::FieldKind::Currency, "金额");
        addField(master, "CostTotal", core::FieldKind::Currency, "成本");
        master.createDataSet();
        master.field(5).setDisplayFormat(core::Field::HiddenNumberFormat);   // finance hidden from the employee
        master.field(4).setDisplayFormat(QStringLiteral("#,##0.00"));
        // SumQuantity 17 is 3 + 10 + 4, the sum of the line quantities.
        master.appendRowUnlogged({qint64(20240305001), QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                                  QStringLiteral("砚川纺织品有限公司"), core::Value(17.0),
                                  core::Currency::fromDouble(393.75), core::Currency::fromDouble(100)});
        addField(detail, "OrderNo", core::FieldKind::LargeInt, "单号");
        addField(detail, "GoodsCode", core::FieldKind::WideString, "商品编号");
        addField(detail, "GoodsName", core::FieldKind::WideString, "商品名称");
        addField(detail, "Quantity", core::FieldKind::Float, "数量");
        addField(detail, "Price", core::FieldKind::Currency, "单价");
        addField(detail, "Amount", core::FieldKind::Currency, "金额");
        addField(detail, "ArriveDate", core::FieldKind::DateTime, "到货");
        detail.createDataSet();
        for (const char *money : {"Price", "Amount"})   // as the order window shows money
            detail.fieldByName(QString::fromLatin1(money)).setDisplayFormat(QStringLiteral("#,##0.00"));
        const struct {
            const char *code, *name;
            double quantity, price;
            QDateTime arrive;
        } lines[] = {{"G001", "棉布衬衫（白色）", 3, 12.5, QDateTime(QDate(2024, 3, 9), QTime(0, 0))},
                     {"G002", "羊毛大衣", 10, 30, QDateTime(QDate(2024, 3, 10), QTime(14, 30, 5))},
                     {"G003", "真丝围巾", 4, 15.0625, QDateTime()}};
        for (const auto &l : lines)
            detail.appendRowUnlogged({qint64(20240305001), QString::fromUtf8(l.code), QString::fromUtf8(l.name),
                                      core::Value(l.quantity), core::Currency::fromDouble(l.price),
                                      core::Currency::fromDouble(l.quantity * l.price),
                                      l.arrive.isValid() ? core::Value(l.arrive) : core::Value()});
    }
};

TEST(Templates, FilledDefaultTemplateOfAThreeLineDocument)
{
    const auto stores = orderModuleStores();
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("PurchaseOrder-Printing-Template.xlsx"));
    ASSERT_EQ(output::CreateDocumentTemplate(
                  output::DocumentLayoutFromModule(*stores, *stores->GetModuleProperty(OrderModuleNo), false), templatePath),
              QString());
    // Comparing this hash after filling shows that filling writes only the new file.
    const QByteArray before = fileHash(templatePath);
    OrderData order;
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    const output::FillResult result = output::FillTemplate(&order.master, order.detail, templatePath, filled);
    ASSERT_EQ(result.error, QString());
    // Every placeholder of the default template names a field of the order data.
    EXPECT_TRUE(result.unknownPlaceholders.isEmpty()) << result.unknownPlaceholders.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(fileHash(templatePath), before);   // printing never changes the template

    const output::SheetTable t = output::ReadWorkbookSheet(filled).table;
    EXPECT_EQ(cell(t, 1, 1), QStringLiteral("采购订单"));
    EXPECT_EQ(cell(t, 3, 1), QStringLiteral("单号:"));
    // The order number prints as a plain integer without separators.
    EXPECT_EQ(cell(t, 3, 16), QStringLiteral("20240305001"));
    EXPECT_EQ(cell(t, 3, 46), QStringLiteral("2024-03-05"));   // a date without time prints as the date alone
    EXPECT_EQ(cell(t, 4, 16), QStringLiteral("砚川纺织品有限公司"));
    EXPECT_EQ(cell(t, 7, 26), QStringLiteral("数量"));
    // Display formats apply: prices and amounts get two decimals, so 15.0625 prints as 15.06, and
    // the quantity 3.0 prints as 3.
    const char *expected[3][5] = {{"G001", "棉布衬衫（白色）", "3", "12.50", "37.50"},
                                  {"G002", "羊毛大衣", "10", "30.00", "300.00"},
                                  {"G003", "真丝围巾", "4", "15.06", "60.25"}};
    const int columns[] = {1, 11, 26, 32, 38};
    for (int line = 0; line < 3; ++line)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(cell(t, 8 + line, columns[i]), QString::fromUtf8(expected[line][i])) << line << "," << i;
    // The sum row moved below the third line and holds the head's totals.
    EXPECT_EQ(cell(t, 11, 26), QStringLiteral("17"));
    // The sum row shows the head's stored total with its format, not a sum computed from the
    // lines.
    EXPECT_EQ(cell(t, 11, 38), QStringLiteral("393.75"));
    // Nine template rows plus two inserted lines give 11.
    EXPECT_EQ(t.rows.size(), 11);
    const QByteArray sheet = part(filled, QStringLiteral("xl/worksheets/sheet1.xml"));
    // K10:Y10 is the third line's copy of K8:Y8, and the sum row's AL9:AS9 moved down two rows to
    // AL11:AS11.
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"K10:Y10\""));   // each line keeps the merged cells of the line row
    EXPECT_TRUE(sheet.contains("<mergeCell ref=\"AL11:AS11\""));
}

// A user's template: formulas in the line and sum rows, suffixes, texts that only look like placeholders.
QString writeUserTemplate(const QString &path)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "打印");
    lxw_format *money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    format_set_bold(money);
    // The head row holds a placeholder with a suffix, an unknown kind 5, one without a colon, an
    // unknown caption and the masked cost.
    worksheet_write_string(ws, 0, 0, "{1:单号}号", nullptr);
    worksheet_write_string(ws, 0, 1, "{5:单号}", nullptr);
    worksheet_write_string(ws, 0, 2, "{1单号}", nullptr);
    worksheet_write_string(ws, 0, 3, "{1:不存在}", nullptr);
    worksheet_write_string(ws, 0, 4, "{1:成本}", nullptr);
    worksheet_write_string(ws, 1, 0, "{1:日期}", nullptr);
    // The line row holds text, a quantity, a money-formatted price, a formula on the row's own
    // cells, an arrival date and a caption that no field has.
    worksheet_write_string(ws, 3, 0, "{2:商品名称}", nullptr);
    worksheet_write_string(ws, 3, 1, "{2:数量}", nullptr);
    worksheet_write_string(ws, 3, 2, "{2:单价}", money);
    worksheet_write_formula(ws, 3, 3, "=B4*C4", money);
    worksheet_write_string(ws, 3, 4, "{2:到货}", nullptr);
    worksheet_write_string(ws, 3, 5, "{2:缺少}", nullptr);
    worksheet_write_string(ws, 4, 0, "合计", nullptr);
    // The sum row adds column D over the single line row and refers to its own D cell absolutely;
    // the "D4" inside quotes is only text.
    worksheet_write_formula(ws, 4, 3, "=SUM(D4:D4)", money);
    worksheet_write_formula(ws, 4, 4, "=$D$5&\"D4\"", nullptr);
    worksheet_write_string(ws, 5, 0, "{0:制单}: {1:供应商}", nullptr);
    return workbook_close(wb) == LXW_NO_ERROR ? path : QString();
}

TEST(Templates, UserTemplateKeepsFormulasFormatsAndUnknownPlaceholders)
{
    QTemporaryDir dir;
    const QString templatePath = writeUserTemplate(dir.filePath(QStringLiteral("user.xlsx")));
    ASSERT_FALSE(templatePath.isEmpty());
    OrderData order;
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    const output::FillResult result = output::FillTemplate(&order.master, order.detail, templatePath, filled);
    ASSERT_EQ(result.error, QString());
    // Only well-formed placeholders with an unmatched caption are reported. {5:单号} and {1单号} stay
    // as text without being listed, and the masked cost is known, so it is not listed either.
    EXPECT_EQ(result.unknownPlaceholders, (QStringList{QStringLiteral("{1:不存在}"), QStringLiteral("{2:缺少}")}));
    EXPECT_TRUE(output::UnknownPlaceholdersText(result.unknownPlaceholders).contains(QStringLiteral("{2:缺少}")));
    const output::SheetTable t = output::ReadWorkbookSheet(filled).table;
    EXPECT_EQ(t.rows.value(0), (QStringList{QStringLiteral("20240305001号"), QStringLiteral("{5:单号}"),
                                            QStringLiteral("{1单号}"), QStringLiteral("{1:不存在}")}));   // the masked cost prints empty
    EXPECT_EQ(cell(t, 2, 1), QStringLiteral("2024-03-05"));
    EXPECT_EQ(cell(t, 4, 1), QStringLiteral("棉布衬衫（白色）"));
    EXPECT_EQ(cell(t, 5, 2), QStringLiteral("10"));
    EXPECT_EQ(cell(t, 6, 3), QStringLiteral("15.0625"));   // a number cell: the value as stored, formatted by the sheet
    // A time of day adds the time with seconds; the third line's empty arrival gives an empty
    // cell.
    EXPECT_EQ(cell(t, 5, 5), QStringLiteral("2024-03-10 14:30:05"));
    EXPECT_EQ(cell(t, 6, 5), QString());
    EXPECT_EQ(cell(t, 6, 6), QStringLiteral("{2:缺少}"));
    // The sum row moved from row 5 to row 7, below the three lines.
    EXPECT_EQ(cell(t, 7, 1), QStringLiteral("合计"));
    EXPECT_EQ(cell(t, 8, 1), QStringLiteral("制单: {1:供应商}"));   // only the leading placeholder is one
    const QByteArray sheet = part(filled, QStringLiteral("xl/worksheets/sheet1.xml"));
    // Each copied line row renumbers its own references, and the SUM range widens to D4:D6. The
    // absolute $D$5 follows its cell to $D$7, while "D4" inside quotes is left alone; the XML
    // escapes & as &amp;.
    for (const char *formula : {"<f>B4*C4</f>", "<f>B5*C5</f>", "<f>B6*C6</f>", "<f>SUM(D4:D6)</f>", "<f>$D$7&amp;\"D4\"</f>"})
        EXPECT_TRUE(sheet.contains(formula)) << formula;
    // Style 1 on C5 is the template's money format, applied to the second line's price of 30,
    // stored as a number.
    EXPECT_TRUE(sheet.contains("<c r=\"C5\" s=\"1\"><v>30</v></c>"));   // the line's price stays a number in its format
}

TEST(Templates, LabelSheetIsRepeatedOncePerLabelWithItsBarcode)
{
    outputtest::guiApp();
    QTemporaryDir dir;
    const QString templatePath = dir.filePath(QStringLiteral("labels.xlsx"));
    ASSERT_EQ(output::CreateLabelTemplate(templatePath, output::LabelKind::Sku), QString());
    core::DataSet labels;
    addField(labels, "GoodsCode", core::FieldKind::WideString, "商品编号");
    addField(labels, "GoodsName", core::FieldKind::WideString, "商品名称");
    addField(labels, "SKU", core::FieldKind::WideString, "SKU");
    addField(labels, "ColorName", core::FieldKind::WideString, "颜色名称");
    addField(labels, "SizeName", core::FieldKind::WideString, "尺码名称");
    labels.createDataSet();
    labels.appendRowUnlogged({QStringLiteral("G001"), QStringLiteral("衬衫"), QStringLiteral("G001-RED-M"),
                              QStringLiteral("红"), QStringLiteral("M")});
    labels.appendRowUnlogged({QStringLiteral("G001"), QStringLiteral("衬衫"), QStringLiteral("G001-RED-L"),
                              QStringLiteral("红"), QStringLiteral("L")});
    labels.appendRowUnlogged({QStringLiteral("G002"), QStringLiteral("大衣"), QStringLiteral("G002-BLU-XL"),
                              QStringLiteral("蓝"), QStringLiteral("XL")});
    const QString filled = dir.filePath(QStringLiteral("filled.xlsx"));
    ASSERT_EQ(output::FillTemplate(nullptr, labels, templatePath, filled).error, QString());
    const output::SheetTable t = output::ReadWorkbookSheet(filled).table;
    // Three labels of seven rows each.
    ASSERT_EQ(t.rows.size(), 21);
    const char *sizes[] = {"M", "L", "XL"};
    for (int label = 0; label < 3; ++label) {
        // Each label's copy starts seven rows below the previous one.
        const int top = label * 7;
        EXPECT_EQ(cell(t, top + 2, 1), label < 2 ? QStringLiteral("G001") : QStringLiteral("G002"));
        EXPECT_EQ(cell(t, top + 7, 3), QString::fromLatin1(sizes[label]));
        // The cell under the barcode still holds the SKU text.
        EXPECT_TRUE(cell(t, top + 3, 1).startsWith(QLatin1String("G00")));
    }
    const QByteArray sheet = part(filled, QStringLiteral("xl/worksheets/sheet1.xml"));
    // The barcode merge A3:C6 repeats seven rows further down for each label.
    for (const char *merged : {"A3:C6", "A10:C13", "A17:C20"})
        EXPECT_TRUE(sheet.contains(QByteArray("<mergeCell ref=\"") + merged + "\"")) << merged;
    // Page breaks after rows 7 and 14 put each label on its own page.
    EXPECT_TRUE(sheet.contains("<brk id=\"7\"") && sheet.contains("<brk id=\"14\""));
    EXPECT_TRUE(sheet.contains("<drawing r:id="));
    // Each barcode covers its merged area exactly: columns 0..3 (exclusive end), rows 2..6 of the label.
    const QByteArray drawing = part(filled, QStringLiteral("xl/drawings/drawing1.xml"));
    EXPECT_EQ(drawing.count("<xdr:pic "), 3);
    // For the second label, zero-based row 7 + 2 = 9 through 7 + 6 = 13 matches the merge A10:C13.
    EXPECT_TRUE(drawing.contains("<xdr:from><xdr:col>0</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>9</xdr:row>"));
    EXPECT_TRUE(drawing.contains("<xdr:to><xdr:col>3</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>13</xdr:row>"));
    // There is one picture per label; the third is barcode3.png.
    EXPECT_FALSE(part(filled, QStringLiteral("xl/media/barcode3.png")).isEmpty());
    // The package's content types register the png extension.
    EXPECT_TRUE(part(filled, QStringLiteral("[Content_Types].xml")).contains("Extension=\"png\""));
}

TEST(Templates, MissingOrDamagedTemplateIsReported)
{
    QTemporaryDir dir;
    OrderData order;
    const QString missing = dir.filePath(QStringLiteral("none.xlsx"));
    EXPECT_EQ(output::FillTemplate(&order.master, order.detail, missing, dir.filePath(QStringLiteral("out.xlsx"))).error,
              missing + QStringLiteral("\n该文件不存在！"));
    const QString damaged = dir.filePath(QStringLiteral("damaged.xlsx"));
    QFile file(damaged);
    file.open(QIODevice::WriteOnly);
    // A short file whose content is not a valid package.
    file.write("PK\x03\x04 not really");
    file.close();
    const output::FillResult result =
        output::FillTemplate(&order.master, order.detail, damaged, dir.filePath(QStringLiteral("out.xlsx")));
    EXPECT_TRUE(result.error.startsWith(damaged + QStringLiteral("\n无法打开Excel文件！")));
    // On failure, no output file is created.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.xlsx"))));
}

} // namespace

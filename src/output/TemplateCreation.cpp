// Default print and export templates: a grid of 120 narrow columns with the module's printed fields.
#include "output/Templates.h"

#include "core/DataSet.h"
#include "metadata/Language.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <xlsxwriter.h>

namespace output {
namespace Internal {

// The layout is a grid of 120 columns, each one unit wide, so fields can be placed in small steps.
// Detail columns are cut off at this limit.
constexpr int GridColumns = 120;
// Converts margins given in points to the inches the writer expects. For example, 8 points is 8/72
// ≈ 0.111 inch.
constexpr double PointsPerInch = 72.0;
// Paper index passed to worksheet_set_paper for label templates.
constexpr int PaperA6 = 70;

// The writer takes C strings, so callers keep the returned array in a local variable that outlives
// the write call.
QByteArray utf8(const QString &text) { return text.toUtf8(); }

// Margins are given in points; the writer wants inches.
void setPageMargins(lxw_worksheet *sheet)
{
    // The arguments are left, right, top and bottom, so the margins are 8, 1, 5 and 8 points. The
    // header and footer below only set their own margins, with empty text.
    worksheet_set_margins(sheet, 8 / PointsPerInch, 1 / PointsPerInch, 5 / PointsPerInch, 8 / PointsPerInch);
    lxw_header_footer_options header{};
    header.margin = 1 / PointsPerInch;
    worksheet_set_header_opt(sheet, "", &header);
    lxw_header_footer_options footer{};
    footer.margin = 4 / PointsPerInch;
    worksheet_set_footer_opt(sheet, "", &footer);
}

// A merged block (or one cell when it spans a single column) holding a text.
void writeSpan(lxw_worksheet *sheet, int row, int firstColumn, int lastColumn, const QString &text, lxw_format *format)
{
    const QByteArray bytes = utf8(text);
    // The writer needs a merge range of more than one cell, so a single column is written as a
    // plain cell.
    if (lastColumn > firstColumn)
        worksheet_merge_range(sheet, lxw_row_t(row), lxw_col_t(firstColumn), lxw_row_t(row), lxw_col_t(lastColumn),
                              bytes.constData(), format);
    else
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(firstColumn), bytes.constData(), format);
}

// Builds the text that TemplateFilling's parser reads back. For example, kind 1 and "Amount" give
// "{1:Amount}".
QString placeholder(int kind, const QString &name) { return QStringLiteral("{%1:%2}").arg(kind).arg(name); }

// Writes to path + ".part" and replaces the target only in save(). An early return leaves the
// destructor to close the workbook and delete the partial file, so a failed build never touches an
// existing template.
class TemplateBook {
public:
    explicit TemplateBook(const QString &path) : m_path(path), m_partPath(path + QStringLiteral(".part"))
    {
        // The folder is created first; workbook_new returns null when it cannot create the file,
        // and then ok() reports false.
        QDir().mkpath(QFileInfo(path).absolutePath());
        m_workbook = workbook_new(QFile::encodeName(m_partPath).constData());
        if (m_workbook)
            m_sheet = workbook_add_worksheet(m_workbook, nullptr);
        if (m_sheet)
            setPageMargins(m_sheet);
    }
    // Runs the close only when save() was not reached, because save() sets m_workbook to null.
    ~TemplateBook()
    {
        if (m_workbook) {
            workbook_close(m_workbook);
            QFile::remove(m_partPath);
        }
    }
    bool ok() const { return m_sheet != nullptr; }
    lxw_workbook *workbook() const { return m_workbook; }
    lxw_worksheet *sheet() const { return m_sheet; }
    // Every call adds a new format owned by the workbook, so callers build each style once and
    // reuse it.
    lxw_format *format() { return workbook_add_format(m_workbook); }

    // Writes the workbook and puts it in place of an older template.
    QString save()
    {
        // Closing is what writes the file. The handle is cleared so the destructor does not close
        // it a second time.
        const lxw_error error = workbook_close(m_workbook);
        m_workbook = nullptr;
        // The old template is removed first because QFile::rename does not overwrite an existing
        // file. On any failure the partial file is deleted and a translated message is returned.
        if (error != LXW_NO_ERROR || (QFile::exists(m_path) && !QFile::remove(m_path)) || !QFile::rename(m_partPath, m_path)) {
            QFile::remove(m_partPath);
            return cannotWrite(m_path);
        }
        return {};
    }
    static QString cannotWrite(const QString &path)
    {
        return metadata::Translate(QStringLiteral("无法写入文件：")) + path;
    }

private:
    QString m_path;
    QString m_partPath;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
};

} // namespace Internal

// Only a leading "frm" is dropped, and letter case counts. For example, "frmSales" with Printing
// gives "Sales-Printing-Template.xlsx" inside dataFolder.
QString TemplateFileName(const QString &dataFolder, const QString &moduleCode, TemplateKind kind)
{
    QString name = moduleCode;
    if (name.startsWith(QLatin1String("frm")))
        name = name.mid(3);
    const QString kindName = kind == TemplateKind::Printing ? QStringLiteral("Printing") : QStringLiteral("Exporting");
    return QDir(dataFolder).filePath(name + QLatin1Char('-') + kindName + QStringLiteral("-Template.xlsx"));
}

DocumentTemplateLayout DocumentLayoutFromModule(const metadata::ModuleStores &stores,
                                                const metadata::TModuleClass &module, bool smallPaper)
{
    DocumentTemplateLayout layout;
    layout.title = module.ModuleName;
    layout.smallPaper = smallPaper;
    // Table 1 feeds the head fields and table 2 the line fields. Within each table, only fields
    // with PrintFlag are kept, in the order TableFields returns them.
    for (int table : {1, 2}) {
        for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, table)) {
            if (!field->PrintFlag)
                continue;
            const TemplateField entry{field->FieldCaption, field->ColumnWidth, field->SumFlag};
            (table == 1 ? layout.masterFields : layout.detailFields).append(entry);
        }
    }
    return layout;
}

// Lays out row 0 as the heading, head fields from row 2 down, then one empty row, a header row, a
// row of line placeholders and a row of sum placeholders.
QString CreateDocumentTemplate(const DocumentTemplateLayout &layout, const QString &path)
{
    using namespace Internal;
    TemplateBook book(path);
    if (!book.ok())
        return TemplateBook::cannotWrite(path);
    lxw_worksheet *sheet = book.sheet();
    worksheet_fit_to_pages(sheet, 1, 0);   // the grid is wider than a page: print it one page wide
    // Gives all 120 grid columns width 1.
    worksheet_set_column(sheet, 0, GridColumns - 1, 1, nullptr);

    lxw_format *title = book.format();
    format_set_bold(title);
    format_set_font_size(title, 24);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_CENTER);
    format_set_shrink(title);
    // Row 0 is made taller to fit the 24-point heading.
    worksheet_set_row(sheet, 0, 32, nullptr);
    // The heading spans columns 0–30 on small paper and 0–59 otherwise.
    const int titleLast = layout.smallPaper ? 30 : 59;
    writeSpan(sheet, 0, 0, titleLast, placeholder(0, metadata::Translate(layout.title)), title);
    // The barcode block covers rows 0–1 in the 24 columns right of the heading. That is columns
    // 60–83, or 31–54 on small paper.
    if (!layout.barcodeCaption.isEmpty()) {
        constexpr int BarcodeColumns = 24;
        const QByteArray barcode = utf8(placeholder(4, layout.barcodeCaption));
        worksheet_merge_range(sheet, 0, lxw_col_t(titleLast + 1), 1, lxw_col_t(titleLast + BarcodeColumns),
                              barcode.constData(), nullptr);
    }

    lxw_format *caption = book.format();
    format_set_text_wrap(caption);
    format_set_align(caption, LXW_ALIGN_RIGHT);
    format_set_align(caption, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *value = book.format();
    format_set_bold(value);
    format_set_align(value, LXW_ALIGN_LEFT);
    format_set_align(value, LXW_ALIGN_VERTICAL_CENTER);
    // Head fields go two per row on normal paper and one per row on small paper.
    const int perRow = layout.smallPaper ? 1 : 2;
    const int captionSpan = layout.smallPaper ? 8 : 15;
    int row = 2;
    for (int i = 0; i < layout.masterFields.size(); ++i) {
        const int slot = i % perRow;
        // Slot 0 ends its caption at column 14 and slot 1 at column 44. With captionSpan 15,
        // captions take columns 0–14 or 30–44, and values the next 15 columns (15–29 or 45–59). On
        // small paper captionSpan is 8, so the caption takes columns 7–14.
        const int captionLast = slot == 0 ? 14 : 44;   // columns 15 and 45, 0-based
        const TemplateField &field = layout.masterFields.at(i);
        writeSpan(sheet, row, captionLast - captionSpan + 1, captionLast, placeholder(0, field.caption) + QLatin1Char(':'),
                  caption);
        writeSpan(sheet, row, captionLast + 1, captionLast + 15, placeholder(1, field.caption), value);
        // The row advances after the last slot or the last field, so an odd field count still
        // closes its row.
        if (slot == perRow - 1 || i == layout.masterFields.size() - 1)
            ++row;
    }

    if (!layout.detailFields.isEmpty()) {
        ++row;   // one empty row before the lines
        lxw_format *header = book.format();
        format_set_bottom(header, LXW_BORDER_THIN);
        format_set_align(header, LXW_ALIGN_CENTER);
        format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
        format_set_text_wrap(header);
        lxw_format *line = book.format();
        // The "@" text format makes the filler write line values as text rather than numbers.
        format_set_num_format(line, "@");
        format_set_border(line, LXW_BORDER_HAIR);
        lxw_format *sum = book.format();
        format_set_num_format(sum, "@");
        format_set_bold(sum);
        // The header row is made taller so wrapped captions fit.
        worksheet_set_row(sheet, lxw_row_t(row), 40, nullptr);
        int column = 0;
        for (const TemplateField &field : layout.detailFields) {
            const double scale = layout.smallPaper ? 0.6 : 1.0;
            // columnWidth / 10 is integer division before scaling, and at least one column is
            // used. For example, width 85 gives 8 columns, or lround(8 × 0.6) = 5 on small paper.
            const int span = qMax(1, int(std::lround(field.columnWidth / 10 * scale)));
            // Spans are clipped at column 119. Once column reaches 120, last is below column and
            // the loop stops.
            const int last = qMin(column + span, GridColumns) - 1;
            if (column > last)
                break;   // beyond the template's 120 columns
            writeSpan(sheet, row, column, last, placeholder(0, field.caption), header);
            writeSpan(sheet, row + 1, column, last, placeholder(2, field.caption), line);
            // Sum fields also get a "{1:caption}" placeholder in the row under the line row.
            if (field.sum)
                writeSpan(sheet, row + 2, column, last, placeholder(1, field.caption), sum);
            column = last + 1;
        }
    }
    return book.save();
}

// Three columns 16, 2 and 16 wide. Row 1 holds two label fields, rows 2–5 across columns 0–2 are
// merged into one centred barcode block, and row 6 holds two more label fields. The kind decides
// which field is the first label field and which field the barcode encodes.
QString CreateLabelTemplate(const QString &path, LabelKind kind)
{
    using namespace Internal;
    TemplateBook book(path);
    if (!book.ok())
        return TemplateBook::cannotWrite(path);
    lxw_worksheet *sheet = book.sheet();
    worksheet_set_paper(sheet, PaperA6);
    worksheet_set_column(sheet, 0, 0, 16, nullptr);
    worksheet_set_column(sheet, 1, 1, 2, nullptr);
    worksheet_set_column(sheet, 2, 2, 16, nullptr);
    const bool sku = kind == LabelKind::Sku;
    auto write = [&](int row, int column, const QString &text) {
        const QByteArray bytes = utf8(text);
        worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(), nullptr);
    };
    write(1, 0, placeholder(3, sku ? QStringLiteral("商品编号") : QStringLiteral("SKU")));
    write(1, 2, placeholder(3, QStringLiteral("商品名称")));
    lxw_format *centred = book.format();
    format_set_align(centred, LXW_ALIGN_CENTER);
    format_set_align(centred, LXW_ALIGN_VERTICAL_CENTER);
    const QByteArray barcode = utf8(placeholder(4, sku ? QStringLiteral("SKU") : QStringLiteral("唯一码")));
    worksheet_merge_range(sheet, 2, 0, 5, 2, barcode.constData(), centred);
    write(6, 0, placeholder(3, QStringLiteral("颜色名称")));
    write(6, 2, placeholder(3, QStringLiteral("尺码名称")));
    return book.save();
}

// Matches fields by name within the given module and table. Fields with no metadata record keep
// their current label.
void ApplyFieldCaptions(const metadata::ModuleStores &stores, int moduleNo, int tableNo, core::DataSet &dataSet)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        core::Field &field = dataSet.field(i);
        if (const metadata::TModuleFieldClass *meta = stores.GetModuleFieldRecord(moduleNo, tableNo, field.name()))
            field.setDisplayLabel(meta->FieldCaption);
    }
}

} // namespace output

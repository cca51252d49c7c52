// Writing a grid to .xlsx with libxlsxwriter: numbers stay numbers, dates dates, money two decimals.
#include "output/GridExport.h"

#include "core/DataSet.h"
#include "metadata/Language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <xlsxwriter.h>

namespace output {
namespace Internal {

// MaxSheetNameLength is Excel's limit on sheet name length. ProgressRowStep is how many rows are
// written between progress reports and cancel checks.
constexpr int MaxSheetNameLength = 31;
constexpr int ProgressRowStep = 1000;

// Excel refuses sheet names with []:*?/\ or longer than 31 characters.
QString sheetName(const QString &title)
{
    QString name = title;
    for (QChar bad : QStringLiteral("[]:*?/\\"))
        name.replace(bad, QLatin1Char('_'));
    name = name.left(MaxSheetNameLength).trimmed();
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

// Float, Single and Bcd fields are written as money when their display format contains "0.00",
// e.g. "#,##0.00". LargeInt and any kind not listed are written as text.
ColumnFormat formatOfKind(core::FieldKind kind, const QString &displayFormat)
{
    using core::FieldKind;
    switch (kind) {
    case FieldKind::SmallInt:
    case FieldKind::ShortInt:
    case FieldKind::Integer: return ColumnFormat::Integer;
    case FieldKind::LargeInt: return ColumnFormat::Text;   // long codes stay exact
    case FieldKind::Currency: return ColumnFormat::Money;
    case FieldKind::Float:
    case FieldKind::Single:
    case FieldKind::Bcd: return displayFormat.contains(QLatin1String("0.00")) ? ColumnFormat::Money : ColumnFormat::Number;
    case FieldKind::Date: return ColumnFormat::Date;
    case FieldKind::DateTime: return ColumnFormat::DateTime;
    default: return ColumnFormat::Text;
    }
}

// Splits a QDateTime into libxlsxwriter's fields; seconds become whole numbers and milliseconds
// are dropped.
lxw_datetime toExcel(const QDateTime &dt)
{
    return {dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
            double(dt.time().second())};
}

class XlsxWriter {
public:
    // constant_memory makes libxlsxwriter flush each row as the next one starts, so rows must be
    // written top to bottom, as WriteGridToXlsx does. The temp folder bytes are kept as a member
    // because options.tmpdir points into them.
    explicit XlsxWriter(const QString &path)
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        m_tempFolder = QDir::tempPath().toUtf8();
        options.tmpdir = m_tempFolder.data();
        m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    ~XlsxWriter()
    {
        // A workbook not yet finished is still closed here, so the .part file gets written and is
        // then removed by WriteGridToXlsx.
        if (m_workbook)
            workbook_close(m_workbook);   // a workbook that was not finished is written and then deleted by the caller
    }
    bool ok() const { return m_workbook != nullptr; }
    lxw_workbook *workbook() const { return m_workbook; }
    // Closes the workbook and clears the pointer so the destructor does not close it a second
    // time. The returned error tells whether the file was written.
    lxw_error finish()
    {
        const lxw_error error = workbook_close(m_workbook);
        m_workbook = nullptr;
        return error;
    }

private:
    QByteArray m_tempFolder;
    lxw_workbook *m_workbook = nullptr;
};

// One format per written ColumnFormat plus a bold header format, all created on the given
// workbook.
struct Formats {
    lxw_format *header, *integer, *number, *money, *date, *dateTime, *text;
    explicit Formats(lxw_workbook *wb)
    {
        header = workbook_add_format(wb);
        format_set_bold(header);
        integer = workbook_add_format(wb);
        format_set_num_format(integer, "0");
        number = workbook_add_format(wb);
        format_set_num_format(number, "General");
        money = workbook_add_format(wb);
        format_set_num_format(money, "0.00");
        date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        dateTime = workbook_add_format(wb);
        format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
        text = workbook_add_format(wb);
        format_set_num_format(text, "@");
    }
};

void writeCell(lxw_worksheet *sheet, const Formats &formats, int row, int column, ColumnFormat format,
               const core::Value &value)
{
    // A null value writes nothing, leaving the cell empty.
    if (value.isNull())
        return;
    const auto r = lxw_row_t(row);
    const auto c = lxw_col_t(column);
    switch (format) {
    case ColumnFormat::Integer: worksheet_write_number(sheet, r, c, double(value.toInt64()), formats.integer); return;
    case ColumnFormat::Number: worksheet_write_number(sheet, r, c, value.toDouble(), formats.number); return;
    case ColumnFormat::Money:
        // Money is rounded to cents before writing, e.g. 12.3456 becomes 12.35, so the stored
        // value matches the two decimals shown.
        worksheet_write_number(sheet, r, c, std::round(value.toDouble() * 100.0) / 100.0, formats.money);
        return;
    case ColumnFormat::Date: {
        const QDate date = value.toDate();
        lxw_datetime dt = toExcel(date.startOfDay());
        // An invalid date writes nothing; the converted struct is built first but used only when
        // the date is valid.
        if (date.isValid())
            worksheet_write_datetime(sheet, r, c, &dt, formats.date);
        return;
    }
    case ColumnFormat::DateTime: {
        lxw_datetime dt = toExcel(value.toDateTime());
        if (value.toDateTime().isValid())
            worksheet_write_datetime(sheet, r, c, &dt, formats.dateTime);
        return;
    }
    case ColumnFormat::Formula: {
        const QByteArray formula = value.toString().toUtf8();
        // Formulas are written with no cell format.
        worksheet_write_formula(sheet, r, c, formula.constData(), nullptr);
        return;
    }
    case ColumnFormat::Text: {
        const QByteArray text = value.toString().toUtf8();
        worksheet_write_string(sheet, r, c, text.constData(), formats.text);
        return;
    }
    }
}

} // namespace Internal

GridData GridFromDataSet(const core::DataSet &dataSet, const QString &title)
{
    GridData grid;
    grid.sheetTitle = title;
    // fields maps each grid column to its data set field index. Hidden fields and those with the
    // hidden number format are skipped, so grid columns are numbered from 0 without gaps.
    QList<int> fields;
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        const core::Field &field = dataSet.field(i);
        if (!field.isVisible() || field.displayFormat() == core::Field::HiddenNumberFormat)
            continue;
        fields.append(i);
        grid.columns.append({field.displayLabel(), Internal::formatOfKind(field.kind(), field.displayFormat()), 80});
    }
    grid.rowCount = dataSet.recordCount();
    // The rows are read through a snapshot so that exporting does not move the grid's current record.
    auto rows = std::make_shared<std::vector<std::vector<core::Value>>>();
    auto copy = dataSet.clone();
    rows->reserve(size_t(grid.rowCount));
    for (copy->first(); !copy->eof(); copy->next()) {
        std::vector<core::Value> row;
        row.reserve(size_t(fields.size()));
        for (int f : fields)
            row.push_back(copy->field(f).value());
        rows->push_back(std::move(row));
    }
    // The lambda shares ownership of the snapshot, so the rows live as long as any copy of the
    // grid; row and column positions are not range checked.
    grid.value = [rows](int row, int column) { return (*rows)[size_t(row)][size_t(column)]; };
    return grid;
}

QString WriteGridToXlsx(const GridData &grid, const QString &path, Progress *progress)
{
    // Writes to a sibling .part file and replaces the target only after the workbook closes
    // without error, so a failed or cancelled export leaves no partial file at path.
    const QString partPath = path + QStringLiteral(".part");
    QString error;
    {
        Internal::XlsxWriter writer(partPath);
        if (!writer.ok())
            return metadata::Translate(QStringLiteral("无法写入文件：")) + path;
        const Internal::Formats formats(writer.workbook());
        const QByteArray name = Internal::sheetName(grid.sheetTitle).toUtf8();
        lxw_worksheet *sheet = workbook_add_worksheet(writer.workbook(), name.constData());
        for (int c = 0; c < grid.columns.size(); ++c) {
            const GridColumn &column = grid.columns.at(c);
            // Column widths are at least 20 pixels; captions go in row 0 and data rows start at
            // row 1.
            worksheet_set_column_pixels(sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(qMax(column.widthPixels, 20)),
                                        nullptr);
            const QByteArray caption = column.caption.toUtf8();
            worksheet_write_string(sheet, 0, lxw_col_t(c), caption.constData(), formats.header);
        }
        if (progress)
            progress->begin(metadata::Translate(QStringLiteral("导出数据")), grid.rowCount);
        for (int r = 0; r < grid.rowCount && error.isEmpty(); ++r) {
            for (int c = 0; c < grid.columns.size(); ++c)
                Internal::writeCell(sheet, formats, r + 1, c, grid.columns.at(c).format, grid.value(r, c));
            // Progress is reported every 1000 rows; a false from step sets the cancel text, which
            // also ends the row loop.
            if (progress && (r + 1) % Internal::ProgressRowStep == 0 && !progress->step(r + 1))
                error = CancelledText();
        }
        if (progress)
            progress->end();
        if (error.isEmpty() && writer.finish() != LXW_NO_ERROR)
            error = metadata::Translate(QStringLiteral("无法写入文件：")) + path;
    }
    if (!error.isEmpty()) {
        QFile::remove(partPath);
        return error;
    }
    // The old file is removed first because QFile::rename does not overwrite an existing file.
    QFile::remove(path);
    if (!QFile::rename(partPath, path)) {
        QFile::remove(partPath);
        return metadata::Translate(QStringLiteral("无法写入文件：")) + path;
    }
    return {};
}

} // namespace output

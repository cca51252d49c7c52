// Reading the active worksheet: .xlsx through its package XML, the old binary .xls through FreeXL.
#include "output/SheetReader.h"

#include "core/DataSet.h"
#include "metadata/Language.h"
#include "output/XlsxParts.h"

#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <freexl.h>
#include <pugixml.hpp>

namespace output {
namespace Internal {

// Beyond this many cells (counting the empty ones that keep columns in place) a sheet is refused, not read.
constexpr qint64 MaxSheetCells = 20'000'000;
// Progress is reported and cancellation checked once per this many rows.
constexpr int ProgressRowStep = 1000;

// Joins the path, a translated general message and the reason on three lines.
QString unreadable(const QString &path, const QString &reason)
{
    return path + QLatin1Char('\n') + metadata::Translate(QStringLiteral("无法打开Excel文件！")) + QLatin1Char('\n') +
           reason;
}

// These reasons are built anew on each call, and the public readers compare error texts against
// tooLargeReason and CancelledText by value.
QString damagedReason() { return metadata::Translate(QStringLiteral("文件已损坏或不是Excel工作簿。")); }
QString passwordReason() { return metadata::Translate(QStringLiteral("文件有密码保护，请先在Excel中取消密码。")); }
QString tooLargeReason() { return metadata::Translate(QStringLiteral("工作表太大。")); }

// The first bytes of the file choose the reader; only eight bytes are peeked for this.
bool isZip(const QByteArray &bytes) { return bytes.startsWith("PK\x03\x04"); }
bool isCompoundFile(const QByteArray &bytes) { return bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"); }

// An encrypted .xlsx is a compound file holding the stream "EncryptedPackage".
bool isEncryptedPackage(const QByteArray &bytes)
{
    // Searches the whole file for the stream name as UTF-16 bytes, the form in which a compound
    // file stores its directory names.
    const QString name = QStringLiteral("EncryptedPackage");
    return bytes.contains(QByteArray(reinterpret_cast<const char *>(name.utf16()), name.size() * 2));
}

// Fills SheetTable rows from one-based positions, padding skipped rows and columns with empty
// texts so each text sits at its column index. Every slot, padding included, counts against
// MaxSheetCells, and set returns false once the count goes past it.
class RowCollector {
public:
    explicit RowCollector(SheetTable &table) : m_table(table) {}

    bool set(int row, int column, const QString &text)
    {
        // An empty text takes no slot, so no row or column is created beyond the last filled cell.
        if (text.isEmpty())
            return true;
        auto &rows = m_table.rows;
        if (rows.size() < row) {
            m_cells += row - rows.size();
            rows.resize(row);
        }
        QStringList &cells = rows[row - 1];
        if (cells.size() == column - 1) {   // the usual case: the next cell of the row
            ++m_cells;
            cells.append(text);
            return m_cells <= MaxSheetCells;
        }
        // For example, a row holding 2 entries and column 5: 3 slots are added to the count, the
        // row grows to 5, and the text goes to index 4. Writing to an existing slot changes no
        // count.
        if (cells.size() < column) {
            m_cells += column - cells.size();
            cells.resize(column);
        }
        cells[column - 1] = text;
        return m_cells <= MaxSheetCells;
    }

private:
    SheetTable &m_table;
    qint64 m_cells = 0;
};

// A number written as its shortest text already ("12.5", "-3", "0.125"): shown as it stands, without converting.
bool isPlainNumberText(const char *raw)
{
    const char *p = raw;
    if (*p == '-')
        ++p;
    // A bare minus fails, and so does a leading zero followed by another digit ("012"); "0" and
    // "0.5" pass.
    if (!*p || (*p == '0' && p[1] && p[1] != '.'))
        return false;
    int digits = 0;
    bool point = false;
    char last = 0;
    for (; *p; ++p) {
        if (*p >= '0' && *p <= '9')
            ++digits;
        else if (*p == '.' && !point)
            point = true;
        else
            return false;
        last = *p;
    }
    // Accepts at most 15 digits, no trailing point and no trailing zero after a point. So "12.5"
    // is kept as it stands, while "12.50" and "1e5" go through strtod.
    return digits > 0 && digits <= 15 && last != '.' && !(point && last == '0');
}

// Turns a cell into text by its t type. Inline and shared strings give their texts, booleans give
// TRUE or FALSE, and string, error and date-typed cells give their stored text. Untyped cells are
// numbers: shown as stored when already plain, otherwise through strtod and NumberText, or through
// SerialDateText when the cell's style is in dateStyles. Unlike SheetEditor::cellText, a formula
// cell yields its cached value.
QString cellText(const pugi::xml_node &cell, const QStringList &sharedStrings, const QSet<int> &dateStyles)
{
    const std::string_view type = cell.attribute("t").value();
    if (type == "inlineStr")
        return StringItemText(cell.child("is"));
    const char *raw = cell.child_value("v");
    if (type == "s") {
        const int index = cell.child("v").text().as_int(-1);
        return index >= 0 && index < sharedStrings.size() ? sharedStrings.at(index) : QString();
    }
    if (type == "b")
        return QLatin1String(raw[0] == '1' ? "TRUE" : "FALSE");
    if (type == "str" || type == "e" || type == "d")
        return QString::fromUtf8(raw);
    if (!*raw)
        return {};
    const bool isDate = dateStyles.contains(cell.attribute("s").as_int(-1));
    if (!isDate && isPlainNumberText(raw))
        return QString::fromLatin1(raw);
    char *end = nullptr;
    const double number = std::strtod(raw, &end);
    // A value that strtod cannot read in full is shown unchanged.
    if (end == raw || *end)
        return QString::fromUtf8(raw);
    return isDate ? SerialDateText(number) : NumberText(number);
}

// Reads the active sheet of an opened package, loading shared strings and date styles before the
// rows. The buffer is parsed in place, and attribute whitespace is not converted. Unlike
// SheetEditor::load, every cell reference must name its own row. A missing sheetData gives an
// empty table without error, and any error leaves the table without rows.
SheetReadResult readSheetXml(const ZipReader &zip, Progress *progress)
{
    SheetReadResult result;
    ActiveSheet active;
    QString error;
    if (!FindActiveSheet(zip, active, error)) {
        result.error = error;
        return result;
    }
    result.table.sheetName = active.name;
    const QStringList sharedStrings = ReadSharedStrings(zip, error);
    if (!error.isEmpty()) {
        result.error = error;
        return result;
    }
    const QSet<int> dateStyles = ReadDateStyles(zip);
    QByteArray bytes;
    if (!zip.read(active.partPath, bytes, error)) {
        result.error = error;
        return result;
    }
    pugi::xml_document doc;
    if (!doc.load_buffer_inplace(bytes.data(), size_t(bytes.size()), pugi::parse_default & ~pugi::parse_wconv_attribute)) {
        result.error = QStringLiteral("the sheet part is damaged");
        return result;
    }
    const pugi::xml_node sheetData = doc.child("worksheet").child("sheetData");
    if (progress)
        progress->begin(metadata::Translate(QStringLiteral("读取工作表")), 0);
    RowCollector collector(result.table);
    int nextRow = 1;
    for (pugi::xml_node row : sheetData.children("row")) {
        const int rowNumber = row.attribute("r").as_int(nextRow);
        if (rowNumber < nextRow || rowNumber > MaxSheetRows) {
            result.error = QStringLiteral("the sheet's rows are out of order");
            break;
        }
        nextRow = rowNumber + 1;
        int nextColumn = 1;
        for (pugi::xml_node cell : row.children("c")) {
            const pugi::xml_attribute ref = cell.attribute("r");
            // A cell without r takes the next column of its row.
            const CellPosition position = ref ? ParseCellReference(ref.value()) : CellPosition{rowNumber, nextColumn};
            if (position.row != rowNumber || position.column < nextColumn) {
                result.error = QStringLiteral("the sheet's cells are out of order");
                break;
            }
            nextColumn = position.column + 1;
            if (!collector.set(rowNumber, position.column, cellText(cell, sharedStrings, dateStyles))) {
                result.error = tooLargeReason();
                break;
            }
        }
        if (!result.error.isEmpty())
            break;
        // Progress is reported on row numbers that are multiples of ProgressRowStep; a false
        // return from step cancels the read.
        if (progress && rowNumber % ProgressRowStep == 0 && !progress->step(rowNumber)) {
            result.error = CancelledText();
            break;
        }
    }
    if (progress)
        progress->end();
    // Partly filled rows are dropped on error, so callers get either the whole table or no rows.
    // The sheet name stays.
    if (!result.error.isEmpty())
        result.table.rows.clear();
    return result;
}

// Reads the first worksheet of a binary workbook cell by cell through FreeXL. Each path through
// the function closes the handle before returning.
SheetReadResult readXls(const QString &path, Progress *progress)
{
    SheetReadResult result;
    const void *handle = nullptr;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle);
    if (opened != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        result.error = damagedReason();
        return result;
    }
    unsigned int info = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle);
        result.error = passwordReason();
        return result;
    }
    // FreeXL does not tell which sheet was active when saved: the first worksheet is read.
    const char *name = nullptr;
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_get_worksheet_name(handle, 0, &name) != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK) {
        freexl_close(handle);
        result.error = damagedReason();
        return result;
    }
    result.table.sheetName = QString::fromUtf8(name ? name : "");
    if (progress)
        progress->begin(metadata::Translate(QStringLiteral("读取工作表")), int(rows));
    RowCollector collector(result.table);
    for (unsigned int r = 0; r < rows && result.error.isEmpty(); ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue cell;
            // A cell FreeXL cannot return is skipped as if it were empty.
            if (freexl_get_cell_value(handle, r, c, &cell) != FREEXL_OK)
                continue;
            QString text;
            switch (cell.type) {
            case FREEXL_CELL_INT: text = QString::number(cell.value.int_value); break;
            case FREEXL_CELL_DOUBLE: text = NumberText(cell.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            // Dates and times are taken as the text FreeXL gives for them.
            case FREEXL_CELL_TIME: text = QString::fromUtf8(cell.value.text_value); break;
            default: break;
            }
            if (!collector.set(int(r) + 1, int(c) + 1, text)) {
                result.error = tooLargeReason();
                break;
            }
        }
        // FreeXL rows are zero-based, while the collector and progress count from 1. After a
        // too-large error, the outer loop condition ends the read.
        if (progress && (r + 1) % ProgressRowStep == 0 && !progress->step(int(r) + 1))
            result.error = CancelledText();
    }
    if (progress)
        progress->end();
    freexl_close(handle);
    if (!result.error.isEmpty())
        result.table.rows.clear();
    return result;
}

} // namespace Internal

// Wraps an error as a damaged file with the detail in parentheses. Cancellation and the too-large
// reason pass unchanged, so callers can tell them apart.
SheetReadResult ReadXlsxSheet(const QByteArray &bytes, Progress *progress)
{
    Internal::ZipReader zip;
    if (!zip.open(bytes))
        return {{}, Internal::damagedReason()};
    SheetReadResult result = Internal::readSheetXml(zip, progress);
    if (!result.error.isEmpty() && result.error != CancelledText() && result.error != Internal::tooLargeReason())
        result.error = Internal::damagedReason() + QLatin1String(" (") + result.error + QLatin1Char(')');
    return result;
}

// Chooses the reader by the first 8 bytes: a zip package, a compound file (either a
// password-encrypted package or a binary workbook), or anything else as damaged. The compound file
// is read whole only to search for the encrypted stream; readXls reopens it by path. Every error
// except cancellation and a missing file gets the path prefix from unreadable.
SheetReadResult ReadWorkbookSheet(const QString &path, Progress *progress)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        return {{}, path + QLatin1Char('\n') + metadata::Translate(QStringLiteral("该文件不存在！"))};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, Internal::unreadable(path, file.errorString())};
    const QByteArray head = file.peek(8);
    SheetReadResult result;
    if (Internal::isZip(head)) {
        result = ReadXlsxSheet(file.readAll(), progress);
    } else if (Internal::isCompoundFile(head)) {
        const QByteArray bytes = file.readAll();
        result = Internal::isEncryptedPackage(bytes) ? SheetReadResult{{}, Internal::passwordReason()}
                                                     : Internal::readXls(path, progress);
    } else {
        result.error = Internal::damagedReason();
    }
    if (!result.error.isEmpty() && result.error != CancelledText())
        result.error = Internal::unreadable(path, result.error);
    return result;
}

// Row 1 gives the field names, up to the first empty header. Data rows follow until one whose
// first cell is empty, and each is cut or padded to the field count. For example, headers Name,
// Code, "", Note give two fields, and a data row of one cell gets an empty second value.
ImportTable ToImportTable(const SheetTable &table)
{
    ImportTable import;
    if (table.rows.isEmpty())
        return import;
    for (const QString &header : table.rows.first()) {
        if (header.isEmpty())
            break;
        import.fields.append(header);
    }
    if (import.fields.isEmpty())
        return import;
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QStringList &cells = table.rows.at(r);
        if (cells.value(0).isEmpty())
            break;
        QStringList record;
        record.reserve(import.fields.size());
        for (qsizetype c = 0; c < import.fields.size(); ++c)
            record.append(cells.value(c));
        import.records.append(record);
    }
    return import;
}

// Adds one wide-string field per header before createDataSet, then appends the records. A sheet
// without headers adds nothing and is not an error.
QString ReadExcelSheet(const QString &path, core::DataSet &target, Progress *progress)
{
    const SheetReadResult read = ReadWorkbookSheet(path, progress);
    if (!read.error.isEmpty())
        return read.error;
    const ImportTable import = ToImportTable(read.table);
    if (import.fields.isEmpty())
        return {};
    constexpr int FieldSize = 1024;
    for (const QString &name : import.fields)
        target.addField(name, core::FieldKind::WideString, FieldSize);
    target.createDataSet();
    for (const QStringList &record : import.records) {
        std::vector<core::Value> values;
        values.reserve(size_t(record.size()));
        for (const QString &text : record)
            values.emplace_back(text.left(FieldSize));   // a longer text is cut to the field's size
        target.appendRowUnlogged(values);
    }
    return {};
}

// Matches case-insensitively; a repeated unknown header is listed each time it appears.
QStringList UnknownColumns(const QStringList &headers, const QStringList &knownCaptions)
{
    QStringList unknown;
    for (const QString &header : headers)
        if (!knownCaptions.contains(header, Qt::CaseInsensitive))
            unknown.append(header);
    return unknown;
}

// Appends "." plus the extension unless the path already ends with it (compared case-sensitively);
// an empty extension leaves the path as it is. For example, "out" with "xlsx" gives "out.xlsx".
QString WithExtension(const QString &path, const QString &extension)
{
    if (extension.isEmpty() || path.endsWith(QLatin1Char('.') + extension))
        return path;
    return path + QLatin1Char('.') + extension;
}

} // namespace output

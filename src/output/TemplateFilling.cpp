// Filling a template: placeholders replaced on the workbook's XML, the detail row repeated per line, the sheet
// repeated per label, barcodes laid over their cells. The template file is only read.
#include "output/Templates.h"

#include "core/DataSet.h"
#include "metadata/Language.h"
#include "output/Code39.h"
#include "output/SheetEditor.h"
#include "output/SheetPictures.h"
#include "output/XlsxParts.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <optional>
#include <sstream>

namespace output {
namespace Internal {

// The values match the digit written by the template creator: 0 caption, 1 head value, 2 line
// value, 3 label field, 4 barcode.
enum PlaceholderKind { Caption = 0, Master = 1, Detail = 2, Label = 3, Barcode = 4 };

struct Placeholder {
    int kind = 0;
    QString name;
    // The text after the closing brace, appended to the filled value.
    QString suffix;
};

// "{k:name}suffix" with k from 0 to 4; anything else is no placeholder.
std::optional<Placeholder> parsePlaceholder(const QString &text)
{
    // The shortest accepted text is "{k:}", four characters, so a name may be empty. For example,
    // "{1:Amount} kg" gives kind 1, name "Amount" and suffix " kg"; the first "}" after index 3
    // ends the name.
    if (text.size() < 4 || text.at(0) != QLatin1Char('{') || text.at(2) != QLatin1Char(':'))
        return std::nullopt;
    const QChar digit = text.at(1);
    if (digit < QLatin1Char('0') || digit > QLatin1Char('4'))
        return std::nullopt;
    const qsizetype close = text.indexOf(QLatin1Char('}'), 3);
    if (close < 0)
        return std::nullopt;
    return Placeholder{digit.unicode() - '0', text.mid(3, close - 3), text.mid(close + 1)};
}

struct FieldText {
    QString text;
    std::optional<double> number;   // set for numbers the sheet may compute with
};

// The value of a field as the printout shows it.
FieldText fieldText(const core::Field &field)
{
    using core::FieldKind;
    const core::Value value = field.value();
    // Null values and fields with the hidden number format print as empty text with no number.
    if (value.isNull() || field.displayFormat() == core::Field::HiddenNumberFormat)
        return {};
    switch (field.kind()) {
    case FieldKind::LargeInt: return {value.toString(), std::nullopt};   // long codes stay text
    case FieldKind::Date: return {value.toDate().toString(QStringLiteral("yyyy-MM-dd")), std::nullopt};
    case FieldKind::DateTime: {
        QString text = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A value at exactly midnight loses its 9-character " 00:00:00" and prints like a plain
        // date.
        if (text.endsWith(QLatin1String(" 00:00:00")))
            text.chop(9);
        return {text, std::nullopt};
    }
    default: break;
    }
    // Numeric kinds carry both the display text, for suffixed or text cells, and the raw double,
    // for number cells.
    if (core::isNumericKind(field.kind()))
        return {field.displayText(), value.toDouble()};
    return {field.displayText(), std::nullopt};
}

// Every record of a data set as display label -> value, read from a copy so the caller's position stays.
class RecordValues {
public:
    // Labels map to field indexes. A repeated display label keeps the last index, because
    // QHash::insert replaces. Values are a snapshot taken here, so later changes to the data set
    // are not seen.
    explicit RecordValues(const core::DataSet *dataSet)
    {
        if (!dataSet)
            return;
        for (int i = 0; i < dataSet->fieldCount(); ++i)
            m_labels.insert(dataSet->field(i).displayLabel(), i);
        auto copy = dataSet->clone();
        for (copy->first(); !copy->eof(); copy->next()) {
            QList<FieldText> record;
            for (int i = 0; i < copy->fieldCount(); ++i)
                record.append(fieldText(copy->field(i)));
            m_records.append(record);
        }
    }
    bool hasField(const QString &label) const { return m_labels.contains(label); }
    int count() const { return int(m_records.size()); }
    FieldText value(int record, const QString &label) const
    {
        // Returns empty text for an out-of-range record or an unknown label. expandDetail relies
        // on this when it passes -1.
        if (record < 0 || record >= m_records.size() || !m_labels.contains(label))
            return {};
        return m_records.at(record).at(m_labels.value(label));
    }

private:
    QHash<QString, int> m_labels;
    QList<QList<FieldText>> m_records;
};

// Draws a Code 39 image of the text and encodes it as PNG in memory.
QByteArray barcodePng(const QString &text)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    DrawCode39(text).save(&buffer, "PNG");
    return png;
}

class TemplateFiller {
public:
    // With no master, m_master reads the detail set, so "{1:...}" head placeholders take the first
    // detail record.
    TemplateFiller(const core::DataSet *master, const core::DataSet &detail)
        : m_master(master ? master : &detail), m_detail(&detail), m_hasMaster(master != nullptr)
    {
    }

    FillResult fill(const QString &templatePath, const QString &outputPath, Progress *progress);

private:
    enum class Scope { Document, DetailRow, Label };
    void fillRow(int row, Scope scope, int record);
    void fillCell(pugi::xml_node cell, const Placeholder &p, const FieldText &value, bool barcode);
    void unknown(const Placeholder &p);
    int firstPlaceholderKind(int row, int kind) const;
    void expandDetail(int row, int &lastRow);
    void expandLabels(int lastRow);

    RecordValues m_master;
    RecordValues m_detail;
    bool m_hasMaster;
    SheetEditor m_sheet;
    QList<PicturePlacement> m_pictures;
    QStringList m_unknown;
};

// Keeps "{kind:name}" without its suffix, once each and in the order met. The cell is not written,
// so it keeps its placeholder text.
void TemplateFiller::unknown(const Placeholder &p)
{
    const QString text = QStringLiteral("{%1:%2}").arg(p.kind).arg(p.name);
    if (!m_unknown.contains(text))
        m_unknown.append(text);
}

void TemplateFiller::fillCell(pugi::xml_node cell, const Placeholder &p, const FieldText &value, bool barcode)
{
    // A cell is written as a number only when there is a number, no suffix and the cell is not
    // text-formatted. Otherwise it gets the display text plus the suffix.
    if (value.number && p.suffix.isEmpty() && !m_sheet.isTextFormatted(cell))
        m_sheet.setCellNumber(cell, *value.number);
    else
        m_sheet.setCellText(cell, value.text + p.suffix);
    if (barcode) {
        // The picture is placed over the merged area containing the cell, so the barcode fills the
        // whole block. It encodes the same text the cell shows.
        const int row = ParseCellReference(QString::fromLatin1(cell.attribute("r").value())).row;
        m_pictures.append({m_sheet.mergedAreaAt(row, SheetEditor::cellColumn(cell)), barcodePng(value.text + p.suffix)});
    }
}

void TemplateFiller::fillRow(int row, Scope scope, int record)
{
    for (pugi::xml_node cell : m_sheet.cells(m_sheet.row(row))) {
        const std::optional<Placeholder> p = parsePlaceholder(m_sheet.cellText(cell));
        if (!p)
            continue;
        // Captions are translated in document and detail rows. Label rows leave caption
        // placeholders untouched.
        if (p->kind == Caption && scope != Scope::Label) {
            m_sheet.setCellText(cell, metadata::Translate(p->name) + p->suffix);
            continue;
        }
        // Label scope skips head-value and line-value placeholders, filling only kinds 3 and 4.
        if (scope == Scope::Label && p->kind != Label && p->kind != Barcode)
            continue;   // label sheets fill only their label fields
        // Head values always come from record 0. On a repeated line row the cell keeps only its
        // suffix.
        if (p->kind == Master) {
            if (scope == Scope::DetailRow)
                m_sheet.setCellText(cell, p->suffix);   // head fields have no value on a line
            else if (!m_master.hasField(p->name))
                unknown(*p);
            else
                fillCell(cell, *p, m_master.value(0, p->name), false);
            continue;
        }
        // Line, label and barcode placeholders all read the detail set. In document scope the
        // record is 0, so a heading barcode shows the first detail record's value.
        if (!m_detail.hasField(p->name)) {
            unknown(*p);
            continue;
        }
        fillCell(cell, *p, m_detail.value(record, p->name), p->kind == Barcode);
    }
}

// Returns the column of the first placeholder of the given kind; callers treat 0 as none found.
int TemplateFiller::firstPlaceholderKind(int row, int kind) const
{
    for (pugi::xml_node cell : m_sheet.cells(m_sheet.row(row))) {
        const std::optional<Placeholder> p = parsePlaceholder(m_sheet.cellText(cell));
        if (p && p->kind == kind)
            return SheetEditor::cellColumn(cell);
    }
    return 0;
}

// Inserts n − 1 rows under the template row, repeats the row into them, and grows lastRow so the
// outer loop's bounds cover the added rows. For example, 3 records at row 10 fill rows 10–12 with
// records 0–2, and lastRow rises by 2.
void TemplateFiller::expandDetail(int row, int &lastRow)
{
    const int n = m_detail.count();
    if (n > 1) {
        m_sheet.insertRowsBelow(row, n - 1);
        for (int k = 1; k < n; ++k)
            m_sheet.copyRows(row, row, k);
        lastRow += n - 1;
    }
    if (n == 0) {
        // Passing record -1 makes every value empty. Unknown line fields are still listed.
        fillRow(row, Scope::DetailRow, -1);   // no lines: the row's placeholders print empty
        return;
    }
    for (int k = 0; k < n; ++k)
        fillRow(row + k, Scope::DetailRow, k);
}

// Treats rows 1..lastRow as one label. Each further record gets a copy placed r × lastRow rows
// lower, and every copy is filled with its own record. For example, lastRow 7 and 3 records give
// blocks 1–7, 8–14 and 15–21, with breaks after rows 7 and 14. With no records nothing is filled.
void TemplateFiller::expandLabels(int lastRow)
{
    const int n = m_detail.count();
    for (int r = 1; r < n; ++r)
        m_sheet.copyRows(1, lastRow, r * lastRow);
    for (int r = 0; r < n; ++r) {
        for (int row = r * lastRow + 1; row <= (r + 1) * lastRow; ++row)
            fillRow(row, Scope::Label, r);
        if (r < n - 1)
            m_sheet.addRowBreak((r + 1) * lastRow);   // one label per page
    }
}

FillResult TemplateFiller::fill(const QString &templatePath, const QString &outputPath, Progress *progress)
{
    FillResult result;
    if (!QFileInfo(templatePath).isFile()) {
        result.error = templatePath + QLatin1Char('\n') + metadata::Translate(QStringLiteral("该文件不存在！"));
        return result;
    }
    const QString cannotOpen = templatePath + QLatin1Char('\n') + metadata::Translate(QStringLiteral("无法打开Excel文件！"));
    QFile file(templatePath);
    ZipReader zip;
    // The whole template is read into memory for the zip reader.
    if (!file.open(QIODevice::ReadOnly) || !zip.open(file.readAll())) {
        result.error = cannotOpen;
        return result;
    }
    ActiveSheet active;
    QString error;
    QByteArray sheetXml;
    const QStringList shared = ReadSharedStrings(zip, error);
    // Order matters: shared strings, then the active sheet's part, then loading it together with
    // the text-formatted style indexes.
    if (!error.isEmpty() || !FindActiveSheet(zip, active, error) || !zip.read(active.partPath, sheetXml, error) ||
        !m_sheet.load(sheetXml, shared, ReadStyleFormats(zip).textStyles)) {
        // The reader's detail is added on a second line when one was given.
        result.error = cannotOpen + (error.isEmpty() ? QString() : QLatin1Char('\n') + error);
        return result;
    }

    // The progress total counts the template rows plus the rows the detail block will add.
    int lastRow = m_sheet.lastRow();
    if (progress)
        progress->begin(metadata::Translate(QStringLiteral("填充数据")), lastRow + qMax(0, m_detail.count() - 1));
    for (int row = 1; row <= lastRow; ++row) {
        // A false step cancels before anything is written, so no output file is created.
        if (progress && !progress->step(row)) {
            progress->end();
            result.cancelled = true;
            result.error = CancelledText();
            return result;
        }
        // Rows not present in the sheet XML are skipped.
        if (!m_sheet.row(row))
            continue;
        if (firstPlaceholderKind(row, Detail)) {
            const int before = lastRow;
            expandDetail(row, lastRow);
            // Skips the rows just inserted. For example, lastRow going from 20 to 22 at row 10
            // moves row to 12, and the loop continues at 13.
            row += lastRow - before;   // continue after the block
        } else if (firstPlaceholderKind(row, Label)) {
            // The label expansion handles the whole sheet, so the loop ends here.
            expandLabels(lastRow);
            break;
        } else {
            fillRow(row, Scope::Document, 0);
        }
    }
    if (progress)
        progress->end();

    // Holds the parts that replace or add to the template's entries when the copy is written;
    // AddPictures puts its drawing parts here.
    QMap<QString, QByteArray> parts;
    error = AddPictures(zip, active.partPath, m_sheet, m_pictures, parts);
    if (!error.isEmpty()) {
        result.error = cannotOpen + QLatin1Char('\n') + error;
        return result;
    }
    parts.insert(active.partPath, m_sheet.save());
    parts.insert(QStringLiteral("xl/calcChain.xml"), QByteArray());   // formulas moved: let the program rebuild it
    QByteArray workbookXml;
    // When workbook.xml cannot be read or parsed it is copied unchanged. The read error is
    // overwritten below by WriteZipCopy's result, so it never reaches the caller.
    if (zip.read(QStringLiteral("xl/workbook.xml"), workbookXml, error)) {
        pugi::xml_document workbook;
        if (workbook.load_buffer(workbookXml.constData(), size_t(workbookXml.size()))) {
            pugi::xml_node root = workbook.child("workbook");
            // Creates calcPr if missing and sets fullCalcOnLoad to 1, so the spreadsheet program
            // recomputes the formulas the row changes have moved.
            pugi::xml_node calc = root.child("calcPr") ? root.child("calcPr") : root.append_child("calcPr");
            if (!calc.attribute("fullCalcOnLoad"))
                calc.append_attribute("fullCalcOnLoad");
            calc.attribute("fullCalcOnLoad").set_value(1);
            std::ostringstream out;
            workbook.save(out, "", pugi::format_raw);
            parts.insert(QStringLiteral("xl/workbook.xml"), QByteArray::fromStdString(out.str()));
        }
    }
    // The same write-then-rename as in template creation. An existing output is removed first
    // because rename does not overwrite.
    const QString partPath = outputPath + QStringLiteral(".part");
    error = WriteZipCopy(templatePath, partPath, parts);
    if (error.isEmpty() && ((QFile::exists(outputPath) && !QFile::remove(outputPath)) || !QFile::rename(partPath, outputPath))) {
        QFile::remove(partPath);
        error = metadata::Translate(QStringLiteral("无法写入文件：")) + outputPath;
    }
    result.error = error;
    // Unknown placeholders are returned even when the file was written.
    result.unknownPlaceholders = m_unknown;
    return result;
}

} // namespace Internal

// A fresh filler per call, since it gathers pictures and unknown placeholders as it works.
FillResult FillTemplate(const core::DataSet *master, const core::DataSet &detail, const QString &templatePath,
                        const QString &outputPath, Progress *progress)
{
    Internal::TemplateFiller filler(master, detail);
    return filler.fill(templatePath, outputPath, progress);
}

QString UnknownPlaceholdersText(const QStringList &placeholders)
{
    // Gives a translated heading followed by one placeholder per line.
    if (placeholders.isEmpty())
        return {};
    return metadata::Translate(QStringLiteral("模板中的这些占位符没有对应的字段，已保留原样：")) + QLatin1Char('\n') +
           placeholders.join(QLatin1Char('\n'));
}

} // namespace output

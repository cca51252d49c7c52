/*
 * Helps read the parts of an .xlsx package. It converts cell references between "A1" text and
 * row/column numbers, finds the active sheet's part through workbook.xml and its relationships,
 * collects shared strings, marks which cell styles show dates or text, and renders serial numbers
 * as date or number text. Callers usually locate the sheet with FindActiveSheet, read its part,
 * and resolve cells through the shared-string list (by index) and the style sets (by cellXfs
 * position). Failures are reported through an error out-parameter or an empty result.
 */
#include "output/XlsxParts.h"

#include <QDateTime>
#include <cmath>
#include <cstdio>
#include <pugixml.hpp>

namespace output::Internal {

CellPosition ParseCellReference(const char *reference)
{
    // An optional "$" may come before the letters and before the digits. For example, "$B$12"
    // gives row 12, column 2, and "AA3" gives column 27. Letters are upper-cased with & ~0x20. The
    // loops stop after 4 letters or 8 digits, so a fourth letter is rejected and the row cannot
    // overflow. Any trailing character, or a value out of range, yields a default CellPosition.
    const char *p = reference;
    if (*p == '$')
        ++p;
    qint64 column = 0;
    int letters = 0;
    for (; ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) && letters < 4; ++p, ++letters)
        column = column * 26 + ((*p & ~0x20) - 'A' + 1);
    if (*p == '$')
        ++p;
    qint64 row = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9' && digits < 8; ++p, ++digits)
        row = row * 10 + (*p - '0');
    if (*p || letters == 0 || letters > 3 || digits == 0 || column > MaxSheetColumns || row < 1 || row > MaxSheetRows)
        return {};
    return {int(row), int(column)};
}

CellPosition ParseCellReference(const QString &reference) { return ParseCellReference(reference.toLatin1().constData()); }

// Bijective base 26: 1 gives "A", 26 gives "Z", 27 gives "AA". For 28, (28 − 1) % 26 = 1 gives
// "B", then column 1 gives "A", so the result is "AB". Zero or negative gives an empty name.
QString ColumnName(int column)
{
    QString name;
    while (column > 0) {
        const int rest = (column - 1) % 26;
        name.prepend(QChar(u'A' + rest));
        column = (column - 1) / 26;
    }
    return name;
}

QString CellReference(int row, int column) { return ColumnName(column) + QString::number(row); }

bool FindActiveSheet(const ZipReader &zip, ActiveSheet &sheet, QString &error)
{
    const QString workbookPart = QStringLiteral("xl/workbook.xml");
    QByteArray bytes;
    if (!zip.read(workbookPart, bytes, error))
        return false;
    pugi::xml_document workbook;
    if (!workbook.load_buffer(bytes.constData(), size_t(bytes.size()))) {
        error = QStringLiteral("the workbook part is damaged");
        return false;
    }
    const pugi::xml_node root = workbook.child("workbook");
    // activeTab defaults to 0, and an out-of-range value falls back to the first sheet.
    const int activeTab = root.child("bookViews").child("workbookView").attribute("activeTab").as_int(0);
    QList<pugi::xml_node> sheets;
    for (pugi::xml_node s : root.child("sheets").children("sheet"))
        sheets.append(s);
    if (sheets.isEmpty()) {
        error = QStringLiteral("the workbook has no sheet");
        return false;
    }
    const pugi::xml_node chosen = sheets.value(activeTab >= 0 && activeTab < sheets.size() ? activeTab : 0);
    sheet.name = QString::fromUtf8(chosen.attribute("name").value());
    // The attribute is looked up by the literal name "r:id", and its value is matched against each
    // relationship's Id.
    const QString id = QString::fromUtf8(chosen.attribute("r:id").value());

    QByteArray relsBytes;
    if (!zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), relsBytes, error))
        return false;
    pugi::xml_document rels;
    if (!rels.load_buffer(relsBytes.constData(), size_t(relsBytes.size()))) {
        error = QStringLiteral("the workbook's relationships are damaged");
        return false;
    }
    for (pugi::xml_node r : rels.child("Relationships").children("Relationship")) {
        if (QString::fromUtf8(r.attribute("Id").value()) == id) {
            // The relationship target is resolved relative to xl/workbook.xml.
            sheet.partPath = ResolvePartPath(workbookPart, QString::fromUtf8(r.attribute("Target").value()));
            return true;
        }
    }
    error = QStringLiteral("the active sheet's part is not named");
    return false;
}

// Joins plain "t" text and each run's "t" text; other children are ignored.
QString StringItemText(const pugi::xml_node &item)
{
    QString text;
    for (pugi::xml_node child : item.children()) {
        const std::string_view name = child.name();
        if (name == "t")
            text += QString::fromUtf8(child.text().get());
        else if (name == "r")
            text += QString::fromUtf8(child.child("t").text().get());
    }
    return text;
}

QStringList ReadSharedStrings(const ZipReader &zip, QString &error)
{
    QStringList strings;
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    // A workbook without a shared-strings part is not an error: the list is empty and error stays
    // unset.
    if (!zip.contains(part))
        return strings;
    QByteArray bytes;
    if (!zip.read(part, bytes, error))
        return strings;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size()))) {
        error = QStringLiteral("the shared strings are damaged");
        return strings;
    }
    for (pugi::xml_node si : doc.child("sst").children("si"))
        strings.append(StringItemText(si));
    return strings;
}

bool IsDateFormatCode(const QString &code)
{
    bool inQuotes = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;   // the next character is literal
        } else if (c == QLatin1Char('[')) {
            const int close = code.indexOf(QLatin1Char(']'), i);
            if (close < 0)
                return false;
            const QString inner = code.mid(i + 1, close - i - 1).toLower();
            if (inner == QLatin1String("h") || inner == QLatin1String("hh") || inner == QLatin1String("m") ||
                inner == QLatin1String("mm") || inner == QLatin1String("s") || inner == QLatin1String("ss"))
                return true;   // elapsed time
            i = close;
        } else if (QStringLiteral("dmyhsDMYHS").contains(c)) {
            return true;
        }
    }
    return false;
}

StyleFormats ReadStyleFormats(const ZipReader &zip)
{
    StyleFormats formats;
    QByteArray bytes;
    QString error;
    if (!zip.contains(QStringLiteral("xl/styles.xml")) || !zip.read(QStringLiteral("xl/styles.xml"), bytes, error))
        return formats;
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        return formats;
    const pugi::xml_node root = doc.child("styleSheet");
    // 49 is the built-in text format id; the date set lists built-in date and time ids.
    constexpr int TextFormatId = 49;
    QSet<int> dateFormats = {14, 15, 16, 17, 18, 19, 20, 21, 22, 45, 46, 47};
    QSet<int> textFormats = {TextFormatId};
    for (pugi::xml_node f : root.child("numFmts").children("numFmt")) {
        const int id = f.attribute("numFmtId").as_int(-1);
        const QString code = QString::fromUtf8(f.attribute("formatCode").value());
        // A custom numFmt reusing an id replaces the built-in meaning, so a non-date code removes
        // that id from the date set.
        if (IsDateFormatCode(code))
            dateFormats.insert(id);
        else
            dateFormats.remove(id);
        if (code == QLatin1String("@"))
            textFormats.insert(id);
    }
    // Indexes count positions in cellXfs, which is what a cell's "s" attribute refers to.
    int index = 0;
    for (pugi::xml_node xf : root.child("cellXfs").children("xf")) {
        const int id = xf.attribute("numFmtId").as_int(0);
        if (dateFormats.contains(id))
            formats.dateStyles.insert(index);
        if (textFormats.contains(id))
            formats.textStyles.insert(index);
        ++index;
    }
    return formats;
}

QString SerialDateText(double serial)
{
    // Negative, non-finite and over-range serials are printed as plain numbers.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)   // beyond 9999-12-31
        return NumberText(serial);
    // Serial 0 is 1899-12-30 in the 1900 system as Excel counts it (its 1900-02-29 lies before serial 61).
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const int rest = int(seconds % 86400);
    char text[24];
    const int h = rest / 3600, m = rest / 60 % 60, s = rest % 60;
    // A serial with no whole days but a time prints only the time. A serial of exactly 0 prints
    // the base date.
    if (days == 0 && rest != 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
        return QString::fromLatin1(text);
    }
    int year = 0, month = 0, day = 0;
    QDate(1899, 12, 30).addDays(days).getDate(&year, &month, &day);
    // A whole-day serial prints the date alone. Otherwise the time is added.
    if (rest == 0)
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, h, m, s);
    return QString::fromLatin1(text);
}

QString NumberText(double value)
{
    // Whole values under 1e15 print without decimals, so 42.0 gives "42". Others use 15
    // significant digits, so 0.1 + 0.2 gives "0.3" and 1e15 gives "1e+15".
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

} // namespace output::Internal

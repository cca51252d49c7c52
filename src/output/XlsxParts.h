#pragma once
// The parts of an .xlsx package that reading and filling share: cell references, the active sheet, shared strings
// and the styles that make a number a date.
#include "output/ZipArchive.h"

#include <QList>
#include <QSet>
#include <QStringList>

namespace pugi {
class xml_node;
}

namespace output::Internal {

constexpr int MaxSheetRows = 1048576;
constexpr int MaxSheetColumns = 16384;

struct CellPosition {
    int row = 0;      // 1-based; 0 when the reference is not valid
    int column = 0;   // 1-based
};
CellPosition ParseCellReference(const QString &reference);   // "AB12"; "$" anchors are ignored
CellPosition ParseCellReference(const char *reference);
QString ColumnName(int column);                                // 1 -> "A"
QString CellReference(int row, int column);

struct ActiveSheet {
    QString name;
    QString partPath;   // "xl/worksheets/sheet1.xml"
};
// The sheet active when the workbook was saved (the first one when none is marked); error when none exists.
bool FindActiveSheet(const ZipReader &zip, ActiveSheet &sheet, QString &error);

// Text of a shared-string item or an inline string: its runs joined, phonetic guides left out.
QString StringItemText(const pugi::xml_node &item);
QStringList ReadSharedStrings(const ZipReader &zip, QString &error);

// Style indexes (the "s" of a cell) whose number format shows a date or a time, and those formatted as text ("@").
struct StyleFormats {
    QSet<int> dateStyles;
    QSet<int> textStyles;
};
StyleFormats ReadStyleFormats(const ZipReader &zip);
inline QSet<int> ReadDateStyles(const ZipReader &zip) { return ReadStyleFormats(zip).dateStyles; }
bool IsDateFormatCode(const QString &code);
// A serial date as the process shows it: "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss", or "hh:mm:ss" below one day.
QString SerialDateText(double serial);
// A number in its shortest exact text ("12.5", "3", "1E+20" as "1e+20").
QString NumberText(double value);

} // namespace output::Internal

#pragma once
// Reading the active worksheet of a workbook (.xlsx, or the old binary .xls) into a table of texts.
#include "output/Progress.h"

#include <QList>
#include <QStringList>

namespace core {
class DataSet;
}

namespace output {

// Every row of the sheet's used range from row 1, cells as text (numbers in their shortest form, dates
// "yyyy-MM-dd" or "yyyy-MM-dd hh:mm:ss"); rows keep their position (an empty row is an empty list); merged
// cells hold their text in the top-left cell only.
struct SheetTable {
    QString sheetName;
    QList<QStringList> rows;
};

struct SheetReadResult {
    SheetTable table;
    QString error;   // empty on success; otherwise a text for the user (missing, damaged, password-protected...)
};

// Reads the sheet that was active when the workbook was last saved; the format is told by the file's content.
SheetReadResult ReadWorkbookSheet(const QString &path, Progress *progress = nullptr);
SheetReadResult ReadXlsxSheet(const QByteArray &bytes, Progress *progress = nullptr);

// The import view of a sheet: fields are the header cells of row 1 up to the first empty one; records are the
// rows from row 2 up to the first whose first cell is empty, each with one text per field.
struct ImportTable {
    QStringList fields;
    QList<QStringList> records;
};
ImportTable ToImportTable(const SheetTable &table);

// ReadExcelSheet: fills an empty data set with one text field (size 1024) per header and one record per row.
// Returns an error text (empty on success); the data set stays empty on error.
QString ReadExcelSheet(const QString &path, core::DataSet &target, Progress *progress = nullptr);

// Header names of a sheet that a target does not know (matched without regard to case): the import takes the
// known columns and names these in one message.
QStringList UnknownColumns(const QStringList &headers, const QStringList &knownCaptions);

// A chosen save name with "." + extension appended unless it ends so exactly (letter case counts, so "A.XLSX"
// becomes "A.XLSX.xlsx"); an empty extension leaves the name alone.
QString WithExtension(const QString &path, const QString &extension);

} // namespace output

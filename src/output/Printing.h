#pragma once
// Printing a filled workbook: LibreOffice converts it to PDF, the system print service prints the PDF.
#include "output/Progress.h"

#include <QString>
#include <QStringList>

namespace output {

struct PrintResult {
    QString error;      // empty on success
    QString keptFile;   // the filled workbook or PDF kept for the user when printing could not finish
};

// Converts with LibreOffice headless; returns an error text (empty on success) naming a missing LibreOffice.
QString ConvertToPdf(const QString &workbookPath, const QString &pdfPath, Progress *progress = nullptr);
// Printers the system print service offers, the default first; empty when it has none.
QStringList AvailablePrinters();
// Sends a PDF to a printer (empty name = the default printer) through the print service.
QString SendPdfToPrinter(const QString &pdfPath, const QString &printer);
// Convert and print; on failure the workbook stays where it is and keptFile names it.
PrintResult PrintWorkbook(const QString &workbookPath, const QString &printer = {}, Progress *progress = nullptr);

} // namespace output

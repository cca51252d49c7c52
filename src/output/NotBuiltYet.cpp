// The output services before their implementation lands: every call says so.
#include "output/Code39.h"
#include "output/GridExport.h"
#include "output/Printing.h"
#include "output/SheetReader.h"
#include "output/Templates.h"

namespace output {
namespace {
QString notBuilt(const char *what) { return QStringLiteral("%1: not built yet").arg(QLatin1String(what)); }
} // namespace

QString ConvertToPdf(const QString &, const QString &) { return notBuilt("printing"); }
QStringList AvailablePrinters() { return {}; }
QString SendPdfToPrinter(const QString &, const QString &) { return notBuilt("printing"); }
PrintResult PrintWorkbook(const QString &path, const QString &) { return {notBuilt("printing"), path}; }

} // namespace output

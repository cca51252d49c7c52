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

QString TemplateFileName(const QString &, const QString &, TemplateKind) { return {}; }
DocumentTemplateLayout DocumentLayoutFromModule(const metadata::ModuleStores &, const metadata::TModuleClass &, bool)
{
    return {};
}
QString CreateDocumentTemplate(const DocumentTemplateLayout &, const QString &) { return notBuilt("templates"); }
QString CreateLabelTemplate(const QString &, LabelKind) { return notBuilt("templates"); }
void ApplyFieldCaptions(const metadata::ModuleStores &, int, int, core::DataSet &) {}
FillResult FillTemplate(const core::DataSet *, const core::DataSet &, const QString &, const QString &, Progress *)
{
    return {notBuilt("filling templates"), {}, false};
}
QString UnknownPlaceholdersText(const QStringList &) { return {}; }
QString ConvertToPdf(const QString &, const QString &) { return notBuilt("printing"); }
QStringList AvailablePrinters() { return {}; }
QString SendPdfToPrinter(const QString &, const QString &) { return notBuilt("printing"); }
PrintResult PrintWorkbook(const QString &path, const QString &) { return {notBuilt("printing"), path}; }

} // namespace output

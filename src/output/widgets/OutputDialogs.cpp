// The dialogs of the output services before their implementation lands.
#include "output/widgets/OutputDialogs.h"

#include "forms/MessageDialog.h"

namespace output {
namespace {
void notBuilt() { forms::ShowErrorMessage(QStringLiteral("Spreadsheet output: not built yet")); }
} // namespace

QString ChooseOpenFile(const QString &, QWidget *) { notBuilt(); return {}; }
QString ChooseSaveFile(const QString &, const QString &, QWidget *) { notBuilt(); return {}; }
bool ImportExcelSheet(core::DataSet &, QWidget *) { notBuilt(); return false; }
void ExportGridToExcel(const GridData &, const QString &, QWidget *) { notBuilt(); }
void DesignTemplate(const QString &, const TemplateCreator &, QWidget *) { notBuilt(); }
void ResetTemplate(const QString &, const TemplateCreator &, QWidget *) { notBuilt(); }
bool PrintTemplate(const core::DataSet *, const core::DataSet &, const QString &, const TemplateCreator &, QWidget *)
{
    notBuilt();
    return false;
}
bool ExportTemplate(const core::DataSet *, const core::DataSet &, const QString &, const TemplateCreator &,
                    const QString &, QWidget *)
{
    notBuilt();
    return false;
}

} // namespace output

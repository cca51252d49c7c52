#pragma once
// The dialogs and messages of the output services, for the windows that call them.
#include "output/GridExport.h"
#include "output/Templates.h"

#include <memory>

class QWidget;

namespace output {

// File choice filtered by one extension (without the dot; may be empty); the folder of the last choice is
// remembered. Empty when the user cancels. ChooseSaveFile appends "." + extension when the name lacks it.
QString ChooseOpenFile(const QString &extension, QWidget *parent = nullptr);
QString ChooseSaveFile(const QString &defaultName, const QString &extension, QWidget *parent = nullptr);

// Progress in a window with a cancel button (shown after half a second), for work that goes row by row.
std::unique_ptr<Progress> CreateProgressDialog(QWidget *parent = nullptr);

// Asks for an .xlsx file and reads its active sheet into `target` (messages on failure); false when nothing came.
bool ImportExcelSheet(core::DataSet &target, QWidget *parent = nullptr);
// Asks for a file name (preset to the title) and writes the grid, with progress and cancel.
void ExportGridToExcel(const GridData &grid, const QString &title, QWidget *parent = nullptr);

// Template menus. `create` writes the default template to a path and returns an error text.
using TemplateCreator = std::function<QString(const QString &path)>;
void DesignTemplate(const QString &path, const TemplateCreator &create, QWidget *parent = nullptr);
void ResetTemplate(const QString &path, const TemplateCreator &create, QWidget *parent = nullptr);

// Fill and print (mode 2) or fill and save under a name the user chooses (mode 1); the template is generated
// first when missing. Returns true when the document was printed or saved.
bool PrintTemplate(const core::DataSet *master, const core::DataSet &detail, const QString &templatePath,
                   const TemplateCreator &create, QWidget *parent = nullptr);
bool ExportTemplate(const core::DataSet *master, const core::DataSet &detail, const QString &templatePath,
                    const TemplateCreator &create, const QString &fileTitle, QWidget *parent = nullptr);

} // namespace output

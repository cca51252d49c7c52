#pragma once
// The font rules of the module administration lists ("frmModule", "frmEditableModule", "frmOrderModule"):
// grey for what the module cannot do, bold or underlined for what changes stock and accounts.
#include "forms/DataGrid.h"

namespace core {
class DataSet;
}

namespace forms {

// The style of a cell of one of those lists; the default style for any other module.
CellStyle ModuleListCellStyle(const QString &moduleCode, const core::DataSet &rows, int row, const QString &fieldName);
// Installs the rules on a grid that shows the module's rows.
void DrawModuleListCell(const QString &moduleCode, DataGrid &grid);

} // namespace forms

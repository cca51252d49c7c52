#pragma once
// The font rules of the module administration lists ("frmModule", "frmEditableModule", "frmOrderModule"):
// grey for what the module cannot do, bold or underlined for what changes stock and accounts; and the
// customers' reminders: a customer whose birthday is today and an overdue contact in yellow.
#include "forms/DataGrid.h"

#include <QDateTime>

namespace core {
class DataSet;
}

namespace forms {

inline const QColor ReminderColour(255, 255, 0);

// The style of a cell of one of those lists; the default style for any other module. `now` decides whose
// birthday is today and which contacts are overdue.
CellStyle ModuleListCellStyle(const QString &moduleCode, const core::DataSet &rows, int row, const QString &fieldName,
                              const QDateTime &now = QDateTime::currentDateTime());
// Installs the rules on a grid that shows the module's rows.
void DrawModuleListCell(const QString &moduleCode, DataGrid &grid);

} // namespace forms

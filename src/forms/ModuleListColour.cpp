/*
 * Chooses a cell's font colour, bold, underline or background from the module code, the column
 * name and that row's values, and plugs the choice into a grid. ModuleListCellStyle reads the row
 * by column name through RowReader. A column the data set lacks becomes an empty value rather than
 * an error. DrawModuleListCell only installs a callback. That callback asks the grid for its data
 * set on every cell, so a data set attached later is still picked up.
 */
#include "forms/ModuleListColour.h"

#include "core/DataSet.h"
#include "forms/CustomerReminders.h"

namespace forms {
namespace Internal {

const QColor Grey(128, 128, 128);

// Reads columns of one fixed row by name; findField returning null yields a default core::Value,
// so a list without a given flag or number column is styled from that empty value.
struct RowReader {
    const core::DataSet &rows;
    int row;
    core::Value value(const char *column) const
    {
        const core::Field *field = rows.findField(QLatin1String(column));
        return field ? rows.valueAt(row, field->index()) : core::Value();
    }
    bool flag(const char *column) const { return value(column).toBool(); }
    qint64 number(const char *column) const { return value(column).toInt64(); }
};

// Column names are matched case-insensitively, so "modulecode" matches "ModuleCode".
bool Is(const QString &fieldName, const char *column) { return fieldName.compare(QLatin1String(column), Qt::CaseInsensitive) == 0; }

} // namespace Internal

CellStyle ModuleListCellStyle(const QString &moduleCode, const core::DataSet &rows, int row, const QString &fieldName,
                              const QDateTime &now)
{
    using Internal::Is;
    const Internal::RowReader r{rows, row};
    CellStyle style;
    // Module codes are compared without case; a code matching none of the branches falls through
    // to the default CellStyle.
    if (moduleCode.compare(QLatin1String("frmModule"), Qt::CaseInsensitive) == 0) {
        if (!r.flag("VisibleFlag"))
            style.colour = Internal::Grey;
    } else if (moduleCode.compare(QLatin1String("frmEditableModule"), Qt::CaseInsensitive) == 0) {
        // Grey marks only the one column tied to a missing permission: ModuleCode when adding is
        // not allowed, ModuleName when editing is not.
        if ((Is(fieldName, "ModuleCode") && !r.flag("CanAdd")) || (Is(fieldName, "ModuleName") && !r.flag("CanEdit")))
            style.colour = Internal::Grey;
        // A top-level row (ParentModuleNo 0) is bold in every column; a primary submodule is bold
        // only in its ParentModuleName column.
        style.bold = (Is(fieldName, "ParentModuleName") && r.flag("IsPrimarySubModule")) || r.number("ParentModuleNo") == 0;
    } else if (moduleCode.compare(QLatin1String("frmOrderModule"), Qt::CaseInsensitive) == 0) {
        if ((Is(fieldName, "ModuleNo") && !r.flag("CanAddDetail")) || (Is(fieldName, "ModuleCode") && !r.flag("CanEditDetail")) ||
            (Is(fieldName, "ModuleName") && !r.flag("CanDeleteDetail")))
            style.colour = Internal::Grey;
        if (Is(fieldName, "ModuleUseTypeName") && r.flag("RequireAudit"))
            style.colour = QColor(Qt::red);
        const qint64 inventory = r.number("UpdateInventoryFlag");
        const qint64 account = r.number("UpdateAccountFlag");
        // Bold wins over underline: inventory 1 with account -1 gives bold only, while inventory 0
        // with account -1 gives underline only.
        style.bold = inventory == 1 || account == 1;
        style.underline = !style.bold && (inventory == -1 || account == -1);
    } else if (moduleCode.compare(QLatin1String("frmCustomer"), Qt::CaseInsensitive) == 0) {
        if (IsBirthdayToday(r.value("BirthDate").toDate(), now.date()))
            style.background = ReminderColour;
    } else if (moduleCode.compare(QLatin1String("frmCustomerContact"), Qt::CaseInsensitive) == 0) {
        // The overdue test reads the contact row itself, so it gets the whole data set and row
        // rather than a single value.
        if (IsContactOverdue(rows, row, now))
            style.background = ReminderColour;
    }
    return style;
}

void DrawModuleListCell(const QString &moduleCode, DataGrid &grid)
{
    grid.setCellStyle([moduleCode, &grid](int row, const QString &fieldName) {
        const core::DataSet *rows = grid.dataSet();
        // Without a data set the cell keeps the default style; `now` is left to its default, so
        // each paint uses the current date-time.
        return rows ? ModuleListCellStyle(moduleCode, *rows, row, fieldName) : CellStyle();
    });
}

} // namespace forms

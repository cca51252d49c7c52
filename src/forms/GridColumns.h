#pragma once
// Grid columns from module fields, and the grid helpers the windows share (hot keys on columns, finance
// masking, function keys of a detail grid).
#include "forms/DataGrid.h"

#include <functional>
#include <vector>

namespace metadata {
class ModuleStores;
struct TModuleFieldClass;
struct TModuleClass;
}

namespace forms {

// The column a field asks for: translated caption and hint, width (80 when 0 or less), read-only, visible,
// sum, title colour (grey read-only, red required), edit button (pop-up or date fields that can be edited,
// and the storage-location breakdown).
GridColumnSpec ColumnSpecOfField(const metadata::ModuleStores &stores, const metadata::TModuleFieldClass &field);

// The grid's table number := tableNo; its columns := one per field of the module table.
void CreateGridColumns(const metadata::ModuleStores &stores, DataGrid &grid, int moduleNo, int tableNo,
                       std::function<bool(DataGrid *)> editButton = {});
void CreateGridColumnsFromList(const metadata::ModuleStores &stores, DataGrid &grid,
                               const std::vector<const metadata::TModuleFieldClass *> &fields,
                               std::function<bool(DataGrid *)> editButton = {});

// Without the right the listed columns are hidden and show "******"; with it they are shown unmasked.
void SetFinanceColumnMask(DataGrid &grid, const QString &financeFields, bool mayView);

// Focuses the first column whose title (blanks removed) ends with "(" + shortcut + ")".
bool FocusGridColumnByHotKey(DataGrid &grid, const QString &shortcut);
// The field of the column whose title, or the part after the last "|" of a multi-level title, equals the caption.
QString GridColumnFieldByCaption(const DataGrid &grid, const QString &caption);
int VisibleColumnsWidth(const DataGrid &grid);
// An order window's detail grid: up to eight columns get " (F2)", " (F3)", ... in their titles.
void AddDetailGridFunctionKeys(const metadata::ModuleStores &stores, DataGrid &grid, const metadata::TModuleClass &module);

} // namespace forms

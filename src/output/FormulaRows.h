#pragma once
// Moving the row numbers of cell references inside formulas and ranges when rows are inserted or copied.
#include <QString>
#include <functional>

namespace output::Internal {

// How one reference's row moves: gets the row and whether it is anchored with "$"; returns the new row.
using RowMapping = std::function<int(int row, bool anchored)>;

// Applies the mapping to every cell reference of a formula (texts in quotes and sheet-qualified names are kept).
// A range "A5:A5" whose end row is `extendRow` ends at `extendTo` afterwards (a sum over the lines grows with them).
QString MapFormulaRows(const QString &formula, const RowMapping &mapping, int extendRow = 0, int extendTo = 0);

// "A5:C7" or "A5" with both rows mapped.
QString MapRangeRows(const QString &range, const RowMapping &mapping);

} // namespace output::Internal

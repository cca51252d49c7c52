#pragma once
// Writing a grid (its visible columns in order, captions, formats, widths and rows) to an .xlsx workbook.
#include "core/Value.h"
#include "output/Progress.h"

#include <QList>
#include <functional>

namespace core {
class DataSet;
}

namespace output {

enum class ColumnFormat {
    Text,
    Integer,    // whole numbers, no decimals
    Number,     // as many decimals as the value has
    Money,      // two decimals
    Date,       // yyyy-mm-dd
    DateTime,   // yyyy-mm-dd hh:mm:ss
    Formula,    // the cell text is a formula ("=A2*B2")
};

struct GridColumn {
    QString caption;
    ColumnFormat format = ColumnFormat::Text;
    int widthPixels = 80;
};

// A grid as it shows: rowCount rows; value(row, column) for 0-based positions, null for an empty cell.
struct GridData {
    QString sheetTitle;
    QList<GridColumn> columns;
    int rowCount = 0;
    std::function<core::Value(int row, int column)> value;
};

// The visible fields of a data set in their order (display labels as captions), rows in the data set's view
// order. Fields whose display format hides the value ("******") are left out like hidden columns.
GridData GridFromDataSet(const core::DataSet &dataSet, const QString &title);

// Writes the grid; returns an error text (empty on success). A cancelled export leaves no file behind.
QString WriteGridToXlsx(const GridData &grid, const QString &path, Progress *progress = nullptr);

} // namespace output

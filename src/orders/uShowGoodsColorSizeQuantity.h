#pragma once
// The colour/size view of a goods line ("尺码组", Ctrl+G): the quantities of every row of the same goods laid
// out as colours by sizes, with the sum of each row and column. The sizes start in the order of the goods'
// size group; a size outside the group is appended. Report windows can show their rows the same way.
#include "core/Currency.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLineEdit;
class QTableWidget;

namespace core {
class DataSet;
}
namespace forms {
struct FormEnvironment;
}
namespace metadata {
class ModuleStores;
struct TModuleClass;
}   // namespace metadata

namespace orders {

// One row's quantity in the view.
struct ColorSizeQuantity {
    QString color;
    QString size;
    QString quantity;   // as the row shows it
};

// The view as text: the header row ("", the sizes, "合计"), a row per colour (its name, the cells, its sum)
// and the totals row ("合计", the column sums, the grand total). A later row of the same colour and size
// overwrites the cell.
QList<QStringList> ColorSizeTable(const QStringList &sizeGroup, const QList<ColorSizeQuantity> &quantities);

// The quantity shown: the focused column when it is a summed field of the table, else the module's quantity
// field, else "Quantity"; empty when the data has none of them.
QString ColorSizeQuantityColumn(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, int tableNo,
                                const QString &focusedField, const core::DataSet &data);

// The size names of the goods' size group in its order (the goods' SizeTypeNo, the size-group records by
// SerialNo, the names from the size cache).
QStringList SizeGroupOfGoods(const forms::FormEnvironment &env, const QString &goodsNo);

// The rows whose key columns (those of `keyColumns` the data has) equal the current row's, with their colour
// name, size name and quantity.
QList<ColorSizeQuantity> ColorSizeQuantitiesOfCurrentGoods(const core::DataSet &data, const QString &quantityColumn,
                                                           const QStringList &keyColumns);

class TfrmShowGoodsColorSizeQuantity final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShowGoodsColorSizeQuantity(QWidget *parent = nullptr);

    QLineEdit *edtGoodsCode = nullptr;
    QLineEdit *edtGoodsName = nullptr;
    QTableWidget *grdQuantity = nullptr;

    void ShowTable(const QString &goodsCode, const QString &goodsName, const QList<QStringList> &table);
};

// The view of the current row of `data` (an order's lines, or a report's rows when `isReport`): nothing
// happens (false) when the data lacks the quantity column, "ColorName" or "SizeName", or has no current row.
bool ShowColorSizeOfCurrentRow(const forms::FormEnvironment &env, const core::DataSet &data,
                               const QString &quantityColumn, bool isReport, QWidget *parent = nullptr);

}   // namespace orders

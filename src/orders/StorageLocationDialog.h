#pragma once
// The storage-location quantities of one line (TfrmInputStorageLocationCodeQuantity): rows of location code,
// quantity and stock. A line without locations starts from the stock of its item in the head's warehouse,
// in the order of the warehouse's in/out strategy; an outgoing line's quantity is shared out over them.
#include "core/DataSet.h"
#include "orders/OrderLineContext.h"
#include "orders/StorageLocationText.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
}

namespace orders {

// Whether the warehouse's strategy for this direction (1 = in, 2 = out) takes the largest stock first.
bool LargeQuantityFirst(const OrderLineContext &context, const QString &warehouseNo, int direction);
// The locations holding the current line's item in the head's warehouse, in strategy order, with their stock.
QList<StorageLocationQuantity> StockedLocationsOfLine(const OrderLineContext &context);

class TfrmInputStorageLocationCodeQuantity final : public QDialog {
    Q_OBJECT
public:
    TfrmInputStorageLocationCodeQuantity(const OrderLineContext &context, QWidget *parent = nullptr);
    ~TfrmInputStorageLocationCodeQuantity() override;

    bool IsOK = false;
    core::DataSet dtsLocations;   // StorageLocationCode, Quantity, InventoryQuantity
    QLineEdit *edtStorageLocationCode = nullptr;
    QPushButton *btnInput = nullptr;
    QPushButton *btnOK = nullptr;
    forms::DataGrid *grdLocations = nullptr;

    // Fills the rows from the line (or from the stock); done by the constructor.
    void LoadRows();
    // The typed code as a row; the refusal ("" when taken).
    QString InputCode();
    // Checks the rows and writes them into the line; the refusal ("" when the dialog may close).
    QString Confirm();

private:
    QList<StorageLocationQuantity> rows() const;
    core::Currency lineQuantity() const;

    OrderLineContext m_context;
    QString m_column;
};

// Shows the dialog for the current line; true when the line took the rows.
bool EditStorageLocations(const OrderLineContext &context, QWidget *parent = nullptr);

} // namespace orders

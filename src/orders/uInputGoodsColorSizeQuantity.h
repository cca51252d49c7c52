#pragma once
// The colour/size quantity matrix of one goods: one row per colour, one column per size, a quantity per
// cell, totals per row and per column. Filled by keyboard (arrows, Tab and Enter move, digits type); OK
// (F5) hands back the goods' SKU records that got a quantity.
#include "core/DataSet.h"

#include <QDialog>
#include <QHash>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;

namespace forms {
class DataGrid;
struct FormEnvironment;
}

namespace orders {

namespace Internal {

// The matrix without widgets: columns ColorNo, ColorCode, ColorName, one "SizeNo<n>" decimal per size of the
// goods' SKUs (first occurrence order) and SumAmount; one row per colour.
class ColorSizeMatrix final {
public:
    // `skus`: the goods' SKU rows (ColorNo, ColorCode, ColorName, SizeNo, SizeCode, SizeName ...).
    void build(const core::DataSet &skus);
    core::DataSet &matrix() { return m_matrix; }
    const QList<int> &sizeNos() const { return m_sizeNos; }
    QString sizeColumn(int sizeNo) const;
    // Row total of the current row from its size cells.
    void updateRowSum();
    core::Currency columnTotal(const QString &column) const;
    // Writes the cells back into `skus` as Quantity (appending rows for combinations without SKU), keeps the
    // rows above 0 with CheckedFlag set.
    void writeBack(core::DataSet &skus) const;

private:
    core::DataSet m_matrix;
    QList<int> m_sizeNos;
    QHash<int, QString> m_sizeCodes;
};

} // namespace Internal

class TfrmInputGoodsColorSizeQuantity final : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInputGoodsColorSizeQuantity(const forms::FormEnvironment &env, QWidget *parent = nullptr);
    ~TfrmInputGoodsColorSizeQuantity() override;
    // The process's one matrix dialog (created on first use for that environment).
    static TfrmInputGoodsColorSizeQuantity &instance(const forms::FormEnvironment &env, QWidget *parent = nullptr);

    bool IsOK = false;
    int intGoodsNo = 0;
    // After OK: the goods' SKU records that got a quantity (the frmGoodsSKU columns plus Quantity, CheckedFlag).
    core::DataSet dtsSKU;

    // Fills the matrix for the goods and shows it modally; a goods with one colour and one size takes
    // quantity 1 at once without showing. True when the user confirmed.
    bool Execute(int goodsNo);

    QLineEdit *edtGoodsCode = nullptr;
    QLineEdit *edtGoodsName = nullptr;
    forms::DataGrid *grdMatrix = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    Internal::ColorSizeMatrix &matrix() { return m_matrix; }

    // Loads the SKUs and builds the matrix without showing (Execute does this first). False when the goods
    // has no SKU.
    bool Prepare(int goodsNo);
    void Confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void focusFirstCell();
    void moveToNextCell();

    const forms::FormEnvironment &m_env;
    Internal::ColorSizeMatrix m_matrix;
};

} // namespace orders

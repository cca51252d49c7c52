#pragma once
// The colour/size matrix of one goods as its edit form shows it: a row per chosen colour, a text column per
// size of the goods' size type holding the SKU of that colour and size, and the colours not chosen yet.
#include "core/DataSet.h"

#include <QList>

namespace masterdata {

struct MatrixSize {
    qint64 sizeNo = 0;
    QString sizeCode;
    QString sizeName;
};

// The sizes of a size type in their order (SerialNo), from the size-group rows and the sizes' codes and names.
QList<MatrixSize> SizesOfSizeType(const core::DataSet &sizeGroups, const core::DataSet &sizes, qint64 sizeTypeNo);

class GoodsSkuMatrix final {
public:
    // Columns ColorNo, ColorCode, ColorName, then "SizeNo" + number per size (labelled with the size code).
    // Rows: the colours of `keptColours` (a rebuild keeps what was chosen), then those the SKU records name;
    // each record's SKU goes into its cell. `colours` is the colour list (stopped colours are not offered).
    void build(const QList<MatrixSize> &sizes, const core::DataSet &skus, const core::DataSet &colours,
               const QList<qint64> &keptColours = {});

    core::DataSet &matrix() { return m_matrix; }
    core::DataSet &unchosen() { return m_unchosen; }
    const QList<MatrixSize> &sizes() const { return m_sizes; }
    QList<qint64> chosenColours() const;

    // Moves a colour of the list into the matrix; false when it is not offered.
    bool chooseColour(qint64 colorNo);
    void chooseAll();
    // Moves a matrix row back into the list; false when the matrix has no such row.
    bool unchooseColour(qint64 colorNo);
    // The SKU text of a cell; false when the colour or the size is not in the matrix.
    bool setCell(qint64 colorNo, qint64 sizeNo, const QString &sku);
    // The size column captioned (code or name) `sizeName`; "" when none.
    QString sizeColumnNamed(const QString &sizeName) const;
    enum class Placing { Placed, UnknownColour, UnknownSize };
    // An SKU by the names a sheet gives: the colour named (a chosen one, or one of the list, which is then
    // chosen) and the size column captioned `sizeName` get it. Nothing changes unless both are found.
    Placing placeSku(const QString &colourName, const QString &sizeName, const QString &sku);

private:
    static qint64 colourNamed(const core::DataSet &rows, const QString &name);
    void appendColourRow(qint64 colorNo, const QString &code, const QString &name);
    void refillUnchosen();

    core::DataSet m_matrix;
    core::DataSet m_unchosen;
    const core::DataSet *m_colours = nullptr;
    QList<MatrixSize> m_sizes;
};

} // namespace masterdata

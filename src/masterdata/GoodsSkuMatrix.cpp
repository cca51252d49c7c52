/*
 * Lays out a goods' SKUs as a grid of colours by sizes and keeps, next to it, the list of colours
 * not yet chosen. SizesOfSizeType gives the ordered sizes. build defines one cell column per size
 * after three colour columns, fills rows from the kept colours and the SKU records, and fills the
 * unchosen list from the colour list, which it holds by pointer for later refills. Choosing,
 * unchoosing and placing SKUs by name each move a colour between the two data sets. Each also
 * refills the unchosen list, which leaves out stopped colours and every colour in the grid.
 */
#include "masterdata/GoodsSkuMatrix.h"

#include "masterdata/uGoodsClass.h"

#include <algorithm>

namespace masterdata {

namespace Internal {

const QString ColorNoColumn = QStringLiteral("ColorNo");
const QString ColorCodeColumn = QStringLiteral("ColorCode");
const QString ColorNameColumn = QStringLiteral("ColorName");

core::Value ValueOf(const core::DataSet &rows, int row, const QString &column)
{
    const core::Field *field = rows.findField(column);
    // A missing column gives a null value.
    return field ? rows.valueAt(row, field->index()) : core::Value();
}

bool IsStopped(const core::DataSet &rows, int row)
{
    const core::Value stop = ValueOf(rows, row, QStringLiteral("StopFlag"));
    return !stop.isNull() && stop.toBool();
}

int RowOfNumber(const core::DataSet &rows, const QString &column, qint64 number)
{
    // Returns the first row whose non-null value equals the number, or -1 when none does.
    for (int row = 0; row < rows.recordCount(); ++row)
        if (!ValueOf(rows, row, column).isNull() && ValueOf(rows, row, column).toInt64() == number)
            return row;
    return -1;
}

void DefineColourColumns(core::DataSet &rows)
{
    rows.close();
    rows.clearFields();
    // The three columns come first and in this order; appendColourRow fills positions 0 to 2 by
    // it.
    rows.addField(ColorNoColumn, core::FieldKind::Integer).setReadOnly(true);
    rows.addField(ColorCodeColumn, core::FieldKind::WideString, 64).setReadOnly(true);
    rows.addField(ColorNameColumn, core::FieldKind::WideString, 128).setReadOnly(true);
}

} // namespace Internal

QList<MatrixSize> SizesOfSizeType(const core::DataSet &sizeGroups, const core::DataSet &sizes, qint64 sizeTypeNo)
{
    struct Ordered {
        double serialNo;
        MatrixSize size;
    };
    QList<Ordered> found;
    for (int row = 0; row < sizeGroups.recordCount(); ++row) {
        // Group rows of other size types are skipped. A size missing from the size list keeps its
        // number with an empty code and name.
        if (Internal::ValueOf(sizeGroups, row, QStringLiteral("SizeTypeNo")).toInt64() != sizeTypeNo)
            continue;
        const qint64 sizeNo = Internal::ValueOf(sizeGroups, row, QStringLiteral("SizeNo")).toInt64();
        const int sizeRow = Internal::RowOfNumber(sizes, QStringLiteral("SizeNo"), sizeNo);
        MatrixSize size{sizeNo, {}, {}};
        if (sizeRow >= 0) {
            size.sizeCode = Internal::ValueOf(sizes, sizeRow, QStringLiteral("SizeCode")).toString();
            size.sizeName = Internal::ValueOf(sizes, sizeRow, QStringLiteral("SizeName")).toString();
        }
        found.append({Internal::ValueOf(sizeGroups, row, QStringLiteral("SerialNo")).toDouble(), size});
    }
    // The sort is stable, so group rows with equal SerialNo keep their order.
    std::stable_sort(found.begin(), found.end(), [](const Ordered &a, const Ordered &b) { return a.serialNo < b.serialNo; });
    QList<MatrixSize> result;
    for (const Ordered &entry : found)
        result.append(entry.size);
    return result;
}

void GoodsSkuMatrix::build(const QList<MatrixSize> &sizes, const core::DataSet &skus, const core::DataSet &colours,
                           const QList<qint64> &keptColours)
{
    // Only the address of `colours` is kept. refillUnchosen reads it later, so the list must
    // outlive the matrix's use of it.
    m_colours = &colours;
    m_sizes = sizes;
    Internal::DefineColourColumns(m_matrix);
    for (const MatrixSize &size : sizes) {
        // Columns are named by the prefix plus SizeNo, which placeSku reads back to get the
        // number.
        core::Field &cell = m_matrix.addField(SizeColumnPrefix + QString::number(size.sizeNo), core::FieldKind::WideString, 255);
        // The SKU rules read a cell's size code from its label.
        cell.setDisplayLabel(size.sizeCode);
    }
    m_matrix.createDataSet();
    // Kept colours come first, in the given order. A colour absent from the colour list still gets
    // a row, with an empty code and name.
    for (qint64 colorNo : keptColours) {
        const int row = Internal::RowOfNumber(colours, Internal::ColorNoColumn, colorNo);
        appendColourRow(colorNo, row < 0 ? QString() : Internal::ValueOf(colours, row, Internal::ColorCodeColumn).toString(),
                        row < 0 ? QString() : Internal::ValueOf(colours, row, Internal::ColorNameColumn).toString());
    }
    for (int row = 0; row < skus.recordCount(); ++row) {
        const qint64 colorNo = Internal::ValueOf(skus, row, Internal::ColorNoColumn).toInt64();
        if (Internal::RowOfNumber(m_matrix, Internal::ColorNoColumn, colorNo) < 0) {
            // The colour list names the colour; a record of a colour since removed from it names itself.
            const int colourRow = Internal::RowOfNumber(colours, Internal::ColorNoColumn, colorNo);
            const core::DataSet &names = colourRow < 0 ? skus : colours;
            const int at = colourRow < 0 ? row : colourRow;
            appendColourRow(colorNo, Internal::ValueOf(names, at, Internal::ColorCodeColumn).toString(),
                            Internal::ValueOf(names, at, Internal::ColorNameColumn).toString());
        }
        // A SKU of a size outside this size type finds no column and setCell skips it. A second
        // SKU for the same cell overwrites the first.
        setCell(colorNo, Internal::ValueOf(skus, row, QStringLiteral("SizeNo")).toInt64(),
                Internal::ValueOf(skus, row, QStringLiteral("SKU")).toString());
    }
    m_matrix.first();
    // The unchosen list's columns are defined only once, so a grid bound to it keeps its titles
    // across builds.
    if (m_unchosen.fieldCount() == 0)
        Internal::DefineColourColumns(m_unchosen);
    refillUnchosen();
}

QList<qint64> GoodsSkuMatrix::chosenColours() const
{
    QList<qint64> result;
    for (int row = 0; row < m_matrix.recordCount(); ++row)
        result.append(Internal::ValueOf(m_matrix, row, Internal::ColorNoColumn).toInt64());
    return result;
}

void GoodsSkuMatrix::appendColourRow(qint64 colorNo, const QString &code, const QString &name)
{
    // The size cells start null; only the three colour values are set.
    std::vector<core::Value> values(size_t(m_matrix.fieldCount()));
    values[0] = core::Value(colorNo);
    values[1] = core::Value(code);
    values[2] = core::Value(name);
    m_matrix.appendRowUnlogged(values);
}

void GoodsSkuMatrix::refillUnchosen()
{
    // The columns stay: the list's grid keeps its titles.
    m_unchosen.close();
    m_unchosen.createDataSet();
    const QList<qint64> chosen = chosenColours();
    for (int row = 0; m_colours && row < m_colours->recordCount(); ++row) {
        const qint64 colorNo = Internal::ValueOf(*m_colours, row, Internal::ColorNoColumn).toInt64();
        // Stopped colours are never offered, even when not chosen.
        if (Internal::IsStopped(*m_colours, row) || chosen.contains(colorNo))
            continue;
        m_unchosen.appendRowUnlogged({core::Value(colorNo), Internal::ValueOf(*m_colours, row, Internal::ColorCodeColumn),
                                      Internal::ValueOf(*m_colours, row, Internal::ColorNameColumn)});
    }
    m_unchosen.first();
}

bool GoodsSkuMatrix::chooseColour(qint64 colorNo)
{
    const int row = Internal::RowOfNumber(m_unchosen, Internal::ColorNoColumn, colorNo);
    if (row < 0)
        return false;
    appendColourRow(colorNo, Internal::ValueOf(m_unchosen, row, Internal::ColorCodeColumn).toString(),
                    Internal::ValueOf(m_unchosen, row, Internal::ColorNameColumn).toString());
    m_matrix.last();
    refillUnchosen();
    // Sets the cursor to position row + 1, clamped to the shortened list: choosing index 4 of five
    // rows gives 4, the new count.
    m_unchosen.setRecNo(std::min(row + 1, m_unchosen.recordCount()));
    return true;
}

void GoodsSkuMatrix::chooseAll()
{
    // Always takes the first offered colour. Each choice leaves it out of the refilled list, so
    // the loop ends.
    while (!m_unchosen.isEmpty())
        chooseColour(Internal::ValueOf(m_unchosen, 0, Internal::ColorNoColumn).toInt64());
}

bool GoodsSkuMatrix::unchooseColour(qint64 colorNo)
{
    // An unposted grid edit is posted first, so locate and remove act on a settled row.
    if (m_matrix.state() != core::DataSetState::Browse)
        m_matrix.post();
    if (!m_matrix.locate(Internal::ColorNoColumn, {core::Value(colorNo)}))
        return false;
    // The colour's SKU cells go with its row.
    m_matrix.remove();
    refillUnchosen();
    return true;
}

bool GoodsSkuMatrix::setCell(qint64 colorNo, qint64 sizeNo, const QString &sku)
{
    core::Field *cell = m_matrix.findField(SizeColumnPrefix + QString::number(sizeNo));
    if (!cell || !m_matrix.locate(Internal::ColorNoColumn, {core::Value(colorNo)}))
        return false;
    m_matrix.edit();
    cell->setValue(core::Value(sku));
    m_matrix.post();
    return true;
}

QString GoodsSkuMatrix::sizeColumnNamed(const QString &sizeName) const
{
    // Matches a size by name or by code, trimmed and case-insensitive. The first match in size
    // order wins.
    for (const MatrixSize &size : m_sizes)
        if (size.sizeName.compare(sizeName.trimmed(), Qt::CaseInsensitive) == 0
            || size.sizeCode.compare(sizeName.trimmed(), Qt::CaseInsensitive) == 0)
            return SizeColumnPrefix + QString::number(size.sizeNo);
    return {};
}

qint64 GoodsSkuMatrix::colourNamed(const core::DataSet &rows, const QString &name)
{
    // Colours match by name only; -1 when no row matches.
    for (int row = 0; row < rows.recordCount(); ++row)
        if (Internal::ValueOf(rows, row, Internal::ColorNameColumn).toString().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return Internal::ValueOf(rows, row, Internal::ColorNoColumn).toInt64();
    return -1;
}

GoodsSkuMatrix::Placing GoodsSkuMatrix::placeSku(const QString &colourName, const QString &sizeName, const QString &sku)
{
    const qint64 chosen = colourNamed(m_matrix, colourName);
    // A colour not in the grid is looked for among the unchosen ones, so a stopped colour is
    // unknown.
    const qint64 offered = chosen < 0 ? colourNamed(m_unchosen, colourName) : chosen;
    if (offered < 0)
        return Placing::UnknownColour;
    // The size is checked before the colour is chosen, so an unknown size adds no colour.
    const QString column = sizeColumnNamed(sizeName);
    if (column.isEmpty())
        return Placing::UnknownSize;
    if (chosen < 0)
        chooseColour(offered);
    // The size number is read back from the column name after the prefix.
    setCell(offered, column.mid(SizeColumnPrefix.size()).toLongLong(), sku.trimmed());
    return Placing::Placed;
}

} // namespace masterdata

/*
 * Turns a goods' colour/size matrix into SKU records and checks those records for repeats. cellsOf
 * flattens the matrix into one MatrixCell per row and size column. FormatSKU matches those cells
 * against the SKU dataset by colour and size number, editing, appending and removing records.
 * IsSKUExistInThisGoods then scans the result for a SKU text that occurs twice. The small cell
 * readers yield an empty text or 0 when a column is absent, so a dataset without a column does not
 * stop these passes.
 */
#include "masterdata/uGoodsClass.h"

#include <QHash>
#include <QSet>

namespace masterdata {

namespace {

const QString GoodsNoColumn = QStringLiteral("GoodsNo");
const QString ColorNoColumn = QStringLiteral("ColorNo");
const QString ColorCodeColumn = QStringLiteral("ColorCode");
const QString SizeNoColumn = QStringLiteral("SizeNo");
const QString SizeCodeColumn = QStringLiteral("SizeCode");
const QString SkuColumn = QStringLiteral("SKU");
const QString EditDateColumn = QStringLiteral("EditDate");

// Index of the column in fieldNames, looked up by the field's own defined name, or -1 when the
// dataset has no such field.
int columnOf(const core::DataSet &rows, const QString &name)
{
    const core::Field *field = rows.findField(name);
    return field ? int(rows.fieldNames().indexOf(field->def().name)) : -1;
}

QString cellText(const core::DataSet &rows, int row, const QString &column)
{
    const int c = columnOf(rows, column);
    return c < 0 ? QString() : rows.valueAt(row, c).toString();
}

qint64 cellNumber(const core::DataSet &rows, int row, const QString &column)
{
    const int c = columnOf(rows, column);
    return c < 0 ? 0 : rows.valueAt(row, c).toInt64();
}

struct MatrixCell {
    qint64 colorNo;
    QString colorCode;
    qint64 sizeNo;
    QString sizeCode;
    QString sku;
};

std::vector<MatrixCell> cellsOf(const core::DataSet &matrix)
{
    std::vector<MatrixCell> cells;
    for (int row = 0; row < matrix.recordCount(); ++row)
        for (int c = 0; c < matrix.fieldCount(); ++c) {
            const core::Field &column = matrix.field(c);
            const QString name = column.def().name;
            bool isSize = false;
            // Only columns named prefix plus a number count as sizes: "SizeNo12" gives size 12,
            // while ColorNo, ColorName or a bare "SizeNo" fail the parse and are skipped. The size
            // code comes from the column label and the SKU from the cell, both trimmed.
            const qint64 sizeNo = name.startsWith(SizeColumnPrefix) ? name.mid(SizeColumnPrefix.size()).toLongLong(&isSize) : 0;
            if (isSize)
                cells.push_back({cellNumber(matrix, row, ColorNoColumn), cellText(matrix, row, ColorCodeColumn), sizeNo,
                                 column.displayLabel().trimmed(), matrix.valueAt(row, c).toString().trimmed()});
        }
    return cells;
}

void stamp(core::DataSet &records, const QDateTime &now)
{
    if (core::Field *editDate = records.findField(EditDateColumn))
        editDate->setValue(core::Value(now));
}

} // namespace

QString TGoodsClass::FormatDefaultSKU(const QString &strGoodsCode, const QString &strColorCode, const QString &strSizeCode)
{
    QString sku = strGoodsCode;
    if (!strColorCode.isEmpty())
        sku += QLatin1Char('-') + strColorCode;
    if (!strSizeCode.isEmpty())
        sku += QLatin1Char('-') + strSizeCode;
    return sku;
}

int TGoodsClass::FormatSKU(int intGoodsNo, const QString &strGoodsCode, core::DataSet &dtsGoodsSKU, const core::DataSet &dtsColorSize,
                           const QDateTime &now)
{
    // Runs first, so the matching below starts from the dataset without its pending updates and a
    // second call does not build on the first.
    dtsGoodsSKU.cancelUpdates();
    const std::vector<MatrixCell> cells = cellsOf(dtsColorSize);
    QSet<QString> wanted;
    for (const MatrixCell &cell : cells) {
        // Key of each colour/size pair the matrix holds, e.g. colour 3 with size 12 gives "3/12";
        // the removal pass below keeps only records whose key is in this set.
        wanted.insert(QStringLiteral("%1/%2").arg(cell.colorNo).arg(cell.sizeNo));
        // An empty cell stands for the default SKU: a record already holding it is left unchanged.
        const QString sku = cell.sku.isEmpty() ? FormatDefaultSKU(strGoodsCode, cell.colorCode, cell.sizeCode) : cell.sku;
        // Locating on both numbers makes the matched record current, so edit() and the field
        // writes below act on it.
        if (dtsGoodsSKU.locate(ColorNoColumn + QLatin1Char(';') + SizeNoColumn, {core::Value(cell.colorNo), core::Value(cell.sizeNo)})) {
            if (dtsGoodsSKU.fieldByName(SkuColumn).asString() == sku)
                continue;
            dtsGoodsSKU.edit();
        } else {
            dtsGoodsSKU.append();
            dtsGoodsSKU.fieldByName(ColorNoColumn).setValue(core::Value(cell.colorNo));
            dtsGoodsSKU.fieldByName(ColorCodeColumn).setValue(core::Value(cell.colorCode));
            dtsGoodsSKU.fieldByName(SizeNoColumn).setValue(core::Value(cell.sizeNo));
            dtsGoodsSKU.fieldByName(SizeCodeColumn).setValue(core::Value(cell.sizeCode));
        }
        dtsGoodsSKU.fieldByName(SkuColumn).setValue(core::Value(sku));
        // Only records that are written get the EditDate; an unchanged SKU skipped above keeps its
        // old stamp.
        stamp(dtsGoodsSKU, now);
        dtsGoodsSKU.post();
    }
    // Colours or sizes that left the matrix take their SKU records with them.
    for (dtsGoodsSKU.first(); !dtsGoodsSKU.eof();) {
        const QString key = QStringLiteral("%1/%2").arg(dtsGoodsSKU.fieldByName(ColorNoColumn).asLargeInt())
                                .arg(dtsGoodsSKU.fieldByName(SizeNoColumn).asLargeInt());
        if (wanted.contains(key))
            dtsGoodsSKU.next();
        else
            dtsGoodsSKU.remove();
    }
    // Records appended above have no GoodsNo yet; this pass gives them intGoodsNo and leaves
    // records that already name a goods untouched.
    for (dtsGoodsSKU.first(); !dtsGoodsSKU.eof(); dtsGoodsSKU.next()) {
        core::Field &goods = dtsGoodsSKU.fieldByName(GoodsNoColumn);
        if (!goods.isNull())
            continue;
        dtsGoodsSKU.edit();
        goods.setValue(core::Value(qint64(intGoodsNo)));
        stamp(dtsGoodsSKU, now);
        dtsGoodsSKU.post();
    }
    // The count of matrix cells, empty ones included, not the number of records changed.
    return int(cells.size());
}

bool TClientGoodsClass::IsSKUExistInThisGoods(const core::DataSet &dtsGoodsSKU, SkuClash &clash)
{
    QHash<QString, int> seen;   // lower-case SKU -> its first row
    for (int row = 0; row < dtsGoodsSKU.recordCount(); ++row) {
        const QString sku = cellText(dtsGoodsSKU, row, SkuColumn);
        // Lower-casing the key makes "ab-1" and "AB-1" the same SKU; the first record whose SKU
        // was already seen ends the scan.
        const auto first = seen.constFind(sku.toLower());
        if (first == seen.constEnd()) {
            seen.insert(sku.toLower(), row);
            continue;
        }
        // The clash holds the colour and size of the first record with that SKU and of this one,
        // plus this record's text as written.
        clash = {cellNumber(dtsGoodsSKU, *first, ColorNoColumn), cellNumber(dtsGoodsSKU, *first, SizeNoColumn),
                 cellNumber(dtsGoodsSKU, row, ColorNoColumn), cellNumber(dtsGoodsSKU, row, SizeNoColumn), sku};
        return true;
    }
    return false;
}

} // namespace masterdata

#pragma once
// The SKU rules of goods: a goods' SKU texts as its colour/size matrix shows them, written back into its SKU
// records (kept, added, deleted with their colour or size), the default SKU, and the duplicate check.
#include "core/DataSet.h"

#include <QDateTime>

namespace masterdata {

// Matrix columns: ColorNo, ColorCode, ColorName, then one text column per size named "SizeNo" + its number,
// labelled with the size code.
inline const QString SizeColumnPrefix = QStringLiteral("SizeNo");

class TGoodsClass final {
public:
    // Goods code, then "-" + colour code and "-" + size code where they are not empty.
    static QString FormatDefaultSKU(const QString &strGoodsCode, const QString &strColorCode, const QString &strSizeCode);
    // Writes the matrix into the SKU records: a cell's text (an empty cell: the default SKU) into the record
    // of its colour and size where it differs (added when missing), records whose colour or size left the
    // matrix deleted; then records without a goods get the goods number. Changed records are stamped `now`.
    // The number of records the matrix asks for.
    static int FormatSKU(int intGoodsNo, const QString &strGoodsCode, core::DataSet &dtsGoodsSKU, const core::DataSet &dtsColorSize,
                         const QDateTime &now);
};

// Two SKU records of one goods with the same SKU text (case-insensitive).
struct SkuClash {
    qint64 colorNo1 = 0, sizeNo1 = 0, colorNo2 = 0, sizeNo2 = 0;
    QString sku;
};

class TClientGoodsClass final {
public:
    // True (and the clash filled) when a SKU text occurs twice among the records, letter case aside.
    static bool IsSKUExistInThisGoods(const core::DataSet &dtsGoodsSKU, SkuClash &clash);
};

} // namespace masterdata

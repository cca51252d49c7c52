// A goods' SKU records deleted through the SKU module: refused while a document line names the goods,
// colour and size, carried out otherwise. On every backend, in the demo account set.
#include "DocumentKit.h"

#include "core/Packet.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

constexpr int GoodsSkuModule = 11007;

class GoodsSkuDeletion : public DocumentTest {
protected:
    // Deletes the SKU records of the goods and colour through ApplyUpdatesAndBackupDeleted; the hint answered.
    int deleteColour(qint64 goodsNo, qint64 colorNo)
    {
        auto rows = clerk->session.tableData(GoodsSkuModule, QStringLiteral("a.GoodsNo=%1 and a.ColorNo=%2").arg(goodsNo).arg(colorNo));
        EXPECT_GT(rows->recordCount(), 0);
        while (!rows->isEmpty()) {
            rows->first();
            rows->remove();
        }
        return clerk->call(QStringLiteral("ApplyUpdatesAndBackupDeleted"),
                           {WireValue::int32(GoodsSkuModule), WireValue::packet(core::wrapPacket(rows->deltaPacket()))})
            .result.toInt32();
    }
    int skuCount(qint64 goodsNo, qint64 colorNo)
    {
        return clerk->session.tableData(GoodsSkuModule, QStringLiteral("a.GoodsNo=%1 and a.ColorNo=%2").arg(goodsNo).arg(colorNo))->recordCount();
    }
};

TEST_P(GoodsSkuDeletion, AColourADocumentUsesKeepsItsSkusAndAnUnusedOneLosesThem)
{
    ASSERT_EQ(clerk->save(PurchaseReceipt, 101, {{QStringLiteral("WarehouseNo"), core::Value(qint64(1))}, {QStringLiteral("SupplierNo"), core::Value(qint64(1))}},
                          {{{QStringLiteral("GoodsNo"), core::Value(qint64(1))}, {QStringLiteral("ColorNo"), core::Value(qint64(1))},
                            {QStringLiteral("SizeNo"), core::Value(qint64(1))}, {QStringLiteral("Quantity"), core::Value(2.0)}}}),
              0);
    const int used = skuCount(1, 1);
    ASSERT_GT(used, 0);
    EXPECT_EQ(deleteColour(1, 1), hintNo(QStringLiteral("SaveHint_UseByAnotherRecord")));
    EXPECT_EQ(skuCount(1, 1), used);   // nothing of the delta was applied

    // Another colour of the same goods that no document names.
    auto colours = clerk->session.tableData(GoodsSkuModule, QStringLiteral("a.GoodsNo=1 and a.ColorNo<>1"));
    ASSERT_GT(colours->recordCount(), 0);
    colours->first();
    const qint64 unused = colours->fieldByName(QStringLiteral("ColorNo")).asLargeInt();
    EXPECT_EQ(deleteColour(1, unused), 0);
    EXPECT_EQ(skuCount(1, unused), 0);
}

YC_INSTANTIATE_BACKENDS(GoodsSkuDeletion);

} // namespace

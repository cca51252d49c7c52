// Auditing documents through the protocol: what moves, what is refused (and that a refusal changes
// nothing), bad input, money, customer figures and parent follow-up, on every backend.
#include "DocumentKit.h"

#include "rpc/MethodCatalogue.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

core::Value v(qint64 n) { return core::Value(n); }
core::Value v(double d) { return core::Value(d); }
core::Value v(const char *s) { return core::Value(QString::fromUtf8(s)); }

Values goods(qint64 g, qint64 c, qint64 s, double quantity, Values more = {})
{
    Values line{{QStringLiteral("GoodsNo"), v(g)}, {QStringLiteral("ColorNo"), v(c)}, {QStringLiteral("SizeNo"), v(s)},
                {QStringLiteral("Quantity"), v(quantity)}};
    line.insert(line.end(), more.begin(), more.end());
    return line;
}

Values head(std::initializer_list<std::pair<const char *, core::Value>> values)
{
    Values out;
    for (const auto &[name, value] : values)
        out.emplace_back(QString::fromLatin1(name), value);
    return out;
}

class Posting : public DocumentTest {
protected:
    QString cell(const QString &sql)
    {
        const auto rows = accountSet->select(sql);
        return rows.rows.empty() ? QStringLiteral("<none>") : QString::number(rows.rows[0][0].toDouble(), 'f', 2);
    }
    QString stock(int w, int g, int c, int s)
    {
        return cell(QStringLiteral("SELECT \"Quantity\" FROM \"Inventory\" WHERE \"WarehouseNo\" = %1 AND \"GoodsNo\" = %2 AND \"ColorNo\" = %3 AND \"SizeNo\" = %4")
                        .arg(w).arg(g).arg(c).arg(s));
    }
};

TEST_P(Posting, AuditMovesStockExactlyAndUnauditTakesItBack)
{
    ASSERT_EQ(clerk->save(PurchaseReceipt, 101, head({{"WarehouseNo", v(qint64(1))}, {"SupplierNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 10, {{QStringLiteral("Price"), v(5.0)}, {QStringLiteral("Amount"), v(50.0)},
                                               {QStringLiteral("StorageLocationCodeQuantity"), v("A-01-01:6,A-01-02:4")}}),
                           goods(1, 1, 2, 3, {{QStringLiteral("ProductionDate"), v("2026-01-05")}}),
                           goods(1, 1, 3, 1, {{QStringLiteral("UniqueCode"), v("U-0001")}})}),
              0);
    EXPECT_EQ(clerk->audit(PurchaseReceipt, 101).hint, 0);
    EXPECT_EQ(stock(1, 1, 1, 1), "10.00");
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"Inventory\" WHERE \"GoodsNo\" = 1 AND \"SizeNo\" = 1"), "50.00");
    EXPECT_EQ(cell("SELECT \"Quantity\" FROM \"InventoryStorageLocation\" WHERE \"StorageLocationCode\" = 'A-01-02'"), "4.00");
    EXPECT_EQ(cell("SELECT \"Quantity\" FROM \"InventoryProductionDate\" WHERE \"SizeNo\" = 2"), "3.00");
    EXPECT_EQ(cell("SELECT \"InWarehouseFlag\" FROM \"GoodsUniqueCode\" WHERE \"UniqueCode\" = 'U-0001'"), "1.00");

    // more than is in stock: refused with the line, nothing written
    ASSERT_EQ(clerk->save(SalesDelivery, 201, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}), {goods(1, 1, 1, 12)}), 0);
    ASSERT_EQ(clerk->save(SalesDelivery, 202, head({{"WarehouseNo", v(qint64(1))}, {"CustomerNo", v(qint64(1))}}),
                          {goods(1, 1, 1, 4, {{QStringLiteral("StorageLocationCodeQuantity"), v("A-01-01:4")}})}),
              0);
    const auto received = picture(*accountSet);
    const auto short12 = clerk->audit(SalesDelivery, 201);
    EXPECT_EQ(short12.hint, hintNo("NoEnoughInventory"));
    EXPECT_EQ(short12.keyFieldValue, QStringLiteral("SKU【T001-RED-S】"));
    EXPECT_EQ(picture(*accountSet), received);

    // four leave at the moving average
    EXPECT_EQ(clerk->audit(SalesDelivery, 202).hint, 0);
    EXPECT_EQ(stock(1, 1, 1, 1), "6.00");
    EXPECT_EQ(cell("SELECT \"Amount\" FROM \"Inventory\" WHERE \"GoodsNo\" = 1 AND \"SizeNo\" = 1"), "30.00");
    const auto delivered = picture(*accountSet);

    // the receipt cannot go back while the delivery depends on it: the delivery is named
    const auto blocked = clerk->audit(PurchaseReceipt, 101, false);
    EXPECT_EQ(blocked.hint, hintNo("OrderHint_UsedByAnotherOrder"));
    EXPECT_EQ(blocked.useModuleNo, int(SalesDelivery));
    EXPECT_EQ(blocked.keyFieldValue, QStringLiteral("202"));
    EXPECT_EQ(picture(*accountSet), delivered);

    // twice the same way is refused and changes nothing
    EXPECT_EQ(clerk->audit(SalesDelivery, 202).hint, hintNo("OrderHint_AlreadyAudited"));
    EXPECT_EQ(clerk->audit(SalesDelivery, 201, false).hint, hintNo("OrderHint_NotAudited"));
    EXPECT_EQ(picture(*accountSet), delivered);

    EXPECT_EQ(clerk->audit(SalesDelivery, 202, false).hint, 0);
    EXPECT_EQ(picture(*accountSet), received);
    EXPECT_EQ(clerk->audit(PurchaseReceipt, 101, false).hint, 0);
    for (const char *table : {"Inventory", "InventoryStorageLocation", "InventoryProductionDate"})
        EXPECT_EQ(cell(QStringLiteral("SELECT SUM(ABS(\"Quantity\")) FROM \"%1\"").arg(QString::fromLatin1(table))), "0.00") << table;
    EXPECT_EQ(cell("SELECT SUM(ABS(\"Amount\")) FROM \"Inventory\""), "0.00");
    // the unique code stays registered, out of stock
    EXPECT_EQ(picture(*accountSet).at(QStringLiteral("GoodsUniqueCode")), QStringLiteral("U-0001 1.0000 0.0000"));
}

YC_INSTANTIATE_BACKENDS(Posting);

} // namespace

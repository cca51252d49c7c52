// Documents sent between two demo account sets: the buyer's purchase plan arrives at the seller as a customer
// order, mapped through the seller's tables; only a seller that linked the buyer takes it; sending twice
// gives one document; on every backend.
#include "DocumentKit.h"

#include <gtest/gtest.h>

using rpc::WireValue;
using namespace doc;

namespace {

core::Value v(qint64 n) { return core::Value(n); }
core::Value v(double d) { return core::Value(d); }

Values goodsLine(qint64 goods, qint64 color, qint64 size, double quantity, double amount)
{
    return {{QStringLiteral("GoodsNo"), v(goods)}, {QStringLiteral("ColorNo"), v(color)}, {QStringLiteral("SizeNo"), v(size)},
            {QStringLiteral("Quantity"), v(quantity)}, {QStringLiteral("Amount"), v(amount)}};
}

class SupplyChain : public DocumentTest {
protected:
    static inline const QString SellerName = QStringLiteral("seller_test");

    void SetUp() override
    {
        DocumentTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        rpc::Client admin = server->client();
        ASSERT_EQ(admin.call(QStringLiteral("ServerCreateUserDatabase3"),
                             {WireValue::string(QStringLiteral("root-pw")), WireValue::string(SellerName), WireValue::string(QStringLiteral("pw")),
                              WireValue::string({}), WireValue::string({})})
                      .result.toString(),
                  QString());
        auto record = store->system().accountSetByName(SellerName);
        ASSERT_TRUE(record);
        seller = store->accountSet(*record);
        // the buyer names the seller's account set on its supplier; the seller links the buyer as customer 1 and
        // maps the buyer's T001 red S to its own goods 2, colour 2, size 3
        accountSet->execute(QStringLiteral("UPDATE \"Supplier\" SET \"UserDatabaseName\" = 'seller_test' WHERE \"SupplierNo\" = 1"));
        linkBuyer(QStringLiteral("demo_test"));
        seller->execute(QStringLiteral("INSERT INTO \"CustomerGoodsMapping\" (\"CustomerNo\", \"GoodsNo\", \"CustomerGoodsMappingCode\", "
                                       "\"CustomerGoodsMappingName\") VALUES (1, 2, 'T001', 'x')"));
        seller->execute(QStringLiteral("INSERT INTO \"CustomerColorMapping\" (\"CustomerNo\", \"ColorNo\", \"CustomerColorMappingName\") VALUES (1, 2, '红色')"));
        seller->execute(QStringLiteral("INSERT INTO \"CustomerSizeMapping\" (\"CustomerNo\", \"SizeNo\", \"CustomerSizeMappingName\") VALUES (1, 3, 'S')"));
    }
    void TearDown() override
    {
        seller.reset();
        DocumentTest::TearDown();
    }

    void linkBuyer(const QString &accountSetName)
    {
        seller->execute(QStringLiteral("UPDATE \"Customer\" SET \"UserDatabaseName\" = '%1' WHERE \"CustomerNo\" = 1").arg(accountSetName));
    }
    // An audited purchase plan of the buyer to supplier 1: a mapped line and one the seller has no mapping for.
    void auditedPlan(qint64 orderNo)
    {
        ASSERT_EQ(clerk->save(PurchasePlan, orderNo, {{QStringLiteral("SupplierNo"), v(qint64(1))}},
                              {goodsLine(1, 1, 1, 5, 50), goodsLine(2, 2, 2, 3, 36)}),
                  0);
        ASSERT_EQ(clerk->audit(PurchasePlan, orderNo).hint, 0);
    }
    QString send(qint64 orderNo) { return clerk->errorOf(QStringLiteral("InterfaceSupplyChain_SaveForeignOrder"), {WireValue::int32(PurchasePlan), WireValue::int64(orderNo)}); }
    QStringList rows(const QString &sql)
    {
        QStringList out;
        for (const auto &row : seller->select(sql).rows) {
            QStringList cells;
            for (const auto &cell : row)
                cells << (cell.isNull() ? QStringLiteral("-") : cell.toString());
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
    QStringList copies()
    {
        return rows(QStringLiteral("SELECT \"OrderNo\", \"CustomerNo\", \"ForeignUserDatabaseName\", \"ForeignOrderNo\", \"ForeignAuditFlag\" "
                                   "FROM \"CustomerPurchasePlanOrder\" ORDER BY \"OrderNo\""));
    }

    std::unique_ptr<appserver::store::AccountSetStore> seller;
};

TEST_P(SupplyChain, APurchasePlanArrivesAsACustomerOrderWithMappedAndForeignLinesOnce)
{
    auditedPlan(1);
    ASSERT_EQ(send(1), QString());
    ASSERT_EQ(copies(), QStringList{QStringLiteral("1 1 demo_test 1 1")});
    const QString lines = QStringLiteral("SELECT \"SerialNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\", \"Amount\", \"ForeignGoodsCode\", "
                                         "\"ForeignColorName\", \"ForeignSizeName\" FROM \"CustomerPurchasePlanOrderDetail\" ORDER BY \"SerialNo\"");
    const QStringList arrived = rows(lines);
    ASSERT_EQ(arrived.size(), 2);
    // mapped to the seller's own goods, colour and size; the unmapped line keeps only the buyer's names
    EXPECT_TRUE(arrived[0].startsWith(QStringLiteral("1 2 2 3 5"))) << arrived[0].toStdString();
    EXPECT_TRUE(arrived[0].endsWith(QStringLiteral("T001 红色 S"))) << arrived[0].toStdString();
    EXPECT_TRUE(arrived[1].startsWith(QStringLiteral("2 - - - 3"))) << arrived[1].toStdString();
    EXPECT_TRUE(arrived[1].endsWith(QStringLiteral("J001 黑色 M"))) << arrived[1].toStdString();

    // sent again (after an unaudit and audit at the buyer): still one document, updated
    ASSERT_EQ(clerk->audit(PurchasePlan, 1, false).hint, 0);
    ASSERT_EQ(send(1), QString());
    EXPECT_EQ(copies(), QStringList{QStringLiteral("1 1 demo_test 1 0")});
    ASSERT_EQ(clerk->audit(PurchasePlan, 1).hint, 0);
    ASSERT_EQ(send(1), QString());
    EXPECT_EQ(copies(), QStringList{QStringLiteral("1 1 demo_test 1 1")});
    EXPECT_EQ(rows(lines), arrived);
}

// A goods without colours and sizes: its colour and size 0 travel without names and arrive as the seller's own
// goods' 0/0 SKU once the goods is mapped; unmapped, they stay undecided with the goods.
TEST_P(SupplyChain, ALineWithoutColourAndSizeArrivesAsTheGoodsOwnSku)
{
    seller->execute(QStringLiteral("INSERT INTO \"GoodsSKU\" (\"GoodsNo\", \"ColorNo\", \"SizeNo\", \"SKU\") VALUES (7, 0, 0, 'S-A001')"));
    seller->execute(QStringLiteral("INSERT INTO \"CustomerGoodsMapping\" (\"CustomerNo\", \"GoodsNo\", \"CustomerGoodsMappingCode\", "
                                   "\"CustomerGoodsMappingName\") VALUES (1, 7, 'A001', 'x')"));
    ASSERT_EQ(clerk->save(PurchasePlan, 5, {{QStringLiteral("SupplierNo"), v(qint64(1))}}, {goodsLine(3, 0, 0, 4, 40)}), 0);
    ASSERT_EQ(clerk->audit(PurchasePlan, 5).hint, 0);
    ASSERT_EQ(send(5), QString());
    const QString lines = QStringLiteral("SELECT \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\", \"ForeignGoodsCode\", \"ForeignColorName\", "
                                         "\"ForeignSizeName\" FROM \"CustomerPurchasePlanOrderDetail\"");
    const QStringList mapped = rows(lines);
    ASSERT_EQ(mapped.size(), 1);
    EXPECT_TRUE(mapped[0].startsWith(QStringLiteral("7 0 0 4"))) << mapped[0].toStdString();
    EXPECT_TRUE(mapped[0].endsWith(QStringLiteral("A001  "))) << mapped[0].toStdString();

    seller->execute(QStringLiteral("DELETE FROM \"CustomerGoodsMapping\" WHERE \"GoodsNo\" = 7"));
    ASSERT_EQ(clerk->audit(PurchasePlan, 5, false).hint, 0);
    ASSERT_EQ(clerk->audit(PurchasePlan, 5).hint, 0);
    ASSERT_EQ(send(5), QString());
    const QStringList unmapped = rows(lines);
    ASSERT_EQ(unmapped.size(), 1);
    EXPECT_TRUE(unmapped[0].startsWith(QStringLiteral("- - - 4"))) << unmapped[0].toStdString();
}

TEST_P(SupplyChain, ASellerThatHasNotLinkedTheBuyerTakesNothing)
{
    auditedPlan(1);
    ASSERT_EQ(send(1), QString());
    // the seller unlinks the buyer (or links another account set): neither a new document nor an update lands
    for (const QString &link : {QString(), QStringLiteral("other_test")}) {
        linkBuyer(link);
        auditedPlan(link.isEmpty() ? 2 : 3);
        ASSERT_EQ(clerk->audit(PurchasePlan, 1, false).hint, 0);
        const auto buyerBefore = picture(*accountSet);
        EXPECT_TRUE(send(link.isEmpty() ? 2 : 3).contains(QStringLiteral("has not linked"))) << link.toStdString();
        EXPECT_TRUE(send(1).contains(QStringLiteral("has not linked")));
        EXPECT_EQ(copies(), QStringList{QStringLiteral("1 1 demo_test 1 1")});
        EXPECT_EQ(picture(*accountSet), buyerBefore);
        ASSERT_EQ(clerk->audit(PurchasePlan, 1).hint, 0);
    }
}

TEST_P(SupplyChain, BadSendsAreRefused)
{
    // a document never audited, a module that sends nothing, a partner without an account set
    ASSERT_EQ(clerk->save(PurchasePlan, 4, {{QStringLiteral("SupplierNo"), v(qint64(1))}}, {goodsLine(1, 1, 1, 1, 10)}), 0);
    EXPECT_TRUE(send(4).contains(QStringLiteral("only an audited document")));
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("InterfaceSupplyChain_SaveForeignOrder"), {WireValue::int32(SalesDelivery + 1), WireValue::int64(4)})
                    .contains(QStringLiteral("EBadRequest")));
    ASSERT_EQ(clerk->save(PurchasePlan, 5, {{QStringLiteral("SupplierNo"), v(qint64(2))}}, {goodsLine(1, 1, 1, 1, 10)}), 0);
    ASSERT_EQ(clerk->audit(PurchasePlan, 5).hint, 0);
    EXPECT_TRUE(send(5).contains(QStringLiteral("请邀请对方注册账套"))) << send(5).toStdString();
    // a partner's account set that does not exist
    accountSet->execute(QStringLiteral("UPDATE \"Supplier\" SET \"UserDatabaseName\" = 'nosuch_test' WHERE \"SupplierNo\" = 2"));
    EXPECT_TRUE(send(5).contains(QStringLiteral("does not exist")));
    EXPECT_TRUE(copies().isEmpty());

    // the seller's own session cannot send the buyer's document: it reads its own account set only
    Clerk sellerClerk(*server, SellerName);
    EXPECT_TRUE(sellerClerk.errorOf(QStringLiteral("InterfaceSupplyChain_SaveForeignOrder"), {WireValue::int32(PurchasePlan), WireValue::int64(5)})
                    .contains(QStringLiteral("there is no order 5")));
}

YC_INSTANTIATE_BACKENDS(SupplyChain);

} // namespace

// Reports over documents posted by auditing, on the demo account set and every backend: grouping by a key and
// by a looked-up name, report modules that read empty on a fresh account set, refused search conditions.
#include "BaseDataFixture.h"
#include "DocumentKit.h"

#include <gtest/gtest.h>

#include <map>

using rpc::WireValue;
using namespace doc;

namespace {

// The two overloads make a bare int argument ambiguous, which is why call sites cast to qint64 to
// get an integer Value.
core::Value v(qint64 n) { return core::Value(n); }
core::Value v(double d) { return core::Value(d); }

// Amount is derived as quantity × price. For example, goodsLine(1, 1, 2, 4, 5.5) carries Amount
// 22.
Values goodsLine(qint64 goods, qint64 color, qint64 size, double quantity, double price)
{
    return {{QStringLiteral("GoodsNo"), v(goods)}, {QStringLiteral("ColorNo"), v(color)}, {QStringLiteral("SizeNo"), v(size)},
            {QStringLiteral("Quantity"), v(quantity)}, {QStringLiteral("Price"), v(price)}, {QStringLiteral("Amount"), v(quantity * price)}};
}

struct Figures {
    double quantity = 0;
    double amount = 0;
};

class Reports : public DocumentTest {
protected:
    // Looks up the report module's number by its seed code and sends the condition and group-by
    // text unchanged. An empty condition or grouping gives the plain rows. The reply is unpacked
    // into a DataSet that the caller owns.
    std::unique_ptr<core::DataSet> report(const char *code, const QString &condition = {}, const QString &groupBy = {})
    {
        const rpc::CallResult r = clerk->call(QStringLiteral("InterfaceGetModuleSqlData"),
                                              {WireValue::int32(seedModuleNo(QString::fromLatin1(code))), WireValue::int32(1),
                                               WireValue::string(condition), WireValue::string(groupBy)});
        return ServerSession::unpack(r.result);
    }

    // Per value of `column`: the summed quantity and amount of the rows.
    static std::map<QString, Figures> byColumn(core::DataSet &rows, const QString &column)
    {
        std::map<QString, Figures> figures;
        for (rows.first(); !rows.eof(); rows.next()) {
            Figures &f = figures[rows.fieldByName(column).asString()];
            f.quantity += rows.fieldByName(QStringLiteral("Quantity")).value().toDouble();
            f.amount += rows.fieldByName(QStringLiteral("Amount")).value().toDouble();
        }
        return figures;
    }

    // Two audited purchase receipts and one left unaudited (the report lists every saved document).
    void postReceipts()
    {
        ASSERT_EQ(clerk->save(PurchaseReceipt, 501, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(3))}},
                              {goodsLine(1, 1, 1, 10, 5), goodsLine(1, 1, 2, 4, 5.5), goodsLine(2, 2, 1, 3, 80)}),
                  0);
        ASSERT_EQ(clerk->save(PurchaseReceipt, 502, {{QStringLiteral("WarehouseNo"), v(qint64(2))}, {QStringLiteral("SupplierNo"), v(qint64(2))}},
                              {goodsLine(3, 0, 0, 7, 12.25), goodsLine(1, 2, 1, 2, 6)}),
                  0);
        ASSERT_EQ(clerk->audit(PurchaseReceipt, 501).hint, 0);
        ASSERT_EQ(clerk->audit(PurchaseReceipt, 502).hint, 0);
    }
};

TEST_P(Reports, GroupingByALookedUpNameGivesTheGroupsAndTotalsOfItsKey)
{
    postReceipts();
    // Summed by hand from the lines above.
    const std::map<QString, Figures> byGoods = {{QStringLiteral("1"), {16, 50 + 22 + 12}}, {QStringLiteral("2"), {3, 240}}, {QStringLiteral("3"), {7, 85.75}}};
    const std::map<QString, QString> names = {{QStringLiteral("1"), QStringLiteral("纯棉T恤")}, {QStringLiteral("2"), QStringLiteral("直筒牛仔裤")},
                                              {QStringLiteral("3"), QStringLiteral("羊毛围巾")}};

    auto plain = report("frmReportPurchaseOrder");
    EXPECT_EQ(plain->recordCount(), 5);
    // Every grouping, whether by key, name or both, must give the same three groups, and each
    // grouped row must still carry GoodsNo to key the totals.
    for (const QString groupBy : {QStringLiteral("GoodsNo"), QStringLiteral("GoodsName"), QStringLiteral("GoodsCode,GoodsName"),
                                  QStringLiteral("GoodsNo,GoodsName")}) {
        SCOPED_TRACE(groupBy.toStdString());
        auto grouped = report("frmReportPurchaseOrder", {}, groupBy);
        ASSERT_EQ(grouped->recordCount(), 3);
        const auto figures = byColumn(*grouped, QStringLiteral("GoodsNo"));
        for (const auto &[goods, expected] : byGoods) {
            ASSERT_TRUE(figures.count(goods)) << goods.toStdString();
            EXPECT_DOUBLE_EQ(figures.at(goods).quantity, expected.quantity) << goods.toStdString();
            EXPECT_DOUBLE_EQ(figures.at(goods).amount, expected.amount) << goods.toStdString();
        }
        // The loop only runs when the grouped result has a GoodsName column, and then checks each
        // name against its goods number.
        for (grouped->first(); !grouped->eof() && grouped->findField(QStringLiteral("GoodsName")); grouped->next())
            EXPECT_EQ(grouped->fieldByName(QStringLiteral("GoodsName")).asString(), names.at(grouped->fieldByName(QStringLiteral("GoodsNo")).asString()));
    }
    // A supplier's name groups like its key, and the plain rows carry the names too.
    auto bySupplier = byColumn(*report("frmReportPurchaseOrder", {}, QStringLiteral("SupplierName")), QStringLiteral("SupplierName"));
    EXPECT_EQ(bySupplier.size(), 2u);
    EXPECT_DOUBLE_EQ(bySupplier[QStringLiteral("广州成衣批发")].amount, 50 + 22 + 240);
    EXPECT_DOUBLE_EQ(bySupplier[QStringLiteral("义乌辅料商行")].quantity, 9);
    EXPECT_EQ(byColumn(*plain, QStringLiteral("GoodsName")).size(), 3u);
    // A search on the report's alias with a grouping by name.
    auto searched = report("frmReportPurchaseOrder", QStringLiteral("a.WarehouseNo = 2"), QStringLiteral("GoodsName"));
    EXPECT_EQ(byColumn(*searched, QStringLiteral("GoodsName")).size(), 2u);
}

TEST_P(Reports, EveryReportOfTheSixAndTheOperationLogReadsOnAFreshAccountSet)
{
    const char *reports[] = {"frmReportMaterialInOutOrder", "frmReportSupplierSaleMaterialOrder", "frmReportPurchaseMaterialOrder",
                             "frmReportUnfinishedAllocateOutOrder", "frmReportAllocateOrder",
                             "frmReportInventoryChangeAndAllocationSuggestion", "frmOperationLog", "frmMrpOperationResult"};
    // Each of the eight codes must return zero rows on an untouched account set. Any server log
    // line containing "lacks" fails the test.
    for (const char *code : reports)
        EXPECT_EQ(report(code)->recordCount(), 0) << code;
    for (const QString &line : server->logLines())
        EXPECT_FALSE(line.contains(QStringLiteral("lacks"))) << line.toStdString();

    // Documents appear in them once saved, with their looked-up names.
    ASSERT_EQ(clerk->save(MaterialReceipt, 601, {{QStringLiteral("MaterialWarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(1))}},
                          {{{QStringLiteral("MaterialNo"), v(qint64(2))}, {QStringLiteral("Quantity"), v(40.0)}}}),
              0);
    // Receipt 601 is only saved, not audited, yet it must appear with the name looked up from
    // MaterialNo 2.
    auto materials = report("frmReportPurchaseMaterialOrder", {}, QStringLiteral("MaterialName"));
    ASSERT_EQ(materials->recordCount(), 1);
    EXPECT_EQ(materials->fieldByName(QStringLiteral("MaterialName")).asString(), QStringLiteral("拉链"));
    EXPECT_DOUBLE_EQ(materials->fieldByName(QStringLiteral("Quantity")).value().toDouble(), 40);

    ASSERT_EQ(clerk->save(PurchaseReceipt, 602, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("SupplierNo"), v(qint64(3))}},
                          {goodsLine(1, 1, 1, 5, 5)}),
              0);
    ASSERT_EQ(clerk->audit(PurchaseReceipt, 602).hint, 0);
    // Transfer 603 is audited but has no matching inbound document, so it is the one unfinished
    // transfer. Its InWarehouseName comes from InWarehouseNo 2.
    ASSERT_EQ(clerk->save(TransferOut, 603, {{QStringLiteral("WarehouseNo"), v(qint64(1))}, {QStringLiteral("InWarehouseNo"), v(qint64(2))}},
                          {{{QStringLiteral("GoodsNo"), v(qint64(1))}, {QStringLiteral("ColorNo"), v(qint64(1))}, {QStringLiteral("SizeNo"), v(qint64(1))},
                            {QStringLiteral("Quantity"), v(2.0)}}}),
              0);
    ASSERT_EQ(clerk->audit(TransferOut, 603).hint, 0);
    auto unfinished = report("frmReportUnfinishedAllocateOutOrder");
    ASSERT_EQ(unfinished->recordCount(), 1);
    EXPECT_EQ(unfinished->fieldByName(QStringLiteral("OrderNo")).asString(), QStringLiteral("603"));
    EXPECT_EQ(unfinished->fieldByName(QStringLiteral("InWarehouseName")).asString(), QStringLiteral("城东门店"));
    EXPECT_EQ(report("frmReportAllocateOrder", {}, QStringLiteral("GoodsName"))->recordCount(), 1);

    // A return value of 0 means the entry was written, and it must then be the only row of the
    // operation log report.
    ASSERT_EQ(clerk->call(QStringLiteral("ServerSaveOperationLog"), {WireValue::int32(PurchaseReceipt), WireValue::int32(1), WireValue::string(QStringLiteral("opened"))})
                  .result.toInt32(),
              0);
    auto log = report("frmOperationLog");
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(log->fieldByName(QStringLiteral("OperationContent")).asString(), QStringLiteral("opened"));
}

// Each refused condition must come back as an EBadRequest error whose text contains the given
// message. The third case joins a second statement with a semicolon.
TEST_P(Reports, ARefusedSearchConditionAnswersTheParsersMessage)
{
    const struct {
        const char *condition;
        const char *message;
    } cases[] = {
        {"a.Quantity >", "condition refused"},
        {"a.NoSuchColumn = 1", "unknown column 'a.NoSuchColumn'"},
        {"1=1; drop table Goods", "condition refused"},
    };
    for (const auto &c : cases) {
        const QString error = clerk->errorOf(QStringLiteral("InterfaceGetModuleSqlData"),
                                             {WireValue::int32(seedModuleNo(QStringLiteral("frmReportPurchaseOrder"))), WireValue::int32(1),
                                              WireValue::string(QString::fromLatin1(c.condition)), WireValue::string({})});
        EXPECT_TRUE(error.startsWith(QStringLiteral("EBadRequest")) && error.contains(QString::fromLatin1(c.message))) << c.condition << ": " << error.toStdString();
    }
    // An unknown name in the group-by list is refused on its own, with the condition left empty.
    EXPECT_TRUE(clerk->errorOf(QStringLiteral("InterfaceGetModuleSqlData"),
                               {WireValue::int32(seedModuleNo(QStringLiteral("frmReportPurchaseOrder"))), WireValue::int32(1), WireValue::string({}),
                                WireValue::string(QStringLiteral("NoSuchName"))})
                    .contains(QStringLiteral("group-by list refused")));
}

} // namespace

// TEST_P cases run only once instantiated, and this macro supplies the parameter values for the
// Reports fixture.
YC_INSTANTIATE_BACKENDS(Reports);

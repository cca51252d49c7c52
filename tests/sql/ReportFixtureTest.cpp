// Report compositions over the fixture system data, run as the composition step of loading.
#include "../metadata/SystemDataFixture.h"
#include "sql/ReportQuery.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using metadata::TModuleFieldClass;

namespace {

const metadata::ModuleStores &ComposedStores()
{
    static const metadata::ModuleStores *stores = [] {
        auto *built = new metadata::ModuleStores;
        sql::BuildModuleStoresWithReports(*built, metadata::test::fixtureSystemData());
        return built;
    }();
    return *stores;
}

int ReportNo(const char *code)
{
    return ComposedStores().GetModuleNoByCode(QString::fromLatin1(code));
}

QString From(const char *code)
{
    const metadata::TModuleSQLClass *sql = ComposedStores().GetModuleSQLRecord(ReportNo(code), 1);
    return sql != nullptr ? sql->TableName : QString();
}

QStringList Branches(const QString &unionFrom)
{
    return unionFrom.split(QStringLiteral("\r\n union all \r\n"));
}

const TModuleFieldClass *Column(const char *report, const char *name)
{
    return ComposedStores().GetModuleFieldRecord(ReportNo(report), 1, QString::fromLatin1(name));
}

} // namespace

// A report over one module joins its detail table, goods and goods type. Detail columns are read
// through alias b, are read-only, and keep the number of the module they came from.
TEST(ReportFixture, SingleModuleReportJoinsDetailAndGoodsTypes)
{
    EXPECT_EQ(From("frmReportPurchaseOrder"),
              QStringLiteral("PurchaseOrder a\r\n left join PurchaseOrderDetail b on a.OrderNo=b.OrderNo"
                             " \r\n left join Goods  on b.GoodsNo=Goods.GoodsNo"
                             " \r\n left join GoodsType gt on Goods.GoodsTypeNo=gt.GoodsTypeNo"));
    const TModuleFieldClass *quantity = Column("frmReportPurchaseOrder", "Quantity");
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->KeyFieldNameTableAlias, QStringLiteral("b"));
    EXPECT_FALSE(quantity->IsMainTableField);
    EXPECT_TRUE(quantity->ReadOnlyFlag);
    EXPECT_EQ(quantity->SourceModuleNo, ReportNo("frmPurchaseOrder"));
    const TModuleFieldClass *goodsType = Column("frmReportPurchaseOrder", "GoodsTypeName");
    ASSERT_NE(goodsType, nullptr);
    EXPECT_EQ(goodsType->KeyFieldNameTableAlias, QStringLiteral("gt"));
    // In the composed column order, GoodsTypeName sits exactly two serial numbers after GoodsName.
    EXPECT_EQ(goodsType->SerialNo, Column("frmReportPurchaseOrder", "GoodsName")->SerialNo + 2);
    // A single-module report gets date-part columns such as OrderYear. It gets no ModuleName and
    // no statistics columns; the union test below shows those appear on reports built from several
    // modules.
    EXPECT_NE(Column("frmReportPurchaseOrder", "OrderYear"), nullptr);
    EXPECT_EQ(Column("frmReportPurchaseOrder", "ModuleName"), nullptr);
    EXPECT_EQ(Column("frmReportPurchaseOrder", "StatisticsQuantity"), nullptr);
}

TEST(ReportFixture, UnfinishedParentPickerCondition)
{
    const metadata::TModuleSQLClass *sql = ComposedStores().GetModuleSQLRecord(ReportNo("frmReportPurchaseOrderUnfinished"), 1);
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->SQLCondition,
              QStringLiteral("a.AuditFlag=1 and IsNull(a.QuantityAbandonFinishFlag,0)=0 and IsNull(b.DetailQuantityFinishFlag,0)=0"));
    // The picker report still carries the fixed condition on both master and detail flags.
    EXPECT_EQ(Column("frmReportPurchaseOrderUnfinished", "OrderYear"), nullptr);   // no date parts in pickers
}

// A report whose definition is already in the stored data keeps its own FROM text and gets none of
// the columns a composed union would add.
TEST(ReportFixture, StoredDefinitionWins)
{
    EXPECT_EQ(From("frmReportStored"), QStringLiteral("StoredReport"));
    EXPECT_EQ(Column("frmReportStored", "ModuleName"), nullptr);
}

TEST(ReportFixture, ReportOfTwoModulesIsAUnionWithStatistics)
{
    // Receipts (inventory in) and their returns (inventory out) both name the receipt report.
    const QString from = From("frmReportPurchaseReceipt");
    // The union is wrapped in an opening parenthesis so the outer query can alias it, and each
    // branch starts with its module number as a literal ModuleNo column.
    ASSERT_TRUE(from.startsWith(QStringLiteral("(\r\nselect 10011 as ModuleNo,")));
    const QStringList branches = Branches(from);
    ASSERT_EQ(branches.size(), 2);
    EXPECT_TRUE(branches[1].startsWith(QStringLiteral("select 10012 as ModuleNo,")));
    // The statistics columns take their signs from each module's direction. Receipts keep Quantity
    // positive and negate Amount, while returns do the opposite.
    EXPECT_TRUE(branches[0].contains(QStringLiteral(",b.Quantity as StatisticsQuantity,")));
    EXPECT_TRUE(branches[0].contains(QStringLiteral(",-b.Amount as StatisticsAmount,")));
    EXPECT_TRUE(branches[1].contains(QStringLiteral(",-b.Quantity as StatisticsQuantity,")));
    EXPECT_TRUE(branches[1].contains(QStringLiteral(",b.Amount as StatisticsAmount,")));
    EXPECT_TRUE(branches[0].contains(QStringLiteral(" from  PurchaseReceipt a\r\n inner join PurchaseReceiptDetail b on a.OrderNo=b.OrderNo\r\n")));
    // Only the last branch carries the closing ") a" and the nonzero-quantity filter, so the first
    // branch ends right after its where clause.
    EXPECT_TRUE(branches[0].endsWith(QStringLiteral("\r\n where a.EditDate is not null ")));
    EXPECT_TRUE(branches[1].contains(QStringLiteral("\r\n where a.EditDate is not null  and Quantity<>0\r\n) a")));
    // Looked-up columns are read through joins of their modules to the union.
    EXPECT_TRUE(from.contains(QStringLiteral(") a \r\n left join Warehouse  on a.WarehouseNo=Warehouse.WarehouseNo")));

    // Both branches select the same number of columns.
    const auto columnCount = [](const QString &branch) { return branch.left(branch.indexOf(QStringLiteral(" from "))).count(QLatin1Char(',')); };
    // The lambda counts commas before the first " from ". Commas inside expressions count too, so
    // it compares branch shapes rather than exact column totals. A mismatch would make the union
    // invalid.
    EXPECT_EQ(columnCount(branches[0]), columnCount(branches[1]));

    // Columns that only the union supplies are read from the outer alias a and have no source
    // expression. A looked-up column such as WarehouseName keeps its source field name.
    for (const char *name : {"ModuleName", "StatisticsQuantity", "StatisticsAmount", "OrderMonth"}) {
        const TModuleFieldClass *column = Column("frmReportPurchaseReceipt", name);
        ASSERT_NE(column, nullptr) << name;
        EXPECT_EQ(column->KeyFieldNameTableAlias, QStringLiteral("a")) << name;
        EXPECT_TRUE(column->OriFieldName.isEmpty()) << name;
    }
    EXPECT_EQ(Column("frmReportPurchaseReceipt", "WarehouseName")->OriFieldName, QStringLiteral("WarehouseName"));
}

TEST(ReportFixture, TransferModuleGivesASecondNegatedBranch)
{
    // The transfer module contributes two branches, so three in all.
    const QStringList branches = Branches(From("frmReportPaymentOrder"));
    ASSERT_EQ(branches.size(), 3);   // payment, transfer, transfer into the target account
    // Payment negates the amount, the transfer branch keeps it positive, and the branch for the
    // target account reads ToAccountNo and negates again.
    EXPECT_TRUE(branches[0].contains(QStringLiteral(",b.AccountNo,b.Amount,-b.Amount as StatisticsAccountPaymentAmount,")));
    EXPECT_TRUE(branches[1].contains(QStringLiteral(",b.AccountNo,b.Amount,b.Amount as StatisticsAccountPaymentAmount,")));
    EXPECT_TRUE(branches[2].contains(QStringLiteral(",b.ToAccountNo,b.Amount,-b.Amount as StatisticsAccountPaymentAmount,")));
    // Apart from the account column and the sign, the two branches of the transfer are the same.
    QString mirrored = branches[2];
    // replace works in place and chains, so both substitutions apply to mirrored. The expected
    // value appends ") a" because only the last branch carries the union's closing text.
    mirrored.replace(QStringLiteral("b.ToAccountNo"), QStringLiteral("b.AccountNo")).replace(QStringLiteral("-b.Amount as"), QStringLiteral("b.Amount as"));
    EXPECT_EQ(mirrored, branches[1] + QStringLiteral("\r\n) a"));
}

TEST(ReportFixture, QuantityDifferences)
{
    // The quantity-difference report compares plan quantities (b) with two grouped follow-up
    // sources (c and d). The condition keeps a row when either source differs from the plan.
    const metadata::TModuleSQLClass *sql = ComposedStores().GetModuleSQLRecord(ReportNo("frmReportPurchaseQuantityDifference"), 1);
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->SQLCondition,
              QStringLiteral("(IsNull(b.Quantity,0)<>IsNull(c.Quantity,0) or IsNull(b.Quantity,0)<>IsNull(d.Quantity,0))"));
    // Source c sums supplier sale order lines per parent order and SKU. Only lines with
    // ParentOrderNo>0 are included, and the join is on order number plus all three SKU columns.
    EXPECT_TRUE(sql->TableName.startsWith(
        QStringLiteral("PurchasePlanOrder a\r\n inner join PurchasePlanOrderDetail b on a.OrderNo= b.OrderNo\r\n left  join (\r\n"
                       "  select p0.ParentOrderNo as OrderNo,b.GoodsNo,b.ColorNo,b.SizeNo\r\n"
                       "   ,cast(sum(b.Quantity) as numeric(18, 3)) as Quantity\r\n"
                       "  from SupplierSaleOrder p0\r\n \tleft join SupplierSaleOrderDetail b on p0.OrderNo=b.OrderNo\r\n\r\n"
                       "  where p0.ParentOrderNo>0 \r\n  group by p0.ParentOrderNo,b.GoodsNo,b.ColorNo,b.SizeNo\r\n"
                       " ) c on a.OrderNo=c.OrderNo\r\n   and b.GoodsNo=c.GoodsNo and b.ColorNo=c.ColorNo and b.SizeNo=c.SizeNo\r\n")));

    const TModuleFieldClass *first = Column("frmReportPurchaseQuantityDifference", "QuantityDifference1");
    const TModuleFieldClass *second = Column("frmReportPurchaseQuantityDifference", "QuantityDifference2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A zero difference is null, so it shows as an empty cell.
    EXPECT_EQ(first->OriFieldName, QStringLiteral("cast((case when IsNull(c.Quantity,0)-IsNull(b.Quantity,0)=0 then null "
                                                  "else IsNull(c.Quantity,0)-IsNull(b.Quantity,0) end) as numeric(18, 3))"));
    EXPECT_EQ(second->OriFieldName, QStringLiteral("cast((case when IsNull(d.Quantity,0)-IsNull(c.Quantity,0)=0 then null "
                                                   "else IsNull(d.Quantity,0)-IsNull(c.Quantity,0) end) as numeric(18, 3))"));
    // Captions have the form group|column, as the OrderNo check at the end also shows.
    EXPECT_TRUE(first->FieldCaption.endsWith(QStringLiteral("|差异数1")));
    const TModuleFieldClass *followUp = Column("frmReportPurchaseQuantityDifference", "SupplierSaleOrderQuantity");
    ASSERT_NE(followUp, nullptr);
    // A follow-up column reads plain Quantity through the subquery alias c and has field use type
    // 0.
    EXPECT_EQ(followUp->KeyFieldNameTableAlias, QStringLiteral("c"));
    EXPECT_EQ(followUp->OriFieldName, QStringLiteral("Quantity"));
    EXPECT_EQ(followUp->FieldUseTypeNo, 0);
    EXPECT_EQ(Column("frmReportPurchaseQuantityDifference", "OrderNo")->FieldCaption, QStringLiteral("采购计划单|单据编号"));
}

// GroupByFieldClosure appends the columns that go with the chosen group-by fields. Calling it
// twice leaves the list unchanged from the first call, and the chosen field is never added again.
TEST(ReportFixture, GroupByFieldClosureAddsOnce)
{
    QStringList chosen{QStringLiteral("SKU")};
    sql::GroupByFieldClosure(ComposedStores(), ReportNo("frmReportPurchaseOrder"), 1, chosen);
    sql::GroupByFieldClosure(ComposedStores(), ReportNo("frmReportPurchaseOrder"), 1, chosen);
    EXPECT_EQ(chosen, (QStringList{QStringLiteral("SKU"), QStringLiteral("GoodsCode"), QStringLiteral("GoodsName"),
                                   QStringLiteral("ColorName"), QStringLiteral("SizeName")}));

    // Grouping by OrderNo pulls in master columns such as SupplierName but not detail measures
    // such as Quantity.
    QStringList byOrder{QStringLiteral("OrderNo")};
    sql::GroupByFieldClosure(ComposedStores(), ReportNo("frmReportPurchaseOrder"), 1, byOrder);
    EXPECT_TRUE(byOrder.contains(QStringLiteral("SupplierName")));
    EXPECT_FALSE(byOrder.contains(QStringLiteral("Quantity")));
    EXPECT_EQ(byOrder.count(QStringLiteral("OrderNo")), 1);
}

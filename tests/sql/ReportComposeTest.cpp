// Report compositions over small stores built in the test.
#include "QtPrinters.h"
#include "StoreBuilder.h"
#include "sql/ReportQuery.h"

#include <gtest/gtest.h>

using metadata::TModuleClass;
using metadata::TModuleFieldClass;
using sqltest::StoreBuilder;

namespace {

// Returns the field names of table 1 of a module in stored order; the tests compare column order
// as well as membership.
QStringList FieldNames(const metadata::ModuleStores &stores, int moduleNo)
{
    QStringList names;
    for (const TModuleFieldClass *field : stores.TableFields(moduleNo, 1))
        names.append(field->FieldName);
    return names;
}

// Looks up the use-type number once and returns a field customizer that stamps it, so two
// differently named fields can share a use type.
auto UseType(const StoreBuilder &b, const char *code)
{
    const int no = b.useType(QString::fromLatin1(code));
    return [no](TModuleFieldClass &f) { f.FieldUseTypeNo = no; };
}

// Fills the property column names the order modules in these tests share. The sign of
// inventoryFlag shows in the generated SQL: -1 yields -b.Quantity, while 1 yields b.Quantity,
// prefixed with + in inventory movement selects.
void OrderProperties(TModuleClass &m, int inventoryFlag)
{
    m.ModuleUseTypeCode = QStringLiteral("Goods");
    m.UpdateInventoryFlag = inventoryFlag;
    m.WarehouseNoField = QStringLiteral("WarehouseNo");
    m.QuantityField = QStringLiteral("Quantity");
    m.AuditFlagField = QStringLiteral("AuditFlag");
    m.DepartmentNoField = QStringLiteral("DepartmentNo");
    m.EmployeeNoField = QStringLiteral("EmployeeNo");
    m.AuditDateField = QStringLiteral("AuditDate");
    m.EditDateField = QStringLiteral("EditDate");
}

} // namespace

// The two order modules list their columns in different orders and differ in some columns. The
// union keeps only columns it can match in both, in the first module's order: OnlyHere has no
// counterpart and is dropped. BuyerName pairs with CustomerName, both keyed on BuyerNo, and each
// branch selects a.BuyerNo. Quantity pairs with OutQuantity through the shared Quantity use type.
TEST(ReportCompose, UnionKeepsOnlyCommonColumnsInTheFirstModulesOrder)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    const TModuleClass &sale = b.module(10100, QStringLiteral("frmSaleDelivery"), QStringLiteral("Order"),
                                        [](TModuleClass &m) { OrderProperties(m, -1); });
    b.sql(10100, 1, QStringLiteral("SaleDelivery"));
    b.sql(10100, 2, QStringLiteral("SaleDeliveryDetail"));
    b.field(10100, 1, QStringLiteral("OrderNo"));
    b.field(10100, 1, QStringLiteral("Remark"));
    b.field(10100, 1, QStringLiteral("OnlyHere"));
    b.field(10100, 1, QStringLiteral("BuyerName"), [](TModuleFieldClass &f) {
        f.KeyFieldName = QStringLiteral("BuyerNo");
        f.OriFieldName = QStringLiteral("CustomerName");
        f.RefModuleNo = 10001;
        f.SearchFlag = true;
        f.OperatorTypeNo = sqltest::OpEqual;
    });
    b.field(10100, 1, QStringLiteral("EditDate"), UseType(b, "EditDate"));
    b.field(10100, 2, QStringLiteral("Quantity"), UseType(b, "Quantity"));

    // UpdateInventoryFlag 1 overrides the -1 from OrderProperties, so this branch selects
    // b.OutQuantity unsigned as StatisticsQuantity while the sale branch selects -b.Quantity.
    b.module(10101, QStringLiteral("frmStockOut"), QStringLiteral("Order"), [](TModuleClass &m) {
        OrderProperties(m, -1);
        m.QuantityField = QStringLiteral("OutQuantity");
        m.UpdateInventoryFlag = 1;
    });
    b.sql(10101, 1, QStringLiteral("StockOut"));
    b.sql(10101, 2, QStringLiteral("StockOutDetail"));
    b.field(10101, 1, QStringLiteral("Remark"));
    b.field(10101, 1, QStringLiteral("OrderNo"));
    b.field(10101, 1, QStringLiteral("CustomerName"), [](TModuleFieldClass &f) {
        f.KeyFieldName = QStringLiteral("BuyerNo");
        f.RefModuleNo = 10001;
    });
    b.field(10101, 1, QStringLiteral("EditDate"), UseType(b, "EditDate"));
    b.field(10101, 2, QStringLiteral("OutQuantity"), UseType(b, "Quantity"));
    b.field(10101, 2, QStringLiteral("Hidden"), [](TModuleFieldClass &f) { f.ReportVisibleFlag = false; });

    // The looked-up module's table and PrimaryKeyField feed the outer join: Customer on
    // a.BuyerNo=Customer.CustomerNo.
    b.module(10001, QStringLiteral("frmCustomer"), QStringLiteral("BaseData"),
             [](TModuleClass &m) { m.PrimaryKeyField = QStringLiteral("CustomerNo"); });
    b.sql(10001, 1, QStringLiteral("Customer"));
    const TModuleClass &report = b.module(10900, QStringLiteral("frmReportStock"), QStringLiteral("Report"));
    // The template's ModuleName column comes first, and each union branch fills it from its module
    // number selected as ModuleNo.
    b.reportTemplate(QStringLiteral("ModuleName"), [](TModuleFieldClass &f) { f.KeyFieldName = QStringLiteral("ModuleNo"); });

    ASSERT_TRUE(sql::ComposeUnionReport(stores, {10100, 10101}, report, false));
    EXPECT_EQ(FieldNames(stores, 10900), (QStringList{QStringLiteral("ModuleName"), QStringLiteral("OrderNo"), QStringLiteral("Remark"),
                                                      QStringLiteral("BuyerName"), QStringLiteral("EditDate"), QStringLiteral("Quantity"),
                                                      QStringLiteral("StatisticsQuantity")}));
    // The report's whole from clause, the union wrapped as "(...) a" plus the lookup join, is held
    // in TableName of table 1.
    const QString from = stores.GetModuleSQLRecord(10900, 1)->TableName;
    EXPECT_EQ(from, QStringLiteral(
        "(\r\n"
        "select 10100 as ModuleNo,a.OrderNo,a.Remark,a.BuyerNo,a.EditDate,b.Quantity,-b.Quantity as StatisticsQuantity"
        " from  SaleDelivery a\r\n inner join SaleDeliveryDetail b on a.OrderNo=b.OrderNo\r\n\r\n where a.EditDate is not null "
        "\r\n union all \r\n"
        "select 10101 as ModuleNo,a.OrderNo,a.Remark,a.BuyerNo,a.EditDate,b.OutQuantity,b.OutQuantity as StatisticsQuantity"
        " from  StockOut a\r\n inner join StockOutDetail b on a.OrderNo=b.OrderNo\r\n\r\n where a.EditDate is not null "
        "\r\n) a \r\n left join Customer  on a.BuyerNo=Customer.CustomerNo"));
    // The looked-up column keeps its source column and is read through the join on the key the union carries.
    EXPECT_EQ(stores.GetModuleFieldRecord(10900, 1, QStringLiteral("BuyerName"))->OriFieldName, QStringLiteral("CustomerName"));
    // A second composition of the same report does nothing: the first definition stays.
    EXPECT_FALSE(sql::ComposeUnionReport(stores, {10101}, report, false));
    // ComposeModuleReport also refuses a report that already has a definition, so TableName stays
    // as the union composed it.
    EXPECT_FALSE(sql::ComposeModuleReport(stores, sale, report, {}));
    EXPECT_EQ(stores.GetModuleSQLRecord(10900, 1)->TableName, from);
}

// The receipt names 10201 as its primary sub-module, and each of the sub-module's counterpart
// columns is placed right after its main column. FinishQuantity is read through detail alias b and
// records 10201 as its source module. With default options the detail table is left-joined, not
// inner-joined as in the union.
TEST(ReportCompose, FinishingSubModuleAddsCounterpartColumns)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    const TModuleClass &receipt = b.module(10200, QStringLiteral("frmReceipt"), QStringLiteral("Order"), [](TModuleClass &m) {
        OrderProperties(m, 1);
        m.PrimarySubModuleNo = 10201;
    });
    b.sql(10200, 1, QStringLiteral("Receipt"));
    b.sql(10200, 2, QStringLiteral("ReceiptDetail"));
    b.field(10200, 1, QStringLiteral("AuditFlag"));
    b.field(10200, 2, QStringLiteral("Quantity"), [](TModuleFieldClass &f) { f.SumFlag = true; });
    b.module(10201, QStringLiteral("frmReceiptFinish"), QStringLiteral("Order"), [](TModuleClass &m) {
        m.PrefFieldName = QStringLiteral("Finish");
        m.ParentModuleNo = 10200;
        m.AuditFlagField = QStringLiteral("FinishAuditFlag");
        m.QuantityField = QStringLiteral("FinishQuantity");
    });
    b.field(10201, 1, QStringLiteral("FinishAuditFlag"));
    b.field(10201, 2, QStringLiteral("FinishQuantity"));
    const TModuleClass &report = b.module(10900, QStringLiteral("frmReportReceipt"), QStringLiteral("Report"));

    sql::ModuleReportOptions options;
    ASSERT_TRUE(sql::ComposeModuleReport(stores, receipt, report, options));
    EXPECT_EQ(FieldNames(stores, 10900), (QStringList{QStringLiteral("AuditFlag"), QStringLiteral("FinishAuditFlag"),
                                                      QStringLiteral("Quantity"), QStringLiteral("FinishQuantity")}));
    const TModuleFieldClass *finish = stores.GetModuleFieldRecord(10900, 1, QStringLiteral("FinishQuantity"));
    EXPECT_EQ(finish->KeyFieldNameTableAlias, QStringLiteral("b"));
    EXPECT_EQ(finish->SourceModuleNo, 10201);
    EXPECT_EQ(stores.GetModuleSQLRecord(10900, 1)->TableName,
              QStringLiteral("Receipt a\r\n left join ReceiptDetail b on a.OrderNo=b.OrderNo"));
}

// With withDetail false only master columns are reported, and excludedFields removes OrderNo
// ignoring case. SumQuantity is kept although hidden from reports, while Secret, hidden in the
// same way but with no SumFlag, is dropped. The detail column Quantity is left out even though it
// is summed and grouped.
TEST(ReportCompose, MasterSumsAreReportedWithoutDetail)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    const TModuleClass &order = b.module(10300, QStringLiteral("frmOrder"), QStringLiteral("Order"),
                                         [](TModuleClass &m) { OrderProperties(m, 0); });
    b.sql(10300, 1, QStringLiteral("Orders"));
    b.field(10300, 1, QStringLiteral("OrderNo"));
    b.field(10300, 1, QStringLiteral("SumQuantity"), [](TModuleFieldClass &f) { f.ReportVisibleFlag = false; f.SumFlag = true; });
    b.field(10300, 1, QStringLiteral("Secret"), [](TModuleFieldClass &f) { f.ReportVisibleFlag = false; });
    b.field(10300, 2, QStringLiteral("Quantity"), [](TModuleFieldClass &f) { f.SumFlag = true; f.GroupByFlag = true; });
    const TModuleClass &report = b.module(10900, QStringLiteral("frmReportOrder"), QStringLiteral("Report"));

    sql::ModuleReportOptions options;
    options.withDetail = false;
    options.excludedFields = QStringLiteral("orderno");
    ASSERT_TRUE(sql::ComposeModuleReport(stores, order, report, options));
    EXPECT_EQ(FieldNames(stores, 10900), QStringList{QStringLiteral("SumQuantity")});
    const TModuleFieldClass *sum = stores.GetModuleFieldRecord(10900, 1, QStringLiteral("SumQuantity"));
    EXPECT_TRUE(sum->VisibleFlag);
    EXPECT_FALSE(sum->SumFlag);   // master columns are never summed
    EXPECT_TRUE(sum->IsMainTableField);
}

TEST(ReportCompose, InventoryMovements)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    // 10010 has no SQL record and inventory flag 0; it never shows up in the unions below.
    b.module(10010, QStringLiteral("frmPurchaseOrder"), QStringLiteral("Order"), [](TModuleClass &m) { OrderProperties(m, 0); });
    b.module(10011, QStringLiteral("frmPurchaseReceipt"), QStringLiteral("Order"), [](TModuleClass &m) {
        OrderProperties(m, 1);
        m.ParentModuleNo = 10010;
        m.PriceField = QStringLiteral("Price");
        m.AmountField = QStringLiteral("Amount");
        m.SupplierNoField = QStringLiteral("SupplierNo");
        m.RemarkField = QStringLiteral("Remark");
    });
    b.sql(10011, 1, QStringLiteral("PurchaseReceipt"));
    b.sql(10011, 2, QStringLiteral("PurchaseReceiptDetail"));
    b.module(10012, QStringLiteral("frmPurchaseReturn"), QStringLiteral("Order"), [](TModuleClass &m) {
        OrderProperties(m, -1);
        m.ParentModuleNo = 10011;
    });
    b.sql(10012, 1, QStringLiteral("PurchaseReturn"));
    b.sql(10012, 2, QStringLiteral("PurchaseReturnDetail"));
    b.module(10030, QStringLiteral("frmSaleDelivery"), QStringLiteral("Order"), [](TModuleClass &m) { OrderProperties(m, -1); });
    b.sql(10030, 1, QStringLiteral("SaleDelivery"));
    b.sql(10030, 2, QStringLiteral("SaleDeliveryDetail"));
    // Material use type keeps this receipt out of the goods union at every direction.
    b.module(10040, QStringLiteral("frmMaterialReceipt"), QStringLiteral("Order"), [](TModuleClass &m) {
        OrderProperties(m, 1);
        m.ModuleUseTypeCode = QStringLiteral("Material");
    });
    b.sql(10040, 1, QStringLiteral("MaterialReceipt"));
    b.sql(10040, 2, QStringLiteral("MaterialReceiptDetail"));

    // The fourth argument lists partner columns. SupplierNo is read from the module's
    // SupplierNoField, CustomerNo has no such field and becomes a typed null, and "Nobody"
    // produces no column. The true third argument adds the where on the audit flag. Remark, Price
    // and Amount come from the property fields set on 10011.
    EXPECT_EQ(sql::InventoryMovementSelect(stores, *stores.GetModuleProperty(10011), true,
                                           {QStringLiteral("SupplierNo"), QStringLiteral("CustomerNo"), QStringLiteral("Nobody")}),
              QStringLiteral("select 10011 as ModuleNo,a.OrderNo as OrderNo,a.OrderDate as OrderDate,a.WarehouseNo as WarehouseNo,"
                             "a.SupplierNo as SupplierNo,cast(null as int) as CustomerNo,a.DepartmentNo as DepartmentNo,"
                             "a.EmployeeNo as EmployeeNo,a.AuditFlag as AuditFlag,a.AuditDate as AuditDate,a.Remark as Remark,"
                             "b.GoodsNo as GoodsNo,b.ColorNo as ColorNo,b.SizeNo as SizeNo,b.UniqueCode as UniqueCode,"
                             "b.ProductionDate as ProductionDate,+b.Quantity as Quantity,b.Price as Price,+b.Amount as Amount,"
                             "1 as UpdateInventoryFlag\r\n from PurchaseReceipt a\r\n"
                             " inner join PurchaseReceiptDetail b on a.OrderNo=b.OrderNo\r\n where a.AuditFlag=1\r\n"));
    // The return sets no Remark, Price or Amount field, so those become nulls, and its flag -1
    // negates the quantity. With false passed, no where clause is added.
    const QString returned = sql::InventoryMovementSelect(stores, *stores.GetModuleProperty(10012), false, {});
    EXPECT_FALSE(returned.contains(QStringLiteral("a.Remark")));
    EXPECT_TRUE(returned.contains(QStringLiteral(",null as Remark,")));
    EXPECT_TRUE(returned.contains(QStringLiteral(",-b.Quantity as Quantity,cast(null as numeric(18, 2)) as Price,"
                                                 "cast(null as numeric(18, 2)) as Amount,-1 as UpdateInventoryFlag")));
    EXPECT_FALSE(returned.contains(QStringLiteral(" where ")));

    // Splits the union into its selects and reads each module number at offset 7, just after
    // "select ": in "select 10011 as ModuleNo" mid(7, 5) is "10011".
    auto modulesOf = [&stores](int direction) {
        QList<int> numbers;
        for (const QString &select : sql::GoodsInventoryMovementUnion(stores, direction).split(QStringLiteral("\r\n union all \r\n")))
            numbers.append(select.mid(7, 5).toInt());
        return numbers;
    };
    EXPECT_EQ(modulesOf(1), (QList<int>{10011, 10012}));    // receipts and their returns
    // Direction -1 takes the modules that move goods out, flag -1: the purchase return and the
    // sale delivery.
    EXPECT_EQ(modulesOf(-1), (QList<int>{10012, 10030}));
    // Direction 0 takes every goods module with a non-zero flag and SQL records, in module-number
    // order.
    EXPECT_EQ(modulesOf(0), (QList<int>{10011, 10012, 10030}));
}

// The report joins the inventory table to TempTableCheckBox on whether Quantity is zero: a null or
// zero quantity maps to 0 and any other to 1, so a search on CheckedFlag picks one side. The key
// columns named in PrimaryKeyField do not appear in the report. WarehouseName moves from alias w
// to a and becomes read-only, and a searchable ZeroQuantityFlag column reads q.CheckedFlag.
TEST(ReportCompose, ZeroQuantityInventory)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    b.module(10050, QStringLiteral("frmInventory"), QStringLiteral("BaseData"), [](TModuleClass &m) {
        m.PrimaryKeyField = QStringLiteral("WarehouseNo,GoodsNo");
        m.InventoryQuantityField = QStringLiteral("Quantity");
    });
    b.sql(10050, 1, QStringLiteral("Inventory"));
    b.field(10050, 1, QStringLiteral("WarehouseNo"));
    b.field(10050, 1, QStringLiteral("GoodsNo"));
    b.field(10050, 1, QStringLiteral("WarehouseName"), [](TModuleFieldClass &f) { f.KeyFieldNameTableAlias = QStringLiteral("w"); });
    b.field(10050, 1, QStringLiteral("Quantity"));
    b.module(10950, QStringLiteral("frmReportInventory"), QStringLiteral("Report"));

    ASSERT_TRUE(sql::ComposeZeroQuantityInventoryReport(stores, QStringLiteral("frmInventory"), QStringLiteral("frmReportInventory")));
    EXPECT_EQ(stores.GetModuleSQLRecord(10950, 1)->TableName,
              QStringLiteral("Inventory a left join TempTableCheckBox q on (case when IsNull(a.Quantity,0)=0 then 0 else 1 end)= q.CheckedFlag"));
    EXPECT_EQ(FieldNames(stores, 10950),
              (QStringList{QStringLiteral("WarehouseName"), QStringLiteral("Quantity"), QStringLiteral("ZeroQuantityFlag")}));
    const TModuleFieldClass *name = stores.GetModuleFieldRecord(10950, 1, QStringLiteral("WarehouseName"));
    EXPECT_EQ(name->KeyFieldNameTableAlias, QStringLiteral("a"));
    EXPECT_TRUE(name->ReadOnlyFlag);
    const TModuleFieldClass *zero = stores.GetModuleFieldRecord(10950, 1, QStringLiteral("ZeroQuantityFlag"));
    EXPECT_EQ(zero->FieldCaption, QStringLiteral("零数量标志"));
    EXPECT_EQ(zero->OriFieldName, QStringLiteral("CheckedFlag"));
    EXPECT_EQ(zero->KeyFieldNameTableAlias, QStringLiteral("q"));
    EXPECT_TRUE(zero->SearchFlag);
    EXPECT_EQ(stores.GetOperatorTypeCode(zero->OperatorTypeNo), QStringLiteral("="));
    EXPECT_EQ(stores.GetControlTypeCode(zero->ControlTypeNo), QStringLiteral("ComboBox"));
    // Composing an already defined report and naming an unknown source module both return false.
    EXPECT_FALSE(sql::ComposeZeroQuantityInventoryReport(stores, QStringLiteral("frmInventory"), QStringLiteral("frmReportInventory")));
    EXPECT_FALSE(sql::ComposeZeroQuantityInventoryReport(stores, QStringLiteral("frmMissing"), QStringLiteral("frmReportInventory")));
}

// Sale orders hang under contract 10060 through ParentOrderNo and have a payment module, a return
// module and the return's own payment module. The payment module's name is passed to the composer,
// which builds the unpaid report over the orders reachable from it.
TEST(ReportCompose, UnpaidOrders)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    b.module(10060, QStringLiteral("frmSaleContract"), QStringLiteral("Order"), [](TModuleClass &m) { m.PaymentModuleNo = 10061; });
    b.sql(10060, 1, QStringLiteral("SaleContract"));
    b.module(10061, QStringLiteral("frmSaleContractPayment"), QStringLiteral("Order"), [](TModuleClass &m) {
        m.AuditFlagField = QStringLiteral("AuditFlag");
        m.SumAccountPaymentAmountField = QStringLiteral("SumPaymentAmount");
    });
    b.module(10062, QStringLiteral("frmSaleOrder"), QStringLiteral("Order"), [](TModuleClass &m) {
        m.ParentModuleNo = 10060;
        m.FieldRefToParentOrderNo = QStringLiteral("ParentOrderNo");
        m.AuditFlagField = QStringLiteral("AuditFlag");
        m.SumAmountField = QStringLiteral("SumAmount");
        m.PaymentModuleNo = 10063;
        m.ReturnModuleNo = 10064;
    });
    b.sql(10062, 1, QStringLiteral("SaleOrder"));
    b.module(10063, QStringLiteral("frmSaleOrderPayment"), QStringLiteral("Order"), [](TModuleClass &m) {
        m.ParentModuleNo = 10062;
        m.AuditFlagField = QStringLiteral("AuditFlag");
        m.SumAccountPaymentAmountField = QStringLiteral("SumPaymentAmount");
        m.CustomerDepositAmountField = QStringLiteral("DepositAmount");
        m.AccountPaymentAmountField = QStringLiteral("PaymentAmount");
        m.CustomerNoField = QStringLiteral("CustomerNo");
    });
    b.field(10063, 1, QStringLiteral("CustomerName"), [](TModuleFieldClass &f) { f.KeyFieldName = QStringLiteral("CustomerNo"); });
    b.field(10063, 1, QStringLiteral("AuditFlag"));
    b.field(10063, 2, QStringLiteral("PaymentAmount"), [](TModuleFieldClass &f) { f.FieldDataTypeCode = QStringLiteral("money"); });
    b.module(10064, QStringLiteral("frmSaleReturnOrder"), QStringLiteral("Order"), [](TModuleClass &m) {
        m.AuditFlagField = QStringLiteral("ReturnAuditFlag");
        m.SumAmountField = QStringLiteral("ReturnAmount");
        m.PaymentModuleNo = 10065;
    });
    b.module(10065, QStringLiteral("frmSaleReturnOrderPayment"), QStringLiteral("Order"), [](TModuleClass &m) {
        m.AuditFlagField = QStringLiteral("ReturnPaidFlag");
        m.SumAccountPaymentAmountField = QStringLiteral("ReturnPaidAmount");
    });
    b.module(10960, QStringLiteral("frmReportSaleOrderPaymentUnfinished"), QStringLiteral("Report"));

    ASSERT_TRUE(sql::ComposeUnpaidOrderReport(stores, QStringLiteral("frmSaleOrderPayment"), QStringLiteral("frmReportSaleOrderPaymentUnfinished")));
    const metadata::TModuleSQLClass *sql = stores.GetModuleSQLRecord(10960, 1);
    // The sums of child documents are read on the parent's row; returns and their payments are subtracted.
    const QString amount = QStringLiteral("(case when a.AuditFlag=1 then (a.SumAmount) else 0 end)"
                                          "-(case when a.ReturnAuditFlag=1 then (a.ReturnAmount) else 0 end)");
    const QString paid = QStringLiteral("(case when a.AuditFlag=1 then (IsNull(a.SumPaymentAmount,0)+IsNull(a.DepositAmount,0)) else 0 end)"
                                        "-(case when a.ReturnPaidFlag=1 then (IsNull(a.ReturnPaidAmount,0)) else 0 end)");
    const QString planned = QStringLiteral("0+(case when b.AuditFlag=1 then IsNull(b.SumPaymentAmount,0) else 0 end)");
    // Orders are grouped under IsNull(ParentOrderNo, OrderNo), so orders of one contract fall into
    // the contract's group, and an order without a parent forms its own group. A group is kept
    // when its net amount differs from the planned amount plus net paid. The contract row is
    // joined to every order of the group, so min takes its planned amount once instead of adding
    // it per order.
    EXPECT_EQ(sql->TableName, QStringLiteral("SaleOrder a\r\n inner join (\r\n  select IsNull(a.ParentOrderNo,a.OrderNo) as OrderNo\r\n"
                                             "  from SaleOrder a\r\n left join SaleContract b on a.ParentOrderNo=b.OrderNo\r\n"
                                             "  where a.AuditFlag=1\r\n  group by IsNull(a.ParentOrderNo,a.OrderNo)\r\n"
                                             "  having IsNull(sum(") + amount + QStringLiteral("),0)<>IsNull(min(") + planned
                  + QStringLiteral("),0)  +IsNull(sum(") + paid + QStringLiteral("),0)\r\n"
                                   " ) c on IsNull(a.ParentOrderNo,a.OrderNo)= c.OrderNo\r\n"
                                   " left join SaleContract b on a.ParentOrderNo=b.OrderNo\r\n"));
    EXPECT_EQ(sql->SQLCondition, QStringLiteral("a.AuditFlag=1"));
    EXPECT_EQ(FieldNames(stores, 10960),
              (QStringList{QStringLiteral("ParentOrderNo"), QStringLiteral("OrderDate"), QStringLiteral("OrderNo"),
                           QStringLiteral("CustomerName"), QStringLiteral("AuditFlag"), QStringLiteral("SumAmount"),
                           QStringLiteral("PlanPaidAmount"), QStringLiteral("PaidAmount"), QStringLiteral("UnPaidAmount")}));
    const TModuleFieldClass *paidColumn = stores.GetModuleFieldRecord(10960, 1, QStringLiteral("PaidAmount"));
    // The paid column is the paid expression itself and copies the money type of the payment
    // module's PaymentAmount field.
    EXPECT_EQ(paidColumn->OriFieldName, paid);
    EXPECT_EQ(paidColumn->FieldDataTypeCode, QStringLiteral("money"));
    EXPECT_EQ(stores.GetModuleFieldRecord(10960, 1, QStringLiteral("ParentOrderNo"))->FieldCaption, QStringLiteral("SaleOrder"));
}

// Composition fails until the report module has a SQL record for table 1. The stored TableName is
// then kept, and only NullRefFieldSQLStatement is generated. Its inner query groups by warehouse
// and the SKU key from PrimaryKeyField and reads the PrimaryNameField SKU through GoodsSKU. The
// name columns come from TempTable joined on 0=1, a join that never matches, so they are always
// null nvarchar3072 columns. The where keeps a literal %s for the condition.
TEST(ReportCompose, HistoricalInventoryNeedsItsStoredRecord)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    b.module(10004, QStringLiteral("frmGoodsSKU"), QStringLiteral("BaseData"), [](TModuleClass &m) {
        m.PrimaryKeyField = QStringLiteral("GoodsNo,ColorNo,SizeNo");
        m.PrimaryNameField = QStringLiteral("SKU");
    });
    b.sql(10004, 1, QStringLiteral("GoodsSKU"));
    b.module(10970, QStringLiteral("frmReportHistoricalInventory"), QStringLiteral("Report"));
    EXPECT_FALSE(sql::ComposeHistoricalInventoryReport(stores));
    b.sql(10970, 1, QStringLiteral("Stored"));
    ASSERT_TRUE(sql::ComposeHistoricalInventoryReport(stores));
    const metadata::TModuleSQLClass *sql = stores.GetModuleSQLRecord(10970, 1);
    EXPECT_EQ(sql->TableName, QStringLiteral("Stored"));
    EXPECT_TRUE(sql->NullRefFieldSQLStatement.startsWith(QStringLiteral(
        "select a.*,tt.nvarchar3072 as ColorName,tt.nvarchar3072 as GoodsCode,\r\n"
        " tt.nvarchar3072 as GoodsName,tt.nvarchar3072 as SizeName,tt.nvarchar3072 as WarehouseName\r\n from (\r\n"
        "  select a.WarehouseNo,a.GoodsNo,a.ColorNo,a.SizeNo,u.SKU,\r\n")));
    EXPECT_TRUE(sql->NullRefFieldSQLStatement.endsWith(QStringLiteral(
        ") a\r\n   left join GoodsSKU u on a.GoodsNo=u.GoodsNo and a.ColorNo=u.ColorNo and a.SizeNo=u.SizeNo\r\n"
        "  where %s\r\n \tgroup by a.WarehouseNo,a.GoodsNo,a.ColorNo,a.SizeNo,u.SKU\r\n ) a\r\n left join TempTable tt on 0=1")));
}

// Unlike the historical inventory report, this one needs the stored record but overwrites its
// TableName with a generated subquery over the sale delivery movements.
// convert(char(7),OrderDate,120) keeps "yyyy-mm", so 2026-02-03 gives OrderMonth "2026-02" and
// Left(…, 4) gives OrderYear "2026".
TEST(ReportCompose, WarehouseProfitReplacesTheStoredFromClause)
{
    metadata::ModuleStores stores;
    StoreBuilder b(stores);
    b.module(10030, QStringLiteral("frmSaleDelivery"), QStringLiteral("Order"), [](TModuleClass &m) { OrderProperties(m, -1); });
    b.sql(10030, 1, QStringLiteral("SaleDelivery"));
    b.sql(10030, 2, QStringLiteral("SaleDeliveryDetail"));
    b.module(10980, QStringLiteral("frmReportWarehouseProfit"), QStringLiteral("Report"));
    EXPECT_FALSE(sql::ComposeWarehouseProfitReport(stores));
    b.sql(10980, 1, QStringLiteral("Stored"));
    ASSERT_TRUE(sql::ComposeWarehouseProfitReport(stores));
    const QString from = stores.GetModuleSQLRecord(10980, 1)->TableName;
    EXPECT_TRUE(from.startsWith(QStringLiteral("(\r\n select Left(a.OrderMonth, 4) as OrderYear,\r\n")));
    EXPECT_TRUE(from.contains(QStringLiteral(" from (select 10030 as ModuleNo,")));
    EXPECT_TRUE(from.contains(QStringLiteral(" left join (\r\n select convert(char(7),OrderDate,120) as OrderMonth,")));
    EXPECT_TRUE(from.endsWith(QStringLiteral("  and a.ColorNo=b.ColorNo and a.SizeNo=b.SizeNo\r\n ) a")));
}

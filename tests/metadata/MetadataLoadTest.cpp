// Building the module stores from the fixture catalogue: derived keys, roles, defaults, standard fields.
#include "SystemDataFixture.h"

#include "core/Packet.h"
#include "metadata/uModuleFunctions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace metadata;
using metadata::test::fixtureStores;
using metadata::test::fixtureSystemData;

namespace {

// Collects the field names of one module table in the order the stores hand them back, so a test
// can compare a whole layout with a single EXPECT_EQ. A table the stores hold no fields for gives
// an empty list, which several tests assert directly.
QStringList names(const ModuleStores &stores, int moduleNo, int tableNo)
{
    QStringList list;
    stores.GetModuleFieldNameList(moduleNo, tableNo, list);
    return list;
}

// Looks a module up by code in the shared fixture stores. It throws std::runtime_error naming the
// code when the module is absent, so a missing fixture entry fails the test with a message instead
// of dereferencing a null pointer.
const TModuleClass &module(const char *code)
{
    const TModuleClass *m = fixtureStores().GetModulePropertyByCode(QString::fromLatin1(code));
    if (!m)
        throw std::runtime_error(std::string("fixture lacks ") + code);
    return *m;
}

// Resolves the module by code first, so an unknown code throws from module(). It then looks up the
// field by module number, table number and name, throwing with both names when the field is
// absent. The name is read as UTF-8.
const TModuleFieldClass &field(const char *code, int table, const char *name)
{
    const TModuleFieldClass *f = fixtureStores().GetModuleFieldRecord(module(code).ModuleNo, table, QString::fromUtf8(name));
    if (!f)
        throw std::runtime_error(std::string(code) + " lacks " + name);
    return *f;
}

} // namespace

// Each case gives the expected comma-joined key list, its first and second entries and the multi
// flag. For frmGoodsSKU the stored keys "GoodsNo,ColorNo,SizeNo" give first "GoodsNo", second
// "ColorNo" and multi true. Single-key modules and the report without fields expect an empty
// second key.
TEST(MetadataLoad, PrimaryKeysAreDerivedInFieldOrder)
{
    struct Case {
        const char *code, *keys, *first, *second;
        bool multi;
    };
    const Case cases[] = {
        {"frmGoods", "GoodsNo", "GoodsNo", "", false},                          // one stored key
        {"frmGoodsSKU", "GoodsNo,ColorNo,SizeNo", "GoodsNo", "ColorNo", true},  // three stored keys
        {"frmSupplier", "SupplierNo", "SupplierNo", "", false},                 // the standard trio
        {"frmPurchaseOrder", "OrderNo", "OrderNo", "", false},                  // the order template
        {"frmReportPurchaseOrder", "", "", "", false},                          // a report without fields
    };
    for (const Case &c : cases) {
        // All cases share the same assertions, so the trace tags any failure inside the loop with
        // the module code that caused it.
        SCOPED_TRACE(c.code);
        const TModuleClass &m = module(c.code);
        EXPECT_EQ(m.PrimaryKeyField, QString::fromLatin1(c.keys));
        EXPECT_EQ(m.FirstPrimaryKeyField, QString::fromLatin1(c.first));
        EXPECT_EQ(m.SecondPrimaryKeyField, QString::fromLatin1(c.second));
        EXPECT_EQ(m.PrimaryKeyFieldIsMulti, c.multi);
        // The secondary keys are the key list without its first entry: "GoodsNo,ColorNo,SizeNo"
        // gives "ColorNo,SizeNo". A module with one key or none gets an empty string.
        EXPECT_EQ(ModuleStores::GetSecondaryKeyFields(m), c.multi ? QStringLiteral("ColorNo,SizeNo") : QString());
    }
}

// The purchase order collects its sub-modules as a comma-joined number list. In this fixture the
// first sub-module is the primary one, and the others fill the payment and invoice roles. The
// parent's table name and audit flag field are copied onto the child.
TEST(MetadataLoad, SubModulesAreLinkedToTheirParent)
{
    const TModuleClass &order = module("frmPurchaseOrder");
    EXPECT_EQ(order.SubModuleNoList, QStringLiteral("10011,10014,10015"));
    EXPECT_EQ(order.PrimarySubModuleNo, 10011);
    EXPECT_EQ(order.PaymentModuleNo, 10014);
    EXPECT_EQ(order.InvoiceModuleNo, 10015);
    EXPECT_TRUE(order.QuantityNeedToBeFinished);    // the receipt picks unfinished orders
    EXPECT_EQ(order.ParentTableName, QStringLiteral("PurchasePlanOrder"));
    EXPECT_EQ(order.ParentAuditFlagField, QStringLiteral("AuditFlag"));
    // The plan order also needs quantities finished, while the receipt does not, so the flag
    // depends on the module rather than on the order template.
    EXPECT_TRUE(module("frmPurchasePlanOrder").QuantityNeedToBeFinished);
    EXPECT_FALSE(module("frmPurchaseReceipt").QuantityNeedToBeFinished);
}

TEST(MetadataLoad, ReturnModuleNeedsOppositeFlagSameUseTypeAndNoFinishPrefix)
{
    struct Case {
        const char *code;
        bool isReturn;
    };
    // Both children have -1 under a +1 parent of the same use type; only the prefix differs.
    for (const Case &c : {Case{"frmPurchaseReturn", true}, Case{"frmPurchaseReceiptFinish", false},
                          Case{"frmPurchaseReceipt", false}}) {
        SCOPED_TRACE(c.code);
        // The same assertion runs for all three children: two that are not returns and one that
        // is, so a wrong rule shows up on either side.
        EXPECT_EQ(module(c.code).IsReturnModule, c.isReturn);
    }
    // The parent stores its return child by module number, so the receipt points at
    // frmPurchaseReturn.
    EXPECT_EQ(module("frmPurchaseReceipt").ReturnModuleNo, module("frmPurchaseReturn").ModuleNo);
}

// Checks the two derived defaults per module. The detail link defaults to "OrderNo" even for the
// base-data module frmGoods. The inventory quantity column is filled only for modules that move
// stock, and the finish module takes its prefixed column "FinishQuantity".
TEST(MetadataLoad, DetailLinkAndInventoryQuantityDefaults)
{
    struct Case {
        const char *code, *detailLink, *inventoryQuantity;
    };
    const Case cases[] = {
        {"frmPurchaseOrder", "OrderNo", ""},                     // no inventory movement: no default
        {"frmPurchaseReceipt", "OrderNo", "Quantity"},           // moves inventory: the quantity column
        {"frmPurchaseReceiptFinish", "OrderNo", "FinishQuantity"},
        {"frmCheckAllInventoryOrder", "CheckOrderNo", "BookQuantity"},   // stored roles win
        {"frmGoods", "OrderNo", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Both properties are read from the same module lookup, so the two checks agree on which
        // module they test.
        EXPECT_EQ(module(c.code).DetailTableRefKeyField, QString::fromLatin1(c.detailLink));
        EXPECT_EQ(module(c.code).InventoryQuantityField, QString::fromLatin1(c.inventoryQuantity));
    }
}

// Checks three field layouts and then the attributes that the standard code, name and flag fields
// receive. Layouts are compared as whole ordered lists, so an extra, missing or moved field all
// fail.
TEST(MetadataLoad, BaseDataGetsTheTrioAndBusinessModulesTheExtraFields)
{
    const ModuleStores &s = fixtureStores();
    // A system module: only the trio (it has no stored fields).
    EXPECT_EQ(names(s, 100, 1), QStringList({"DepartmentNo", "DepartmentCode", "DepartmentName"}));
    // A business module: trio, stored fields (its own "Remark" keeps its place), then the missing extras.
    EXPECT_EQ(names(s, 10001, 1),
              QStringList({"SupplierNo", "SupplierCode", "SupplierName", "Remark", "Telephone", "Rating", "StopFlag",
                           "EditDate"}));
    // A stored key suppresses the trio; "CheckedFlag" moves to the front.
    EXPECT_EQ(names(s, 10003, 1), QStringList({"CheckedFlag", "GoodsNo", "GoodsCode", "GoodsName", "GoodsTypeNo",
                                               "CostPrice", "Remark", "StopFlag", "EditDate"}));

    // The generated key field is an int with the PrimaryKey use type. Its caption is built from
    // the module, and the code field's caption follows the same pattern.
    const TModuleFieldClass &no = field("frmSupplier", 1, "SupplierNo");
    EXPECT_EQ(no.FieldDataTypeCode, QStringLiteral("int"));
    EXPECT_EQ(s.GetFieldUseTypeCode(no.FieldUseTypeNo), QStringLiteral("PrimaryKey"));
    EXPECT_EQ(no.FieldCaption, QStringLiteral("供应商序号"));
    const TModuleFieldClass &code = field("frmSupplier", 1, "SupplierCode");
    EXPECT_EQ(code.FieldCaption, QStringLiteral("供应商编号"));
    // The code field is unique, visible, editable, required and searchable at width 80. The name
    // field is wider at 120 and not unique.
    EXPECT_TRUE(code.IsUnique && code.VisibleFlag && code.EditFlag && code.RequiredFlag && code.SearchFlag);
    EXPECT_EQ(code.ColumnWidth, 80);
    EXPECT_EQ(s.GetControlTypeCode(code.ControlTypeNo), QStringLiteral("Text"));
    EXPECT_EQ(s.GetOperatorTypeCode(code.OperatorTypeNo), QStringLiteral("**ABC**"));
    EXPECT_FALSE(code.ReadOnlyFlag);
    const TModuleFieldClass &name = field("frmSupplier", 1, "SupplierName");
    EXPECT_EQ(name.ColumnWidth, 120);
    EXPECT_FALSE(name.IsUnique);
    // Name uniqueness differs by module: the colour name is unique, while the supplier name
    // checked above is not.
    EXPECT_TRUE(field("frmColor", 1, "ColorName").IsUnique);
    // The system-parameter code and name both take width 240, which overrides the 80 and 120 given
    // to the supplier's trio.
    EXPECT_EQ(field("frmSystemParameter", 1, "SystemParameterCode").ColumnWidth, 240);
    EXPECT_EQ(field("frmSystemParameter", 1, "SystemParameterName").ColumnWidth, 240);

    // The stop flag is a hidden bit column of width 48 shown as a check box.
    const TModuleFieldClass &stop = field("frmSupplier", 1, "StopFlag");
    EXPECT_EQ(stop.FieldDataTypeCode, QStringLiteral("bit"));
    EXPECT_FALSE(stop.VisibleFlag);
    EXPECT_EQ(stop.ColumnWidth, 48);
    EXPECT_EQ(s.GetControlTypeCode(stop.ControlTypeNo), QStringLiteral("CheckBox"));
    // The edit date is a datetime column that is visible but read-only.
    const TModuleFieldClass &edit = field("frmSupplier", 1, "EditDate");
    EXPECT_TRUE(edit.ReadOnlyFlag && edit.VisibleFlag);
    EXPECT_EQ(edit.FieldDataTypeCode, QStringLiteral("datetime"));
    // The module records which generated fields act as its code and name columns.
    EXPECT_EQ(module("frmSupplier").PrimaryCodeField, QStringLiteral("SupplierCode"));
    EXPECT_EQ(module("frmSupplier").PrimaryNameField, QStringLiteral("SupplierName"));
}

// The whole master layout of the order template comes in a fixed order: parties with their name
// columns, creator, editor and audit blocks, then the sum fields appended last.
TEST(MetadataLoad, OrderMasterFieldsInOrder)
{
    EXPECT_EQ(names(fixtureStores(), 10011, 1),
              QStringList({"OrderNo", "OrderDate", "ParentOrderNo", "WarehouseNo", "WarehouseName", "SupplierNo",
                           "SupplierName", "DepartmentNo", "DepartmentName", "EmployeeNo", "EmployeeName", "CreatorNo",
                           "CreatorName", "CreateDate", "EditorNo", "EditorName", "EditDate", "AuditFlag", "AuditorNo",
                           "AuditorName", "AuditDate", "Remark", "PrintedCount", "SumQuantity", "SumPreTaxAmount",
                           "SumTaxAmount", "SumAmount"}));
    // On a receipt the parent order number is required, which makes the receipt pick a parent
    // order.
    const TModuleFieldClass &parentNo = field("frmPurchaseReceipt", 1, "ParentOrderNo");
    EXPECT_TRUE(parentNo.RequiredFlag);   // MustSelectFromUnfinishedParent
    EXPECT_EQ(parentNo.FieldCaption, QStringLiteral("采购订单"));
    EXPECT_EQ(field("frmPurchaseReceipt", 1, "WarehouseName").FieldCaption, QStringLiteral("仓库名称"));
    EXPECT_EQ(field("frmPurchaseReceipt", 1, "WarehouseNo").FieldCaption, QStringLiteral("仓库序号"));
    // The warehouse name column refers to module 110, which lets the user pick a warehouse for it.
    EXPECT_EQ(field("frmPurchaseReceipt", 1, "WarehouseName").RefModuleNo, 110);
    EXPECT_EQ(field("frmPurchaseReceipt", 1, "AuditFlag").FieldCaption, QStringLiteral("采购审核标志"));
    // The auditor name column is recorded as a module property as well as being a field.
    EXPECT_EQ(module("frmPurchaseReceipt").AuditorNameField, QStringLiteral("AuditorName"));
    // A return module copies the parent's parties read-only instead of getting a warehouse reference.
    const TModuleFieldClass &supplier = field("frmPurchaseReturn", 1, "SupplierName");
    // A return's supplier is copied from the parent, so it is read-only and not required.
    EXPECT_TRUE(supplier.ReadOnlyFlag);
    EXPECT_FALSE(supplier.RequiredFlag);
    EXPECT_TRUE(field("frmPurchaseReturn", 1, "WarehouseName").ReadOnlyFlag);
}

// The finish module adds the "Finish" prefix to the names of its role fields: department, audit
// flag and quantity.
TEST(MetadataLoad, OrderModuleWithPrefix)
{
    const TModuleClass &finish = module("frmPurchaseReceiptFinish");
    EXPECT_EQ(finish.DepartmentNoField, QStringLiteral("FinishDepartmentNo"));
    EXPECT_EQ(finish.AuditFlagField, QStringLiteral("FinishAuditFlag"));
    EXPECT_EQ(finish.QuantityField, QStringLiteral("FinishQuantity"));
    // The lookup name field keeps its unprefixed name "DepartmentName", but its key points at the
    // prefixed "FinishDepartmentNo". The next check confirms that no prefixed name field exists.
    EXPECT_EQ(field("frmPurchaseReceiptFinish", 1, "DepartmentName").KeyFieldName, QStringLiteral("FinishDepartmentNo"));
    EXPECT_EQ(fixtureStores().GetModuleFieldRecord(finish.ModuleNo, 1, QStringLiteral("FinishDepartmentName")), nullptr);
    // It shares its parent's detail table: the parent's quantity and price are shown read-only, no discounts.
    EXPECT_TRUE(fixtureStores().SharesParentDetailTable(finish));
    // The price shown here belongs to the parent's detail, so it is read-only, carries a two-part
    // caption and has use type 0, meaning it fills no role in this module.
    const TModuleFieldClass &price = field("frmPurchaseReceiptFinish", 2, "Price");
    EXPECT_TRUE(price.ReadOnlyFlag);
    EXPECT_EQ(price.FieldCaption, QStringLiteral("上级单据|单价"));
    EXPECT_EQ(price.FieldUseTypeNo, 0);
    EXPECT_TRUE(field("frmPurchaseReceiptFinish", 2, "Quantity").ReadOnlyFlag);
    // The discount columns are left out of the shared detail, both with and without the prefix,
    // while the module's own prefixed amount is present.
    const QStringList detail = names(fixtureStores(), finish.ModuleNo, 2);
    EXPECT_FALSE(detail.contains(QStringLiteral("DiscountRate")));
    EXPECT_FALSE(detail.contains(QStringLiteral("FinishDiscountRate")));
    EXPECT_TRUE(detail.contains(QStringLiteral("FinishAmount")));
    EXPECT_TRUE(field("frmPurchaseReceiptFinish", 2, "ProductionDate").ReadOnlyFlag);
}

// Detail sums become master fields and are also recorded as module properties, with the prefix
// applied where the module has one.
TEST(MetadataLoad, DetailSumsBecomeMasterFieldsAndModuleProperties)
{
    const ModuleStores &s = fixtureStores();
    const TModuleClass &order = module("frmPurchaseOrder");
    EXPECT_EQ(order.SumQuantityField, QStringLiteral("SumQuantity"));
    EXPECT_EQ(order.SumAmountField, QStringLiteral("SumAmount"));
    const TModuleFieldClass &sum = field("frmPurchaseOrder", 1, "SumQuantity");
    EXPECT_EQ(sum.FieldCaption, QStringLiteral("数量"));
    EXPECT_TRUE(sum.ReadOnlyFlag);
    // Sum fields stay in the store but are hidden from every panel, report and printout and cannot
    // be edited.
    EXPECT_FALSE(sum.VisibleFlag || sum.ReportVisibleFlag || sum.EditFlag || sum.RequiredFlag || sum.PrintFlag);
    EXPECT_EQ(sum.FieldUseTypeNo, 0);
    // A stored detail field is summed too; a temporary one is not.
    EXPECT_TRUE(field("frmPurchaseOrder", 1, "SumFreightAmount").FinanceFieldFlag);
    // "SumTempWeight" would be the sum of a temporary detail field, and it must not exist.
    EXPECT_EQ(s.GetModuleFieldRecord(order.ModuleNo, 1, QStringLiteral("SumTempWeight")), nullptr);
    // Only sums of finance fields are listed, so SumQuantity and SumAmount do not appear here.
    EXPECT_EQ(order.MasterFinanceFieldList, QStringLiteral("SumFreightAmount"));
    // A payment module reads both its paid total and its deposit total from the same SumAmount
    // column.
    EXPECT_EQ(module("frmPurchaseOrderPayment").SumAccountPaymentAmountField, QStringLiteral("SumAmount"));
    EXPECT_EQ(module("frmPurchaseOrderPayment").CustomerDepositAmountField, QStringLiteral("SumAmount"));
    EXPECT_EQ(module("frmPurchaseInvoice").SumInvoiceAmountField, QStringLiteral("SumAmount"));
    // The finish module's sum takes the prefixed quantity name.
    EXPECT_EQ(module("frmPurchaseReceiptFinish").SumQuantityField, QStringLiteral("SumFinishQuantity"));

    // Every master field, sums included, is stored before the first detail field of the module.
    int lastMaster = -1, firstDetail = -1;
    // Scans the whole store by index. lastMaster ends at the last table-1 field of the order and
    // firstDetail at its first field from another table. If the module had no detail fields,
    // firstDetail would stay -1 and the check below would fail, so the fixture order must have
    // details.
    for (int i = 0; i < s.FieldCount(); ++i) {
        const TModuleFieldClass &f = *s.FieldAt(i);
        if (f.ModuleNo != order.ModuleNo)
            continue;
        if (f.TableNo == 1)
            lastMaster = i;
        else if (firstDetail < 0)
            firstDetail = i;
    }
    EXPECT_LT(lastMaster, firstDetail);
}

// A module without amounts drops every price, tax and amount column from its detail, and its price
// and amount properties stay empty.
TEST(MetadataLoad, ModuleWithoutAmountsHasNoPriceColumns)
{
    const QStringList detail = names(fixtureStores(), module("frmCheckAllInventoryOrder").ModuleNo, 2);
    for (const char *name : {"Price", "DiscountRate", "PriceIncludeTax", "TaxRate", "PreTaxAmount", "TaxAmount", "Amount"})
        EXPECT_FALSE(detail.contains(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(detail.contains(QStringLiteral("BoxQuantity")));   // DetailBoxEnabled
    // Quantity is not required on an inventory check.
    EXPECT_FALSE(field("frmCheckAllInventoryOrder", 2, "Quantity").RequiredFlag);
    EXPECT_TRUE(module("frmCheckAllInventoryOrder").PriceField.isEmpty());
    EXPECT_TRUE(module("frmCheckAllInventoryOrder").AmountField.isEmpty());
    // With amounts: the inward price is a finance figure.
    EXPECT_TRUE(field("frmPurchaseReceipt", 2, "Price").FinanceFieldFlag);
    EXPECT_FALSE(field("frmPurchaseOrder", 2, "Price").FinanceFieldFlag);
}

// The account detail layout of module 10020 must come in exactly this order.
TEST(MetadataLoad, AccountAndTransferDetails)
{
    EXPECT_EQ(names(fixtureStores(), 10020, 2),
              QStringList({"OrderNo", "SerialNo", "AccountNo", "AccountName", "ToAccountNo", "ToAccountName", "Amount",
                           "PaymentHandlerNo", "PaymentHandlerName", "PaymentDate", "DetailRemark"}));
    const TModuleClass &transfer = module("frmTransferAccountOrder");
    // A transfer takes both the outgoing and the incoming amount from the single Amount column.
    // Its account name resolves through the ToAccountNo key.
    EXPECT_EQ(transfer.ToAccountNoField, QStringLiteral("ToAccountNo"));
    EXPECT_EQ(transfer.ToAccountPaymentAmountField, QStringLiteral("Amount"));
    EXPECT_EQ(transfer.AccountPaymentAmountField, QStringLiteral("Amount"));
    EXPECT_EQ(field("frmTransferAccountOrder", 2, "Amount").FieldCaption, QStringLiteral("支付金额"));
    EXPECT_EQ(field("frmTransferAccountOrder", 2, "ToAccountName").KeyFieldName, QStringLiteral("ToAccountNo"));
}

// Covers the SQL records: table names, the stored report's statement and condition, and a map
// module that has no SQL record.
TEST(MetadataLoad, SQLRecordsAndModulesWithoutStatement)
{
    const ModuleStores &s = fixtureStores();
    EXPECT_EQ(module("frmPurchaseOrder").TableName, QStringLiteral("PurchaseOrder"));
    EXPECT_EQ(module("frmPurchaseOrder").DetailTableName, QStringLiteral("PurchaseOrderDetail"));
    // Report 10904 has no separate statement for null references, so that statement equals the
    // main one.
    const TModuleSQLClass *sql = s.GetModuleSQLRecord(10904, 1);
    ASSERT_NE(sql, nullptr);
    EXPECT_EQ(sql->NullRefFieldSQLStatement, sql->SQLStatement);
    // The record's condition is returned as stored, without a WHERE keyword.
    EXPECT_EQ(s.GetModuleSQLCondition(10904, 1), QStringLiteral("a.AuditFlag=1"));
    // A stored report takes its fields as they are and gets its key from them.
    EXPECT_EQ(names(s, 10904, 1), QStringList({"OrderNo", "Amount", "RangeDate"}));
    // The report's key is taken from its stored fields rather than set on the module.
    EXPECT_EQ(module("frmReportStored").PrimaryKeyField, QStringLiteral("OrderNo"));
    // A map without a SQL record has no fields even though rows name it.
    EXPECT_TRUE(names(s, 11000, 1).isEmpty());
}

TEST(MetadataLoad, BadSystemDataIsReportedAndLoadingGoesOn)
{
    // Faulty catalogue rows produce messages instead of stopping the build. Each expected text is
    // matched as a substring of any message.
    const LoadMessages &messages = fixtureStores().Messages;
    const char *expected[] = {
        "module 10050 frmEarlyChild: its parent module 10060 is not read before it",
        "the field \"Orphan\" of table 1 refers to the module 99999",
        "module 10001 frmSupplier: the field \"Rating\" of table 1 (system data \"ModuleField\") has the unknown use type number 999",
        "module 10002 frmCustomer: the field \"Address\" of table 1 is duplicated",
    };
    for (const char *text : expected) {
        bool found = false;
        for (const QString &message : messages)
            found = found || message.contains(QString::fromUtf8(text));
        // On failure, every collected message is printed, one per line, to show what was actually
        // reported.
        EXPECT_TRUE(found) << text << "\nmessages:\n" << messages.join(QLatin1Char('\n')).toStdString();
    }
    // The count must match exactly, so any unexpected extra message also fails the test.
    EXPECT_EQ(messages.size(), int(std::size(expected)));
    // The early child stays, unlinked; the late parent knows nothing of it.
    EXPECT_EQ(module("frmLateParent").SubModuleNoList, QString());
    EXPECT_FALSE(module("frmEarlyChild").IsReturnModule);
    // The early child still gets its detail fields.
    EXPECT_FALSE(names(fixtureStores(), 10050, 2).isEmpty());
    // A duplicated field row is added once, not twice.
    EXPECT_EQ(names(fixtureStores(), 10002, 1).count(QStringLiteral("Address")), 1);
}

TEST(MetadataLoad, EmptyOrBrokenSystemDataNeverCrashes)
{
    // Default-constructed sets hold no rows, so the build creates no module and reports the empty
    // "Module" set as its first message.
    SystemDataSets empty;
    ModuleStores stores;
    const LoadMessages messages = BuildModuleStores(stores, empty);
    EXPECT_EQ(stores.ModuleCount(), 0);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.first().contains(QStringLiteral("\"Module\" is empty")));

    // Modules whose dictionaries and templates are missing: fields come out without attributes, with messages.
    SystemDataSets partial;
    // Copies only the Module and ModuleSQL sets across through a packet round trip. The dictionary
    // and template sets stay empty.
    partial.get(QStringLiteral("Module"))->loadPacket(fixtureSystemData().get(QStringLiteral("Module"))->toPacket());
    partial.get(QStringLiteral("ModuleSQL"))->loadPacket(fixtureSystemData().get(QStringLiteral("ModuleSQL"))->toPacket());
    ModuleStores partialStores;
    const LoadMessages partialMessages = BuildModuleStores(partialStores, partial);
    // Every module is still built without the dictionaries.
    EXPECT_EQ(partialStores.ModuleCount(), fixtureStores().ModuleCount());
    EXPECT_NE(partialStores.GetModuleFieldRecord(10010, 1, QStringLiteral("OrderNo")), nullptr);
    // The missing order template must be reported for its "OrderNo" field, while the field itself
    // is still created without attributes.
    bool templateMessage = false;
    for (const QString &m : partialMessages)
        templateMessage = templateMessage || m.contains(QStringLiteral("the order template has no field \"OrderNo\""));
    EXPECT_TRUE(templateMessage);
}

// The optional step passed to BuildModuleStores runs exactly once, after each module's own fields
// and properties are built and before the final derivation.
TEST(MetadataLoad, CompositionStepRunsBeforeTheFinalDerivation)
{
    ModuleStores stores;
    int calls = 0;
    // The callback gets the stores being built and the message list, so it can add records and
    // report problems.
    BuildModuleStores(stores, fixtureSystemData(), [&](ModuleStores &s, LoadMessages &messages) {
        ++calls;
        // Every module's own fields and properties exist when the step runs.
        EXPECT_EQ(s.GetModulePropertyByCode(QStringLiteral("frmPurchaseOrder"))->SumQuantityField, QStringLiteral("SumQuantity"));
        const TModuleClass *report = s.GetModulePropertyByCode(QStringLiteral("frmReportPurchaseOrder"));
        // Adds the SQL record and a key field to the report, which had neither, so the final
        // derivation has a field to take the key from.
        s.AddModuleSQLRecord(report->ModuleNo, 1)->TableName = QStringLiteral("PurchaseOrder a");
        int counter = 0;
        // The counter belongs to this single call and is not checked afterwards.
        TModuleFieldClass *key = s.AddModuleFieldRecord(report->ModuleNo, 1, QStringLiteral("OrderNo"), counter);
        key->FieldUseTypeNo = s.GetFieldUseTypeNo(QStringLiteral("PrimaryKey"));
        messages.append(QStringLiteral("composed"));
    });
    EXPECT_EQ(calls, 1);
    // The report now has OrderNo as its key, which shows that the derivation ran after the step.
    EXPECT_EQ(stores.GetModulePropertyByCode(QStringLiteral("frmReportPurchaseOrder"))->PrimaryKeyField, QStringLiteral("OrderNo"));
    // A message appended in the step ends up in the stores' own Messages.
    EXPECT_TRUE(stores.Messages.contains(QStringLiteral("composed")));
}

TEST(MetadataLoad, LoadModuleDataInstallsTheProcessWideStores)
{
    // Builds from the fixture data and installs the result for the free lookup functions. Its
    // messages must equal those of a plain build.
    const LoadMessages messages = LoadModuleData(fixtureSystemData());
    EXPECT_EQ(messages, fixtureStores().Messages);
    EXPECT_EQ(GetModuleNoByCode(QStringLiteral("frmPurchaseOrder")), 10010);
    EXPECT_EQ(GetModulePrimaryKeyField(10004), QStringLiteral("GoodsNo,ColorNo,SizeNo"));
    // Clearing the current stores leaves the free lookups answering null for a module that existed
    // a moment before.
    SetCurrentModuleStores(nullptr);
    EXPECT_EQ(GetModuleProperty(10010), nullptr);
}

// Each material layout reuses the Material table under its own condition. Its field list starts
// with the whole material layout, so mid(0, size) must equal that list.
TEST(MetadataLoad, MaterialLayoutsCopyTheMaterialModule)
{
    const ModuleStores &s = fixtureStores();
    const QStringList materialFields = names(s, module("frmMaterial").ModuleNo, 1);
    struct Case {
        const char *code, *condition, *defaultSource;
    };
    const Case cases[] = {
        {"frmPurchasedMaterial", "MaterialSourceTypeNo=1", "1"},
        {"frmSelfMadeMaterial", "MaterialSourceTypeNo=2", "2"},
        {"frmSemiMadeMaterial", "MaterialSourceTypeNo=2 or MaterialSourceTypeNo=3", ""},   // two sources: no default
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const TModuleClass &m = module(c.code);
        EXPECT_EQ(m.TableName, QStringLiteral("Material"));
        EXPECT_EQ(s.GetModuleSQLCondition(m.ModuleNo, 1), QString::fromLatin1(c.condition));
        EXPECT_EQ(names(s, m.ModuleNo, 1).mid(0, materialFields.size()), materialFields);
        // A condition naming one source gives that number as the default. frmSemiMadeMaterial
        // names two sources, so its default stays empty.
        EXPECT_EQ(field(c.code, 1, "MaterialSourceTypeNo").DefaultValue, QString::fromLatin1(c.defaultSource));
    }
}

// A component module starts with its owner's trio and then the material's trio. Its key combines
// both numbers, "SelfMadeMaterialNo,MaterialNo".
TEST(MetadataLoad, ComponentAndProcessModulesReferToTheirOwners)
{
    const ModuleStores &s = fixtureStores();
    EXPECT_EQ(names(s, module("frmSelfMadeMaterialComponent").ModuleNo, 1),
              QStringList({"SelfMadeMaterialNo", "SelfMadeMaterialCode", "SelfMadeMaterialName", "MaterialNo",
                           "MaterialCode", "MaterialName", "Quantity", "MaterialSourceTypeName", "SupplierName",
                           "Specification", "Price", "WasteRate", "Remark", "StopFlag", "EditDate"}));
    EXPECT_EQ(module("frmSelfMadeMaterialComponent").PrimaryKeyField, QStringLiteral("SelfMadeMaterialNo,MaterialNo"));
    const TModuleFieldClass &ownerCode = field("frmSelfMadeMaterialComponent", 1, "SelfMadeMaterialCode");
    EXPECT_EQ(ownerCode.FieldCaption, QStringLiteral("自制材料编号"));
    EXPECT_EQ(ownerCode.KeyFieldName, QStringLiteral("SelfMadeMaterialNo"));
    // The owner's code column comes from the material module's code column under a renamed field,
    // keyed by the owner's number.
    EXPECT_EQ(ownerCode.OriFieldName, QStringLiteral("MaterialCode"));
    EXPECT_TRUE(ownerCode.ReadOnlyFlag);
    // The owner's code is a read-only combo box, while the owner's name is the required, editable
    // pop-up through which the owner is picked.
    EXPECT_EQ(s.GetControlTypeCode(ownerCode.ControlTypeNo), QStringLiteral("ComboBox"));
    const TModuleFieldClass &ownerName = field("frmSelfMadeMaterialComponent", 1, "SelfMadeMaterialName");
    EXPECT_TRUE(ownerName.RequiredFlag && ownerName.EditFlag && !ownerName.ReadOnlyFlag);
    EXPECT_EQ(s.GetControlTypeCode(ownerName.ControlTypeNo), QStringLiteral("PopUpBox"));
    // In this module the looked-up supplier name is not searchable, but the specification is.
    EXPECT_FALSE(field("frmSelfMadeMaterialComponent", 1, "SupplierName").SearchFlag);
    EXPECT_TRUE(field("frmSelfMadeMaterialComponent", 1, "Specification").SearchFlag);

    EXPECT_EQ(names(s, module("frmGoodsManufactureProcess").ModuleNo, 1),
              QStringList({"GoodsNo", "GoodsCode", "GoodsName", "SerialNo", "ManufactureProcessName", "Quantity",
                           "ProcessPrice", "Remark", "StopFlag", "EditDate"}));
    EXPECT_EQ(field("frmGoodsManufactureProcess", 1, "ManufactureProcessName").FieldCaption, QStringLiteral("工序名称"));
}

// Material order lines list the material columns in place of the goods columns, followed by the
// usual price and tax block.
TEST(MetadataLoad, MaterialOrderLines)
{
    EXPECT_EQ(names(fixtureStores(), module("frmPurchaseMaterialOrder").ModuleNo, 2),
              QStringList({"OrderNo", "SerialNo", "MaterialNo", "MaterialCode", "MaterialName", "MaterialSourceTypeName",
                           "Specification", "WasteRate", "Quantity", "Price", "DiscountRate", "PricePercentage",
                           "PriceIncludeTax", "TaxRate", "PreTaxAmount", "TaxAmount", "Amount", "DetailRemark"}));
    // Material orders use a prefixed warehouse pair, and the module's warehouse property follows
    // that prefixed key.
    EXPECT_EQ(field("frmPurchaseMaterialOrder", 1, "MaterialWarehouseName").KeyFieldName, QStringLiteral("MaterialWarehouseNo"));
    EXPECT_EQ(module("frmPurchaseMaterialOrder").WarehouseNoField, QStringLiteral("MaterialWarehouseNo"));
    // The item key of a material order is MaterialNo alone, not the three goods keys.
    EXPECT_EQ(fixtureStores().GetItemKeyFields(module("frmPurchaseMaterialOrder").ModuleNo), QStringLiteral("MaterialNo"));
}

// A foreign document adds the partner's database, company, order number and audit flag right after
// the order date. Its detail lines add the partner's item columns before the local ones.
TEST(MetadataLoad, ForeignDocumentsShowThePartnersColumnsAsText)
{
    const ModuleStores &s = fixtureStores();
    const TModuleClass &foreign = module("frmForeignPurchaseOrder");
    EXPECT_EQ(names(s, foreign.ModuleNo, 1).mid(0, 6),
              QStringList({"OrderNo", "OrderDate", "ForeignUserDatabaseName", "ForeignCompanyName", "ForeignOrderNo",
                           "ForeignAuditFlag"}));
    EXPECT_EQ(foreign.UserDatabaseNameField, QStringLiteral("ForeignUserDatabaseName"));
    // The partner's order number is plain data with use type 0, so it is not treated as this
    // document's key.
    EXPECT_EQ(field("frmForeignPurchaseOrder", 1, "ForeignOrderNo").FieldUseTypeNo, 0);
    EXPECT_EQ(field("frmForeignPurchaseOrder", 1, "ForeignAuditFlag").FieldCaption, QStringLiteral("外来审核标志"));
    EXPECT_EQ(names(s, foreign.ModuleNo, 2).mid(0, 12),
              QStringList({"OrderNo", "SerialNo", "ForeignSKU", "ForeignGoodsCode", "ForeignGoodsName", "ForeignColorName",
                           "ForeignSizeName", "SKU", "GoodsCode", "GoodsName", "ColorName", "SizeName"}));
    const TModuleFieldClass &code = field("frmForeignPurchaseOrder", 2, "ForeignGoodsCode");
    EXPECT_EQ(code.FieldCaption, QStringLiteral("外来商品编号"));
    // Partner columns are read-only text without a reference. Codes take varchar(255), while names
    // take the long nvarchar(3072).
    EXPECT_EQ(code.FieldDataTypeCode, QStringLiteral("varchar(255)"));
    EXPECT_TRUE(code.ReadOnlyFlag);
    EXPECT_EQ(code.RefModuleNo, 0);
    EXPECT_EQ(field("frmForeignPurchaseOrder", 2, "ForeignGoodsName").FieldDataTypeCode, QStringLiteral("nvarchar(3072)"));
    // Price is not required on a foreign order.
    EXPECT_FALSE(field("frmForeignPurchaseOrder", 2, "Price").RequiredFlag);
}

TEST(MetadataLoad, SystemDataFilesInEveryForm)
{
    // The same sets as binary data-set files and as wrapped packets give the same stores.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const SystemDataSets &json = fixtureSystemData();
    // Writes each set in turn. Even indexes are saved as binary .CacheData files and odd ones as
    // .packet files. Of the odd ones, i % 4 == 1 is wrapped and i % 4 == 3 is written raw, so set
    // 1 is wrapped and set 3 is not, and every form is covered.
    for (int i = 0; i < SystemDataSetCount; ++i) {
        const QString name = SystemDataNames().at(i);
        if (i % 2 == 0) {
            ASSERT_EQ(json.at(i).saveToFile(dir.filePath(name + QStringLiteral(".CacheData"))), QString());
        } else {
            QFile file(dir.filePath(name + QStringLiteral(".packet")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(i % 4 == 1 ? core::wrapPacket(json.at(i).toPacket()) : json.at(i).toPacket());
        }
    }
    SystemDataSets loaded;
    // An empty error list means every file was read.
    EXPECT_EQ(loaded.loadDirectory(dir.path()), QStringList());
    ModuleStores stores;
    BuildModuleStores(stores, loaded);
    // Matching counts and identical messages show that the files give the same stores as the
    // in-memory fixture.
    EXPECT_EQ(stores.ModuleCount(), fixtureStores().ModuleCount());
    EXPECT_EQ(stores.FieldCount(), fixtureStores().FieldCount());
    EXPECT_EQ(stores.Messages, fixtureStores().Messages);

    // A missing or broken file is named; the other sets still load.
    QFile::remove(dir.filePath(QStringLiteral("Module.CacheData")));
    // Replaces the ModuleSQL packet with bytes that cannot be parsed.
    QFile broken(dir.filePath(QStringLiteral("ModuleSQL.packet")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a packet");
    broken.close();
    SystemDataSets damaged;
    const QStringList errors = damaged.loadDirectory(dir.path());
    // Exactly two errors are expected: the first for the Module set, the second naming the broken
    // packet file.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Module.json")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("ModuleSQL.packet")));
    // A set whose file was read is still active despite the two failures.
    EXPECT_TRUE(damaged.get(QStringLiteral("ModuleField"))->isActive());
    // An unknown set name gives null rather than an empty set.
    EXPECT_EQ(damaged.get(QStringLiteral("NoSuchSet")), nullptr);
}

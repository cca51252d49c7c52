// The lookups over the stores: hash lookups, the table walk, references, panels and record copies.
#include "SystemDataFixture.h"

#include <gtest/gtest.h>

using namespace metadata;
using metadata::test::fixtureStores;

// Unknown or out-of-range input gives null, 0, an empty string or -1 rather than throwing.
TEST(MetadataLookups, ModuleLookupsAnswerEmptyForUnknownInput)
{
    const ModuleStores &s = fixtureStores();
    EXPECT_EQ(s.GetModuleProperty(0), nullptr);
    EXPECT_EQ(s.GetModuleProperty(-5), nullptr);
    EXPECT_EQ(s.GetModuleProperty(424242), nullptr);
    EXPECT_EQ(s.GetModuleNoByCode(QStringLiteral("frmNothing")), 0);
    // Module codes are matched without regard to case.
    EXPECT_EQ(s.GetModuleNoByCode(QStringLiteral("FRMPURCHASEORDER")), 10010);   // codes match without case
    EXPECT_EQ(s.GetModuleCodeByNo(10003), QStringLiteral("frmGoods"));
    EXPECT_EQ(s.GetModuleCodeByNo(7), QString());
    EXPECT_EQ(s.GetModuleNameByNo(10003), QStringLiteral("商品"));
    EXPECT_EQ(s.GetModuleImageIndex(QStringLiteral("frmGoods")), 1);
    EXPECT_EQ(s.GetModuleImageIndex(QStringLiteral("frmNothing")), -1);
    EXPECT_EQ(s.GetModuleTypeCodeByNo(10900), QStringLiteral("Report"));
    // Numbers below 10000 count as system modules, so 9999 is one and 10000 is not.
    EXPECT_TRUE(ModuleStores::IsSystemModule(9999));
    EXPECT_FALSE(ModuleStores::IsSystemModule(10000));
}

TEST(MetadataLookups, CodeDictionaries)
{
    const ModuleStores &s = fixtureStores();
    EXPECT_EQ(s.GetFieldDataTypeCode(5), QStringLiteral("varchar(255)"));
    EXPECT_EQ(s.GetFieldDataTypeCode(77), QString());
    // Operator codes map to numbers, and Between maps to the range operator. Unknown numbers,
    // including 0 and -1, give an empty code.
    EXPECT_EQ(s.GetOperatorTypeNo(QStringLiteral("Between")), Codes::RangeOperatorNo);
    EXPECT_EQ(s.GetOperatorTypeCode(0), QString());
    EXPECT_EQ(s.GetOperatorTypeCode(-1), QString());
    EXPECT_EQ(s.GetControlTypeNo(QStringLiteral("NoSuchControl")), 0);
    EXPECT_EQ(s.GetMaterialSourceTypeNo(QStringLiteral("SelfMade")), 2);
    EXPECT_EQ(s.GetProductTypeCode(1), QStringLiteral("Goods"));
    EXPECT_EQ(s.GetFieldUseTypeNo(QStringLiteral("PrimaryKey")), 1);
    // Unlike the other dictionaries, an unknown field use type throws MetadataError instead of
    // returning 0.
    EXPECT_THROW(s.GetFieldUseTypeNo(QStringLiteral("NoSuchRole")), MetadataError);
}

TEST(MetadataLookups, FetchWalksOneTableInStoreOrder)
{
    const ModuleStores &s = fixtureStores();
    // The cursor carries the position between calls, and the loop ends when the call returns null.
    int cursor = 0;
    QStringList walked;
    while (const TModuleFieldClass *f = s.FetchModuleFieldRecord(10904, 1, cursor))
        walked.append(f->FieldName);
    EXPECT_EQ(walked, QStringList({"OrderNo", "Amount", "RangeDate"}));
    cursor = 0;
    EXPECT_EQ(s.FetchModuleFieldRecord(10900, 1, cursor), nullptr);   // a table without fields
    // When nothing is found, the cursor is left at its start value.
    EXPECT_EQ(cursor, 0);
    // Module or table 0 walks the whole store.
    cursor = 0;
    int count = 0;
    // With module 0 and table 0 every field matches, so the walk visits the whole store.
    while (s.FetchModuleFieldRecord(0, 0, cursor))
        ++count;
    EXPECT_EQ(count, s.FieldCount());
    // Serial numbers run from 1 within each table.
    EXPECT_EQ(s.GetModuleFieldRecord(10904, 1, QStringLiteral("rangedate"))->SerialNo, 3);
}

TEST(MetadataLookups, FieldLookups)
{
    const ModuleStores &s = fixtureStores();
    // A lookup by key field returns the name column that the key feeds. An empty key returns null.
    EXPECT_EQ(s.GetFieldNameByKeyField(10010, 1, QStringLiteral("SupplierNo")), QStringLiteral("SupplierName"));
    EXPECT_EQ(s.GetModuleFieldByKeyField(10010, 1, QString()), nullptr);
    EXPECT_EQ(s.GetModuleFieldCaption(10010, 1, QStringLiteral("DeliveryDate")), QStringLiteral("交货日期"));
    EXPECT_FALSE(s.GetModuleFieldVisible(10010, 1, QStringLiteral("NoSuchField")));
    // ColorNo is one of the SKU module's keys, while SKU, in the same table, is not.
    EXPECT_TRUE(s.IsPrimaryKeyFieldName(*s.GetModuleFieldRecord(10004, 1, QStringLiteral("ColorNo"))));
    EXPECT_FALSE(s.IsPrimaryKeyFieldName(*s.GetModuleFieldRecord(10004, 1, QStringLiteral("SKU"))));
    const TModuleClass &payment = *s.GetModulePropertyByCode(QStringLiteral("frmPurchaseOrderPayment"));
    // For a payment detail, the account and handler lookups give their name columns rather than
    // the numbers.
    EXPECT_EQ(s.GetDetailAccountNoFieldName(payment), QStringLiteral("AccountName"));
    EXPECT_EQ(s.GetDetailPaymentHandlerFieldName(payment), QStringLiteral("PaymentHandlerName"));
    EXPECT_TRUE(s.IsAuditFlagFieldName(QStringLiteral("FinishAuditFlag")));
    EXPECT_FALSE(s.IsAuditFlagFieldName(QString()));
    EXPECT_TRUE(s.IsFinishFlagFieldName(QStringLiteral("DetailQuantityFinishFlag")));
    // The order detail's item keys are the three goods keys. The payment module has none.
    EXPECT_EQ(s.GetItemKeyFields(10011), QStringLiteral("GoodsNo,ColorNo,SizeNo"));
    EXPECT_EQ(s.GetItemKeyFields(10014), QString());
    QList<QPair<QString, TModuleClass *>> items;
    // Each item key is paired with the module it refers to, and GoodsNo comes first with frmGoods.
    EXPECT_TRUE(s.GetItemKeyModules(10011, items));
    ASSERT_FALSE(items.isEmpty());
    EXPECT_EQ(items.first().first, QStringLiteral("GoodsNo"));
    EXPECT_EQ(items.first().second->ModuleCode, QStringLiteral("frmGoods"));
}

TEST(MetadataLookups, ReferencedModulesAndInputControls)
{
    const ModuleStores &s = fixtureStores();
    // Lists, as comma-joined numbers, the non-system modules that a table's fields refer to.
    EXPECT_EQ(s.GetReferencedModuleList(10010, 1), QStringLiteral("10001"));
    EXPECT_EQ(s.GetReferencedModuleList(10010, 2), QStringLiteral("10003,10005"));
    // Search panel of the stored report: RangeDate is a range (two controls); fields without a control count 0.
    EXPECT_EQ(s.CountInputControls(10904, 1, InputPanel::Search), 2);
    // Two editable fields have controls here, but unlike the search panel, RangeDate needs only
    // one control when editing.
    EXPECT_EQ(s.CountInputControls(10904, 1, InputPanel::Edit), 2);   // every field is editable, one has a control
    EXPECT_EQ(s.CountInputControls(10900, 1, InputPanel::Search), 0);
}

TEST(MetadataLookups, StripNumericSuffix)
{
    // Only "Quantity_12" is stripped, and "_7" becomes empty. Names with no digits after the
    // underscore, with a letter among them, or with a second underscore are returned unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"Quantity_12", "Quantity"}, {"Quantity_x1", "Quantity_x1"}, {"Quantity_", "Quantity_"},
        {"A_1_2", "A_1_2"},          {"Plain", "Plain"},             {"_7", ""},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ModuleStores::StripNumericSuffix(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

TEST(MetadataLookups, RecordCopies)
{
    const TModuleFieldClass &source = *fixtureStores().GetModuleFieldRecord(10010, 1, QStringLiteral("SupplierName"));
    // The clone is a separate record: changing its caption leaves the source untouched, while the
    // other attributes are copied.
    auto clone = ModuleStores::CloneModuleFieldRecord(source);
    clone->FieldCaption = QStringLiteral("changed");
    EXPECT_EQ(source.FieldCaption, QStringLiteral("供应商"));
    EXPECT_EQ(clone->RefModuleNo, source.RefModuleNo);

    TModuleFieldClass target;
    target.ModuleNo = 1;
    target.TableNo = 2;
    target.FieldName = QStringLiteral("Mine");
    target.SerialNo = 9;
    // The copy carries attributes such as the key field but keeps the target's own name, module,
    // table and serial number.
    ModuleStores::CopyModuleFieldProperty(source, target);
    EXPECT_EQ(target.FieldName, QStringLiteral("Mine"));
    EXPECT_EQ(target.ModuleNo, 1);
    EXPECT_EQ(target.TableNo, 2);
    EXPECT_EQ(target.SerialNo, 9);
    EXPECT_EQ(target.KeyFieldName, QStringLiteral("SupplierNo"));

    // Turning a field into plain text drops its reference and key, makes it a read-only long text
    // column and removes it from search.
    fixtureStores().SetModuleFieldAsPlainText(target);
    EXPECT_EQ(target.FieldDataTypeCode, QStringLiteral("nvarchar(3072)"));
    EXPECT_TRUE(target.ReadOnlyFlag);
    EXPECT_FALSE(target.SearchFlag);
    EXPECT_EQ(target.RefModuleNo, 0);
    EXPECT_TRUE(target.KeyFieldName.isEmpty());
    EXPECT_EQ(fixtureStores().GetControlTypeCode(target.ControlTypeNo), QStringLiteral("Text"));
}

// Starts from empty stores, so the only message counted is the one for the refused duplicate.
TEST(MetadataLookups, AddingRefusesDuplicatesWithAMessage)
{
    ModuleStores stores;
    int counter = 0;
    ASSERT_NE(stores.AddModuleFieldRecord(5, 1, QStringLiteral("A"), counter), nullptr);
    // The name differs from "A" only in case, so it counts as a duplicate. The add returns null
    // and the counter does not advance.
    EXPECT_EQ(stores.AddModuleFieldRecord(5, 1, QStringLiteral("a"), counter), nullptr);
    EXPECT_EQ(counter, 1);
    // The same name in another table is allowed.
    EXPECT_NE(stores.AddModuleFieldRecord(5, 2, QStringLiteral("A"), counter), nullptr);
    EXPECT_EQ(stores.Messages.size(), 1);
    // Adding a SQL record twice returns the existing record, not a second one.
    EXPECT_EQ(stores.AddModuleSQLRecord(5, 1), stores.AddModuleSQLRecord(5, 1));
}

TEST(MetadataLookups, ReferencedModulesFollowChainsOfLookedUpColumns)
{
    ModuleStores stores;
    for (int no : {10001, 10002, 10003, 10004}) {
        auto m = std::make_unique<TModuleClass>();
        m->ModuleNo = no;
        m->ModuleCode = QStringLiteral("frm%1").arg(no);
        stores.AddModule(std::move(m));
    }
    // Adds one field that refers to a module and names the source column there. A fresh counter is
    // used each time, because counter values are not checked here.
    auto lookedUp = [&](int module, const char *name, int ref, const char *ori) {
        int counter = 0;
        TModuleFieldClass *f = stores.AddModuleFieldRecord(module, 1, QString::fromLatin1(name), counter);
        f->RefModuleNo = ref;
        f->OriFieldName = QString::fromLatin1(ori);
    };
    // The fields of one module table are stored together.
    lookedUp(10001, "RegionName", 10002, "r.AreaName");   // alias before the column
    lookedUp(10001, "SelfName", 10001, "OtherName");      // its own module: listed, not followed
    lookedUp(10001, "SystemName", 500, "X");              // system modules are not listed
    lookedUp(10002, "AreaName", 10003, "ZoneName");
    lookedUp(10003, "ZoneName", 10002, "AreaName");       // back to a listed module: the chain stops
    // The list begins with 10002, then 10003 reached through the chain 10002 to 10003, and only
    // then the module's own 10001. The path back from 10003 to 10002 stops because 10002 is
    // already listed, and module 500 is left out as a system module.
    EXPECT_EQ(stores.GetReferencedModuleList(10001, 1), QStringLiteral("10002,10003,10001"));
    // A module without fields refers to nothing and gives an empty string.
    EXPECT_EQ(stores.GetReferencedModuleList(10004, 1), QString());
}

/*
 * Tests how search-panel inputs become a SQL condition plus a readable description. Each test gets
 * a fresh fixture that builds one order module, 10100, through StoreBuilder. Its search fields
 * differ in operator number, caption, table alias and key columns. Tests feed vectors of
 * SearchInput to BuildSearchCondition and compare both strings. Passing a DataSet switches to
 * filter mode, where columns are matched against that data set. The same file also checks the
 * fixed condition helpers, caption application and party column expressions.
 */
#include "StoreBuilder.h"
#include "sql/FieldValues.h"
#include "sql/ModuleQuery.h"
#include "sql/SQLText.h"
#include "sql/SearchCondition.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace sql;
using sqltest::StoreBuilder;
using Kind = SearchControlKind;

namespace {

class SearchConditionTest : public ::testing::Test {
protected:
    // GoogleTest constructs a new fixture for each test. The stores are therefore rebuilt every
    // time, and changes such as setting WarehouseNoField in one test do not reach the others.
    void SetUp() override
    {
        StoreBuilder b(stores);
        module = &b.module(10100, QStringLiteral("frmSaleOrder"));
        b.sql(10100, 1, QStringLiteral("SaleOrder"));
        // Each call returns a setter that marks the field searchable with the given operator and
        // caption under alias a. The keyed fields below call it first and then override the alias
        // and key.
        auto master = [](int op, const QString &caption) {
            return [op, caption](metadata::TModuleFieldClass &f) {
                f.SearchFlag = true;
                f.OperatorTypeNo = op;
                f.FieldCaption = caption;
                f.KeyFieldNameTableAlias = QStringLiteral("a");
            };
        };
        b.field(10100, 1, QStringLiteral("CreateDate"), master(sqltest::OpBetween, QStringLiteral("制单日期")));
        b.field(10100, 1, QStringLiteral("Remark"), master(sqltest::OpContains, QStringLiteral("备注")));
        b.field(10100, 1, QStringLiteral("OrderCode"), master(sqltest::OpStartsWith, QStringLiteral("单号")));
        // CustomerName compares its key column CustomerNo through alias c, while CustomerName
        // stays the text column.
        b.field(10100, 1, QStringLiteral("CustomerName"), [&](metadata::TModuleFieldClass &f) {
            master(sqltest::OpEqual, QStringLiteral("客户"))(f);
            f.KeyFieldName = QStringLiteral("CustomerNo");
            f.OriFieldName = QStringLiteral("CustomerName");
            f.KeyFieldNameTableAlias = QStringLiteral("c");
            f.RefModuleNo = 10001;
        });
        // The source column already contains its alias. With a non-equal operator, the text is
        // compared against it as written.
        b.field(10100, 1, QStringLiteral("SupplierName"), [&](metadata::TModuleFieldClass &f) {
            master(sqltest::OpContains, QStringLiteral("供应商"))(f);
            f.KeyFieldName = QStringLiteral("SupplierNo");
            f.OriFieldName = QStringLiteral("s.SupplierName");
            f.KeyFieldNameTableAlias = QStringLiteral("s");
        });
        // The key is a comma list of three columns, paired item by item with a comma list of
        // picked key values.
        b.field(10100, 1, QStringLiteral("SKU"), [&](metadata::TModuleFieldClass &f) {
            master(sqltest::OpEqual, QStringLiteral("SKU"))(f);
            f.KeyFieldName = QStringLiteral("GoodsNo,ColorNo,SizeNo");
            f.KeyFieldNameTableAlias = QStringLiteral("b");
        });
        b.field(10100, 1, QStringLiteral("AuditFlag"), master(sqltest::OpEqual, QStringLiteral("审核")));
        b.field(10100, 1, QStringLiteral("StopFlag"), master(sqltest::OpEqual, QStringLiteral("停用")));
        // Operator 0 is not in the operator dictionary that StoreBuilder fills. The
        // skipped-controls test shows that such a field yields no condition.
        b.field(10100, 1, QStringLiteral("NoOperator"), master(0, QStringLiteral("无")));
    }

    // A null target builds SQL for the query. A non-null data set builds a filter over that data
    // set's own columns.
    SearchCondition build(const std::vector<SearchInput> &inputs, const core::DataSet *target = nullptr)
    {
        return BuildSearchCondition(stores, *module, inputs, target);
    }

    metadata::ModuleStores stores;
    // Points into stores. Both are members of the same fixture, so the pointer stays valid for the
    // whole test.
    metadata::TModuleClass *module = nullptr;
};

// The field name is read as UTF-8. The key defaults to empty, and the visibility and checked
// defaults come from SearchInput itself.
SearchInput Input(const char *field, Kind kind, const QString &text, const QString &key = {})
{
    SearchInput input;
    input.fieldName = QString::fromUtf8(field);
    input.kind = kind;
    input.text = text;
    input.key = key;
    return input;
}

} // namespace

// Two date controls on a Between field form one range. The upper end's midnight time is moved to
// 23:59:59 so that rows from anywhere in the last day match.
TEST_F(SearchConditionTest, DateRangeCoversTheWholeLastDay)
{
    const SearchCondition result = build({Input("CreateDate", Kind::DateEdit, QStringLiteral("2026-03-01 00:00:00")),
                                          Input("CreateDate", Kind::DateEdit, QStringLiteral("2026-03-31 00:00:00"))});
    EXPECT_EQ(result.condition,
              QStringLiteral("a.CreateDate >='2026-03-01 00:00:00' and a.CreateDate <='2026-03-31 23:59:59'"));
    EXPECT_EQ(result.description, QStringLiteral("并且【制单日期 >= 2026-03-01 00:00:00】并且【制单日期 <= 2026-03-31 23:59:59】"));
}

TEST_F(SearchConditionTest, RangeEndsAlternateAcrossTwoRanges)
{
    // Three controls on one Between field alternate lower, upper, lower. A date without a time
    // part is used exactly as typed.
    const SearchCondition result = build({Input("CreateDate", Kind::DateEdit, QStringLiteral("not a date")),
                                          Input("CreateDate", Kind::DateEdit, QStringLiteral("2026-03-31")),
                                          Input("CreateDate", Kind::DateEdit, QStringLiteral("2026-04-01"))});
    // The unreadable lower bound still counts as an end: the next control is the upper one.
    EXPECT_EQ(result.condition, QStringLiteral("a.CreateDate <='2026-03-31' and a.CreateDate >='2026-04-01'"));
}

// Contains wraps the text in % on both sides and StartsWith appends %. Apostrophes are doubled in
// the condition but shown single in the description. A comma does not split a single-column field,
// and a ComboBox is treated like an Edit.
TEST_F(SearchConditionTest, TextOperatorsBecomeLike)
{
    struct Case { SearchInput input; const char *condition; const char *description; };
    const Case cases[] = {
        {Input("Remark", Kind::Edit, QStringLiteral("ab")), "a.Remark like'%ab%'", "并且【备注 like %ab%】"},
        {Input("OrderCode", Kind::Edit, QStringLiteral("SO")), "a.OrderCode like'SO%'", "并且【单号 like SO%】"},
        {Input("Remark", Kind::Edit, QStringLiteral("O'x")), "a.Remark like'%O''x%'", "并且【备注 like %O'x%】"},
        {Input("Remark", Kind::Edit, QStringLiteral("a,b")), "a.Remark like'%a,b%'", "并且【备注 like %a,b%】"},
        {Input("Remark", Kind::ComboBox, QStringLiteral("x' or 1=1 --")), "a.Remark like'%x'' or 1=1 --%'",
         "并且【备注 like %x' or 1=1 --%】"},
    };
    for (const Case &c : cases) {
        const SearchCondition result = build({c.input});
        EXPECT_EQ(result.condition, QString::fromUtf8(c.condition));
        EXPECT_EQ(result.description, QString::fromUtf8(c.description));
    }
}

TEST_F(SearchConditionTest, PopUpPickerComparesThePickedKey)
{
    // Text decides whether a picker is used at all: a picked key with empty text adds nothing.
    EXPECT_EQ(build({Input("CustomerName", Kind::PopUpEdit, QString(), QStringLiteral("17"))}).condition, QString());
    const SearchCondition picked = build({Input("CustomerName", Kind::PopUpEdit, QStringLiteral("张三"), QStringLiteral("17"))});
    EXPECT_EQ(picked.condition, QStringLiteral("c.CustomerNo ='17'"));
    EXPECT_EQ(picked.description, QStringLiteral("并且【客户 = 17】"));

    // Another operator compares the text with the source column, without the alias.
    EXPECT_EQ(build({Input("SupplierName", Kind::PopUpEdit, QStringLiteral("华"))}).condition,
              QStringLiteral("s.SupplierName like'%华%'"));

    // A key of several columns pairs up item by item.
    EXPECT_EQ(build({Input("SKU", Kind::PopUpEdit, QStringLiteral("A-红-M"), QStringLiteral("5,6,7"))}).condition,
              QStringLiteral("b.GoodsNo ='5' and b.ColorNo ='6' and b.SizeNo ='7'"));
}

TEST_F(SearchConditionTest, KeyedAndFlagControls)
{
    // A ticked CheckBox adds ='1' and an unticked one adds nothing, so the result has a single
    // StopFlag term. DataComboBox compares the key, while RadioGroup compares its text.
    SearchInput ticked = Input("StopFlag", Kind::CheckBox, QString());
    ticked.checked = true;
    SearchInput unticked = ticked;
    unticked.checked = false;
    const SearchCondition result = build({Input("AuditFlag", Kind::DataComboBox, QStringLiteral("已审核"), QStringLiteral("1")),
                                          ticked, unticked,
                                          Input("CustomerName", Kind::DataComboBox, QStringLiteral("张三"), QStringLiteral("17"))});
    EXPECT_EQ(result.condition, QStringLiteral("a.AuditFlag ='1' and a.StopFlag ='1' and c.CustomerNo ='17'"));
    EXPECT_EQ(build({Input("AuditFlag", Kind::RadioGroup, QStringLiteral("1"))}).condition, QStringLiteral("a.AuditFlag ='1'"));
}

TEST_F(SearchConditionTest, SkippedControlsAndEmptyPanel)
{
    SearchInput hidden = Input("Remark", Kind::Edit, QStringLiteral("x"));
    hidden.visible = false;
    // Each input is skipped for a different reason: hidden, no field name, a Label control, an
    // unknown field, operator 0, or empty text.
    const std::vector<SearchInput> inputs = {
        hidden,
        Input("", Kind::Edit, QStringLiteral("x")),
        Input("Remark", Kind::Label, QStringLiteral("x")),
        Input("NotAField", Kind::Edit, QStringLiteral("x")),
        Input("NoOperator", Kind::Edit, QStringLiteral("x")),
        Input("Remark", Kind::Edit, QString()),
    };
    const SearchCondition result = build(inputs);
    EXPECT_EQ(result.condition, QString());
    EXPECT_EQ(result.description, QString());
    EXPECT_EQ(build({}).condition, QString());
}

// In filter mode, column names are unqualified. CustomerName is dropped because the data set has
// no CustomerNo column, and BuildSearchFilter gives the same condition text.
TEST_F(SearchConditionTest, FilterModeUsesTheDataSetsColumns)
{
    core::DataSet ds;
    ds.addField(QStringLiteral("Remark"), core::FieldKind::WideString);
    ds.addField(QStringLiteral("SupplierName"), core::FieldKind::WideString);
    ds.createDataSet();
    const std::vector<SearchInput> inputs = {
        Input("Remark", Kind::Edit, QStringLiteral("ab")),
        Input("CustomerName", Kind::PopUpEdit, QStringLiteral("张三"), QStringLiteral("17")),   // no CustomerNo column
        Input("SupplierName", Kind::PopUpEdit, QStringLiteral("华")),
    };
    const SearchCondition result = build(inputs, &ds);
    EXPECT_EQ(result.condition, QStringLiteral("Remark like'%ab%' and SupplierName like'%华%'"));
    EXPECT_EQ(result.description, QStringLiteral("并且【备注 like %ab%】并且【供应商 like %华%】"));
    EXPECT_EQ(BuildSearchFilter(stores, *module, ds, inputs), result.condition);
}

TEST(ModuleQuery, ConditionShapes)
{
    metadata::TModuleClass order;
    order.DetailTableRefKeyField = QStringLiteral("OrderNo");
    // An empty key becomes a predicate that is never true, so nothing matches instead of
    // everything.
    EXPECT_EQ(OrderMasterCondition(QStringLiteral("12")), QStringLiteral("a.OrderNo='12'"));
    EXPECT_EQ(OrderMasterCondition(QString()), QStringLiteral("1=2"));
    // A numeric detail key is written bare, while a non-numeric one such as "1;drop" is quoted.
    EXPECT_EQ(OrderDetailCondition(order, QStringLiteral("12")), QStringLiteral("b.OrderNo=12"));
    EXPECT_EQ(OrderDetailCondition(order, QString()), QStringLiteral(" 1=2"));
    EXPECT_EQ(OrderDetailCondition(order, QStringLiteral("1;drop")), QStringLiteral("b.OrderNo='1;drop'"));

    metadata::TModuleClass sku;
    sku.PrimaryKeyField = QStringLiteral("GoodsNo,ColorNo,SizeNo");
    // The comma list of primary key columns pairs with the comma list of values. Each pair is a
    // quoted equality joined by " and ".
    EXPECT_EQ(BaseDataRowCondition(sku, QStringLiteral("1,2,3")),
              QStringLiteral(" and a.GoodsNo='1' and a.ColorNo='2' and a.SizeNo='3'"));
    EXPECT_EQ(BaseDataRowCondition(sku, QString()), QStringLiteral(" and 1=2"));
    EXPECT_EQ(EmptyBaseDataListCondition(), QStringLiteral("0=1"));
    EXPECT_EQ(EmployeeOperationRightCondition(3, 10100), QStringLiteral("a.EmployeeNo=3 and a.ModuleNo=10100"));
    // The search part is put in parentheses after the fixed condition, so an "or" inside it cannot
    // escape.
    EXPECT_EQ(ReportRunCondition(QStringLiteral("a.AuditFlag=1"), QStringLiteral("a.X ='1'"), QString()),
              QStringLiteral("a.AuditFlag=1 and (a.X ='1')"));
}

TEST_F(SearchConditionTest, CaptionsAndPartyColumns)
{
    core::DataSet ds;
    ds.addField(QStringLiteral("remark"), core::FieldKind::WideString);
    ds.addField(QStringLiteral("Extra"), core::FieldKind::Integer);
    ds.createDataSet();
    // Captions are matched to data set fields regardless of case, so "remark" picks up the Remark
    // caption. A field with no metadata keeps its own name as its label.
    ApplyFieldCaptions(stores, ds, module->ModuleNo, 1);
    EXPECT_EQ(ds.field(0).displayLabel(), QStringLiteral("备注"));
    EXPECT_EQ(ds.field(1).displayLabel(), QStringLiteral("Extra"));

    module->WarehouseNoField = QStringLiteral("WarehouseNo");
    // The module's configured party field is returned qualified with the given alias, or bare when
    // the alias is empty. An unconfigured party kind such as CustomerNo becomes a typed null, and
    // EmployeeNo yields no value at all.
    EXPECT_EQ(PartyColumnExpression(*module, QStringLiteral("a"), QStringLiteral("WarehouseNo")), QStringLiteral("a.WarehouseNo"));
    EXPECT_EQ(PartyColumnExpression(*module, QString(), QStringLiteral("WarehouseNo")), QStringLiteral("WarehouseNo"));
    EXPECT_EQ(PartyColumnExpression(*module, QStringLiteral("a"), QStringLiteral("CustomerNo")), QStringLiteral("cast(null as int)"));
    EXPECT_FALSE(PartyColumnExpression(*module, QStringLiteral("a"), QStringLiteral("EmployeeNo")).has_value());
}

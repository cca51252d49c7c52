/*
 * Supplies a fixed schema with rows for the T-SQL tests. It renders that schema as CREATE TABLE
 * and INSERT statements for a dialect, answers column-type questions, and lists the statement and
 * condition shapes the tests run. makeTables builds the data once behind the static in
 * fixtureTables, and every lookup scans that vector in table order. fixtureOptions plugs the
 * column-type lookup into WriteOptions. movementUnion produces union text that several statement
 * shapes embed.
 */
#include "Fixture.h"

#include <cmath>

namespace tsqltest {

using tsql::SqlType;

namespace {

constexpr SqlType I = SqlType::Integer;
constexpr SqlType D = SqlType::Decimal;
constexpr SqlType T = SqlType::Text;
constexpr SqlType DT = SqlType::DateTime;

// Each row holds one SQL literal per column, in column order. NULL is written bare, apostrophes
// are doubled as in 'it''s', and an N prefix marks a national string.
std::vector<Table> makeTables()
{
    std::vector<Table> t;
    // Purchase and sale tables share these column lists, so movementUnion can select the same
    // columns from either pair.
    std::vector<Column> orderColumns = {
        {"OrderNo", I},   {"OrderDate", DT}, {"WarehouseNo", I},   {"PartyNo", I},
        {"AuditFlag", I}, {"SumAmount", D},  {"ParentOrderNo", I}, {"QuantityAbandonFinishFlag", I},
        {"EditDate", DT}, {"Remark", T},     {"OrderCode", T}};
    std::vector<Column> detailColumns = {{"OrderNo", I},  {"GoodsNo", I}, {"ColorNo", I}, {"SizeNo", I},
                                         {"Quantity", D}, {"Price", D},   {"Amount", D},  {"QuantityFinishFlag", I}};
    t.push_back(
        {"PurchaseOrder",
         orderColumns,
         {{"1", "'2024-05-06 10:20:30'", "1", "7", "1", "40", "NULL", "0", "'2024-05-06 10:20:30'", "'it''s'",
           "'P001'"},
          {"2", "'2024-02-10 08:00:00'", "2", "8", "0", "14", "1", "NULL", "'2024-02-10 08:00:00'", "NULL", "'P002'"},
          {"3", "'2024-11-30 23:59:59'", "1", "7", "1", "12", "NULL", "1", "NULL", "'Rush'", "'p003'"}}});
    // Each Amount is Quantity times Price, for example 10*2.5=25. The lines of each order add up
    // to the master SumAmount: order 1 gives 25+15=40, order 2 gives 14 and order 3 gives 12.
    t.push_back({"PurchaseOrderDetail",
                 detailColumns,
                 {{"1", "1", "1", "1", "10", "2.5", "25", "0"},
                  {"1", "2", "1", "2", "5", "3", "15", "1"},
                  {"2", "1", "1", "1", "7", "2", "14", "0"},
                  {"3", "2", "1", "2", "4", "3", "12", "0"}}});
    t.push_back({"SaleOrder",
                 orderColumns,
                 {{"1", "'2024-05-20 09:00:00'", "1", "9", "1", "21", "NULL", "0", "'2024-05-20 09:00:00'", "NULL",
                   "'S001'"}}});
    // 3*5=15 and 1*6=6 add up to 21, which matches the SaleOrder SumAmount.
    t.push_back({"SaleOrderDetail",
                 detailColumns,
                 {{"1", "1", "1", "1", "3", "5", "15", "0"}, {"1", "2", "1", "2", "1", "6", "6", "0"}}});
    t.push_back({"Goods",
                 {{"GoodsNo", I}, {"GoodsCode", T}, {"GoodsName", T}, {"GoodsTypeNo", I}},
                 {{"1", "'G1'", "'Shirt'", "1"}, {"2", "'G2'", "N'裤子'", "2"}}});
    t.push_back({"GoodsType",
                 {{"GoodsTypeNo", I}, {"GoodsTypeCode", T}, {"GoodsTypeName", T}},
                 {{"1", "'T1'", "'Tops'"}, {"2", "'T2'", "'Bottoms'"}}});
    t.push_back({"GoodsSKU",
                 {{"GoodsNo", I}, {"ColorNo", I}, {"SizeNo", I}, {"SKUName", T}},
                 {{"1", "1", "1", "'Shirt-R-S'"}, {"2", "1", "2", "'Trousers-R-M'"}}});
    // One inventory row is 0 and another is NULL. The zero-quantity shape's IsNull(...,0)=0 treats
    // both as zero.
    t.push_back({"Inventory",
                 {{"WarehouseNo", I}, {"GoodsNo", I}, {"ColorNo", I}, {"SizeNo", I}, {"InventoryQuantity", D}},
                 {{"1", "1", "1", "1", "0"}, {"1", "2", "1", "2", "9"}, {"2", "1", "1", "1", "NULL"}}});
    // TempTable has no rows. The placeholder shape joins it on 0=1 to get null columns of its
    // type.
    t.push_back({"TempTable", {{"nvarchar3072", T}}, {}});
    // The two rows, 0 and 1, give the zero-quantity shape one row to join for each value of the
    // computed flag.
    t.push_back({"TempTableCheckBox", {{"CheckedFlag", I}}, {{"0"}, {"1"}}});
    // CanLoginSystem is declared Bool but its literals are quoted, and employee 3 has a NULL
    // SystemFlag.
    t.push_back({"Employee",
                 {{"EmployeeNo", I},
                  {"EmployeeCode", T},
                  {"EmployeeName", T},
                  {"SystemFlag", I},
                  {"CanLoginSystem", SqlType::Bool}},
                 {{"1", "'E1'", "'Boss'", "1", "'1'"},
                  {"2", "'E2'", "'Clerk'", "0", "'1'"},
                  {"3", "'E3'", "'Temp'", "NULL", "'0'"}}});
    t.push_back({"PurchaseOrderPayment",
                 {{"OrderNo", I},
                  {"ParentOrderNo", I},
                  {"AuditFlag", I},
                  {"SumAccountPaymentAmount", D},
                  {"CustomerDepositAmount", D}},
                 {{"1", "1", "1", "30", "NULL"}, {"2", "3", "0", "12", "0"}}});
    return t;
}

// PostgreSQL gets its own type names. Any other dialect gets text, integer or real, with DateTime
// stored as text. The default branch covers Text and every other kind.
QString sqlType(SqlType type, tsql::Dialect dialect)
{
    bool pg = dialect == tsql::Dialect::PostgreSQL;
    switch (type) {
    case SqlType::Integer:
        return "integer";
    case SqlType::Decimal:
        return "numeric(18, 4)";
    case SqlType::Float:
        return pg ? "double precision" : "real";
    case SqlType::DateTime:
        return pg ? "timestamp" : "text";
    case SqlType::Bool:
        return pg ? "boolean" : "integer";
    default:
        return pg ? "varchar(200)" : "text";
    }
}

}   // namespace

const std::vector<Table> &fixtureTables()
{
    static const std::vector<Table> tables = makeTables();
    return tables;
}

// For each table in order, the output has one CREATE TABLE followed by one INSERT per row. A table
// without rows, such as TempTable, yields only its CREATE.
QStringList fixtureSql(tsql::Dialect dialect)
{
    QStringList out;
    for (const Table &t : fixtureTables()) {
        QStringList columns;
        for (const Column &c : t.columns)
            columns << tsql::quoteIdentifier(c.name) + " " + sqlType(c.type, dialect);
        out << QString("CREATE TABLE %1 (%2)").arg(tsql::quoteIdentifier(t.name), columns.join(", "));
        for (const QStringList &row : t.rows) {
            QStringList values = row;
            for (QString &v : values) {
                // Only a literal that starts with N followed by an apostrophe is changed, and
                // remove drops just the N, leaving a plain quoted string.
                if (v.startsWith("N'"))
                    v.remove(0, 1);
            }
            out << QString("INSERT INTO %1 VALUES (%2)").arg(tsql::quoteIdentifier(t.name), values.join(", "));
        }
    }
    return out;
}

// Matching ignores case. An empty table name searches every table and returns the first column
// with that name in table order, so OrderNo resolves from PurchaseOrder. Unknown means no match.
SqlType fixtureColumnType(const QString &table, const QString &column)
{
    for (const Table &t : fixtureTables()) {
        if (!table.isEmpty() && t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Column &c : t.columns) {
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                return c.type;
        }
    }
    return SqlType::Unknown;
}

// Returns the columns of the table whose name matches regardless of case, or an empty list for an
// unknown table.
QStringList fixtureTableColumns(const QString &table)
{
    QStringList out;
    for (const Table &t : fixtureTables()) {
        if (t.name.compare(table, Qt::CaseInsensitive) != 0)
            continue;
        for (const Column &c : t.columns)
            out << c.name;
    }
    return out;
}

tsql::WriteOptions fixtureOptions(tsql::Dialect dialect)
{
    tsql::WriteOptions o;
    o.dialect = dialect;
    // Unlike a direct call to fixtureColumnType, this callback answers Unknown when no table name
    // is given instead of searching every table.
    o.columnType = [](const QString &table, const QString &column) {
        return table.isEmpty() ? SqlType::Unknown : fixtureColumnType(table, column);
    };
    return o;
}

// A direction of 0 or more adds the purchase branch with flag 1, and 0 or less adds the sale
// branch with flag -1, so 0 gives both. The sign is written literally, so the purchase branch
// selects "+b.Quantity". Both branches list the same columns, with a typed null for CustomerNo, so
// the union lines up.
QString movementUnion(int direction)
{
    auto select = [](int moduleNo, const QString &master, const QString &detail, int flag) {
        QString sign = flag < 0 ? "-" : "+";
        return QString(
                   "select %1 as ModuleNo,a.OrderNo as OrderNo,a.OrderDate as OrderDate,a.WarehouseNo as WarehouseNo,"
                   "cast(null as int) as CustomerNo,a.AuditFlag as AuditFlag,a.Remark as Remark,"
                   "b.GoodsNo as GoodsNo,b.ColorNo as ColorNo,b.SizeNo as SizeNo,%2b.Quantity as Quantity,"
                   "b.Price as Price,%2b.Amount as Amount,%3 as UpdateInventoryFlag\r\n"
                   " from %4 a\r\n inner join %5 b on a.OrderNo=b.OrderNo\r\n where a.AuditFlag=1\r\n")
            .arg(moduleNo)
            .arg(sign)
            .arg(flag)
            .arg(master, detail);
    };
    QStringList parts;
    if (direction >= 0)
        parts << select(10001, "PurchaseOrder", "PurchaseOrderDetail", 1);
    if (direction <= 0)
        parts << select(10002, "SaleOrder", "SaleOrderDetail", -1);
    // The branches are joined with the same separator that the report unions use.
    return parts.join("\r\n union all \r\n");
}

const std::vector<Shape> &statementShapes()
{
    // Each shape pairs a name with one statement, and the list is built once. The historical
    // inventory shape keeps a literal %s in its where clause.
    static const std::vector<Shape> shapes = {
        {"module report with goods type joins",
         "select a.OrderNo,a.OrderDate,convert(char(4),a.OrderDate,120) as OrderYear,convert(char(7),a.OrderDate,120) "
         "as OrderMonth,"
         "convert(char(10),a.OrderDate,120) as "
         "OrderDay,a.WarehouseNo,b.GoodsNo,gt.GoodsTypeCode,gt.GoodsTypeName,b.Quantity,b.Amount"
         " from PurchaseOrder a\r\n left join PurchaseOrderDetail b on a.OrderNo=b.OrderNo"
         " \r\n left join Goods on b.GoodsNo=Goods.GoodsNo \r\n left join GoodsType gt on "
         "Goods.GoodsTypeNo=gt.GoodsTypeNo"
         " where a.AuditFlag=1 order by a.OrderNo, b.GoodsNo"},
        {"union report with module name and statistics",
         "select a.* from (\r\n"
         "select 10001 as ModuleNo,a.OrderNo,a.OrderDate,b.GoodsNo,b.Quantity,-b.Quantity as "
         "StatisticsQuantity,b.Amount as StatisticsAmount"
         " from  PurchaseOrder a\r\n inner join PurchaseOrderDetail b on a.OrderNo=b.OrderNo\r\n where a.EditDate is "
         "not null "
         "\r\n union all \r\n"
         "select 10002 as ModuleNo,a.OrderNo,a.OrderDate,b.GoodsNo,b.Quantity,b.Quantity as "
         "StatisticsQuantity,-b.Amount as StatisticsAmount"
         " from  SaleOrder a\r\n inner join SaleOrderDetail b on a.OrderNo=b.OrderNo\r\n where a.EditDate is not null  "
         "and Quantity<>0"
         "\r\n) a order by ModuleNo, OrderNo, GoodsNo"},
        {"unfinished parent picker",
         "select a.OrderNo,b.GoodsNo,b.Quantity from PurchaseOrder a left join PurchaseOrderDetail b on "
         "a.OrderNo=b.OrderNo"
         " where a.AuditFlag=1 and IsNull(a.QuantityAbandonFinishFlag,0)=0 and IsNull(b.QuantityFinishFlag,0)=0 order "
         "by a.OrderNo"},
        {"unpaid orders",
         "select a.OrderNo,a.OrderDate,(case when a.AuditFlag=1 then (a.SumAmount) else 0 end) as SumAmount,"
         "c.OrderNo as ParentOrderNo from PurchaseOrder a\r\n inner join (\r\n"
         "  select IsNull(a.ParentOrderNo,a.OrderNo) as OrderNo\r\n  from PurchaseOrder a\r\n"
         " left join PurchaseOrderPayment b on a.ParentOrderNo=b.OrderNo\r\n  where a.AuditFlag=1\r\n"
         "  group by IsNull(a.ParentOrderNo,a.OrderNo)\r\n"
         "  having IsNull(sum((case when a.AuditFlag=1 then (a.SumAmount) else 0 end)),0)<>IsNull(min(0+(case when "
         "b.AuditFlag=1"
         " then IsNull(b.SumAccountPaymentAmount,0) else 0 end)),0)"
         "  +IsNull(sum((case when b.AuditFlag=1 then "
         "(IsNull(b.SumAccountPaymentAmount,0)+IsNull(b.CustomerDepositAmount,0)) else 0 end)),0)"
         "\r\n ) c on IsNull(a.ParentOrderNo,a.OrderNo)= c.OrderNo\r\n"
         " left join PurchaseOrderPayment b on a.ParentOrderNo=b.OrderNo\r\n where a.AuditFlag=1 order by a.OrderNo"},
        {"historical inventory with placeholder",
         "select a.*,tt.nvarchar3072 as ColorName,tt.nvarchar3072 as GoodsCode,\r\n"
         " tt.nvarchar3072 as GoodsName,tt.nvarchar3072 as SizeName,tt.nvarchar3072 as WarehouseName\r\n from (\r\n"
         "  select a.WarehouseNo,a.GoodsNo,a.ColorNo,a.SizeNo,u.SKUName,\r\n"
         "  cast(sum(a.Quantity) as numeric(18, 3)) as Quantity, \r\n"
         "  cast(sum(a.Amount) as numeric(18, 2)) as Amount\r\n  from (\r\n" +
             movementUnion(0) +
             ") a\r\n   left join GoodsSKU u on a.GoodsNo=u.GoodsNo and a.ColorNo=u.ColorNo and a.SizeNo=u.SizeNo\r\n"
             "  where %s\r\n \tgroup by a.WarehouseNo,a.GoodsNo,a.ColorNo,a.SizeNo,u.SKUName\r\n ) a\r\n"
             " left join TempTable tt on 0=1"},
        {"quantity differences",
         "select a.OrderNo,b.GoodsNo,b.Quantity,c.Quantity as SaleQuantity,"
         "cast((case when IsNull(c.Quantity,0)-IsNull(b.Quantity,0)=0 then null else "
         "IsNull(c.Quantity,0)-IsNull(b.Quantity,0) end)"
         " as numeric(18, 3)) as QuantityDifference1"
         " from PurchaseOrder a\r\n inner join PurchaseOrderDetail b on a.OrderNo= b.OrderNo\r\n left  join (\r\n"
         "  select p1.OrderNo as OrderNo,b.GoodsNo,b.ColorNo,b.SizeNo\r\n   ,cast(sum(b.Quantity) as numeric(18, 3)) "
         "as Quantity\r\n"
         "  from SaleOrder p0\r\n \tleft join PurchaseOrder p1 on p0.PartyNo>0 and p0.PartyNo=p1.PartyNo+2\r\n"
         " \tleft join SaleOrderDetail b on p0.OrderNo=b.OrderNo\r\n  where p1.OrderNo>0 \r\n"
         "  group by p1.OrderNo,b.GoodsNo,b.ColorNo,b.SizeNo\r\n ) c on a.OrderNo=c.OrderNo\r\n"
         "   and b.GoodsNo=c.GoodsNo and b.ColorNo=c.ColorNo and b.SizeNo=c.SizeNo\r\n"
         " where (IsNull(b.Quantity,0)<>IsNull(c.Quantity,0) or IsNull(b.Quantity,0)<>0) order by a.OrderNo, "
         "b.GoodsNo"},
        {"warehouse profit",
         "select "
         "a.OrderYear,a.OrderQuarter,a.OrderMonth,a.WarehouseNo,a.GoodsNo,a.ColorNo,a.SizeNo,a.OffQuantity,a.OffAmount,"
         "a.ToQuantity,a.ToAmount,a.ProfitAmount from (\r\n"
         " select Left(a.OrderMonth, 4) as OrderYear,\r\n"
         " Left(a.OrderMonth, 5)+cast((cast(Right(a.OrderMonth, 2) as int) + 2) / 3 as varchar) as OrderQuarter,\r\n"
         " a.*, b.ToQuantity, b.ToAmount, IsNull(a.OffAmount,0)- IsNull(b.ToAmount,0) as ProfitAmount\r\n from (\r\n"
         " select convert(char(7),OrderDate,120) OrderMonth,\r\n WarehouseNo,GoodsNo, ColorNo, SizeNo,\r\n"
         " cast(sum(UpdateInventoryFlag*Quantity) as numeric(18, 3)) as OffQuantity,\r\n"
         " cast(sum(UpdateInventoryFlag*Amount) as numeric(18, 3)) as OffAmount\r\n from (" +
             movementUnion(-1) +
             ") a\r\n group by convert(char(7),OrderDate,120), WarehouseNo, GoodsNo, ColorNo, SizeNo\r\n ) a\r\n"
             " left join (\r\n select convert(char(7),OrderDate,120) as OrderMonth,WarehouseNo,GoodsNo, ColorNo, "
             "SizeNo,\r\n"
             " cast(sum(UpdateInventoryFlag*Quantity) as numeric(18, 3)) as ToQuantity,\r\n"
             " cast(sum(UpdateInventoryFlag*Amount) as numeric(18, 3)) as ToAmount\r\n from (" +
             movementUnion(1) +
             ") a\r\n group by convert(char(7),OrderDate,120), WarehouseNo, GoodsNo, ColorNo, SizeNo\r\n ) b on"
             " a.OrderMonth=b.OrderMonth and a.WarehouseNo=b.WarehouseNo and a.GoodsNo=b.GoodsNo\r\n"
             "  and a.ColorNo=b.ColorNo and a.SizeNo=b.SizeNo\r\n ) a order by a.GoodsNo"},
        {"inventory with zero-quantity filter",
         "select a.WarehouseNo,a.GoodsNo,a.InventoryQuantity,q.CheckedFlag as ZeroQuantityFlag from Inventory a"
         " left join TempTableCheckBox q on (case when IsNull(a.InventoryQuantity,0)=0 then 0 else 1 end)= "
         "q.CheckedFlag"
         " where q.CheckedFlag=0 order by a.WarehouseNo, a.GoodsNo"},
        {"base data with bracketed names and typed null party",
         "select distinct top 2 [a].[EmployeeNo], a.\"EmployeeCode\", cast(null as int) as CustomerNo, N'固定' as Fixed"
         " from Employee as a with (nolock) where IsNull(a.SystemFlag,0)=0 and IsNull(a.CanLoginSystem,0)=1 order by "
         "a.EmployeeNo desc"},
    };
    return shapes;
}

const std::vector<Shape> &conditionShapes()
{
    // These are condition fragments only. Some start with a space or " and ", so they are meant to
    // be appended to an existing where text.
    static const std::vector<Shape> shapes = {
        {"open order by number", "a.OrderNo='1'"},
        {"empty order", "1=2"},
        {"order detail", " b.OrderNo=1 and b.GoodsNo=2"},
        {"order detail, no master", " 1=2"},
        {"base-data row by key", " and a.GoodsNo='1' and a.GoodsCode='G1'"},
        {"base-data row without key", " and 1=2"},
        {"empty base-data list", "0=1"},
        {"operation rights", "a.EmployeeNo=2 and a.ModuleNo=10001"},
        {"key value condition", " [GoodsNo]=1 and [GoodsCode]='G1'"},
        {"added condition", "a.GoodsNo=1 and (a.GoodsCode='G1')"},
        {"fixed condition of a picker", "1=1 and (a.GoodsTypeNo=1)"},
        {"search: contains", "a.GoodsName like '%hir%'"},
        {"search: starts with, national", "a.GoodsName like N'裤%'"},
        {"search: date range", "a.OrderDate >='2024-05-01 00:00:00' and a.OrderDate <='2024-05-31 23:59:59'"},
        {"search: apostrophe", "a.Remark like '%it''s%'"},
        {"employees that can log in", " IsNull(a.SystemFlag,0)=0 and IsNull(a.CanLoginSystem,0)=1"},
        {"unqualified", "GoodsNo=1"},
        {"material sources", "GoodsTypeNo=1 or GoodsTypeNo=2"},
        {"parent lines not finished", "b.OrderNo='1' and IsNull(b.QuantityFinishFlag,0)=0"},
        {"filter with null", "StopFlag=0 or StopFlag=null"},
        {"between and in", "a.OrderNo between 1 and 3 and a.WarehouseNo in (1, 2) and a.PartyNo not in (3)"},
        {"case and arithmetic",
         "(case when a.Quantity*2>10 then 1 else 0 end)=1 and -a.Quantity<0 and a.Quantity % 2 = 0"},
        {"not and is null", "not (a.Remark is null) and a.ParentOrderNo is not null"},
        {"convert and functions",
         "convert(char(7),a.OrderDate,120)='2024-05' and Left(a.GoodsCode,1)='G' and Len(a.GoodsName)>1"},
    };
    return shapes;
}

// Text that does not parse as a number, or is blank, is returned unchanged. A value within 1e-9 of
// a whole number prints as an integer, so "40.0000" becomes "40". Any other value prints with six
// decimals and then drops trailing zeros, so "2.5000" becomes "2.5". A trailing dot is never left,
// because whole values were handled earlier.
QString normalizeNumber(const QString &text)
{
    bool ok = false;
    double v = text.toDouble(&ok);
    if (!ok || text.trimmed().isEmpty())
        return text;
    if (std::fabs(v - std::round(v)) < 1e-9)
        return QString::number(qint64(std::llround(v)));
    QString s = QString::number(v, 'f', 6);
    while (s.endsWith('0'))
        s.chop(1);
    return s;
}

}   // namespace tsqltest

/*
 * Holds the checks that the SQLite and PostgreSQL tests share. Each check parses T-SQL with the
 * tsql parser, writes it for the given dialect with fixtureOptions, runs it through the Database
 * interface and compares the rows, rendered as text, with fixed expected strings. loadFixture must
 * run first on the same database, because every expected row comes from the fixture data.
 * checkComposedRequests goes through composeModuleQuery instead of run, and it sorts its rows so
 * that the expected text does not depend on the order the database returns them in.
 */
#include "RunChecks.h"

#include "appserver/tsql/Guard.h"
#include "appserver/tsql/Parser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tsqltest {

using tsql::Dialect;

namespace {

// Puts one line per row, joins the columns with | and the lines with a newline. For example, {{1,
// a}, {2, NULL}} gives 1|a and then 2|NULL on the next line, and no rows give an empty string.
QString rowsText(const Rows &rows)
{
    QStringList lines;
    for (const QStringList &r : rows)
        lines << r.join('|');
    return lines.join('\n');
}

// Parses T-SQL, writes it for the dialect and runs it.
Rows run(Database &db, Dialect dialect, const QString &tsqlText)
{
    tsql::ParsedQuery parsed = tsql::parseStatement(tsqlText);
    EXPECT_EQ(parsed.error, QString()) << tsqlText.toStdString();
    // Parse and writer failures are recorded with EXPECT, not ASSERT, so the calling check moves
    // on to its next case. Without a parsed query there is nothing to run, so the result is empty
    // rows.
    if (!parsed.query)
        return {};
    tsql::SqlText sql = tsql::writeQuery(*parsed.query, fixtureOptions(dialect));
    EXPECT_EQ(sql.error, QString()) << tsqlText.toStdString();
    Rows rows;
    QString error;
    EXPECT_TRUE(db.query(sql.text, &rows, &error)) << error.toStdString() << "\n" << sql.text.toStdString();
    return rows;
}

// Orders rows by their |-joined text, compared as strings, so 1|10|25 sorts before 2|9|27.
Rows sorted(Rows rows)
{
    std::sort(rows.begin(), rows.end(),
              [](const QStringList &a, const QStringList &b) { return a.join('|') < b.join('|'); });
    return rows;
}

}   // namespace

// Runs the dialect's fixture statements in order. The fatal assertion stops at the first failing
// statement and prints its SQL, so no later statement runs on a half-built fixture.
void loadFixture(Database &db, Dialect dialect)
{
    for (const QString &sql : fixtureSql(dialect)) {
        QString error;
        ASSERT_TRUE(db.exec(sql, &error)) << error.toStdString() << "\n" << sql.toStdString();
    }
}

void checkExpressionValues(Database &db, Dialect dialect)
{
    // Used by the convert and date-part cases. This value gives Year 2024, Month 5 and Day 6.
    const QString date = "cast('2024-05-06 10:20:30' as datetime)";
    const struct {
        QString expression;
        QString expected;
    } cases[] = {
        {"'a' + 'b'", "ab"},
        {"N'编号' + cast(5 as varchar)", "编号5"},
        {"'x' + IsNull(null, 'y')", "xy"},
        {"'ab' + null", "NULL"},
        {"1 + 2 * 3", "7"},
        {"2 - (3 - 1)", "0"},
        {"-(-3)", "3"},
        {"7 / 2", "3"},
        {"-7 / 2", "-3"},
        {"7 / 2.0", "3.5"},
        {"cast(7 as numeric(18, 2)) / 2", "3.5"},
        {"(cast('05' as int) + 2) / 3", "2"},
        {"7 % 3", "1"},
        {"5 / 0", "NULL"},
        {"cast(2.7 as int)", "2"},
        {"cast(-2.7 as int)", "-2"},
        {"cast('12' as int) + 1", "13"},
        {"cast(2.346 as numeric(18, 2))", "2.35"},
        {"cast(2.5 as numeric(18, 0))", "3"},
        {"cast(1.5 as float) * 2", "3"},
        {"cast(5 as bit)", "1"},
        {"cast(0 as bit)", "0"},
        {"cast('abcdef' as varchar(3))", "abc"},
        {"convert(char(7), " + date + ", 120)", "2024-05"},
        {"convert(varchar(19), " + date + ", 120)", "2024-05-06 10:20:30"},
        {"convert(varchar(10), " + date + ", 23)", "2024-05-06"},
        {"convert(char(8), " + date + ", 108)", "10:20:30"},
        {"convert(char(8), " + date + ", 112)", "20240506"},
        {"convert(varchar(10), " + date + ", 111)", "2024/05/06"},
        {"convert(varchar(10), cast('2024-05-06' as date), 23)", "2024-05-06"},
        {"Year(" + date + ")", "2024"},
        {"Month(" + date + ")", "5"},
        {"Day(" + date + ")", "6"},
        {"IsNull(null, 0)", "0"},
        {"Left('abcdef', 3)", "abc"},
        {"Right('abcdef', 2)", "ef"},
        {"Right('ab', 5)", "ab"},
        {"Right('abc', 0)", ""},
        {"Len('ab  ')", "2"},
        {"Substring('abcdef', 2, 3)", "bcd"},
        {"Upper('ab') + Lower(N'CD')", "ABcd"},
        {"LTrim('  a') + RTrim('b  ') + Replace('xyx', 'y', 'z')", "abxzx"},
        {"Abs(-3)", "3"},
        {"Round(2.346, 2)", "2.35"},
        {"case when 1=1 then 'y' else 'n' end", "y"},
        {"case 2 when 1 then 'one' when 2 then 'two' end", "two"},
        {"case when 'ABC' like 'a%' then 1 else 0 end", "1"},
        {"case when 'abc' like 'a_c' then 1 else 0 end", "1"},
        {"case when 'abc' not like '%b%' then 1 else 0 end", "0"},
        {"case when 'a\\b' like 'a\\b' then 1 else 0 end", "1"},
        {"case when 'a%c' like 'a!%c' escape '!' then 1 else 0 end", "1"},
        {"case when 2 between 1 and 3 and 2 not between 3 and 4 then 1 else 0 end", "1"},
        {"case when 2 in (1, 2) and 2 not in (3) then 1 else 0 end", "1"},
        {"case when null is null and 1 is not null then 1 else 0 end", "1"},
        {"case when not (1 = 2) and (1 != 2 or 1 <> 1) then 1 else 0 end", "1"},
    };
    // Each expression becomes select <expression> as v. The cases fix results such as -7 / 2
    // giving -3, cast(-2.7 as int) giving -2, numeric(18, 0) rounding 2.5 to 3, Len ignoring
    // trailing blanks, and like matching 'ABC' against 'a%'.
    for (const auto &c : cases) {
        Rows rows = run(db, dialect, "select " + c.expression + " as v");
        // A wrong row count ends the whole check at that case, before rows[0] is read.
        ASSERT_EQ(rows.size(), 1u) << c.expression.toStdString();
        EXPECT_EQ(rows[0][0], c.expected) << c.expression.toStdString();
    }
}

// Only checks that the database accepts the written SQL of every shape; the rows are not compared.
void checkStatementsRun(Database &db, Dialect dialect)
{
    for (const Shape &shape : statementShapes()) {
        tsql::ParsedQuery parsed = tsql::parseStatement(shape.text);
        ASSERT_EQ(parsed.error, QString()) << shape.name;
        // tsql::fillSlot receives the always-true condition 1=1, so a filled slot restricts
        // nothing.
        tsql::fillSlot(*parsed.query, tsql::parseExpression("1=1", tsql::ParseMode::Statement).expr);
        tsql::SqlText sql = tsql::writeQuery(*parsed.query, fixtureOptions(dialect));
        ASSERT_EQ(sql.error, QString()) << shape.name;
        Rows rows;
        QString error;
        EXPECT_TRUE(db.query(sql.text, &rows, &error)) << shape.name << ": " << error.toStdString() << "\n"
                                                       << sql.text.toStdString();
    }
}

void checkStatementRows(Database &db, Dialect dialect)
{
    // Looks up a shape by name and returns an empty string when no name matches.
    auto shapeText = [](const char *name) {
        for (const Shape &s : statementShapes()) {
            if (QString(name) == s.name)
                return s.text;
        }
        return QString();
    };
    // Month 5 sold 3 and 1 pieces of what was bought (10 and 5) in May: quarter "2024-2".
    EXPECT_EQ(rowsText(run(db, dialect, shapeText("warehouse profit"))),
              "2024|2024-2|2024-05|1|1|1|1|3|15|10|25|-10\n"
              "2024|2024-2|2024-05|1|2|1|2|1|6|5|15|-9");
    EXPECT_EQ(rowsText(run(db, dialect, shapeText("inventory with zero-quantity filter"))), "1|1|0|0\n2|1|NULL|0");
    EXPECT_EQ(rowsText(run(db, dialect, shapeText("union report with module name and statistics"))),
              "10001|1|2024-05-06 10:20:30|1|10|-10|25\n"
              "10001|1|2024-05-06 10:20:30|2|5|-5|15\n"
              "10001|2|2024-02-10 08:00:00|1|7|-7|14\n"
              "10002|1|2024-05-20 09:00:00|1|3|3|-15\n"
              "10002|1|2024-05-20 09:00:00|2|1|1|-6");
    EXPECT_EQ(rowsText(run(db, dialect, shapeText("unfinished parent picker"))), "1|1|10");
    EXPECT_EQ(rowsText(run(db, dialect, shapeText("base data with bracketed names and typed null party"))),
              "2|E2|NULL|固定");
    EXPECT_EQ(rowsText(run(db, dialect, "select OrderCode + '-' + Remark as v from PurchaseOrder where OrderNo=1")),
              "P001-it's");
    // A flag that PostgreSQL keeps as boolean compares and sums as 0 and 1.
    EXPECT_EQ(
        rowsText(run(db, dialect,
                     "select e.EmployeeCode, e.CanLoginSystem, IsNull(e.CanLoginSystem, 0) + 1 as n from Employee e"
                     " where e.CanLoginSystem=1 and not e.CanLoginSystem <> 1 order by e.EmployeeNo")),
        "E1|1|2\nE2|1|2");
    // The group by the boolean flag gives a sum of 0 for the false group and 2 for the true group,
    // which holds E1 and E2 from the query above. That yields 0|0 and then 2|1.
    EXPECT_EQ(rowsText(run(db, dialect,
                           "select sum(CanLoginSystem) as n, CanLoginSystem from Employee group by CanLoginSystem "
                           "order by CanLoginSystem")),
              "0|0\n2|1");
    EXPECT_EQ(rowsText(run(db, dialect, "select SumAmount / 3 as v from PurchaseOrder where OrderNo=1")), "13.333333");
    // The average over an integer column is expected as a whole number.
    EXPECT_EQ(
        rowsText(run(db, dialect,
                     "select avg(GoodsNo) as a, count(distinct GoodsNo) as c, count(*) as n from PurchaseOrderDetail")),
        "1|2|4");
    EXPECT_EQ(rowsText(run(db, dialect, "select top 2 OrderNo from PurchaseOrder order by OrderNo desc")), "3\n2");
    EXPECT_EQ(rowsText(run(db, dialect,
                           "select OrderNo from PurchaseOrder a where exists (select 1 from PurchaseOrderDetail b"
                           " where b.OrderNo=a.OrderNo and b.GoodsNo=2) order by OrderNo")),
              "1\n3");
    EXPECT_EQ(
        rowsText(
            run(db, dialect,
                "select GoodsName from Goods where GoodsNo in (select GoodsNo from SaleOrderDetail where Quantity>2)")),
        "Shirt");
    EXPECT_EQ(rowsText(run(db, dialect,
                           "select OrderNo, sum(Amount) as s from PurchaseOrderDetail group by OrderNo having "
                           "sum(Amount)>20 order by OrderNo")),
              "1|40");
    // The inner join on g2, coming after the right join, removes the type rows that have no goods,
    // because g.GoodsNo is NULL there.
    EXPECT_EQ(
        rowsText(
            run(db, dialect,
                "select t.GoodsTypeCode, g.GoodsCode from Goods g right join GoodsType t on g.GoodsTypeNo=t.GoodsTypeNo"
                " join Goods g2 on g2.GoodsNo=g.GoodsNo order by t.GoodsTypeCode")),
        "T1|G1\nT2|G2");
    // like must match regardless of case, so %IR% finds Shirt; the second pattern checks a
    // non-Latin prefix.
    EXPECT_EQ(rowsText(run(
                  db, dialect,
                  "select GoodsName from Goods where GoodsName like '%IR%' or GoodsName like N'裤%' order by GoodsNo")),
              "Shirt\n裤子");
    // The scalar sub-select returns the full date-time, while convert style 23 keeps only the date
    // of OrderDate.
    EXPECT_EQ(rowsText(run(
                  db, dialect,
                  "select (select max(OrderDate) from SaleOrder) as LastSale, convert(char(10), OrderDate, 23) as Day"
                  " from PurchaseOrder where OrderNo=2")),
              "2024-05-20 09:00:00|2024-02-10");
}

void checkComposedRequests(Database &db, Dialect dialect)
{
    // Audited orders left-joined with their detail lines; every request below is composed on top
    // of this.
    const QString report =
        "select a.OrderNo, a.OrderDate, a.WarehouseNo, b.GoodsNo, b.Quantity, b.Amount from PurchaseOrder a"
        " left join PurchaseOrderDetail b on a.OrderNo=b.OrderNo where a.AuditFlag=1";
    // Takes the statement's output columns from the fixture's table columns, lets
    // composeModuleQuery apply the request, runs the result and returns the rows sorted.
    auto compose = [&](const QString &statement, const tsql::ModuleRequest &request) {
        tsql::ParsedQuery parsed = tsql::parseStatement(statement);
        EXPECT_EQ(parsed.error, QString());
        tsql::StatementColumns columns = tsql::statementColumns(*parsed.query, fixtureTableColumns);
        tsql::SqlText sql = tsql::composeModuleQuery(*parsed.query, request, columns, fixtureOptions(dialect));
        EXPECT_EQ(sql.error, QString()) << request.condition.toStdString();
        Rows rows;
        QString error;
        EXPECT_TRUE(db.query(sql.text, &rows, &error)) << error.toStdString() << "\n" << sql.text.toStdString();
        return sorted(rows);
    };
    tsql::ModuleRequest request;
    request.condition = " and a.OrderDate>='2024-01-01 00:00:00'";
    request.groupBy = "GoodsNo";
    // NotAColumn adds nothing: grouped by GoodsNo, each row carries only the two sums, 10 and 25
    // for goods 1 and 9 and 27 for goods 2.
    request.sumFields = {"Quantity", "Amount", "NotAColumn"};
    EXPECT_EQ(rowsText(compose(report, request)), "1|10|25\n2|9|27");
    // The lower-case name still groups by WarehouseNo. The single warehouse gets 10 + 9 = 19
    // pieces and 25 + 27 = 52 in amount.
    request.groupBy = "warehouseno";
    EXPECT_EQ(rowsText(compose(report, request)), "1|19|52");
    // The output follows fieldList: Amount first, then WarehouseNo, and Quantity drops out.
    request.fieldList = "Amount,WarehouseNo";
    EXPECT_EQ(rowsText(compose(report, request)), "52|1");

    tsql::ModuleRequest fields;
    // A condition without a leading and is accepted, and the bracketed name selects Quantity; 4
    // and 5 add up to the 9 shown for goods 2 above.
    fields.condition = "b.GoodsNo=2";
    fields.fieldList = "GoodsNo,[Quantity]";
    EXPECT_EQ(rowsText(compose(report, fields)), "2|4\n2|5");

    tsql::ModuleRequest none;
    EXPECT_EQ(compose(report, none).size(), 3u);

    tsql::ModuleRequest historical;
    historical.condition = "a.OrderDate<='2024-06-01 00:00:00'";
    // Only the named shape is checked; if no shape has that name, nothing is checked.
    for (const Shape &s : statementShapes()) {
        if (QString(s.name) != "historical inventory with placeholder")
            continue;
        EXPECT_EQ(rowsText(compose(s.text, historical)),
                  "1|1|1|1|Shirt-R-S|7|10|NULL|NULL|NULL|NULL|NULL\n1|2|1|2|Trousers-R-M|4|9|NULL|NULL|NULL|NULL|NULL");
        // The request object is reused, so its condition is cleared before the warehouse grouping.
        historical.condition.clear();
        historical.groupBy = "WarehouseNo";
        historical.sumFields = {"Quantity"};
        EXPECT_EQ(rowsText(compose(s.text, historical)), "1|15");
    }

    tsql::ModuleRequest branch;
    branch.condition = "WarehouseNo=2 or a.OrderNo=3";
    EXPECT_EQ(rowsText(compose(
                  "select OrderNo, WarehouseNo from PurchaseOrder union all select OrderNo, WarehouseNo from SaleOrder",
                  branch)),
              "2|2\n3|1");

    // Refused client text runs nothing, and the tables stay as they were.
    tsql::ModuleRequest hostile;
    // Two statements joined by a semicolon are refused as a whole. No text comes back, and the
    // later count shows that the delete never ran.
    hostile.condition = "1=1; delete from PurchaseOrder";
    tsql::ParsedQuery parsed = tsql::parseStatement(report);
    tsql::SqlText refused = tsql::composeModuleQuery(
        *parsed.query, hostile, tsql::statementColumns(*parsed.query, fixtureTableColumns), fixtureOptions(dialect));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.text.isEmpty());
    EXPECT_EQ(rowsText(run(db, dialect, "select count(*) from PurchaseOrder")), "3");
}

}   // namespace tsqltest

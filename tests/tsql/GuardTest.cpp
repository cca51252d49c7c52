// Client conditions, group-by lists and field lists: what passes, what is refused, and how they are
// joined to a module statement.

#include "Fixture.h"

#include "appserver/tsql/Guard.h"

#include <gtest/gtest.h>

namespace tsqltest {
namespace {

// The module statement most of these tests share. It has two aliased sources, a and b, and a fixed
// WHERE clause that client conditions are joined to.
const QString kReport =
    "select a.OrderNo, a.OrderDate, a.WarehouseNo, b.GoodsNo, b.Quantity, b.Amount from PurchaseOrder a"
    " left join PurchaseOrderDetail b on a.OrderNo=b.OrderNo where a.AuditFlag=1";

// Parses kReport and resolves its output names and per-alias column sets through the fixture's
// table column lookup. parsed.query is dereferenced without a check, so the statement must parse.
tsql::StatementColumns reportColumns()
{
    tsql::ParsedQuery parsed = tsql::parseStatement(kReport);
    return tsql::statementColumns(*parsed.query, fixtureTableColumns);
}

TEST(TsqlGuard, StatementColumns)
{
    tsql::StatementColumns columns = reportColumns();
    // Output names are the select items without their qualifiers, in select order.
    EXPECT_EQ(columns.outputs, QStringList({"OrderNo", "OrderDate", "WarehouseNo", "GoodsNo", "Quantity", "Amount"}));
    EXPECT_EQ(columns.sources.aliases(), QStringList({"a", "b"}));
    // Alias lookup ignores case: "A" finds alias a. Its set holds every PurchaseOrder column, not
    // only the selected ones, so a condition may test columns the statement does not output.
    EXPECT_TRUE(columns.sources.columnsOf("A").contains("QuantityAbandonFinishFlag"));

    // With a placeholder the condition belongs to the select that holds it.
    for (const Shape &s : statementShapes()) {
        // Only the shape with this exact name is checked; if no shape has the name, the loop
        // asserts nothing.
        if (QString(s.name) != "historical inventory with placeholder")
            continue;
        tsql::StatementColumns historical =
            tsql::statementColumns(*tsql::parseStatement(s.text).query, fixtureTableColumns);
        // The sources are those of the select that holds the placeholder, a and u.
        EXPECT_EQ(historical.sources.aliases(), QStringList({"a", "u"}));
        EXPECT_TRUE(historical.sources.columnsOf("a").contains("UpdateInventoryFlag"));
        // Only the first seven outputs are compared, so more outputs may follow.
        EXPECT_EQ(historical.outputs.mid(0, 7),
                  QStringList({"WarehouseNo", "GoodsNo", "ColorNo", "SizeNo", "SKUName", "Quantity", "Amount"}));
    }
}

TEST(TsqlGuard, EveryConditionShapeIsAccepted)
{
    // ModuleNo and StopFlag are added beside every fixture column so that condition shapes naming
    // them resolve too.
    QStringList all{"ModuleNo", "StopFlag"};
    for (const Table &t : fixtureTables()) {
        for (const Column &c : t.columns)
            all << c.name;
    }
    tsql::ColumnScope scope;
    // Both aliases receive the same full list, so a shape qualified with either a or b finds its
    // column.
    scope.addSource("a", all);
    scope.addSource("b", all);
    for (const Shape &shape : conditionShapes()) {
        // An empty error string means the condition was accepted; the shape name is printed on
        // failure.
        EXPECT_EQ(tsql::checkClientCondition(shape.text, scope).error, QString()) << shape.name;
    }
}

TEST(TsqlGuard, AcceptedConditionsAreSpeltAsTheStatementDoes)
{
    tsql::StatementColumns columns = reportColumns();
    // Checks a condition against the report's sources and writes the accepted tree in SQLite
    // spelling. It returns an empty text when no tree comes back.
    auto sqlite = [&](const QString &condition) {
        tsql::ParsedExpr parsed = tsql::checkClientCondition(condition, columns.sources);
        EXPECT_EQ(parsed.error, QString()) << condition.toStdString();
        return parsed.expr ? tsql::writeExpression(*parsed.expr, fixtureOptions(tsql::Dialect::SQLite)).text
                           : QString();
    };
    // The leading "and" is dropped, and the column is respelled as declared and qualified with its
    // alias.
    EXPECT_EQ(sqlite(" and a.orderno='1'"), "\"a\".\"OrderNo\" = '1'");
    // Unqualified names get the alias that owns them: GoodsNo belongs to b and OrderNo to a.
    EXPECT_EQ(sqlite("goodsno=1 and ORDERNO=2"), "\"b\".\"GoodsNo\" = 1 AND \"a\".\"OrderNo\" = 2");
    // Brackets and alias case are normalized and the N prefix is dropped. The ;-- inside the
    // literal stays string text rather than starting a comment.
    EXPECT_EQ(sqlite("[A].[Remark] like N'%;--%'"), "\"a\".\"Remark\" LIKE '%;--%'");
    // For SQLite, a varchar(10) cast becomes a cast to TEXT cut to ten characters with substr, and
    // + between strings becomes ||.
    EXPECT_EQ(sqlite("cast(a.OrderNo as varchar(10)) + ';' = '1;'"),
              "substr(CAST(\"a\".\"OrderNo\" AS TEXT), 1, 10) || ';' = '1;'");
    // A blank condition gives no tree and no error, so the lambda returns an empty string.
    EXPECT_EQ(sqlite("   "), "");
    EXPECT_FALSE(tsql::checkClientCondition("", columns.sources).expr);
}

TEST(TsqlGuard, HostileConditionsAreRefused)
{
    tsql::StatementColumns columns = reportColumns();
    // Each case pairs a condition with a fragment its error must contain. Length is checked apart
    // from depth. The 40003-character chain of "not " is refused for depth, while the
    // 75018-character or chain is refused for length. So the length limit lies between those two
    // sizes.
    const struct {
        QString condition;
        const char *reason;
    } cases[] = {
        {"1=1; drop table x", "a second statement"},
        {"a.OrderNo=1 or 1=1; shutdown", "a second statement"},
        {"x=1 -- ", "comments"},
        {"a.OrderNo=1 --' and a.AuditFlag=1", "comments"},
        {"a.OrderNo=1 /* */", "comments"},
        {"a.OrderNo in (select OrderNo from Employee)", "sub-queries are not allowed"},
        {"exists (select 1 from Employee)", "sub-queries are not allowed"},
        {"(select count(*) from Employee) > 0", "sub-queries are not allowed"},
        {"exec xp_cmdshell 'dir'", "expected an expression but found 'exec'"},
        {"1=1 exec sp_who", "unexpected 'exec' after the condition"},
        {"waitfor delay '0:0:5'", "expected an expression but found 'waitfor'"},
        {"1=1 waitfor delay '0:0:5'", "unexpected 'waitfor' after the condition"},
        {"a.OrderNo=1 union select * from Employee", "unexpected 'union' after the condition"},
        {"a.OrderNo=1 union all select EmployeeCode, 1, 1, 1, 1, 1 from Employee", "unexpected 'union'"},
        {"foo(a.OrderNo)=1", "unknown function 'foo'"},
        {"char(65)='A'", "unknown function 'char'"},
        {"openrowset('x')=1", "unknown function 'openrowset'"},
        {"sum(a.OrderNo)>0", "not allowed in client text"},
        {"a.Nope=1", "unknown column 'a.Nope'"},
        {"Password='x'", "unknown column 'Password'"},
        {"z.OrderNo=1", "unknown table alias 'z'"},
        {"Employee.EmployeeCode='E1'", "unknown table alias 'Employee'"},
        {"a.OrderCode='it's'", "unterminated string literal"},
        {"a.OrderCode='abc", "unterminated string literal"},
        {"[a.OrderNo=1", "unterminated quoted name"},
        {"(a.OrderNo=1", "expected ')'"},
        {"a.OrderNo=1)", "unexpected ')' after the condition"},
        {"a.OrderNo=1 and %s", "placeholders"},
        {"a.* = 1", "only allowed in a select list"},
        {"@@version=1", "variables"},
        {"a.OrderNo=0x41", "malformed number"},
        {"a.OrderNo=1 " + QString(QChar(0)) + "; drop table x", "NUL"},
        {"a.OrderNo=1 or " + QString("a.OrderNo=1 or ").repeated(5000) + "1=1", "too long"},
        {QString(100000, '(') + "1=1" + QString(100000, ')'), "too long"},
        {QString(10000, '(') + "1=1" + QString(10000, ')'), "nested too deeply"},
        {QString("not ").repeated(10000) + "1=1", "nested too deeply"},
    };
    // Failure messages show only the first 80 characters, since some cases run to tens of
    // thousands.
    for (const auto &c : cases) {
        tsql::ParsedExpr parsed = tsql::checkClientCondition(c.condition, columns.sources);
        EXPECT_FALSE(parsed.expr) << c.condition.left(80).toStdString();
        // Whatever the reason, the refusal message starts with the same prefix.
        EXPECT_TRUE(parsed.error.startsWith("condition refused: ")) << parsed.error.toStdString();
        EXPECT_TRUE(parsed.error.contains(c.reason))
            << c.condition.left(80).toStdString() << " -> " << parsed.error.toStdString();
    }
}

TEST(TsqlGuard, ColumnLists)
{
    // Group-by and field lists are checked against the report's output names, not against table
    // columns.
    QStringList outputs = reportColumns().outputs;
    // Names match without regard to case or brackets and come back spelled as the statement
    // outputs them.
    EXPECT_EQ(tsql::checkClientColumnList("goodsno, [Quantity]", outputs, "group-by list").names,
              QStringList({"GoodsNo", "Quantity"}));
    // An empty list is accepted without an error.
    EXPECT_TRUE(tsql::checkClientColumnList("", outputs, "field list").error.isEmpty());
    // These are refused: a name that is not an output, a second statement, an aggregate, a
    // comment, a qualified name, a trailing comma and a number.
    const char *refused[] = {"Password", "GoodsNo;drop table x", "sum(Quantity)", "GoodsNo--", "a.GoodsNo", "GoodsNo,",
                             "1"};
    for (const char *list : refused) {
        tsql::ParsedNames parsed = tsql::checkClientColumnList(list, outputs, "field list");
        EXPECT_TRUE(parsed.names.isEmpty()) << list;
        // The prefix of the error comes from the label passed as the third argument.
        EXPECT_TRUE(parsed.error.startsWith("field list refused: ")) << list << " -> " << parsed.error.toStdString();
    }
}

TEST(TsqlGuard, ComposedText)
{
    tsql::ParsedQuery parsed = tsql::parseStatement(kReport);
    tsql::StatementColumns columns = reportColumns();
    // Each call composes from the same parsed tree and the report's columns, with options for the
    // given dialect.
    auto compose = [&](const tsql::ModuleRequest &request, tsql::Dialect dialect) {
        return tsql::composeModuleQuery(*parsed.query, request, columns, fixtureOptions(dialect));
    };
    tsql::ModuleRequest request;
    request.condition = "a.WarehouseNo=1 or a.WarehouseNo=2";
    // The client condition is put in parentheses and ANDed after the statement's own WHERE. Its OR
    // therefore cannot widen past the AuditFlag test.
    EXPECT_EQ(compose(request, tsql::Dialect::SQLite).text,
              "SELECT \"a\".\"OrderNo\", \"a\".\"OrderDate\", \"a\".\"WarehouseNo\", \"b\".\"GoodsNo\", "
              "\"b\".\"Quantity\", \"b\".\"Amount\""
              " FROM \"PurchaseOrder\" AS \"a\" LEFT JOIN \"PurchaseOrderDetail\" AS \"b\" ON \"a\".\"OrderNo\" = "
              "\"b\".\"OrderNo\""
              " WHERE \"a\".\"AuditFlag\" = 1 AND (\"a\".\"WarehouseNo\" = 1 OR \"a\".\"WarehouseNo\" = 2)");
    // With a group-by, the module select becomes a sub-select named yc_module. The outer select
    // lists the group column and each sum field under its own name, and "amount" is respelled
    // "Amount" from the outputs.
    request.groupBy = "GoodsNo";
    request.sumFields = {"Quantity", "amount"};
    QString grouped = compose(request, tsql::Dialect::PostgreSQL).text;
    EXPECT_TRUE(grouped.startsWith(
        "SELECT \"GoodsNo\", sum(\"Quantity\") AS \"Quantity\", sum(\"Amount\") AS \"Amount\" FROM (SELECT "))
        << grouped.toStdString();
    EXPECT_TRUE(grouped.endsWith(") AS \"yc_module\" GROUP BY \"GoodsNo\"")) << grouped.toStdString();
    // A field list may name only grouped or summed outputs. OrderDate is neither, so the whole
    // composition fails with that message.
    request.fieldList = "GoodsNo,OrderDate";
    EXPECT_EQ(compose(request, tsql::Dialect::SQLite).error,
              "field list refused: 'OrderDate' is neither grouped nor summed");

    // The cached statement is not changed by composing.
    tsql::ModuleRequest plain;
    // This runs after the requests that carried the OR condition. Its text lacks that condition,
    // which shows the parsed tree was not altered.
    EXPECT_FALSE(compose(plain, tsql::Dialect::SQLite).text.contains("WarehouseNo\" = 2"));

    // The placeholder takes the parsed condition; without one it becomes 1=1.
    for (const Shape &s : statementShapes()) {
        if (QString(s.name) != "historical inventory with placeholder")
            continue;
        tsql::ParsedQuery historical = tsql::parseStatement(s.text);
        tsql::StatementColumns hc = tsql::statementColumns(*historical.query, fixtureTableColumns);
        tsql::ModuleRequest r;
        r.condition = "u.SKUName like '%R%'";
        QString text = tsql::composeModuleQuery(*historical.query, r, hc, fixtureOptions(tsql::Dialect::SQLite)).text;
        // The condition takes the place of %s inside the inner select, ahead of its GROUP BY.
        EXPECT_TRUE(text.contains("WHERE \"u\".\"SKUName\" LIKE '%R%' GROUP BY")) << text.toStdString();
        r.condition.clear();
        text = tsql::composeModuleQuery(*historical.query, r, hc, fixtureOptions(tsql::Dialect::SQLite)).text;
        // With no condition, the placeholder is written as 1 = 1 so the WHERE stays valid.
        EXPECT_TRUE(text.contains("WHERE 1 = 1 GROUP BY")) << text.toStdString();
        r.condition = "a.Password=1";
        EXPECT_TRUE(tsql::composeModuleQuery(*historical.query, r, hc, fixtureOptions(tsql::Dialect::SQLite))
                        .error.startsWith("condition refused: unknown column 'a.Password' (at line 1, column 1)"));
    }
}

}   // namespace
}   // namespace tsqltest

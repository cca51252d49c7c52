// The parser accepts every statement and condition shape, builds the right tree, and refuses bad text
// with the position of the fault.

#include "Fixture.h"

#include "appserver/tsql/Parser.h"

#include <gtest/gtest.h>

namespace tsqltest {
namespace {

using tsql::Expr;
using tsql::ExprKind;

// A compact prefix form of a tree, to assert structure without restating the writer.
QString dump(const Expr &e)
{
    // Indexed by the numeric value of e.op, so the order must follow the operator enumeration,
    // from + to or.
    static const char *const kOps[] = {"+", "-", "*", "/", "%", "=", "<>", "<", "<=", ">", ">=", "and", "or"};
    auto list = [](const QString &head, const std::vector<tsql::ExprPtr> &args, size_t from = 0) {
        QStringList parts{head};
        for (size_t i = from; i < args.size(); ++i)
            parts << dump(*args[i]);
        return "(" + parts.join(' ') + ")";
    };
    // Between, in, in-select, exists, isnull and like carry negation as a flag rather than as a
    // Not node. neg puts "not " in front of their head.
    QString neg = e.negated ? "not " : "";
    switch (e.kind) {
    case ExprKind::Number:
        return e.text;
    case ExprKind::String:
        return "'" + e.text + "'";
    case ExprKind::Null:
        return "null";
    case ExprKind::Column:
        return e.qualifier.isEmpty() ? e.text : e.qualifier + "." + e.text;
    case ExprKind::Star:
        return e.qualifier.isEmpty() ? "*" : e.qualifier + ".*";
    case ExprKind::Slot:
        return "%s";
    case ExprKind::Negate:
        return list("neg", e.args);
    case ExprKind::Not:
        return list("not", e.args);
    case ExprKind::Binary:
    case ExprKind::Logical:
        // Binary and logical nodes keep their operands in args. Three and-ed comparisons can
        // therefore dump as one list, (and (= a 1) (= b 2) (= c 3)).
        return list(kOps[int(e.op)], e.args);
    case ExprKind::Function:
        // count(*) is a function with the star flag set and no arguments.
        if (e.star)
            return "(" + e.text + " *)";
        return list(e.text + (e.distinct ? " distinct" : ""), e.args);
    case ExprKind::Cast:
        // Length and scale are printed only when they are not negative. So cast(z as int) dumps as
        // cast:int, and numeric(18, 3) dumps as cast:numeric18,3.
        return list("cast:" + e.type.name + (e.type.length >= 0 ? QString::number(e.type.length) : "") +
                        (e.type.scale >= 0 ? "," + QString::number(e.type.scale) : ""),
                    e.args);
    case ExprKind::Convert:
        // Convert always prints its length and style: convert(char(7),OrderDate,120) gives
        // convert:char7:120.
        return list("convert:" + e.type.name + QString::number(e.type.length) + ":" + QString::number(e.style), e.args);
    case ExprKind::Case: {
        QStringList parts{"case"};
        if (e.caseOperand)
            parts << dump(*e.caseOperand);
        for (const tsql::WhenClause &w : e.whens)
            parts << dump(*w.when) + "->" + dump(*w.then);
        if (e.caseElse)
            parts << "else " + dump(*e.caseElse);
        return "(" + parts.join(' ') + ")";
    }
    case ExprKind::Between:
        return list(neg + "between", e.args);
    case ExprKind::InList:
        return list(neg + "in", e.args);
    case ExprKind::InQuery:
        // Only the tested operand is shown; the sub-select itself is not dumped.
        return "(" + neg + "in-select " + dump(*e.args[0]) + ")";
    case ExprKind::Exists:
        return "(" + neg + "exists)";
    case ExprKind::IsNull:
        return list(neg + "isnull", e.args);
    case ExprKind::Like:
        return list(neg + "like", e.args);
    case ExprKind::SubQuery:
        return "(select)";
    }
    return "?";
}

QString dumpExpression(const QString &text)
{
    // Statement mode lets placeholders and sub-selects parse. An error is returned as text so it
    // shows up in the compared string.
    tsql::ParsedExpr parsed = tsql::parseExpression(text, tsql::ParseMode::Statement);
    return parsed.expr ? dump(*parsed.expr) : "error: " + parsed.error;
}

TEST(TsqlParser, EveryStatementShapeParses)
{
    for (const Shape &shape : statementShapes()) {
        tsql::ParsedQuery parsed = tsql::parseStatement(shape.text);
        EXPECT_EQ(parsed.error, QString()) << shape.name;
        EXPECT_TRUE(parsed.query) << shape.name;
    }
}

TEST(TsqlParser, EveryConditionShapeParsesInBothModes)
{
    for (const Shape &shape : conditionShapes()) {
        EXPECT_EQ(tsql::parseExpression(shape.text, tsql::ParseMode::Client).error, QString()) << shape.name;
        // Client text may start with "and"; statement mode is given the text without that prefix.
        QString statementForm = shape.text.trimmed().startsWith("and ") ? shape.text.trimmed().mid(4) : shape.text;
        EXPECT_EQ(tsql::parseExpression(statementForm, tsql::ParseMode::Statement).error, QString()) << shape.name;
    }
}

TEST(TsqlParser, ExpressionTrees)
{
    const struct {
        const char *text;
        const char *tree;
    } cases[] = {
        {"a + b * c - d", "(- (+ a (* b c)) d)"},
        {"a or b = 1 and not c = 2", "(or a (and (= b 1) (not (= c 2))))"},
        {"a=1 and b=2 and c=3 or d=4", "(or (and (= a 1) (= b 2) (= c 3)) (= d 4))"},
        {"- -x", "(neg (neg x))"},
        {"+x", "x"},
        {"x % 3", "(% x 3)"},
        {"a.b != 'it''s'", "(<> a.b 'it's')"},
        {"[Order No] <> N'中文'", "(<> Order No '中文')"},
        {"\"a\".\"b c\" >= .5e1", "(>= a.b c .5e1)"},
        {"x not between 1 and 2 and y not like 'a%' escape '!'", "(and (not between x 1 2) (not like y 'a%' '!'))"},
        {"x not in (1, 2) and y in (select 1)", "(and (not in x 1 2) (in-select y))"},
        {"not exists (select 1) and z is not null", "(and (not (exists)) (not isnull z))"},
        {"case when a=1 then 'x' when a=2 then 'y' else 'z' end", "(case (= a 1)->'x' (= a 2)->'y' else 'z')"},
        {"case a when 1 then 2 end", "(case a 1->2)"},
        {"cast(x as numeric(18, 3)) + cast(y as nvarchar(20)) + cast(z as int)",
         "(+ (+ (cast:numeric18,3 x) (cast:nvarchar20 y)) (cast:int z))"},
        {"convert(char(7),OrderDate,120)", "(convert:char7:120 OrderDate)"},
        {"IsNull(sum(a.x),0) <> count(*) + count(distinct y)",
         "(<> (isnull (sum a.x) 0) (+ (count *) (count distinct y)))"},
        {"Left(a.OrderMonth, 5)", "(left a.OrderMonth 5)"},
        {"getdate()", "(getdate)"},
        {"(select max(x) from t) > 1", "(> (select) 1)"},
        {"x = %s", "(= x %s)"},
    };
    // The cases show several rules. Unary plus adds no node, != reads as <>, and a doubled quote
    // is one quote. Bracketed and double-quoted names keep their spaces, and precedence puts *
    // over + and and over or.
    for (const auto &c : cases)
        EXPECT_EQ(dumpExpression(c.text), c.tree) << c.text;
}

TEST(TsqlParser, SelectStructure)
{
    // One statement packs in most of the select grammar. It has distinct, top in parentheses, star
    // items, aliases with and without AS and as a string, a sub-select source, every join kind, a
    // comma-separated source with a schema, group by, having, union all and order by.
    tsql::ParsedQuery parsed = tsql::parseStatement(
        "select distinct top (5) a.*, b.x as [Y], convert(char(7),d,120) OrderMonth, 'lit' as 'Named', * "
        "from T1 a inner join (select x from T2) b on a.k=b.k left outer join T3 on T3.k=a.k right join T4 c on 1=1 "
        "full join T5 e on 1=1 cross join T6, dbo.T7 g "
        "where a.k>0 group by a.k, b.x having count(*)>1 union all select 1,2,3,4,5 from T1 order by 1 desc, 2");
    ASSERT_EQ(parsed.error, QString());
    const tsql::Query &q = *parsed.query;
    ASSERT_EQ(q.selects.size(), 2u);
    // unionAll[0] records that the union after the first select is UNION ALL.
    EXPECT_TRUE(q.unionAll[0]);
    const tsql::SelectCore &s = q.selects[0];
    EXPECT_TRUE(s.distinct);
    EXPECT_EQ(s.top, 5);
    // The five items are a.*, b.x, the convert, 'lit' and *.
    ASSERT_EQ(s.items.size(), 5u);
    EXPECT_EQ(tsql::itemOutputName(s.items[1]), "Y");
    EXPECT_EQ(tsql::itemOutputName(s.items[2]), "OrderMonth");
    EXPECT_EQ(tsql::itemOutputName(s.items[3]), "Named");
    // The join chain from T1 is the first entry and the comma-separated dbo.T7 is the second. Its
    // five joins run inner, left outer, right, full, cross.
    ASSERT_EQ(s.from.size(), 2u);
    EXPECT_EQ(s.from[0].joins.size(), 5u);
    EXPECT_TRUE(s.from[0].joins[0].source.subquery);
    EXPECT_EQ(s.from[0].joins[1].kind, tsql::JoinKind::Left);
    // A table without an alias is exposed under its own name.
    EXPECT_EQ(s.from[0].joins[1].source.exposedName(), "T3");
    EXPECT_EQ(s.from[0].joins[4].kind, tsql::JoinKind::Cross);
    EXPECT_EQ(s.from[1].source.schema, "dbo");
    EXPECT_EQ(s.groupBy.size(), 2u);
    EXPECT_TRUE(s.having);
    // ORDER BY belongs to the whole query, not to the last select.
    ASSERT_EQ(q.orderBy.size(), 2u);
    EXPECT_TRUE(q.orderBy[0].descending);
}

TEST(TsqlParser, CommentsOnlyInStatements)
{
    EXPECT_EQ(tsql::parseStatement("select 1 -- note\n, /* a /* nested */ one */ 2").error, QString());
    // The same line comment in client text is an error.
    EXPECT_NE(tsql::parseExpression("x=1 -- note", tsql::ParseMode::Client).error, QString());
}

TEST(TsqlParser, ErrorsNameThePlace)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        {"select from T", "expected an expression but found 'from' (at line 1, column 8)"},
        {"select a from T where", "expected an expression but found the end of the text (at line 1, column 22)"},
        {"select a\nfrom T where x = 'open", "unterminated string literal (at line 2, column 18)"},
        {"select foo(1)", "unknown function 'foo' (at line 1, column 8)"},
        {"select Left(1)", "the function 'Left' takes 2 argument(s), not 1 (at line 1, column 8)"},
        {"select cast(1 as blob)", "unknown type 'blob' (at line 1, column 18)"},
        {"select 1; select 2", "a second statement (\";\") is not allowed (at line 1, column 9)"},
        {"select a from (select 1)",
         "expected an alias for the sub-select but found the end of the text (at line 1, column 25)"},
        {"select @x", "variables (\"@\") are not allowed (at line 1, column 8)"},
        {"select 1 from #t", "temporary tables (\"#\") are not allowed (at line 1, column 15)"},
        {"select a.b.c from T", "names with more than two parts are not allowed (at line 1, column 11)"},
        {"select 12abc", "malformed number (at line 1, column 8)"},
        {"select top 10 percent a from T", "'top ... percent' is not supported (at line 1, column 15)"},
        {"select 1 /* open", "unterminated comment (at line 1, column 10)"},
        {"select [] from T", "an empty quoted name is not allowed (at line 1, column 8)"},
        {"select a ! b", "unexpected character '!' (at line 1, column 10)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tsql::parseStatement(c.text).error, c.message) << c.text;
}

TEST(TsqlParser, DeepNestingIsAnErrorNotACrash)
{
    // Each form nests 20000 levels: parentheses, a + chain, not, unary minus, case and function
    // calls. The + chain counts as nesting because + builds nested nodes, unlike the flat or list
    // below.
    const int n = 20000;
    const QString nested[] = {
        QString(n, '(') + "1" + QString(n, ')'),
        QString("1") + QString("+1").repeated(n),
        QString("not ").repeated(n) + "1=1",
        QString("- ").repeated(n) + "1",
        QString("case when 1=1 then ").repeated(n) + "1" + QString(" end").repeated(n),
        QString("Abs(").repeated(n) + "1" + QString(")").repeated(n),
    };
    for (const QString &text : nested) {
        tsql::ParsedExpr parsed = tsql::parseExpression(text, tsql::ParseMode::Statement);
        EXPECT_TRUE(parsed.error.contains("nested too deeply")) << parsed.error.toStdString();
    }
    // 5000 nested sub-selects are refused by the statement parser as well.
    QString subSelects = QString("select * from (").repeated(5000) + "select 1 as x" + QString(") t").repeated(5000);
    EXPECT_TRUE(tsql::parseStatement(subSelects).error.contains("nested too deeply"));
    // Long flat lists are fine.
    QString longOr = "x=0" + QString(" or x=1").repeated(20000);
    // 20001 comparisons joined by or are accepted, since or keeps its operands in one flat list.
    EXPECT_EQ(tsql::parseExpression(longOr, tsql::ParseMode::Statement).error, QString());
}

TEST(TsqlParser, NameLists)
{
    // Brackets are removed and spaces around commas are ignored.
    EXPECT_EQ(tsql::parseNameList("GoodsNo,[Color No], SizeNo").names, QStringList({"GoodsNo", "Color No", "SizeNo"}));
    EXPECT_TRUE(tsql::parseNameList("").names.isEmpty());
    // An empty entry, a qualified name, a function call and a second statement are each an error.
    EXPECT_NE(tsql::parseNameList("a,,b").error, QString());
    EXPECT_NE(tsql::parseNameList("a.b").error, QString());
    EXPECT_NE(tsql::parseNameList("sum(a)").error, QString());
    EXPECT_NE(tsql::parseNameList("a; drop table t").error, QString());
}

}   // namespace
}   // namespace tsqltest

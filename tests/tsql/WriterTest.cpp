// The writers' text for the mappings where the dialects differ from T-SQL and from each other.

#include "Fixture.h"

#include "appserver/tsql/Parser.h"
#include "appserver/tsql/Writer.h"

#include <gtest/gtest.h>

namespace tsqltest {
namespace {

using tsql::Dialect;
using tsql::SqlType;

// Columns typed by name: t text, n integer, d decimal, b boolean, dt date-time; anything else unknown.
tsql::WriteOptions typedOptions(Dialect dialect)
{
    // Types come from the column name alone and the table argument is ignored, so each letter has
    // the same type in every table.
    tsql::WriteOptions o;
    o.dialect = dialect;
    o.columnType = [](const QString &, const QString &column) {
        if (column == "t")
            return SqlType::Text;
        if (column == "n")
            return SqlType::Integer;
        if (column == "d")
            return SqlType::Decimal;
        if (column == "b")
            return SqlType::Bool;
        if (column == "dt")
            return SqlType::DateTime;
        return SqlType::Unknown;
    };
    return o;
}

QString written(const QString &text, Dialect dialect)
{
    // Returns the written text, or the parse or writer error with a prefix, so every outcome can
    // be compared as one string.
    tsql::ParsedExpr parsed = tsql::parseExpression(text, tsql::ParseMode::Statement);
    if (!parsed.expr)
        return "parse error: " + parsed.error;
    // The options carry the typed columns, which lets the writer choose between text and numeric
    // forms of + and / for each operand.
    tsql::SqlText sql = tsql::writeExpression(*parsed.expr, typedOptions(dialect));
    return sql.ok() ? sql.text : "error: " + sql.error;
}

// One T-SQL input together with the exact SQLite and PostgreSQL text it must produce.
struct Mapping {
    const char *tsql;
    const char *sqlite;
    const char *postgres;
};

TEST(TsqlWriter, DialectMappings)
{
    // u and v have no known type, so u + v stays an addition. A text side makes + a concatenation,
    // and PostgreSQL casts the other side to text. PostgreSQL wraps each divisor in NULLIF(…, 0)
    // so that zero gives NULL, and it applies TRUNC before a cast to integer, since its own cast
    // rounds. SQLite divides a decimal side as REAL so the fraction stays. On PostgreSQL, like
    // becomes ILIKE with ESCAPE '' so backslash is not an escape.
    const Mapping cases[] = {
        // "+" by static type: a text side joins texts.
        {"t + 'x'", "\"t\" || 'x'", "\"t\" || 'x'"},
        {"n + 1", "\"n\" + 1", "\"n\" + 1"},
        {"u + v", "\"u\" + \"v\"", "\"u\" + \"v\""},
        {"u + 'x'", "\"u\" || 'x'", "CAST(\"u\" AS text) || 'x'"},
        {"'a' + n * 2", "'a' || (\"n\" * 2)", "'a' || CAST(\"n\" * 2 AS text)"},
        {"t + t + t", "\"t\" || \"t\" || \"t\"", "\"t\" || \"t\" || \"t\""},
        {"(t + 'x') + n", "\"t\" || 'x' || \"n\"", "\"t\" || 'x' || CAST(\"n\" AS text)"},
        {"Left(t, 2) + cast(n as varchar)", "substr(\"t\", 1, 2) || CAST(\"n\" AS TEXT)",
         "left(\"t\", 2) || CAST(\"n\" AS text)"},
        // Division: integers truncate; a decimal side divides as real numbers; zero gives NULL.
        {"n / 3", "\"n\" / 3", "\"n\" / NULLIF(3, 0)"},
        {"d / 3", "CAST(\"d\" AS REAL) / 3", "\"d\" / NULLIF(3, 0)"},
        {"n % 3", "\"n\" % 3", "\"n\" % NULLIF(3, 0)"},
        {"x - (y - z)", "\"x\" - (\"y\" - \"z\")", "\"x\" - (\"y\" - \"z\")"},
        {"-(-n)", "-(-\"n\")", "-(-\"n\")"},
        // Casts.
        {"cast(d as int)", "CAST(\"d\" AS INTEGER)", "CAST(TRUNC(CAST(\"d\" AS numeric)) AS integer)"},
        {"cast(n as int)", "CAST(\"n\" AS INTEGER)", "CAST(\"n\" AS integer)"},
        {"cast(null as int)", "CAST(NULL AS INTEGER)", "CAST(NULL AS integer)"},
        {"cast(d as numeric(18, 3))", "round(CAST(\"d\" AS REAL), 3)", "CAST(\"d\" AS numeric(18, 3))"},
        {"cast(d as decimal)", "CAST(round(CAST(\"d\" AS REAL), 0) AS INTEGER)", "CAST(\"d\" AS numeric(18, 0))"},
        {"cast(n as nvarchar(20))", "substr(CAST(\"n\" AS TEXT), 1, 20)", "CAST(\"n\" AS varchar(20))"},
        {"cast(t as datetime)", "datetime(\"t\")", "CAST(\"t\" AS timestamp)"},
        {"cast(dt as date)", "date(\"dt\")", "CAST(\"dt\" AS date)"},
        {"cast(n as bit)", "(\"n\" <> 0)", "CAST((\"n\" <> 0) AS integer)"},
        // Dates.
        {"convert(char(7),dt,120)", "substr(strftime('%Y-%m-%d %H:%M:%S', \"dt\"), 1, 7)",
         "substr(to_char(CAST(\"dt\" AS timestamp), 'YYYY-MM-DD HH24:MI:SS'), 1, 7)"},
        {"convert(varchar(10),dt,23)", "substr(strftime('%Y-%m-%d', \"dt\"), 1, 10)",
         "substr(to_char(CAST(\"dt\" AS timestamp), 'YYYY-MM-DD'), 1, 10)"},
        {"convert(varchar, dt, 108)", "strftime('%H:%M:%S', \"dt\")",
         "to_char(CAST(\"dt\" AS timestamp), 'HH24:MI:SS')"},
        {"convert(datetime, t, 120)", "datetime(\"t\")", "CAST(\"t\" AS timestamp)"},
        {"convert(int, t)", "CAST(\"t\" AS INTEGER)", "CAST(TRUNC(CAST(\"t\" AS numeric)) AS integer)"},
        {"getdate()", "datetime('now', 'localtime')", "LOCALTIMESTAMP(0)"},
        {"Year(dt)", "CAST(strftime('%Y', \"dt\") AS INTEGER)",
         "CAST(EXTRACT(YEAR FROM CAST(\"dt\" AS timestamp)) AS integer)"},
        // Functions.
        {"IsNull(a.x, 0)", "coalesce(\"a\".\"x\", 0)", "coalesce(\"a\".\"x\", 0)"},
        {"Right(t, 2)", "substr(\"t\", -2, 2)", "right(\"t\", 2)"},
        {"Right(t, n + 1)", "substr(\"t\", -(\"n\" + 1), (\"n\" + 1))", "right(\"t\", \"n\" + 1)"},
        {"Len(n)", "length(rtrim(\"n\"))", "length(rtrim(CAST(\"n\" AS text)))"},
        {"Substring(t, 2, 3)", "substr(\"t\", 2, 3)", "substr(\"t\", 2, 3)"},
        {"Round(d, 2)", "round(\"d\", 2)", "round(CAST(\"d\" AS numeric), 2)"},
        {"avg(n) + avg(d)", "CAST(avg(\"n\") AS INTEGER) + avg(\"d\")",
         "CAST(TRUNC(avg(\"n\")) AS bigint) + avg(\"d\")"},
        {"count(distinct n) + count(*)", "count(DISTINCT \"n\") + count(*)", "count(DISTINCT \"n\") + count(*)"},
        // Names and literals.
        {"[Order No] = N'it''s'", "\"Order No\" = 'it''s'", "\"Order No\" = 'it''s'"},
        {"[a\"b] = 1", "\"a\"\"b\" = 1", "\"a\"\"b\" = 1"},
        {"x != 1", "\"x\" <> 1", "\"x\" <> 1"},
        // like: PostgreSQL matches without regard to case and without an escape character, as T-SQL does.
        {"t like 'a%'", "\"t\" LIKE 'a%'", "\"t\" ILIKE 'a%' ESCAPE ''"},
        {"n not like '1_'", "\"n\" NOT LIKE '1_'", "CAST(\"n\" AS text) NOT ILIKE '1_' ESCAPE ''"},
        {"t like '5!%' escape '!'", "\"t\" LIKE '5!%' ESCAPE '!'", "\"t\" ILIKE '5!%' ESCAPE '!'"},
        // Boolean columns of PostgreSQL compare as 0 and 1.
        {"b = 1 and IsNull(b, 0) = 0", "\"b\" = 1 AND coalesce(\"b\", 0) = 0",
         "CAST(\"b\" AS integer) = 1 AND coalesce(CAST(\"b\" AS integer), 0) = 0"},
        // Logic keeps its grouping.
        {"(x = 1 or y = 2) and not z = 3", "(\"x\" = 1 OR \"y\" = 2) AND NOT (\"z\" = 3)",
         "(\"x\" = 1 OR \"y\" = 2) AND NOT (\"z\" = 3)"},
        {"x between 1 and 2 and y in (1, 2) and z is not null",
         "\"x\" BETWEEN 1 AND 2 AND \"y\" IN (1, 2) AND \"z\" IS NOT NULL",
         "\"x\" BETWEEN 1 AND 2 AND \"y\" IN (1, 2) AND \"z\" IS NOT NULL"},
    };
    // Every case is checked for both dialects, and each failure is labelled with its T-SQL input.
    for (const Mapping &m : cases) {
        EXPECT_EQ(written(m.tsql, Dialect::SQLite), m.sqlite) << m.tsql;
        EXPECT_EQ(written(m.tsql, Dialect::PostgreSQL), m.postgres) << m.tsql;
    }
}

// Each sub-expression is written once: deeply nested forms give text in proportion to the input.
TEST(TsqlWriter, NestedFormsStayLinear)
{
    // Depth 100: if an operand were written twice per level, the text would double at each level,
    // far beyond the bound checked below.
    const int n = 100;
    // Each form nests a single construct 100 times: division in parentheses, a cast to bit, Right,
    // a case with like, and Left concatenated with text.
    const QString nested[] = {
        QString("(").repeated(n) + "x" + QString(" / 2.5)").repeated(n),
        QString("cast(").repeated(n) + "x" + QString(" as bit)").repeated(n),
        QString("Right(").repeated(n) + "t" + QString(", 2)").repeated(n),
        QString("(case when ").repeated(n) + "u" + QString(" like 'a' then 'b' end)").repeated(n),
        QString("Left(").repeated(n) + "n" + QString(", 1) + 'x'").repeated(n),
    };
    // Every form is written for both dialects; it must not fail and must stay under 40 output
    // characters per input character.
    for (const QString &text : nested) {
        for (Dialect dialect : {Dialect::SQLite, Dialect::PostgreSQL}) {
            QString sql = written(text, dialect);
            EXPECT_FALSE(sql.startsWith("error")) << sql.left(200).toStdString();
            EXPECT_LT(sql.size(), 40 * text.size()) << text.left(40).toStdString();
        }
    }
}

TEST(TsqlWriter, UnsupportedFormsAreErrors)
{
    // On SQLite, Right writes its length twice (substr with -(n + 1) and (n + 1)), so a length
    // built from nested Right calls is refused.
    EXPECT_TRUE(written("Right(t, Right(t, Right(t, Right(t, 1))))", Dialect::SQLite)
                    .startsWith("error: the length of Right()"));
    // Style 100 has no SQLite mapping and is refused with its number in the message.
    EXPECT_TRUE(written("convert(varchar(20), dt, 100)", Dialect::SQLite)
                    .startsWith("error: convert style 100 is not supported"));
    // Adding a number to a date-time column is refused on SQLite.
    EXPECT_TRUE(written("dt + 1", Dialect::SQLite).startsWith("error: date arithmetic"));
    // A %s placeholder left in an expression is refused when writing for PostgreSQL.
    EXPECT_TRUE(written("x = %s", Dialect::PostgreSQL).startsWith("error: the placeholder"));
}

TEST(TsqlWriter, StatementsTopUnionAndSubSelectTypes)
{
    // Parses and writes a whole statement with the fixture's options. A parse error gives an empty
    // string after the failed expectation.
    auto statement = [](const QString &text, Dialect dialect) {
        tsql::ParsedQuery parsed = tsql::parseStatement(text);
        EXPECT_EQ(parsed.error, QString()) << text.toStdString();
        return parsed.query ? tsql::writeQuery(*parsed.query, fixtureOptions(dialect)).text : QString();
    };
    // top becomes a LIMIT at the end of the statement, the nolock hint is dropped, and the table
    // alias is written with AS.
    EXPECT_EQ(statement("select top 3 a.* from Goods a with (nolock) order by a.GoodsCode desc", Dialect::PostgreSQL),
              "SELECT \"a\".* FROM \"Goods\" AS \"a\" ORDER BY \"a\".\"GoodsCode\" DESC LIMIT 3");
    // A top in the first branch of union all is wrapped in a derived table with a generated alias,
    // because SQLite allows LIMIT only at the end of a compound select.
    EXPECT_EQ(statement("select top 1 GoodsNo from Goods union all select GoodsNo from Inventory", Dialect::SQLite),
              "SELECT * FROM (SELECT \"GoodsNo\" FROM \"Goods\" LIMIT 1) AS \"yc_top0\" UNION ALL SELECT \"GoodsNo\" "
              "FROM \"Inventory\"");
    // The type of a sub-select's column decides "+" outside it: text joins, numbers add.
    EXPECT_EQ(statement("select x.c + x.n as v from (select GoodsCode c, GoodsNo n from Goods) x", Dialect::SQLite),
              "SELECT \"x\".\"c\" || \"x\".\"n\" AS \"v\" FROM (SELECT \"GoodsCode\" AS \"c\", \"GoodsNo\" AS \"n\" "
              "FROM \"Goods\") AS \"x\"");
    // Column types also pass through a.* in a derived table, so two text columns are joined with
    // ||.
    EXPECT_EQ(statement("select x.GoodsCode + x.GoodsName as v from (select a.* from Goods a) x", Dialect::SQLite),
              "SELECT \"x\".\"GoodsCode\" || \"x\".\"GoodsName\" AS \"v\" FROM (SELECT \"a\".* FROM \"Goods\" AS "
              "\"a\") AS \"x\"");
    // On PostgreSQL, two known text columns are joined with || and need no casts.
    EXPECT_EQ(statement("select GoodsName + GoodsCode as v from Goods", Dialect::PostgreSQL),
              "SELECT \"GoodsName\" || \"GoodsCode\" AS \"v\" FROM \"Goods\"");
}

}   // namespace
}   // namespace tsqltest

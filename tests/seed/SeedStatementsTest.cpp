// Every stored statement and fixed condition of the seed is accepted by the server's T-SQL parser.
#include "SeedFixture.h"

#include "appserver/tsql/Parser.h"

#include <gtest/gtest.h>

using seedtest::Row;
using seedtest::Seed;

// Each ModuleSQL row's SQLStatement is parsed as a full statement when it is non-empty. Its
// SQLCondition is always parsed as an expression, even when empty. Failures are labelled
// "ModuleNo/TableNo".
TEST(SeedStatements, ParseWithTheServersGrammar)
{
    int statements = 0;
    for (const Row &sql : Seed::instance().rows(QStringLiteral("ModuleSQL"))) {
        const std::string where = sql[QStringLiteral("ModuleNo")].toStdString() + "/" +
                                  sql[QStringLiteral("TableNo")].toStdString();
        const QString statement = sql[QStringLiteral("SQLStatement")];
        if (!statement.isEmpty()) {
            ++statements;
            const tsql::ParsedQuery parsed = tsql::parseStatement(statement);
            EXPECT_TRUE(parsed.error.isEmpty()) << where << ": " << parsed.error.toStdString() << "\n"
                                                << statement.toStdString();
        }
        const QString condition = sql[QStringLiteral("SQLCondition")];
        const tsql::ParsedExpr parsed = tsql::parseExpression(condition, tsql::ParseMode::Statement);
        EXPECT_TRUE(parsed.error.isEmpty()) << where << ": " << parsed.error.toStdString();
    }
    // More than 200 non-empty statements must have been parsed, so the test cannot pass on a seed
    // with few or none.
    EXPECT_GT(statements, 200);
}

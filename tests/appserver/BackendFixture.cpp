/*
 * Backs the parameterised backend fixture. For PostgreSQL it builds a connection string that
 * points at a randomly named database prefix, hands it to the server settings, and drops every
 * database under that prefix after the test. SQLite cases keep an empty URL, and that empty URL is
 * also what makes TearDown do nothing.
 */
#include "BackendFixture.h"

#include "store/PostgresStore.h"

#include <QRandomGenerator>

namespace {

// The test server's address with the database prefix replaced by a fresh one.
QString withPrefix(const QString &conninfo, const QString &prefix)
{
    if (conninfo.startsWith(QLatin1String("postgres")) && conninfo.contains(QLatin1String("://")))
        return conninfo + (conninfo.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("dbname=") + prefix;
    return conninfo + QStringLiteral(" dbname=") + prefix;   // a later keyword wins
}

} // namespace

void BackendTest::SetUp()
{
    // SQLite keeps m_databaseUrl empty.
    if (GetParam() != Backend::Postgres)
        return;
    const QString conninfo = qEnvironmentVariable("YC_TEST_PG_CONNINFO");
    if (conninfo.isEmpty())
        GTEST_SKIP() << "PostgreSQL case skipped: set YC_TEST_PG_CONNINFO to a server (scripts/test.d/postgres.sh starts one)";
    // Masking to 48 bits leaves at most 12 hex digits, zero-padded. For example, 0xabc gives
    // "yct_000000000abc".
    const QString prefix = QStringLiteral("yct_%1").arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
    m_databaseUrl = withPrefix(conninfo, prefix);
}

void BackendTest::TearDown()
{
    if (m_databaseUrl.isEmpty())
        return;
    try {
        // Errors are reported as a test failure instead of being thrown out of TearDown.
        appserver::store::PostgresStore::dropAllDatabases(m_databaseUrl);
    } catch (const std::exception &e) {
        ADD_FAILURE() << "dropping the test databases: " << e.what();
    }
}

std::function<void(appserver::ServerSettings &)> BackendTest::backendSettings(std::function<void(appserver::ServerSettings &)> more) const
{
    // The URL is copied into the lambda. The caller's tweak runs after it, so the tweak can still
    // override databaseUrl.
    return [url = m_databaseUrl, more = std::move(more)](appserver::ServerSettings &s) {
        s.databaseUrl = url;
        if (more)
            more(s);
    };
}

std::string backendName(const testing::TestParamInfo<Backend> &info)
{
    // Provides the suffix gtest appends to each instantiated test name.
    return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

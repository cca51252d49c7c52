// Every statement stops at the server's time limit, and as soon as the client of its call has gone away.

#include "store/Postgres.h"
#include "store/Sqlite.h"
#include "store/StatementLimits.h"
#include "store/StoreError.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using appserver::store::StatementLimits;

namespace {

// Runs the statement; returns the error text and how long it took.
struct Outcome {
    QString error;
    qint64 ms = 0;
};

// Each run uses a new database in its own temporary folder, and the timer covers both preparing
// and running the statement.
Outcome runSqlite(const QString &sql)
{
    QTemporaryDir dir;
    appserver::store::SqliteConnection db(dir.filePath(QStringLiteral("t.db")), true);
    QElapsedTimer t;
    t.start();
    Outcome run;
    try {
        db.prepare(sql).run();
    } catch (const appserver::store::StoreError &e) {
        run.error = QString::fromUtf8(e.what());
    }
    run.ms = t.elapsed();
    return run;
}

Outcome runPostgres(const QString &sql)
{
    const QByteArray conninfo = qgetenv("YC_TEST_PG_CONNINFO");
    // Connects to the maintenance database of the address given in YC_TEST_PG_CONNINFO.
    appserver::store::PgConnection db(appserver::store::PostgresAddress(QString::fromUtf8(conninfo))
                                          .connectionParameters(appserver::store::PostgresAddress::maintenanceDatabase()));
    QElapsedTimer t;
    t.start();
    Outcome run;
    try {
        db.exec(sql);
    } catch (const appserver::store::StoreError &e) {
        run.error = QString::fromUtf8(e.what());
    }
    run.ms = t.elapsed();
    return run;
}

// The recursive query never ends on its own, so only a stop can end it.
const QString EndlessSqlite = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c");
// Thirty seconds is far above the 10000 ms bound checked below, so passing shows the statement was
// stopped early.
const QString LongPostgres = QStringLiteral("SELECT pg_sleep(30)");

struct TimeLimit {
    // Sets the shared time limit for one block and puts it back to 0 on leaving, so the limit does
    // not reach later blocks.
    explicit TimeLimit(int ms) { StatementLimits::setTimeoutMs(ms); }
    ~TimeLimit() { StatementLimits::setTimeoutMs(0); }
};

} // namespace

TEST(StatementLimits, SqliteStopsAtTheTimeLimitAndWhenTheClientLeaves)
{
    {
        TimeLimit limit(300);
        const Outcome run = runSqlite(EndlessSqlite);
        EXPECT_TRUE(run.error.contains(QLatin1String("statement was stopped"))) << run.error.toStdString();
        EXPECT_LT(run.ms, 10000);
    }
    {
        // A callback that returns true stands for a client that has gone away, and the statement
        // is stopped even with no time limit set.
        const StatementLimits::CallScope call([] { return true; });
        const Outcome run = runSqlite(EndlessSqlite);
        EXPECT_TRUE(run.error.contains(QLatin1String("statement was stopped"))) << run.error.toStdString();
    }
    // A callback that returns false lets a short statement finish without error.
    const StatementLimits::CallScope stays([] { return false; });
    EXPECT_EQ(runSqlite(QStringLiteral("SELECT 1")).error, QString());
}

TEST(StatementLimits, PostgresStopsAtTheTimeLimitAndWhenTheClientLeaves)
{
    // Skipped when no PostgreSQL server is configured.
    if (qgetenv("YC_TEST_PG_CONNINFO").isEmpty())
        GTEST_SKIP() << "YC_TEST_PG_CONNINFO names no PostgreSQL server";
    {
        TimeLimit limit(300);
        const Outcome run = runPostgres(LongPostgres);
        EXPECT_TRUE(run.error.contains(QLatin1String("statement was stopped"))) << run.error.toStdString();
        EXPECT_LT(run.ms, 10000);
    }
    {
        const StatementLimits::CallScope call([] { return true; });
        const Outcome run = runPostgres(LongPostgres);
        EXPECT_TRUE(run.error.contains(QLatin1String("statement was stopped"))) << run.error.toStdString();
        EXPECT_LT(run.ms, 10000);
    }
}

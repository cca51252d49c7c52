// The same checks as on SQLite, on a PostgreSQL server when one is reachable (YC_TEST_PG_CONNINFO, else
// the libpq defaults). Each run works in a schema of its own and drops it afterwards.

#include "RunChecks.h"

#include <QtGlobal>

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <unistd.h>

namespace tsqltest {
namespace {

// Connects and prepares a private schema in the constructor. ok() is false when either step
// failed, and the fixture then skips.
class PostgresDatabase final : public Database {
public:
    PostgresDatabase()
    {
        QByteArray conninfo = qgetenv("YC_TEST_PG_CONNINFO");
        // Without the variable, libpq uses its own default host, user and database. The
        // three-second timeout makes an unreachable server fail fast, so the tests skip.
        if (conninfo.isEmpty())
            conninfo = "connect_timeout=3";
        conn_ = PQconnectdb(conninfo.constData());
        if (PQstatus(conn_) != CONNECTION_OK)
            return;
        // The process id keeps this name apart from the schemas of other test processes on the
        // same server.
        schema_ = QString("yc_tsql_test_%1").arg(getpid());
        QString error;
        // Notices are silenced for DROP IF EXISTS, a leftover schema with the same name is
        // dropped, and search_path sends the fixture's unqualified tables into the new schema.
        ok_ = exec(QString("SET client_min_messages TO warning; DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1;"
                           " SET search_path TO %1")
                       .arg(schema_),
                   &error);
    }
    ~PostgresDatabase() override
    {
        // PQfinish runs even after a failed connect, because PQconnectdb returns a connection
        // object either way.
        if (ok_) {
            QString error;
            exec(QString("DROP SCHEMA %1 CASCADE").arg(schema_), &error);
        }
        PQfinish(conn_);
    }
    bool ok() const { return ok_; }
    QString connectionError() const { return QString::fromUtf8(PQerrorMessage(conn_)); }

    bool exec(const QString &sql, QString *error) override
    {
        PGresult *r = PQexec(conn_, sql.toUtf8().constData());
        bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        if (!good)
            *error = QString::fromUtf8(PQresultErrorMessage(r));
        PQclear(r);
        return good;
    }

    bool query(const QString &sql, Rows *rows, QString *error) override
    {
        // Parameter-free extended protocol: exactly one statement is accepted.
        PGresult *r = PQexecParams(conn_, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
        // A statement that runs but returns no rows counts as a failure here.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            *error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
            return false;
        }
        for (int row = 0; row < PQntuples(r); ++row) {
            QStringList values;
            for (int col = 0; col < PQnfields(r); ++col) {
                if (PQgetisnull(r, row, col)) {
                    values << "NULL";
                    continue;
                }
                QString v = QString::fromUtf8(PQgetvalue(r, row, col));
                Oid type = PQftype(r, col);
                // Values of these types go through normalizeNumber so that their text matches what
                // the SQLite backend returns; all other types keep libpq's text.
                bool numeric = type == 20 || type == 21 || type == 23 || type == 700 || type == 701 || type == 1700;
                bool boolean = type == 16;   // shown as 1 and 0, as the data layer reads it
                // libpq writes a boolean as t or f, so t becomes 1 and anything else becomes 0.
                values << (numeric ? normalizeNumber(v) : boolean ? QString(v == "t" ? "1" : "0") : v);
            }
            rows->push_back(values);
        }
        PQclear(r);
        return true;
    }

private:
    PGconn *conn_ = nullptr;
    QString schema_;
    bool ok_ = false;
};

// gtest builds a fresh fixture for each test, so every test connects, creates its schema, loads
// the fixture and drops the schema afterwards.
class TsqlPostgresRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!db.ok())
            GTEST_SKIP() << "no PostgreSQL server reachable: " << db.connectionError().toStdString();
        loadFixture(db, tsql::Dialect::PostgreSQL);
    }
    PostgresDatabase db;
};

TEST_F(TsqlPostgresRun, ExpressionValues) { checkExpressionValues(db, tsql::Dialect::PostgreSQL); }
TEST_F(TsqlPostgresRun, EveryStatementShapeRuns) { checkStatementsRun(db, tsql::Dialect::PostgreSQL); }
TEST_F(TsqlPostgresRun, StatementRows) { checkStatementRows(db, tsql::Dialect::PostgreSQL); }
TEST_F(TsqlPostgresRun, ComposedRequests) { checkComposedRequests(db, tsql::Dialect::PostgreSQL); }

}   // namespace
}   // namespace tsqltest

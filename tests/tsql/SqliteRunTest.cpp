// The SQLite text of every shape runs on a real in-memory database and gives the expected rows.

#include "RunChecks.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tsqltest {
namespace {

// Each instance opens its own in-memory database, so every test starts from an empty one that is
// gone after sqlite3_close.
class SqliteDatabase final : public Database {
public:
    SqliteDatabase() { sqlite3_open(":memory:", &db_); }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    bool exec(const QString &sql, QString *error) override
    {
        char *message = nullptr;
        // sqlite3_exec runs every statement in the string. It reports an error through message,
        // which SQLite allocates and sqlite3_free releases.
        int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &message);
        if (message) {
            *error = QString::fromUtf8(message);
            sqlite3_free(message);
        }
        return rc == SQLITE_OK;
    }

    bool query(const QString &sql, Rows *rows, QString *error) override
    {
        sqlite3_stmt *stmt = nullptr;
        QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        // Only the first statement is prepared; tail points at whatever text follows it.
        if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, &tail) != SQLITE_OK) {
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
            return false;
        }
        // Anything other than blanks after the first statement is refused, which matches the
        // single-statement rule of the PostgreSQL backend.
        if (tail && QByteArray(tail).trimmed().size() > 0) {
            *error = "more than one statement";
            sqlite3_finalize(stmt);
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The case follows each value's storage class, not the declared column type, so a
                // number stored as text is not normalised.
                switch (sqlite3_column_type(stmt, i)) {
                case SQLITE_NULL:
                    row << "NULL";
                    break;
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    row << normalizeNumber(
                        QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
                    break;
                default:
                    row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
                }
            }
            rows->push_back(row);
        }
        // A failing step keeps the rows already appended, but the call returns false with SQLite's
        // message.
        if (rc != SQLITE_DONE)
            *error = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        return rc == SQLITE_DONE;
    }

private:
    sqlite3 *db_ = nullptr;
};

class TsqlSqliteRun : public ::testing::Test {
protected:
    // Every test loads the fixture into its own fresh database.
    void SetUp() override { loadFixture(db, tsql::Dialect::SQLite); }
    SqliteDatabase db;
};

TEST_F(TsqlSqliteRun, ExpressionValues) { checkExpressionValues(db, tsql::Dialect::SQLite); }
TEST_F(TsqlSqliteRun, EveryStatementShapeRuns) { checkStatementsRun(db, tsql::Dialect::SQLite); }
TEST_F(TsqlSqliteRun, StatementRows) { checkStatementRows(db, tsql::Dialect::SQLite); }
TEST_F(TsqlSqliteRun, ComposedRequests) { checkComposedRequests(db, tsql::Dialect::SQLite); }

}   // namespace
}   // namespace tsqltest

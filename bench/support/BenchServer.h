#pragma once
// An application server in this process with one account set, on SQLite or (when YC_TEST_PG_CONNINFO names a
// server) on PostgreSQL in throw-away databases, and the engines' own connections to that account set for the
// baselines the benchmarks run beside the server.
#include "AppServer.h"
#include "net/Log.h"
#include "store/Postgres.h"
#include "store/PostgresStore.h"
#include "store/Store.h"

#include "rpc/Client.h"
#include "rpc/MethodCatalogue.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace benchsupport {

enum class Backend { Sqlite, Postgres };

// The shared test server's address with a fresh database prefix; empty when none is set.
inline QString postgresUrl()
{
    const QString conninfo = qEnvironmentVariable("YC_TEST_PG_CONNINFO");
    if (conninfo.isEmpty())
        return {};
    const QString prefix = QStringLiteral("ycb_%1").arg(QRandomGenerator::global()->generate64() & 0xffffffffffffULL, 12, 16, QLatin1Char('0'));
    if (conninfo.startsWith(QLatin1String("postgres")) && conninfo.contains(QLatin1String("://")))
        return conninfo + (conninfo.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("dbname=") + prefix;
    return conninfo + QStringLiteral(" dbname=") + prefix;
}

// A whole count from the environment (data sizes a CI build turns down), else the fallback.
inline int sizeFromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

class BenchServer final {
public:
    static constexpr const char *EmployeePassword = "bench-pw";

    // url empty: SQLite files in a temporary folder.
    explicit BenchServer(const QString &url) : m_databaseUrl(url)
    {
        appserver::log::setSink([](const QString &) {});
        m_settings.dataDir = m_dir.filePath(QStringLiteral("data"));
        m_settings.seedDir = appserver::AppServer::defaultSeedDir();
        m_settings.databaseUrl = m_databaseUrl;
        m_settings.port = 0;
        m_settings.logCalls = false;
        m_settings.selfServiceAccountSets = true;   // the account set is made without an administrator
        m_settings.hashCost = appserver::security::HashCost::Minimum;
        m_settings.initialEmployeePassword = QString::fromLatin1(EmployeePassword);
        m_server = std::make_unique<appserver::AppServer>(m_settings);
        m_server->start();

        rpc::Client c = client(false);
        c.call(QStringLiteral("ServerCreateUserDatabase3"), {rpc::WireValue::string({}), rpc::WireValue::string(QStringLiteral("bench")),
                                                            rpc::WireValue::string(QStringLiteral("pw")), rpc::WireValue::string(QStringLiteral("bench")),
                                                            rpc::WireValue::string(QStringLiteral("bench"))});
        m_code = c.call(QStringLiteral("ServerCheckDatabase"), {rpc::WireValue::string(QStringLiteral("bench")), rpc::WireValue::string(QStringLiteral("pw")),
                                                               rpc::WireValue::int64(0)})
                     .params[2].toInt64();
    }

    ~BenchServer()
    {
        m_server.reset();
        if (m_databaseUrl.isEmpty())
            return;
        try {
            appserver::store::PostgresStore::dropAllDatabases(m_databaseUrl);
        } catch (const std::exception &e) {
            std::fprintf(stderr, "dropping the bench databases: %s\n", e.what());
        }
    }

    BenchServer(const BenchServer &) = delete;
    BenchServer &operator=(const BenchServer &) = delete;

    qint64 code() const { return m_code; }
    quint16 port() const { return m_server->port(); }
    Backend backend() const { return m_databaseUrl.isEmpty() ? Backend::Sqlite : Backend::Postgres; }
    const appserver::ServerSettings &settings() const { return m_settings; }
    const QString &databaseUrl() const { return m_databaseUrl; }
    QString accountSetFile() const { return QDir(m_settings.dataDir).filePath(QStringLiteral("accountsets/%1.db").arg(m_code)); }

    // The store the server uses, opened a second time (schema reads, fixtures).
    std::unique_ptr<appserver::store::Store> openStore() const { return appserver::store::openStore(m_settings.dataDir, m_databaseUrl); }
    std::unique_ptr<appserver::store::AccountSetStore> openAccountSet(appserver::store::Store &store) const
    {
        return store.accountSet(*store.system().accountSetByCode(m_code));
    }

    // A kept connection, logged in as the system employee unless loggedIn is false.
    rpc::Client client(bool loggedIn = true) const
    {
        rpc::Client c;
        c.connect(QStringLiteral("127.0.0.1"), m_server->port());
        if (!loggedIn)
            return c;
        c.call(QStringLiteral("ServerCheckDatabase"), {rpc::WireValue::string(QStringLiteral("bench")), rpc::WireValue::string(QStringLiteral("pw")),
                                                      rpc::WireValue::int64(0)});
        const QString error = c.call(QString::fromUtf16(rpc::method::EmployeeLogin),
                                     {rpc::WireValue::int64(m_code), rpc::WireValue::int32(1), rpc::WireValue::string(QString::fromLatin1(EmployeePassword))})
                                  .result.toString();
        if (!error.isEmpty())
            throw std::runtime_error(error.toStdString());
        return c;
    }

    // libpq's connection to the account set's database (PostgreSQL only); the caller finishes it.
    PGconn *connectPostgres() const
    {
        const appserver::store::PostgresAddress address(m_databaseUrl);
        std::vector<const char *> keys, values;
        const auto parameters = address.connectionParameters(address.prefix() + QStringLiteral("_%1").arg(m_code));
        for (const auto &[key, value] : parameters) {
            keys.push_back(key.c_str());
            values.push_back(value.c_str());
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        PGconn *conn = PQconnectdbParams(keys.data(), values.data(), 0);
        if (PQstatus(conn) != CONNECTION_OK) {
            const std::string message = PQerrorMessage(conn);
            PQfinish(conn);
            throw std::runtime_error(message);
        }
        return conn;
    }

private:
    QTemporaryDir m_dir;
    QString m_databaseUrl;
    appserver::ServerSettings m_settings;
    std::unique_ptr<appserver::AppServer> m_server;
    qint64 m_code = 0;
};

// One fixture per backend, made when a benchmark first needs it; the PostgreSQL one only when
// YC_TEST_PG_CONNINFO is set (null otherwise, with a notice). clear() must run before main returns: the
// PostgreSQL databases are dropped with the help of statics that are gone by static destruction.
template <typename Fixture>
class FixturePerBackend final {
public:
    Fixture *of(Backend backend)
    {
        if (backend == Backend::Sqlite) {
            if (!m_sqlite)
                m_sqlite = std::make_unique<Fixture>(QString());
            return m_sqlite.get();
        }
        if (!m_postgresTried) {
            m_postgresTried = true;
            if (const QString url = postgresUrl(); !url.isEmpty())
                m_postgres = std::make_unique<Fixture>(url);
            else
                std::printf("PostgreSQL skipped: YC_TEST_PG_CONNINFO is not set\n");
        }
        return m_postgres.get();
    }
    void clear()
    {
        m_sqlite.reset();
        m_postgres.reset();
    }

private:
    std::unique_ptr<Fixture> m_sqlite, m_postgres;
    bool m_postgresTried = false;
};

// sqlite3's own connection to an account-set file.
struct RawSqlite {
    sqlite3 *db = nullptr;
    explicit RawSqlite(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the account set file");
        sqlite3_busy_timeout(db, 5000);
    }
    ~RawSqlite() { sqlite3_close_v2(db); }
    RawSqlite(const RawSqlite &) = delete;
    RawSqlite &operator=(const RawSqlite &) = delete;

    void exec(const char *sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : "sqlite3_exec failed";
            sqlite3_free(error);
            throw std::runtime_error(message);
        }
    }
    sqlite3_stmt *prepare(const QByteArray &sql)
    {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        return stmt;
    }
    // The select stepped to the end, every column read as the server reads it; the row count.
    int stepAll(const QByteArray &sql)
    {
        sqlite3_stmt *stmt = prepare(sql);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)),
                                                               sqlite3_column_bytes(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                    break;
                default:
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        return rows;
    }
};

// libpq's connection: checks and frees results.
struct RawPostgres {
    PGconn *conn = nullptr;
    explicit RawPostgres(const BenchServer &server) : conn(server.connectPostgres()) {}
    ~RawPostgres() { PQfinish(conn); }
    RawPostgres(const RawPostgres &) = delete;
    RawPostgres &operator=(const RawPostgres &) = delete;

    // mayBeNull: the end of a command's results.
    void expect(PGresult *result, ExecStatusType status, bool mayBeNull = false)
    {
        if (!result) {
            if (mayBeNull)
                return;
            throw std::runtime_error(PQerrorMessage(conn));
        }
        const bool ok = PQresultStatus(result) == status;
        PQclear(result);
        if (!ok)
            throw std::runtime_error(PQerrorMessage(conn));
    }
    void exec(const char *sql) { expect(PQexec(conn, sql), PGRES_COMMAND_OK); }

    // COPY (select) TO STDOUT in the binary form, every row fetched; the row count.
    int copyOut(const QByteArray &select)
    {
        expect(PQexec(conn, QByteArray("COPY (" + select + ") TO STDOUT (FORMAT binary)").constData()), PGRES_COPY_OUT);
        int rows = 0;
        char *data = nullptr;
        while (PQgetCopyData(conn, &data, 0) > 0) {
            PQfreemem(data);
            ++rows;
        }
        expect(PQgetResult(conn), PGRES_COMMAND_OK);
        expect(PQgetResult(conn), PGRES_EMPTY_QUERY, true);
        return rows - 1;   // the binary form ends with a trailer of its own
    }
    // COPY table (columns) FROM STDIN with text lines ("a\tb\n").
    void copyIn(const QByteArray &tableAndColumns, const QByteArray &lines)
    {
        expect(PQexec(conn, QByteArray("COPY " + tableAndColumns + " FROM STDIN").constData()), PGRES_COPY_IN);
        if (PQputCopyData(conn, lines.constData(), int(lines.size())) != 1 || PQputCopyEnd(conn, nullptr) != 1)
            throw std::runtime_error(PQerrorMessage(conn));
        expect(PQgetResult(conn), PGRES_COMMAND_OK);
        expect(PQgetResult(conn), PGRES_EMPTY_QUERY, true);
    }
};

} // namespace benchsupport

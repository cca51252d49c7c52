#pragma once
// A thin RAII layer over libpq: a connection, results, parameterised statements (values always travel as
// parameters, never inside the text), transactions and a pool of connections per database. Errors throw
// StoreError with the server's message.
#include "StoreError.h"

#include "core/DataSet.h"
#include "core/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace appserver::store {

class CellSink;

// Where the PostgreSQL server is and which prefix the store's database names take: parsed from a
// "postgresql://user@host:port/prefix?options" address or a "key=value ..." conninfo (dbname = prefix).
class PostgresAddress final {
public:
    // Throws StoreError on a malformed address or an unusable prefix (letters, digits and '_', at most 40).
    explicit PostgresAddress(const QString &address);

    const QString &prefix() const { return m_prefix; }
    // The connection keywords and values for one database.
    std::vector<std::pair<std::string, std::string>> connectionParameters(const QString &database) const;
    // The database the server always has, for creating and dropping the store's own.
    static QString maintenanceDatabase() { return QStringLiteral("postgres"); }

private:
    std::vector<std::pair<std::string, std::string>> m_options;   // every keyword but dbname
    QString m_prefix;
};

class PgResult final {
public:
    explicit PgResult(pg_result *result) : m_result(result) {}
    ~PgResult();
    PgResult(PgResult &&other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PgResult(const PgResult &) = delete;

    int rowCount() const;
    int columnCount() const;
    qint64 affectedRows() const;
    bool isNull(int row, int column) const;
    QString textAt(int row, int column) const;
    qint64 intAt(int row, int column) const;
    bool boolAt(int row, int column) const;
    QByteArray bytesAt(int row, int column) const;   // a bytea column
    core::Value valueAt(int row, int column) const;  // typed by the column's kind
    // As the store interface hands cells out: booleans and integers as integers, numbers as reals, bytea as
    // bytes, everything else (dates included) as its text.
    void cellAt(int row, int column, CellSink &sink) const;

    core::FieldDef fieldDef(int column) const;
    // The whole result as an active data set, columns typed from the server's column types.
    std::unique_ptr<core::DataSet> toDataSet() const;

private:
    pg_result *m_result;
};

class PgConnection final {
public:
    explicit PgConnection(const std::vector<std::pair<std::string, std::string>> &parameters);
    ~PgConnection();
    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // One statement; the values are sent as parameters $1, $2, ...
    PgResult exec(const QString &sql, const std::vector<core::Value> &parameters = {});
    // "name" quoted by the server's own rules.
    QString quote(const QString &identifier) const;
    // 'text' quoted by the server's own rules, for the few places that take no parameters (DDL).
    QString quoteLiteral(const QString &text) const;
    bool inTransaction() const;
    bool isBroken() const;
    const QString &database() const { return m_database; }

private:
    pg_result *run(const QString &sql, size_t count, const unsigned int *types, const char *const *values,
                   const int *lengths, const int *formats);

    StoreError errorOf(const pg_result *result) const;
    pg_conn *m_conn = nullptr;
    QString m_database;
};

// One transaction: commits when commit() is called, rolls back otherwise.
class PgTransaction final {
public:
    explicit PgTransaction(PgConnection &connection);
    ~PgTransaction();
    void commit();

private:
    PgConnection &m_connection;
    bool m_done = false;
};

// A few idle connections per database, handed out one per worker at a time.
class PgPool final {
public:
    class Lease final {
    public:
        Lease(PgPool &pool, std::unique_ptr<PgConnection> connection) : m_pool(&pool), m_connection(std::move(connection)) {}
        Lease(Lease &&) = default;
        ~Lease();
        PgConnection &operator*() const { return *m_connection; }
        PgConnection *operator->() const { return m_connection.get(); }

    private:
        PgPool *m_pool;
        std::unique_ptr<PgConnection> m_connection;
    };

    PgPool(PostgresAddress address, int idlePerDatabase = 4) : m_address(std::move(address)), m_idlePerDatabase(idlePerDatabase) {}
    Lease acquire(const QString &database);
    void forget(const QString &database);   // closes the idle connections of a database about to be dropped
    const PostgresAddress &address() const { return m_address; }

private:
    void giveBack(std::unique_ptr<PgConnection> connection);
    PostgresAddress m_address;
    int m_idlePerDatabase;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<std::unique_ptr<PgConnection>>> m_idle;
};

} // namespace appserver::store

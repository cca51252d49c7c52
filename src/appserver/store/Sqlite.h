#pragma once
// A thin RAII layer over the sqlite3 C API: a connection, prepared statements with bound values, and a
// pool of connections per database file. Errors throw StoreError with SQLite's message.
#include "StoreError.h"

#include "core/Value.h"

#include <QString>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace appserver::store {

class CellSink;
class SqliteStatement;

class SqliteConnection final {
public:
    // Opens (creating when asked) the file in WAL mode with foreign keys on and a busy timeout.
    SqliteConnection(const QString &path, bool create);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    void exec(const QString &sql);   // one or more statements without parameters
    SqliteStatement prepare(const QString &sql);
    // The statement of this text prepared once and kept on the connection (a few dozen texts at most), so
    // that a text run again, e.g. for every row of a delta, is not parsed again. It comes reset and unbound;
    // it is valid until the next cached() call, and the caller resets it when done (CachedStatementUse).
    SqliteStatement &cached(const QString &sql);
    qint64 changes() const;
    const QString &path() const { return m_path; }
    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    std::unordered_map<QString, std::unique_ptr<SqliteStatement>> m_statements;
};

class SqliteStatement final {
public:
    // persistent: the statement is kept for reuse (SQLite then takes it out of its lookaside memory).
    SqliteStatement(SqliteConnection &connection, const QString &sql, bool persistent = false);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;

    // 1-based like SQLite.
    SqliteStatement &bind(int index, const core::Value &value);
    SqliteStatement &bindText(int index, const QString &text);
    SqliteStatement &bindInt(int index, qint64 value);
    SqliteStatement &bindBlob(int index, const QByteArray &bytes);
    SqliteStatement &bindNull(int index);

    bool step();              // true while a row is available
    void run();               // steps to the end
    void reset();

    bool isNull(int column) const;
    qint64 intAt(int column) const;
    QString textAt(int column) const;
    QByteArray blobAt(int column) const;
    void cellAt(int column, CellSink &sink) const;   // by the stored type of the value
    int columnCount() const;
    QString columnName(int column) const;

private:
    void check(int rc) const;
    SqliteConnection *m_connection;
    sqlite3_stmt *m_stmt = nullptr;
};

// Binds values by position (from 1) to a cached statement and resets it when it goes out of scope, also when
// a step throws, so that no half-run statement holds a read lock on a pooled connection.
class CachedStatementUse final {
public:
    CachedStatementUse(SqliteConnection &connection, const QString &sql, const std::vector<core::Value> &params);
    ~CachedStatementUse() { m_statement.reset(); }
    CachedStatementUse(const CachedStatementUse &) = delete;
    SqliteStatement &operator*() const { return m_statement; }
    SqliteStatement *operator->() const { return &m_statement; }

private:
    SqliteStatement &m_statement;
};

// One transaction on a connection: commits when commit() is called, rolls back otherwise.
class SqliteTransaction final {
public:
    explicit SqliteTransaction(SqliteConnection &connection);   // BEGIN IMMEDIATE
    ~SqliteTransaction();
    void commit();

private:
    SqliteConnection &m_connection;
    bool m_done = false;
};

// Connections are expensive to set up; keep a few idle ones per file.
class SqlitePool final {
public:
    class Lease final {
    public:
        Lease(SqlitePool &pool, std::unique_ptr<SqliteConnection> connection) : m_pool(&pool), m_connection(std::move(connection)) {}
        Lease(Lease &&) = default;
        ~Lease();
        SqliteConnection &operator*() const { return *m_connection; }
        SqliteConnection *operator->() const { return m_connection.get(); }

    private:
        SqlitePool *m_pool;
        std::unique_ptr<SqliteConnection> m_connection;
    };

    explicit SqlitePool(int idlePerFile = 4) : m_idlePerFile(idlePerFile) {}
    Lease acquire(const QString &path, bool create = false);
    void forget(const QString &path);   // drops idle connections of a file about to be deleted

private:
    void giveBack(std::unique_ptr<SqliteConnection> connection);
    int m_idlePerFile;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<std::unique_ptr<SqliteConnection>>> m_idle;
};

// "name" with embedded quotes doubled; identifiers come from metadata, never from a request.
QString quoteIdentifier(const QString &name);

} // namespace appserver::store

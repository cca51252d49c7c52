/*
 * Wraps the sqlite3 C API in owning objects. A SqliteConnection opens a file in WAL mode and keeps
 * a bounded map of persistent prepared statements. A SqliteStatement binds core::Value parameters
 * and reads cells, a SqliteTransaction rolls back unless committed, and SqlitePool keeps idle
 * connections per path behind a mutex. Every connection installs a progress handler that asks
 * StatementLimits whether to stop, and errorOf turns SQLite's extended codes into StoreError
 * kinds. A leased connection goes back to the pool only when it is in autocommit mode, so a reused
 * connection never carries an open transaction.
 */
#include "Sqlite.h"

#include "StatementLimits.h"
#include "Store.h"

#include <QFile>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace appserver::store {

namespace {

QString messageOf(sqlite3 *db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Every few thousand virtual-machine steps: a statement past its limit, or of a departed client, stops.
int stopCheck(void *) { return StatementLimits::shouldStop() ? 1 : 0; }

// The error of a failed call, told apart where callers answer differently.
StoreError errorOf(sqlite3 *db, const QString &message)
{
    // Extended codes separate a unique or primary-key clash from other constraint failures such as
    // NOT NULL, which fall through to the plain error.
    switch (sqlite3_extended_errcode(db)) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return StoreError(message, StoreError::Kind::UniqueViolation);
    // SQLite reports an interrupt when stopCheck returns 1, and its message is replaced by the one
    // StatementLimits gives.
    case SQLITE_INTERRUPT:
        return StoreError(StatementLimits::stoppedMessage(), StoreError::Kind::TimeLimit);
    default:
        // SQLite has no code of its own for these.
        if (message.startsWith(QLatin1String("no such table")) || message.startsWith(QLatin1String("no such column")))
            return StoreError(message, StoreError::Kind::MissingTableOrColumn);
        return StoreError(message);
    }
}

// A new database file is readable by the server's user only (its -wal and -shm files take the same mode).
void createPrivately(const QString &path)
{
    // A path starting with ':', such as :memory:, names no file, and an existing file keeps
    // whatever mode it already has.
    if (path.startsWith(QLatin1Char(':')) || QFile::exists(path))
        return;
    // O_EXCL makes this a pure create: if the file appeared in between, open fails and nothing is
    // changed. SQLite then opens the 0600 file instead of creating one with its default mode.
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

SqliteConnection::SqliteConnection(const QString &path, bool create) : m_path(path)
{
    if (create)
        createPrivately(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 may return a handle even on failure, so its message is read before the
        // handle is closed. sqlite3_errstr covers the case where no handle was made.
        const QString message = m_db ? messageOf(m_db) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw StoreError(QStringLiteral("cannot open database %1: %2").arg(path, message));
    }
    // A locked file is retried for up to 10 seconds before the call reports SQLITE_BUSY.
    sqlite3_busy_timeout(m_db, 10000);
    sqlite3_progress_handler(m_db, 4000, stopCheck, nullptr);
    exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"));
}

SqliteConnection::~SqliteConnection()
{
    m_statements.clear();   // finalized before the connection closes
    sqlite3_close_v2(m_db);
}

void SqliteConnection::exec(const QString &sql)
{
    char *error = nullptr;
    // Transaction control and schema changes always run to the end: a stopped ROLLBACK would leave the
    // transaction open on a pooled connection.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // Turned back on before the result is checked, so the handler is restored on the error path
    // too.
    sqlite3_progress_handler(m_db, 4000, stopCheck, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        // errorOf reads the extended code that the failed sqlite3_exec left on the connection.
        throw errorOf(m_db, QStringLiteral("%1 (in %2)").arg(message, m_path));
    }
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    return SqliteStatement(*this, sql);
}

SqliteStatement &SqliteConnection::cached(const QString &sql)
{
    constexpr size_t MaxCachedStatements = 48;
    // The cache is keyed by the exact SQL text. A hit is reset, which also clears its bindings, so
    // a previous caller's values and row position never carry over.
    auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        found->second->reset();
        return *found->second;
    }
    auto statement = std::make_unique<SqliteStatement>(*this, sql, true);
    // begin() of an unordered_map is an arbitrary entry, not the oldest. Any reference to the
    // evicted statement handed out earlier now dangles, which is why the header limits validity to
    // the next cached() call.
    if (m_statements.size() >= MaxCachedStatements)
        m_statements.erase(m_statements.begin());   // texts built with literals in them must not pile up
    return *m_statements.emplace(sql, std::move(statement)).first->second;
}

qint64 SqliteConnection::changes() const
{
    // Counts the rows changed by the most recent INSERT, UPDATE or DELETE on this connection,
    // whatever statement ran it.
    return sqlite3_changes64(m_db);
}

SqliteStatement::SqliteStatement(SqliteConnection &connection, const QString &sql, bool persistent) : m_connection(&connection)
{
    const QByteArray text = sql.toUtf8();
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    // The tail pointer is null, so only the first statement of the text is prepared and the rest
    // is ignored.
    if (sqlite3_prepare_v3(connection.handle(), text.constData(), int(text.size()), flags, &m_stmt, nullptr) != SQLITE_OK)
        // Not the statement's text: it may hold a client's values.
        throw errorOf(connection.handle(), QStringLiteral("%1 (preparing a statement in %2)").arg(messageOf(connection.handle()), connection.path()));
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_connection(other.m_connection), m_stmt(other.m_stmt)
{
    // The source keeps a null handle, and sqlite3_finalize(nullptr) does nothing, so only the new
    // object finalizes.
    other.m_stmt = nullptr;
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::check(int rc) const
{
    // Bind failures throw a StoreError without a kind, unlike step and exec, which go through
    // errorOf.
    if (rc != SQLITE_OK)
        throw StoreError(messageOf(m_connection->handle()));
}

SqliteStatement &SqliteStatement::bindText(int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bindInt(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqliteStatement &SqliteStatement::bindBlob(int index, const QByteArray &bytes)
{
    check(sqlite3_bind_blob64(m_stmt, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

SqliteStatement &SqliteStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_stmt, index));
    return *this;
}

// Dispatches on the variant's held type: null becomes NULL, a bool becomes 0 or 1, and a QDateTime
// becomes text, e.g. "2001-02-03 04:05:06", matching the TEXT date form of the store.
SqliteStatement &SqliteStatement::bind(int index, const core::Value &value)
{
    const auto &s = value.storage();
    if (std::holds_alternative<std::monostate>(s))
        return bindNull(index);
    if (const auto *b = std::get_if<bool>(&s))
        return bindInt(index, *b ? 1 : 0);
    if (const auto *i = std::get_if<qint64>(&s))
        return bindInt(index, *i);
    if (const auto *d = std::get_if<double>(&s)) {
        check(sqlite3_bind_double(m_stmt, index, *d));
        return *this;
    }
    if (const auto *bytes = std::get_if<QByteArray>(&s))
        return bindBlob(index, *bytes);
    if (const auto *dt = std::get_if<QDateTime>(&s))
        return bindText(index, dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    return bindText(index, value.toString());   // text, currency, date, time in their process text form
}

bool SqliteStatement::step()
{
    // Runs before every step, so each row fetched from the same statement is reported to
    // StatementLimits too.
    StatementLimits::statementStarts();
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any code other than ROW or DONE throws, for example BUSY after the timeout, a constraint
    // failure or an interrupt.
    throw errorOf(m_connection->handle(), messageOf(m_connection->handle()));
}

void SqliteStatement::run()
{
    while (step()) {
    }
}

void SqliteStatement::reset()
{
    // Clearing the bindings after the reset means the next use starts with every parameter NULL.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
qint64 SqliteStatement::intAt(int column) const { return sqlite3_column_int64(m_stmt, column); }

QString SqliteStatement::textAt(int column) const
{
    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count refers to the
    // UTF-8 form of the value.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column));
}

QByteArray SqliteStatement::blobAt(int column) const
{
    const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
    return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
}

void SqliteStatement::cellAt(int column, CellSink &sink) const
{
    // Chooses by the type stored in this row's cell, not the declared column type. The views
    // handed to the sink stay valid only until the next step or reset, so a sink must copy what it
    // keeps.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_NULL: sink.null(); break;
    case SQLITE_INTEGER: sink.integer(sqlite3_column_int64(m_stmt, column)); break;
    case SQLITE_FLOAT: sink.real(sqlite3_column_double(m_stmt, column)); break;
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        sink.blob(QByteArrayView(data, sqlite3_column_bytes(m_stmt, column)));
        break;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        sink.text(QByteArrayView(text, sqlite3_column_bytes(m_stmt, column)));
        break;
    }
    }
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(m_stmt); }

QString SqliteStatement::columnName(int column) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, column)); }

CachedStatementUse::CachedStatementUse(SqliteConnection &connection, const QString &sql, const std::vector<core::Value> &params)
    : m_statement(connection.cached(sql))
{
    // Parameter i of the vector goes to position i + 1, which also serves numbered placeholders
    // like ?1.
    for (size_t i = 0; i < params.size(); ++i)
        m_statement.bind(int(i) + 1, params[i]);
}

SqliteTransaction::SqliteTransaction(SqliteConnection &connection) : m_connection(connection)
{
    // IMMEDIATE takes the write lock at once, so a busy file waits or fails here rather than at
    // the first write.
    m_connection.exec(QStringLiteral("BEGIN IMMEDIATE"));
}

SqliteTransaction::~SqliteTransaction()
{
    if (!m_done) {
        try {
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // the failure that brought us here is the one to report
        }
    }
}

void SqliteTransaction::commit()
{
    m_connection.exec(QStringLiteral("COMMIT"));
    // Set only after COMMIT succeeds. A failed COMMIT throws first, and the destructor then rolls
    // back.
    m_done = true;
}

SqlitePool::Lease::~Lease()
{
    // A moved-from lease holds no connection and returns nothing.
    if (m_connection)
        m_pool->giveBack(std::move(m_connection));
}

SqlitePool::Lease SqlitePool::acquire(const QString &path, bool create)
{
    {
        // The lock is held only for the lookup. The connection returned last is reused first.
        std::lock_guard lock(m_mutex);
        auto it = m_idle.find(path.toStdString());
        if (it != m_idle.end() && !it->second.empty()) {
            auto connection = std::move(it->second.back());
            it->second.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    // Opening happens outside the lock because it is slow. The create flag matters only here,
    // since reused connections ignore it.
    return Lease(*this, std::make_unique<SqliteConnection>(path, create));
}

void SqlitePool::giveBack(std::unique_ptr<SqliteConnection> connection)
{
    if (sqlite3_get_autocommit(connection->handle()) == 0)
        return;   // a transaction was left open: do not reuse the connection
    std::lock_guard lock(m_mutex);
    auto &idle = m_idle[connection->path().toStdString()];
    // Past the idle limit (4 by default), the connection is closed when the unique_ptr leaves
    // scope.
    if (int(idle.size()) < m_idlePerFile)
        idle.push_back(std::move(connection));
}

void SqlitePool::forget(const QString &path)
{
    std::lock_guard lock(m_mutex);
    // Only idle connections are dropped. One still leased comes back through giveBack later and is
    // pooled under this path again.
    m_idle.erase(path.toStdString());
}

// Example: a"b becomes "a""b".
QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace appserver::store

/*
 * Bulk loading for benchmark fixtures: a row source calls the sink it is given once per row, and a
 * writer for the server's backend stores those rows into one table inside one transaction. The
 * SQLite writer binds each row into a single prepared INSERT, while the Postgres writer collects
 * every row as text and sends it in one COPY.
 */
#pragma once
// Rows written into an account set through the engine's bulk path, for filling benchmark fixtures fast:
// sqlite3 prepared inserts in one transaction, or libpq's COPY. Values are texts; the columns' types take them in.
#include "BenchServer.h"

#include <QByteArrayList>
#include <functional>

namespace benchsupport {

using RowSink = std::function<void(const QList<QByteArray> &)>;
using RowSource = std::function<void(const RowSink &)>;

// The table and column names are pasted between double quotes, and each row is handed over as one
// text per column, in the order of columns.
class BulkRows {
public:
    virtual ~BulkRows() = default;
    virtual void write(const char *table, const QList<QByteArray> &columns, const RowSource &rows) = 0;
};

class SqliteBulk final : public BulkRows {
public:
    explicit SqliteBulk(const QString &file) : m_db(file) {}
    void write(const char *table, const QList<QByteArray> &columns, const RowSource &rows) override
    {
        // One "?" per column, so two columns give "VALUES (?, ?)".
        QByteArrayList marks(columns.size(), "?");
        sqlite3_stmt *insert = m_db.prepare("INSERT INTO \"" + QByteArray(table) + "\" (\"" + columns.join("\", \"") + "\") VALUES ("
                                            + marks.join(", ") + ")");
        // The transaction is opened after the statement is prepared and spans every row, so the
        // rows are committed together.
        m_db.exec("BEGIN");
        rows([&](const QList<QByteArray> &values) {
            for (int i = 0; i < values.size(); ++i)
                sqlite3_bind_text(insert, i + 1, values[i].constData(), int(values[i].size()), SQLITE_STATIC);
            if (sqlite3_step(insert) != SQLITE_DONE)
                throw std::runtime_error(sqlite3_errmsg(m_db.db));
            // Resetting keeps the bindings and lets the same statement take the next row.
            sqlite3_reset(insert);
        });
        sqlite3_finalize(insert);
        m_db.exec("COMMIT");
    }

private:
    RawSqlite m_db;
};

class PostgresBulk final : public BulkRows {
public:
    explicit PostgresBulk(const BenchServer &server) : m_db(server) {}
    void write(const char *table, const QList<QByteArray> &columns, const RowSource &rows) override
    {
        QByteArray lines;
        // Text COPY form: columns joined by tabs, one line per row. All rows are collected in
        // memory before anything is sent.
        rows([&](const QList<QByteArray> &values) { lines += values.join('\t') + '\n'; });
        m_db.exec("BEGIN");
        m_db.copyIn("\"" + QByteArray(table) + "\" (\"" + columns.join("\", \"") + "\")", lines);
        m_db.exec("COMMIT");
    }

private:
    RawPostgres m_db;
};

// The bulk writer for the server's backend.
inline std::unique_ptr<BulkRows> bulkRowsOf(const BenchServer &server)
{
    // Any backend other than SQLite is served by the Postgres writer.
    if (server.backend() == Backend::Sqlite)
        return std::make_unique<SqliteBulk>(server.accountSetFile());
    return std::make_unique<PostgresBulk>(server);
}

} // namespace benchsupport

/*
 * Runs SQL on PostgreSQL through libpq. An address is parsed once into connection options and a
 * database prefix, and connections are pooled per database. Statements are sent with parameters
 * and awaited so they can be cancelled, and results are read back as typed values, sink cells or
 * data sets. PgPool hands out a Lease that returns its connection when destroyed. PgTransaction
 * issues BEGIN on a connection and COMMIT or ROLLBACK at the end. PgConnection::exec runs every
 * statement, those included, and turns a failed result into a StoreError.
 */
#include "Postgres.h"

#include "StatementLimits.h"
#include "Store.h"

#include <poll.h>

#include <QRegularExpression>
#include <libpq-fe.h>

namespace appserver::store {

namespace {

// Type identifiers of the built-in types (stable across server versions).
enum PgType : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, Float4Oid = 700,
    Float8Oid = 701, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082, TimeOid = 1083, TimestampOid = 1114,
    TimestamptzOid = 1184, NumericOid = 1700,
};

// A varchar(50) column reports a modifier of 54; fieldDef subtracts this to get 50.
constexpr int VarHeaderSize = 4;   // what the server adds to a type modifier

// Installed as the notice processor so that server notices are discarded rather than printed.
void ignoreNotice(void *, const char *) {}

core::FieldKind kindOf(Oid type)
{
    switch (type) {
    case BoolOid: return core::FieldKind::Boolean;
    case Int2Oid: return core::FieldKind::SmallInt;
    case Int4Oid: return core::FieldKind::Integer;
    case Int8Oid: return core::FieldKind::LargeInt;
    case Float4Oid: return core::FieldKind::Single;
    case Float8Oid: return core::FieldKind::Float;
    case NumericOid: return core::FieldKind::Bcd;
    case DateOid: return core::FieldKind::Date;
    case TimeOid: return core::FieldKind::Time;
    case TimestampOid:
    case TimestamptzOid: return core::FieldKind::DateTime;
    case ByteaOid: return core::FieldKind::Blob;
    case BpcharOid:
    case VarcharOid: return core::FieldKind::WideString;
    // Any type not listed here, json or uuid for example, is read as text.
    default: return core::FieldKind::WideMemo;
    }
}

QString textOfParameter(const core::Value &value)
{
    // Parameters other than byte arrays travel in text format, and the server converts each text
    // to the type the statement expects.
    const auto &s = value.storage();
    if (const auto *b = std::get_if<bool>(&s))
        return *b ? QStringLiteral("1") : QStringLiteral("0");   // reads as boolean and as a number
    if (const auto *i = std::get_if<qint64>(&s))
        return QString::number(*i);
    // 17 significant digits are enough for any double to round-trip exactly.
    if (const auto *d = std::get_if<double>(&s))
        return QString::number(*d, 'g', 17);
    if (const auto *dt = std::get_if<QDateTime>(&s))
        return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));   // whole seconds, as the columns keep them
    if (const auto *date = std::get_if<QDate>(&s))
        return date->toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

} // namespace

// ---- address

PostgresAddress::PostgresAddress(const QString &address)
{
    char *error = nullptr;
    // Accepts both keyword=value strings and URIs. A null error message with a null result is
    // reported as out of memory.
    PQconninfoOption *options = PQconninfoParse(address.toUtf8().constData(), &error);
    if (!options) {
        const QString message = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("out of memory");
        PQfreemem(error);
        throw StoreError(QStringLiteral("bad PostgreSQL address: %1").arg(message));
    }
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        // Options given with an empty value are left out, so libpq applies its defaults for them.
        if (!o->val || !*o->val)
            continue;
        // The dbname option is not passed through; it becomes the lower-case prefix of every
        // database this address reaches.
        if (qstrcmp(o->keyword, "dbname") == 0)
            m_prefix = QString::fromUtf8(o->val).toLower();
        else
            m_options.emplace_back(o->keyword, o->val);
    }
    PQconninfoFree(options);
    if (m_prefix.isEmpty())
        m_prefix = QStringLiteral("yanchuan");
    // Database names are the prefix plus "_system" or "_<account-set code>" (19 digits): within the
    // server's 63 bytes, and plain names an administrator can type.
    static const QRegularExpression plain(QStringLiteral("^[a-z][a-z0-9_]{0,39}$"));
    // At most 40 prefix characters, plus "_" and a 19-digit code, make 60 bytes.
    if (!plain.match(m_prefix).hasMatch())
        throw StoreError(QStringLiteral("bad PostgreSQL database prefix \"%1\": use a letter, then letters, digits or '_' (at most 40)").arg(m_prefix));
}

std::vector<std::pair<std::string, std::string>> PostgresAddress::connectionParameters(const QString &database) const
{
    auto parameters = m_options;
    // dbname is added for each call, since one address serves the system database and every
    // account-set database.
    parameters.emplace_back("dbname", database.toStdString());
    // UTF8 matches the toUtf8 and fromUtf8 conversions applied to every statement, parameter and
    // result.
    parameters.emplace_back("client_encoding", "UTF8");
    parameters.emplace_back("fallback_application_name", "yanchuan-server");
    return parameters;
}

// ---- result

PgResult::~PgResult() { PQclear(m_result); }
int PgResult::rowCount() const { return PQntuples(m_result); }
int PgResult::columnCount() const { return PQnfields(m_result); }
// PQcmdTuples gives an empty string for commands that report no row count, which reads as 0.
qint64 PgResult::affectedRows() const { return QByteArray(PQcmdTuples(m_result)).toLongLong(); }
bool PgResult::isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }

QString PgResult::textAt(int row, int column) const
{
    return QString::fromUtf8(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}

qint64 PgResult::intAt(int row, int column) const
{
    // Integers arrive as decimal text; text that does not fit a qint64 reads as 0.
    return QByteArray(PQgetvalue(m_result, row, column)).toLongLong();
}

bool PgResult::boolAt(int row, int column) const
{
    const char *v = PQgetvalue(m_result, row, column);
    // The server sends booleans as 't' or 'f'; any other text is read as a number, with nonzero
    // meaning true.
    return v[0] == 't' || (v[0] != 'f' && QByteArray(v).toLongLong() != 0);
}

QByteArray PgResult::bytesAt(int row, int column) const
{
    size_t length = 0;
    // Results are in text format, so bytea arrives escaped and is decoded into a libpq allocation
    // that is freed below.
    unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(PQgetvalue(m_result, row, column)), &length);
    if (!bytes)
        throw StoreError(QStringLiteral("cannot read a binary column"));
    QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
    PQfreemem(bytes);
    return out;
}

core::FieldDef PgResult::fieldDef(int column) const
{
    core::FieldDef def;
    def.name = QString::fromUtf8(PQfname(m_result, column));
    const Oid type = PQftype(m_result, column);
    def.kind = kindOf(type);
    const int modifier = PQfmod(m_result, column);
    // A modifier of -1 (no declared size) fails both tests and leaves the default size. For
    // numeric(18,4) the modifier is ((18 << 16) | 4) + 4, so the shift yields 18.
    if ((type == VarcharOid || type == BpcharOid) && modifier >= VarHeaderSize)
        def.size = modifier - VarHeaderSize;
    else if (type == NumericOid && modifier >= VarHeaderSize)
        def.size = (modifier - VarHeaderSize) >> 16;   // precision
    return def;
}

core::Value PgResult::valueAt(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const core::FieldKind kind = kindOf(PQftype(m_result, column));
    // Integer, boolean and binary kinds are converted directly; every other kind is parsed from
    // its text.
    switch (kind) {
    case core::FieldKind::Boolean: return core::Value(boolAt(row, column));
    case core::FieldKind::SmallInt:
    case core::FieldKind::Integer:
    case core::FieldKind::LargeInt: return core::Value(intAt(row, column));
    case core::FieldKind::Blob: return core::Value(bytesAt(row, column));
    default: break;
    }
    const QString text = textAt(row, column);
    core::Value value;
    // String kinds stay text, and a number or date whose text valueFromText cannot parse is kept
    // as text rather than dropped.
    if (kind != core::FieldKind::WideString && kind != core::FieldKind::WideMemo && core::valueFromText(kind, text, value))
        return value;
    return core::Value(text);
}

void PgResult::cellAt(int row, int column, CellSink &sink) const
{
    if (isNull(row, column)) {
        sink.null();
        return;
    }
    const QByteArrayView text(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
    switch (kindOf(PQftype(m_result, column))) {
    case core::FieldKind::Boolean: sink.integer(qint64(boolAt(row, column))); break;
    case core::FieldKind::SmallInt:
    case core::FieldKind::Integer:
    case core::FieldKind::LargeInt: sink.integer(intAt(row, column)); break;
    case core::FieldKind::Single:
    case core::FieldKind::Float:
    // Single, Float and numeric all reach the sink as a double parsed from the cell's text.
    case core::FieldKind::Bcd: sink.real(text.toDouble()); break;
    case core::FieldKind::Blob: {
        const QByteArray bytes = bytesAt(row, column);
        sink.blob(bytes);
        break;
    }
    default: sink.text(text); break;
    }
}

std::unique_ptr<core::DataSet> PgResult::toDataSet() const
{
    auto data = std::make_unique<core::DataSet>();
    for (int c = 0; c < columnCount(); ++c)
        data->addField(fieldDef(c));
    data->createDataSet();
    std::vector<core::Value> row(static_cast<size_t>(columnCount()));
    for (int r = 0; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c)
            row[size_t(c)] = valueAt(r, c);
        data->appendRowUnlogged(row);
    }
    return data;
}

// ---- connection

PgConnection::PgConnection(const std::vector<std::pair<std::string, std::string>> &parameters)
{
    std::vector<const char *> keywords, values;
    for (const auto &[keyword, value] : parameters) {
        keywords.push_back(keyword.c_str());
        values.push_back(value.c_str());
        if (keyword == "dbname")
            m_database = QString::fromStdString(value);
    }
    // libpq reads both arrays up to the null entry. The 0 for expand_dbname keeps the dbname value
    // from being parsed as a connection string.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    m_conn = PQconnectdbParams(keywords.data(), values.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString message = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        // A constructor that throws never runs the destructor, so the handle is finished and
        // cleared here.
        PQfinish(m_conn);
        m_conn = nullptr;
        throw StoreError(QStringLiteral("cannot connect to PostgreSQL database %1: %2").arg(m_database, message));
    }
    PQsetNoticeProcessor(m_conn, ignoreNotice, nullptr);
    if (const int limit = StatementLimits::timeoutMs(); limit > 0)
        exec(QStringLiteral("SET statement_timeout = %1").arg(limit));
}

PgConnection::~PgConnection() { PQfinish(m_conn); }

namespace {

bool isTransactionControl(const QString &sql)
{
    return sql == QLatin1String("BEGIN") || sql == QLatin1String("COMMIT") || sql == QLatin1String("ROLLBACK");
}

} // namespace

// Sends the statement and waits for its result, cancelling it on the server when the call's client goes
// away (the server's statement_timeout enforces the time limit). Transaction control always runs to the end.
pg_result *PgConnection::run(const QString &sql, size_t count, const Oid *types, const char *const *values,
                             const int *lengths, const int *formats)
{
    // The asynchronous send lets the loop below watch for a stop request while the server works. A
    // send failure returns null, and exec then reports the connection's error message.
    if (PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(count), types, values, lengths, formats, 0) != 1)
        return nullptr;
    const bool stoppable = !isTransactionControl(sql);
    StatementLimits::statementStarts();
    bool cancelled = false;
    while (PQisBusy(m_conn)) {
        pollfd p{PQsocket(m_conn), POLLIN, 0};
        // Waits at most 100 ms for data, so shouldStop() is checked about ten times a second;
        // EINTR simply goes round again.
        if (::poll(&p, 1, 100) < 0 && errno != EINTR)
            break;
        if (PQconsumeInput(m_conn) != 1)
            break;
        if (stoppable && !cancelled && StatementLimits::shouldStop()) {
            if (PGcancel *cancel = PQgetCancel(m_conn)) {
                char error[256];
                PQcancel(cancel, error, sizeof error);
                PQfreeCancel(cancel);
            }
            // The cancel request is sent only once. The loop keeps reading until the server ends
            // the statement, which then fails with the cancellation error.
            cancelled = true;
        }
    }
    // The last result is the statement's; an error result wins over what follows it.
    pg_result *result = nullptr;
    while (pg_result *next = PQgetResult(m_conn)) {
        const bool failed = PQresultStatus(next) != PGRES_COMMAND_OK && PQresultStatus(next) != PGRES_TUPLES_OK;
        // An error result followed by a successful one keeps the error; two successes keep the
        // second.
        if (result && PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK && !failed) {
            PQclear(next);
            continue;
        }
        PQclear(result);
        result = next;
    }
    return result;
}

// The primary message only: its detail and the statement text may hold a client's values.
StoreError PgConnection::errorOf(const pg_result *result) const
{
    const char *primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    const QString message = primary ? QString::fromUtf8(primary) : QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QByteArray code(state ? state : "");
    // SQLSTATE 23505 is a unique violation, and its own kind lets callers tell a duplicate key
    // apart from other failures.
    if (code == "23505")
        return StoreError(QStringLiteral("%1 (in database %2)").arg(message, m_database), StoreError::Kind::UniqueViolation);
    if (code == "42P01" || code == "42703")   // undefined table, undefined column
        return StoreError(QStringLiteral("%1 (in database %2)").arg(message, m_database), StoreError::Kind::MissingTableOrColumn);
    // 57014 is the query-cancelled state, raised both by statement_timeout and by the cancel sent
    // in run(), so both read as the time limit.
    if (code == "57014")
        return StoreError(StatementLimits::stoppedMessage(), StoreError::Kind::TimeLimit);
    return StoreError(QStringLiteral("%1 (in database %2)").arg(message, m_database));
}

PgResult PgConnection::exec(const QString &sql, const std::vector<core::Value> &parameters)
{
    std::vector<QByteArray> texts;
    std::vector<const char *> values;
    std::vector<int> lengths, formats;
    std::vector<Oid> types;
    // The reserve is required: values holds constData() pointers into texts, and those pointers
    // would dangle if texts reallocated.
    texts.reserve(parameters.size());
    for (const core::Value &p : parameters) {
        const bool binary = std::holds_alternative<QByteArray>(p.storage());
        texts.push_back(binary ? p.toBytes() : textOfParameter(p).toUtf8());
        // A null parameter is sent as a null pointer, and libpq then ignores its length and
        // format.
        values.push_back(p.isNull() ? nullptr : texts.back().constData());
        lengths.push_back(int(texts.back().size()));
        // Byte arrays go in binary format typed as bytea, so they need no text escaping.
        formats.push_back(binary ? 1 : 0);
        types.push_back(binary ? Oid(ByteaOid) : Oid(0));   // 0: the server infers the type from the statement
    }
    pg_result *raw = run(sql, parameters.size(), types.data(), values.data(), lengths.data(), formats.data());
    // PQresultStatus reports a fatal error for a null result, so a failed send also throws, with
    // the connection's message.
    const ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        const StoreError error = errorOf(raw);
        PQclear(raw);
        throw error;
    }
    return PgResult(raw);
}

QString PgConnection::quote(const QString &identifier) const
{
    const QByteArray utf8 = identifier.toUtf8();
    // Escapes with the connection's encoding and adds the double quotes; the result is libpq
    // memory, freed with PQfreemem.
    char *quoted = PQescapeIdentifier(m_conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        throw StoreError(QStringLiteral("cannot quote the name %1: %2").arg(identifier, QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

QString PgConnection::quoteLiteral(const QString &text) const
{
    const QByteArray utf8 = text.toUtf8();
    // Adds the single quotes around the escaped text; the result is libpq memory, freed below.
    char *quoted = PQescapeLiteral(m_conn, utf8.constData(), size_t(utf8.size()));
    if (!quoted)
        throw StoreError(QStringLiteral("cannot quote a literal: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
    const QString out = QString::fromUtf8(quoted);
    PQfreemem(quoted);
    return out;
}

// Any state other than idle counts, including a failed transaction, and giveBack discards such a
// connection.
bool PgConnection::inTransaction() const { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }
bool PgConnection::isBroken() const { return PQstatus(m_conn) != CONNECTION_OK; }

// ---- transaction

PgTransaction::PgTransaction(PgConnection &connection) : m_connection(connection)
{
    // BEGIN runs through exec, so a failure throws from the constructor and no destructor issues a
    // ROLLBACK.
    m_connection.exec(QStringLiteral("BEGIN"));
}

PgTransaction::~PgTransaction()
{
    // m_done is set only after COMMIT succeeds, so a failed COMMIT is followed by a ROLLBACK here.
    if (!m_done) {
        try {
            m_connection.exec(QStringLiteral("ROLLBACK"));
        } catch (const StoreError &) {
            // the failure that brought us here is the one to report
        }
    }
}

void PgTransaction::commit()
{
    m_connection.exec(QStringLiteral("COMMIT"));
    m_done = true;
}

// ---- pool

PgPool::Lease::~Lease()
{
    // A lease with no connection gives nothing back.
    if (m_connection)
        m_pool->giveBack(std::move(m_connection));
}

PgPool::Lease PgPool::acquire(const QString &database)
{
    {
        // The lock covers only the idle lists. A new connection is opened after the lock is
        // released, so a slow connect does not hold up other acquires.
        std::lock_guard lock(m_mutex);
        auto it = m_idle.find(database.toStdString());
        if (it != m_idle.end() && !it->second.empty()) {
            // The most recently returned connection is reused first.
            auto connection = std::move(it->second.back());
            it->second.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    return Lease(*this, std::make_unique<PgConnection>(m_address.connectionParameters(database)));
}

void PgPool::giveBack(std::unique_ptr<PgConnection> connection)
{
    // A broken connection, or one left inside a transaction, is destroyed with the unique_ptr,
    // which closes it.
    if (connection->isBroken() || connection->inTransaction())
        return;   // not reusable: close it
    std::lock_guard lock(m_mutex);
    auto &idle = m_idle[connection->database().toStdString()];
    // Beyond m_idlePerDatabase idle connections, the returned one is closed instead of kept.
    if (int(idle.size()) < m_idlePerDatabase)
        idle.push_back(std::move(connection));
}

void PgPool::forget(const QString &database)
{
    std::lock_guard lock(m_mutex);
    // Erasing the list destroys the idle connections of that database and closes them; connections
    // out on lease are not touched here.
    m_idle.erase(database.toStdString());
}

} // namespace appserver::store

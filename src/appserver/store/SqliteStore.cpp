/*
 * Implements Store over SQLite files in one data folder. system.db holds SystemData and the
 * UserDatabase register of account sets, system-tables.db holds the tables of system modules, and
 * each account set gets accountsets/<code>.db. Everything shares one SqlitePool. The system
 * methods lease a connection per call, while SqliteAccountSet leases one per operation unless
 * m_transactionDb is set, in which case every operation uses that connection. Table DDL is built
 * from schema plans with quoteIdentifier and columnType. Creating an account set builds the whole
 * file in one transaction and deletes it on any failure. openStore chooses PostgreSQL or SQLite
 * from the address.
 */
#include "SqliteStore.h"
#include "NestedTransaction.h"

#include "PostgresStore.h"
#include "core/FieldText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <type_traits>
#include <sqlite3.h>

namespace appserver::store {

namespace {

// IF NOT EXISTS lets this run at every start against an existing system.db. Because the names are
// UNIQUE as well as the codes, INSERT OR IGNORE in insertAccountSet refuses a duplicate of either.
const char systemSchema[] = R"(
CREATE TABLE IF NOT EXISTS SystemData (
  DataIndex INTEGER PRIMARY KEY,
  Name TEXT NOT NULL UNIQUE,
  EditCount INTEGER NOT NULL,
  ContentHash BLOB,
  Packet BLOB NOT NULL);
CREATE TABLE IF NOT EXISTS UserDatabase (
  UserDatabaseCode INTEGER PRIMARY KEY,
  UserDatabaseName TEXT NOT NULL UNIQUE,
  PasswordHash TEXT NOT NULL,
  ContactInformation TEXT NOT NULL DEFAULT '',
  ChannelOfHearingAbout TEXT NOT NULL DEFAULT '',
  CreateDate TEXT NOT NULL,
  ShelfLifeEnabled INTEGER NOT NULL DEFAULT 1,
  ManufacturingEnabled INTEGER NOT NULL DEFAULT 1);
)";

// Where a login finds the employees; written once when the account set is built.
const char employeeTableInfo[] = "ServerEmployeeTable";

// readAccountSet reads these columns by position 0 to 7, and insertAccountSet binds them at 1 to
// 8, so the order must stay the same.
const char accountSetColumns[] =
    "UserDatabaseCode, UserDatabaseName, PasswordHash, ContactInformation, ChannelOfHearingAbout, CreateDate, "
    "ShelfLifeEnabled, ManufacturingEnabled";

AccountSetRecord readAccountSet(const SqliteStatement &s)
{
    AccountSetRecord r;
    r.code = s.intAt(0);
    r.name = s.textAt(1);
    r.passwordHash = s.textAt(2);
    r.contactInformation = s.textAt(3);
    r.channelOfHearingAbout = s.textAt(4);
    // Parses the ISO text that insertAccountSet writes. An unreadable text gives an invalid
    // QDateTime, not an error.
    r.createDate = QDateTime::fromString(s.textAt(5), Qt::ISODate);
    r.shelfLifeEnabled = s.intAt(6) != 0;
    r.manufacturingEnabled = s.intAt(7) != 0;
    return r;
}

// Example: a plan Item with columns Code and Name and key Code gives CREATE TABLE "Item" ("Code"
// <type>, "Name" <type>, PRIMARY KEY ("Code")). With an empty key list, no constraint clause is
// added.
QString createTableSql(const schema::TablePlan &table)
{
    QStringList parts;
    for (const schema::ColumnPlan &c : table.columns)
        parts << quoteIdentifier(c.name) + QLatin1Char(' ') + SqliteStore::columnType(c.typeCode);
    if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &k : table.primaryKey)
            keys << quoteIdentifier(k);
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(keys.join(QLatin1String(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(table.name), parts.join(QLatin1String(", ")));
}

void insertRowsOn(SqliteConnection &db, const schema::InitialRows &rows)
{
    QStringList columns, marks;
    for (const QString &c : rows.columns) {
        columns << quoteIdentifier(c);
        marks << QStringLiteral("?");
    }
    SqliteStatement insert = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                            .arg(quoteIdentifier(rows.table), columns.join(QLatin1String(", ")), marks.join(QLatin1String(", "))));
    // One prepared INSERT serves every row. A short row is padded with NULL for its missing
    // trailing columns, and values beyond the column list are ignored.
    for (const auto &row : rows.rows) {
        for (int i = 0; i < rows.columns.size(); ++i)
            insert.bind(i + 1, i < int(row.size()) ? row[size_t(i)] : core::Value());
        insert.run();
        // reset also clears the bindings, so each row is bound from scratch.
        insert.reset();
    }
}

// Serves one database file, an account set's or the system-tables file, through the shared pool.
// It holds no connection between calls except during a transaction.
class SqliteAccountSet final : public AccountSetStore {
public:
    SqliteAccountSet(SqlitePool &pool, QString path) : m_pool(pool), m_path(std::move(path)) {}

    std::optional<EmployeeLogin> employee(qint64 employeeNo) override
    {
        // Reads the employee mapping on every call, then builds a SELECT of the mapped key, code
        // and name fields plus the fixed fields named by EmployeeTablePlan. Only the first
        // matching row is read, and each flag is true when nonzero.
        auto db = m_pool.acquire(m_path);
        const schema::EmployeeTablePlan plan = employeePlan(*db);
        using P = schema::EmployeeTablePlan;
        const QStringList columns = {plan.keyField, plan.codeField, plan.nameField, P::PasswordField,
                                     P::CanLoginField, P::StopField, P::SystemField, P::FinanceField};
        QStringList quoted;
        for (const QString &c : columns)
            quoted << quoteIdentifier(c);
        SqliteStatement s = db->prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                            .arg(quoted.join(QLatin1String(", ")), quoteIdentifier(plan.table), quoteIdentifier(plan.keyField)));
        s.bindInt(1, employeeNo);
        if (!s.step())
            return std::nullopt;
        EmployeeLogin e;
        e.employeeNo = s.intAt(0);
        e.code = s.textAt(1);
        e.name = s.textAt(2);
        e.passwordHash = s.textAt(3);
        e.canLogin = s.intAt(4) != 0;
        e.stopped = s.intAt(5) != 0;
        e.system = s.intAt(6) != 0;
        e.canViewFinance = s.intAt(7) != 0;
        return e;
    }

    tsql::Dialect dialect() const override { return tsql::Dialect::SQLite; }
    // Numbered placeholders like ?2 let one parameter appear more than once. CachedStatementUse
    // binds vector element n-1 to ?n.
    QString placeholder(int n) const override { return QStringLiteral("?%1").arg(n); }

    void selectCells(const QString &sql, const std::vector<core::Value> &params, CellSink &sink) override
    {
        // Column names reach the sink before any row. Each row then gives beginRow followed by one
        // cell per column in order. The 0 returned only gives withConnection a result type.
        withConnection([&](SqliteConnection &db) {
            CachedStatementUse s(db, sql, params);
            QStringList columns;
            for (int c = 0; c < s->columnCount(); ++c)
                columns << s->columnName(c);
            sink.columns(columns);
            while (s->step()) {
                sink.beginRow();
                for (int c = 0; c < columns.size(); ++c)
                    s->cellAt(c, sink);
            }
            return 0;
        });
    }

    qint64 execute(const QString &sql, const std::vector<core::Value> &params) override
    {
        return withConnection([&](SqliteConnection &db) {
            CachedStatementUse(db, sql, params)->run();
            // changes() is read on the same connection right after the run, before any other
            // statement can change it.
            return db.changes();
        });
    }

    void transaction(const std::function<void()> &work) override
    {
        // Passes m_transactionDb by reference along with the pool and path. While it is set, every
        // withConnection call in this object uses that connection.
        runNestedTransaction<SqliteTransaction>(m_transactionDb, m_pool, m_path, work);
    }

    void lockTableForWrite(const QString &) override {}   // BEGIN IMMEDIATE took the file's write lock

    QStringList tableColumns(const QString &table) override
    {
        QStringList columns;
        // The table name is bound, not spliced in. An unknown table gives no rows and so an empty
        // list.
        for (const auto &row : select(QStringLiteral("SELECT name FROM pragma_table_info(?1)"), {core::Value(table)}).rows)
            columns << row.at(0).toString();
        return columns;
    }

    void ensureChangeLogTables() override
    {
        withConnection([&](SqliteConnection &db) {
            // One exec runs all three statements. IF NOT EXISTS makes repeated calls harmless. The
            // index name is the deletion-log name plus "_Time", and it covers lookups by
            // (TableName, DeleteTime).
            db.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS %1 (TableName TEXT NOT NULL, KeyValue TEXT NOT NULL, DeleteTime TEXT NOT NULL, EditorNo INTEGER);"
                "CREATE INDEX IF NOT EXISTS %3 ON %1 (TableName, DeleteTime);"
                "CREATE TABLE IF NOT EXISTS %2 (TableName TEXT NOT NULL, KeyValue TEXT NOT NULL, DeleteTime TEXT NOT NULL, EditorNo INTEGER, RowJson TEXT NOT NULL);")
                        .arg(quoteIdentifier(ChangeLogTables::DeletionLog), quoteIdentifier(ChangeLogTables::DeletedBackup),
                             quoteIdentifier(ChangeLogTables::DeletionLog + QLatin1String("_Time"))));
            return 0;
        });
    }

    void createTable(const schema::TablePlan &table) override
    {
        withConnection([&](SqliteConnection &db) {
            db.exec(createTableSql(table));
            return 0;
        });
    }

    void addColumn(const QString &table, const schema::ColumnPlan &column) override
    {
        withConnection([&](SqliteConnection &db) {
            // SQLite appends the column at the end. No default is given, so existing rows read
            // NULL in it.
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(quoteIdentifier(table), quoteIdentifier(column.name), SqliteStore::columnType(column.typeCode)));
            return 0;
        });
    }

    void dropTable(const QString &table) override
    {
        withConnection([&](SqliteConnection &db) {
            // IF EXISTS makes dropping a missing table a no-op instead of an error.
            db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(table)));
            return 0;
        });
    }

    void insertRows(const schema::InitialRows &rows, const schema::TablePlan *) override
    {
        // SQLite keeps what it is given; an empty text stays the empty text the seed wrote.
        withConnection([&](SqliteConnection &db) {
            insertRowsOn(db, rows);
            return 0;
        });
    }

    void makeReadOnly(const QString &table, const QString &reason) override
    {
        QString literal = reason;
        // The reason is placed inside a quoted SQL literal, so single quotes are doubled. For
        // example, it's becomes it''s.
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        withConnection([&](SqliteConnection &db) {
            // Three triggers named <table>_ReadOnly_INSERT, _UPDATE and _DELETE abort each write
            // with the reason as the error message. Running this twice on one table fails, because
            // CREATE TRIGGER has no IF NOT EXISTS.
            for (const char *operation : {"INSERT", "UPDATE", "DELETE"})
                db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                            .arg(quoteIdentifier(table + QLatin1String("_ReadOnly_") + QLatin1String(operation)), QLatin1String(operation),
                                 quoteIdentifier(table), literal));
            return 0;
        });
    }

private:
    template <typename Fn>
    std::invoke_result_t<Fn, SqliteConnection &> withConnection(Fn &&fn)
    {
        // The returned type is fn's own result, so execute can pass back changes(). A leased
        // connection returns to the pool when the lease leaves scope, whether fn returns or
        // throws.
        if (m_transactionDb)
            return fn(*m_transactionDb);
        auto lease = m_pool.acquire(m_path);
        return fn(*lease);
    }

    static schema::EmployeeTablePlan employeePlan(SqliteConnection &db)
    {
        schema::EmployeeTablePlan plan;
        // Rows with an unknown Name are ignored, and a missing row leaves its field at the plan's
        // default.
        SqliteStatement s = db.prepare(QStringLiteral("SELECT Name, Value FROM %1").arg(quoteIdentifier(QLatin1String(employeeTableInfo))));
        while (s.step()) {
            const QString name = s.textAt(0);
            QString *target = name == QLatin1String("Table") ? &plan.table
                : name == QLatin1String("KeyField")          ? &plan.keyField
                : name == QLatin1String("CodeField")         ? &plan.codeField
                : name == QLatin1String("NameField")         ? &plan.nameField
                                                             : nullptr;
            if (target)
                *target = s.textAt(1);
        }
        return plan;
    }

    SqlitePool &m_pool;
    QString m_path;
    SqliteConnection *m_transactionDb = nullptr;   // while transaction() runs
};

} // namespace

SqliteStore::SqliteStore(const QString &dataDir)
    : m_dataDir(dataDir), m_systemPath(QDir(dataDir).filePath(QStringLiteral("system.db"))),
      m_systemTablesPath(QDir(dataDir).filePath(QStringLiteral("system-tables.db")))
{
    // Folders the server makes are its user's alone (the files in them are made 0600).
    const QString accountSets = QDir(dataDir).filePath(QStringLiteral("accountsets"));
    // Existence is checked before mkpath, so only folders this call creates are set to owner-only.
    // Folders that already exist keep their mode.
    const bool freshDataDir = !QFileInfo::exists(dataDir);
    const bool freshAccountSets = !QFileInfo::exists(accountSets);
    if (!QDir().mkpath(accountSets))
        throw StoreError(QStringLiteral("cannot create the data folder %1").arg(dataDir));
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    if (freshDataDir)
        QFile::setPermissions(dataDir, ownerOnly);
    if (freshAccountSets)
        QFile::setPermissions(accountSets, ownerOnly);
    // The create flag makes system.db on first start. The schema is applied at every start.
    auto db = m_pool.acquire(m_systemPath, true);
    db->exec(QString::fromLatin1(systemSchema));
    // The lease is a temporary, so system-tables.db is opened (and created if missing) and the
    // connection goes straight to the idle pool.
    m_pool.acquire(m_systemTablesPath, true);
}

QString SqliteStore::accountSetPath(qint64 code) const
{
    // Example: code 42 gives <dataDir>/accountsets/42.db.
    return QDir(m_dataDir).filePath(QStringLiteral("accountsets/%1.db").arg(code));
}

// Integer kinds and Boolean map to INTEGER, with bools stored as 0 or 1 like bind writes them. Bcd
// and Currency map to NUMERIC affinity, Float and Single to REAL, Blob to BLOB, and everything
// else to TEXT.
QString SqliteStore::columnType(const QString &typeCode)
{
    const core::FieldKind kind = core::columnTypeOfCode(typeCode).kind;
    if (core::isIntegerKind(kind) || kind == core::FieldKind::Boolean)
        return QStringLiteral("INTEGER");
    if (kind == core::FieldKind::Bcd || kind == core::FieldKind::Currency)
        return QStringLiteral("NUMERIC");
    if (kind == core::FieldKind::Float || kind == core::FieldKind::Single)
        return QStringLiteral("REAL");
    if (kind == core::FieldKind::Blob)
        return QStringLiteral("BLOB");
    return QStringLiteral("TEXT");   // dates as "yyyy-MM-dd[ HH:mm:ss]", texts of any length
}

std::optional<SystemDataRecord> SqliteStore::systemData(int index)
{
    auto db = systemDb();
    SqliteStatement s = db->prepare(QStringLiteral("SELECT DataIndex, Name, EditCount, ContentHash, Packet FROM SystemData WHERE DataIndex = ?"));
    s.bindInt(1, index);
    if (!s.step())
        return std::nullopt;
    // A NULL ContentHash reads back as an empty QByteArray.
    return SystemDataRecord{int(s.intAt(0)), s.textAt(1), int(s.intAt(2)), s.blobAt(3), s.blobAt(4)};
}

int SqliteStore::storeSystemData(int index, const QString &name, const QByteArray &packet, const QByteArray &contentHash)
{
    auto db = systemDb();
    // The read, compare and write all happen under one IMMEDIATE transaction, so no other writer
    // can interleave between them.
    SqliteTransaction transaction(*db);
    int editCount = 1;
    {
        SqliteStatement s = db->prepare(QStringLiteral("SELECT EditCount, ContentHash FROM SystemData WHERE DataIndex = ?"));
        s.bindInt(1, index);
        if (s.step()) {
            editCount = int(s.intAt(0));
            // An unchanged hash returns the stored count. The transaction then rolls back in its
            // destructor with nothing written.
            if (s.blobAt(1) == contentHash)
                return editCount;
            // Example: a stored count of 3 with a different hash writes and returns 4, and a
            // missing row writes 1.
            ++editCount;
        }
    }
    SqliteStatement upsert = db->prepare(QStringLiteral(
        "INSERT INTO SystemData (DataIndex, Name, EditCount, ContentHash, Packet) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT(DataIndex) DO UPDATE SET Name = excluded.Name, EditCount = excluded.EditCount, "
        "ContentHash = excluded.ContentHash, Packet = excluded.Packet"));
    upsert.bindInt(1, index).bindText(2, name).bindInt(3, editCount).bindBlob(4, contentHash).bindBlob(5, packet);
    upsert.run();
    transaction.commit();
    return editCount;
}

std::optional<AccountSetRecord> SqliteStore::accountSetWhere(const QString &condition, const std::function<void(SqliteStatement &)> &bind)
{
    auto db = systemDb();
    // Callers pass only fixed condition texts, and the value is bound by the callback, so a name
    // never becomes part of the SQL. Only the first row is read.
    SqliteStatement s = db->prepare(QStringLiteral("SELECT %1 FROM UserDatabase WHERE %2").arg(QLatin1String(accountSetColumns), condition));
    bind(s);
    if (!s.step())
        return std::nullopt;
    return readAccountSet(s);
}

std::optional<AccountSetRecord> SqliteStore::accountSetByName(const QString &name)
{
    return accountSetWhere(QStringLiteral("UserDatabaseName = ?"), [&](SqliteStatement &s) { s.bindText(1, name); });
}

std::optional<AccountSetRecord> SqliteStore::accountSetByCode(qint64 code)
{
    return accountSetWhere(QStringLiteral("UserDatabaseCode = ?"), [&](SqliteStatement &s) { s.bindInt(1, code); });
}

QStringList SqliteStore::accountSetNames()
{
    auto db = systemDb();
    SqliteStatement s = db->prepare(QStringLiteral("SELECT UserDatabaseName FROM UserDatabase ORDER BY UserDatabaseName"));
    QStringList names;
    while (s.step())
        names << s.textAt(0);
    return names;
}

bool SqliteStore::insertAccountSet(const AccountSetRecord &r)
{
    auto db = systemDb();
    // OR IGNORE turns a clash on either code or name into zero changes instead of an error. So
    // false means a record with that code or name already exists.
    SqliteStatement s = db->prepare(QStringLiteral("INSERT OR IGNORE INTO UserDatabase (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(QLatin1String(accountSetColumns)));
    s.bindInt(1, r.code).bindText(2, r.name).bindText(3, r.passwordHash).bindText(4, r.contactInformation)
        .bindText(5, r.channelOfHearingAbout).bindText(6, r.createDate.toString(Qt::ISODate))
        .bindInt(7, r.shelfLifeEnabled).bindInt(8, r.manufacturingEnabled);
    s.run();
    return db->changes() == 1;
}

void SqliteStore::removeAccountSet(qint64 code)
{
    auto db = systemDb();
    // Removes only the register row; the database file goes through dropAccountSetDatabase. An
    // unknown code is not an error.
    db->prepare(QStringLiteral("DELETE FROM UserDatabase WHERE UserDatabaseCode = ?")).bindInt(1, code).run();
}

void SqliteStore::setAccountSetPasswordHash(qint64 code, const QString &passwordHash)
{
    auto db = systemDb();
    db->prepare(QStringLiteral("UPDATE UserDatabase SET PasswordHash = ? WHERE UserDatabaseCode = ?")).bindText(1, passwordHash).bindInt(2, code).run();
}

void SqliteStore::createAccountSetDatabase(const AccountSetRecord &record, const schema::AccountSetSchema &schema)
{
    const QString path = accountSetPath(record.code);
    // Refuses to touch an existing file, so an account set's data is never overwritten.
    if (QFile::exists(path))
        throw StoreError(QStringLiteral("the database file of account set %1 exists already").arg(record.code));
    // Every step runs in one transaction on a private connection, not a pooled one. The try block
    // ends before the handler runs, so the transaction has rolled back and the file is closed by
    // the time dropAccountSetDatabase deletes it.
    try {
        SqliteConnection db(path, true);
        SqliteTransaction transaction(db);
        for (const schema::TablePlan &table : schema.tables) {
            try {
                db.exec(createTableSql(table));
            } catch (const StoreError &e) {
                // Adds the table's name to the message. The rethrown error is a plain StoreError,
                // so the original kind is lost.
                throw StoreError(QStringLiteral("table %1: %2").arg(table.name, QString::fromUtf8(e.what())));
            }
        }
        // Name is the primary key, so each of the four mapping entries (Table, KeyField,
        // CodeField, NameField) exists at most once for employeePlan to read.
        db.exec(QStringLiteral("CREATE TABLE %1 (Name TEXT PRIMARY KEY, Value TEXT NOT NULL)").arg(quoteIdentifier(QLatin1String(employeeTableInfo))));
        insertRowsOn(db, {QLatin1String(employeeTableInfo), {QStringLiteral("Name"), QStringLiteral("Value")},
                        {{QStringLiteral("Table"), schema.employee.table}, {QStringLiteral("KeyField"), schema.employee.keyField},
                         {QStringLiteral("CodeField"), schema.employee.codeField}, {QStringLiteral("NameField"), schema.employee.nameField}}});
        for (const schema::InitialRows &rows : schema.rows)
            insertRowsOn(db, rows);
        transaction.commit();
    } catch (...) {
        dropAccountSetDatabase(record);
        throw;
    }
}

void SqliteStore::dropAccountSetDatabase(const AccountSetRecord &record)
{
    const QString path = accountSetPath(record.code);
    // Idle pooled connections are dropped first so they do not keep the deleted files open. A
    // connection leased elsewhere is not affected.
    m_pool.forget(path);
    // The empty suffix is the main file. A missing file just makes QFile::remove return false,
    // which is ignored.
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

std::unique_ptr<AccountSetStore> SqliteStore::accountSet(const AccountSetRecord &record)
{
    // No file check is made here. Connections open without the create flag, so a missing file
    // fails at first use with "cannot open database".
    return std::make_unique<SqliteAccountSet>(m_pool, accountSetPath(record.code));
}

std::unique_ptr<AccountSetStore> SqliteStore::systemModuleTables()
{
    return std::make_unique<SqliteAccountSet>(m_pool, m_systemTablesPath);
}

std::unique_ptr<Store> openStore(const QString &dataDir, const QString &databaseUrl)
{
    // A URI or a "key=value ..." connection string of libpq.
    if (databaseUrl.startsWith(QLatin1String("postgresql://")) || databaseUrl.startsWith(QLatin1String("postgres://"))
        || databaseUrl.contains(QLatin1Char('=')))
        return std::make_unique<PostgresStore>(databaseUrl);
    if (!databaseUrl.isEmpty())
        throw StoreError(QStringLiteral("unknown database address %1 (expected postgresql://... or a PostgreSQL connection string)").arg(databaseUrl));
    return std::make_unique<SqliteStore>(dataDir);
}

} // namespace appserver::store

/*
 * Keeps the server's data in PostgreSQL, split over several databases named from the address
 * prefix: one for SystemData and the account-set list, one for the system module tables, and one
 * per account set. The PostgresStore constructor makes sure the two fixed databases exist and
 * holds the system schema. PostgresStore then serves those records through pooled connections.
 * createAccountSetDatabase builds a new account set's database in a single transaction and drops
 * it again on any failure. PostgresAccountSet serves one database's tables, using the connection
 * of its running transaction when there is one and otherwise a connection leased from the shared
 * pool.
 */
#include "PostgresStore.h"
#include "NestedTransaction.h"
#include "core/FieldText.h"

#include <algorithm>

namespace appserver::store {

namespace {

// The constructor splits this text on ';' and runs each piece alone, so no statement here may hold
// a semicolon of its own. IF NOT EXISTS lets it run again on every start without harm.
const char systemSchema[] = R"(
CREATE TABLE IF NOT EXISTS "SystemData" (
  "DataIndex" integer PRIMARY KEY,
  "Name" text NOT NULL UNIQUE,
  "EditCount" integer NOT NULL,
  "ContentHash" bytea,
  "Packet" bytea NOT NULL);
CREATE TABLE IF NOT EXISTS "UserDatabase" (
  "UserDatabaseCode" bigint PRIMARY KEY,
  "UserDatabaseName" text NOT NULL UNIQUE,
  "PasswordHash" text NOT NULL,
  "ContactInformation" text NOT NULL DEFAULT '',
  "ChannelOfHearingAbout" text NOT NULL DEFAULT '',
  "CreateDate" text NOT NULL,
  "ShelfLifeEnabled" boolean NOT NULL DEFAULT true,
  "ManufacturingEnabled" boolean NOT NULL DEFAULT true);
)";

// Where a login finds the employees; written once when the account set is built.
const char employeeTableInfo[] = "ServerEmployeeTable";

// The order here is the contract: readAccountSet reads these columns by position 0 to 7, and
// insertAccountSet binds $1 to $8 in the same order.
const char accountSetColumns[] =
    R"("UserDatabaseCode", "UserDatabaseName", "PasswordHash", "ContactInformation", "ChannelOfHearingAbout", "CreateDate", )"
    R"("ShelfLifeEnabled", "ManufacturingEnabled")";

// Reads only row 0, so callers check rowCount() first. CreateDate is kept as ISO text, and text
// that does not parse gives an invalid QDateTime.
AccountSetRecord readAccountSet(const PgResult &r)
{
    AccountSetRecord a;
    a.code = r.intAt(0, 0);
    a.name = r.textAt(0, 1);
    a.passwordHash = r.textAt(0, 2);
    a.contactInformation = r.textAt(0, 3);
    a.channelOfHearingAbout = r.textAt(0, 4);
    a.createDate = QDateTime::fromString(r.textAt(0, 5), Qt::ISODate);
    a.shelfLifeEnabled = r.boolAt(0, 6);
    a.manufacturingEnabled = r.boolAt(0, 7);
    return a;
}

// Matches the two text spellings that columnType produces for strings, "text" and "varchar(n)".
// insertRowsOn uses the answer to decide whether an empty string should become null.
bool isTextType(const QString &columnType)
{
    return columnType == QLatin1String("text") || columnType.startsWith(QLatin1String("varchar"));
}

// A single integer key is numbered when left out (see addKeyNumbering); other keys take nulls as SQLite's
// do, so they become a unique constraint rather than a primary key.
bool hasNumberedKey(const schema::TablePlan &table)
{
    // Composite keys and tables with no key are never numbered.
    if (table.primaryKey.size() != 1)
        return false;
    const schema::ColumnPlan *key = table.findColumn(table.primaryKey.front());
    // A key name missing from the column plans gives an empty type and so no numbering. Only the
    // integer kinds map to bigint or smallint, though Boolean shares smallint.
    const QString type = key ? PostgresStore::columnType(key->typeCode) : QString();
    return type == QLatin1String("bigint") || type == QLatin1String("smallint");
}

// Builds the DDL for one table. For example, a table Items with column Id (Integer), column Name
// (String, size 40) and key Id gives CREATE TABLE "Items" ("Id" bigint, "Name" varchar(40),
// PRIMARY KEY ("Id")), with every name quoted by the server.
QString createTableSql(PgConnection &db, const schema::TablePlan &table)
{
    QStringList parts;
    for (const schema::ColumnPlan &c : table.columns)
        parts << db.quote(c.name) + QLatin1Char(' ') + PostgresStore::columnType(c.typeCode);
    if (!table.primaryKey.isEmpty()) {
        QStringList keys;
        for (const QString &k : table.primaryKey)
            keys << db.quote(k);
        // A UNIQUE constraint, unlike a primary key, lets key columns hold nulls, and rows with
        // nulls do not clash with each other.
        parts << (hasNumberedKey(table) ? QStringLiteral("PRIMARY KEY (%1)") : QStringLiteral("UNIQUE (%1)")).arg(keys.join(QLatin1String(", ")));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(db.quote(table.name), parts.join(QLatin1String(", ")));
}

// A row inserted without its integer key gets the largest key plus one, as SQLite gives an INTEGER
// PRIMARY KEY column. The table's write lock (lockTableForWrite) keeps concurrent inserts from taking the
// same number.
const char nextKeyFunction[] = R"(
CREATE OR REPLACE FUNCTION yc_next_key() RETURNS trigger LANGUAGE plpgsql AS $body$
DECLARE next_key bigint;
BEGIN
  IF (to_jsonb(NEW) ->> TG_ARGV[0]) IS NULL THEN
    PERFORM pg_advisory_xact_lock(TG_RELID::bigint);
    EXECUTE format('SELECT coalesce(max(%I), 0) + 1 FROM %I.%I', TG_ARGV[0], TG_TABLE_SCHEMA, TG_TABLE_NAME) INTO next_key;
    NEW := jsonb_populate_record(NEW, jsonb_build_object(TG_ARGV[0], next_key));
  END IF;
  RETURN NEW;
END $body$)";

// Refuses a change of a read-only table with the reason given as the trigger's argument.
const char readOnlyFunction[] = R"(
CREATE OR REPLACE FUNCTION yc_read_only() RETURNS trigger LANGUAGE plpgsql AS $body$
BEGIN
  RAISE EXCEPTION '%', TG_ARGV[0];
END $body$)";

// Looks only in the connection's current schema, with the name bound as a parameter.
bool functionExists(PgConnection &db, const char *name)
{
    return db.exec(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = $1 AND pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"),
                   {core::Value(QString::fromLatin1(name))})
               .rowCount()
        > 0;
}

// The LIKE test checks the stored body as well as the name, so a function that is missing and one
// with an older body are both replaced through CREATE OR REPLACE.
void ensureKeyFunction(PgConnection &db)
{
    // Databases made before the function took the table's write lock get the new body.
    const bool current = db.exec(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'yc_next_key' AND prosrc LIKE '%pg_advisory_xact_lock%' "
                                                "AND pronamespace = (SELECT oid FROM pg_namespace WHERE nspname = current_schema())"))
                             .rowCount()
                       > 0;
    if (!current)
        db.exec(QString::fromLatin1(nextKeyFunction));
}

// Has to run after the table exists. The trigger passes the key column's name as a literal
// argument, which yc_next_key reads as TG_ARGV[0].
void addKeyNumbering(PgConnection &db, const schema::TablePlan &table)
{
    if (!hasNumberedKey(table))
        return;
    ensureKeyFunction(db);
    const schema::ColumnPlan *key = table.findColumn(table.primaryKey.front());
    db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION yc_next_key(%3)")
                .arg(db.quote(table.name + QLatin1String("_NextKey")), db.quote(table.name), db.quoteLiteral(key->name)));
}

// An empty text where the column is not a text column (a date, a number) is stored as null, as the
// typeless SQLite files would hold it as nothing usable either.
void insertRowsOn(PgConnection &db, const schema::InitialRows &rows, const schema::TablePlan *table)
{
    // Builds the INSERT with $1..$n once, then runs it once for each row. typed[i] is true only
    // when the column has a plan and that plan is not text. With no plan at all, every value goes
    // in unchanged.
    QStringList columns, marks;
    std::vector<bool> typed;
    for (int i = 0; i < rows.columns.size(); ++i) {
        columns << db.quote(rows.columns[i]);
        marks << QStringLiteral("$%1").arg(i + 1);
        const schema::ColumnPlan *plan = table ? table->findColumn(rows.columns[i]) : nullptr;
        // For example, columns Id, Born and Name, where Born is a Date and Name a varchar, give
        // typed = {true, true, false}. The row ("1", "", "") is then stored as 1, null, "".
        typed.push_back(plan && !isTextType(PostgresStore::columnType(plan->typeCode)));
    }
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(db.quote(rows.table), columns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    for (const auto &row : rows.rows) {
        // The value list always has one entry per column. A short row is padded with nulls, and
        // values past the column count are ignored.
        std::vector<core::Value> values(size_t(rows.columns.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            values[i] = i < row.size() ? row[i] : core::Value();
            if (typed[i] && std::holds_alternative<QString>(values[i].storage()) && values[i].toString().isEmpty())
                values[i] = core::Value();
        }
        db.exec(sql, values);
    }
}

// Holds a reference to the pool, so the PostgresStore that owns the pool must outlive every
// instance it hands out.
class PostgresAccountSet final : public AccountSetStore {
public:
    PostgresAccountSet(PgPool &pool, QString database) : m_pool(pool), m_database(std::move(database)) {}

private:
    // On the running transaction's connection, else on a pooled one.
    template <typename Fn>
    auto withConnection(Fn &&fn)
    {
        // While a transaction runs, each call goes to that transaction's connection, so it sees
        // and joins the uncommitted work. Otherwise the lease lives only for this call and goes
        // back to the pool when the function returns.
        if (m_transactionDb)
            return fn(*m_transactionDb);
        auto lease = m_pool.acquire(m_database);
        return fn(*lease);
    }

public:
    std::optional<EmployeeLogin> employee(qint64 employeeNo) override
    {
        return withConnection([&](PgConnection &db) { return employeeOn(db, employeeNo); });
    }

    tsql::Dialect dialect() const override { return tsql::Dialect::PostgreSQL; }
    QString placeholder(int n) const override { return QStringLiteral("$%1").arg(n); }

    // Sends the column names first, then beginRow() followed by one cellAt() per column for each
    // row. The whole result is held in memory before the sink sees any row.
    void selectCells(const QString &sql, const std::vector<core::Value> &params, CellSink &sink) override
    {
        withConnection([&](PgConnection &db) {
            const PgResult r = db.exec(sql, params);
            QStringList columns;
            for (int c = 0; c < r.columnCount(); ++c)
                columns << r.fieldDef(c).name;
            sink.columns(columns);
            for (int row = 0; row < r.rowCount(); ++row) {
                sink.beginRow();
                for (int c = 0; c < r.columnCount(); ++c)
                    r.cellAt(row, c, sink);
            }
            return 0;
        });
    }

    qint64 execute(const QString &sql, const std::vector<core::Value> &params) override
    {
        return withConnection([&](PgConnection &db) { return db.exec(sql, params).affectedRows(); });
    }

    // Hands over the member pointer along with the pool and database, so withConnection can find
    // the transaction's connection through m_transactionDb while the work runs.
    void transaction(const std::function<void()> &work) override
    {
        runNestedTransaction<PgTransaction>(m_transactionDb, m_pool, m_database, work);
    }

    // The name is quoted first as an identifier and then as a literal, so the cast to regclass
    // resolves its exact spelling. An unknown table fails the cast and throws. The lock key is the
    // table's oid, the same key yc_next_key takes from TG_RELID, so the two block each other. The
    // lock is held until the transaction ends, so outside a transaction it is released as soon as
    // this statement finishes.
    void lockTableForWrite(const QString &table) override
    {
        withConnection([&](PgConnection &db) {
            db.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1::regclass::oid::bigint)").arg(db.quoteLiteral(db.quote(table))));
            return 0;
        });
    }

    // Returns an empty list when no table matches. The relkinds cover ordinary tables, views,
    // foreign tables and partitioned tables.
    QStringList tableColumns(const QString &table) override
    {
        // Case-insensitive like SQLite's table lookup; the tables are created with the metadata's spelling.
        QStringList columns;
        // Read from the catalogue itself: the information_schema view costs milliseconds, and the data methods
        // ask for it on every call.
        const QueryRows r = select(QStringLiteral("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                                                  "WHERE c.relnamespace = current_schema()::regnamespace AND lower(c.relname) = lower($1) "
                                                  "AND c.relkind IN ('r', 'v', 'f', 'p') AND a.attnum > 0 AND NOT a.attisdropped "
                                                  "ORDER BY a.attnum"),
                                   {core::Value(table)});
        for (const auto &row : r.rows)
            columns << row.at(0).toString();
        return columns;
    }

    // Every statement here uses IF NOT EXISTS, so calling this again leaves existing logs and
    // their rows untouched.
    void ensureChangeLogTables() override
    {
        withConnection([&](PgConnection &db) {
            const QString log = db.quote(ChangeLogTables::DeletionLog);
            db.exec(QStringLiteral(R"(CREATE TABLE IF NOT EXISTS %1 ("TableName" text NOT NULL, "KeyValue" text NOT NULL, "DeleteTime" text NOT NULL, "EditorNo" bigint))").arg(log));
            db.exec(QStringLiteral(R"(CREATE INDEX IF NOT EXISTS %1 ON %2 ("TableName", "DeleteTime"))")
                        .arg(db.quote(ChangeLogTables::DeletionLog + QLatin1String("_Time")), log));
            db.exec(QStringLiteral(R"(CREATE TABLE IF NOT EXISTS %1 ("TableName" text NOT NULL, "KeyValue" text NOT NULL, "DeleteTime" text NOT NULL, "EditorNo" bigint, "RowJson" text NOT NULL))")
                        .arg(db.quote(ChangeLogTables::DeletedBackup)));
            return 0;
        });
    }

    // The table and its numbering trigger are made on the same connection, inside the caller's
    // transaction when one runs.
    void createTable(const schema::TablePlan &table) override
    {
        withConnection([&](PgConnection &db) {
            db.exec(createTableSql(db, table));
            addKeyNumbering(db, table);
            return 0;
        });
    }

    // The affected-row count is only a return value for withConnection and is discarded.
    void addColumn(const QString &table, const schema::ColumnPlan &column) override
    {
        withConnection([&](PgConnection &db) {
            return db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                               .arg(db.quote(table), db.quote(column.name), PostgresStore::columnType(column.typeCode)))
                .affectedRows();
        });
    }

    // A missing table is not an error. Dropping a table also drops its triggers.
    void dropTable(const QString &table) override
    {
        withConnection([&](PgConnection &db) { return db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(db.quote(table))).affectedRows(); });
    }

    void insertRows(const schema::InitialRows &rows, const schema::TablePlan *plan) override
    {
        withConnection([&](PgConnection &db) {
            insertRowsOn(db, rows, plan);
            return 0;
        });
    }

    // The trigger fires once per statement and raises the reason text through the '%' format. Any
    // percent sign inside the reason is therefore printed as it stands and is not read as a
    // format.
    void makeReadOnly(const QString &table, const QString &reason) override
    {
        withConnection([&](PgConnection &db) {
            if (!functionExists(db, "yc_read_only"))
                db.exec(QString::fromLatin1(readOnlyFunction));
            // The trigger is named after the table with the suffix "_ReadOnly".
            return db.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE INSERT OR UPDATE OR DELETE ON %2 FOR EACH STATEMENT EXECUTE FUNCTION yc_read_only(%3)")
                               .arg(db.quote(table + QLatin1String("_ReadOnly")), db.quote(table), db.quoteLiteral(reason)))
                .affectedRows();
        });
    }

private:
    // Reads the employee table's layout on every call, then selects eight columns in a fixed
    // order. A null in any of the four flag columns counts as false.
    static std::optional<EmployeeLogin> employeeOn(PgConnection &db, qint64 employeeNo)
    {
        const schema::EmployeeTablePlan plan = employeePlan(db);
        using P = schema::EmployeeTablePlan;
        QStringList quoted;
        for (const QString &c : {plan.keyField, plan.codeField, plan.nameField, P::PasswordField, P::CanLoginField, P::StopField, P::SystemField,
                                 P::FinanceField})
            quoted << db.quote(c);
        const PgResult r = db.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = $1")
                                        .arg(quoted.join(QLatin1String(", ")), db.quote(plan.table), db.quote(plan.keyField)),
                                    {core::Value(employeeNo)});
        if (r.rowCount() == 0)
            return std::nullopt;
        EmployeeLogin e;
        e.employeeNo = r.intAt(0, 0);
        e.code = r.textAt(0, 1);
        e.name = r.textAt(0, 2);
        e.passwordHash = r.textAt(0, 3);
        e.canLogin = !r.isNull(0, 4) && r.boolAt(0, 4);
        e.stopped = !r.isNull(0, 5) && r.boolAt(0, 5);
        e.system = !r.isNull(0, 6) && r.boolAt(0, 6);
        e.canViewFinance = !r.isNull(0, 7) && r.boolAt(0, 7);
        return e;
    }

    // Names other than the four known ones are ignored. A name that is missing leaves its plan
    // field at its default.
    static schema::EmployeeTablePlan employeePlan(PgConnection &db)
    {
        schema::EmployeeTablePlan plan;
        const PgResult r = db.exec(QStringLiteral(R"(SELECT "Name", "Value" FROM %1)").arg(db.quote(QLatin1String(employeeTableInfo))));
        for (int row = 0; row < r.rowCount(); ++row) {
            const QString name = r.textAt(row, 0);
            QString *target = name == QLatin1String("Table") ? &plan.table
                : name == QLatin1String("KeyField")          ? &plan.keyField
                : name == QLatin1String("CodeField")         ? &plan.codeField
                : name == QLatin1String("NameField")         ? &plan.nameField
                                                             : nullptr;
            if (target)
                *target = r.textAt(row, 1);
        }
        return plan;
    }

    PgPool &m_pool;
    QString m_database;
    PgConnection *m_transactionDb = nullptr;   // while transaction() runs
};

} // namespace

// The databases have to exist before systemDb() can lease a connection to the system database.
// createDatabase accepts a parallel creation of these two.
PostgresStore::PostgresStore(const QString &address) : m_pool(PostgresAddress(address))
{
    for (const QString &database : {systemTablesDatabase(), systemDatabase()})
        if (!databaseExists(database))
            createDatabase(database);
    auto db = systemDb();
    for (const QString &statement : QString::fromLatin1(systemSchema).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            db->exec(statement);
}

// Prefix "shop" gives "shop_system". systemTablesDatabase gives "shop_systables", and account set
// 42 gives "shop_42".
QString PostgresStore::systemDatabase() const
{
    return m_pool.address().prefix() + QStringLiteral("_system");
}

QString PostgresStore::systemTablesDatabase() const
{
    return m_pool.address().prefix() + QStringLiteral("_systables");
}

QString PostgresStore::accountSetDatabase(qint64 code) const
{
    return m_pool.address().prefix() + QStringLiteral("_%1").arg(code);
}

// Maps a metadata type code to a column type. For example, a Bcd of size 18 and scale 4 becomes
// numeric(18, 4), and a String of size 40 becomes varchar(40).
QString PostgresStore::columnType(const QString &typeCode)
{
    const core::ColumnType type = core::columnTypeOfCode(typeCode);
    switch (type.kind) {
    case core::FieldKind::Integer:
    case core::FieldKind::LargeInt:
        return QStringLiteral("bigint");   // 64-bit like the SQLite files: keys and codes may exceed 32 bits
    case core::FieldKind::SmallInt:
    case core::FieldKind::ShortInt:
    case core::FieldKind::Boolean:   // 0/1 as in the SQLite files: compares, sums and binds like a number
        return QStringLiteral("smallint");
    case core::FieldKind::Bcd:
    case core::FieldKind::Currency:
        return QStringLiteral("numeric(%1, %2)").arg(type.size).arg(type.scale);
    case core::FieldKind::Float:
        return QStringLiteral("double precision");
    case core::FieldKind::Single:
        return QStringLiteral("real");
    case core::FieldKind::Date:
    case core::FieldKind::DateTime:
        return QStringLiteral("timestamp(3)");   // read back as "YYYY-MM-DD HH:MM:SS[.fff]" like the SQLite text; EditDate stamps carry milliseconds
    case core::FieldKind::Blob:
        return QStringLiteral("bytea");
    case core::FieldKind::String:
    case core::FieldKind::WideString:
    case core::FieldKind::FixedChar:
    case core::FieldKind::FixedWideChar:
        return QStringLiteral("varchar(%1)").arg(type.size);
    default:
        return QStringLiteral("text");   // times, memos (varchar(max), text...) and unknown codes
    }
}

// Asks through the maintenance database, because the database in question may not exist and could
// not be connected to.
bool PostgresStore::databaseExists(const QString &database)
{
    auto db = m_pool.acquire(PostgresAddress::maintenanceDatabase());
    return db->exec(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {core::Value(database)}).rowCount() > 0;
}

// template0 is the template that lets a new database take an encoding other than that of
// template1. The duplicate check matches the server's message text.
void PostgresStore::createDatabase(const QString &database)
{
    auto db = m_pool.acquire(PostgresAddress::maintenanceDatabase());
    try {
        db->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(db->quote(database)));
    } catch (const StoreError &e) {
        // Another server process made it a moment ago: fine for the system databases.
        if (!QString::fromUtf8(e.what()).contains(QLatin1String("already exists"))
            || (database != systemDatabase() && database != systemTablesDatabase()))
            throw;
    }
}

// Idle pooled connections are closed first. WITH (FORCE) then ends any other sessions still
// attached, including leased ones, which would otherwise block the drop.
void PostgresStore::dropDatabase(const QString &database)
{
    m_pool.forget(database);
    auto db = m_pool.acquire(PostgresAddress::maintenanceDatabase());
    db->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db->quote(database)));
}

// Needs no store instance and builds a pool of its own from the address. Every database starting
// with prefix + "_" is dropped. The lease is declared after the pool, so it is returned before the
// pool is destroyed.
void PostgresStore::dropAllDatabases(const QString &address)
{
    PgPool pool{PostgresAddress(address)};
    auto db = pool.acquire(PostgresAddress::maintenanceDatabase());
    const QString prefix = pool.address().prefix() + QLatin1Char('_');
    const PgResult r = db->exec(QStringLiteral("SELECT datname FROM pg_database WHERE left(datname, length($1)) = $1"), {core::Value(prefix)});
    for (int row = 0; row < r.rowCount(); ++row)
        db->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db->quote(r.textAt(row, 0))));
}

// A null ContentHash is returned as an empty QByteArray.
std::optional<SystemDataRecord> PostgresStore::systemData(int index)
{
    auto db = systemDb();
    const PgResult r = db->exec(QStringLiteral(R"(SELECT "DataIndex", "Name", "EditCount", "ContentHash", "Packet" FROM "SystemData" WHERE "DataIndex" = $1)"),
                                {core::Value(index)});
    if (r.rowCount() == 0)
        return std::nullopt;
    return SystemDataRecord{int(r.intAt(0, 0)), r.textAt(0, 1), int(r.intAt(0, 2)), r.isNull(0, 3) ? QByteArray() : r.bytesAt(0, 3), r.bytesAt(0, 4)};
}

// FOR UPDATE locks an existing row until commit. When the hash is unchanged, the function returns
// the current count and writes nothing, and the transaction rolls back on destruction. A new index
// starts at 1. For example, a stored count of 3 with a different hash writes 4. A null hash and an
// empty contentHash compare equal.
int PostgresStore::storeSystemData(int index, const QString &name, const QByteArray &packet, const QByteArray &contentHash)
{
    auto db = systemDb();
    PgTransaction transaction(*db);
    int editCount = 1;
    {
        const PgResult r = db->exec(QStringLiteral(R"(SELECT "EditCount", "ContentHash" FROM "SystemData" WHERE "DataIndex" = $1 FOR UPDATE)"),
                                    {core::Value(index)});
        if (r.rowCount() > 0) {
            editCount = int(r.intAt(0, 0));
            if ((r.isNull(0, 1) ? QByteArray() : r.bytesAt(0, 1)) == contentHash)
                return editCount;
            ++editCount;
        }
    }
    db->exec(QStringLiteral(R"(INSERT INTO "SystemData" ("DataIndex", "Name", "EditCount", "ContentHash", "Packet") VALUES ($1, $2, $3, $4, $5) )"
                            R"(ON CONFLICT ("DataIndex") DO UPDATE SET "Name" = excluded."Name", "EditCount" = excluded."EditCount", )"
                            R"("ContentHash" = excluded."ContentHash", "Packet" = excluded."Packet")"),
             {core::Value(index), core::Value(name), core::Value(editCount), core::Value(contentHash), core::Value(packet)});
    transaction.commit();
    return editCount;
}

// The condition is one of the two fixed texts from the callers below, and the value always travels
// as $1.
std::optional<AccountSetRecord> PostgresStore::accountSetWhere(const QString &condition, const core::Value &value)
{
    auto db = systemDb();
    const PgResult r = db->exec(QStringLiteral(R"(SELECT %1 FROM "UserDatabase" WHERE %2)").arg(QLatin1String(accountSetColumns), condition), {value});
    if (r.rowCount() == 0)
        return std::nullopt;
    return readAccountSet(r);
}

std::optional<AccountSetRecord> PostgresStore::accountSetByName(const QString &name)
{
    return accountSetWhere(QStringLiteral(R"("UserDatabaseName" = $1)"), core::Value(name));
}

std::optional<AccountSetRecord> PostgresStore::accountSetByCode(qint64 code)
{
    return accountSetWhere(QStringLiteral(R"("UserDatabaseCode" = $1)"), core::Value(code));
}

QStringList PostgresStore::accountSetNames()
{
    auto db = systemDb();
    // COLLATE "C" sorts by byte value, whatever the database's locale.
    const PgResult r = db->exec(QStringLiteral(R"(SELECT "UserDatabaseName" FROM "UserDatabase" ORDER BY "UserDatabaseName" COLLATE "C")"));
    QStringList names;
    for (int row = 0; row < r.rowCount(); ++row)
        names << r.textAt(row, 0);
    return names;
}

// ON CONFLICT DO NOTHING turns a duplicate code or name into zero affected rows, so the function
// returns false instead of throwing.
bool PostgresStore::insertAccountSet(const AccountSetRecord &a)
{
    auto db = systemDb();
    const PgResult r = db->exec(QStringLiteral(R"(INSERT INTO "UserDatabase" (%1) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT DO NOTHING)")
                                    .arg(QLatin1String(accountSetColumns)),
                                {core::Value(a.code), core::Value(a.name), core::Value(a.passwordHash), core::Value(a.contactInformation),
                                 core::Value(a.channelOfHearingAbout), core::Value(a.createDate.toString(Qt::ISODate)),
                                 core::Value(a.shelfLifeEnabled), core::Value(a.manufacturingEnabled)});
    return r.affectedRows() == 1;
}

// A code with no row is not an error. setAccountSetPasswordHash behaves the same way.
void PostgresStore::removeAccountSet(qint64 code)
{
    auto db = systemDb();
    db->exec(QStringLiteral(R"(DELETE FROM "UserDatabase" WHERE "UserDatabaseCode" = $1)"), {core::Value(code)});
}

void PostgresStore::setAccountSetPasswordHash(qint64 code, const QString &passwordHash)
{
    auto db = systemDb();
    db->exec(QStringLiteral(R"(UPDATE "UserDatabase" SET "PasswordHash" = $1 WHERE "UserDatabaseCode" = $2)"),
             {core::Value(passwordHash), core::Value(code)});
}

// Refuses a database that already exists, then creates the new one. A dedicated connection inside
// the try block creates every table, the employee lookup table and the initial rows in one
// transaction. On any failure, unwinding closes that connection before the catch block drops the
// database and rethrows the first error.
void PostgresStore::createAccountSetDatabase(const AccountSetRecord &record, const schema::AccountSetSchema &schema)
{
    const QString database = accountSetDatabase(record.code);
    if (databaseExists(database))
        throw StoreError(QStringLiteral("the database of account set %1 exists already").arg(record.code));
    createDatabase(database);
    try {
        PgConnection db(m_pool.address().connectionParameters(database));
        PgTransaction transaction(db);
        for (const schema::TablePlan &table : schema.tables) {
            try {
                db.exec(createTableSql(db, table));
                addKeyNumbering(db, table);
            } catch (const StoreError &e) {
                // Wraps the server's message with the table's name, so a failure in a large schema
                // shows which table caused it.
                throw StoreError(QStringLiteral("table %1: %2").arg(table.name, QString::fromUtf8(e.what())));
            }
        }
        db.exec(QStringLiteral(R"(CREATE TABLE %1 ("Name" text PRIMARY KEY, "Value" text NOT NULL))").arg(db.quote(QLatin1String(employeeTableInfo))));
        // Inserted with no table plan, so the four layout entries are stored as plain text.
        insertRowsOn(db, {QLatin1String(employeeTableInfo), {QStringLiteral("Name"), QStringLiteral("Value")},
                        {{QStringLiteral("Table"), schema.employee.table}, {QStringLiteral("KeyField"), schema.employee.keyField},
                         {QStringLiteral("CodeField"), schema.employee.codeField}, {QStringLiteral("NameField"), schema.employee.nameField}}},
                   nullptr);
        for (const schema::InitialRows &rows : schema.rows) {
            // The initial rows are matched to their table plan ignoring case, so empty texts in
            // non-text columns become null. Rows for a table with no plan go in unchanged.
            const auto table = std::find_if(schema.tables.begin(), schema.tables.end(),
                                            [&](const schema::TablePlan &t) { return t.name.compare(rows.table, Qt::CaseInsensitive) == 0; });
            insertRowsOn(db, rows, table == schema.tables.end() ? nullptr : &*table);
        }
        transaction.commit();
    } catch (...) {
        try {
            dropDatabase(database);
        } catch (const StoreError &) {
            // the failure that brought us here is the one to report
        }
        throw;
    }
}

void PostgresStore::dropAccountSetDatabase(const AccountSetRecord &record)
{
    dropDatabase(accountSetDatabase(record.code));
}

// Each returned store shares this object's pool, so this object must outlive it.
std::unique_ptr<AccountSetStore> PostgresStore::accountSet(const AccountSetRecord &record)
{
    return std::make_unique<PostgresAccountSet>(m_pool, accountSetDatabase(record.code));
}

std::unique_ptr<AccountSetStore> PostgresStore::systemModuleTables()
{
    return std::make_unique<PostgresAccountSet>(m_pool, systemTablesDatabase());
}

} // namespace appserver::store

// The store interface behaves the same on both backends; the server runs its account-set life cycle on each.
#include "BackendFixture.h"
#include "TestServer.h"

#include "store/PostgresStore.h"
#include "store/Store.h"

#include "rpc/MethodCatalogue.h"

#include <QFile>
#include <QTemporaryDir>

using appserver::store::AccountSetRecord;
using appserver::store::StoreError;
using rpc::WireValue;

namespace {

// Two tables declared with metadata type codes, plus their initial rows. The first Goods row has a
// key above 32 bits, a name with quotes and a set date; the second has an empty date. StopFlag is
// given once as integer 0 and once as bool true. The Employee row leaves out CanViewFinanceField.
appserver::schema::AccountSetSchema smallSchema()
{
    using namespace appserver::schema;
    AccountSetSchema s;
    s.tables.push_back({QStringLiteral("Employee"),
                        {{"EmployeeNo", "int"}, {"EmployeeCode", "varchar(255)"}, {"EmployeeName", "nvarchar(50)"}, {"Password", "nvarchar(3072)"},
                         {"CanLoginSystem", "bit"}, {"StopFlag", "bit"}, {"SystemFlag", "bit"}, {"CanViewFinanceField", "bit"}},
                        {QStringLiteral("EmployeeNo")}});
    s.tables.push_back({QStringLiteral("Goods"),
                        {{"GoodsNo", "int"}, {"GoodsName", "nvarchar(50)"}, {"Price", "decimal(18, 4)"}, {"EditDate", "datetime"},
                         {"StopFlag", "bit"}, {"Picture", "image"}},
                        {QStringLiteral("GoodsNo")}});
    s.rows.push_back({QStringLiteral("Employee"),
                      {"EmployeeNo", "EmployeeCode", "EmployeeName", "Password", "CanLoginSystem", "StopFlag", "SystemFlag"},
                      {{qint64(1), "admin", "系统管理员", "$argon2id$x", true, false, true}}});
    s.rows.push_back({QStringLiteral("Goods"),
                      {"GoodsNo", "GoodsName", "Price", "EditDate", "StopFlag"},
                      {{qint64(5000000000), "螺丝 'M3'", "12.5000", "2026-12-01 08:30:00", qint64(0)}, {qint64(2), "空日期", "1", "", true}}});
    return s;
}

// The record leaves manufacturingEnabled at its default, which the register test reads back as
// true.
AccountSetRecord shop(qint64 code)
{
    AccountSetRecord r;
    r.code = code;
    r.name = QStringLiteral("shop%1").arg(code);
    r.passwordHash = QStringLiteral("$argon2id$hash");
    r.createDate = QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC);
    r.shelfLifeEnabled = false;
    return r;
}

class StoreBackend : public BackendTest {
protected:
    // Each test's stores use the same temporary folder and the current backend's database URL, so
    // a second open sees the first one's data.
    std::unique_ptr<appserver::store::Store> open() { return appserver::store::openStore(m_dir.path(), databaseUrl()); }
    QTemporaryDir m_dir;
};

TEST_P(StoreBackend, SystemDataAndTheAccountSetRegister)
{
    auto store = open();
    auto &system = store->system();
    // The explicit length of 23 keeps the bytes after the embedded zero.
    const QByteArray packet("packet\0with a zero byte", 23);
    // The return value is the edit count. A second store with the same hash "h1" keeps the count
    // at 1 and the old content, while the new hash "h2" raises it to 2.
    EXPECT_EQ(system.storeSystemData(3, QStringLiteral("Module"), packet, "h1"), 1);
    EXPECT_EQ(system.storeSystemData(3, QStringLiteral("Module"), "other", "h1"), 1);   // same content hash: unchanged
    EXPECT_EQ(system.storeSystemData(3, QStringLiteral("Module"), "new", "h2"), 2);
    EXPECT_FALSE(system.systemData(4).has_value());
    const auto stored = system.systemData(3);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->packet, QByteArray("new"));
    EXPECT_EQ(stored->editCount, 2);

    EXPECT_TRUE(system.insertAccountSet(shop(7)));
    // A second set with the same code is refused.
    EXPECT_FALSE(system.insertAccountSet(shop(7)));   // code taken
    AccountSetRecord sameName = shop(8);
    sameName.name = QStringLiteral("shop7");
    // A new code with a name already in use is also refused.
    EXPECT_FALSE(system.insertAccountSet(sameName));
    EXPECT_TRUE(system.insertAccountSet(shop(10)));
    // Names come back sorted as text, so "shop10" comes before "shop7".
    EXPECT_EQ(system.accountSetNames(), (QStringList{"shop10", "shop7"}));
    system.setAccountSetPasswordHash(7, QStringLiteral("$argon2id$new"));
    const auto byName = system.accountSetByName(QStringLiteral("shop7"));
    ASSERT_TRUE(byName.has_value());
    EXPECT_EQ(byName->passwordHash, QStringLiteral("$argon2id$new"));
    EXPECT_EQ(byName->createDate, shop(7).createDate);
    EXPECT_FALSE(byName->shelfLifeEnabled);
    EXPECT_TRUE(byName->manufacturingEnabled);
    system.removeAccountSet(7);
    EXPECT_FALSE(system.accountSetByCode(7).has_value());

    // A second opening sees the same data (PostgreSQL: the system database exists already).
    auto again = open();
    EXPECT_EQ(again->system().systemData(3)->editCount, 2);
}

TEST_P(StoreBackend, AccountSetTablesRowsAndTransactions)
{
    auto store = open();
    store->createAccountSetDatabase(shop(42), smallSchema());
    // Building the same account set a second time throws.
    EXPECT_THROW(store->createAccountSetDatabase(shop(42), smallSchema()), StoreError);
    auto set = store->accountSet(shop(42));

    const auto admin = set->employee(1);
    ASSERT_TRUE(admin.has_value());
    EXPECT_EQ(admin->code, QStringLiteral("admin"));
    EXPECT_EQ(admin->name, QStringLiteral("系统管理员"));
    EXPECT_TRUE(admin->canLogin && admin->system && !admin->stopped);
    EXPECT_FALSE(set->employee(2).has_value());

    // The table name is matched in any letter case, and the columns come back in their declared
    // order.
    EXPECT_EQ(set->tableColumns(QStringLiteral("goods")), (QStringList{"GoodsNo", "GoodsName", "Price", "EditDate", "StopFlag", "Picture"}));
    EXPECT_TRUE(set->tableColumns(QStringLiteral("Nothing")).isEmpty());

    // Values come back as the interface promises, whatever the backend's column types.
    const QString p1 = set->placeholder(1);
    const auto rows = set->select(QStringLiteral(R"(SELECT "GoodsNo", "GoodsName", "Price", "EditDate", "StopFlag" FROM "Goods" WHERE "GoodsNo" > %1 ORDER BY "GoodsNo")").arg(p1),
                                  {core::Value(qint64(1))});
    EXPECT_EQ(rows.columns, (QStringList{"GoodsNo", "GoodsName", "Price", "EditDate", "StopFlag"}));
    // "GoodsNo > 1" keeps both rows, ordered 2 and then 5000000000.
    ASSERT_EQ(rows.rows.size(), 2u);
    EXPECT_EQ(rows.rows[0][0], core::Value(qint64(2)));
    EXPECT_TRUE(rows.rows[0][3].toString().isEmpty());        // the empty date of the initial row (PostgreSQL: null)
    // The bool true of the initial row reads back as integer 1.
    EXPECT_EQ(rows.rows[0][4], core::Value(qint64(1)));
    EXPECT_EQ(rows.rows[1][0], core::Value(qint64(5000000000)));   // beyond 32 bits
    EXPECT_EQ(rows.rows[1][1], core::Value(QStringLiteral("螺丝 'M3'")));
    // The text "12.5000" reads back as the double 12.5.
    EXPECT_EQ(rows.rows[1][2], core::Value(12.5));
    EXPECT_EQ(rows.rows[1][3], core::Value(QStringLiteral("2026-12-01 08:30:00")));

    // A row without its integer key gets the next one, as in SQLite.
    set->execute(QStringLiteral(R"(INSERT INTO "Employee" ("EmployeeCode") VALUES ('e2'))"));
    // Employee 1 already exists, so the generated key is 2.
    EXPECT_EQ(set->select(QStringLiteral(R"(SELECT "EmployeeNo" FROM "Employee" WHERE "EmployeeCode" = 'e2')")).rows.at(0)[0], core::Value(qint64(2)));

    // Hostile text stays a value.
    const QString hostile = QStringLiteral("x'); DROP TABLE \"Goods\"; --");
    // execute returns the number of rows changed, here 1. The hostile text and the bytes go in as
    // parameters, never as statement text.
    EXPECT_EQ(set->execute(QStringLiteral(R"(UPDATE "Goods" SET "GoodsName" = %1, "Picture" = %2 WHERE "GoodsNo" = %3)")
                               .arg(p1, set->placeholder(2), set->placeholder(3)),
                           {core::Value(hostile), core::Value(QByteArray("\x00\xff", 2)), core::Value(qint64(2))}),
              1);
    const auto back = set->select(QStringLiteral(R"(SELECT "GoodsName", "Picture" FROM "Goods" WHERE "GoodsNo" = 2)"));
    EXPECT_EQ(back.rows.at(0)[0], core::Value(hostile));
    EXPECT_EQ(back.rows.at(0)[1], core::Value(QByteArray("\x00\xff", 2)));

    // A transaction is all or nothing; a nested one joins it.
    EXPECT_THROW(set->transaction([&] {
        set->execute(QStringLiteral(R"(DELETE FROM "Goods" WHERE "GoodsNo" = 2)"));
        set->transaction([&] { set->execute(QStringLiteral(R"(INSERT INTO "Goods" ("GoodsNo") VALUES (3))")); });
        set->execute(QStringLiteral(R"(INSERT INTO "Goods" ("GoodsNo") VALUES (3))"));   // duplicate key
    }),
                 StoreError);
    EXPECT_EQ(set->select(QStringLiteral(R"(SELECT count(*) FROM "Goods")")).rows.at(0)[0], core::Value(qint64(2)));
    set->transaction([&] { set->execute(QStringLiteral(R"(DELETE FROM "Goods" WHERE "GoodsNo" = 2)")); });
    // The committed delete leaves only the 5000000000 row.
    EXPECT_EQ(set->select(QStringLiteral(R"(SELECT count(*) FROM "Goods")")).rows.at(0)[0], core::Value(qint64(1)));

    set->ensureChangeLogTables();
    // A second call must not fail on tables that already exist.
    set->ensureChangeLogTables();
    EXPECT_EQ(set->tableColumns(appserver::store::ChangeLogTables::DeletedBackup).size(), 5);

    // The set is released before its database is dropped. Afterwards a newly opened set throws on
    // any statement.
    set.reset();
    store->dropAccountSetDatabase(shop(42));
    EXPECT_THROW(store->accountSet(shop(42))->select(QStringLiteral("SELECT 1")), StoreError);
}

TEST_P(StoreBackend, AFailedBuildLeavesNoDatabase)
{
    auto store = open();
    auto schema = smallSchema();
    // A row for a table the schema does not declare makes the build throw.
    schema.rows.push_back({QStringLiteral("Missing"), {QStringLiteral("A")}, {{qint64(1)}}});
    EXPECT_THROW(store->createAccountSetDatabase(shop(43), schema), StoreError);
    // The same code builds again, so the failed build left nothing behind.
    store->createAccountSetDatabase(shop(43), smallSchema());   // nothing left in the way
    EXPECT_TRUE(store->accountSet(shop(43))->employee(1).has_value());
}

TEST_P(StoreBackend, TheServerKeepsAccountSetsAcrossARestart)
{
    // The initial employee password comes from the settings, and after the restart both the set's
    // password and employee 1's password must still work.
    TestServer server(backendSettings([](appserver::ServerSettings &s) { s.initialEmployeePassword = QStringLiteral("pw1"); }));
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    server.restart();
    rpc::Client c = server.client();
    const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("shop"), QStringLiteral("pw"));
    ASSERT_NE(code, 0);
    const QString login = c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(1), WireValue::string(QStringLiteral("pw1"))}).result.toString();
    EXPECT_EQ(login, QString());
}

TEST_P(StoreBackend, TheSystemDataSeedBuildsAnAccountSet)
{
    const QString seed = appserver::AppServer::defaultSeedDir();
    if (!QFile::exists(seed + QStringLiteral("/Module.json")))
        GTEST_SKIP() << "no seed in " << seed.toStdString();
    TestServer server(backendSettings([&](appserver::ServerSettings &s) { s.seedDir = seed; }));
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    rpc::Client c = server.client();
    const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("shop"), QStringLiteral("pw"));
    const QString login = c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(1), WireValue::string({})}).result.toString();
    EXPECT_EQ(login, QString());
}

TEST(PostgresAddress, PrefixesAndMalformedAddresses)
{
    using appserver::store::PostgresAddress;
    // A URL address gives its database name in lower case as the prefix; a keyword address without
    // dbname gives the default prefix.
    EXPECT_EQ(PostgresAddress(QStringLiteral("postgresql://u@db.example:5433/Shops")).prefix(), QStringLiteral("shops"));
    EXPECT_EQ(PostgresAddress(QStringLiteral("host=/run/pg port=5432")).prefix(), QStringLiteral("yanchuan"));
    // Unsafe or unparsable database names and addresses throw StoreError when the address is
    // constructed.
    for (const char *bad : {"postgresql://u@h/a;drop", "host=h dbname=\"x y\"", "dbname=9lives", "postgresql://[broken"})
        EXPECT_THROW(PostgresAddress(QString::fromUtf8(bad)), StoreError) << bad;
}

TEST(PostgresStore, ColumnTypesOfTheMetadataCodes)
{
    using appserver::store::PostgresStore;
    // A bare "numeric" gets a scale of 0, and an unknown code falls back to text.
    const std::pair<const char *, const char *> cases[] = {
        {"int", "bigint"}, {"bit", "smallint"}, {"datetime", "timestamp(3)"}, {"date", "timestamp(3)"},
        {"varchar(255)", "varchar(255)"}, {"nvarchar(50)", "varchar(50)"}, {"nvarchar(max)", "text"},
        {"decimal(18, 4)", "numeric(18, 4)"}, {"numeric", "numeric(18, 0)"}, {"money", "numeric(19, 4)"},
        {"float", "double precision"}, {"image", "bytea"}, {"whatever", "text"}};
    for (const auto &[code, type] : cases)
        EXPECT_EQ(PostgresStore::columnType(QString::fromUtf8(code)), QString::fromUtf8(type)) << code;
}

} // namespace

// Runs every StoreBackend test once per backend.
YC_INSTANTIATE_BACKENDS(StoreBackend);

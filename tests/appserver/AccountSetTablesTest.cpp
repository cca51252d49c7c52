// Account-set tables: the demo account set, upgrades to a grown catalogue, and the exact columns of a
// fresh account set against the loaded metadata.
#include "BackendFixture.h"
#include "SeedFiles.h"
#include "ServerSession.h"

#include "schema/AccountSetSchema.h"
#include "store/PostgresStore.h"
#include "store/SqliteStore.h"
#include "store/Store.h"

#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "rpc/MethodCatalogue.h"

#include <QDir>
#include <QFile>
#include <QSet>

using rpc::WireValue;

namespace {

// Fixture run once per backend (instantiated at the end); adds direct access to an account set's
// tables beside the server under test.
class AccountSetTables : public BackendTest {
protected:
    // The account set's store, opened beside the running server (one test, one server).
    std::unique_ptr<appserver::store::AccountSetStore> accountSetStore(TestServer &server, const QString &name)
    {
        // The store is opened on first use and reused by later calls in the same test, on the
        // server's data directory and the backend's database URL.
        if (!m_store)
            m_store = appserver::store::openStore(server.dataDir(), databaseUrl());
        const auto record = m_store->system().accountSetByName(name);
        // An unknown account set throws with its name, failing the test before any empty record is
        // used.
        if (!record)
            throw std::runtime_error("no account set " + name.toStdString());
        return m_store->accountSet(*record);
    }

    static qint64 count(appserver::store::AccountSetStore &store, const QString &table, const QString &where = {})
    {
        // E.g. table "Color" with where "\"ColorNo\" = 0" gives SELECT count(*) FROM "Color" WHERE
        // "ColorNo" = 0; the where text is pasted in as it is, so callers quote their own
        // identifiers.
        return store.select(QStringLiteral("SELECT count(*) FROM \"%1\"%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .rows.at(0)[0].toInt64();
    }

    static QString seedDir()
    {
        const QString seed = appserver::AppServer::defaultSeedDir();
        // The seed directory counts only when it holds Module.json; "" makes the seed-dependent
        // tests skip.
        return QFile::exists(seed + QStringLiteral("/Module.json")) ? seed : QString();
    }

private:
    std::unique_ptr<appserver::store::Store> m_store;
};

// Unlike server.createAccountSet this passes an explicit administration password; returns the
// refusal text, "" on success.
QString createAccountSet(TestServer &server, const QString &adminPassword, const QString &name, const QString &password)
{
    rpc::Client c = server.client();
    return c.call(QStringLiteral("ServerCreateUserDatabase3"),
                  {WireValue::string(adminPassword), WireValue::string(name), WireValue::string(password), WireValue::string({}), WireValue::string({})})
        .result.toString();
}

} // namespace

TEST_P(AccountSetTables, ATestAccountSetHoldsTheDemoCompany)
{
    const QString seed = seedDir();
    if (seed.isEmpty())
        GTEST_SKIP() << "no seed";
    // The server checks the creation password against this hash; employees' initial password comes
    // from initialEmployeePassword.
    const QString adminHash = appserver::security::hashPassword(QStringLiteral("root-pw"), appserver::security::HashCost::Minimum);
    TestServer server(backendSettings([&](appserver::ServerSettings &s) {
        s.seedDir = seed;
        s.adminPasswordHash = adminHash;
        s.initialEmployeePassword = QStringLiteral("emp-pw");
    }));
    // demo_test is expected to hold the demo rows, shop (created the ordinary way) only the
    // initial ones.
    ASSERT_EQ(createAccountSet(server, QStringLiteral("root-pw"), QStringLiteral("demo_test"), {}), QString());
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    const SeedFiles files(seed);

    // Before the employee login the list of employees is readable, never with passwords.
    ServerSession demo(server, QStringLiteral("demo_test"), {});
    auto employees = demo.tableData(files.moduleNo(QStringLiteral("frmEmployee")));
    // One more than the demo file's rows: the admin employee.
    EXPECT_EQ(employees->recordCount(), files.rowCount(QStringLiteral("Demo/Employee.json")) + 1);   // and "admin"
    EXPECT_FALSE(employees->findField(QStringLiteral("Password")));
    qint64 sales = 0;
    for (employees->first(); !employees->eof(); employees->next())
        if (employees->fieldByName(QStringLiteral("EmployeeCode")).value().toString() == QLatin1String("sales"))
            sales = employees->fieldByName(QStringLiteral("EmployeeNo")).value().toInt64();
    ASSERT_GT(sales, 0);
    EXPECT_NE(demo.employeeLogin(sales, QStringLiteral("wrong")), QString());
    // emp-pw is the initialEmployeePassword set in the settings above.
    EXPECT_EQ(demo.employeeLogin(sales, QStringLiteral("emp-pw")), QString());   // the server's initial password

    auto store = accountSetStore(server, QStringLiteral("demo_test"));
    const struct {
        const char *table;
        const char *file;
    } demoRows[] = {
        {"EmployeeModuleRight", "Demo/EmployeeModuleRight.json"},
        {"EmployeeModuleOperationRight", "Demo/EmployeeModuleOperationRight.json"},   // so they can work, not only look
        {"Goods", "Demo/Goods.json"},
        {"GoodsSKU", "Demo/GoodsSKU.json"},
        {"Customer", "Demo/Customer.json"},
        {"Supplier", "Demo/Supplier.json"},
        {"SelfMadeMaterialComponent", "Demo/SelfMadeMaterialComponent.json"},
    };
    // Each demo table must hold exactly as many rows as its seed file.
    for (const auto &r : demoRows)
        EXPECT_EQ(count(*store, QLatin1String(r.table)), files.rowCount(QLatin1String(r.file))) << r.table;
    // The demo company replaces the initial one of the same key; initial rows it does not name stay.
    const auto company = store->select(QStringLiteral(R"(SELECT "CompanyName" FROM "Company")"));
    // Exactly one company row, and it carries the demo's name.
    ASSERT_EQ(company.rows.size(), 1u);
    EXPECT_EQ(company.rows[0][0].toString(), QStringLiteral("砚川服饰有限公司"));
    // The initial Color row with key 0 survives, since the demo data does not name it.
    EXPECT_EQ(count(*store, QStringLiteral("Color"), QStringLiteral(R"("ColorNo" = 0)")), 1);
    // Each employee's own salted hash; no password in the clear.
    QSet<QString> hashes;
    // Every stored password must be an argon2id encoding, and all must differ, so no two employees
    // share one hash.
    for (const auto &row : store->select(QStringLiteral(R"(SELECT "Password" FROM "Employee")")).rows) {
        EXPECT_TRUE(row[0].toString().startsWith(QLatin1String("$argon2id$"))) << row[0].toString().toStdString();
        hashes.insert(row[0].toString());
    }
    EXPECT_EQ(hashes.size(), files.rowCount(QStringLiteral("Demo/Employee.json")) + 1);

    // An ordinary account set gets the initial rows only.
    auto shop = accountSetStore(server, QStringLiteral("shop"));
    // The ordinary set has no goods, one employee and the initial company name.
    EXPECT_EQ(count(*shop, QStringLiteral("Goods")), 0);
    EXPECT_EQ(count(*shop, QStringLiteral("Employee")), 1);
    EXPECT_EQ(shop->select(QStringLiteral(R"(SELECT "CompanyName" FROM "Company")")).rows.at(0)[0].toString(), QStringLiteral("我的公司"));
}

TEST_P(AccountSetTables, AnAccountSetGrowsWithTheCatalogueAndKeepsEveryValue)
{
    TestServer server(backendSettings());
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    // The line row is inserted and the column lists captured before the catalogue changes; the
    // inner scope releases this store before the restart.
    QStringList goodsBefore, linesBefore;
    {
        auto store = accountSetStore(server, QStringLiteral("shop"));
        store->execute(QStringLiteral(R"(INSERT INTO "PurchaseOrderDetail" ("OrderNo", "SerialNo", "Quantity") VALUES (7, 1, 2.5))"));
        goodsBefore = store->tableColumns(QStringLiteral("Goods"));
        linesBefore = store->tableColumns(QStringLiteral("PurchaseOrderDetail"));
    }
    ASSERT_TRUE(linesBefore.contains(QStringLiteral("Quantity")));

    // The catalogue grows: a column for goods and for order lines, a colour module with its initial row;
    // and it loses the lines' quantity, whose column and values must stay.
    const SeedFiles seed(server.seedDir());
    // Module 11001 is a new base-data module whose head table is Color.
    seed.appendRows(QStringLiteral("Module.json"), {R"({"ModuleNo":11001,"ModuleCode":"frmColor","ModuleName":"颜色","ModuleTypeCode":"BaseData"})"});
    seed.appendRows(QStringLiteral("ModuleSQL.json"), {R"({"ModuleNo":11001,"TableNo":1,"TableName":"Color","SQLStatement":"select * from Color a"})"});
    // Adds Barcode to module 10001's head table (checked below as Goods), Price to module 10003's
    // line table, and the two Color columns.
    seed.appendRows(QStringLiteral("ModuleField.json"),
                    {R"({"ModuleNo":10001,"TableNo":1,"FieldName":"Barcode","SerialNo":7,"FieldDataTypeNo":5})",
                     R"({"ModuleNo":10003,"TableNo":2,"FieldName":"Price","SerialNo":4,"FieldDataTypeNo":7})",
                     R"({"ModuleNo":11001,"TableNo":1,"FieldName":"ColorNo","SerialNo":1,"FieldDataTypeNo":1,"FieldUseTypeNo":1})",
                     R"({"ModuleNo":11001,"TableNo":1,"FieldName":"ColorName","SerialNo":2,"FieldDataTypeNo":6,"FieldUseTypeNo":3})"});
    // Drops Quantity from module 10003's fields; the upgrade must still keep that column and its
    // value.
    seed.removeRows(QStringLiteral("ModuleField.json"), [](const QJsonObject &row) {
        return row.value(QStringLiteral("ModuleNo")).toInt() == 10003 && row.value(QStringLiteral("FieldName")).toString() == QLatin1String("Quantity");
    });
    QDir(server.seedDir()).mkpath(QStringLiteral("AccountSet"));
    QFile colours(QDir(server.seedDir()).filePath(QStringLiteral("AccountSet/Color.json")));
    ASSERT_TRUE(colours.open(QIODevice::WriteOnly));
    // The new table's initial rows: one row with key 0.
    colours.write(R"({"fields":[{"name":"ColorNo","kind":"integer"},{"name":"ColorName","kind":"widestring","size":50}],"rows":[[0,"无颜色"]]})");
    colours.close();
    // The restart loads the edited seed and upgrades the existing account set.
    server.restart();
    ASSERT_EQ(server.createAccountSet(QStringLiteral("fresh"), QStringLiteral("pw")), QString());   // built from the grown catalogue

    auto store = accountSetStore(server, QStringLiteral("shop"));
    auto fresh = accountSetStore(server, QStringLiteral("fresh"));
    // Columns are only ever appended; the upgraded tables hold what a fresh account set has.
    const QStringList goods = store->tableColumns(QStringLiteral("Goods"));
    // Old columns keep their positions and Barcode is appended after them.
    EXPECT_EQ(goods.mid(0, goodsBefore.size()), goodsBefore);
    EXPECT_EQ(goods.mid(goodsBefore.size()), QStringList{QStringLiteral("Barcode")});
    const QStringList freshGoods = fresh->tableColumns(QStringLiteral("Goods"));
    // Compared as sets: a fresh table may order its columns differently from an upgraded one.
    EXPECT_EQ(QSet<QString>(goods.begin(), goods.end()), QSet<QString>(freshGoods.begin(), freshGoods.end()));
    // Price is appended to the old lines while Quantity stays; the fresh set never gets Quantity.
    EXPECT_EQ(store->tableColumns(QStringLiteral("PurchaseOrderDetail")), linesBefore + QStringList{QStringLiteral("Price")});
    EXPECT_FALSE(fresh->tableColumns(QStringLiteral("PurchaseOrderDetail")).contains(QStringLiteral("Quantity")));
    EXPECT_EQ(store->tableColumns(QStringLiteral("Color")), fresh->tableColumns(QStringLiteral("Color")));
    EXPECT_EQ(count(*store, QStringLiteral("Color"), QStringLiteral(R"("ColorNo" = 0)")), 1);   // the new table's initial row
    const auto line = store->select(QStringLiteral(R"(SELECT "Quantity", "Price" FROM "PurchaseOrderDetail")"));
    ASSERT_EQ(line.rows.size(), 1u);
    // The existing line keeps its 2.5 and gets NULL in the new Price column.
    EXPECT_EQ(line.rows[0][0].toDouble(), 2.5);
    EXPECT_TRUE(line.rows[0][1].isNull());
    // A new colour row gets its key as on a fresh table.
    store->execute(QStringLiteral(R"(INSERT INTO "Color" ("ColorName") VALUES ('红色'))"));
    EXPECT_EQ(count(*store, QStringLiteral("Color"), QStringLiteral(R"("ColorNo" = 1)")), 1);

    // Counts the server log lines that report an upgrade of the named set.
    const auto upgradeLines = [&server](const char *name) {
        const QStringList lines = server.logLines();
        return std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(QStringLiteral("account set %1 upgraded").arg(QLatin1String(name))); });
    };
    EXPECT_EQ(upgradeLines("shop"), 1);
    // A second restart must add no upgrade line, and the set built from the grown catalogue never
    // gets one.
    server.restart();   // once is enough, and a set built from this catalogue needs nothing
    EXPECT_EQ(upgradeLines("shop"), 1);
    EXPECT_EQ(upgradeLines("fresh"), 0);
    EXPECT_EQ(store->tableColumns(QStringLiteral("Goods")), goods);
    // Two rows: the initial one and the one inserted above, both kept across the restart.
    EXPECT_EQ(count(*store, QStringLiteral("Color")), 2);
}

// Every business module's table of a fresh account set, compared with what the loaded metadata gives:
// store order of the stored fields, types from the type codes, keys from PrimaryKeyField, and every line table
// keyed by (OrderNo, SerialNo).
TEST_P(AccountSetTables, AFreshAccountSetHasExactlyTheColumnsOfTheMetadata)
{
    const QString seed = seedDir();
    if (seed.isEmpty())
        GTEST_SKIP() << "no seed";
    // The expected schema is built from the seed metadata directly, without the server.
    metadata::SystemDataSets sets;
    ASSERT_EQ(sets.loadDirectory(seed), QStringList());
    metadata::ModuleStores stores;
    metadata::BuildModuleStores(stores, sets);

    struct Table {
        QString name;
        QStringList columns, types, keys;
    };
    std::vector<Table> expected;
    // Finds a table by case-insensitive name, appending an empty entry when new, so modules
    // sharing a table merge into one entry.
    const auto tableNamed = [&expected](const QString &name) -> Table & {
        for (Table &t : expected)
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return t;
        expected.push_back({name, {}, {}, {}});
        return expected.back();
    };
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores.ModuleAt(i);
        // Only business modules (ModuleNo 10000 and up) that are neither reports nor maps get
        // tables here.
        if (module.ModuleNo < 10000 || module.ModuleTypeCode == QLatin1String("Report") || module.ModuleTypeCode == QLatin1String("Map"))
            continue;
        for (int tableNo : {1, 2}) {
            const QString name = tableNo == 1 ? module.TableName : module.DetailTableName;
            if (name.isEmpty())
                continue;
            for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, tableNo)) {
                // A reference whose key field has another name is a looked-up value, not stored;
                // e.g. field CustomerName with RefModuleNo 5 and KeyFieldName CustomerNo is
                // skipped, while field CustomerNo with the same key field is kept.
                const bool lookedUp = field->RefModuleNo > 0 && !field->KeyFieldName.isEmpty()
                    && field->KeyFieldName.compare(field->FieldName, Qt::CaseInsensitive) != 0;
                if (field->IsTempField || lookedUp)
                    continue;
                Table &table = tableNamed(name);
                // The first module to name a column fixes its position and type.
                if (table.columns.contains(field->FieldName, Qt::CaseInsensitive))
                    continue;
                table.columns << field->FieldName;
                // A field without a type code is expected as nvarchar(3072).
                table.types << (field->FieldDataTypeCode.isEmpty() ? QStringLiteral("nvarchar(3072)") : field->FieldDataTypeCode);
                // Key columns come only from the head table and only from PrimaryKeyField, read as
                // a comma-separated list.
                if (tableNo == 1 && module.PrimaryKeyField.split(QLatin1Char(',')).contains(field->FieldName))
                    table.keys << field->FieldName;
            }
            // An order holds many lines: each is keyed by its order and its position.
            if (tableNo == 2 && module.DetailSourceModuleNo == 0)
                tableNamed(name).keys = QStringList{QStringLiteral("OrderNo"), QStringLiteral("SerialNo")};
        }
    }
    // The two reports with a table of their own keep their rows there (it exists before the first row).
    for (const char *code : {"frmOperationLog", "frmMrpOperationResult"}) {
        const metadata::TModuleClass *report = stores.GetModulePropertyByCode(QString::fromLatin1(code));
        ASSERT_TRUE(report) << code;
        // Only the first space-separated word of TableName is the table, so "T a" gives "T".
        Table &table = tableNamed(report->TableName.section(QLatin1Char(' '), 0, 0));
        for (const metadata::TModuleFieldClass *field : stores.TableFields(report->ModuleNo, 1)) {
            // Unlike above, temp fields are kept and a reference with an empty key field name is
            // skipped.
            if (field->RefModuleNo > 0 && field->KeyFieldName.compare(field->FieldName, Qt::CaseInsensitive) != 0)
                continue;
            table.columns << field->FieldName;
            table.types << field->FieldDataTypeCode;
        }
    }
    // The employee table carries the login columns besides the module's fields.
    Table &employee = tableNamed(QStringLiteral("Employee"));
    // The login columns are appended only when the module's fields do not already provide them.
    for (const auto &[column, type] : {std::pair{"Password", "nvarchar(3072)"}, {"CanLoginSystem", "bit"}, {"StopFlag", "bit"}, {"SystemFlag", "bit"}, {"CanViewFinanceField", "bit"}}) {
        if (!employee.columns.contains(QLatin1String(column))) {
            employee.columns << QLatin1String(column);
            employee.types << QLatin1String(type);
        }
    }
    // A guard that the metadata produced many tables, so an empty plan cannot pass trivially.
    ASSERT_GT(expected.size(), 50u);

    TestServer server(backendSettings([&](appserver::ServerSettings &s) { s.seedDir = seed; }));
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    auto store = accountSetStore(server, QStringLiteral("shop"));
    const bool sqlite = GetParam() == Backend::Sqlite;
    // SQLite's pk is the column's position in the primary key and PostgreSQL's count covers
    // primary or unique indexes; in both, a value above 0 marks a key column.
    const QString columnsSql = sqlite
        ? QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?1) ORDER BY cid")
        : QStringLiteral("SELECT a.attname, format_type(a.atttypid, a.atttypmod), "
                         "  (SELECT count(*) FROM pg_index i WHERE i.indrelid = a.attrelid AND (i.indisprimary OR i.indisunique) AND a.attnum = ANY(i.indkey)) "
                         "FROM pg_attribute a WHERE a.attrelid = to_regclass(quote_ident($1)) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum");
    // Turns a type code into the backend's reported spelling: PostgreSQL shows varchar( as
    // character varying(, writes "(p,s)" without the space, and reports timestamp(3) as
    // timestamp(3) without time zone.
    const auto backendType = [sqlite](const QString &code) {
        if (sqlite)
            return appserver::store::SqliteStore::columnType(code);
        QString type = appserver::store::PostgresStore::columnType(code);
        type.replace(QStringLiteral("varchar("), QStringLiteral("character varying(")).replace(QStringLiteral(", "), QStringLiteral(","));
        return type == QLatin1String("timestamp(3)") ? QStringLiteral("timestamp(3) without time zone") : type;
    };
    for (const Table &table : expected) {
        // Rows come ordered by cid or attnum, so column order is compared as well as names, types
        // and keys.
        const auto rows = store->select(columnsSql, {core::Value(table.name)}).rows;
        QStringList columns, types, keys;
        for (const auto &row : rows) {
            columns << row[0].toString();
            types << row[1].toString();
            if (row[2].toInt64() > 0)
                keys << row[0].toString();
        }
        QStringList expectedTypes;
        for (const QString &code : table.types)
            expectedTypes << backendType(code);
        EXPECT_EQ(columns, table.columns) << table.name.toStdString();
        EXPECT_EQ(types, expectedTypes) << table.name.toStdString();
        EXPECT_EQ(keys, table.keys) << table.name.toStdString();
    }

    // Nothing else but the copy of the system modules' tables and the server's own bookkeeping tables.
    QSet<QString> systemTables;
    for (int i = 0; i < stores.ModuleCount(); ++i)
        if (stores.ModuleAt(i)->ModuleNo < 10000)
            systemTables.insert(stores.ModuleAt(i)->TableName);
    const QString tablesSql = sqlite ? QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")
                                     : QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()");
    for (const auto &row : store->select(tablesSql).rows) {
        const QString name = row[0].toString();
        // Matched by exact case here, unlike tableNamed.
        const bool planned = std::any_of(expected.begin(), expected.end(), [&](const Table &t) { return t.name == name; });
        // Any other table must be a system module's table or a server table whose name starts with
        // "Server".
        EXPECT_TRUE(planned || systemTables.contains(name) || name.startsWith(QLatin1String("Server"))) << name.toStdString();
    }
}

// Runs each test of the fixture once on every backend.
YC_INSTANTIATE_BACKENDS(AccountSetTables);

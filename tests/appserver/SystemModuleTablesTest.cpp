// The tables of the system modules: filled from the seed at start, answered by the module data methods,
// rebuilt only where the seed changed (and then visible to a client's synchronisation), read-only.
#include "BackendFixture.h"
#include "SeedFiles.h"
#include "ServerSession.h"

#include "data/ModuleDataStore.h"
#include "store/Store.h"
#include "systemdata/SystemModuleTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Parameterised over the storage backends by YC_INSTANTIATE_BACKENDS at the end of the file.
class SystemModuleTables : public BackendTest {};

constexpr int HintModule = 100;   // the fixture's frmInterfaceHint, on the system data set InterfaceHint

// Counts the log lines that contain the text, used to see how many times a fill was logged across
// restarts.
int countLines(const QStringList &lines, const QString &text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); }));
}

// Walks the data set from first to eof and sorts the values, so the comparisons do not depend on
// the order in which the server returns rows.
QStringList column(core::DataSet &data, const QString &field)
{
    QStringList values;
    for (data.first(); !data.eof(); data.next())
        values << data.fieldByName(field).value().toString();
    values.sort();
    return values;
}

} // namespace

TEST_P(SystemModuleTables, TheClientsSystemModulesAnswerWithTheSeedsRows)
{
    // This test uses the real default seed, not the fixture copy, and skips when that seed is
    // absent.
    const QString seed = appserver::AppServer::defaultSeedDir();
    if (!QFile::exists(seed + QStringLiteral("/Module.json")))
        GTEST_SKIP() << "no seed in " << seed.toStdString();
    // The employee password is set so that employee 1 can log in with emp-pw below.
    TestServer server(backendSettings([&](appserver::ServerSettings &s) {
        s.seedDir = seed;
        s.initialEmployeePassword = QStringLiteral("emp-pw");
    }));
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    ServerSession session(server, QStringLiteral("shop"), QStringLiteral("pw"));
    ASSERT_EQ(session.employeeLogin(1, QStringLiteral("emp-pw")), QString());

    // Module numbers and row counts are read from the seed itself, so the expectations follow
    // whatever the seed holds.
    const SeedFiles files(seed);
    const struct {
        const char *module;
        const char *rowsFile;
    } cases[] = {
        {"frmModuleMapDetail", "SystemTables/ModuleMapDetail.json"},
        {"frmArrowType", "SystemTables/ArrowType.json"},
        {"frmOperation", "SystemTables/Operation.json"},
        {"frmSystemParameter", "SystemTables/SystemParameter.json"},
        {"frmModule", "Module.json"},                // one of the system data sets
        {"frmOrderModule", "Module.json"},           // another module on the same table
        {"frmInterfaceHint", "InterfaceHint.json"},
    };
    // Every module's full table data must have exactly as many records as its rows file; frmModule
    // and frmOrderModule both read Module.json.
    for (const auto &c : cases) {
        const int moduleNo = files.moduleNo(QLatin1String(c.module));
        ASSERT_GT(moduleNo, 0) << c.module;
        const int expected = files.rowCount(QLatin1String(c.rowsFile));
        EXPECT_GT(expected, 0) << c.rowsFile;
        EXPECT_EQ(session.tableData(moduleNo)->recordCount(), expected) << c.module;
    }

    // Conditions work on them as on business modules.
    auto audit = session.sqlData(files.moduleNo(QStringLiteral("frmOperation")), 1, QStringLiteral("a.OperationCode='audit'"));
    ASSERT_EQ(audit->recordCount(), 1);
    EXPECT_FALSE(audit->fieldByName(QStringLiteral("OperationName")).value().toString().isEmpty());
    // The extra condition passed to tableData begins with " and", so it is appended to the
    // statement's own where clause.
    auto modules = session.tableData(files.moduleNo(QStringLiteral("frmModule")), QStringLiteral(" and a.ModuleCode='frmModuleMapDetail'"));
    ASSERT_EQ(modules->recordCount(), 1);
    EXPECT_EQ(modules->fieldByName(QStringLiteral("ModuleNo")).value().toInt64(), files.moduleNo(QStringLiteral("frmModuleMapDetail")));

    // Business statements join them (the employee list looks up genders and departments) ...
    EXPECT_EQ(session.tableData(files.moduleNo(QStringLiteral("frmEmployee")))->recordCount(), 1);
    // ... and nothing changes them but the seed, wherever they are kept.
    auto store = appserver::store::openStore(server.dataDir(), databaseUrl());
    // The store is opened directly, not through the protocol, to reach both the account set's copy
    // of the tables and the separate system-module store.
    auto accountSet = store->accountSet(*store->system().accountSetByName(QStringLiteral("shop")));
    auto systemTables = store->systemModuleTables();
    // On both stores, every one of the three statements must throw a StoreError whose message
    // contains "maintained by the server".
    for (appserver::store::AccountSetStore *tables : {accountSet.get(), systemTables.get()}) {
        for (const char *change : {R"(DELETE FROM "Operation")", R"(UPDATE "Operation" SET "OperationName" = 'x')",
                                   R"(INSERT INTO "Operation" ("OperationNo", "OperationCode") VALUES (99, 'x'))"}) {
            try {
                tables->execute(QLatin1String(change));
                ADD_FAILURE() << "accepted: " << change;
            } catch (const appserver::store::StoreError &e) {
                EXPECT_NE(std::string(e.what()).find("maintained by the server"), std::string::npos) << e.what();
            }
        }
    }
    // A deletion through the protocol's DeleteBaseData is refused with a RemoteError that carries
    // the same message.
    try {
        session.client.call(QStringLiteral("DeleteBaseData"), {rpc::WireValue::int64(session.code), rpc::WireValue::int32(files.moduleNo(QStringLiteral("frmOperation"))),
                                                               rpc::WireValue::string(QStringLiteral("1")), rpc::WireValue::int32(1)});
        ADD_FAILURE() << "a system module's row was deleted through the protocol";
    } catch (const rpc::RemoteError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("maintained by the server"))) << e.message().toStdString();
    }
    // After all the refused changes, the Operation module still has exactly the seed's row count.
    EXPECT_EQ(session.tableData(files.moduleNo(QStringLiteral("frmOperation")))->recordCount(), files.rowCount(QStringLiteral("SystemTables/Operation.json")));
}

TEST_P(SystemModuleTables, ASeedChangeRebuildsOnlyThatTableAndSynchronisationSeesIt)
{
    // Appending these ModuleField rows gives module 100 its four fields; the restart makes the
    // server read them.
    TestServer server(backendSettings([](appserver::ServerSettings &s) { s.initialEmployeePassword = QStringLiteral("emp-pw"); }));
    SeedFiles(server.seedDir()).appendRows(QStringLiteral("ModuleField.json"),
                                           {R"({"ModuleNo":100,"TableNo":1,"FieldName":"InterfaceHintNo","FieldDataTypeNo":1,"FieldUseTypeNo":1})",
                                            R"({"ModuleNo":100,"TableNo":1,"FieldName":"InterfaceHintCode","FieldDataTypeNo":5,"FieldUseTypeNo":2})",
                                            R"({"ModuleNo":100,"TableNo":1,"FieldName":"InterfaceHintName","FieldDataTypeNo":6,"FieldUseTypeNo":3})",
                                            R"({"ModuleNo":100,"TableNo":1,"FieldName":"EditDate","FieldDataTypeNo":4})"});
    server.restart();
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    // This line is logged each time the InterfaceHint table is filled, so counting it shows
    // whether a restart rebuilt the table.
    const QString filled = QStringLiteral("system: system module tables filled: InterfaceHint");
    {
        ServerSession session(server, QStringLiteral("shop"), QStringLiteral("pw"));
        ASSERT_EQ(session.employeeLogin(1, QStringLiteral("emp-pw")), QString());
        // These are the three hint codes of the fixture's InterfaceHint.json.
        auto hints = session.tableData(HintModule);
        EXPECT_EQ(column(*hints, QStringLiteral("InterfaceHintCode")), (QStringList{"NetworkConnectionError", "SaveHint_EditByOthers", "SaveHint_UseByAnotherRecord"}));
    }
    // At least one fill was logged by the starts so far; later counts are compared against this
    // number.
    const int fills = countLines(server.logLines(), filled);
    EXPECT_GE(fills, 1);
    server.restart();   // nothing changed: nothing is rebuilt
    EXPECT_EQ(countLines(server.logLines(), filled), fills);

    QFile hints(QDir(server.seedDir()).filePath(QStringLiteral("InterfaceHint.json")));
    ASSERT_TRUE(hints.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The new content keeps hints 1 and 3, drops hint 2 and adds hint 4 with the code New.
    hints.write(R"({"fields":[{"name":"InterfaceHintNo","kind":"integer"},{"name":"InterfaceHintCode","kind":"string","size":64},{"name":"InterfaceHintName","kind":"widestring","size":255}],
                   "rows":[[1,"NetworkConnectionError","网络连接错误。"],[3,"SaveHint_UseByAnotherRecord","已被使用。"],[4,"New","新的提示。"]]})");
    hints.close();
    // Taken one second before the restart so that the rebuilt rows' edit times fall after it; the
    // format is the one the sync call takes.
    const QString beforeRestart = QDateTime::currentDateTime().addSecs(-1).toString(QStringLiteral("yyyyMMdd HH:mm:ss"));
    server.restart();
    // Only the changed file is rebuilt, so exactly one more fill line appears.
    EXPECT_EQ(countLines(server.logLines(), filled), fills + 1);

    ServerSession session(server, QStringLiteral("shop"), QStringLiteral("pw"));
    ASSERT_EQ(session.employeeLogin(1, QStringLiteral("emp-pw")), QString());
    auto now = session.tableData(HintModule);
    EXPECT_EQ(column(*now, QStringLiteral("InterfaceHintCode")), (QStringList{"NetworkConnectionError", "New", "SaveHint_UseByAnotherRecord"}));
    // With third argument 1, sync returns the rows edited since the given time, here all three
    // rebuilt rows; with 0 from an early date it returns the deleted rows, here only hint 2.
    auto changed = session.sync(HintModule, beforeRestart, 1);
    EXPECT_EQ(changed->recordCount(), 3);
    auto deleted = session.sync(HintModule, QStringLiteral("20000101 00:00:00"), 0);
    EXPECT_EQ(column(*deleted, QStringLiteral("InterfaceHintNo")), QStringList{QStringLiteral("2")});
}

TEST_P(SystemModuleTables, AreReadOnlyForTheMethods)
{
    // No server is needed: a store is opened on a temporary folder.
    QTemporaryDir dir;
    auto store = appserver::store::openStore(dir.path(), databaseUrl());
    // The returned store refuses changes and table drops with a StoreError but still answers
    // selects.
    auto tables = appserver::systemModuleTables(*store);
    try {
        tables->execute(QStringLiteral("DELETE FROM \"Anything\""));
        FAIL() << "a change to the system-module tables was accepted";
    } catch (const appserver::store::StoreError &e) {
        EXPECT_NE(std::string(e.what()).find("maintained by the server"), std::string::npos) << e.what();
    }
    EXPECT_THROW(tables->dropTable(QStringLiteral("Anything")), appserver::store::StoreError);
    EXPECT_EQ(tables->select(QStringLiteral("SELECT 1")).rows.size(), 1u);
}

TEST_P(SystemModuleTables, ATableTheFillDidNotMakeIsNeverTouched)
{
    QTemporaryDir dir;
    auto store = appserver::store::openStore(dir.path(), databaseUrl());
    appserver::store::AccountSetRecord record;
    record.code = 77;
    record.name = QStringLiteral("shop");
    appserver::schema::AccountSetSchema business;
    business.tables.push_back({QStringLiteral("Gender"), {{"GenderNo", "int"}, {"Remark", "nvarchar(50)"}}, {QStringLiteral("GenderNo")}});
    business.tables.push_back({QStringLiteral("Employee"), {{"EmployeeNo", "int"}}, {QStringLiteral("EmployeeNo")}});
    business.rows.push_back({QStringLiteral("Gender"), {"GenderNo", "Remark"}, {{qint64(5), "a business row"}}});
    store->createAccountSetDatabase(record, business);
    auto accountSet = store->accountSet(record);

    // The plan also names Gender, with different columns, and Operation with two rows.
    appserver::schema::AccountSetSchema plan;
    plan.tables.push_back({QStringLiteral("Gender"), {{"GenderNo", "int"}, {"GenderName", "nvarchar(50)"}}, {QStringLiteral("GenderNo")}});
    plan.tables.push_back({QStringLiteral("Operation"), {{"OperationNo", "int"}, {"OperationCode", "varchar(255)"}}, {QStringLiteral("OperationNo")}});
    plan.rows.push_back({QStringLiteral("Gender"), {"GenderNo", "GenderName"}, {{qint64(1), "男"}}});
    plan.rows.push_back({QStringLiteral("Operation"), {"OperationNo", "OperationCode"}, {{qint64(1), "add"}, {qint64(2), "edit"}}});
    // Gender already exists and was not made by the fill, so it is reported as foreign and left
    // alone; only Operation is built.
    const auto refresh = appserver::refreshSystemModuleTables(*accountSet, plan, QDateTime::currentDateTime());
    EXPECT_EQ(refresh.foreign, QStringList{QStringLiteral("Gender")});
    EXPECT_EQ(refresh.rebuilt, QStringList{QStringLiteral("Operation")});
    // Gender keeps the business's columns and row, not the plan's.
    EXPECT_EQ(accountSet->tableColumns(QStringLiteral("Gender")), (QStringList{"GenderNo", "Remark"}));
    const auto kept = accountSet->select(QStringLiteral(R"(SELECT "Remark" FROM "Gender")"));
    ASSERT_EQ(kept.rows.size(), 1u);
    EXPECT_EQ(kept.rows[0][0].toString(), QStringLiteral("a business row"));
    // The delete is accepted because the fill did not take Gender over, so the read-only rule does
    // not reach it.
    accountSet->execute(QStringLiteral(R"(DELETE FROM "Gender")"));   // still the business's own table
    EXPECT_EQ(accountSet->select(QStringLiteral(R"(SELECT count(*) FROM "Operation")")).rows.at(0)[0].toInt64(), 2);
    // A second fill with the same plan changes nothing.
    const auto again = appserver::refreshSystemModuleTables(*accountSet, plan, QDateTime::currentDateTime());
    // Rows and columns already match the plan, so nothing is rebuilt.
    EXPECT_TRUE(again.rebuilt.isEmpty());
}

TEST(SystemModuleTablesSeed, ARowsFileForATableNoSystemModuleHasStopsTheStart)
{
    // A rows file under SystemTables that matches no system module's table must stop the restart
    // with an error naming the file.
    TestServer server;
    QDir(server.seedDir()).mkpath(QStringLiteral("SystemTables"));
    QFile stray(QDir(server.seedDir()).filePath(QStringLiteral("SystemTables/Nothing.json")));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write(R"({"fields":[{"name":"A","kind":"integer"}],"rows":[[1]]})");
    stray.close();
    try {
        server.restart();
        FAIL() << "started with a rows file for no table";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("Nothing.json"), std::string::npos) << e.what();
    }
}

YC_INSTANTIATE_BACKENDS(SystemModuleTables);

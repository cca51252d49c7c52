// Module data methods against a running server: queries with client conditions, hostile conditions,
// the login gate, and incremental synchronisation. The account set's rows are written through the store
// interface, so the same tests run on any backend the server is started with.
#include "BackendFixture.h"
#include "ServerSession.h"
#include "TestServer.h"

#include "store/Store.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/MethodCatalogue.h"

#include <gtest/gtest.h>

using rpc::WireValue;

namespace {

// Module numbers passed as the int32 module argument of every module method in this file; the
// goods module is queried and changed, and the employee module is the one open before an employee
// logs in.
constexpr int GoodsModule = 10001;
constexpr int EmployeeModule = 10002;

// Each test gets its own server and an account set named "shop". Its Goods table is seeded with
// five known rows, so the expected row counts below are fixed by SetUp.
class ModuleData : public BackendTest {
protected:
    // The order matters: the base fixture may skip the test, and then nothing is built. TearDown's
    // resets of the still-empty pointers are harmless.
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // The initial employee password is set here so that loginEmployee can sign in with
        // "emp-pw" without creating an employee first.
        server = std::make_unique<TestServer>(backendSettings([](appserver::ServerSettings &s) { s.initialEmployeePassword = QStringLiteral("emp-pw"); }));
        // createAccountSet reports success as an empty string, so any text here is an error
        // message and stops the test.
        ASSERT_EQ(server->createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
        client = std::make_unique<rpc::Client>(server->client());
        // checkAccountSet answers the account set code, which is the first argument of every call
        // below. Zero means the set was not found.
        code = TestServer::checkAccountSet(*client, QStringLiteral("shop"), QStringLiteral("pw"));
        ASSERT_NE(code, 0);
        // A second handle on the database the server itself uses, taken from the same data
        // directory and database URL. Rows can then be written and read directly, beside the
        // protocol.
        store = appserver::store::openStore(server->dataDir(), server->server().settings().databaseUrl);
        auto record = store->system().accountSetByCode(code);
        ASSERT_TRUE(record);
        accountSet = store->accountSet(*record);
        // Inserts GoodsNo 1..5 in one transaction with codes G1..G5, StopFlag i % 2 and EditDate
        // on 1..5 January. So goods 1, 3 and 5 have StopFlag 1, and goods 2 and 4 have 0.
        // Placeholders come from the store, so the statement fits each backend.
        accountSet->transaction([&] {
            for (int i = 1; i <= 5; ++i)
                accountSet->execute(QStringLiteral("INSERT INTO \"Goods\" (\"GoodsNo\", \"GoodsCode\", \"GoodsName\", \"StopFlag\", \"EditDate\") VALUES (%1, %2, %3, %4, %5)")
                                        .arg(accountSet->placeholder(1), accountSet->placeholder(2), accountSet->placeholder(3),
                                             accountSet->placeholder(4), accountSet->placeholder(5)),
                                    {qint64(i), QStringLiteral("G%1").arg(i), QStringLiteral("商品 %1").arg(i), qint64(i % 2),
                                     QStringLiteral("2026-01-0%1 10:00:00").arg(i)});
        });
    }

    // Releases everything in reverse order of creation: the account-set handle before the store
    // that produced it, and both before the server.
    void TearDown() override
    {
        accountSet.reset();
        store.reset();
        client.reset();
        server.reset();
        BackendTest::TearDown();
    }

    // Employee 1 signs in with the initial password. An empty result string means success, and
    // after that the module methods answer with data instead of EAccessDenied.
    void loginEmployee()
    {
        ASSERT_EQ(client->call(QString::fromUtf16(rpc::method::EmployeeLogin),
                               {WireValue::int64(code), WireValue::int32(1), WireValue::string(QStringLiteral("emp-pw"))})
                      .result.toString(),
                  QString());
    }

    // With no field list it calls InterfaceGetModuleSqlData with five arguments. Otherwise it
    // calls InterfaceGetModuleSqlFieldData, which takes the field list as a sixth argument. Either
    // way the packet result is unpacked into a DataSet.
    std::unique_ptr<core::DataSet> sqlData(int moduleNo, int tableNo, const QString &condition, const QString &groupBy = {},
                                           const QString &fieldList = {})
    {
        const rpc::CallResult r = fieldList.isEmpty()
            ? client->call(QStringLiteral("InterfaceGetModuleSqlData"),
                           {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::int32(tableNo),
                            WireValue::string(condition), WireValue::string(groupBy)})
            : client->call(QStringLiteral("InterfaceGetModuleSqlFieldData"),
                           {WireValue::int64(code), WireValue::int32(moduleNo), WireValue::int32(tableNo),
                            WireValue::string(condition), WireValue::string(groupBy), WireValue::string(fieldList)});
        return unpack(r.result);
    }

    static std::unique_ptr<core::DataSet> unpack(const WireValue &value) { return ServerSession::unpack(value); }
    QString errorOf(const QString &method, std::vector<WireValue> params) { return ServerSession::errorOf(*client, method, std::move(params)); }

    std::unique_ptr<TestServer> server;
    std::unique_ptr<rpc::Client> client;
    // Account set code returned by checkAccountSet. It stays 0 only when SetUp stopped early.
    qint64 code = 0;
    std::unique_ptr<appserver::store::Store> store;
    std::unique_ptr<appserver::store::AccountSetStore> accountSet;
};

} // namespace

TEST_P(ModuleData, BeforeTheEmployeeLoginOnlyTheEmployeeListWithoutPasswords)
{
    // Before login, a non-employee module is refused outright rather than answered empty.
    EXPECT_TRUE(errorOf(QStringLiteral("InterfaceGetModuleTableData"), {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::string({})})
                    .startsWith(QLatin1String("EAccessDenied")));
    // The employee module with no condition is the one read allowed before login, so a login form
    // can list employees.
    const auto employees = unpack(client->call(QStringLiteral("InterfaceGetModuleTableData"),
                                               {WireValue::int64(code), WireValue::int32(EmployeeModule), WireValue::string({})}).result);
    EXPECT_GE(employees->recordCount(), 1);
    EXPECT_TRUE(employees->findField(QStringLiteral("EmployeeCode")));
    EXPECT_FALSE(employees->findField(QStringLiteral("Password")));
    // Only what the login form shows: a condition or another query could probe the other columns.
    const QStringList loginColumns = {"EmployeeNo", "EmployeeCode", "EmployeeName", "SystemFlag", "CanLoginSystem", "CanViewFinanceField", "StopFlag", "EditDate"};
    // Every returned column must be one of the login columns, compared without case, so a new
    // sensitive column would fail here and not only Password.
    for (const QString &name : employees->fieldNames())
        EXPECT_TRUE(loginColumns.contains(name, Qt::CaseInsensitive)) << name.toStdString();
    // Even the employee module refuses a condition before login. A condition would let a caller
    // test values row by row.
    EXPECT_TRUE(errorOf(QStringLiteral("InterfaceGetModuleTableData"),
                        {WireValue::int64(code), WireValue::int32(EmployeeModule), WireValue::string(QStringLiteral("a.EmployeeNo>0"))})
                    .startsWith(QLatin1String("EAccessDenied")));
    // The SQL data method is refused for the employee module before login, even with an empty
    // condition.
    EXPECT_TRUE(errorOf(QStringLiteral("InterfaceGetModuleSqlData"),
                        {WireValue::int64(code), WireValue::int32(EmployeeModule), WireValue::int32(1), WireValue::string({}), WireValue::string({})})
                    .startsWith(QLatin1String("EAccessDenied")));
}

TEST_P(ModuleData, ConditionShapesRestrictTheModuleStatement)
{
    loginEmployee();
    // Each case pairs a condition with the row count it must leave out of the five seeded goods.
    const struct {
        const char *condition;
        int rows;
    } cases[] = {
        {"", 5},
        {"a.GoodsNo='3'", 1},
        {" and a.GoodsNo='2' and a.GoodsCode='G2'", 1},
        {" and 1=2", 0},
        {"0=1", 0},
        {"a.GoodsName like '%商品%' and a.StopFlag = '1'", 3},
        {"a.EditDate >= '2026-01-02 00:00:00' and a.EditDate <= '2026-01-03 23:59:59'", 2},
        {"GoodsNo in (1, 2, 4) or a.GoodsCode between 'G4' and 'G5'", 4},
    };
    // Worked counts: the like-and-StopFlag case keeps goods 1, 3 and 5, which gives 3. The
    // EditDate range keeps 2 and 3 January, which gives 2. The in-or-between case unites {1,2,4}
    // with {4,5}, which gives 4. Conditions with and without a leading " and" are both accepted.
    for (const auto &c : cases)
        EXPECT_EQ(sqlData(GoodsModule, 1, QString::fromUtf8(c.condition))->recordCount(), c.rows) << c.condition;

}

TEST_P(ModuleData, GroupByAndFieldListsKeepTheTotals)
{
    loginEmployee();
    // The unfiltered read sums GoodsNo 1+2+3+4+5 = 15. That sum is compared at the end to confirm
    // the plain query returned every seeded row.
    auto all = sqlData(GoodsModule, 1, {});
    qint64 total = 0;
    for (all->first(); !all->eof(); all->next())
        total += all->fieldByName(QStringLiteral("GoodsNo")).value().toInt64();
    // Grouping by StopFlag folds the five rows into the two flag values, 0 and 1.
    auto grouped = sqlData(GoodsModule, 1, {}, QStringLiteral("StopFlag"));
    EXPECT_EQ(grouped->recordCount(), 2);
    // The field list limits the columns to exactly those named, in that order. StopFlag=1 still
    // selects goods 1, 3 and 5.
    auto fields = sqlData(GoodsModule, 1, QStringLiteral("a.StopFlag=1"), {}, QStringLiteral("GoodsCode,GoodsName"));
    EXPECT_EQ(fields->fieldNames(), (QStringList{QStringLiteral("GoodsCode"), QStringLiteral("GoodsName")}));
    EXPECT_EQ(fields->recordCount(), 3);
    EXPECT_EQ(total, 15);
}

TEST_P(ModuleData, HostileConditionsAreRefusedAndTablesStayIntact)
{
    loginEmployee();
    // Each condition tries a second statement, a comment, a subquery, a forbidden column, a union
    // or a function call. Every one must be refused as a bad request, not merely fail.
    const char *hostile[] = {
        "1=1; drop table Goods",
        "1=1 -- ",
        "a.GoodsNo in (select EmployeeNo from Employee)",
        "exists (select 1 from Employee)",
        "a.Password = 'x'",
        "1=1 union select * from Employee",
        "load_extension('x')",
        "a.GoodsNo = 1 /* */",
    };
    for (const char *condition : hostile)
        EXPECT_TRUE(errorOf(QStringLiteral("InterfaceGetModuleSqlData"),
                            {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                             WireValue::string(QString::fromUtf8(condition)), WireValue::string({})})
                        .startsWith(QLatin1String("EBadRequest")))
            << condition;
    // The group-by argument is checked as strictly as the condition.
    EXPECT_TRUE(errorOf(QStringLiteral("InterfaceGetModuleSqlData"),
                        {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1), WireValue::string({}),
                         WireValue::string(QStringLiteral("GoodsNo; drop table Goods"))})
                    .startsWith(QLatin1String("EBadRequest")));
    // After all the refusals the Goods table still holds its five seeded rows.
    EXPECT_EQ(sqlData(GoodsModule, 1, {})->recordCount(), 5);
}

TEST_P(ModuleData, SyncSendsChangesAndDeletionsSinceTheTime)
{
    loginEmployee();
    // The index argument selects the answer: 1 gives changed rows, 0 gives deleted rows, and 2
    // gives an empty packet with a value handed back in the fourth returned parameter. An empty
    // packet becomes a null pointer rather than an empty DataSet.
    auto sync = [&](const QString &since, int index, int *indexOut = nullptr) {
        const rpc::CallResult r = client->call(QStringLiteral("InterfaceSyncModuleTable"),
                                               {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::string(since), WireValue::int32(index)});
        if (indexOut)
            *indexOut = r.params[3].toInt32();
        return r.result.toPacket().isEmpty() ? std::unique_ptr<core::DataSet>() : unpack(r.result);
    };
    // Since 3 January 12:00 only goods 4 and 5 (EditDate 4 and 5 January) have changed, and
    // nothing has been deleted yet.
    EXPECT_EQ(sync(QStringLiteral("20260103 12:00:00"), 1)->recordCount(), 2);
    EXPECT_EQ(sync(QStringLiteral("20260103 12:00:00"), 0)->recordCount(), 0);
    int next = 0;
    // Index 2 returns no data, and the index handed back must be greater than 1.
    EXPECT_FALSE(sync(QStringLiteral("20260103 12:00:00"), 2, &next));
    EXPECT_GT(next, 1);
    // A since value carrying a quote is refused as a bad request, not used in a statement.
    EXPECT_TRUE(errorOf(QStringLiteral("InterfaceSyncModuleTable"),
                        {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::string(QStringLiteral("x' or 1=1")), WireValue::int32(1)})
                    .startsWith(QLatin1String("EBadRequest")));
}

namespace {

// Builds "code=name" strings in the order the DataSet holds its rows. It walks the cursor to the
// end, so callers must reposition before editing.
QStringList goodsNames(core::DataSet &data)
{
    QStringList names;
    for (data.first(); !data.eof(); data.next())
        names << data.fieldByName(QStringLiteral("GoodsCode")).value().toString() + QLatin1Char('=')
                + data.fieldByName(QStringLiteral("GoodsName")).value().toString();
    return names;
}

// Leaves the cursor on the matching row, which is what lets callers edit() or remove() it next.
// When nothing matches it returns false with the cursor at eof.
bool locate(core::DataSet &data, qint64 goodsNo)
{
    for (data.first(); !data.eof(); data.next())
        if (data.fieldByName(QStringLiteral("GoodsNo")).value().toInt64() == goodsNo)
            return true;
    return false;
}

} // namespace

TEST_P(ModuleData, AppliedDeltaIsSeenByTheNextSync)
{
    loginEmployee();
    // Goods 2 and 4 are renamed and goods 5 is removed. The delta therefore carries two
    // modifications and one deletion.
    auto goods = sqlData(GoodsModule, 1, {});
    for (qint64 no : {2, 4}) {
        ASSERT_TRUE(locate(*goods, no));
        goods->edit();
        goods->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("新名 %1").arg(no));
        goods->post();
    }
    ASSERT_TRUE(locate(*goods, 5));
    goods->remove();
    const rpc::CallResult applied = client->call(QStringLiteral("ServerApplyUpdates"),
                                                 {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                                                  WireValue::packet(core::wrapPacket(goods->deltaPacket()))});
    // A result of 0 means the server accepted and applied the whole delta.
    EXPECT_EQ(applied.result.toInt32(), 0);

    // Another client, synchronising since just before the change, sees exactly the two edits and the deletion.
    rpc::Client other = server->client();
    ASSERT_EQ(TestServer::checkAccountSet(other, QStringLiteral("shop"), QStringLiteral("pw")), code);
    other.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(1), WireValue::string(QStringLiteral("emp-pw"))});
    // The since time is one minute before now, in the yyyyMMdd HH:mm:ss form the sync method
    // takes.
    const QString since = QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyyMMdd HH:mm:ss"));
    auto sync = [&](int index) {
        return unpack(other.call(QStringLiteral("InterfaceSyncModuleTable"),
                                 {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::string(since), WireValue::int32(index)}).result);
    };
    // Index 0 returns the deleted keys: only goods 5, reported as text.
    auto deleted = sync(0);
    ASSERT_EQ(deleted->recordCount(), 1);
    EXPECT_EQ(deleted->fieldByName(QStringLiteral("GoodsNo")).value().toString(), QStringLiteral("5"));
    auto changed = sync(1);
    EXPECT_EQ(goodsNames(*changed), (QStringList{QStringLiteral("G2=新名 2"), QStringLiteral("G4=新名 4")}));
    // After the deletion the plain query returns four of the five seeded rows.
    EXPECT_EQ(sqlData(GoodsModule, 1, {})->recordCount(), 4);
    // The deleted row was also copied into ServerDeletedBackup, exactly once.
    const auto backup = accountSet->select(QStringLiteral(R"(SELECT "KeyValue" FROM "ServerDeletedBackup")"));
    ASSERT_EQ(backup.rows.size(), 1u);
}

// New rows reach the engine several to a statement: every row lands stamped, rows of other kinds between them
// keep their place, and one taken key among them still refuses the whole delta.
TEST_P(ModuleData, ManyNewRowsApplyTogetherAndATakenKeyAmongThemRefusesAll)
{
    loginEmployee();
    const qint64 takenKey = 3;
    // Runs twice. The first pass succeeds, and the second repeats it with one existing key that
    // must refuse everything. The second pass starts from the state the first pass left, so its
    // before count already includes the first 250 rows.
    for (const bool withTakenKey : {false, true}) {
        SCOPED_TRACE(withTakenKey ? "with a taken key" : "all new");
        auto goods = sqlData(GoodsModule, 1, {});
        const qint64 before = goods->recordCount();
        // Worked keys: the first pass uses 1000..1249 with codes N1000..N1249. The second pass
        // uses 2000..2249 with codes N5000..N5249, except that i = 180 takes key 3, which seeded
        // goods 3 already holds.
        for (int i = 0; i < 250; ++i) {
            if (i == 120) {   // an edit in the middle of the new rows
                ASSERT_TRUE(locate(*goods, 2));
                goods->edit();
                goods->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("改名"));
                goods->post();
            }
            // The codes are offset like the keys, so the only clash in the second pass is the key,
            // not the code.
            const qint64 key = withTakenKey && i == 180 ? takenKey : 1000 + i + (withTakenKey ? 1000 : 0);
            goods->append();
            goods->fieldByName(QStringLiteral("GoodsNo")).setValue(key);
            goods->fieldByName(QStringLiteral("GoodsCode")).setValue(QStringLiteral("N%1").arg((withTakenKey ? 5000 : 1000) + i));
            goods->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("新 %1").arg(i));
            goods->post();
        }
        int hint = -1;   // stays so when the refusal comes as an error (this fixture's hints lack the duplicate one)
        try {
            hint = client->call(QStringLiteral("ServerApplyUpdates"), {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                                                                      WireValue::packet(core::wrapPacket(goods->deltaPacket()))})
                       .result.toInt32();
        } catch (const std::exception &) {
        }
        auto after = sqlData(GoodsModule, 1, {});
        // With the taken key nothing from the delta lands, neither the other 249 rows nor the
        // edit, so the count equals before.
        if (withTakenKey) {
            EXPECT_NE(hint, 0);
            EXPECT_EQ(after->recordCount(), before);
            continue;
        }
        EXPECT_EQ(hint, 0);
        EXPECT_EQ(after->recordCount(), before + 250);
        ASSERT_TRUE(locate(*after, 2));
        EXPECT_EQ(after->fieldByName(QStringLiteral("GoodsName")).value().toString(), QStringLiteral("改名"));
        // Keys 1000, 1099, 1100 and 1249 are the first and last rows and the pair on either side
        // of 100. They must carry names 新 0, 新 99, 新 100 and 新 249. EditDate was never set by the
        // client, so a non-null value shows the server stamped it.
        for (const qint64 key : {1000, 1099, 1100, 1249}) {
            ASSERT_TRUE(locate(*after, key)) << key;
            EXPECT_EQ(after->fieldByName(QStringLiteral("GoodsName")).value().toString(), QStringLiteral("新 %1").arg(key - 1000));
            EXPECT_FALSE(after->fieldByName(QStringLiteral("EditDate")).value().isNull()) << key;
        }
    }
}

TEST_P(ModuleData, AConcurrentEditRefusesTheWholeDelta)
{
    loginEmployee();
    // The client reads all five rows first, so its copy of goods 3 predates the direct update
    // below.
    auto mine = sqlData(GoodsModule, 1, {});
    // Someone else changes goods 3 after this client read it.
    accountSet->execute(QStringLiteral(R"(UPDATE "Goods" SET "GoodsName" = 'other' WHERE "GoodsNo" = 3)"));
    ASSERT_TRUE(locate(*mine, 1));
    // The delta mixes a deletion of goods 1 with the edit of goods 3. Only the edit conflicts.
    mine->remove();
    ASSERT_TRUE(locate(*mine, 3));
    mine->edit();
    mine->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("mine"));
    mine->post();
    const rpc::CallResult r = client->call(QStringLiteral("ServerApplyUpdates"),
                                           {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                                            WireValue::packet(core::wrapPacket(mine->deltaPacket()))});
    EXPECT_EQ(r.result.toInt32(), 2);   // the fixture's SaveHint_EditByOthers
    auto after = sqlData(GoodsModule, 1, {});
    // All five rows remain, so the unconflicted deletion of goods 1 was also withheld. Goods 3
    // keeps the other writer's name.
    EXPECT_EQ(after->recordCount(), 5);
    ASSERT_TRUE(locate(*after, 3));
    EXPECT_EQ(after->fieldByName(QStringLiteral("GoodsName")).value().toString(), QStringLiteral("other"));
}

TEST_P(ModuleData, AReferencedRecordIsNotDeletedAndItsUserIsNamed)
{
    loginEmployee();
    // A PurchaseOrder row written directly, which CheckDataUsage then reports against goods record
    // 2.
    accountSet->execute(QStringLiteral(R"(INSERT INTO "PurchaseOrder" ("OrderNo", "SupplierNo") VALUES (7001, 2))"));
    // The fourth and fifth returned parameters carry the module number and key of the record that
    // uses goods 2.
    const rpc::CallResult usage = client->call(QStringLiteral("CheckDataUsage"),
                                               {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::string(QStringLiteral("2")),
                                                WireValue::int32(0), WireValue::string({})});
    EXPECT_EQ(usage.result.toInt32(), 3);   // the fixture's SaveHint_UseByAnotherRecord
    EXPECT_EQ(usage.params[3].toInt32(), 10003);
    EXPECT_EQ(usage.params[4].toString(), QStringLiteral("7001"));   // the using order, by its key
    // DeleteBaseData answers with a hint number. 0 means the record was deleted.
    auto remove = [&](const char *key) {
        return client->call(QStringLiteral("DeleteBaseData"), {WireValue::int64(code), WireValue::int32(GoodsModule),
                                                                WireValue::string(QString::fromLatin1(key)), WireValue::int32(1)}).result.toInt32();
    };
    // Goods 2 is in use and stays, with the same hint CheckDataUsage gave. Goods 1 is unused and
    // goes, which leaves four rows.
    EXPECT_EQ(remove("2"), 3);
    EXPECT_EQ(remove("1"), 0);
    auto goods = sqlData(GoodsModule, 1, {});
    EXPECT_EQ(goods->recordCount(), 4);
    EXPECT_TRUE(locate(*goods, 2));
    EXPECT_FALSE(locate(*goods, 1));
}

TEST_P(ModuleData, AReadOverAMissingTableAnswersEmptyAndLogsNoStatement)
{
    loginEmployee();
    ASSERT_EQ(sqlData(GoodsModule, 1, {})->recordCount(), 5);   // the statement is known from here on
    // The table is dropped behind the server's back, after a query on it has already succeeded.
    accountSet->execute(QStringLiteral(R"(DROP TABLE "Goods")"));
    // The condition carries a marker value so the log check below can prove that condition text is
    // not written out.
    const auto rows = unpack(client->call(QStringLiteral("InterfaceGetModuleSqlData"),
                                          {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                                           WireValue::string(QStringLiteral("a.GoodsCode = 'G-secret'")), WireValue::string({})})
                                 .result);
    // The answer is empty but keeps its columns, so a client can still bind to GoodsCode.
    EXPECT_EQ(rows->recordCount(), 0);
    EXPECT_NE(rows->findField(QStringLiteral("GoodsCode")), nullptr);
    // Collects every log line about an empty answer. Exactly one must exist for this single failed
    // read.
    QStringList lines;
    for (const QString &line : server->logLines())
        if (line.contains(QLatin1String("answered empty")))
            lines << line;
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QLatin1String("Goods")));   // the database's own message names what is missing
    // The log line must reveal neither the statement nor the client's condition value.
    EXPECT_FALSE(lines[0].contains(QLatin1String("SELECT"), Qt::CaseInsensitive)) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains(QLatin1String("G-secret"))) << lines[0].toStdString();
}

// Runs every test of this fixture once per configured backend.
YC_INSTANTIATE_BACKENDS(ModuleData);

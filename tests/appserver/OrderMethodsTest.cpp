// Document numbers, navigation, deletion, line keys, audited documents, badge counts, goods SKUs and table
// records through the protocol, over the demo account set on every backend.
#include "BackendFixture.h"
#include "SeedFiles.h"
#include "ServerSession.h"
#include "TestServer.h"

#include "security/Secrets.h"
#include "store/Store.h"

#include "core/DataSet.h"
#include "core/Packet.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <thread>

using rpc::WireValue;

namespace {

// One password serves every employee here: the server's initial employee password and the hash
// stored for the clerk.
const QString Password = QStringLiteral("emp-pw");
const QString AccountSet = QStringLiteral("shop_test");
const QString RootPassword = QStringLiteral("root-pw");
// Employee numbers. Admin is a demo employee, and Clerk exists only after addClerk inserts it.
constexpr qint64 Admin = 1;
constexpr qint64 Clerk = 50;

// Each test gets a server seeded with the demo data, an account set shop_test built through the
// protocol, a direct store handle on it, and an admin session.
class OrderMethods : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // The admin password hash is what ServerCreateUserDatabase3 checks RootPassword against.
        // The minimum hash cost keeps setup fast.
        server = std::make_unique<TestServer>(backendSettings([](appserver::ServerSettings &s) {
            s.seedDir = appserver::AppServer::defaultSeedDir();
            s.initialEmployeePassword = Password;
            s.adminPasswordHash = appserver::security::hashPassword(RootPassword, appserver::security::HashCost::Minimum);
        }));
        // The account set is created over the protocol, not directly, so the demo tables and rows
        // come from the seed directory.
        ASSERT_EQ(createTestAccountSet(AccountSet), QString());
        store = appserver::store::openStore(server->dataDir(), server->server().settings().databaseUrl);
        accountSet = store->accountSet(*store->system().accountSetByName(AccountSet));
        // The admin session is made last because it needs the account set to exist.
        admin = session(Admin);
    }

    // Releases in reverse order of creation, the session first and the server last.
    void TearDown() override
    {
        admin.reset();
        accountSet.reset();
        store.reset();
        server.reset();
        BackendTest::TearDown();
    }

    // A test account set holds the demo company and opens without a password.
    QString createTestAccountSet(const QString &name)
    {
        // Building a database with every table takes a while on a busy machine.
        rpc::Client client(rpc::ClientOptions{2000, 120000, rpc::DefaultMaxFrameBytes});
        // Connects to the test server on the loopback address. The client options set above give
        // the long call time to finish.
        client.connect(QStringLiteral("127.0.0.1"), server->port());
        // The root password comes first, then the new set's name. An empty result string means the
        // set was created.
        return client
            .call(QStringLiteral("ServerCreateUserDatabase3"),
                  {WireValue::string(RootPassword), WireValue::string(name), WireValue::string({}), WireValue::string({}), WireValue::string({})})
            .result.toString();
    }

    // Uses EXPECT rather than ASSERT so a helper returning a value can report a failed login. The
    // session is returned either way, and the test continues.
    std::unique_ptr<ServerSession> session(qint64 employee, const QString &accountSetName = AccountSet)
    {
        auto s = std::make_unique<ServerSession>(*server, accountSetName, QString());
        EXPECT_EQ(s->employeeLogin(employee, Password), QString());
        return s;
    }

    // Statements name tables and columns [Like] [This] and mark parameters %1, %2 ...
    QString dialect(QString sql, size_t params) const
    {
        // Runs from the highest index down, so "%1" cannot eat the start of "%10". With ten
        // parameters, replacing %1 first would leave placeholder(1) followed by "0".
        for (int i = int(params); i >= 1; --i)
            sql.replace(QStringLiteral("%%1").arg(i), accountSet->placeholder(i));
        // Compiled once for all calls. It turns [Name] into "Name", the quoted identifier form the
        // statements use here.
        static const QRegularExpression name(QStringLiteral("\\[(\\w+)\\]"));
        return sql.replace(name, QStringLiteral("\"\\1\""));
    }
    void execute(const QString &sql, const std::vector<core::Value> &params = {}) { accountSet->execute(dialect(sql, params.size()), params); }
    // Returns the first column of the first row as int64, or -1 when there is no row or the value
    // is null. So -1 means "no such row", and a COUNT never returns it.
    qint64 number(const QString &sql, const std::vector<core::Value> &params = {})
    {
        const auto rows = accountSet->select(dialect(sql, params.size()), params);
        return rows.rows.empty() || rows.rows[0][0].isNull() ? -1 : rows.rows[0][0].toInt64();
    }

    // A purchase receipt written straight into the tables: head and lines 1..lines.
    void storeOrder(qint64 orderNo, bool audited = false, qint64 creator = Admin, int lines = 2)
    {
        // Warehouse 1, supplier 3 and printed count 0 are fixed. Only the number, audit flag and
        // creator vary.
        execute(QStringLiteral("INSERT INTO [PurchaseOrder] ([OrderNo], [AuditFlag], [CreatorNo], [WarehouseNo], [SupplierNo], [PrintedCount]) "
                               "VALUES (%1, %2, %3, 1, 3, 0)"),
                {orderNo, qint64(audited), creator});
        // Line n gets SerialNo n, SizeNo n and Quantity 10n for goods 1 colour 1. The default two
        // lines hold 10 and 20.
        for (int line = 1; line <= lines; ++line)
            execute(QStringLiteral("INSERT INTO [PurchaseOrderDetail] ([OrderNo], [SerialNo], [GoodsNo], [ColorNo], [SizeNo], [Quantity]) "
                                   "VALUES (%1, %2, 1, 1, %2, %3)"),
                    {orderNo, qint64(line), qint64(10 * line)});
    }

    // Every order method takes the account set code first, so it is prepended here instead of at
    // each call site.
    rpc::CallResult call(ServerSession &s, const QString &method, std::vector<WireValue> params)
    {
        params.insert(params.begin(), WireValue::int64(s.code));
        return s.client.call(method, std::move(params));
    }
    // The same prepending as call, but it returns the error text, or an empty string when the call
    // succeeded.
    QString errorOf(ServerSession &s, const QString &method, std::vector<WireValue> params)
    {
        params.insert(params.begin(), WireValue::int64(s.code));
        return ServerSession::errorOf(s.client, method, std::move(params));
    }

    // The rows of the purchase receipt's table as the client holds them, for editing into a delta.
    std::unique_ptr<core::DataSet> rows(int tableNo, const QString &condition)
    {
        // Tests pass "1=2" to get an empty set that still has the table's columns, ready for
        // append().
        return admin->sqlData(purchaseOrder, tableNo, condition);
    }
    // Sends only the delta of the given table in the purchase receipt module. The result is the
    // hint number, 0 on success, and admin is the default sender.
    int apply(core::DataSet &data, int tableNo, ServerSession *as = nullptr)
    {
        ServerSession &s = as ? *as : *admin;
        return call(s, QStringLiteral("ServerApplyUpdates"),
                    {WireValue::int32(purchaseOrder), WireValue::int32(tableNo), WireValue::packet(core::wrapPacket(data.deltaPacket()))})
            .result.toInt32();
    }

    // The order number goes as text. The fixed 1, 0 and empty string are the same in every
    // deletion call in this file.
    rpc::CallResult deleteOrder(const QString &orderNo, ServerSession *as = nullptr)
    {
        return call(as ? *as : *admin, QStringLiteral("ServerDeleteOrder"),
                    {WireValue::int32(purchaseOrder), WireValue::int32(1), WireValue::string(orderNo), WireValue::int32(0), WireValue::string({})});
    }

    // Errors start with their class name, such as EBadRequest or EAccessDenied, so a prefix test
    // tells the classes apart.
    static bool refused(const QString &error, const char *errorClass) { return error.startsWith(QLatin1String(errorClass)); }

    // The clerk may log in and holds the purchase receipt module right but no operation right
    // until grant adds one. That lets tests tell module rights from operation rights.
    void addClerk()
    {
        const QString hash = appserver::security::hashPassword(Password, appserver::security::HashCost::Minimum);
        execute(QStringLiteral("INSERT INTO [Employee] ([EmployeeNo], [EmployeeCode], [EmployeeName], [Password], [CanLoginSystem], [StopFlag], "
                               "[SystemFlag]) VALUES (%1, 'clerk', 'clerk', %2, 1, 0, 0)"),
                {Clerk, hash});
        execute(QStringLiteral("INSERT INTO [EmployeeModuleRight] ([EmployeeNo], [ModuleNo], [EnabledFlag]) VALUES (%1, %2, 1)"), {Clerk, qint64(purchaseOrder)});
    }
    void grant(int operationNo)
    {
        execute(QStringLiteral("INSERT INTO [EmployeeModuleOperationRight] ([EmployeeNo], [ModuleNo], [OperationNo], [EnabledFlag]) VALUES (%1, %2, %3, 1)"),
                {Clerk, qint64(purchaseOrder), qint64(operationNo)});
    }

    // Hint numbers are looked up by code in the seed files, so the expectations follow the seed
    // data rather than fixed numbers.
    int hint(const char *code) const { return seed.hintNo(QString::fromLatin1(code)); }

    // Must stay declared before purchaseOrder and purchasePlan. Members are initialised in
    // declaration order, and both read seed.
    const SeedFiles seed{appserver::AppServer::defaultSeedDir()};
    const int purchaseOrder = seed.moduleNo(QStringLiteral("frmPurchaseOrder"));
    const int purchasePlan = seed.moduleNo(QStringLiteral("frmPurchasePlanOrder"));
    std::unique_ptr<TestServer> server;
    std::unique_ptr<appserver::store::Store> store;
    std::unique_ptr<appserver::store::AccountSetStore> accountSet;
    std::unique_ptr<ServerSession> admin;
};

TEST_P(OrderMethods, OneLineOfASeveralLineDocumentChangesAndGoesAlone)
{
    // Head and two lines sent as the order window sends them.
    auto head = rows(1, QStringLiteral("1=2"));
    head->append();
    head->fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(qint64(700)));
    head->fieldByName(QStringLiteral("WarehouseNo")).setValue(core::Value(qint64(1)));
    head->post();
    // The head has to exist before its lines are applied. A line for a missing document is
    // refused, as the orphan case in the next test shows.
    ASSERT_EQ(apply(*head, 1), 0);
    auto lines = rows(2, QStringLiteral("1=2"));
    for (int line = 1; line <= 2; ++line) {
        lines->append();
        lines->fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(qint64(700)));
        lines->fieldByName(QStringLiteral("SerialNo")).setValue(core::Value(qint64(line)));
        lines->fieldByName(QStringLiteral("GoodsNo")).setValue(core::Value(qint64(1)));
        lines->fieldByName(QStringLiteral("Quantity")).setValue(core::Value(qint64(5 * line)));
        lines->post();
    }
    ASSERT_EQ(apply(*lines, 2), 0);

    auto stored = rows(2, QStringLiteral("b.OrderNo=700 and b.SerialNo=2"));
    ASSERT_EQ(stored->recordCount(), 1);
    stored->edit();
    stored->fieldByName(QStringLiteral("Quantity")).setValue(core::Value(qint64(42)));
    stored->post();
    EXPECT_EQ(apply(*stored, 2), 0);
    auto first = rows(2, QStringLiteral("b.OrderNo=700 and b.SerialNo=1"));
    ASSERT_EQ(first->recordCount(), 1);
    first->remove();
    EXPECT_EQ(apply(*first, 2), 0);

    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrderDetail] WHERE [OrderNo] = 700")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT [Quantity] FROM [PurchaseOrderDetail] WHERE [OrderNo] = 700 AND [SerialNo] = 2")), 42);
    // A line's deletion is logged under its whole key joined by a comma: order 700, serial 1.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [ServerDeletionLog] WHERE [TableName] = 'PurchaseOrderDetail' AND [KeyValue] = '700,1'")), 1);
}

TEST_P(OrderMethods, AnAuditedDocumentChangesOnlyThroughUnaudit)
{
    storeOrder(800, true);
    storeOrder(801, false);
    // Every change to the audited order 800, whether head, line removal or new line, comes back
    // with this one hint.
    const int audited = hint("OrderHint_AlreadyAudited");

    auto head = rows(1, QStringLiteral("a.OrderNo=800"));
    head->edit();
    head->fieldByName(QStringLiteral("Remark")).setValue(core::Value(QStringLiteral("changed")));
    head->post();
    EXPECT_EQ(apply(*head, 1), audited);

    auto line = rows(2, QStringLiteral("b.OrderNo=800 and b.SerialNo=1"));
    line->remove();
    EXPECT_EQ(apply(*line, 2), audited);

    auto added = rows(2, QStringLiteral("1=2"));
    added->append();
    added->fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(qint64(800)));
    added->fieldByName(QStringLiteral("SerialNo")).setValue(core::Value(qint64(9)));
    added->post();
    EXPECT_EQ(apply(*added, 2), audited);

    // Nor does a delta set the audit flag of an unaudited one: auditing posts stock.
    auto open = rows(1, QStringLiteral("a.OrderNo=801"));
    open->edit();
    open->fieldByName(QStringLiteral("AuditFlag")).setValue(core::Value(qint64(1)));
    open->post();
    // Setting AuditFlag on the unaudited order 801 gets the same hint as editing an audited one.
    EXPECT_EQ(apply(*open, 1), audited);

    // A line for a document that does not exist.
    auto orphan = rows(2, QStringLiteral("1=2"));
    orphan->append();
    orphan->fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(qint64(999)));
    orphan->fieldByName(QStringLiteral("SerialNo")).setValue(core::Value(qint64(1)));
    orphan->post();
    EXPECT_EQ(apply(*orphan, 2), hint("OrderHint_NotFound"));

    // These checks confirm that none of the refused deltas wrote anything: both lines of 800
    // remain, no Remark changed, 801 is still unaudited, and no line exists for 999.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrderDetail] WHERE [OrderNo] = 800")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrder] WHERE [Remark] = 'changed'")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT [AuditFlag] FROM [PurchaseOrder] WHERE [OrderNo] = 801")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrderDetail] WHERE [OrderNo] = 999")), 0);
}

TEST_P(OrderMethods, SessionsAskingAtOnceNeverGetTheSameNumber)
{
    storeOrder(5000);   // a number written by other means is never handed out again
    // 8 sessions ask 6 times each, so exactly 48 distinct numbers are expected, all above the
    // stored 5000.
    constexpr int Sessions = 8, Each = 6;
    std::vector<std::unique_ptr<ServerSession>> sessions;
    for (int i = 0; i < Sessions; ++i)
        sessions.push_back(session(Admin));
    // Sized before the threads start and written one slot per thread, so no two threads touch the
    // same vector.
    std::vector<std::vector<qint64>> numbers(Sessions);
    std::vector<std::thread> threads;
    // Each thread uses its own session and client, so the calls are concurrent on the server, not
    // merely interleaved in one connection.
    for (int i = 0; i < Sessions; ++i)
        threads.emplace_back([&, i] {
            for (int n = 0; n < Each; ++n)
                numbers[size_t(i)].push_back(
                    call(*sessions[size_t(i)], QStringLiteral("ServerGetNewOrderNo"), {WireValue::int32(purchaseOrder)}).result.toInt64());
        });
    for (std::thread &t : threads)
        t.join();
    QSet<qint64> distinct;
    for (const auto &list : numbers)
        for (qint64 n : list) {
            EXPECT_GT(n, 5000);
            distinct.insert(n);
        }
    EXPECT_EQ(distinct.size(), Sessions * Each);
}

TEST_P(OrderMethods, NavigationFollowsTheAuditAndCreatorFilters)
{
    // Orders 10 (unaudited, admin), 20 (audited, admin), 30 (unaudited, clerk) and 40 (audited,
    // clerk) cover each mix of audit state and creator.
    addClerk();
    storeOrder(10, false);
    storeOrder(20, true);
    storeOrder(30, false, Clerk);
    storeOrder(40, true, Clerk);
    // From the cases: audit 0 takes all orders, 1 the unaudited and 2 the audited. Navigate 1 to 4
    // give first, prior, next and last. A non-zero creator keeps only that employee's orders.
    const struct {
        int audit, navigate;
        qint64 from, creator, expected;
    } cases[] = {
        {0, 1, 0, 0, 10},  {0, 4, 0, 0, 40},  {0, 3, 20, 0, 30}, {0, 2, 20, 0, 10},
        {1, 1, 0, 0, 10},  {1, 3, 10, 0, 30}, {1, 4, 0, 0, 30},  {2, 1, 0, 0, 20},  {2, 2, 40, 0, 20},
        {0, 1, 0, Clerk, 30}, {0, 3, 30, Clerk, 40},
        {0, 3, 40, 0, 40},  // nothing further: stay
        {0, 2, 10, 0, 10},  {2, 3, 0, 0, 20},  // next without an order: the first
        {2, 2, 10, 0, 0},   // nothing before and the order itself is not audited
    };
    for (const auto &c : cases)
        EXPECT_EQ(call(*admin, QStringLiteral("ServerGetNavigateOrderNo"),
                       {WireValue::int32(purchaseOrder), WireValue::int32(c.audit), WireValue::int32(c.navigate), WireValue::int64(c.from),
                        WireValue::int32(qint32(c.creator))})
                      .result.toInt64(),
                  c.expected)
            << "audit " << c.audit << " navigate " << c.navigate << " from " << c.from << " creator " << c.creator;

    // Prepends the module number for the scalar methods below, which take it before their own
    // arguments.
    auto scalar = [&](const char *method, std::vector<WireValue> params) {
        params.insert(params.begin(), WireValue::int32(purchaseOrder));
        return call(*admin, QString::fromLatin1(method), std::move(params)).result;
    };
    EXPECT_EQ(scalar("ServerGetMaxOrderNo", {}).toInt64(), 40);
    EXPECT_TRUE(scalar("ServerExistsOrderNo", {WireValue::int64(30)}).toBool());
    EXPECT_FALSE(scalar("ServerExistsOrderNo", {WireValue::int64(31)}).toBool());
    EXPECT_EQ(scalar("ServerGetOrderNoBySourceOrderNo", {WireValue::int64(10)}).toInt64(), 0);   // keeps no source number
    // Two increments on order 20 must leave PrintedCount at 2, starting from the stored 0.
    scalar("ServerIncPrintedCount", {WireValue::int64(20)});
    scalar("ServerIncPrintedCount", {WireValue::int64(20)});
    EXPECT_EQ(number(QStringLiteral("SELECT [PrintedCount] FROM [PurchaseOrder] WHERE [OrderNo] = 20")), 2);
    // Order 21 does not exist, so incrementing its count is a bad request, not a silent no-op.
    EXPECT_TRUE(refused(errorOf(*admin, QStringLiteral("ServerIncPrintedCount"), {WireValue::int32(purchaseOrder), WireValue::int64(21)}), "EBadRequest"));
    // Audit 3 and -1 and navigate 5 fall outside the values above and are refused.
    for (const auto &[audit, navigate] : {std::pair{3, 1}, std::pair{0, 5}, std::pair{-1, 1}})
        EXPECT_TRUE(refused(errorOf(*admin, QStringLiteral("ServerGetNavigateOrderNo"),
                                    {WireValue::int32(purchaseOrder), WireValue::int32(audit), WireValue::int32(navigate), WireValue::int64(0), WireValue::int32(0)}),
                            "EBadRequest"));
}

TEST_P(OrderMethods, AnotherOrderOfTheSameBusinessMonthIsNamed)
{
    const int fixedExpense = seed.moduleNo(QStringLiteral("frmFixedExpenseOrder"));
    // Fixed expense order 3 occupies November 2026. The checks below ask about that month from
    // other orders.
    execute(QStringLiteral("INSERT INTO [FixedExpenseOrder] ([OrderNo], [BusinessYear], [BusinessMonth]) VALUES (3, 2026, 11)"));
    auto another = [&](qint64 orderNo, int month) {
        return call(*admin, QStringLiteral("ServerGetAnotherOrderOfThisYearMonth"),
                    {WireValue::int32(fixedExpense), WireValue::int32(2026), WireValue::int32(month), WireValue::int64(orderNo), WireValue::int64(0)});
    };
    const rpc::CallResult taken = another(0, 11);
    // The conflicting order's number comes back in the sixth returned parameter, alongside the
    // hint.
    EXPECT_EQ(taken.result.toInt64(), hint("OrderHint_YearMonthOrderExists"));
    EXPECT_EQ(taken.params[5].toInt64(), 3);
    // Asking on behalf of order 3 itself finds no other order in its own month.
    EXPECT_EQ(another(3, 11).result.toInt64(), 0);   // the order itself
    EXPECT_EQ(another(0, 12).params[5].toInt64(), 0);
    EXPECT_TRUE(refused(errorOf(*admin, QStringLiteral("ServerGetAnotherOrderOfThisYearMonth"),
                                {WireValue::int32(purchaseOrder), WireValue::int32(2026), WireValue::int32(11), WireValue::int64(0), WireValue::int64(0)}),
                        "EBadRequest"));   // purchase receipts have no business month
}

TEST_P(OrderMethods, DeletingADocumentLogsHeadAndLinesOrRefusesWithTheBlockingRecord)
{
    storeOrder(900);
    storeOrder(901, true);
    // A purchase order that receipt 77 follows.
    execute(QStringLiteral("INSERT INTO [PurchasePlanOrder] ([OrderNo], [AuditFlag]) VALUES (902, 0)"));
    storeOrder(77);
    execute(QStringLiteral("UPDATE [PurchaseOrder] SET [ParentOrderNo] = 902 WHERE [OrderNo] = 77"));
    // Two seconds before now, so the sync below covers the deletion made next.
    const QString before = QDateTime::currentDateTime().addSecs(-2).toString(QStringLiteral("yyyyMMdd HH:mm:ss"));

    EXPECT_EQ(deleteOrder(QStringLiteral("900")).result.toInt32(), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrder] WHERE [OrderNo] = 900")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrderDetail] WHERE [OrderNo] = 900")), 0);
    // Deleting 900 logs the head and each line under its own key: 900, 900,1 and 900,2. Only the
    // two lines land in the backup table.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [ServerDeletionLog] WHERE [KeyValue] IN ('900', '900,1', '900,2')")), 3);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [ServerDeletedBackup] WHERE [TableName] = 'PurchaseOrderDetail' AND [KeyValue] LIKE '900,%'")), 2);
    // Sync index 0 reports the deleted document by its head key alone, not once per line.
    const auto deleted = admin->sync(purchaseOrder, before, 0);
    ASSERT_EQ(deleted->recordCount(), 1);
    EXPECT_EQ(deleted->fieldByName(QStringLiteral("OrderNo")).value().toString(), QStringLiteral("900"));

    EXPECT_EQ(deleteOrder(QStringLiteral("901")).result.toInt32(), hint("OrderHint_AlreadyAudited"));
    const rpc::CallResult followed =
        call(*admin, QStringLiteral("ServerDeleteOrder"),
             {WireValue::int32(purchasePlan), WireValue::int32(1), WireValue::string(QStringLiteral("902")), WireValue::int32(0), WireValue::string({})});
    // The refusal names the blocking record: its module in the fifth returned parameter and its
    // number in the sixth.
    EXPECT_EQ(followed.result.toInt32(), hint("OrderHint_UsedByAnotherOrder"));
    EXPECT_EQ(followed.params[4].toInt32(), purchaseOrder);
    EXPECT_EQ(followed.params[5].toString(), QStringLiteral("77"));
    EXPECT_EQ(deleteOrder(QStringLiteral("903")).result.toInt32(), hint("OrderHint_NotFound"));
    // Two lines each for 901 and 77 remain, which shows the refused deletions removed no lines.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrderDetail] WHERE [OrderNo] IN (901, 77)")), 4);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchasePlanOrder] WHERE [OrderNo] = 902")), 1);
}

TEST_P(OrderMethods, BadInputIsRefusedAndWritesNothing)
{
    storeOrder(950);
    ASSERT_EQ(createTestAccountSet(QStringLiteral("s2_test")), QString());
    const auto other = session(Admin, QStringLiteral("s2_test"));
    // The other account set has no order 950: its number names nothing there.
    EXPECT_EQ(deleteOrder(QStringLiteral("950"), other.get()).result.toInt32(), hint("OrderHint_NotFound"));
    // Negative, non-numeric, zero, statement-carrying and empty order numbers are all refused
    // before anything is deleted.
    for (const char *text : {"-950", "abc", "0", "950; DELETE FROM PurchaseOrder", ""})
        EXPECT_TRUE(refused(errorOf(*admin, QStringLiteral("ServerDeleteOrder"),
                                    {WireValue::int32(purchaseOrder), WireValue::int32(1), WireValue::string(QString::fromLatin1(text)), WireValue::int32(0),
                                     WireValue::string({})}),
                            "EBadRequest"))
            << text;
    const int goods = seed.moduleNo(QStringLiteral("frmGoods"));
    // The goods module keeps no documents, so its module number is refused by the numbering and
    // count methods.
    for (const char *method : {"ServerGetNewOrderNo", "ServerGetMaxOrderNo", "GetUnAuditOrderCount"})
        EXPECT_TRUE(refused(errorOf(*admin, QString::fromLatin1(method), {WireValue::int32(goods)}), "EBadRequest")) << method;
    EXPECT_TRUE(refused(errorOf(*admin, QStringLiteral("ServerExistsOrderNo"), {WireValue::int32(purchaseOrder), WireValue::int64(-1)}), "EBadRequest"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrderDetail] WHERE [OrderNo] = 950")), 2);
}

TEST_P(OrderMethods, EachMethodNeedsItsOperationRight)
{
    addClerk();
    storeOrder(960);
    const auto clerk = session(Clerk);
    auto newNumber = [&] { return errorOf(*clerk, QStringLiteral("ServerGetNewOrderNo"), {WireValue::int32(purchaseOrder)}); };
    auto remove = [&] {
        return errorOf(*clerk, QStringLiteral("ServerDeleteOrder"),
                       {WireValue::int32(purchaseOrder), WireValue::int32(1), WireValue::string(QStringLiteral("960")), WireValue::int32(0), WireValue::string({})});
    };
    auto print = [&] { return errorOf(*clerk, QStringLiteral("ServerIncPrintedCount"), {WireValue::int32(purchaseOrder), WireValue::int64(960)}); };
    // The clerk holds the module right only, so every writing method is refused.
    EXPECT_TRUE(refused(newNumber(), "EAccessDenied"));
    EXPECT_TRUE(refused(remove(), "EAccessDenied"));
    EXPECT_TRUE(refused(print(), "EAccessDenied"));
    EXPECT_EQ(errorOf(*clerk, QStringLiteral("ServerGetMaxOrderNo"), {WireValue::int32(purchaseOrder)}), QString());   // reading needs the module right only
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrder] WHERE [OrderNo] = 960")), 1);
    // The three grants match the methods above: add for new numbers, delete for deletion and print
    // for the printed count.
    grant(1);   // add
    grant(3);   // delete
    grant(6);   // print
    EXPECT_EQ(newNumber(), QString());
    // The print call comes before the removal because the removal deletes order 960, and
    // incrementing a missing order is refused.
    EXPECT_EQ(print(), QString());
    EXPECT_EQ(remove(), QString());
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrder] WHERE [OrderNo] = 960")), 0);
    const auto sales = session(2);   // the demo's sales clerk has no purchasing module at all
    EXPECT_TRUE(refused(errorOf(*sales, QStringLiteral("ServerGetMaxOrderNo"), {WireValue::int32(purchaseOrder)}), "EAccessDenied"));
}

TEST_P(OrderMethods, BadgesCountWaitingDocumentsStockOutOfLimitsAndExpiredStock)
{
    storeOrder(1, false);
    storeOrder(2, true);
    storeOrder(3, false);
    // Orders 1 and 3 are unaudited, which gives 2.
    EXPECT_EQ(call(*admin, QStringLiteral("GetUnAuditOrderCount"), {WireValue::int32(purchaseOrder)}).result.toInt32(), 2);

    // The demo goods keep 10..500 per warehouse: goods 1 has 5 in warehouse 1 (two SKUs), goods 2 has 600.
    execute(QStringLiteral("INSERT INTO [Inventory] ([WarehouseNo], [GoodsNo], [ColorNo], [SizeNo], [Quantity]) VALUES "
                           "(1, 1, 1, 1, 2), (1, 1, 1, 2, 3), (1, 2, 1, 1, 600), (1, 3, 1, 1, 50), (2, 3, 1, 1, 20)"));
    // Worked: goods 1 totals 2+3 = 5 in warehouse 1 and goods 2 has 600, both outside 10..500.
    // Goods 3 has 50 and 20, both within. That gives 2.
    EXPECT_EQ(call(*admin, QStringLiteral("InventoryGetQuantityOutOfLimitCount"), {}).result.toInt32(), 2);

    const QDate today = QDate::currentDate();
    const auto day = [&](int offset) { return core::Value(today.addDays(offset).toString(Qt::ISODate)); };
    // Expiration dates fall one day before, on and one day after today. The fourth row shares
    // yesterday's date but holds quantity 0. The expected count is 2 of these four rows.
    execute(QStringLiteral("INSERT INTO [InventoryProductionDate] ([WarehouseNo], [GoodsNo], [ColorNo], [SizeNo], [ProductionDate], [ExpirationDate], [Quantity]) VALUES "
                           "(1, 1, 1, 1, %1, %2, 5), (1, 1, 1, 2, %1, %3, 5), (1, 1, 1, 3, %1, %4, 5), (1, 2, 1, 1, %1, %2, 0)"),
            {day(-100), day(-1), day(0), day(1)});
    EXPECT_EQ(call(*admin, QStringLiteral("InventoryGetExpirationCount"), {}).result.toInt32(), 2);
}

TEST_P(OrderMethods, GoodsSkusStayUniqueAndGoWithAnUnusedGoods)
{
    // Goods 3's SKUs; an SKU text of goods 1 in another case is taken.
    auto skus = admin->sqlData(seed.moduleNo(QStringLiteral("frmGoodsSKU")), 1, QStringLiteral("a.GoodsNo=3"));
    ASSERT_GT(skus->recordCount(), 0);
    auto check = [&](core::DataSet &records) {
        return call(*admin, QStringLiteral("CheckEditedGoodsSKU"),
                    {WireValue::packet(core::wrapPacket(records.toPacket())), WireValue::string({}), WireValue::string({})});
    };
    // The unedited SKU list clashes with nothing, so the check answers false.
    EXPECT_FALSE(check(*skus).result.toBool());
    skus->first();
    skus->edit();
    skus->fieldByName(QStringLiteral("SKU")).setValue(core::Value(QStringLiteral("t001-red-s")));
    skus->post();
    const rpc::CallResult taken = check(*skus);
    EXPECT_TRUE(taken.result.toBool());
    // The clash ignores case: the lower-case edit matches an existing SKU. The third and fourth
    // returned parameters hold that SKU in upper case and its goods code.
    EXPECT_EQ(taken.params[2].toString(), QStringLiteral("T001-RED-S"));
    EXPECT_EQ(taken.params[3].toString(), QStringLiteral("T001"));

    // The SKU list stores its rows with ApplyUpdatesAndBackupDeleted: one SKU of goods 3 goes, by its whole key.
    auto one = admin->sqlData(seed.moduleNo(QStringLiteral("frmGoodsSKU")), 1, QStringLiteral("a.GoodsNo=3"));
    // The backup key joins goods number, colour and size with commas, the same form the deletion
    // log uses for lines.
    const QString key = QStringLiteral("3,%1,%2").arg(one->fieldByName(QStringLiteral("ColorNo")).value().toString(),
                                                      one->fieldByName(QStringLiteral("SizeNo")).value().toString());
    one->remove();
    EXPECT_EQ(call(*admin, QStringLiteral("ApplyUpdatesAndBackupDeleted"),
                   {WireValue::int32(seed.moduleNo(QStringLiteral("frmGoodsSKU"))), WireValue::packet(core::wrapPacket(one->deltaPacket()))})
                  .result.toInt32(),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [ServerDeletedBackup] WHERE [TableName] = 'GoodsSKU' AND [KeyValue] = %1"), {core::Value(key)}), 1);

    // Counted after the single deletion above, so the log total checked at the end is this count
    // plus that one.
    const qint64 skusOf3 = number(QStringLiteral("SELECT COUNT(*) FROM [GoodsSKU] WHERE [GoodsNo] = 3"));
    storeOrder(970);   // its lines name goods 1
    auto removeSkus = [&](qint64 goodsNo) { return call(*admin, QStringLiteral("DeleteGoodsSKU"), {WireValue::int32(qint32(goodsNo))}).result.toInt32(); };
    // Goods 1 appears on order 970's lines, so its SKUs stay and the in-use hint comes back.
    EXPECT_EQ(removeSkus(1), hint("SaveHint_UseByAnotherRecord"));
    EXPECT_GT(number(QStringLiteral("SELECT COUNT(*) FROM [GoodsSKU] WHERE [GoodsNo] = 1")), 0);
    EXPECT_EQ(removeSkus(3), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [GoodsSKU] WHERE [GoodsNo] = 3")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [ServerDeletionLog] WHERE [TableName] = 'GoodsSKU' AND [KeyValue] LIKE '3,%'")), skusOf3 + 1);
}

TEST_P(OrderMethods, TableRecordsAreNamedOnlyAsTheMetadataNamesThem)
{
    storeOrder(980);
    auto removeRecord = [&](const char *table, const char *key, const char *value) {
        return errorOf(*admin, QStringLiteral("ServerDeleteTableRecord"),
                       {WireValue::string(QString::fromLatin1(table)), WireValue::string(QString::fromLatin1(key)), WireValue::string(QString::fromLatin1(value))});
    };
    // Refused pairs: an injected table name, a key that is an expression, a non-key column, and
    // two tables that this method refuses to name.
    for (const auto &[table, key] : {std::pair{"Goods; DROP TABLE Goods", "GoodsNo"}, std::pair{"Goods", "GoodsNo = GoodsNo OR 1"},
                                     std::pair{"Goods", "GoodsName"}, std::pair{"PurchaseOrder", "OrderNo"}, std::pair{"ServerDeletionLog", "TableName"}})
        EXPECT_TRUE(refused(removeRecord(table, key, "1"), "EBadRequest")) << table << " / " << key;
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [PurchaseOrder] WHERE [OrderNo] = 980")), 1);

    // A colour nothing uses goes; one the SKUs use stays.
    execute(QStringLiteral("INSERT INTO [Color] ([ColorNo], [ColorCode], [ColorName]) VALUES (90, 'C90', 'c90')"));
    const auto deleted = [&](const char *value) {
        // Lower-case table and key names are accepted, so the metadata lookup ignores case.
        return call(*admin, QStringLiteral("ServerDeleteTableRecord"),
                    {WireValue::string(QStringLiteral("color")), WireValue::string(QStringLiteral("colorno")), WireValue::string(QString::fromLatin1(value))})
            .result.toInt32();
    };
    EXPECT_EQ(deleted("90"), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [Color] WHERE [ColorNo] = 90")), 0);
    EXPECT_EQ(deleted("1"), hint("SaveHint_UseByAnotherRecord"));

    auto backup = [&](const char *condition) {
        return call(*admin, QStringLiteral("ServerBackupTableRecord"),
                    {WireValue::string(QStringLiteral("Goods")), WireValue::string(QStringLiteral("GoodsNo")), WireValue::string(QString::fromLatin1(condition))})
            .result.toInt32();
    };
    // Returns the number of rows backed up: goods with numbers below 3, which are goods 1 and 2.
    EXPECT_EQ(backup("GoodsNo < 3"), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [ServerDeletedBackup] WHERE [TableName] = 'Goods'")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [Goods]")), 3);
    // The backup condition is filtered like the module conditions: separators, subqueries and
    // Password are refused.
    for (const char *condition : {"1=1; DELETE FROM Goods", "GoodsNo in (select EmployeeNo from Employee)", "Password = ''"})
        EXPECT_TRUE(refused(errorOf(*admin, QStringLiteral("ServerBackupTableRecord"),
                                    {WireValue::string(QStringLiteral("Goods")), WireValue::string(QStringLiteral("GoodsNo")),
                                     WireValue::string(QString::fromLatin1(condition))}),
                            "EBadRequest"))
            << condition;
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM [Goods]")), 3);
}

// Runs every test of this fixture once per configured backend.
YC_INSTANTIATE_BACKENDS(OrderMethods);

} // namespace

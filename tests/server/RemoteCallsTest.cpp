// The call wrappers against a protocol server on loopback: each failure pattern with a success, a server
// error and a server that is down; var parameters; packets; the session's code, employee and token.
#include "FakeServer.h"
#include "HintFixture.h"
#include "MessageCapture.h"

#include "server/CallFailure.h"
#include "server/ClientDataConnection.h"
#include "server/InterfaceHints.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/Errors.h"
#include "rpc/MethodCatalogue.h"

#include <gtest/gtest.h>

using namespace servertest;
using W = rpc::WireValue;

namespace {

// SetUp stores this code in the connection's UserDatabaseCode; tests then check that it arrives as
// parameter 0 of account-set methods and that a rejected ServerCheckDatabase leaves it unchanged.
constexpr qint64 AccountSetCode = 4242;
// Shown titles join the failure wording and the server's own words with this line break, so the
// expectations build their titles the same way.
const QString CRLF = "\r\n";

// Builds a two-field dataset whose rows are numbered 1..rows, with a name carrying the same
// number, then serialises and wraps it as a packet. For example, rows=3 gives GoodsNo 1, 2 and 3,
// and the third name ends in 3. The rows are appended unlogged, so a dataset loaded from this
// packet has nothing pending, which NoChangesMeansNoCall relies on.
QByteArray goodsPacket(int rows)
{
    core::DataSet ds;
    ds.addField("GoodsNo", core::FieldKind::Integer);
    ds.addField("GoodsName", core::FieldKind::WideString, 50);
    ds.createDataSet();
    for (int i = 1; i <= rows; ++i)
        ds.appendRowUnlogged({i, QString("商品%1").arg(i)});
    return core::wrapPacket(ds.toPacket());
}

// It is declared to return a WireValue only so that a handler lambda can write `return fail(...)`
// and keep one return type. It always throws a remote error of the ServerError class that carries
// the given message.
W fail(const QString &message)
{
    throw rpc::RemoteError(rpc::errorclass::ServerError, message);
}

// Each test gets a fresh fake server, the hint table from HintFixture and a message capture.
// Members are destroyed in reverse order, so the capture restores the previous sink before the
// server goes away.
class RemoteCalls : public ::testing::Test {
protected:
    void SetUp() override
    {
        server::BuildNetworkErrorText();
        // Creates the process-wide connection that the free server:: wrappers use;
        // frmBaseClientDataConnection() later returns this same object. The ASSERT ends the test
        // at once if the first connection attempt failed.
        server::TfrmBaseClientDataConnection &c = server::CreateBaseClientDataConnection("127.0.0.1", fake.port());
        ASSERT_TRUE(c.IsConnected);
        // Set after connecting. Every account-set method sends this value as its first parameter
        // (see EveryAccountSetMethodGetsTheSessionCode).
        c.UserDatabaseCode = AccountSetCode;
    }
    // The global connection must go before the next test's SetUp creates one against that test's
    // own fake port.
    void TearDown() override { server::DestroyBaseClientDataConnection(); }

    // The server stops answering: connecting is refused from now on.
    void serverDown() { fake.stop(); }
    QString networkFailure(const QString &message) const { return server::NetworkErrorText() + CRLF + message; }
    // A server that answered with an error of its own (fail() above).
    QString serverFault(const QString &message) const
    {
        // For example, fail("database is locked") is expected to show the ServerFault reason, a
        // CRLF, then "database is locked".
        return server::CallFailureReason(server::CallFailureKind::ServerFault) + CRLF + message;
    }

    FakeServer fake;
    HintTableLoaded hints;
    // Collects every ShownMessage raised during the test, so each test can count the dialogs that
    // the wrappers raised.
    MessageCapture messages;
};

// The constructor alone does not connect; only FormCreate makes the first attempt. The second
// connection targets a port whose server was destroyed at the end of the block, so its attempt is
// refused. A raw call() then throws the TransportError instead of reporting it.
TEST(ClientDataConnection, IsConnectedTellsWhetherTheFirstAttemptWorked)
{
    quint16 deadPort;
    {
        FakeServer fake;
        deadPort = fake.port();
        server::TfrmBaseClientDataConnection live("127.0.0.1", fake.port());
        EXPECT_FALSE(live.IsConnected);
        live.FormCreate();
        EXPECT_TRUE(live.IsConnected);
    }
    // Nothing listens on deadPort any more, because the FakeServer that owned it was destroyed
    // when the block above ended.
    server::TfrmBaseClientDataConnection dead("127.0.0.1", deadPort);
    dead.FormCreate();
    EXPECT_FALSE(dead.IsConnected);
    EXPECT_THROW(dead.call("GetVersionNo", {}), rpc::TransportError);
}

// Shows that, with no connection object at all, a pass-on wrapper throws and shows nothing, while
// a hint-code wrapper answers NetworkErrorHint and shows exactly one message.
TEST(ClientDataConnection, WrappersWithoutAConnectionFailAsNetworkErrors)
{
    HintTableLoaded hints;
    MessageCapture messages;
    // Makes sure no global connection is left over, so the wrappers have nothing to call through.
    server::DestroyBaseClientDataConnection();
    EXPECT_THROW(server::GetVersionNo(), rpc::TransportError);
    EXPECT_EQ(server::DeleteGoodsSKU(3), NetworkErrorHint);
    ASSERT_EQ(messages.shown.size(), 1u);
}

// ---- A: passed on

TEST_F(RemoteCalls, PassedOnSuccessServerErrorAndServerDown)
{
    fake.on("GetVersionNo", [](FakeCall &) { return W::int32(605); });
    fake.on("ServerGetServerDateTime", [](FakeCall &) { return W::dateTime(QDateTime(QDate(2026, 12, 13), QTime(8, 0))); });
    fake.on("ServerGetNewOrderNo", [](FakeCall &) { return fail("numbering table locked"); });
    EXPECT_EQ(server::GetVersionNo(), 605);
    EXPECT_EQ(server::ServerGetServerDateTime(), QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
    try {
        server::ServerGetNewOrderNo(10001);
        // Reached only if ServerGetNewOrderNo returned normally instead of throwing.
        FAIL() << "no exception";
    } catch (const rpc::RemoteError &e) {
        EXPECT_EQ(e.message(), "numbering table locked");
    }
    serverDown();
    EXPECT_THROW(server::GetApplicationExeDownloadLink(), rpc::TransportError);
    EXPECT_TRUE(messages.shown.empty());
}

// A wrong password gets the server's text back and leaves var parameter 2 alone, so the
// account-set code is unchanged. The right password has the handler write 777 into that parameter
// and issue a token. Later calls then carry the token.
TEST_F(RemoteCalls, CheckDatabaseFillsTheSessionAndTheTokenTravelsWithLaterCalls)
{
    fake.on("ServerCheckDatabase", [](FakeCall &call) {
        if (call.params[1].toString() != "secret")
            return W::string("密码错误。");
        // Var parameter 2 is the account-set code. The wrapper copies the returned value into
        // UserDatabaseCode, so 4242 becomes 777.
        call.params[2] = W::int64(777);
        // Makes the fake hand a session token back with this answer. The connection keeps it and
        // sends it with each later call.
        call.issueToken = "token-777";
        return W::string("");
    });
    fake.on("GetVersionNo", [](FakeCall &) { return W::int32(605); });
    server::TfrmBaseClientDataConnection &c = *server::frmBaseClientDataConnection();

    EXPECT_EQ(server::ServerCheckDatabase("demo", "wrong"), "密码错误。");
    EXPECT_EQ(c.UserDatabaseCode, AccountSetCode);   // sent and returned unchanged
    EXPECT_EQ(server::ServerCheckDatabase("demo", "secret"), "");
    EXPECT_EQ(c.UserDatabaseCode, 777);
    EXPECT_EQ(c.sessionToken(), "token-777");
    server::GetVersionNo();
    // The front entry is the wrong-password check, sent with no token and the original code at
    // index 2. The back entry is GetVersionNo, sent with the issued token.
    const std::vector<FakeCall> calls = fake.calls();
    EXPECT_EQ(calls.front().sessionToken, "");
    EXPECT_EQ(calls.front().params[2].toInt64(), AccountSetCode);
    EXPECT_EQ(calls.back().sessionToken, "token-777");
}

// ---- B: reported

TEST_F(RemoteCalls, ReportedFillsTheDataSet)
{
    // Checks the wire order for table data: the account-set code first, then the module number,
    // then the condition.
    fake.on("InterfaceGetModuleTableData", [](FakeCall &call) {
        EXPECT_EQ(call.params[0].toInt64(), AccountSetCode);
        EXPECT_EQ(call.params[1].toInt32(), 10001);
        EXPECT_EQ(call.params[2].toString(), "a.GoodsNo>1");
        return W::packet(goodsPacket(3));
    });
    core::DataSet ds;
    EXPECT_TRUE(server::InterfaceGetModuleData(ds, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = 10001,
                                                    .condition = "a.GoodsNo>1"}));
    ASSERT_TRUE(ds.isActive());
    EXPECT_EQ(ds.recordCount(), 3);
    // Row index 2 is GoodsNo 3, and column 1 is its name, which ends in 3.
    EXPECT_EQ(ds.valueAt(2, 1).toString(), "商品3");
    EXPECT_TRUE(messages.shown.empty());
}

// An empty packet counts as success: the wrapper returns true but closes the dataset that had been
// loaded with two rows. A null answer to InterfaceGetSystemDataByIndex gives an empty packet.
TEST_F(RemoteCalls, ReportedEmptyPacketLeavesTheDataSetWithoutData)
{
    fake.on("InterfaceGetModuleSqlData", [](FakeCall &) { return W::packet(QByteArray()); });
    fake.on("InterfaceGetSystemDataByIndex", [](FakeCall &) { return W(); });
    core::DataSet ds;
    // loadPacket reports problems as text, so an empty string is the success this ASSERT requires.
    ASSERT_TRUE(ds.loadPacket(core::unwrapPacket(goodsPacket(2), nullptr)).isEmpty());
    // The request names no kind. InterfaceGetModuleSqlData is the only module-data method given a
    // handler here.
    EXPECT_TRUE(server::InterfaceGetModuleData(ds, {.moduleNo = 10001}));
    EXPECT_FALSE(ds.isActive());
    int editCount = -1;
    EXPECT_TRUE(server::InterfaceGetSystemDataByIndex(3, editCount).isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

// name becomes the suffix of each instantiated test. serverDown decides whether the fake is
// stopped before the seven calls, so their handlers never run.
struct FailureCase {
    const char *name;
    bool serverDown;
};

class ReportedFailure : public RemoteCalls, public ::testing::WithParamInterface<FailureCase> {};

// Server error and server down each give their wording, a line break and the message, and neutral values.
TEST_P(ReportedFailure, ShowsTheFailureAndGivesNeutralValues)
{
    const QString serverMessage = "database is locked";
    // One wrapper of each reported shape that returns a value: a dataset, a string, counts, a
    // bool, a currency, a hint code and a code with var parameters.
    for (const char *method : {"InterfaceGetModuleTableData", "ServerGetSystemParameter", "GetUnAuditOrderCount",
                               "ServerExistsOrderNo", "GetOrderLastPrice", "ExecProcedureAfterSave", "CheckDataUsage"})
        fake.on(method, [&](FakeCall &) { return fail(serverMessage); });
    if (GetParam().serverDown)
        serverDown();

    core::DataSet ds;
    // Starting from an active two-row dataset shows that a failed fetch closes it instead of
    // keeping the old rows.
    ASSERT_TRUE(ds.loadPacket(core::unwrapPacket(goodsPacket(2), nullptr)).isEmpty());
    // Values set before the call; the failure must leave both var parameters exactly as they were.
    int useModuleNo = 5;
    QString key = "k";
    EXPECT_FALSE(server::InterfaceGetModuleData(ds, {.kind = sql::ModuleRequestKind::TableData, .moduleNo = 10001}));
    EXPECT_FALSE(ds.isActive());
    EXPECT_EQ(server::ServerGetSystemParameter("CompanyName"), "");
    EXPECT_EQ(server::GetUnAuditOrderCount(10001), 0);
    EXPECT_FALSE(server::ServerExistsOrderNo(10001, 1));
    EXPECT_EQ(server::GetOrderLastPrice(10001, 1, 2), core::Currency());
    // This table has no hint for a server fault, so even the ServerError case answers
    // NetworkErrorHint.
    EXPECT_EQ(server::ExecProcedureAfterSave(10001, 1), NetworkErrorHint);
    EXPECT_EQ(server::CheckDataUsage(10001, "x", useModuleNo, key), 0);
    EXPECT_EQ(useModuleNo, 5);
    EXPECT_EQ(key, "k");

    // One message from each of the seven wrappers, including ExecProcedureAfterSave, which both
    // returns its hint and shows a message.
    ASSERT_EQ(messages.shown.size(), 7u);
    for (const server::ShownMessage &m : messages.shown) {
        EXPECT_EQ(m.kind, server::MessageKind::Error);
        if (GetParam().serverDown)
            EXPECT_TRUE(m.title.startsWith(server::NetworkErrorText() + CRLF)) << m.title.toStdString();
        else
            EXPECT_EQ(m.title, serverFault(serverMessage));
    }
}

// Names the two instances after FailureCase::name, giving .../ServerError and .../ServerDown.
INSTANTIATE_TEST_SUITE_P(Cases, ReportedFailure,
                         ::testing::Values(FailureCase{"ServerError", false}, FailureCase{"ServerDown", true}),
                         [](const auto &info) { return std::string(info.param.name); });

// What the user is told when a call fails: what kind of failure it was, then the server's own words. Only a
// server that cannot be reached is a network failure; the hint-returning wrappers answer the kind's hint.
TEST_F(RemoteCalls, OnlyATransportFailureIsWordedAsANetworkFailure)
{
    // A hint table built here with six rows replaces the fixture's table for the rest of this
    // test. Hint 1 is the network-connection hint.
    core::DataSet hintRows;
    hintRows.addField("HintNo", core::FieldKind::Integer);
    hintRows.addField("HintCode", core::FieldKind::String, 60);
    hintRows.addField("HintName", core::FieldKind::WideString, 200);
    hintRows.createDataSet();
    hintRows.appendRowUnlogged({1, "NetworkConnectionError", "无法连接到服务器。"});
    hintRows.appendRowUnlogged({27, "RightHint_NoOperationRight", "您没有以下权限。"});
    hintRows.appendRowUnlogged({37, "ServerHint_InternalError", "系统出现错误。"});
    hintRows.appendRowUnlogged({38, "ServerHint_NotImplemented", "服务器尚未提供该功能。"});
    hintRows.appendRowUnlogged({41, "ServerHint_RequestRefused", "服务器拒绝了该请求。"});
    hintRows.appendRowUnlogged({42, "ServerHint_Busy", "服务器繁忙，请稍后再试。"});
    // An empty return means the table was loaded.
    ASSERT_TRUE(server::LoadInterfaceHints({&hintRows, "HintNo", "HintCode", "HintName", 42, "界面提示"}).isEmpty());

    const QString words = "no edit right on frmGoods";
    // Each server error class maps to a reason text and a hint number. BadRequest and
    // UnknownMethod share 41. ServerError, Protocol and an unknown class all fall back to the
    // internal-error hint 37.
    const struct {
        const char *errorClass;
        const char *reason;
        int hint;
    } cases[] = {
        {rpc::errorclass::AccessDenied, "您没有以下权限。", 27},
        {rpc::errorclass::BadRequest, "服务器拒绝了该请求。", 41},
        {rpc::errorclass::UnknownMethod, "服务器拒绝了该请求。", 41},
        {rpc::errorclass::ServerError, "系统出现错误。", 37},
        {rpc::errorclass::Protocol, "系统出现错误。", 37},
        {rpc::errorclass::NotImplemented, "服务器尚未提供该功能。", 38},
        {rpc::errorclass::ServerBusy, "服务器繁忙，请稍后再试。", 42},
        {"ESomethingNew", "系统出现错误。", 37},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.errorClass);
        const QString errorClass = QString::fromLatin1(c.errorClass);
        for (const char *method : {"ServerGetSystemParameter", "DeleteGoodsSKU", "InterfaceGetUserDatabaseInfo"})
            fake.on(method, [&](FakeCall &) -> W { throw rpc::RemoteError(errorClass, words); });
        // For example, AccessDenied expects hint 27's text, a CRLF, then "no edit right on
        // frmGoods".
        const QString expected = QString::fromUtf8(c.reason) + CRLF + words;
        // Cleared so that the count below covers only this iteration's calls.
        messages.shown.clear();
        EXPECT_EQ(server::ServerGetSystemParameter("CompanyName"), "");   // B
        EXPECT_EQ(server::DeleteGoodsSKU(5), c.hint);                     // C
        // B and C show one message each. E returns its text instead of showing it, so the count
        // stays at two.
        ASSERT_EQ(messages.shown.size(), 2u);
        for (const server::ShownMessage &m : messages.shown) {
            EXPECT_EQ(m.title, expected);
            EXPECT_EQ(m.errorClass, errorClass);
        }
        core::DataSet info;
        EXPECT_EQ(server::InterfaceGetUserDatabaseInfo(info), expected);   // E
    }

    // A damaged answer came over a working connection: the server's fault, not the network's.
    fake.on("GetUnMrpGoodsManufactureOrder", [](FakeCall &) { return W::packet("\x05\0\0\0garbage"); });
    messages.shown.clear();
    server::GetUnMrpGoodsManufactureOrder();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].title.startsWith(QStringLiteral("系统出现错误。") + CRLF)) << messages.shown[0].title.toStdString();

    serverDown();
    messages.shown.clear();
    // With the server down, B's title starts with the network wording. C answers hint 1 and shows
    // that hint's text alone, with no second line.
    EXPECT_EQ(server::ServerGetSystemParameter("CompanyName"), "");
    EXPECT_EQ(server::DeleteGoodsSKU(5), 1);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(messages.shown[0].title.startsWith(server::NetworkErrorText() + CRLF)) << messages.shown[0].title.toStdString();
    EXPECT_EQ(messages.shown[1].title, "无法连接到服务器。");
    int useModuleNo = 0;
    QString key;
    // D returns hint 1 as well, but shows nothing, so the count stays at two.
    EXPECT_EQ(server::ServerAuditOrder(10001, 2, "SO-1", false, useModuleNo, key), 1);   // D: silent
    EXPECT_EQ(messages.shown.size(), 2u);
}

// The wrapper answers an empty packet and shows one message whose title names the damaged packet.
TEST_F(RemoteCalls, ReportedDamagedPacket)
{
    fake.on("GetUnMrpGoodsManufactureOrder", [](FakeCall &) { return W::packet("\x05\0\0\0garbage"); });
    EXPECT_TRUE(server::GetUnMrpGoodsManufactureOrder().isEmpty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].title.contains("damaged data packet")) << messages.shown[0].title.toStdString();
}

// CheckDataUsage changes both of its var parameters, and InterfaceSyncModuleTable changes its
// table index. ServerGetUnassignedParentPaymentAmount leaves its var parameter alone, so the
// amount passed in comes back as it was.
TEST_F(RemoteCalls, VarParametersChangedAndLeftAlone)
{
    fake.on("CheckDataUsage", [](FakeCall &call) {
        call.params[3] = W::int32(10020);
        call.params[4] = W::string("SO-2026-001");
        return W::int32(7);
    });
    fake.on("InterfaceSyncModuleTable", [](FakeCall &call) {
        call.params[3] = W::int32(2);   // ends the synchronisation early
        return W::packet(goodsPacket(1));
    });
    fake.on("ServerGetUnassignedParentPaymentAmount", [](FakeCall &) { return W::boolean(true); });
    int useModuleNo = 0;
    QString key;
    EXPECT_EQ(server::CheckDataUsage(10001, "G1", useModuleNo, key), 7);
    EXPECT_EQ(useModuleNo, 10020);
    EXPECT_EQ(key, "SO-2026-001");
    int tableIndex = 0;
    core::DataSet rows;
    // The returned packet loads into a dataset with one row, and the server's 2 reaches
    // tableIndex.
    EXPECT_TRUE(rows.loadPacket(server::InterfaceSyncModuleTable(10001, "20260101 00:00:00", tableIndex)).isEmpty());
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(tableIndex, 2);
    core::Currency amount = core::Currency::fromScaled(12345);
    EXPECT_TRUE(server::ServerGetUnassignedParentPaymentAmount(10001, 9, amount));
    EXPECT_EQ(amount, core::Currency::fromScaled(12345));
}

// Parameter 0 is the data index itself, with no account-set code before it. The first call sends
// -1, which is below 4, so it gets two rows and the edit count becomes 4. The second call sends 4
// and gets an empty packet. ServerGetUserDatabaseTestList takes no argument and gets "demo_Test"
// only if the value it sends as parameter 0 is 605.
TEST_F(RemoteCalls, SystemDataAndTestListCarryNoAccountSetCode)
{
    fake.on("InterfaceGetSystemDataByIndex", [](FakeCall &call) {
        EXPECT_EQ(call.params[0].toInt32(), 12);
        const bool stale = call.params[1].toInt32() < 4;
        call.params[1] = W::int32(4);
        return stale ? W::packet(goodsPacket(2)) : W::packet({});
    });
    fake.on("ServerGetUserDatabaseTestList", [](FakeCall &call) {
        return W::string(call.params[0].toInt32() == 605 ? "demo_Test" : "");
    });
    int editCount = -1;
    EXPECT_FALSE(server::InterfaceGetSystemDataByIndex(12, editCount).isEmpty());
    EXPECT_EQ(editCount, 4);
    EXPECT_TRUE(server::InterfaceGetSystemDataByIndex(12, editCount).isEmpty());
    EXPECT_EQ(server::ServerGetUserDatabaseTestList(), "demo_Test");
}

// ---- C: hint code

TEST_F(RemoteCalls, HintCodeShowsPositiveNumbers)
{
    // Parameter 1 is the SKU number, after the account-set code. SKU 1 answers 0; any other
    // answers NoInventoryHint.
    fake.on("DeleteGoodsSKU", [](FakeCall &call) { return W::int32(call.params[1].toInt32() == 1 ? 0 : NoInventoryHint); });
    fake.on("ServerInsertEmployeeModuleRight", [](FakeCall &) { return W::int32(999); });
    EXPECT_EQ(server::DeleteGoodsSKU(1), 0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(server::DeleteGoodsSKU(2), NoInventoryHint);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].kind, server::MessageKind::Error);
    EXPECT_EQ(messages.shown[0].title, "库存不足。");
    // A number the table does not hold: first the system box, then the error dialog.
    messages.shown.clear();
    // The server answers 999 for any input, and that number has no row in the hint table.
    EXPECT_EQ(server::ServerInsertEmployeeModuleRight(3), 999);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].kind, server::MessageKind::SystemBox);
    EXPECT_EQ(messages.shown[1].kind, server::MessageKind::Error);
    EXPECT_EQ(messages.shown[1].title, "【界面提示】未知错误。");
}

TEST_F(RemoteCalls, HintCodeFailureIsAFailureNumberWordedAsWhatHappened)
{
    // The table of this test has no hint for a server fault: the failure number stands in for it.
    fake.on("ServerSaveOperationLog", [](FakeCall &) { return fail("log table missing"); });
    EXPECT_EQ(server::ServerSaveOperationLog(10001, 1, "opened"), NetworkErrorHint);
    serverDown();
    // The down case is titled with the fixture's network-error hint text alone. That text differs
    // from hint 1 in the table that OnlyATransportFailure... loads.
    EXPECT_EQ(server::UpdateProfitLossQuantity(10001, "1", true), NetworkErrorHint);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].title, serverFault("log table missing"));
    EXPECT_EQ(messages.shown[1].title, "网络连接错误。");
}

TEST_F(RemoteCalls, HintCodeWithoutNetworkErrorHintIsMinusOneAndSilent)
{
    // A second hint table, without the network-error hint, replaces the fixture's table while it
    // lives. Failures of both the hint-code and the silent-code wrappers then give -1 and show
    // nothing.
    HintTableLoaded withoutNetworkError(false);
    serverDown();
    EXPECT_EQ(server::DeleteGoodsSKU(1), -1);
    int useModuleNo = 0;
    QString key;
    EXPECT_EQ(server::ServerAuditOrder(10001, 1, "1", true, useModuleNo, key), -1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RemoteCalls, DeleteOrderReturnsUsageAndLeavesVarsWhenUnchanged)
{
    // The order "used" makes the server write var parameters 4 and 5 and answer SaveUsedHint. The
    // order "free" answers 0 and writes nothing.
    fake.on("ServerDeleteOrder", [](FakeCall &call) {
        if (call.params[3].toString() == "used") {
            call.params[4] = W::int32(10030);
            call.params[5] = W::string("PO-9");
            return W::int32(SaveUsedHint);
        }
        return W::int32(0);
    });
    int useModuleNo = -1;
    QString key = "before";
    EXPECT_EQ(server::ServerDeleteOrder(10001, 1, "free", useModuleNo, key), 0);
    // Nothing was written back, so both var parameters keep their sentinel values.
    EXPECT_EQ(useModuleNo, -1);
    EXPECT_EQ(key, "before");
    EXPECT_EQ(server::ServerDeleteOrder(10001, 1, "used", useModuleNo, key), SaveUsedHint);
    EXPECT_EQ(useModuleNo, 10030);
    EXPECT_EQ(key, "PO-9");
    // Only the SaveUsedHint answer shows a message; the 0 answer is silent.
    ASSERT_EQ(messages.shown.size(), 1u);
}

// ds starts with two loaded, unchanged rows. Both handlers unwrap the packet they receive into
// `received`. SaveBaseData also checks that parameter 5 is 8 and writes "3" into var parameter 3.
class SavingWrappers : public RemoteCalls {
protected:
    void SetUp() override
    {
        RemoteCalls::SetUp();
        ASSERT_TRUE(ds.loadPacket(core::unwrapPacket(goodsPacket(2), nullptr)).isEmpty());
        fake.on("ServerApplyUpdates", [this](FakeCall &call) {
            received.loadPacket(core::unwrapPacket(call.params[3].toPacket(), nullptr));
            return W::int32(0);
        });
        fake.on("SaveBaseData", [this](FakeCall &call) {
            received.loadPacket(core::unwrapPacket(call.params[2].toPacket(), nullptr));
            EXPECT_EQ(call.params[5].toInt32(), 8);
            call.params[3] = W::string("3");
            return W::int32(0);
        });
    }
    core::DataSet ds;
    core::DataSet received;
};

// With nothing pending, every wrapper answers 0 without calling the server. This holds for a
// dataset that was never opened, too.
TEST_F(SavingWrappers, NoChangesMeansNoCall)
{
    QString key, another;
    EXPECT_EQ(server::ServerApplyUpdates(ds, 10001, 1), 0);
    EXPECT_EQ(server::SaveBaseData(ds, 10001, key, another, 8), 0);
    core::DataSet closed;
    EXPECT_EQ(server::ApplyUpdatesAndBackupDeleted(closed, 10001), 0);
    EXPECT_TRUE(fake.calls().empty());
}

// The edit is left unposted. Afterwards the dataset is back in Browse, and the server got a packet
// with just the one changed row.
TEST_F(SavingWrappers, ApplySendsThePostedChangesOnly)
{
    ds.last();
    ds.edit();
    ds.fieldByName("GoodsName").setValue(QString("改名"));   // pending: posted by the wrapper
    EXPECT_EQ(server::ServerApplyUpdates(ds, 10001, 1), 0);
    EXPECT_EQ(ds.state(), core::DataSetState::Browse);
    ASSERT_EQ(received.recordCount(), 1);
    EXPECT_EQ(received.fieldByName("GoodsName").asString(), "改名");
}

// SaveBaseData sends every row: two loaded plus one appended makes 3. It reads the key "3" back,
// and leaves the other var alone because the handler never writes parameter 4.
TEST_F(SavingWrappers, SaveSendsTheWholeDataSetAndReadsTheKeyBack)
{
    ds.append();
    ds.fieldByName("GoodsNo").setValue(3);
    ds.fieldByName("GoodsName").setValue(QString("新"));
    QString key, another = "unchanged";
    EXPECT_EQ(server::SaveBaseData(ds, 10001, key, another, 8), 0);
    EXPECT_EQ(received.recordCount(), 3);
    EXPECT_EQ(key, "3");
    EXPECT_EQ(another, "unchanged");
}

// The appended row lacks a required name, so posting it throws a DataSetError before any call. The
// wrapper neither shows nor sends anything.
TEST_F(SavingWrappers, DataSetErrorsPassThrough)
{
    ds.fieldByName("GoodsName").setRequired(true);
    ds.append();
    ds.fieldByName("GoodsNo").setValue(4);
    EXPECT_THROW(server::ServerApplyUpdates(ds, 10001, 1), core::DataSetError);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(fake.calls().empty());
}

// A wrong password leaves LoginEmployeeNo at 0, and the right one sets it to 6. DeleteBaseData
// answers 0 only when parameter 3 is 6, so the 0 shows that the logged-in employee was sent.
TEST_F(RemoteCalls, DeleteBaseDataSendsTheLoggedInEmployee)
{
    fake.on("ServerEmployeeLogin", [](FakeCall &call) {
        return W::string(call.params[2].toString() == "pw" ? "" : "密码错误。");
    });
    fake.on("DeleteBaseData", [](FakeCall &call) { return W::int32(call.params[3].toInt32() == 6 ? 0 : SaveUsedHint); });
    EXPECT_EQ(server::ServerEmployeeLogin(6, "bad"), "密码错误。");
    EXPECT_EQ(server::frmBaseClientDataConnection()->LoginEmployeeNo, 0);
    EXPECT_EQ(server::ServerEmployeeLogin(6, "pw"), "");
    EXPECT_EQ(server::frmBaseClientDataConnection()->LoginEmployeeNo, 6);
    EXPECT_EQ(server::DeleteBaseData(10001, "17"), 0);
    EXPECT_EQ(fake.calls().back().params[2].toString(), "17");
}

// ---- the generic module data operations

TEST_F(RemoteCalls, TableDataKeepsTheFilterSqlDataSwitchesItOff)
{
    fake.on("InterfaceGetModuleTableData", [](FakeCall &) { return W::packet(goodsPacket(3)); });
    fake.on("InterfaceGetModuleSqlData", [](FakeCall &call) {
        EXPECT_EQ(call.params[3].toString(), "a.GoodsNo>0");   // condition before group-by on the wire
        EXPECT_EQ(call.params[4].toString(), "GoodsName");
        return W::packet(goodsPacket(3));
    });
    const sql::ModuleDataRequest wholeTable{.kind = sql::ModuleRequestKind::TableData, .moduleNo = 10001};
    core::DataSet ds;
    ASSERT_TRUE(server::GetModuleData(ds, wholeTable));
    // An empty result means the filter text was accepted.
    ASSERT_EQ(ds.setFilterText("GoodsNo > 1"), "");
    ds.setFiltered(true);
    ds.setIndexFieldNames("GoodsName");
    ASSERT_TRUE(server::GetModuleData(ds, wholeTable));
    EXPECT_TRUE(ds.isFiltered());
    EXPECT_EQ(ds.recordCount(), 2);
    EXPECT_EQ(ds.indexName(), "");
    ASSERT_TRUE(server::GetModuleData(ds, {.moduleNo = 10001, .condition = "a.GoodsNo>0", .groupBy = "GoodsName"}));
    EXPECT_FALSE(ds.isFiltered());
    EXPECT_EQ(ds.recordCount(), 3);
}

// Each kind of request goes to its method with the parameters that method takes, in the wire's order.
TEST_F(RemoteCalls, ARequestGoesToTheMethodItsKindNames)
{
    for (const char *method : {"InterfaceGetModuleTableData", "InterfaceGetModuleSqlData", "InterfaceGetModuleSqlFieldData"})
        fake.on(method, [](FakeCall &) { return W::packet(QByteArray()); });
    // Every field is set, so each case shows which subset its method sends.
    const sql::ModuleDataRequest request{.moduleNo = 10100, .tableNo = 2, .condition = "b.OrderNo=12", .groupBy = "GoodsNo",
                                         .fieldList = "GoodsNo,Quantity"};
    const struct {
        sql::ModuleRequestKind kind;
        const char *method;
        QStringList sent;   // after the account-set code
    } cases[] = {
        {sql::ModuleRequestKind::TableData, "InterfaceGetModuleTableData", {"10100", "b.OrderNo=12"}},
        {sql::ModuleRequestKind::SqlData, "InterfaceGetModuleSqlData", {"10100", "2", "b.OrderNo=12", "GoodsNo"}},
        {sql::ModuleRequestKind::SqlFieldData, "InterfaceGetModuleSqlFieldData",
         {"10100", "2", "b.OrderNo=12", "GoodsNo", "GoodsNo,Quantity"}},
    };
    for (const auto &c : cases) {
        sql::ModuleDataRequest r = request;
        r.kind = c.kind;
        core::DataSet ds;
        EXPECT_TRUE(server::InterfaceGetModuleData(ds, r));
        // A copy of the most recent call, which is the one this iteration just made.
        const FakeCall call = fake.calls().back();
        EXPECT_EQ(call.method, QLatin1String(c.method));
        QStringList sent;
        // Starts at index 1 to skip the account-set code. Int32 values are compared as number
        // text, so SqlData's list reads "10100", "2", the condition, "GoodsNo".
        for (size_t i = 1; i < call.params.size(); ++i)
            sent << (call.params[i].kind() == rpc::WireKind::Int32 ? QString::number(call.params[i].toInt32())
                                                                    : call.params[i].toString());
        EXPECT_EQ(sent, c.sent) << c.method;
    }
}

// ApplyModuleUpdates turns the server's hint code into text: table 1 answers 0 and gives "", while
// table 2 answers NoInventoryHint and gives that hint's text. GetSystemParameter returns the
// server's string unchanged.
TEST_F(RemoteCalls, ApplyModuleUpdatesGivesHintText)
{
    fake.on("ServerApplyUpdates", [](FakeCall &call) { return W::int32(call.params[2].toInt32() == 1 ? 0 : NoInventoryHint); });
    fake.on("ServerGetSystemParameter", [](FakeCall &call) { return W::string(call.params[1].toString() + "=on"); });
    core::DataSet ds;
    ASSERT_TRUE(ds.loadPacket(core::unwrapPacket(goodsPacket(1), nullptr)).isEmpty());
    ds.edit();
    ds.fieldByName("GoodsName").setValue(QString("x"));
    EXPECT_EQ(server::ApplyModuleUpdates(ds, 10001, 1), "");
    EXPECT_EQ(server::ApplyModuleUpdates(ds, 10001, 2), "库存不足。");
    EXPECT_EQ(server::GetSystemParameter("ShelfLife"), "ShelfLife=on");
}

// ---- D: silent code

TEST_F(RemoteCalls, SilentCodeShowsNothing)
{
    // Parameter 4 is the flag passed as true. The handler writes only var parameter 5, so the key
    // stays "same" while the module number becomes 10040.
    fake.on("ServerAuditOrder", [](FakeCall &call) {
        EXPECT_TRUE(call.params[4].toBool());
        call.params[5] = W::int32(10040);
        return W::int32(NoInventoryHint);
    });
    int useModuleNo = 0;
    QString key = "same";
    EXPECT_EQ(server::ServerAuditOrder(10001, 2, "SO-1", true, useModuleNo, key), NoInventoryHint);
    EXPECT_EQ(useModuleNo, 10040);
    EXPECT_EQ(key, "same");
    fake.on("ServerAuditOrder", [](FakeCall &) { return fail("deadlock"); });
    // A server error and a down server both give NetworkErrorHint with no message, because silent
    // wrappers never show anything.
    EXPECT_EQ(server::ServerAuditOrder(10001, 2, "SO-1", false, useModuleNo, key), NetworkErrorHint);
    serverDown();
    EXPECT_EQ(server::ServerAuditOrder(10001, 2, "SO-1", false, useModuleNo, key), NetworkErrorHint);
    EXPECT_TRUE(messages.shown.empty());
}

// ---- E: text out

TEST_F(RemoteCalls, TextOutReturnsServerTextOrNetworkFailure)
{
    // The name "taken" gets the server's text and leaves the password untouched. Any other name
    // has the handler write var parameter 2, which the wrapper copies into password.
    fake.on("ServerCreateUserDatabase3", [](FakeCall &call) {
        EXPECT_EQ(call.params[0].toString(), "");   // never a password of its own
        if (call.params[1].toString() == "taken")
            return W::string("账套名称已存在。");
        call.params[2] = W::string("generated");
        return W::string("");
    });
    QString password = "mine";
    EXPECT_EQ(server::ServerCreateUserDatabase3("taken", password, "qq", "friend"), "账套名称已存在。");
    EXPECT_EQ(password, "mine");
    EXPECT_EQ(server::ServerCreateUserDatabase3("fresh", password, "qq", "friend"), "");
    EXPECT_EQ(password, "generated");

    fake.on("InterfaceGetUserDatabaseInfo", [](FakeCall &) { return fail("no such account set"); });
    core::DataSet info;
    EXPECT_EQ(server::InterfaceGetUserDatabaseInfo(info), serverFault("no such account set"));
    // A failed info fetch leaves the dataset closed and returns the worded failure instead of
    // showing it.
    EXPECT_FALSE(info.isActive());
    serverDown();
    // When the server is down the wrapper returns the network wording, a CRLF and the transport's
    // message, and still shows nothing.
    EXPECT_TRUE(server::ServerCreateUserDatabase3("x", password, "", "").startsWith(server::NetworkErrorText() + CRLF));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RemoteCalls, TextOutFillsTheDataSet)
{
    fake.on("InterfaceGetUserDatabaseInfo", [](FakeCall &call) {
        EXPECT_EQ(call.params[0].toInt64(), AccountSetCode);
        return W::packet(goodsPacket(1));
    });
    core::DataSet info;
    EXPECT_EQ(server::InterfaceGetUserDatabaseInfo(info), "");
    EXPECT_EQ(info.recordCount(), 1);
}

// ---- the connection

TEST_F(RemoteCalls, ConnectionIsKeptAndReopenedWhenTheServerDroppedIt)
{
    fake.on("GetVersionNo", [](FakeCall &) { return W::int32(605); });
    EXPECT_EQ(server::GetVersionNo(), 605);
    EXPECT_EQ(server::GetVersionNo(), 605);
    EXPECT_EQ(fake.connectionsAccepted(), 1);
    fake.dropConnections();
    EXPECT_EQ(server::GetVersionNo(), 605);
    EXPECT_EQ(fake.connectionsAccepted(), 2);
}

TEST_F(RemoteCalls, EveryAccountSetMethodGetsTheSessionCode)
{
    // Every catalogue method answers null, so none of the wrappers below has a reason to show a
    // message.
    for (const rpc::MethodSpec &spec : rpc::methodCatalogue())
        fake.on(spec.name, [](FakeCall &) { return W(); });
    core::DataSet ds;
    int i = 0;
    qint64 l = 0;
    QString s;
    core::Currency c;
    server::InterfaceGetModuleData(ds, {.kind = sql::ModuleRequestKind::SqlFieldData, .moduleNo = 1});
    server::InterfaceGetEmployeeModuleRight(ds, 1);
    server::InterfaceGetSuggestionQuantity(ds, "", 30, 7);
    server::InterfaceSyncModuleRefTableList(1, 1, "", i);
    server::InterfaceGetStatementOfFinancialPosition(QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 12, 31), QTime()));
    server::GetDifferenceQuantityBetweenTwoOrderDetail(1, 2, 3, 4, 5);
    server::InterfaceMrpCalculate("1,2", false);
    server::GetEmployeeSalaryAmount(2026, 12);
    server::InventoryGetQuantityOutOfLimitCount();
    server::InventoryGetExpirationCount();
    server::CheckEditedGoodsSKU(ds, s, s);
    server::GetOrderDetailPrice(1, 2, "3");
    server::ServerGetMaxOrderNo(1);
    server::ServerGetNavigateOrderNo(1, 0, 1, 2, 3);
    server::ServerIncPrintedCount(1, 2);
    server::UpdateQuantityAbandonFinishFlag(1, 2, true);
    server::InterfaceSupplyChain_SaveForeignOrder(1, 2);
    server::ServerInsertEmployeeModuleOperationRight(1);
    server::ServerGetAnotherOrderOfThisYearMonth(1, 2026, 12, 5, l);
    server::ServerGetUnassignedParentPaymentAmount(1, 2, c);
    EXPECT_TRUE(messages.shown.empty());
    const std::vector<FakeCall> calls = fake.calls();
    // The twenty wrappers above make one call each.
    EXPECT_EQ(calls.size(), 20u);
    for (const FakeCall &call : calls) {
        // Every method reached here has its account-set code at index 0, and that parameter
        // carries the code set in SetUp.
        const int codeAt = rpc::findMethod(call.method)->codeIndex();
        ASSERT_EQ(codeAt, 0) << call.method.toStdString();
        EXPECT_EQ(call.params[0].toInt64(), AccountSetCode) << call.method.toStdString();
    }
}

} // namespace

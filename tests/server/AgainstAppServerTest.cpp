// The client access layer against the real application server, started in-process on a free port with a
// temporary data folder: account sets and the session, system data by edit count, the hint table from
// the server's own hint data, server refusals and a server that has gone away.
#include "MessageCapture.h"

#include "server/CallFailure.h"
#include "server/ClientDataConnection.h"
#include "server/InterfaceHints.h"
#include "server/RemoteCalls.h"

#include "AppServer.h"

#include "core/DataSet.h"
#include "rpc/Errors.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace servertest;

namespace {

constexpr int InterfaceHintIndex = 12;   // position of "InterfaceHint" among the system data sets

class AgainstAppServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dataDir.isValid());
        appserver::ServerSettings settings;
        settings.dataDir = dataDir.path();
        // A small seed of our own: the hint data and its module, no business tables.
        settings.seedDir = QStringLiteral(YC_SERVER_TEST_SEED_DIR);
        settings.port = 0;
        settings.workerThreads = 2;
        settings.logCalls = false;
        settings.hashCost = appserver::security::HashCost::Minimum;
        // The client's own "create account set" form sends no administration password.
        settings.selfServiceAccountSets = true;
        settings.selfServiceAccountSetsPerHour = settings.selfServiceAccountSetsPerHourTotal = 1000000;
        appServer = std::make_unique<appserver::AppServer>(settings);
        appServer->start();
        server::BuildNetworkErrorText();
        ASSERT_TRUE(server::CreateBaseClientDataConnection("127.0.0.1", appServer->port()).IsConnected);
        loadHints();
    }
    void TearDown() override
    {
        server::DestroyBaseClientDataConnection();
        server::UnloadInterfaceHints();
    }

    // The hint table as the client builds it: from the server's "InterfaceHint" data.
    void loadHints()
    {
        int editCount = -1;
        ASSERT_EQ(hintRows.loadPacket(server::InterfaceGetSystemDataByIndex(InterfaceHintIndex, editCount)), "");
        ASSERT_EQ(server::LoadInterfaceHints({&hintRows, "InterfaceHintNo", "InterfaceHintCode", "InterfaceHintName",
                                              1010, "界面提示"}),
                  "");
        ASSERT_GT(server::NetworkConnectionErrorCode(), 0);
    }

    // Creates an account set and opens a session on it; returns its code.
    qint64 openAccountSet(const QString &name, const QString &password)
    {
        QString pw = password;
        EXPECT_EQ(server::ServerCreateUserDatabase3(name, pw, "13800000000", "friend"), "");
        EXPECT_EQ(server::ServerCheckDatabase(name, pw), "");
        return session().UserDatabaseCode;
    }

    server::TfrmBaseClientDataConnection &session() { return *server::frmBaseClientDataConnection(); }
    QString networkFailurePrefix() const { return server::NetworkErrorText() + "\r\n"; }

    QTemporaryDir dataDir;
    std::unique_ptr<appserver::AppServer> appServer;
    core::DataSet hintRows;
    MessageCapture messages;
};

TEST_F(AgainstAppServer, VersionAndClock)
{
    EXPECT_EQ(server::GetVersionNo(), server::ClientVersionNo);
    EXPECT_TRUE(server::ServerGetServerDateTime().isValid());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgainstAppServer, AccountSetSessionAndRecord)
{
    QString generated;   // an empty password is replaced by one the server makes up and sends back
    ASSERT_EQ(server::ServerCreateUserDatabase3("shopa", generated, "", ""), "");
    EXPECT_FALSE(generated.isEmpty());

    EXPECT_FALSE(server::ServerCheckDatabase("shopa", "wrong").isEmpty());
    EXPECT_EQ(session().UserDatabaseCode, 0);
    EXPECT_TRUE(session().sessionToken().isEmpty());

    ASSERT_EQ(server::ServerCheckDatabase("shopa", generated), "");
    EXPECT_NE(session().UserDatabaseCode, 0);
    EXPECT_FALSE(session().sessionToken().isEmpty());

    core::DataSet info;
    EXPECT_EQ(server::InterfaceGetUserDatabaseInfo(info), "");
    EXPECT_EQ(info.recordCount(), 1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgainstAppServer, InvalidNamesAreRefusedWithTheServersText)
{
    for (const QString name : {"", "1shop", "shop-a", "toolongname", "商店"}) {
        QString pw = "pw";
        const QString refusal = server::ServerCreateUserDatabase3(name, pw, "", "");
        EXPECT_FALSE(refusal.isEmpty()) << name.toStdString();
        EXPECT_FALSE(refusal.startsWith(networkFailurePrefix())) << refusal.toStdString();
    }
}

// The server answers, and refuses: the user is told so, never that the server cannot be reached.
TEST_F(AgainstAppServer, ASessionCannotReachAnotherAccountSet)
{
    const qint64 first = openAccountSet("shopa", "pa");
    const qint64 second = openAccountSet("shopb", "pb");   // the session now belongs to shopb
    ASSERT_NE(first, second);
    session().UserDatabaseCode = first;
    const QString noRight = server::CallFailureReason(server::CallFailureKind::NoRight) + "\r\n";
    const int noRightHint = server::CallFailureHint(rpc::RemoteError(rpc::errorclass::AccessDenied, {}));

    core::DataSet info;
    const QString refusal = server::InterfaceGetUserDatabaseInfo(info);   // E
    EXPECT_TRUE(refusal.startsWith(noRight)) << refusal.toStdString();
    EXPECT_FALSE(info.isActive());

    EXPECT_EQ(server::ServerInsertEmployeeModuleRight(1), noRightHint);   // C
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].title.startsWith(noRight)) << messages.shown[0].title.toStdString();

    messages.shown.clear();
    EXPECT_EQ(server::GetUnAuditOrderCount(10001), 0);   // B
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].title.startsWith(noRight)) << messages.shown[0].title.toStdString();

    messages.shown.clear();
    int useModuleNo = 0;
    QString key;
    EXPECT_EQ(server::ServerAuditOrder(10001, 1, "1", true, useModuleNo, key), noRightHint);   // D
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgainstAppServer, SystemDataOnlyWhenTheClientsCountIsLower)
{
    int editCount = -1;
    EXPECT_FALSE(server::InterfaceGetSystemDataByIndex(InterfaceHintIndex, editCount).isEmpty());
    EXPECT_GE(editCount, 0);
    const int current = editCount;
    EXPECT_TRUE(server::InterfaceGetSystemDataByIndex(InterfaceHintIndex, editCount).isEmpty());
    EXPECT_EQ(editCount, current);
    editCount = current - 1;
    EXPECT_FALSE(server::InterfaceGetSystemDataByIndex(InterfaceHintIndex, editCount).isEmpty());
    EXPECT_EQ(editCount, current);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgainstAppServer, ServerHintsAreTheClientsHints)
{
    EXPECT_EQ(server::HintNumber("NoEnoughInventory"), 2);
    EXPECT_FALSE(server::HintText(2).isEmpty());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(AgainstAppServer, ServerGoneAway)
{
    appServer->stop();
    EXPECT_THROW(server::GetVersionNo(), rpc::TransportError);                            // A
    EXPECT_EQ(server::DeleteGoodsSKU(1), server::NetworkConnectionErrorCode());          // C
    EXPECT_EQ(server::ServerGetUserDatabaseTestList(), "");                             // B
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].title, server::HintTextOfCode("NetworkConnectionError"));
    EXPECT_TRUE(messages.shown[1].title.startsWith(networkFailurePrefix()));
    QString pw;
    EXPECT_TRUE(server::ServerCreateUserDatabase3("shopc", pw, "", "").startsWith(networkFailurePrefix()));   // E
}

} // namespace

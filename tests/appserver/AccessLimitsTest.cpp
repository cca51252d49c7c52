// Who may open sessions, log in and create account sets, and how often: the session table's bounds, the
// back-off after failed logins, and the creation of account sets.
#include "TestServer.h"

#include "accounts/LoginThrottle.h"
#include "session/Sessions.h"

#include "rpc/MethodCatalogue.h"

#include <QThread>
#include <gtest/gtest.h>

using rpc::WireValue;

namespace {

QString checkError(rpc::Client &client, const QString &name, const QString &password)
{
    return client.call(QStringLiteral("ServerCheckDatabase"), {WireValue::string(name), WireValue::string(password), WireValue::int64(0)})
        .result.toString();
}

QString create(rpc::Client &client, const QString &adminPassword, const QString &name)
{
    return client.call(QStringLiteral("ServerCreateUserDatabase3"),
                       {WireValue::string(adminPassword), WireValue::string(name), WireValue::string(QStringLiteral("pw")),
                        WireValue::string({}), WireValue::string({})})
        .result.toString();
}

} // namespace

TEST(SessionTable, OneTenantsFloodNeverEvictsAnothersSession)
{
    TestServer server([](appserver::ServerSettings &s) {
        s.maxSessions = 60;
        s.sessionsPerAccountSet = 40;
        s.logCalls = false;
    });
    ASSERT_EQ(server.createAccountSet(QStringLiteral("victim"), QStringLiteral("pw")), QString());
    ASSERT_EQ(server.createAccountSet(QStringLiteral("flood"), QStringLiteral("pw")), QString());
    rpc::Client victim = server.client();
    const qint64 code = TestServer::checkAccountSet(victim, QStringLiteral("victim"), QStringLiteral("pw"));
    ASSERT_NE(code, 0);
    rpc::Client flooder = server.client();
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(checkError(flooder, QStringLiteral("flood"), QStringLiteral("pw")), QString());
    EXPECT_LE(server.server().sessionCount(), 60);
    EXPECT_GT(victim.call(QStringLiteral("InterfaceGetUserDatabaseInfo"), {WireValue::int64(code)}).result.toPacket().size(), 4);
}

TEST(SessionTable, AFullSourceOrAccountSetMakesRoomAmongItsOwn)
{
    appserver::Sessions sessions({24 * 60, 10, 6, 4});
    const QByteArray keep = sessions.open(1, QStringLiteral("a"), QStringLiteral("10.0.0.1"));
    const QByteArray employee = sessions.open(2, QStringLiteral("b"), QStringLiteral("10.0.0.2"));
    ASSERT_TRUE(sessions.bindEmployee(employee, 7, false));
    // One source floods account set b: it pushes out only its own sessions, never set a's or the employee's.
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(sessions.open(2, QStringLiteral("b"), QStringLiteral("10.0.0.9")).isEmpty());
    // Many sources flood set b: b's sessions without an employee go first.
    for (int i = 0; i < 50; ++i)
        ASSERT_FALSE(sessions.open(2, QStringLiteral("b"), QStringLiteral("10.1.0.%1").arg(i)).isEmpty());
    EXPECT_TRUE(sessions.find(keep));
    EXPECT_TRUE(sessions.find(employee));
    EXPECT_LE(sessions.count(), 10);
    // Live sessions of many sets fill the table: a new one is refused rather than evicting another's.
    for (int set = 3; sessions.count() < 10; ++set)
        sessions.open(set, QStringLiteral("s"), QStringLiteral("10.2.0.%1").arg(set));
    EXPECT_TRUE(sessions.open(99, QStringLiteral("new"), QStringLiteral("10.3.0.1")).isEmpty());
    EXPECT_TRUE(sessions.find(keep));
}

TEST(LoginBackOff, FailedLoginsLockTheSourceBeforeAnyHashIsChecked)
{
    TestServer server([](appserver::ServerSettings &s) { s.loginFailuresPerSource = 3; });
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("right")), QString());
    rpc::Client guesser = server.client();
    const QString wrong = QStringLiteral("【密码】不正确。");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(checkError(guesser, QStringLiteral("shop"), QStringLiteral("wrong%1").arg(i)), wrong);
    // Each failure past the free ones doubles the wait: 1 s, 2 s, then 4 s.
    for (int wait : {1, 2}) {
        EXPECT_EQ(checkError(guesser, QStringLiteral("shop"), QStringLiteral("wrong")), wrong);
        QThread::msleep(wait * 1000 + 100);
    }
    EXPECT_EQ(checkError(guesser, QStringLiteral("shop"), QStringLiteral("wrong")), wrong);
    // Locked now: even the right password is answered with the wait, so nothing was checked.
    const QString locked = checkError(guesser, QStringLiteral("shop"), QStringLiteral("right"));
    EXPECT_TRUE(locked.contains(QStringLiteral("秒后再试"))) << locked.toStdString();
    // Another connection from the same address waits too.
    rpc::Client other = server.client();
    EXPECT_TRUE(checkError(other, QStringLiteral("shop"), QStringLiteral("right")).contains(QStringLiteral("秒后再试")));
}

TEST(LoginBackOff, ThrottleRules)
{
    appserver::LoginThrottle throttle({2, 4, 8});
    const QString a = QStringLiteral("10.0.0.1"), b = QStringLiteral("10.0.0.2");
    // Per source: two free failures, then a doubling wait.
    throttle.failed(a, QStringLiteral("x"));
    throttle.failed(a, QStringLiteral("y"));
    EXPECT_EQ(throttle.waitSeconds(a, QStringLiteral("z")), 0);
    throttle.failed(a, QStringLiteral("z"));
    EXPECT_EQ(throttle.waitSeconds(a, QStringLiteral("other")), 1);
    throttle.failed(a, QStringLiteral("z"));
    EXPECT_EQ(throttle.waitSeconds(a, QStringLiteral("other")), 2);
    EXPECT_EQ(throttle.waitSeconds(b, QStringLiteral("other")), 0);
    // Per account set: failures from many sources lock the set for every source.
    for (int i = 0; i < 5; ++i)
        throttle.failed(QStringLiteral("10.9.0.%1").arg(i), QStringLiteral("shop"));
    EXPECT_GT(throttle.waitSeconds(b, QStringLiteral("shop")), 0);
    EXPECT_EQ(throttle.waitSeconds(b, QStringLiteral("elsewhere")), 0);
    // The wait never passes the maximum; a success clears both.
    for (int i = 0; i < 30; ++i)
        throttle.failed(a, QStringLiteral("z"));
    EXPECT_LE(throttle.waitSeconds(a, QStringLiteral("z")), 8);
    throttle.succeeded(a, QStringLiteral("z"));
    EXPECT_EQ(throttle.waitSeconds(a, QStringLiteral("z")), 0);
}

TEST(AccountSetCreation, NeedsTheAdministrationPasswordByDefault)
{
    TestServer server([](appserver::ServerSettings &s) {
        s.selfServiceAccountSets = false;
        s.adminPasswordHash = appserver::security::hashPassword(QStringLiteral("admin-secret"), appserver::security::HashCost::Minimum);
    });
    rpc::Client c = server.client();
    EXPECT_EQ(create(c, {}, QStringLiteral("shop1")), QStringLiteral("创建账套需要服务器的管理密码。"));
    EXPECT_EQ(create(c, QStringLiteral("guess"), QStringLiteral("shop1")), QStringLiteral("【管理密码】不正确。"));
    EXPECT_EQ(create(c, QStringLiteral("admin-secret"), QStringLiteral("shop1")), QString());
    EXPECT_NE(TestServer::checkAccountSet(c, QStringLiteral("shop1"), QStringLiteral("pw")), 0);
}

TEST(AccountSetCreation, SelfServiceIsLimitedPerSourceAndHour)
{
    TestServer server([](appserver::ServerSettings &s) {
        s.selfServiceAccountSets = true;
        s.selfServiceAccountSetsPerHour = 2;
        s.selfServiceAccountSetsPerHourTotal = 10;
    });
    rpc::Client c = server.client();
    EXPECT_EQ(create(c, {}, QStringLiteral("a1")), QString());
    EXPECT_EQ(create(c, {}, QStringLiteral("1bad")), QStringLiteral("【账套】要以字母开头。"));   // costs no quota
    EXPECT_EQ(create(c, {}, QStringLiteral("a2")), QString());
    EXPECT_EQ(create(c, {}, QStringLiteral("a3")), QStringLiteral("创建账套太频繁，请稍后再试。"));
    EXPECT_EQ(TestServer::checkAccountSet(c, QStringLiteral("a3"), QStringLiteral("pw")), 0);
}

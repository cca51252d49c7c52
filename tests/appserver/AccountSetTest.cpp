/*
 * Exercises the account-set RPC methods end to end against a TestServer: creating sets, opening
 * them with ServerCheckDatabase, changing passwords, name validation, test sets that need the
 * administration password, per-session access control and employee login. Each test builds its own
 * server and talks to it through rpc::Client. A successful check gives the client a session token,
 * and the token then decides which account set the Interface methods may reach. The helpers below
 * wrap the check call, reduce a remote exception to its error class for comparison, and decode a
 * wrapped result packet into a DataSet.
 */
#include "TestServer.h"

#include "rpc/MethodCatalogue.h"

#include "core/DataSet.h"
#include "core/Packet.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using rpc::WireValue;

namespace {

// Takes five parameters: administration password, name, password (a var parameter echoed in
// params[2]), contact information and one further string.
const QString Create3 = QStringLiteral("ServerCreateUserDatabase3");
const QString Check = QStringLiteral("ServerCheckDatabase");

// The third parameter is a var parameter. On success it returns the account set's code, and on
// failure it comes back as sent, so the default 42 lets a test tell the two cases apart.
rpc::CallResult check(rpc::Client &c, const QString &name, const QString &password, qint64 sentCode = 42)
{
    return c.call(Check, {WireValue::string(name), WireValue::string(password), WireValue::int64(sentCode)});
}

// Returns the server's error class, or the literal "no error" when the call returns normally.
// Exceptions other than rpc::RemoteError are not caught and fail the test.
QString errorClassOf(rpc::Client &c, const QString &method, std::vector<WireValue> params)
{
    try {
        c.call(method, std::move(params));
    } catch (const rpc::RemoteError &e) {
        return e.errorClass();
    }
    return QStringLiteral("no error");
}

// Uses EXPECT rather than ASSERT, so a bad packet records a failure but still yields a DataSet,
// possibly empty, for the caller's own checks.
std::unique_ptr<core::DataSet> unwrap(const WireValue &packet)
{
    QString error;
    const QByteArray raw = core::unwrapPacket(packet.toPacket(), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    auto ds = std::make_unique<core::DataSet>();
    EXPECT_EQ(ds->loadPacket(raw), QString());
    return ds;
}

} // namespace

TEST(AccountSets, CreateCheckAndPasswordRules)
{
    TestServer server;
    rpc::Client c = server.client();
    // The name is padded with spaces and mixed in case. The duplicate check below and the stored
    // name "shop1" show that names are trimmed and lowercased.
    const rpc::CallResult created = c.call(Create3, {WireValue::string({}), WireValue::string(QStringLiteral("  Shop1 ")),
                                                     WireValue::string(QStringLiteral("pw-1")), WireValue::string(QStringLiteral("tel")),
                                                     WireValue::string(QStringLiteral("web"))});
    EXPECT_EQ(created.result.toString(), QString());
    EXPECT_EQ(created.params[2].toString(), QStringLiteral("pw-1"));   // var sent back unchanged
    // "SHOP1" collides with "  Shop1 ", so the existence check ignores case and surrounding
    // spaces.
    EXPECT_EQ(server.createAccountSet(QStringLiteral("SHOP1"), QStringLiteral("x")), QStringLiteral("【账套】已经存在。"));

    // Wrong password: refused, and the var code comes back as it was sent.
    rpc::CallResult r = check(c, QStringLiteral("shop1"), QStringLiteral("wrong"));
    EXPECT_EQ(r.result.toString(), QStringLiteral("【密码】不正确。"));
    EXPECT_EQ(r.params[2].toInt64(), 42);
    // A refused check must not open a session.
    EXPECT_TRUE(c.sessionToken().isEmpty());
    EXPECT_EQ(check(c, QStringLiteral("nosuch"), QStringLiteral("x")).result.toString(), QStringLiteral("【账套】不存在。"));

    // Right password (name in any case): the code comes back and a session opens.
    r = check(c, QStringLiteral("Shop1"), QStringLiteral("pw-1"));
    EXPECT_EQ(r.result.toString(), QString());
    const qint64 code = r.params[2].toInt64();
    EXPECT_GT(code, 0);
    // The token is expected to be exactly 64 characters.
    EXPECT_EQ(c.sessionToken().size(), 64);

    // InterfaceGetUserDatabaseInfo takes the code returned by the check and answers with a wrapped
    // packet of a single row.
    const auto info = unwrap(c.call(QStringLiteral("InterfaceGetUserDatabaseInfo"), {WireValue::int64(code)}).result);
    ASSERT_EQ(info->recordCount(), 1);
    EXPECT_EQ(info->fieldByName(QStringLiteral("UserDatabaseName")).asString(), QStringLiteral("shop1"));
    EXPECT_EQ(info->fieldByName(QStringLiteral("UserDatabaseCode")).asLargeInt(), code);
    // The fourth creation parameter ends up in ContactInformation.
    EXPECT_EQ(info->fieldByName(QStringLiteral("ContactInformation")).asString(), QStringLiteral("tel"));
    EXPECT_TRUE(info->fieldByName(QStringLiteral("ShelfLifeEnabled")).asBoolean());

    // Changing the password: the old one stops working.
    const QString modify = QStringLiteral("InterfaceUserDatabaseModifyPassword");
    // The old password is wrong, so the change is refused.
    EXPECT_FALSE(c.call(modify, {WireValue::string(QStringLiteral("shop1")), WireValue::string(QStringLiteral("bad")), WireValue::string(QStringLiteral("n"))}).result.toBool());
    // The old password is right but the new one is empty, which is also refused.
    EXPECT_FALSE(c.call(modify, {WireValue::string(QStringLiteral("shop1")), WireValue::string(QStringLiteral("pw-1")), WireValue::string({})}).result.toBool());
    EXPECT_TRUE(c.call(modify, {WireValue::string(QStringLiteral("shop1")), WireValue::string(QStringLiteral("pw-1")), WireValue::string(QStringLiteral("pw-2"))}).result.toBool());
    EXPECT_EQ(check(c, QStringLiteral("shop1"), QStringLiteral("pw-1")).result.toString(), QStringLiteral("【密码】不正确。"));
    EXPECT_EQ(check(c, QStringLiteral("shop1"), QStringLiteral("pw-2")).result.toString(), QString());
}

TEST(AccountSets, RefuseEveryInvalidName)
{
    TestServer server;
    struct Case { const char *name; const char *error; };
    const Case cases[] = {
        {"", "【账套】不能为空。"},
        {"   ", "【账套】不能为空。"},
        {"abcdefghi", "【账套】长度不能大于 8。"},
        {"1shop", "【账套】要以字母开头。"},
        {"-shop", "【账套】要以字母开头。"},
        {"_shop", "【账套】只允许字母和数字。"},
        {"sh_op", "【账套】只允许字母和数字。"},
        {"sh op", "【账套】只允许字母和数字。"},
        {"shop.db", "【账套】只允许字母和数字。"},
        {"商店", "【账套】要以字母开头。"},
        {"ab_test", "【账套】只允许字母和数字。"},   // the test suffix needs the administration password
    };
    // The name goes into the failure message so that the failing case can be identified.
    for (const Case &c : cases)
        EXPECT_EQ(server.createAccountSet(QString::fromUtf8(c.name), QStringLiteral("pw")), QString::fromUtf8(c.error)) << c.name;
    // Exactly 8 letters is accepted, so the length limit includes 8 itself.
    EXPECT_EQ(server.createAccountSet(QStringLiteral("abcdefgh"), QStringLiteral("pw")), QString());
    // An empty name must not leave a database file with an empty base name behind.
    EXPECT_FALSE(QFile::exists(QDir(server.dataDir()).filePath(QStringLiteral("accountsets/.db"))));
}

TEST(AccountSets, TestSetsNeedTheAdministrationPasswordAndOpenWithoutOne)
{
    // The lambda is called immediately, so security is initialised before the hash is made. Using
    // the minimum cost keeps hashing in this test cheap.
    const QString adminHash = [] {
        appserver::security::initialise();
        return appserver::security::hashPassword(QStringLiteral("root-pw"), appserver::security::HashCost::Minimum);
    }();
    TestServer server([&](appserver::ServerSettings &s) { s.adminPasswordHash = adminHash; });
    rpc::Client c = server.client();
    auto create = [&](const QString &admin, const QString &name, const QString &password) {
        return c.call(QStringLiteral("ServerCreateUserDatabase"), {WireValue::string(admin), WireValue::string(name), WireValue::string(password)});
    };
    // A name ending in "_test" needs the matching administration password, and a wrong one gives
    // its own error.
    EXPECT_EQ(create(QStringLiteral("wrong"), QStringLiteral("demo_test"), {}).result.toString(), QStringLiteral("【管理密码】不正确。"));
    EXPECT_EQ(create(QStringLiteral("root-pw"), QStringLiteral("Demo_Test"), {}).result.toString(), QString());
    // "demo_test" (9 characters) passes while "toolongname_test" fails, so the 8-character limit
    // applies to the part before the suffix: "toolongname" has 11.
    EXPECT_EQ(create(QStringLiteral("root-pw"), QStringLiteral("toolongname_test"), {}).result.toString(), QStringLiteral("【账套】长度不能大于 8。"));
    // Outside test sets an empty password is replaced by a generated one, handed back in the var parameter.
    const rpc::CallResult plain = create({}, QStringLiteral("plain"), {});
    EXPECT_EQ(plain.result.toString(), QString());
    const QString generated = plain.params[2].toString();
    EXPECT_EQ(generated.size(), 12);

    // The test list shows the set created as "Demo_Test" in lower case.
    EXPECT_EQ(c.call(QStringLiteral("ServerGetUserDatabaseTestList"), {WireValue::int32(605)}).result.toString(), QStringLiteral("demo_test"));
    // A test set opens with an empty password.
    EXPECT_EQ(check(c, QStringLiteral("demo_test"), {}).result.toString(), QString());
    // An ordinary set does not accept an empty password.
    EXPECT_EQ(check(c, QStringLiteral("plain"), {}).result.toString(), QStringLiteral("【密码】不正确。"));
    EXPECT_EQ(check(c, QStringLiteral("plain"), generated).result.toString(), QString());
}

TEST(AccountSets, SessionsReachOnlyTheirOwnAccountSet)
{
    TestServer server;
    ASSERT_EQ(server.createAccountSet(QStringLiteral("first"), QStringLiteral("p1")), QString());
    ASSERT_EQ(server.createAccountSet(QStringLiteral("second"), QStringLiteral("p2")), QString());
    rpc::Client a = server.client();
    rpc::Client b = server.client();
    const qint64 codeA = TestServer::checkAccountSet(a, QStringLiteral("first"), QStringLiteral("p1"));
    const qint64 codeB = TestServer::checkAccountSet(b, QStringLiteral("second"), QStringLiteral("p2"));
    ASSERT_NE(codeA, 0);
    ASSERT_NE(codeB, 0);
    ASSERT_NE(codeA, codeB);
    const QString info = QStringLiteral("InterfaceGetUserDatabaseInfo");
    // A session may read its own account set.
    EXPECT_EQ(errorClassOf(a, info, {WireValue::int64(codeA)}), QStringLiteral("no error"));
    // A valid code of another account set is refused for this session.
    EXPECT_EQ(errorClassOf(a, info, {WireValue::int64(codeB)}), QStringLiteral("EAccessDenied"));
    // A method that writes into another account set is guarded by the session's own code first.
    const std::vector<WireValue> foreignOrderOfB{WireValue::int64(codeB), WireValue::int32(13004), WireValue::int64(1)};
    // The code checked first is the one in the first parameter, codeB, and it does not belong to
    // session a.
    EXPECT_EQ(errorClassOf(a, QStringLiteral("InterfaceSupplyChain_SaveForeignOrder"), foreignOrderOfB), QStringLiteral("EAccessDenied"));

    rpc::Client anonymous = server.client();
    // With no token at all, even a valid code is refused.
    EXPECT_EQ(errorClassOf(anonymous, info, {WireValue::int64(codeA)}), QStringLiteral("EAccessDenied"));
    // A well-formed 64-character token that the server never issued is refused too.
    anonymous.setSessionToken(QByteArray(64, 'f'));
    EXPECT_EQ(errorClassOf(anonymous, info, {WireValue::int64(codeA)}), QStringLiteral("EAccessDenied"));

    // A stolen token is only as good as its own account set.
    anonymous.setSessionToken(a.sessionToken());
    EXPECT_EQ(errorClassOf(anonymous, info, {WireValue::int64(codeB)}), QStringLiteral("EAccessDenied"));
}

TEST(AccountSets, EmployeeLoginChecksThePasswordOnTheServer)
{
    // Employees start with this password, which also serves as the secret searched for in the log
    // below.
    TestServer server([](appserver::ServerSettings &s) { s.initialEmployeePassword = QStringLiteral("Xq7-secret"); });
    ASSERT_EQ(server.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    rpc::Client c = server.client();
    const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("shop"), QStringLiteral("pw"));
    auto login = [&](qint64 employeeNo, const QString &password) {
        return c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(qint32(employeeNo)), WireValue::string(password)}).result.toString();
    };
    // Employee 1 exists but an empty password is wrong.
    EXPECT_EQ(login(1, QString()), QStringLiteral("【密码】不正确。"));
    // The password is right but employee 99 does not exist.
    EXPECT_EQ(login(99, QStringLiteral("Xq7-secret")), QStringLiteral("【员工】不存在。"));
    EXPECT_EQ(login(1, QStringLiteral("Xq7-secret")), QString());

    // Secrets never reach the log; every call has its line with the account set.
    for (const QString &line : server.logLines()) {
        EXPECT_FALSE(line.contains(QStringLiteral("Xq7-secret"))) << line.toStdString();
        EXPECT_FALSE(line.contains(c.sessionToken())) << line.toStdString();
    }
    // The three login calls above must each leave exactly one log line naming the method and the
    // account set.
    EXPECT_TRUE(server.logLines().filter(QStringLiteral("call ServerEmployeeLogin account=shop")).size() == 3);
}

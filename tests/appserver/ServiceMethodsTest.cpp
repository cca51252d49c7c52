/*
 * Checks the server's service methods over a real client connection: fixed and echoed answers, and
 * the error classes of refused, unknown and mistyped calls. It also checks that a PostgreSQL
 * address that cannot be reached makes start throw. remoteErrorOf runs a call that is expected to
 * fail and returns its rpc::RemoteError, so a test can compare the error's class and message. A
 * call that succeeds adds a test failure and yields an empty error.
 */
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using rpc::WireValue;

namespace {

rpc::RemoteError remoteErrorOf(rpc::Client &client, const QString &method, std::vector<WireValue> params)
{
    try {
        client.call(method, std::move(params));
    } catch (const rpc::RemoteError &e) {
        return e;
    }
    ADD_FAILURE() << method.toStdString() << " did not fail";
    // The empty error lets the caller's checks run on and fail instead of stopping the test.
    return rpc::RemoteError({}, {});
}

} // namespace

TEST(ServiceMethods, AnswerVersionTimeLinkAndEchoes)
{
    // The callback writes server.ini into the data folder, and the download link answer below must
    // come from that file.
    TestServer server([](appserver::ServerSettings &s) {
        QDir().mkpath(s.dataDir);
        QFile ini(QDir(s.dataDir).filePath(QStringLiteral("server.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Server]\nApplicationExeDownloadLink=https://downloads.example/yanchuan\n");
    });
    rpc::Client c = server.client();
    EXPECT_EQ(c.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
    // Both the value and the wire kind are checked, so an answer of 605 in another integer kind
    // fails.
    EXPECT_EQ(c.call(QStringLiteral("GetVersionNo"), {}).result.kind(), rpc::WireKind::Int32);
    const QDateTime serverTime = c.call(QStringLiteral("ServerGetServerDateTime"), {}).result.toDateTime();
    // The server clock must agree with the local clock within five seconds.
    EXPECT_LT(qAbs(serverTime.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(c.call(QStringLiteral("GetApplicationExeDownloadLink"), {}).result.toString(), QStringLiteral("https://downloads.example/yanchuan"));
    EXPECT_EQ(c.call(QStringLiteral("ServerTest1"), {WireValue::string(QStringLiteral("砚川 ok"))}).result.toString(), QStringLiteral("砚川 ok"));
    // ServerTest2 answers its argument in upper case.
    EXPECT_EQ(c.call(QStringLiteral("ServerTest2"), {WireValue::string(QStringLiteral("abc"))}).result.toString(), QStringLiteral("ABC"));
    EXPECT_EQ(c.call(QStringLiteral("JsonTest1"), {WireValue::string(QStringLiteral("a")), WireValue::string(QStringLiteral("b"))}).result.toString(),
              QStringLiteral("{\"s1\":\"a\",\"s2\":\"b\"}"));
    const WireValue array = c.call(QStringLiteral("JsonTest2"), {WireValue::string(QStringLiteral("a")), WireValue::string(QStringLiteral("b"))}).result;
    // JsonTest2 answers a JSON array of its two arguments, in order.
    EXPECT_EQ(array.toJson().toArray(), (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ServiceMethods, RefusesUnknownRefusedAndMistypedCalls)
{
    TestServer server;
    rpc::Client c = server.client();
    auto e = remoteErrorOf(c, QStringLiteral("AccessQuerySql"), {WireValue::string({}), WireValue::string({})});
    EXPECT_EQ(e.errorClass(), QStringLiteral("EAccessDenied"));
    EXPECT_EQ(e.message(), QStringLiteral("AccessQuerySql is refused: this server runs no SQL, table writes or functions named by a client"));

    e = remoteErrorOf(c, QStringLiteral("NoSuchMethod"), {});
    EXPECT_EQ(e.errorClass(), QStringLiteral("EUnknownMethod"));
    // A missing parameter and a parameter of the wrong type both give EBadRequest.
    e = remoteErrorOf(c, QStringLiteral("ServerTest1"), {});
    EXPECT_EQ(e.errorClass(), QStringLiteral("EBadRequest"));
    e = remoteErrorOf(c, QStringLiteral("ServerTest1"), {WireValue::int32(1)});
    EXPECT_EQ(e.errorClass(), QStringLiteral("EBadRequest"));
    // The connection survives error answers.
    EXPECT_EQ(c.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);

    // None of these methods may appear among the ones the server reports as unimplemented.
    const QStringList missing = server.server().unimplementedMethods();
    EXPECT_FALSE(missing.contains(QStringLiteral("InterfaceGetPaymentInfo")));
    EXPECT_FALSE(missing.contains(QStringLiteral("InterfaceSupplyChain_SaveForeignOrder")));
    EXPECT_FALSE(missing.contains(QStringLiteral("InterfaceMrpCalculate")));
    EXPECT_FALSE(missing.contains(QStringLiteral("ServerCheckDatabase")));
}

TEST(ServiceMethods, AnUnreachablePostgreSqlServerStopsTheStart)
{
    appserver::ServerSettings settings;
    QTemporaryDir dir;
    settings.dataDir = dir.path();
    settings.seedDir = TestServer::fixtureSeedDir();
    settings.port = 0;
    // connect_timeout=3 keeps the failed connection attempt short.
    settings.databaseUrl = QStringLiteral("postgresql://localhost:1/yanchuan?connect_timeout=3");
    appserver::AppServer server(settings);
    try {
        server.start();
        // Reached only if start returns normally.
        FAIL() << "started on PostgreSQL";
    } catch (const std::exception &e) {
        EXPECT_NE(std::string(e.what()).find("cannot connect to PostgreSQL database"), std::string::npos) << e.what();
    }
}

// TLS: the server serves it with a certificate, clients verify the server against a pinned certificate or a
// CA, and plain TCP is for loopback addresses unless a setting allows more.
#include "TestServer.h"

#include "rpc/Tls.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Paths to the PEM certificate and key files written by makeCertificate.
struct Certificate {
    QString certificate;
    QString key;
};

// A self-signed certificate for 127.0.0.1 and localhost, made as docs/operations.md tells.
Certificate makeCertificate(const QTemporaryDir &dir, const QString &name)
{
    // Both files go into the given temporary folder and are named after name.
    Certificate c{dir.filePath(name + QStringLiteral(".crt")), dir.filePath(name + QStringLiteral(".key"))};
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=yanchuan test"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
                   QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.certificate});
    // This needs openssl on the path; a run longer than 30 seconds or a non-zero exit throws, with
    // openssl's error output.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        throw std::runtime_error("openssl could not make a certificate: " + openssl.readAllStandardError().toStdString());
    return c;
}

rpc::Client tlsClient(const TestServer &server, const QString &host, const QString &caFile)
{
    // The client verifies the server against caFile; passing the server's own self-signed
    // certificate works as a pin.
    rpc::ClientOptions options{2000, 10000, rpc::DefaultMaxFrameBytes, rpc::TlsContext::forClient(caFile)};
    rpc::Client c(options);
    c.connect(host, server.port());
    return c;
}

class Tls : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Members are initialised in declaration order, so the folder and both certificates exist
    // before the server starts with the served pair.
    Certificate served = makeCertificate(dir, QStringLiteral("server"));
    // A second self-signed certificate that the server never uses, so a client that checks against
    // it must refuse the server.
    Certificate stranger = makeCertificate(dir, QStringLiteral("stranger"));
    TestServer server{[this](appserver::ServerSettings &s) {
        s.certificateFile = served.certificate;
        s.keyFile = served.key;
    }};
};

} // namespace

TEST_F(Tls, AClientThatTrustsTheCertificateIsServed)
{
    // Both names are listed in the certificate's subjectAltName, so either host must verify.
    for (const QString &host : {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")}) {
        SCOPED_TRACE(host.toStdString());
        rpc::Client c = tlsClient(server, host, served.certificate);
        EXPECT_EQ(c.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
        // Large answers and several calls in a row on one connection.
        const QString text(300000, QLatin1Char('z'));
        EXPECT_EQ(c.call(QStringLiteral("ServerTest2"), {rpc::WireValue::string(QStringLiteral("abc"))}).result.toString(), QStringLiteral("ABC"));
        EXPECT_EQ(c.call(QStringLiteral("ServerTest1"), {rpc::WireValue::string(text.left(20000))}).result.toString(), text.left(20000));
    }
    // Exactly one log line mentions TLS even though two connections were made.
    EXPECT_TRUE(server.logLines().filter(QStringLiteral("(TLS)")).size() == 1);
}

TEST_F(Tls, AServerThatCannotProveItselfIsRefused)
{
    try {
        // Verifying against the stranger certificate must fail with a TransportError saying the
        // server is not trusted.
        rpc::Client c = tlsClient(server, QStringLiteral("127.0.0.1"), stranger.certificate);
        c.call(QStringLiteral("GetVersionNo"), {});
        ADD_FAILURE() << "a certificate the client does not trust was accepted";
    } catch (const rpc::TransportError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String("not trusted"))) << e.message().toStdString();
    }
    // A plain client gets no answer from a TLS server, and the server goes on serving.
    rpc::Client plain = server.client();
    EXPECT_THROW(plain.call(QStringLiteral("GetVersionNo"), {}), rpc::Error);
    rpc::Client good = tlsClient(server, QStringLiteral("127.0.0.1"), served.certificate);
    EXPECT_EQ(good.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
}

TEST(TransportSettings, PlainTcpOnlyOnLoopbackUnlessAllowed)
{
    // starts is the expected outcome of transportError(): an empty text means the settings would
    // start.
    struct Case { const char *address; bool allowPlain; bool certificate; bool starts; };
    // Loopback names start without TLS; the wildcard and other addresses start only with
    // allowPlainTcp or with a certificate and key.
    const Case cases[] = {
        {"127.0.0.1", false, false, true},
        {"::1", false, false, true},
        {"localhost", false, false, true},
        {"0.0.0.0", false, false, false},
        {"192.0.2.10", false, false, false},
        {"0.0.0.0", true, false, true},
        {"0.0.0.0", false, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address);
        appserver::ServerSettings s;
        s.listenAddress = QLatin1String(c.address);
        s.allowPlainTcp = c.allowPlain;
        if (c.certificate)
            s.certificateFile = s.keyFile = QStringLiteral("set");
        EXPECT_EQ(s.transportError().isEmpty(), c.starts) << s.transportError().toStdString();
    }
    // A certificate file without a key file is reported as an error.
    appserver::ServerSettings halfPair;
    halfPair.certificateFile = QStringLiteral("server.crt");
    EXPECT_FALSE(halfPair.transportError().isEmpty());
}

/*
 * These tests send malformed, truncated and excess traffic to a live server and check that only
 * the offending connection is harmed. A raw socket writes arbitrary bytes, and answerThenClose
 * reads at most one reply frame and then requires the connection to be closed. After each case,
 * expectServing opens a fresh client to show the server still answers. Further tests cover the
 * connection cap and how it frees up after a disconnect, a client that reconnects after an idle
 * drop, and eight threads calling at once.
 */
#include "TestServer.h"

#include "rpc/Frame.h"
#include "rpc/FrameIo.h"

#include <QThread>
#include <sys/socket.h>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using rpc::WireValue;

namespace {

rpc::Socket rawConnection(const TestServer &server)
{
    // This is a bare socket with no client handshake, so the test controls every byte sent.
    return rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), server.port(), 2000);
}

// What the server sends back before it closes: the error class, or "" when it closes silently.
QString answerThenClose(rpc::Socket &socket)
{
    QString errorClass;
    try {
        // When the server closes without sending a frame, no frame comes back, and errorClass
        // stays empty.
        if (auto frame = rpc::readFrame(socket, rpc::DefaultMaxFrameBytes, 5000, 5000)) {
            if (frame->header.type == rpc::FrameType::Error)
                errorClass = rpc::decodeError(frame->payload).errorClass;
            char byte;
            // After the one frame, reading one more byte must fail, which shows the server closed
            // the connection.
            EXPECT_FALSE(socket.readExact(&byte, 1, 5000)) << "the connection stayed open";
        }
    } catch (const rpc::Error &e) {
        // A failure reading the reply counts as a test failure rather than as the server's answer.
        ADD_FAILURE() << e.message().toStdString();
    }
    return errorClass;
}

void expectServing(const TestServer &server)
{
    rpc::Client c = server.client();
    // A new connection must still be answered by the server.
    EXPECT_EQ(c.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
}

} // namespace

TEST(Robustness, BadFramesCloseOnlyTheirConnection)
{
    // The short read timeout lets the server give up on the silent, truncated frame soon.
    TestServer server([](appserver::ServerSettings &s) { s.readTimeoutMs = 300; });
    rpc::Client bystander = server.client();   // keeps its connection through all of it

    struct Case { const char *what; QByteArray bytes; bool closeAfterSending; const char *errorClass; };
    const QByteArray good = rpc::encodeRequest({QStringLiteral("TServerMethodsBase.GetVersionNo"), {}, {}});
    QByteArray badPayload = rpc::encodeRequest({QStringLiteral("TServerMethodsBase.ServerTest1"), {}, {WireValue::string(QStringLiteral("x"))}});
    badPayload[badPayload.size() - 2] = char(0x7f);   // string length now runs past the end
    const Case cases[] = {
        {"garbage", QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n"), false, "EProtocol"},
        {"4 GiB announced", QByteArray("YC\x01\x01\xff\xff\xff\xff", 8), false, "EProtocol"},
        {"response frame sent by a client", rpc::encodeResponse({}), false, "EProtocol"},
        {"lengths past the end", badPayload, false, "EProtocol"},
        {"truncated, then silent", good.left(good.size() - 3), false, ""},
        {"truncated, then closed", good.left(5), true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rpc::Socket s = rawConnection(server);
        s.writeAll(c.bytes, 2000);
        if (c.closeAfterSending) {
            ::shutdown(s.fd(), SHUT_WR);
        }
        EXPECT_EQ(answerThenClose(s), QString::fromLatin1(c.errorClass));
        expectServing(server);
    }
    // The bystander's connection was opened before every bad case and must still answer.
    EXPECT_EQ(bystander.call(QStringLiteral("ServerTest1"), {WireValue::string(QStringLiteral("still here"))}).result.toString(), QStringLiteral("still here"));
    // The server must have logged at least one connection close.
    EXPECT_FALSE(server.logLines().filter(QStringLiteral("closing connection")).isEmpty());
}

TEST(Robustness, TheConnectionCapRefusesWithServerBusy)
{
    TestServer server([](appserver::ServerSettings &s) { s.maxConnections = 2; });
    rpc::Client a = server.client();
    rpc::Client b = server.client();
    // Each client makes a call, so both connections are in use before the third one arrives.
    a.call(QStringLiteral("GetVersionNo"), {});
    b.call(QStringLiteral("GetVersionNo"), {});
    rpc::Socket third = rawConnection(server);
    EXPECT_EQ(answerThenClose(third), QStringLiteral("EServerBusy"));
    b.disconnect();
    // The server notices the close on its next poll; until then it may still count the connection.
    bool served = false;
    // Up to 50 attempts with 100 ms pauses, about five seconds, for the server to notice the
    // closed connection and free its place.
    for (int attempt = 0; attempt < 50 && !served; ++attempt) {
        try {
            rpc::Client c = server.client();
            served = c.call(QStringLiteral("GetVersionNo"), {}).result.toInt32() == 605;
        } catch (const rpc::Error &) {
            QThread::msleep(100);
        }
    }
    EXPECT_TRUE(served);
}

TEST(Robustness, ClientReconnectsAfterTheServerDroppedAnIdleConnection)
{
    TestServer server([](appserver::ServerSettings &s) { s.idleTimeoutMs = 1000; });
    rpc::Client c = server.client();
    c.call(QStringLiteral("GetVersionNo"), {});
    // The client sleeps 2.5 s, well past the 1000 ms idle limit. The next call on the same client
    // object must still succeed.
    QThread::msleep(2500);
    EXPECT_EQ(c.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
}

TEST(Robustness, ConcurrentClientsAreAllServed)
{
    TestServer server;
    ASSERT_EQ(server.createAccountSet(QStringLiteral("busy"), QStringLiteral("pw")), QString());
    // 8 threads times 40 calls gives 320 successes expected. A call counts only if both the echo
    // and the info packet come back right.
    constexpr int Threads = 8;
    constexpr int Calls = 40;
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread has its own client and connection. The shared counter is atomic because
            // all threads increment it.
            rpc::Client c = server.client();
            const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("busy"), QStringLiteral("pw"));
            for (int i = 0; i < Calls; ++i) {
                const QString text = QStringLiteral("%1-%2").arg(t).arg(i);
                if (c.call(QStringLiteral("ServerTest1"), {WireValue::string(text)}).result.toString() == text
                    && c.call(QStringLiteral("InterfaceGetUserDatabaseInfo"), {WireValue::int64(code)}).result.toPacket().size() > 4)
                    ++good;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(good.load(), Threads * Calls);
}

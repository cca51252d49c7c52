// Connections that hold no worker: silent and slow senders, idle connections before a login, the cap per
// source, and the frame cap before the login. The bystander's answer time under attack is compared with its
// own answer time when the server is idle.
#include "TestServer.h"

#include "core/Packet.h"
#include "rpc/FrameIo.h"
#include "rpc/MethodCatalogue.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

using rpc::WireValue;

namespace {

// Many tries, so that a slow moment of a shared machine does not decide the comparison.
constexpr int TimedCalls = 31;
// Under attack the bystander may be this many times slower than when the server is idle.
constexpr double AllowedSlowdown = 50;

// Median answer time in microseconds of GetVersionNo on the bystander's open connection; a failed call counts
// as its time-out.
double medianAnswerUs(rpc::Client &client)
{
    std::vector<double> times;
    for (int i = 0; i < TimedCalls; ++i) {
        QElapsedTimer t;
        t.start();
        try {
            client.call(QStringLiteral("GetVersionNo"), {});
        } catch (const rpc::Error &) {
        }
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::nth_element(times.begin(), times.begin() + TimedCalls / 2, times.end());
    return std::max(times[TimedCalls / 2], 50.0);   // below 50 µs the clock's own noise decides
}

// A connection from the given loopback address (the whole 127.0.0.0/8 is this machine).
rpc::Socket connectFrom(const char *source, quint16 port)
{
    rpc::Socket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(s.fd(), reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
        || ::connect(s.fd(), reinterpret_cast<sockaddr *>(&to), sizeof to) != 0)
        throw std::runtime_error("cannot connect from the source address");
    return s;
}

// The start of a request that announces payloadBytes and sends only its header and a few bytes.
QByteArray startOfLargeRequest(quint32 payloadBytes)
{
    QByteArray bytes = rpc::encodeRequest({QStringLiteral("TServerMethodsBase.ServerTest1"), {}, {WireValue::string(QStringLiteral("x"))}});
    qToBigEndian(payloadBytes, bytes.data() + 4);
    return bytes.left(rpc::FrameHeaderSize + 5);
}

bool closedByServer(rpc::Socket &socket, int waitMs)
{
    try {
        char byte;
        while (socket.readExact(&byte, 1, waitMs)) {
        }
        return true;
    } catch (const rpc::TransportError &) {
        return false;   // still open when the wait ended
    }
}

class ConnectionLimits : public ::testing::Test {
protected:
    // Fewer workers than attackers, and a read timeout far longer than the test.
    TestServer server{[](appserver::ServerSettings &s) {
        s.workerThreads = 2;
        s.readTimeoutMs = 60000;
        s.logCalls = false;
    }};
};

} // namespace

TEST_F(ConnectionLimits, SilentAndSlowSendersHoldNoWorker)
{
    rpc::Client bystander = server.client();
    const double idle = medianAnswerUs(bystander);

    struct Attack { const char *what; QByteArray bytes; };
    const Attack attacks[] = {
        {"one byte, then silence", QByteArray("Y")},
        {"a large request sent slowly", startOfLargeRequest(60 * 1024)},
    };
    for (const Attack &attack : attacks) {
        SCOPED_TRACE(attack.what);
        std::vector<rpc::Socket> attackers;
        for (int i = 0; i < 8; ++i) {
            attackers.push_back(rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), server.port(), 2000));
            attackers.back().writeAll(attack.bytes, 2000);
        }
        QThread::msleep(300);   // every attacker's bytes have reached the server
        const double underAttack = medianAnswerUs(bystander);
        EXPECT_LT(underAttack / idle, AllowedSlowdown) << "idle " << idle << " µs, under attack " << underAttack << " µs";
    }
}

TEST_F(ConnectionLimits, TheCapPerSourceLeavesRoomForOtherSources)
{
    TestServer capped([](appserver::ServerSettings &s) {
        s.maxConnections = 24;
        s.maxConnectionsPerSource = 8;
        s.logCalls = false;
    });
    std::vector<rpc::Socket> idle;
    for (int i = 0; i < 30; ++i)
        idle.push_back(connectFrom("127.0.0.2", capped.port()));
    QThread::msleep(300);
    rpc::Client other = capped.client();   // from 127.0.0.1
    EXPECT_EQ(other.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
    // The ones over the source's cap were refused with EServerBusy and closed.
    int refused = 0;
    for (rpc::Socket &s : idle) {
        try {
            if (auto frame = rpc::readFrame(s, rpc::DefaultMaxFrameBytes, 50, 50))
                refused += rpc::decodeError(frame->payload).errorClass == QLatin1String(rpc::errorclass::ServerBusy);
        } catch (const rpc::Error &) {
        }
    }
    EXPECT_EQ(refused, 30 - 8);
}

TEST_F(ConnectionLimits, IdleConnectionsBeforeALoginAreClosedSoon)
{
    TestServer quick([](appserver::ServerSettings &s) {
        s.loginTimeoutMs = 1000;
        s.idleTimeoutMs = 600000;
    });
    rpc::Socket silent = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), quick.port(), 2000);
    rpc::Client anonymous = quick.client();
    anonymous.call(QStringLiteral("GetVersionNo"), {});
    EXPECT_TRUE(closedByServer(silent, 4000));
    // The client's connection, idle as long, is closed too; the client opens a new one by itself.
    QThread::msleep(500);
    EXPECT_EQ(anonymous.call(QStringLiteral("GetVersionNo"), {}).result.toInt32(), 605);
}

TEST_F(ConnectionLimits, LargeRequestsBeforeALoginAreRefusedUnread)
{
    rpc::Client anonymous = server.client();
    const QString large(512 * 1024, QLatin1Char('x'));
    try {
        anonymous.call(QStringLiteral("ServerTest1"), {WireValue::string(large)});
        ADD_FAILURE() << "a 1 MiB string was echoed before a login";
    } catch (const rpc::RemoteError &e) {
        EXPECT_EQ(e.errorClass(), QLatin1String(rpc::errorclass::Protocol));
    } catch (const rpc::TransportError &) {
        // refused while it was still sending
    }
    rpc::Client small = server.client();
    EXPECT_EQ(small.call(QStringLiteral("ServerTest1"), {WireValue::string(QStringLiteral("ok"))}).result.toString(), QStringLiteral("ok"));
}

TEST_F(ConnectionLimits, APacketOverItsMethodsCapIsNotUnpacked)
{
    TestServer capped([](appserver::ServerSettings &s) { s.packetLimits.insert(QStringLiteral("ServerApplyUpdates"), 1 << 20); });
    ASSERT_EQ(capped.createAccountSet(QStringLiteral("shop"), QStringLiteral("pw")), QString());
    rpc::Client c = capped.client();
    const qint64 code = TestServer::checkAccountSet(c, QStringLiteral("shop"), QStringLiteral("pw"));
    ASSERT_EQ(c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(1), WireValue::string({})})
                  .result.toString(), QString());
    try {
        c.call(QStringLiteral("ServerApplyUpdates"), {WireValue::int64(code), WireValue::int32(10001), WireValue::int32(1),
                                                      WireValue::packet(core::wrapPacket(QByteArray(2 << 20, '\0')))});
        ADD_FAILURE() << "a 2 MiB packet was taken by a method capped at 1 MiB";
    } catch (const rpc::RemoteError &e) {
        EXPECT_EQ(e.errorClass(), QLatin1String(rpc::errorclass::BadRequest));
        EXPECT_TRUE(e.message().contains(QLatin1String("more than the limit of 1048576"))) << e.message().toStdString();
    }
}

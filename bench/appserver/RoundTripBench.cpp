// GetVersionNo round trips, with a kept connection and with a new connection per call, each reported as a
// ratio ("x_echo") against a raw TCP echo round trip of the same request bytes on loopback, measured in the
// same run. The new-connection case is also compared with an echo that connects anew ("x_echo_new_conn").
// Baselines are measured once, before the first timed loop.
#include "AppServer.h"
#include "net/Log.h"

#include "rpc/Client.h"
#include "rpc/Frame.h"
#include "rpc/Socket.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <optional>
#include <thread>
#include <unistd.h>

namespace {

const QByteArray Request = rpc::encodeRequest({QStringLiteral("TServerMethodsBase.GetVersionNo"), {}, {}});

// Echoes every byte back. One connection at a time, served by the accepting thread itself, so that a new
// connection costs what the kernel charges and no thread start; the measurements below never overlap.
class EchoServer final {
public:
    EchoServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_fd, 128);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        std::thread([fd = m_fd] {
            for (;;) {
                const int c = ::accept(fd, nullptr, nullptr);
                if (c < 0)
                    return;
                const int one = 1;
                ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                char buffer[4096];
                ssize_t n;
                while ((n = ::recv(c, buffer, sizeof buffer, 0)) > 0)
                    ::send(c, buffer, size_t(n), MSG_NOSIGNAL);
                ::close(c);
            }
        }).detach();
    }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

EchoServer &echo()
{
    static EchoServer server;
    return server;
}

appserver::AppServer &server()
{
    static QTemporaryDir dir;
    static appserver::AppServer *instance = [] {
        appserver::log::setSink([](const QString &) {});
        appserver::ServerSettings settings;
        settings.dataDir = dir.filePath(QStringLiteral("data"));
        settings.seedDir = dir.filePath(QStringLiteral("seed"));
        settings.port = 0;
        settings.logCalls = false;
        auto *s = new appserver::AppServer(settings);
        s->start();
        return s;
    }();
    return *instance;
}

void echoOnce(rpc::Socket &socket)
{
    QByteArray reply(Request.size(), '\0');
    socket.writeAll(Request, 5000);
    socket.readExact(reply.data(), reply.size(), 5000);
}

// Mean nanoseconds of one echo round trip over many trips after a warm-up; measured once per kind.
double measureEcho(bool newConnection)
{
    const int trips = newConnection ? 1000 : 5000;
    std::optional<rpc::Socket> kept;
    if (!newConnection) {
        kept = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), echo().port(), 5000);
        for (int i = 0; i < 200; ++i)
            echoOnce(*kept);
    }
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < trips; ++i) {
        if (kept) {
            echoOnce(*kept);
        } else {
            rpc::Socket s = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), echo().port(), 5000);
            echoOnce(s);
        }
    }
    return double(timer.nsecsElapsed()) / trips;
}

double echoNanos(bool newConnection)
{
    static const double kept = measureEcho(false);
    static const double fresh = measureEcho(true);
    return newConnection ? fresh : kept;
}

void reportRatios(benchmark::State &state, double nanosPerCall, bool newConnection)
{
    state.counters["x_echo"] = nanosPerCall / echoNanos(false);
    if (newConnection)
        state.counters["x_echo_new_conn"] = nanosPerCall / echoNanos(true);
}

void BM_RawEcho(benchmark::State &state)
{
    rpc::Socket s = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), echo().port(), 5000);
    for (auto _ : state)
        echoOnce(s);
    state.SetItemsProcessed(state.iterations());
}

void BM_GetVersionNo_KeptConnection(benchmark::State &state)
{
    echoNanos(true);
    rpc::Client client;
    client.connect(QStringLiteral("127.0.0.1"), server().port());
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state)
        benchmark::DoNotOptimize(client.call(QStringLiteral("GetVersionNo"), {}).result.toInt32());
    reportRatios(state, double(timer.nsecsElapsed()) / double(state.iterations()), false);
    state.SetItemsProcessed(state.iterations());
}

void BM_GetVersionNo_NewConnection(benchmark::State &state)
{
    echoNanos(true);
    const quint16 port = server().port();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        rpc::Client client;
        client.connect(QStringLiteral("127.0.0.1"), port);
        benchmark::DoNotOptimize(client.call(QStringLiteral("GetVersionNo"), {}).result.toInt32());
    }
    reportRatios(state, double(timer.nsecsElapsed()) / double(state.iterations()), true);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_RawEcho)->UseRealTime();
BENCHMARK(BM_GetVersionNo_KeptConnection)->UseRealTime();
BENCHMARK(BM_GetVersionNo_NewConnection)->UseRealTime();
BENCHMARK_MAIN();

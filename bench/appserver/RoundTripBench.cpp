// GetVersionNo round trips, with a kept connection and with a new connection per call, each reported as a
// ratio against a raw TCP echo round trip of the same request bytes on loopback: "x_echo" against an echo on a
// kept connection, "x_echo_new_conn" against an echo that connects anew. Each iteration runs the call and its
// echo one after the other, so that both see the same load.
//
// Release runs on the shared 2-core machine, load average 7-16, 3 repetitions (real time; very noisy):
//   before (main at 21ccc54, echo measured once):   kept connection x_echo 2.3-12.4, new connection
//     x_echo_new_conn 1.9-9.3
//   after (client reads an answer through a buffer: poll, then one read for header and a small payload):
//     kept connection x_echo 1.4-7.4, new connection x_echo_new_conn 1.0-2.5
// The server's hand-over from its poller to a worker is unchanged: a worker keeps serving a client that
// calls again within the linger time, so a kept connection rarely pays a thread wake-up.
// Re-measured (main at 0afb37c, 3 repetitions interleaved): load 18-21 x_echo 1.11-4.91, x_echo_new_conn
//   2.50-7.12; load 15 x_echo 1.54-2.46, x_echo_new_conn 1.55-3.60. A kept connection costs per call one send
//   and one buffered read on each side (TCP_NODELAY on both), the method table is built once; strace of
//   1 200 calls beside 1 200 echoes: 6.4 sends, 8.6 reads, 6.3 polls and 2.2 futex calls per pair. Under strace
//   the echo outlasts the 2 ms linger, so the futex calls are the hand-over back to the poller; unslowed, the
//   worker keeps the connection and answers at once. Answering on the poller thread itself was left out: a
//   slow method there would hold every other connection.
#include "AppServer.h"
#include "net/Log.h"

#include "rpc/Client.h"
#include "rpc/Frame.h"
#include "rpc/Socket.h"

#include "support/Measure.h"
#include "support/RatioReporter.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using benchsupport::nanosOf;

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

void BM_RawEcho(benchmark::State &state)
{
    rpc::Socket s = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), echo().port(), 5000);
    for (auto _ : state)
        echoOnce(s);
    state.SetItemsProcessed(state.iterations());
}

// Each iteration makes one call and, untimed, one echo round trip, so that both see the same load.
void BM_GetVersionNo_KeptConnection(benchmark::State &state)
{
    rpc::Socket echoSocket = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), echo().port(), 5000);
    rpc::Client client;
    client.connect(QStringLiteral("127.0.0.1"), server().port());
    for (int i = 0; i < 200; ++i) {   // warm both up
        echoOnce(echoSocket);
        client.call(QStringLiteral("GetVersionNo"), {});
    }
    qint64 calls = 0, echoes = 0;
    for (auto _ : state) {
        calls += nanosOf([&] { benchmark::DoNotOptimize(client.call(QStringLiteral("GetVersionNo"), {}).result.toInt32()); });
        state.PauseTiming();
        echoes += nanosOf([&] { echoOnce(echoSocket); });
        state.ResumeTiming();
    }
    state.counters["x_echo"] = double(calls) / double(echoes);
    state.SetItemsProcessed(state.iterations());
}

void BM_GetVersionNo_NewConnection(benchmark::State &state)
{
    const quint16 port = server().port();
    qint64 calls = 0, echoes = 0;
    for (auto _ : state) {
        calls += nanosOf([&] {
            rpc::Client client;
            client.connect(QStringLiteral("127.0.0.1"), port);
            benchmark::DoNotOptimize(client.call(QStringLiteral("GetVersionNo"), {}).result.toInt32());
        });
        state.PauseTiming();
        echoes += nanosOf([&] {
            rpc::Socket s = rpc::Socket::connectTo(QStringLiteral("127.0.0.1"), echo().port(), 5000);
            echoOnce(s);
        });
        state.ResumeTiming();
    }
    state.counters["x_echo_new_conn"] = double(calls) / double(echoes);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_RawEcho)->UseRealTime();
BENCHMARK(BM_GetVersionNo_KeptConnection)->UseRealTime();
BENCHMARK(BM_GetVersionNo_NewConnection)->UseRealTime();

int main(int argc, char **argv)
{
    return benchsupport::runPrintingCounters(argc, argv);
}

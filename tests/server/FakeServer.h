#pragma once
// A small protocol server for the wrapper tests: answers each method with a handler the test sets, on an
// ephemeral loopback port, one thread per connection. It can be stopped to play a server that is down.
#include "rpc/Frame.h"
#include "rpc/Socket.h"

#include <QHash>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace servertest {

struct FakeCall {
    QString method;
    QByteArray sessionToken;            // as the client sent it
    std::vector<rpc::WireValue> params; // the handler changes var parameters in place
    QByteArray issueToken;              // set by a handler to hand the client a session token
};

// Returns the result; throws rpc::RemoteError to answer with an error frame.
using FakeHandler = std::function<rpc::WireValue(FakeCall &)>;

class FakeServer final {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    quint16 port() const { return m_port; }
    void on(const QString &method, FakeHandler handler);
    // Closes the listener and every connection: the server is down.
    void stop();
    // Closes the open connections but keeps listening (an idle timeout on the server side).
    void dropConnections();

    std::vector<FakeCall> calls() const;
    int connectionsAccepted() const { return m_accepted; }

private:
    void acceptLoop();
    void serve(int fd);
    QByteArray answer(const rpc::Request &request);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptThread;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_connectionThreads;
    std::vector<int> m_openFds;
    QHash<QString, FakeHandler> m_handlers;
    std::vector<FakeCall> m_calls;
};

} // namespace servertest

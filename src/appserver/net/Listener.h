#pragma once
// The server's TCP side: an acceptor/poller thread that watches idle connections and a pool of workers
// that each read one request, answer it and hand the connection back. Limits: a cap on open connections
// (the next one gets an "EServerBusy" error and is closed), a maximum frame size, read and write timeouts,
// and an idle timeout. A malformed, truncated or oversized frame closes only its own connection.
#include "rpc/Frame.h"
#include "rpc/Socket.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace appserver::net {

struct ListenerOptions {
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 605;
    int workers = 8;
    int maxConnections = 256;
    quint32 maxFrameBytes = rpc::DefaultMaxFrameBytes;
    int readTimeoutMs = 30000;
    int writeTimeoutMs = 30000;
    int idleTimeoutMs = 600000;
    int lingerMs = 2;   // a worker waits this long for a client's next call before handing the connection back
};

class Listener final {
public:
    // Returns the whole answer frame for a request; must not throw.
    using Handler = std::function<QByteArray(rpc::Request)>;

    Listener(ListenerOptions options, Handler handler);
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    // Binds and starts the threads; throws std::runtime_error when the address cannot be bound.
    void start();
    // Stops accepting, lets running calls finish, closes every connection. Safe to call twice.
    void stop();
    quint16 port() const { return m_port; }
    int openConnections() const { return m_open.load(); }

private:
    struct Connection {
        rpc::Socket socket;
        QString peer;
        qint64 idleSince = 0;
    };

    void pollLoop();
    void workerLoop();
    void serve(Connection connection);
    void acceptAll();
    bool othersIdle();   // no connection is waiting for a worker
    void close(Connection &connection);
    void wake();

    ListenerOptions m_options;
    Handler m_handler;
    rpc::Socket m_listenSocket;
    quint16 m_port = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_open{0};

    std::thread m_poller;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::deque<Connection> m_work;       // readable connections waiting for a worker
    std::vector<Connection> m_returned;  // answered connections going back to the poller
    std::vector<Connection> m_idle;      // poller's own
};

} // namespace appserver::net

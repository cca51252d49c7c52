#pragma once
// The server's TCP side: an acceptor/poller thread that owns every connection between calls and reads
// requests into memory as their bytes arrive, and a pool of workers that each answer one whole request and
// hand the connection back. A slow or silent sender therefore holds no worker, only its connection.
// Limits: a cap on open connections overall and per source address (the next one gets an "EServerBusy"
// error and is closed), a maximum frame size (smaller before the employee login), a deadline for a whole
// frame, a write timeout, a short idle timeout before the login and a longer one after it. A malformed,
// truncated, oversized or late frame closes only its own connection.
#include "FrameReader.h"

#include "rpc/Frame.h"
#include "rpc/Socket.h"
#include "rpc/Tls.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace appserver::net {

struct ListenerOptions {
    QString address = QStringLiteral("127.0.0.1");
    quint16 port = 605;
    int workers = 8;
    int maxConnections = 256;
    int maxConnectionsPerSource = 64;
    quint32 maxFrameBytes = rpc::DefaultMaxFrameBytes;
    quint32 maxFrameBytesBeforeLogin = 64 * 1024;
    int readTimeoutMs = 30000;          // a whole frame, from its first byte (plus FrameBytesPerSecond for its size)
    int writeTimeoutMs = 30000;
    int idleTimeoutMs = 600000;
    int loginTimeoutMs = 15000;         // idle time allowed before the employee login
    int lingerMs = 2;   // a worker waits this long for a client's next call before handing the connection back
    std::shared_ptr<const rpc::TlsContext> tls;   // null: plain TCP
    // True for the token of a session with an employee logged in: its requests may exceed
    // maxFrameBytesBeforeLogin. Unset: no request may.
    std::function<bool(const QByteArray &token)> isEmployeeSession;
};

// What a call knows about the connection it came on; the handler tells whether the caller is logged in.
struct CallOrigin {
    QString source;                     // the peer's address without the port
    bool loggedIn = false;              // set by the handler: the call carried an employee's session
    std::function<bool()> clientGone;   // true once the peer closed the connection
};

class Listener final {
public:
    // Returns the whole answer frame for a request; must not throw.
    using Handler = std::function<QByteArray(rpc::Request, CallOrigin &)>;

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
        QString source;
        qint64 idleSince = 0;
        bool loggedIn = false;
        Internal::FrameReader reader;
        std::optional<rpc::RawFrame> frame;   // a whole request waiting for a worker
    };

    void pollLoop();
    void workerLoop();
    void serve(Connection connection);
    void acceptAll();
    // Reads what arrived; true when the connection stays open (a whole frame may now be in connection.frame).
    bool readInput(Connection &connection, qint64 now);
    bool expired(const Connection &connection, qint64 now) const;
    bool othersIdle();   // no connection is waiting for a worker
    void refuse(Connection &connection, const char *errorClass, const QString &message);
    void close(Connection &connection);
    void uncount(const Connection &connection);   // a closed connection leaves the counts
    void wake();

    ListenerOptions m_options;
    Handler m_handler;
    rpc::Socket m_listenSocket;
    quint16 m_port = 0;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_open{0};
    Internal::FrameLimits m_frameLimits;

    std::thread m_poller;
    std::vector<std::thread> m_workers;
    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::deque<Connection> m_work;       // whole requests waiting for a worker
    std::vector<Connection> m_returned;  // answered connections going back to the poller
    std::vector<Connection> m_idle;      // poller's own
    std::mutex m_sourcesMutex;
    QHash<QString, int> m_perSource;     // open connections by source address
};

} // namespace appserver::net

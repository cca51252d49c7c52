/*
 * Serves framed requests over TCP with one poller thread and a pool of worker threads. The poller
 * accepts connections within total and per-address limits, and reads each idle connection through
 * its FrameReader within a per-turn budget. It closes connections past their deadlines and queues
 * any with a whole request in m_work. A worker runs the handler, writes the answer, may serve
 * further calls from the same client, then returns the connection through m_returned and wakes the
 * poller. m_mutex guards both queues and the stop flag, and m_sourcesMutex guards the per-address
 * counts; start must come before stop, which joins every thread.
 */
#include "Listener.h"

#include "Log.h"

#include "rpc/FrameIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace appserver::net {

namespace {

using Internal::nowMs;

// A connection reads at most this much per turn of the poller, so one fast sender cannot hold up the others.
constexpr qint64 ReadBudgetPerTurn = 1 << 20;
// A large frame gets this much more time per byte on top of the read timeout: 1 ms per KiB, about 1 MiB/s.
constexpr qint64 FrameBytesPerMs = 1024;

struct PeerName {
    QString address;   // the source
    QString port;
};

// Gives the peer's numeric host and port, or "?" for both when either lookup fails.
PeerName peerName(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return {QStringLiteral("?"), QStringLiteral("?")};
    char host[NI_MAXHOST], port[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&addr), len, host, sizeof host, port, sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {QStringLiteral("?"), QStringLiteral("?")};
    return {QString::fromLatin1(host), QString::fromLatin1(port)};
}

rpc::Socket bindListening(const QString &address, quint16 port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    // An empty address passes nullptr, which with AI_PASSIVE asks getaddrinfo for the wildcard
    // addresses.
    const int rc = ::getaddrinfo(address.isEmpty() ? nullptr : address.toUtf8().constData(), service.constData(), &hints, &list);
    if (rc != 0)
        throw std::runtime_error(QStringLiteral("cannot resolve listen address %1: %2").arg(address, QString::fromLocal8Bit(gai_strerror(rc))).toStdString());
    int lastError = 0;
    // Tries each resolved address in turn and keeps the first one that binds and listens. If none
    // does, the errno of the last failure is reported.
    for (const addrinfo *ai = list; ai; ai = ai->ai_next) {
        rpc::Socket s(::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol));
        if (!s.isOpen()) {
            lastError = errno;
            continue;
        }
        const int one = 1;
        ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(s.fd(), ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(s.fd(), 128) == 0) {
            ::freeaddrinfo(list);
            return s;
        }
        lastError = errno;
    }
    ::freeaddrinfo(list);
    // EACCES gets a hint about privileged ports, since that is the usual cause when binding a port
    // below 1024.
    throw std::runtime_error(QStringLiteral("cannot listen on %1 port %2: %3%4")
                                 .arg(address).arg(port).arg(QString::fromLocal8Bit(std::strerror(lastError)))
                                 .arg(lastError == EACCES ? QStringLiteral(" (ports below 1024 need privileges; use --port)") : QString())
                                 .toStdString());
}

// Reads back the port actually bound, which differs from the one asked for when port 0 lets the
// kernel choose.
quint16 boundPort(int fd)
{
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    if (addr.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_port);
    return ntohs(reinterpret_cast<sockaddr_in *>(&addr)->sin_port);
}

} // namespace

// maxAnonymous is capped at maxFrameBytes, so a request before the login can never be allowed more
// than one after it.
Listener::Listener(ListenerOptions options, Handler handler)
    : m_options(std::move(options)), m_handler(std::move(handler)),
      m_frameLimits{m_options.maxFrameBytes, qMin(m_options.maxFrameBytes, m_options.maxFrameBytesBeforeLogin), m_options.isEmployeeSession}
{
}

Listener::~Listener()
{
    stop();
}

void Listener::start()
{
    // The socket is bound and the port known before any thread starts; a bind failure throws with
    // no threads to stop.
    m_listenSocket = bindListening(m_options.address, m_options.port);
    m_port = boundPort(m_listenSocket.fd());
    int pipeFds[2];
    // The pipe is non-blocking, so wake() never blocks and the poller's drain loop ends once the
    // pipe is empty.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the wake-up pipe");
    m_wakeRead = pipeFds[0];
    m_wakeWrite = pipeFds[1];
    m_stopping = false;
    m_poller = std::thread(&Listener::pollLoop, this);
    // At least one worker is started even when the options ask for zero or fewer.
    for (int i = 0; i < qMax(1, m_options.workers); ++i)
        m_workers.emplace_back(&Listener::workerLoop, this);
}

void Listener::stop()
{
    // Only a started listener has a joinable poller, so stop() after stop() and a destructor of a
    // never-started listener do nothing.
    if (!m_poller.joinable())
        return;
    {
        // Under the workers' mutex, so a worker between its check and its wait cannot miss the stop.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // The pipe byte ends the poller's wait at once, and notify_all releases every waiting worker.
    wake();
    m_workReady.notify_all();
    m_poller.join();
    for (std::thread &w : m_workers)
        w.join();
    m_workers.clear();
    // Connections still queued when the threads have ended are closed here, which also takes them
    // out of the counts.
    for (Connection &c : m_work)
        close(c);
    m_work.clear();
    for (Connection &c : m_returned)
        close(c);
    m_returned.clear();
    m_listenSocket.close();
    ::close(m_wakeRead);
    ::close(m_wakeWrite);
    m_wakeRead = m_wakeWrite = -1;
}

void Listener::wake()
{
    const char b = 1;
    // The write result is ignored: if the pipe is full, a wake-up is already pending.
    [[maybe_unused]] const ssize_t n = ::write(m_wakeWrite, &b, 1);
}

void Listener::close(Connection &connection)
{
    // Closing only an open socket makes uncount run at most once per connection, however often
    // close is called.
    if (!connection.socket.isOpen())
        return;
    connection.socket.close();
    uncount(connection);
}

void Listener::uncount(const Connection &connection)
{
    // m_open is decremented, and an address's entry is removed when its count reaches zero, so the
    // map holds only addresses with open connections.
    --m_open;
    std::lock_guard lock(m_sourcesMutex);
    if (--m_perSource[connection.source] <= 0)
        m_perSource.remove(connection.source);
}

// Sends an error frame without holding up the caller for long, then closes.
void Listener::refuse(Connection &connection, const char *errorClass, const QString &message)
{
    log::warning(QStringLiteral("closing connection from %1: %2").arg(connection.peer, message));
    // A socket that is already closed was uncounted when it closed, so it returns here without
    // touching the counts again.
    if (!connection.socket.isOpen())
        return;
    try {
        // The error frame and the graceful close each get a timeout of 10 (the unit writeTimeoutMs
        // uses), so a stalled peer cannot hold the caller for long.
        connection.socket.writeAll(rpc::encodeError({QLatin1String(errorClass), message}), 10);
        connection.socket.closeGracefully(10);
    } catch (const rpc::Error &) {
        connection.socket.close();   // the peer is gone already
    }
    uncount(connection);
}

void Listener::acceptAll()
{
    for (;;) {
        // Accepts until the non-blocking listening socket reports EAGAIN, taking every pending
        // connection in one turn; EINTR just retries.
        const int fd = ::accept4(m_listenSocket.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                log::warning(QStringLiteral("accept failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        const PeerName name = peerName(fd);
        Connection c;
        c.socket = rpc::Socket(fd);
        c.peer = name.address + QLatin1Char(':') + name.port;
        c.source = name.address;
        c.idleSince = nowMs();
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        int fromSource = 0;
        {
            std::lock_guard lock(m_sourcesMutex);
            fromSource = m_perSource.value(c.source);
        }
        // The limits are checked against the counts before this connection. With
        // maxConnectionsPerSource 4 and four already open from one address, the fifth gets
        // ServerBusy.
        if (m_open.load() >= m_options.maxConnections || fromSource >= m_options.maxConnectionsPerSource) {
            // Counted as open for the refusal, so close() balances it.
            ++m_open;
            {
                std::lock_guard lock(m_sourcesMutex);
                ++m_perSource[c.source];
            }
            refuse(c, rpc::errorclass::ServerBusy, fromSource >= m_options.maxConnectionsPerSource
                       ? QStringLiteral("too many connections from this address; try again later")
                       : QStringLiteral("the server is busy; try again later"));
            continue;
        }
        ++m_open;
        {
            std::lock_guard lock(m_sourcesMutex);
            ++m_perSource[c.source];
        }
        if (m_options.tls) {
            try {
                // A failed TLS handshake closes the connection, and close() takes it back out of
                // the counts added just above.
                c.socket.startServerTls(*m_options.tls);
            } catch (const rpc::Error &e) {
                log::warning(QStringLiteral("closing connection from %1: %2").arg(c.peer, e.message()));
                close(c);
                continue;
            }
        }
        // Only the poller thread calls acceptAll, so m_idle is changed without a lock.
        m_idle.push_back(std::move(c));
    }
}

bool Listener::readInput(Connection &c, qint64 now)
{
    try {
        switch (c.reader.read(c.socket, m_frameLimits, ReadBudgetPerTurn)) {
        case Internal::FrameReader::Progress::Closed:
            close(c);
            return false;
        case Internal::FrameReader::Progress::Whole:
            c.frame = c.reader.take();
            // Anything but a request frame counts as a protocol error, so the connection is
            // refused with an error frame.
            if (c.frame->header.type != rpc::FrameType::Request)
                throw rpc::ProtocolError(QStringLiteral("a client may send only request frames"));
            break;
        case Internal::FrameReader::Progress::Partial:
            break;
        }
        // Any progress, even a partial frame, restarts the idle clock.
        c.idleSince = now;
        return true;
    } catch (const rpc::ProtocolError &e) {
        refuse(c, rpc::errorclass::Protocol, e.message());
    } catch (const rpc::TransportError &e) {
        log::warning(QStringLiteral("closing connection from %1: %2").arg(c.peer, e.message()));
        close(c);
    }
    // False means the connection is already closed or refused, so the caller must drop it without
    // using it further.
    return false;
}

bool Listener::expired(const Connection &c, qint64 now) const
{
    // A started frame has readTimeoutMs plus 1 ms per announced KiB; 10 MiB announced adds 10240
    // ms. Without a frame, the idle timeout applies after login and the shorter-lived login
    // timeout before.
    if (c.reader.started())
        return now - c.reader.startedAtMs() > m_options.readTimeoutMs + qint64(c.reader.announcedBytes()) / FrameBytesPerMs;
    return now - c.idleSince > (c.loggedIn ? m_options.idleTimeoutMs : m_options.loginTimeoutMs);
}

void Listener::pollLoop()
{
    std::vector<pollfd> fds;
    while (!m_stopping) {
        {
            std::lock_guard lock(m_mutex);
            // Connections handed back by workers start a fresh idle period from the moment the
            // poller takes them.
            for (Connection &c : m_returned) {
                c.idleSince = nowMs();
                m_idle.push_back(std::move(c));
            }
            m_returned.clear();
        }
        fds.clear();
        // Slot 0 is the wake pipe, slot 1 the listening socket, and slot i+2 the idle connection
        // i; the loop at the readable check relies on this layout.
        fds.push_back({m_wakeRead, POLLIN, 0});
        fds.push_back({m_listenSocket.fd(), POLLIN, 0});
        bool buffered = false;
        for (const Connection &c : m_idle) {
            fds.push_back({c.socket.fd(), POLLIN, 0});
            // Bytes already buffered by the socket, such as decrypted TLS data, are invisible to
            // poll, so poll then returns at once instead of waiting.
            buffered = buffered || c.socket.hasBufferedInput();
        }
        // The 250 ms ceiling makes deadlines and the stop flag be checked at least that often even
        // with no traffic.
        const int rc = ::poll(fds.data(), nfds_t(fds.size()), buffered ? 0 : 250);
        if (rc < 0 && errno != EINTR) {
            log::error(QStringLiteral("poll failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            break;
        }
        if (fds[0].revents) {
            char buffer[64];
            // Drains every wake byte, so one poll wake-up covers any number of wake() calls.
            while (::read(m_wakeRead, buffer, sizeof buffer) > 0) {
            }
        }
        // Readable connections read what arrived; a whole request goes to the workers; late ones are closed.
        const qint64 now = nowMs();
        std::vector<Connection> stillIdle;
        for (size_t i = 0; i < m_idle.size(); ++i) {
            Connection &c = m_idle[i];
            const bool readable = (rc > 0 && fds[i + 2].revents) || c.socket.hasBufferedInput();
            if (readable && !readInput(c, now))
                continue;
            // A connection with a whole request leaves the poller here and is not polled again
            // until a worker returns it.
            if (c.frame) {
                std::lock_guard lock(m_mutex);
                m_work.push_back(std::move(c));
                m_workReady.notify_one();
            } else if (expired(c, now)) {
                log::warning(QStringLiteral("closing connection from %1: %2").arg(c.peer, c.reader.started()
                    ? QStringLiteral("the request did not arrive in time") : QStringLiteral("idle")));
                close(c);
            } else {
                stillIdle.push_back(std::move(c));
            }
        }
        m_idle = std::move(stillIdle);
        // New connections are accepted after the idle loop, so they join m_idle without a slot in
        // this turn's fds and keep the indices aligned.
        if (rc > 0 && fds[1].revents)
            acceptAll();
    }
    // On stop, idle connections are closed by the poller itself; queued and returned ones are
    // closed by stop().
    for (Connection &c : m_idle)
        close(c);
    m_idle.clear();
}

// True when no connection waits for a worker; serve uses it to decide whether it may keep the
// current client.
bool Listener::othersIdle()
{
    std::lock_guard lock(m_mutex);
    return m_work.empty();
}

void Listener::workerLoop()
{
    for (;;) {
        Connection c;
        {
            std::unique_lock lock(m_mutex);
            // Once stopping, a worker returns even if work is queued; stop() closes those
            // connections after the joins.
            m_workReady.wait(lock, [this] { return m_stopping || !m_work.empty(); });
            if (m_stopping)
                return;
            c = std::move(m_work.front());
            m_work.pop_front();
        }
        // The handler runs outside the lock, so other workers and the poller are not blocked while
        // a call is served.
        serve(std::move(c));
    }
}

// True when the connection has input within the wait; used to keep serving a client that calls again at
// once, which saves the hand-over to the poller and back.
static bool readableSoon(const rpc::Socket &socket, int waitMs)
{
    // Buffered bytes count as readable at once; otherwise poll waits at most waitMs.
    if (socket.hasBufferedInput())
        return true;
    pollfd p{socket.fd(), POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0;
}

void Listener::serve(Connection c)
{
    // Caps the calls served in a row, so one busy client returns to the poller and cannot keep a
    // worker forever.
    constexpr int MaxCallsInARow = 64;
    for (int calls = 0; c.frame; ++calls) {
        rpc::RawFrame frame = std::move(*c.frame);
        c.frame.reset();
        try {
            // loggedIn starts false for each call, and the handler sets it. The callback lets the
            // handler ask whether the peer has already closed.
            CallOrigin origin{c.source, false, [&socket = c.socket] { return socket.peerClosed(); }};
            const QByteArray answer = m_handler(rpc::decodeRequest(frame.payload), origin);
            // The request is released before writing, so its payload memory is freed during a slow
            // write.
            frame = {};
            // The login state from the last call picks the idle or the login timeout in expired().
            c.loggedIn = origin.loggedIn;
            c.socket.writeAll(answer, m_options.writeTimeoutMs);
        } catch (const rpc::ProtocolError &e) {
            refuse(c, rpc::errorclass::Protocol, e.message());
            return;
        } catch (const rpc::TransportError &e) {
            log::warning(QStringLiteral("closing connection from %1: %2").arg(c.peer, e.message()));
            close(c);
            return;
        }
        // A client calling again at once is served here if its whole request is already there.
        if (calls + 1 >= MaxCallsInARow || m_stopping || !othersIdle() || !readableSoon(c.socket, m_options.lingerMs))
            break;
        // If only part of the next request arrived, c.frame stays empty, the loop ends, and the
        // poller finishes the frame from the reader's kept state.
        if (!readInput(c, nowMs()))
            return;
    }
    // The connection goes back to the poller under the lock, and the wake-up makes it poll at once
    // instead of after up to 250 ms.
    std::lock_guard lock(m_mutex);
    m_returned.push_back(std::move(c));
    wake();
}

} // namespace appserver::net

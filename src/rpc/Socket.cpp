/*
 * Wraps a POSIX stream socket with optional OpenSSL TLS on the same descriptor. readOnce and
 * writeOnce make one non-blocking attempt each and report Done, Closed, WantRead or WantWrite.
 * writeAll, readExact and readSome loop over them and wait in poll until a QDeadlineTimer built
 * from their timeout runs out. Once startServerTls or startClientTls has set m_tls, all data goes
 * through SSL_read and SSL_write. close frees the TLS object before closing the descriptor.
 */
#include "Socket.h"

#include "Tls.h"

#include <QDeadlineTimer>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace rpc {

namespace {

QString systemError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Waits for the events on fd until the deadline; false on timeout.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const qint64 left = deadline.remainingTime();
        // A forever deadline reports a negative remaining time, which becomes poll's infinite
        // wait. Otherwise the wait is clamped to 2^30 ms so it fits an int.
        const int rc = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30)));
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        // After EINTR the loop recomputes the remaining time, so interruptions do not extend the
        // deadline.
        if (errno != EINTR)
            throw TransportError(QStringLiteral("poll failed: %1").arg(systemError(errno)));
    }
}

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

int connectOne(const addrinfo *ai, const QDeadlineTimer &deadline, int &lastError)
{
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs started with exec.
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
        lastError = errno;
        return -1;
    }
    setNonBlocking(fd);
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    // A non-blocking connect usually reports EINPROGRESS. The socket becomes writable when the
    // attempt ends, and SO_ERROR then holds its outcome.
    if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0)
            return fd;
        lastError = err;
    } else {
        // EINPROGRESS here means the wait timed out, so it is reported as ETIMEDOUT. Any other
        // errno is connect's own failure.
        lastError = errno == EINPROGRESS ? ETIMEDOUT : errno;
    }
    ::close(fd);
    return -1;
}

} // namespace

Socket &Socket::operator=(Socket &&other) noexcept
{
    // Self-move does nothing. Otherwise our own resources are released first, and other is left
    // with no descriptor and no TLS, so closing it does nothing.
    if (this != &other) {
        close();
        m_fd = other.m_fd;
        m_tls = other.m_tls;
        other.m_fd = -1;
        other.m_tls = nullptr;
    }
    return *this;
}

void Socket::close()
{
    // The TLS object is freed before the descriptor is closed, and the descriptor is then closed
    // separately.
    if (m_tls) {
        SSL_free(m_tls);
        m_tls = nullptr;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void Socket::startServerTls(const TlsContext &context)
{
    m_tls = SSL_new(context.handle());
    if (!m_tls || SSL_set_fd(m_tls, m_fd) != 1)
        throw TransportError(QStringLiteral("cannot start TLS: %1").arg(tlsErrorText()));
    // No handshake happens here. In accept state, the first SSL_read or SSL_write runs it, under
    // that call's deadline.
    SSL_set_accept_state(m_tls);
}

void Socket::startClientTls(const TlsContext &context, const QString &host, int timeoutMs)
{
    // One deadline covers the whole handshake, across all its waits.
    const QDeadlineTimer deadline(timeoutMs);
    m_tls = SSL_new(context.handle());
    if (!m_tls || SSL_set_fd(m_tls, m_fd) != 1)
        throw TransportError(QStringLiteral("cannot start TLS: %1").arg(tlsErrorText()));
    const QByteArray hostBytes = host.toUtf8();
    X509_VERIFY_PARAM *verify = SSL_get0_param(m_tls);
    // The certificate must name what the client connected to: an address as an IP entry, a name as a DNS one.
    unsigned char address[sizeof(in6_addr)];
    // address is only scratch space for inet_pton, sized for the larger IPv6 form.
    if (::inet_pton(AF_INET, hostBytes.constData(), address) == 1 || ::inet_pton(AF_INET6, hostBytes.constData(), address) == 1) {
        X509_VERIFY_PARAM_set1_ip_asc(verify, hostBytes.constData());
    } else {
        X509_VERIFY_PARAM_set1_host(verify, hostBytes.constData(), 0);
        // SNI is sent only for names; addresses are never sent as a server name.
        SSL_set_tlsext_host_name(m_tls, hostBytes.constData());
    }
    for (;;) {
        // Clearing the queue makes tlsErrorText describe this attempt only.
        ERR_clear_error();
        const int rc = SSL_connect(m_tls);
        if (rc == 1)
            return;
        const int error = SSL_get_error(m_tls, rc);
        if ((error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            && waitFor(m_fd, error == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline))
            continue;
        // The certificate verdict is checked first, so a failed verification is reported as such.
        // A want-read or want-write still pending here means the deadline passed.
        const long verdict = SSL_get_verify_result(m_tls);
        const QString reason = verdict != X509_V_OK
            ? QStringLiteral("the server's certificate is not trusted: %1").arg(QString::fromLatin1(X509_verify_cert_error_string(verdict)))
            : (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) ? QStringLiteral("timed out") : tlsErrorText();
        throw TransportError(QStringLiteral("TLS with %1 failed: %2").arg(host, reason));
    }
}

Socket::Io Socket::readOnce(char *data, qint64 size, qint64 &count)
{
    count = 0;
    if (m_tls) {
        ERR_clear_error();
        // SSL_read takes an int length, hence the clamp to 2^30.
        const int n = SSL_read(m_tls, data, int(qMin<qint64>(size, 1 << 30)));
        if (n > 0) {
            count = n;
            return Io::Done;
        }
        switch (SSL_get_error(m_tls, n)) {
        case SSL_ERROR_WANT_READ: return Io::WantRead;
        case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
        case SSL_ERROR_ZERO_RETURN: return Io::Closed;
        // A syscall error with an empty OpenSSL queue and EOF, reset or broken pipe means the peer
        // dropped the connection without close_notify, which is treated as a plain close.
        case SSL_ERROR_SYSCALL:
            if (ERR_peek_error() == 0 && (n == 0 || errno == ECONNRESET || errno == EPIPE))
                return Io::Closed;
            [[fallthrough]];
        default: throw TransportError(QStringLiteral("TLS receiving failed: %1").arg(tlsErrorText()));
        }
    }
    for (;;) {
        // MSG_DONTWAIT keeps this single attempt from blocking, whatever the descriptor's mode.
        const ssize_t n = ::recv(m_fd, data, size_t(size), MSG_DONTWAIT);
        if (n > 0) {
            count = n;
            return Io::Done;
        }
        if (n == 0)
            return Io::Closed;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return Io::WantRead;
        throw TransportError(QStringLiteral("receiving failed: %1").arg(systemError(errno)));
    }
}

Socket::Io Socket::writeOnce(const char *data, qint64 size, qint64 &count)
{
    count = 0;
    if (m_tls) {
        ERR_clear_error();
        const int n = SSL_write(m_tls, data, int(qMin<qint64>(size, 1 << 30)));
        if (n > 0) {
            count = n;
            return Io::Done;
        }
        switch (SSL_get_error(m_tls, n)) {
        // TLS can need to read before it can write. The caller then waits for POLLIN.
        case SSL_ERROR_WANT_READ: return Io::WantRead;
        case SSL_ERROR_WANT_WRITE: return Io::WantWrite;
        default: throw TransportError(QStringLiteral("TLS sending failed: %1").arg(tlsErrorText()));
        }
    }
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // signal.
        const ssize_t n = ::send(m_fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            count = n;
            return Io::Done;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Io::WantWrite;
        throw TransportError(QStringLiteral("sending failed: %1").arg(systemError(errno)));
    }
}

Socket Socket::connectTo(const QString &host, quint16 port, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    // With AF_UNSPEC, both IPv4 and IPv6 addresses are returned.
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
    if (rc != 0)
        throw TransportError(QStringLiteral("cannot resolve %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(rc))));
    // This default is what gets reported if the resolver returns no address at all.
    int lastError = ECONNREFUSED;
    int fd = -1;
    // Addresses are tried in order until one connects. They all share one deadline, so a slow
    // first address leaves less time for the rest.
    for (const addrinfo *ai = list; ai && fd < 0; ai = ai->ai_next)
        fd = connectOne(ai, deadline, lastError);
    ::freeaddrinfo(list);
    if (fd < 0)
        throw TransportError(QStringLiteral("cannot connect to %1:%2: %3").arg(host).arg(port).arg(systemError(lastError)));
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return Socket(fd);
}

void Socket::writeAll(const char *data, qint64 size, int timeoutMs)
{
    // The timeout bounds the whole buffer, not each partial write.
    const QDeadlineTimer deadline(timeoutMs);
    while (size > 0) {
        qint64 n = 0;
        const Io io = writeOnce(data, size, n);
        if (io == Io::Done) {
            data += n;
            size -= n;
        } else if (!waitFor(m_fd, io == Io::WantRead ? POLLIN : POLLOUT, deadline)) {
            throw TransportError(QStringLiteral("timed out sending to the peer"));
        }
    }
}

bool Socket::readExact(char *data, qint64 size, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qint64 got = 0;
    while (got < size) {
        qint64 n = 0;
        const Io io = readOnce(data + got, size - got, n);
        if (io == Io::Done) {
            got += n;
        } else if (io == Io::Closed) {
            // A close before any byte is a clean end (false); a close after some bytes throws.
            if (got == 0)
                return false;
            throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame"));
        } else if (!waitFor(m_fd, io == Io::WantRead ? POLLIN : POLLOUT, deadline)) {
            throw TransportError(QStringLiteral("timed out waiting for the peer"));
        }
    }
    return true;
}

qint64 Socket::readSome(char *data, qint64 size, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Decrypted TLS bytes already held in OpenSSL are invisible to poll, so reading is tried
    // before any wait.
    Io io = hasBufferedInput() ? Io::Done : Io::WantRead;
    for (;;) {
        if (io != Io::Done && !waitFor(m_fd, io == Io::WantRead ? POLLIN : POLLOUT, deadline))
            throw TransportError(QStringLiteral("timed out waiting for the peer"));
        qint64 n = 0;
        io = readOnce(data, size, n);
        if (io == Io::Done)
            return n;
        // A result of 0 always means the peer closed; a successful read returns at least one byte.
        if (io == Io::Closed)
            return 0;
    }
}

// Never waits: -1 when nothing can be read right now, 0 on close.
qint64 Socket::readAvailable(char *data, qint64 size)
{
    qint64 n = 0;
    switch (readOnce(data, size, n)) {
    case Io::Done: return n;
    case Io::Closed: return 0;
    default: return -1;
    }
}

void Socket::closeGracefully(int drainMs)
{
    if (m_fd < 0)
        return;
    if (m_tls) {
        ERR_clear_error();
        SSL_shutdown(m_tls);   // one try: sends our close_notify if the socket takes it at once
    }
    ::shutdown(m_fd, SHUT_WR);
    const QDeadlineTimer deadline(drainMs);
    char buffer[4096];
    qint64 drained = 0;
    while (drained < (1 << 20) && !deadline.hasExpired()) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            drained += n;
            continue;
        }
        // The drain stops on EOF or a real error; EINTR and would-block fall through to the wait.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
        if (!waitFor(m_fd, POLLIN, deadline))
            break;
    }
    close();
}

bool Socket::hasBufferedInput() const
{
    // Counts only bytes OpenSSL has already decrypted; a plain socket always gives false.
    return m_tls && SSL_pending(m_tls) > 0;
}

// Checks without blocking. Buffered TLS data or nothing readable means still open. A hang-up or
// error flag means closed. Otherwise, peeking one byte tells an orderly EOF (0) from data waiting.
bool Socket::peerClosed() const
{
    if (m_fd < 0)
        return true;
    if (m_tls && SSL_pending(m_tls) > 0)
        return false;
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL))
        return true;
    char c;
    const ssize_t n = ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

} // namespace rpc

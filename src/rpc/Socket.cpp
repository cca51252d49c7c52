#include "Socket.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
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
        const int rc = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, 1 << 30)));
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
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
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
        lastError = errno;
        return -1;
    }
    setNonBlocking(fd);
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0)
        return fd;
    if (errno == EINPROGRESS && waitFor(fd, POLLOUT, deadline)) {
        int err = 0;
        socklen_t len = sizeof err;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
        if (err == 0)
            return fd;
        lastError = err;
    } else {
        lastError = errno == EINPROGRESS ? ETIMEDOUT : errno;
    }
    ::close(fd);
    return -1;
}

} // namespace

Socket &Socket::operator=(Socket &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

int Socket::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Socket::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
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
    const int rc = ::getaddrinfo(host.toUtf8().constData(), service.constData(), &hints, &list);
    if (rc != 0)
        throw TransportError(QStringLiteral("cannot resolve %1: %2").arg(host, QString::fromLocal8Bit(gai_strerror(rc))));
    int lastError = ECONNREFUSED;
    int fd = -1;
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
    const QDeadlineTimer deadline(timeoutMs);
    while (size > 0) {
        const ssize_t n = ::send(m_fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(m_fd, POLLOUT, deadline))
                throw TransportError(QStringLiteral("timed out sending to the peer"));
            continue;
        }
        throw TransportError(QStringLiteral("sending failed: %1").arg(systemError(errno)));
    }
}

bool Socket::readExact(char *data, qint64 size, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::recv(m_fd, data + got, size_t(size - got), MSG_DONTWAIT);
        if (n > 0) {
            got += n;
            continue;
        }
        if (n == 0) {
            if (got == 0)
                return false;
            throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame"));
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(m_fd, POLLIN, deadline))
                throw TransportError(QStringLiteral("timed out waiting for the peer"));
            continue;
        }
        throw TransportError(QStringLiteral("receiving failed: %1").arg(systemError(errno)));
    }
    return true;
}

void Socket::closeGracefully(int drainMs)
{
    if (m_fd < 0)
        return;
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
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
        if (!waitFor(m_fd, POLLIN, deadline))
            break;
    }
    close();
}

bool Socket::peerClosed() const
{
    if (m_fd < 0)
        return true;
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

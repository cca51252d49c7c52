#pragma once
// A blocking TCP socket with deadlines, shared by the client and the server. Failures throw TransportError.
#include "Errors.h"

#include <QByteArray>
#include <QString>

namespace rpc {

class Socket final {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket &&other) noexcept : m_fd(other.release()) {}
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Resolves host (name or address) and connects within timeoutMs.
    static Socket connectTo(const QString &host, quint16 port, int timeoutMs);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    int release();
    void close();

    void writeAll(const char *data, qint64 size, int timeoutMs);
    void writeAll(const QByteArray &bytes, int timeoutMs) { writeAll(bytes.constData(), bytes.size(), timeoutMs); }
    // Reads exactly size bytes. Returns false when the peer closed the connection before the first byte;
    // throws on a timeout, an error, or a close after some bytes arrived.
    bool readExact(char *data, qint64 size, int timeoutMs);
    // Closes after the last write has a chance to arrive: stops sending, then reads and drops what the peer
    // still sends (up to a limit and a short time), so that unread input does not turn the close into a reset.
    void closeGracefully(int drainMs);
    // True when the peer has closed its side or the socket failed (checked without blocking).
    bool peerClosed() const;

private:
    int m_fd = -1;
};

} // namespace rpc

#pragma once
// A TCP socket with deadlines, shared by the client and the server, optionally carrying TLS. Failures throw
// TransportError.
#include "Errors.h"

#include <QByteArray>
#include <QString>

struct ssl_st;

namespace rpc {

class TlsContext;

class Socket final {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket &&other) noexcept : m_fd(other.m_fd), m_tls(other.m_tls) { other.m_fd = -1; other.m_tls = nullptr; }
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    // Resolves host (name or address) and connects within timeoutMs.
    static Socket connectTo(const QString &host, quint16 port, int timeoutMs);

    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    bool isTls() const { return m_tls != nullptr; }
    void close();

    // Client side: the TLS handshake within timeoutMs, verifying the server's certificate against the
    // context's authorities and against host (a name or an address). Throws TransportError on failure.
    void startClientTls(const TlsContext &context, const QString &host, int timeoutMs);
    // Server side: the handshake runs as the first reads need it (readAvailable never blocks for it).
    void startServerTls(const TlsContext &context);

    void writeAll(const char *data, qint64 size, int timeoutMs);
    void writeAll(const QByteArray &bytes, int timeoutMs) { writeAll(bytes.constData(), bytes.size(), timeoutMs); }
    // Reads exactly size bytes. Returns false when the peer closed the connection before the first byte;
    // throws on a timeout, an error, or a close after some bytes arrived.
    bool readExact(char *data, qint64 size, int timeoutMs);
    // Reads what arrives next, at most size bytes, waiting up to timeoutMs for it: the count (> 0), or 0 when the
    // peer closed the connection. Waits before it reads: made for an answer that cannot be there yet.
    qint64 readSome(char *data, qint64 size, int timeoutMs);
    // Reads what is there now, without waiting: the count (> 0), 0 when the peer closed the connection, or
    // -1 when nothing more is there yet. Throws on an error.
    qint64 readAvailable(char *data, qint64 size);
    // Input that TLS has decrypted already and poll() cannot see.
    bool hasBufferedInput() const;
    // Closes after the last write has a chance to arrive: stops sending, then reads and drops what the peer
    // still sends (up to a limit and a short time), so that unread input does not turn the close into a reset.
    void closeGracefully(int drainMs);
    // True when the peer has closed its side or the socket failed (checked without blocking).
    bool peerClosed() const;

private:
    enum class Io { Done, WantRead, WantWrite, Closed };
    // One non-blocking read or write through TLS or the plain socket; count gets the bytes moved.
    Io readOnce(char *data, qint64 size, qint64 &count);
    Io writeOnce(const char *data, qint64 size, qint64 &count);

    int m_fd = -1;
    ssl_st *m_tls = nullptr;
};

} // namespace rpc

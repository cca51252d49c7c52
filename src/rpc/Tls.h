#pragma once
// TLS for the protocol's connections (OpenSSL). The server presents a certificate and key; the client
// verifies the server against a CA file (which may be the server's own certificate: a pinned certificate)
// and the host name or address it connected to.
#include <QString>
#include <memory>

struct ssl_ctx_st;

namespace rpc {

class TlsContext final {
public:
    // Throws TransportError naming the file that cannot be used.
    static std::shared_ptr<const TlsContext> forServer(const QString &certificateFile, const QString &keyFile);
    // caFile empty: the system's certificate authorities.
    static std::shared_ptr<const TlsContext> forClient(const QString &caFile);

    ~TlsContext();
    TlsContext(const TlsContext &) = delete;
    TlsContext &operator=(const TlsContext &) = delete;

    ssl_ctx_st *handle() const { return m_ctx; }
    bool isServer() const { return m_server; }

private:
    TlsContext(ssl_ctx_st *ctx, bool server) : m_ctx(ctx), m_server(server) {}
    ssl_ctx_st *m_ctx;
    bool m_server;
};

// The latest OpenSSL error of this thread as text (and clears the queue).
QString tlsErrorText();

} // namespace rpc

#pragma once
// The blocking client of the protocol: one connection, one call at a time. The session token that the
// server hands out (after ServerCheckDatabase) is kept here and sent with every later call.
#include "Errors.h"
#include "Frame.h"
#include "FrameIo.h"
#include "Socket.h"
#include "Tls.h"
#include "WireValue.h"

#include <memory>
#include <vector>

namespace rpc {

struct ClientOptions {
    int connectTimeoutMs = 10000;
    int callTimeoutMs = 300000;                 // a whole call: sending, the server's work, the answer
    quint32 maxFrameBytes = DefaultMaxFrameBytes;
    std::shared_ptr<const TlsContext> tls;      // set: TLS, verifying the server (TlsContext::forClient)
};

struct CallResult {
    WireValue result;                           // null for methods without result
    std::vector<WireValue> params;              // as sent, with every var parameter replaced by its read-back value
};

class Client final {
public:
    Client() = default;
    explicit Client(ClientOptions options) : m_options(options) {}

    // Opens the connection; throws TransportError. The address is remembered for reconnecting.
    void connect(const QString &host, quint16 port);
    void disconnect() { m_socket.close(); }
    bool isConnected() const { return m_socket.isOpen(); }

    // Calls a method of the catalogue by name ("GetVersionNo"). Reconnects first when the server has
    // closed an idle connection. Throws RemoteError for an error answer (the connection stays usable),
    // TransportError or ProtocolError otherwise (the connection is closed).
    CallResult call(const QString &method, std::vector<WireValue> params);
    // The same with a raw command text; for tools and tests.
    CallResult callCommand(const QString &commandText, std::vector<WireValue> params);

    const QByteArray &sessionToken() const { return m_token; }
    void setSessionToken(const QByteArray &token) { m_token = token; }

    const QString &host() const { return m_host; }
    quint16 port() const { return m_port; }

private:
    void ensureConnected();
    Socket open() const;

    ClientOptions m_options;
    Socket m_socket;
    FrameInbox m_inbox;   // a call's answer usually comes with one read
    QString m_host;
    quint16 m_port = 0;
    QByteArray m_token;
};

} // namespace rpc

/*
 * Sends one request frame and reads one answer at a time over a single socket, reconnecting to the
 * remembered address when the link was lost. The session token from answers is kept and sent with
 * every later request.
 */
#include "Client.h"

#include "FrameIo.h"
#include "MethodCatalogue.h"

namespace rpc {

void Client::connect(const QString &host, quint16 port)
{
    m_host = host;
    m_port = port;
    // Bytes left from an earlier connection must not be read as an answer on the new one.
    m_inbox.clear();
    m_socket = open();
}

Socket Client::open() const
{
    Socket socket = Socket::connectTo(m_host, m_port, m_options.connectTimeoutMs);
    // The host name is also passed to TLS so that the server can be verified against it.
    if (m_options.tls)
        socket.startClientTls(*m_options.tls, m_host, m_options.connectTimeoutMs);
    return socket;
}

void Client::ensureConnected()
{
    // connect has never been called.
    if (m_host.isEmpty())
        throw TransportError(QStringLiteral("not connected to a server"));
    // Anything readable between calls means the server closed or gave up on this connection.
    if (!m_socket.isOpen() || !m_inbox.isEmpty() || m_socket.peerClosed()) {
        m_inbox.clear();
        m_socket = open();
    }
}

CallResult Client::call(const QString &method, std::vector<WireValue> params)
{
    return callCommand(QLatin1String(CommandPrefix) + method, std::move(params));
}

CallResult Client::callCommand(const QString &commandText, std::vector<WireValue> params)
{
    ensureConnected();
    Request request{commandText, m_token, std::move(params)};
    std::optional<RawFrame> frame;
    try {
        m_socket.writeAll(encodeRequest(request), m_options.callTimeoutMs);
        frame = m_inbox.read(m_socket, m_options.maxFrameBytes, m_options.callTimeoutMs, m_options.callTimeoutMs);
        if (!frame)
            throw TransportError(QStringLiteral("the server closed the connection without answering"));
    } catch (const Error &) {
        // A failed send or read leaves the stream in an unknown state; closing it makes the next
        // call reconnect through ensureConnected.
        m_socket.close();
        throw;
    }
    try {
        if (frame->header.type == FrameType::Error) {
            ErrorReply error = decodeError(frame->payload);
            // The server closes the connection after a protocol error; so do we.
            if (error.errorClass == QLatin1String(errorclass::Protocol) || error.errorClass == QLatin1String(errorclass::ServerBusy))
                m_socket.close();
            throw RemoteError(error.errorClass, error.message);
        }
        if (frame->header.type != FrameType::Response)
            throw ProtocolError(QStringLiteral("the server sent a request frame"));
        Response response = decodeResponse(frame->payload);
        // An empty token leaves the current session in place.
        if (!response.sessionToken.isEmpty())
            m_token = response.sessionToken;
        CallResult result;
        result.params = std::move(request.params);
        for (VarValue &v : response.vars) {
            // Each read-back value replaces a sent parameter by position; with 2 parameters,
            // ordinal 2 is refused.
            if (v.ordinal >= result.params.size())
                throw ProtocolError(QStringLiteral("the answer names parameter %1 of %2").arg(v.ordinal).arg(result.params.size()));
            result.params[v.ordinal] = std::move(v.value);
        }
        result.result = std::move(response.result);
        return result;
    } catch (const ProtocolError &) {
        m_socket.close();
        throw;
    }
}

} // namespace rpc

#pragma once
// Assembles one request frame from the bytes a connection has, a piece at a time, so that nobody waits for
// a slow sender. Memory grows with the bytes that really arrive, never with the announced length alone.
#include "rpc/FrameIo.h"

#include <functional>
#include <optional>

namespace appserver::net::Internal {

// How large a request may be: maxPayload for a request of an employee's session, maxAnonymous for any other.
// The session is looked up from the token at the start of the payload, before the rest is read.
struct FrameLimits {
    quint32 maxPayload = rpc::DefaultMaxFrameBytes;
    quint32 maxAnonymous = rpc::DefaultMaxFrameBytes;
    std::function<bool(const QByteArray &token)> isEmployeeSession;
};

class FrameReader final {
public:
    enum class Progress { Partial, Whole, Closed };

    // Reads at most budget bytes of what the socket has now. Throws rpc::ProtocolError for a bad header or a
    // payload over its limit, rpc::TransportError for a close in the middle of a frame.
    Progress read(rpc::Socket &socket, const FrameLimits &limits, qint64 budget);
    bool started() const { return m_headBytes > 0; }
    qint64 startedAtMs() const { return m_startedAtMs; }
    quint32 announcedBytes() const { return m_header ? m_header->payloadLength : 0; }
    // The whole frame; the reader starts over.
    rpc::RawFrame take();

private:
    char m_head[rpc::FrameHeaderSize] = {};
    int m_headBytes = 0;
    std::optional<rpc::FrameHeader> m_header;
    QByteArray m_payload;
    qint64 m_payloadBytes = 0;
    qint64 m_startedAtMs = 0;
    bool m_sizeAllowed = false;   // a payload over maxAnonymous belongs to an employee's session
};

// A monotonic clock in milliseconds, shared by the listener's deadlines.
qint64 nowMs();

} // namespace appserver::net::Internal

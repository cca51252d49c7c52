#pragma once
// Assembles one request frame from the bytes a connection has, a piece at a time, so that nobody waits for
// a slow sender. Memory grows with the bytes that really arrive, never with the announced length alone.
#include "rpc/FrameIo.h"

#include <optional>

namespace appserver::net::Internal {

class FrameReader final {
public:
    enum class Progress { Partial, Whole, Closed };

    // Reads at most budget bytes of what the socket has now. Throws rpc::ProtocolError for a bad header or a
    // payload over maxPayload, rpc::TransportError for a close in the middle of a frame.
    Progress read(rpc::Socket &socket, quint32 maxPayload, qint64 budget);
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
};

// A monotonic clock in milliseconds, shared by the listener's deadlines.
qint64 nowMs();

} // namespace appserver::net::Internal

#pragma once
// Reading and writing whole frames on a socket.
#include "Frame.h"
#include "Socket.h"

#include <optional>

namespace rpc {

struct RawFrame {
    FrameHeader header;
    QByteArray payload;
};

// Reads one frame; std::nullopt when the peer closed the connection cleanly before it. The payload buffer
// grows with the bytes that really arrive, so a large announced length costs no memory up front.
// Throws ProtocolError for a bad header or oversized frame, TransportError for timeouts and truncation.
// firstByteTimeoutMs bounds the wait for the frame to start; timeoutMs the rest of it.
std::optional<RawFrame> readFrame(Socket &socket, quint32 maxPayload, int firstByteTimeoutMs, int timeoutMs);

// Reads frames as readFrame does, through a buffer: the header and a small payload come with one read, and
// bytes past a frame wait for the next read.
class FrameInbox final {
public:
    std::optional<RawFrame> read(Socket &socket, quint32 maxPayload, int firstByteTimeoutMs, int timeoutMs);
    bool isEmpty() const { return m_buffer.isEmpty(); }
    void clear() { m_buffer.clear(); }

private:
    // Reads until the buffer holds at least size bytes; false when the peer closed before the first byte.
    bool fill(Socket &socket, qsizetype size, int firstByteTimeoutMs, int timeoutMs);
    QByteArray m_buffer;
};

} // namespace rpc

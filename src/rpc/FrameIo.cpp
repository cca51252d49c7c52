#include "FrameIo.h"

namespace rpc {

std::optional<RawFrame> readFrame(Socket &socket, quint32 maxPayload, int firstByteTimeoutMs, int timeoutMs)
{
    char head[FrameHeaderSize];
    if (!socket.readExact(head, 1, firstByteTimeoutMs))
        return std::nullopt;
    if (!socket.readExact(head + 1, FrameHeaderSize - 1, timeoutMs))
        throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame header"));
    RawFrame frame;
    frame.header = decodeHeader(head, maxPayload);
    constexpr qint64 chunk = 1 << 20;
    qint64 got = 0;
    const qint64 total = frame.header.payloadLength;
    while (got < total) {
        const qint64 n = qMin(chunk, total - got);
        frame.payload.resize(got + n);
        if (!socket.readExact(frame.payload.data() + got, n, timeoutMs))
            throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame"));
        got += n;
    }
    return frame;
}

} // namespace rpc

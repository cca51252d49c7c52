/*
 * Reads whole protocol frames from a Socket in two ways. readFrame fetches the header with exact
 * reads and then the payload. FrameInbox keeps a buffer, so one read can bring in the header, the
 * start of the payload and even bytes of the next frame, which stay buffered for the next call.
 * Both decode the header with decodeHeader and finish the payload through readRestOfPayload, so
 * the frame-size limit and the truncation errors are the same on both paths.
 */
#include "FrameIo.h"

namespace rpc {

namespace {

// Growth step of 1 MiB: a header announcing 256 MiB makes the buffer grow only as those bytes
// actually arrive.
constexpr qint64 PayloadChunk = 1 << 20;

// Reads the rest of a payload of which got bytes are there, growing the buffer with what arrives.
void readRestOfPayload(Socket &socket, QByteArray &payload, qint64 got, qint64 total, int timeoutMs)
{
    while (got < total) {
        const qint64 n = qMin(PayloadChunk, total - got);
        // The buffer is resized before each read so readExact writes into storage the QByteArray
        // owns.
        payload.resize(got + n);
        if (!socket.readExact(payload.data() + got, n, timeoutMs))
            throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame"));
        got += n;
    }
}

} // namespace

bool FrameInbox::fill(Socket &socket, qsizetype size, int firstByteTimeoutMs, int timeoutMs)
{
    constexpr qint64 ReadBytes = 16 * 1024;
    char chunk[ReadBytes];
    while (m_buffer.size() < size) {
        // The first-byte timeout applies only while nothing is buffered, that is, while waiting
        // for a new frame to begin.
        const qint64 n = socket.readSome(chunk, ReadBytes, m_buffer.isEmpty() ? firstByteTimeoutMs : timeoutMs);
        if (n == 0) {
            if (m_buffer.isEmpty())
                return false;
            throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame header"));
        }
        m_buffer.append(chunk, n);
    }
    return true;
}

std::optional<RawFrame> FrameInbox::read(Socket &socket, quint32 maxPayload, int firstByteTimeoutMs, int timeoutMs)
{
    if (!fill(socket, FrameHeaderSize, firstByteTimeoutMs, timeoutMs))
        return std::nullopt;
    RawFrame frame;
    frame.header = decodeHeader(m_buffer.constData(), maxPayload);
    const qint64 total = frame.header.payloadLength;
    // Example: the buffer holds 8 + 100 bytes and the header announces 40, so here = 40 and 60
    // bytes stay for the next frame. If it announces 5000, here = 100 and the other 4900 are read
    // straight from the socket.
    const qint64 here = qMin<qint64>(total, m_buffer.size() - FrameHeaderSize);
    frame.payload = m_buffer.mid(FrameHeaderSize, here);
    m_buffer.remove(0, FrameHeaderSize + here);
    readRestOfPayload(socket, frame.payload, here, total, timeoutMs);
    return frame;
}

std::optional<RawFrame> readFrame(Socket &socket, quint32 maxPayload, int firstByteTimeoutMs, int timeoutMs)
{
    char head[FrameHeaderSize];
    // The first byte is read alone so that it gets firstByteTimeoutMs, and so that a close before
    // it returns nullopt instead of throwing.
    if (!socket.readExact(head, 1, firstByteTimeoutMs))
        return std::nullopt;
    if (!socket.readExact(head + 1, FrameHeaderSize - 1, timeoutMs))
        throw TransportError(QStringLiteral("the peer closed the connection in the middle of a frame header"));
    RawFrame frame;
    frame.header = decodeHeader(head, maxPayload);
    readRestOfPayload(socket, frame.payload, 0, frame.header.payloadLength, timeoutMs);
    return frame;
}

} // namespace rpc

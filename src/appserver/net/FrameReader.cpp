/*
 * Builds one request frame across as many calls as its bytes need: the fixed header first, then
 * the payload, and take() hands out the frame and resets the reader. Once the header is whole it
 * is decoded, and its announced length decides whether the payload may be read past its first
 * TokenPrefixBytes. A larger payload continues only after the token found there names an employee
 * session. nowMs supplies the monotonic clock for the frame's start time.
 */
#include "FrameReader.h"

#include <QElapsedTimer>

namespace appserver::net::Internal {

qint64 nowMs()
{
    // A function-local static is initialised once in a thread-safe way, so every caller shares one
    // clock counting from its first use.
    static const QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.elapsed();
}

namespace {
// Enough of a payload to hold the command and the session token.
constexpr qint64 TokenPrefixBytes = 2048;
}

FrameReader::Progress FrameReader::read(rpc::Socket &socket, const FrameLimits &limits, qint64 budget)
{
    while (budget > 0) {
        char *into;
        qint64 room;
        if (m_headBytes < rpc::FrameHeaderSize) {
            into = m_head + m_headBytes;
            room = rpc::FrameHeaderSize - m_headBytes;
        } else {
            const qint64 total = m_header->payloadLength;
            // A frame that is already whole returns at once without reading, leaving the next
            // frame's bytes on the socket.
            if (m_payloadBytes == total)
                return Progress::Whole;
            // A request larger than an anonymous one may be is read only after its token proved a login.
            const qint64 prefix = qMin(total, TokenPrefixBytes);
            // For an oversized payload, only the first min(total, 2048) bytes are read, then the
            // token is peeked. For example, a 5 MiB payload over maxAnonymous is refused with
            // ProtocolError unless isEmployeeSession accepts that token.
            if (!m_sizeAllowed && m_payloadBytes >= prefix) {
                const std::optional<QByteArray> token = rpc::peekRequestToken(m_payload.left(prefix));
                if (!token || !limits.isEmployeeSession || !limits.isEmployeeSession(*token))
                    throw rpc::ProtocolError(QStringLiteral("frame of %1 bytes exceeds the limit of %2 bytes before the login")
                                                 .arg(total).arg(limits.maxAnonymous));
                m_sizeAllowed = true;
            }
            // Grow by doubling up to what arrived, capped by the announced length.
            if (m_payloadBytes == m_payload.size())
                m_payload.resize(qMin(total, qMax<qint64>(64 * 1024, m_payloadBytes * 2)));
            into = m_payload.data() + m_payloadBytes;
            // Until the size is allowed, reading stops at the prefix, so an unproven large frame
            // never buffers more than 2048 bytes.
            room = (m_sizeAllowed ? m_payload.size() : prefix) - m_payloadBytes;
        }
        const qint64 n = socket.readAvailable(into, qMin(room, budget));
        // A negative count means nothing more can be read now, and the turn ends as Partial with
        // the state kept.
        if (n < 0)
            return Progress::Partial;
        if (n == 0) {
            // A close before any header byte is an ordinary end of the connection; a close after
            // one is a broken frame.
            if (!started())
                return Progress::Closed;
            throw rpc::TransportError(QStringLiteral("the peer closed the connection in the middle of a frame"));
        }
        if (!started())
            m_startedAtMs = nowMs();
        budget -= n;
        if (m_headBytes < rpc::FrameHeaderSize) {
            m_headBytes += int(n);
            if (m_headBytes == rpc::FrameHeaderSize) {
                // decodeHeader checks the announced length against maxPayload, and whether the
                // length fits the anonymous limit is decided here once per frame.
                m_header = rpc::decodeHeader(m_head, limits.maxPayload);
                m_sizeAllowed = m_header->payloadLength <= limits.maxAnonymous;
            }
        } else {
            m_payloadBytes += n;
        }
    }
    // Reached when the budget is spent; the frame is whole only if a header exists and every
    // payload byte has arrived.
    return m_header && m_payloadBytes == m_header->payloadLength ? Progress::Whole : Progress::Partial;
}

rpc::RawFrame FrameReader::take()
{
    // The payload is moved out, and assigning a fresh reader clears the header, the counts and the
    // start time for the next frame.
    rpc::RawFrame frame{*m_header, std::move(m_payload)};
    *this = FrameReader();
    return frame;
}

} // namespace appserver::net::Internal

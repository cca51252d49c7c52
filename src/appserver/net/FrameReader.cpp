#include "FrameReader.h"

#include <QElapsedTimer>

namespace appserver::net::Internal {

qint64 nowMs()
{
    static const QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.elapsed();
}

FrameReader::Progress FrameReader::read(rpc::Socket &socket, quint32 maxPayload, qint64 budget)
{
    while (budget > 0) {
        char *into;
        qint64 room;
        if (m_headBytes < rpc::FrameHeaderSize) {
            into = m_head + m_headBytes;
            room = rpc::FrameHeaderSize - m_headBytes;
        } else {
            const qint64 total = m_header->payloadLength;
            if (m_payloadBytes == total)
                return Progress::Whole;
            // Grow by doubling up to what arrived, capped by the announced length.
            if (m_payloadBytes == m_payload.size())
                m_payload.resize(qMin(total, qMax<qint64>(64 * 1024, m_payloadBytes * 2)));
            into = m_payload.data() + m_payloadBytes;
            room = m_payload.size() - m_payloadBytes;
        }
        const qint64 n = socket.readAvailable(into, qMin(room, budget));
        if (n < 0)
            return Progress::Partial;
        if (n == 0) {
            if (!started())
                return Progress::Closed;
            throw rpc::TransportError(QStringLiteral("the peer closed the connection in the middle of a frame"));
        }
        if (!started())
            m_startedAtMs = nowMs();
        budget -= n;
        if (m_headBytes < rpc::FrameHeaderSize) {
            m_headBytes += int(n);
            if (m_headBytes == rpc::FrameHeaderSize)
                m_header = rpc::decodeHeader(m_head, maxPayload);
        } else {
            m_payloadBytes += n;
        }
    }
    return m_header && m_payloadBytes == m_header->payloadLength ? Progress::Whole : Progress::Partial;
}

rpc::RawFrame FrameReader::take()
{
    rpc::RawFrame frame{*m_header, std::move(m_payload)};
    *this = FrameReader();
    return frame;
}

} // namespace appserver::net::Internal

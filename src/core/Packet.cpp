#include "Packet.h"

#include <QtEndian>
#include <zlib.h>

namespace core {

namespace {
constexpr int PrefixBytes = 4;
// Deflate cannot shrink data by more than about 1032:1; an announced length beyond that is a lie.
constexpr quint64 MaxDeflateRatio = 1040;
}

QByteArray wrapPacket(const QByteArray &packet)
{
    if (packet.isEmpty())
        return QByteArray();
    if (quint64(packet.size()) > MaxUnwrappedPacketBytes)
        return QByteArray();   // cannot be announced in the prefix; never produced by a data set of sane size
    uLongf bound = compressBound(uLong(packet.size()));
    QByteArray out(PrefixBytes + qsizetype(bound), Qt::Uninitialized);
    qToLittleEndian(quint32(packet.size()), out.data());
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data() + PrefixBytes), &bound,
                             reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        return QByteArray();
    out.truncate(PrefixBytes + qsizetype(bound));
    return out;
}

QByteArray unwrapPacket(const QByteArray &wrapped, QString *error, quint32 maxBytes)
{
    auto failed = [error](const QString &message) {
        if (error)
            *error = message;
        return QByteArray();
    };
    if (error)
        error->clear();
    if (wrapped.isEmpty())
        return QByteArray();
    if (wrapped.size() < PrefixBytes)
        return failed(QStringLiteral("Invalid compressed packet: %1 bytes, shorter than its length prefix").arg(wrapped.size()));
    const quint32 length = qFromLittleEndian<quint32>(wrapped.constData());
    const qsizetype streamBytes = wrapped.size() - PrefixBytes;
    if (quint64(streamBytes) > quint64(MaxUnwrappedPacketBytes))
        return failed(QStringLiteral("Invalid compressed packet: %1 bytes, more than the limit of %2").arg(streamBytes).arg(MaxUnwrappedPacketBytes));
    const quint32 limit = qMin(maxBytes, MaxUnwrappedPacketBytes);
    if (length > limit)
        return failed(QStringLiteral("Invalid compressed packet: announces %1 bytes, more than the limit of %2").arg(length).arg(limit));
    if (quint64(length) > quint64(streamBytes) * MaxDeflateRatio + 64)
        return failed(QStringLiteral("Invalid compressed packet: %1 bytes cannot inflate to the announced %2").arg(streamBytes).arg(length));

    QByteArray out(qsizetype(length), Qt::Uninitialized);
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return failed(QStringLiteral("Cannot start decompression"));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(wrapped.constData() + PrefixBytes));
    zs.avail_in = uInt(streamBytes);
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(length);
    int rc = inflate(&zs, Z_FINISH);
    if (rc != Z_STREAM_END && zs.avail_out == 0) {
        // The announced bytes are out: the stream must end here, so one spare byte must stay unused.
        unsigned char spare;
        zs.next_out = &spare;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0) {
            inflateEnd(&zs);
            return failed(QStringLiteral("Invalid compressed packet: inflates to more than the announced %1 bytes").arg(length));
        }
    }
    const uLong produced = zs.total_out;
    const uInt leftover = zs.avail_in;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
            return failed(QStringLiteral("Invalid compressed packet: corrupted zlib stream"));
        return failed(QStringLiteral("Invalid compressed packet: truncated zlib stream"));
    }
    if (produced != length)
        return failed(QStringLiteral("Invalid compressed packet: inflates to %1 bytes, %2 announced").arg(produced).arg(length));
    if (leftover != 0)
        return failed(QStringLiteral("Invalid compressed packet: %1 bytes after the end of the zlib stream").arg(leftover));
    return out;
}

bool looksWrapped(const QByteArray &bytes)
{
    if (bytes.size() < PrefixBytes + 2)
        return false;
    const auto cmf = quint8(bytes[PrefixBytes]);
    const auto flg = quint8(bytes[PrefixBytes + 1]);
    // A zlib header: deflate method, window size at most 32 KiB, check bits valid.
    return (cmf & 0x0f) == 8 && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0 && !bytes.startsWith("YCDP");
}

} // namespace core

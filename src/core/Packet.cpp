#include "Packet.h"
#include "PacketCodec.h"

#include <QtEndian>
#include <memory>
#include <zlib.h>
#ifdef YC_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace core {

namespace {
constexpr int PrefixBytes = 4;
// Deflate cannot shrink data by more than about 1032:1; an announced length beyond that is a lie.
constexpr quint64 MaxDeflateRatio = 1040;

QByteArray deflateWithZlib(const QByteArray &packet)
{
    uLongf bound = compressBound(uLong(packet.size()));
    QByteArray out(PrefixBytes + qsizetype(bound), Qt::Uninitialized);
    const int rc = compress2(reinterpret_cast<Bytef *>(out.data() + PrefixBytes), &bound,
                             reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), Z_BEST_COMPRESSION);
    if (rc != Z_OK)
        return QByteArray();
    out.truncate(PrefixBytes + qsizetype(bound));
    return out;
}

#ifdef YC_HAVE_LIBDEFLATE
// Level 9 gives the size of zlib's best level (within 0.1 % on a 100 000-row goods packet) in two thirds of
// its time; libdeflate's own levels 10-12 squeeze little more at several times the cost (bench/appserver).
constexpr int LibdeflateWritingLevel = 9;

QByteArray deflateWithLibdeflate(const QByteArray &packet)
{
    // A compressor holds a few hundred KiB of tables: one per thread, made once.
    thread_local const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
        libdeflate_alloc_compressor(LibdeflateWritingLevel), &libdeflate_free_compressor);
    if (!compressor)
        return deflateWithZlib(packet);
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), size_t(packet.size()));
    QByteArray out(PrefixBytes + qsizetype(bound), Qt::Uninitialized);
    const size_t written = libdeflate_zlib_compress(compressor.get(), packet.constData(), size_t(packet.size()),
                                                    out.data() + PrefixBytes, bound);
    if (written == 0)
        return QByteArray();
    out.truncate(PrefixBytes + qsizetype(written));
    return out;
}

// The whole stream in one call into the announced bytes. Only a stream that declares deflate's full 32 KiB
// window and inflates to exactly the announced bytes with nothing left over is taken here: libdeflate does not
// hold a smaller window against distances, so anything else goes to zlib, which also words every error.
bool inflateWithLibdeflate(const char *stream, qsizetype streamBytes, QByteArray &out)
{
    constexpr quint8 FullWindowHeader = 0x78;   // deflate, 32 KiB window
    if (streamBytes < 2 || quint8(stream[0]) != FullWindowHeader)
        return false;
    thread_local const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)> decompressor(
        libdeflate_alloc_decompressor(), &libdeflate_free_decompressor);
    if (!decompressor)
        return false;
    size_t consumed = 0, produced = 0;
    const libdeflate_result rc = libdeflate_zlib_decompress_ex(decompressor.get(), stream, size_t(streamBytes), out.data(),
                                                               size_t(out.size()), &consumed, &produced);
    return rc == LIBDEFLATE_SUCCESS && consumed == size_t(streamBytes) && produced == size_t(out.size());
}
#endif

// Inflates exactly out.size() bytes with zlib; an error text, empty when the stream was sound.
QString inflateWithZlib(const char *stream, qsizetype streamBytes, QByteArray &out)
{
    const auto length = quint32(out.size());
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return QStringLiteral("Cannot start decompression");
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(stream));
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
            return QStringLiteral("Invalid compressed packet: inflates to more than the announced %1 bytes").arg(length);
        }
    }
    const uLong produced = zs.total_out;
    const uInt leftover = zs.avail_in;
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
            return QStringLiteral("Invalid compressed packet: corrupted zlib stream");
        return QStringLiteral("Invalid compressed packet: truncated zlib stream");
    }
    if (produced != length)
        return QStringLiteral("Invalid compressed packet: inflates to %1 bytes, %2 announced").arg(produced).arg(length);
    if (leftover != 0)
        return QStringLiteral("Invalid compressed packet: %1 bytes after the end of the zlib stream").arg(leftover);
    return QString();
}

} // namespace

namespace Internal {

bool hasCodec(PacketCodec codec)
{
#ifdef YC_HAVE_LIBDEFLATE
    Q_UNUSED(codec);
    return true;
#else
    return codec == PacketCodec::Zlib;
#endif
}

PacketCodec writingCodec()
{
    return hasCodec(PacketCodec::Libdeflate) ? PacketCodec::Libdeflate : PacketCodec::Zlib;
}

PacketCodec readingCodec()
{
    return hasCodec(PacketCodec::Libdeflate) ? PacketCodec::Libdeflate : PacketCodec::Zlib;
}

QByteArray wrapPacketWith(PacketCodec codec, const QByteArray &packet)
{
    if (packet.isEmpty())
        return QByteArray();
    if (quint64(packet.size()) > MaxUnwrappedPacketBytes)
        return QByteArray();   // cannot be announced in the prefix; never produced by a data set of sane size
#ifdef YC_HAVE_LIBDEFLATE
    QByteArray out = codec == PacketCodec::Libdeflate ? deflateWithLibdeflate(packet) : deflateWithZlib(packet);
#else
    Q_UNUSED(codec);
    QByteArray out = deflateWithZlib(packet);
#endif
    if (!out.isEmpty())
        qToLittleEndian(quint32(packet.size()), out.data());
    return out;
}

QByteArray unwrapPacketWith(PacketCodec codec, const QByteArray &wrapped, QString *error, quint32 maxBytes)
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
    const char *stream = wrapped.constData() + PrefixBytes;
#ifdef YC_HAVE_LIBDEFLATE
    if (codec == PacketCodec::Libdeflate && inflateWithLibdeflate(stream, streamBytes, out))
        return out;
#else
    Q_UNUSED(codec);
#endif
    if (const QString message = inflateWithZlib(stream, streamBytes, out); !message.isEmpty())
        return failed(message);
    return out;
}

} // namespace Internal

QByteArray wrapPacket(const QByteArray &packet)
{
    return Internal::wrapPacketWith(Internal::writingCodec(), packet);
}

QByteArray unwrapPacket(const QByteArray &wrapped, QString *error, quint32 maxBytes)
{
    return Internal::unwrapPacketWith(Internal::readingCodec(), wrapped, error, maxBytes);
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

#pragma once
// The two codecs of the wire wrapper's zlib stream. Both write a standard zlib stream at their best level and
// read each other's; wrapPacket and unwrapPacket take the faster one for each direction. Tests, fuzzers and
// benchmarks use both.
#include <QByteArray>
#include <QString>

namespace core::Internal {

enum class PacketCodec { Zlib, Libdeflate };

bool hasCodec(PacketCodec codec);
// zlib: at the best level libdeflate is several times slower on the repetitive columns of base data (codes,
// names with serial numbers) and only sometimes faster on mixed rows (bench/core).
PacketCodec writingCodec();
// libdeflate where the build has it: it inflates a whole packet in one pass, about twice as fast.
PacketCodec readingCodec();
QByteArray wrapPacketWith(PacketCodec codec, const QByteArray &packet);
QByteArray unwrapPacketWith(PacketCodec codec, const QByteArray &wrapped, QString *error, quint32 maxBytes);

} // namespace core::Internal

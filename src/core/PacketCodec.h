#pragma once
// The two codecs of the wire wrapper's zlib stream. Both write a standard zlib stream of the size of zlib's
// best level and read each other's; wrapPacket and unwrapPacket take the faster one for each direction.
// Tests, fuzzers and benchmarks use both.
#include <QByteArray>
#include <QString>

namespace core::Internal {

enum class PacketCodec { Zlib, Libdeflate };

bool hasCodec(PacketCodec codec);
// libdeflate where the build has it, at level 9: zlib's best size in about two thirds of zlib's time on a goods
// table (bench/appserver); zlib otherwise, at its best level.
PacketCodec writingCodec();
// libdeflate where the build has it: it inflates a whole packet in one pass, about twice as fast.
PacketCodec readingCodec();
QByteArray wrapPacketWith(PacketCodec codec, const QByteArray &packet);
QByteArray unwrapPacketWith(PacketCodec codec, const QByteArray &wrapped, QString *error, quint32 maxBytes);

} // namespace core::Internal

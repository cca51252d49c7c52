#pragma once
// The two codecs of the wire wrapper's zlib stream. Both write a standard zlib stream at their best level and
// read each other's; wrapPacket and unwrapPacket take the fastest one this build has (libdeflate when it is
// there). Tests and fuzzers use both.
#include <QByteArray>
#include <QString>

namespace core::Internal {

enum class PacketCodec { Zlib, Libdeflate };

bool hasCodec(PacketCodec codec);
PacketCodec fastestCodec();
QByteArray wrapPacketWith(PacketCodec codec, const QByteArray &packet);
QByteArray unwrapPacketWith(PacketCodec codec, const QByteArray &wrapped, QString *error, quint32 maxBytes);

} // namespace core::Internal

#pragma once
// The compression wrapper of data packets on the wire: 4-byte little-endian uncompressed length + zlib stream
// at the best level; an empty packet travels as an empty byte array without a prefix.
#include <QByteArray>
#include <QString>

namespace core {

inline constexpr quint32 MaxUnwrappedPacketBytes = 1u << 30;   // refuse to inflate beyond 1 GiB

QByteArray wrapPacket(const QByteArray &packet);
// Inflates exactly the announced number of bytes; error text (empty = ok) for a truncated, corrupted,
// oversized or trailing-garbage input. maxBytes caps the announced (uncompressed) length.
QByteArray unwrapPacket(const QByteArray &wrapped, QString *error, quint32 maxBytes = MaxUnwrappedPacketBytes);
// True when the bytes look like a wrapped packet rather than a raw packet or cache file.
bool looksWrapped(const QByteArray &bytes);

} // namespace core

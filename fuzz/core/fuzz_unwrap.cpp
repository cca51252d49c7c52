// The wire wrapper: any bytes unwrap or give an error, never allocate beyond the cap; what unwraps rewraps.
// Both codecs must agree on every input: the same bytes or the same error.
#include "core/Packet.h"
#include "core/PacketCodec.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QByteArray packet = core::unwrapPacket(bytes, &error);
    using core::Internal::PacketCodec;
    for (const PacketCodec codec : {PacketCodec::Zlib, PacketCodec::Libdeflate}) {
        QString codecError;
        if (core::Internal::hasCodec(codec)
            && (core::Internal::unwrapPacketWith(codec, bytes, &codecError, core::MaxUnwrappedPacketBytes) != packet || codecError != error))
            std::abort();
    }
    if (!error.isEmpty()) {
        if (!packet.isEmpty())
            std::abort();
        return 0;
    }
    QString again;
    if (core::unwrapPacket(core::wrapPacket(packet), &again) != packet || !again.isEmpty())
        std::abort();
    return 0;
}

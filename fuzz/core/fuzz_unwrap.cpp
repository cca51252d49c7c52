// The wire wrapper: any bytes unwrap or give an error, never allocate beyond the cap; what unwraps rewraps.
#include "core/Packet.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QByteArray packet = core::unwrapPacket(bytes, &error);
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

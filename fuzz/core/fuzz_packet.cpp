// Raw data packets: any bytes either load or give an error; what loads must survive encode -> decode unchanged.
#include "core/DataSet.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    core::DataSet ds;
    if (!ds.loadPacket(bytes).isEmpty())
        return 0;
    const QByteArray again = ds.toPacket();
    core::DataSet copy;
    if (!copy.loadPacket(again).isEmpty() || copy.toPacket() != again)
        std::abort();
    // Walk and edit what was loaded: the data set must stay consistent.
    for (ds.first(); !ds.eof(); ds.next()) {
        if (ds.recNo() % 3 == 0)
            ds.remove();
    }
    core::DataSet delta;
    if (!delta.loadPacket(ds.deltaPacket()).isEmpty())
        std::abort();
    return 0;
}

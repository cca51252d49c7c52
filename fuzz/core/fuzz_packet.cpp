// Raw data packets: any bytes either load or give an error; what loads must survive encode -> decode unchanged,
// and its cells (texts share storage blocks) must stay valid and unchanged after their data set is gone. The
// decoder builds cells in place, so each must already be in its column's storage form.
#include "core/DataSet.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    core::DataSet ds;
    if (!ds.loadPacket(bytes).isEmpty())
        return 0;
    for (int r = 0; r < ds.recordCount(); ++r) {
        for (int c = 0; c < ds.fieldCount(); ++c) {
            const core::Value cell = ds.valueAt(r, c);
            core::Value coerced;
            if (!core::coerceValue(ds.field(c).kind(), cell, coerced) || coerced.storage().index() != cell.storage().index())
                std::abort();
        }
    }
    const QByteArray again = ds.toPacket();
    core::DataSet copy;
    if (!copy.loadPacket(again).isEmpty() || copy.toPacket() != again)
        std::abort();
    if (!ds.isDelta() && ds.fieldCount() > 0) {
        std::vector<std::vector<core::Value>> cells;
        {
            core::DataSet loaded;
            loaded.loadPacket(again);
            for (int r = 0; r < loaded.recordCount(); ++r) {
                cells.emplace_back();
                for (int c = 0; c < loaded.fieldCount(); ++c)
                    cells.back().push_back(loaded.valueAt(r, c));
            }
        }
        core::DataSet rebuilt;
        for (int c = 0; c < ds.fieldCount(); ++c)
            rebuilt.addField(ds.field(c).def());
        rebuilt.createDataSet();
        for (const auto &row : cells)
            rebuilt.appendRowUnlogged(row);
        if (rebuilt.toPacket() != again)
            std::abort();
    }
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

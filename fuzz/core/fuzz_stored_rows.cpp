// Rows loaded from a packet are kept in a compact store until they change; rows appended one by one keep values of
// their own. Any packet that loads must give the same answers both ways: cells, an index, a filter, locate, edits
// and their delta, reverting, and copies.
#include "core/DataSet.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using core::DataSet;
using core::Value;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::unique_ptr<DataSet> appendedCopy(const DataSet &loaded)
{
    auto own = std::make_unique<DataSet>();
    for (int c = 0; c < loaded.fieldCount(); ++c)
        own->addField(loaded.field(c).def());
    own->createDataSet();
    for (int r = 0; r < loaded.recordCount(); ++r) {
        std::vector<Value> row;
        for (int c = 0; c < loaded.fieldCount(); ++c)
            row.push_back(loaded.valueAt(r, c));
        own->appendRowUnlogged(row);
    }
    return own;
}

// Equal values; a float compares by its bits, so that a NaN equals itself.
bool same(const Value &a, const Value &b)
{
    const double *x = std::get_if<double>(&a.storage());
    const double *y = std::get_if<double>(&b.storage());
    if (x && y)
        return std::memcmp(x, y, sizeof(double)) == 0;
    return a == b;
}

void checkSameView(const DataSet &a, const DataSet &b)
{
    check(a.recordCount() == b.recordCount() && a.fieldCount() == b.fieldCount());
    for (int r = 0; r < a.recordCount(); ++r) {
        check(a.statusAt(r) == b.statusAt(r));
        for (int c = 0; c < a.fieldCount(); ++c)
            check(same(a.valueAt(r, c), b.valueAt(r, c)) && same(a.oldValueAt(r, c), b.oldValueAt(r, c)));
    }
}

// The same steps on either data set; `pick` chooses the columns and rows. Returns the refusal, if any (a required
// field left empty, say), which both must give alike.
QString exercise(DataSet &ds, quint8 pick)
{
    try {
        const int key = pick % ds.fieldCount();
        const QString keyName = ds.field(key).name();
        ds.setIndexFieldNames(keyName);
        ds.setFilterText(QStringLiteral("[%1] is not null").arg(keyName));
        ds.setFiltered(pick & 0x80);
        if (ds.recordCount() > 1)
            ds.locate(keyName, {ds.valueAt(ds.recordCount() - 1, key)});
        // Each second record takes the key of the next one; edits move records within the index.
        for (int r = 0; r + 1 < ds.recordCount(); r += 2) {
            ds.setRecNo(r + 1);
            const Value next = ds.valueAt(r + 1, key);
            ds.edit();
            ds.field(key).setValue(next);
            ds.post();
        }
        if (ds.recordCount() > 2) {
            ds.setRecNo(3);
            ds.remove();
        }
    } catch (const core::DataSetError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    DataSet loaded;
    if (!loaded.loadPacket(bytes).isEmpty() || loaded.isDelta() || loaded.fieldCount() == 0)
        return 0;
    const QByteArray before = loaded.toPacket();
    const auto own = appendedCopy(loaded);
    const auto copied = loaded.clone();
    checkSameView(loaded, *own);
    checkSameView(*copied, *own);
    check(exercise(loaded, data[0]) == exercise(*own, data[0]));
    checkSameView(loaded, *own);
    check(loaded.deltaPacket() == own->deltaPacket());
    check(copied->toPacket() == before);   // the copy taken before the edits still shows what was loaded
    loaded.cancel();
    own->cancel();
    loaded.cancelUpdates();
    own->cancelUpdates();
    checkSameView(loaded, *own);
    check(loaded.toPacket() == before);
    return 0;
}

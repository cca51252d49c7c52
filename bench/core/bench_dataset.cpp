// Data set throughput on a 100 000-row table of 20 mixed columns, each measured against a baseline in the
// same run: raw zlib (best level) on the same encoded bytes, std::stable_sort and std::lower_bound on the same
// values, a hand-written loop for the filter, direct reads of the data set for its table model. The ratios are
// printed at the end (ranges with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true).
//
// Release runs on the shared 2-core machine (load average 13-16, CPU time; 3 repetitions each):
//                                   before (main at 21ccc54)        after
//   unwrap+decode vs zlib inflate   9.06-9.77x (426-464 ms)         4.42-8.08x (253-463 ms)
//   unwrap alone vs zlib inflate    -                               0.40-0.54x (libdeflate reads)
//   encode+wrap vs zlib compress    0.99-1.03x                      0.99-1.05x (zlib still writes)
//   libdeflate 12 vs zlib 9         -                               0.26-0.32x on these mixed rows; on the
//     repetitive columns of a goods table (codes, names with serial numbers) libdeflate 12 took 4.8x zlib 9's
//     time for the same size, so zlib kept writing then; libdeflate at level 9 now writes (the goods packet
//     measured in bench/appserver: zlib 9's size in two thirds of its time).
// perf, unwrap+decode loop, before: _int_malloc 32%, kernel page faults 26%, unlink_chunk 6%, readRecord 4%,
//   malloc_consolidate 2%, ~vector<Value> 1.4%, QGregorianCalendar::partsFromJulian 1.1%, zlib inflate ~10%.
// after (texts in shared blocks, libdeflate): kernel page faults 32%, _int_malloc 28%, libdeflate 8%,
//   readValue 4%, decode 2.3%, memmove 2%, readRecord 1.6%, ~vector<Value> 1.2%. What is left is one vector of
//   values per row and first touches of fresh memory: every run builds and frees a 100 000-row data set.
// perf, encode+wrap: zlib's deflate 91% before and after.
// Cells built in place (no Value temporary per cell, texts moved not copied) and dates checked by day number;
// main at 3a34ee4 before, both binaries alternated in one session (load average 7-12, CPU time, 3 reps x2):
//   unwrap+decode vs zlib inflate   7.21-8.92x (387-431 ms)         5.46-9.09x (322-368 ms)
//   callgrind, instructions of one unwrap+decode (they do not depend on the load), before: 535 M in all;
//   libdeflate inflate 149 M (28%), readRecord 128 M (24%), readValue 100 M (19%), ~vector<Value> 25 M (5%),
//   QGregorianCalendar::partsFromJulian 24 M (4.5%, the year check of every date), _int_free 12.5 M,
//   _int_malloc 11.7 M, QDate::year 8 M; decode 331 M.
//   after: 466 M in all (-13%), decode 262 M (-21%); libdeflate 149 M (32%), appendValue 97 M (21%), readRecord
//   42 M (9%), Reader::take 26 M, ~vector<Value> 25 M, _int_free 12.5 M, _int_malloc 11.7 M, isSupportedDate 5 M.
//   What remains is not instructions but memory: one vector of 20 values (640 bytes) per row and first touches of
//   fresh pages; column storage with texts as views into the packet is the next step and is not done.
// Loaded rows in one flat cell store (8-byte words for the cells that are not null, null bitmaps, texts in shared
// blocks; a cell becomes a Value when read), main at 0afb37c before, both binaries alternated in one session:
//   callgrind, one unwrap+decode: 464 M -> 334 M in all (-28%); decode without the inflate 310 M -> 180 M (-42%).
//   before: libdeflate 150 M (32%), appendValue 97 M (21%), readRecord 42 M (9%), Reader::take 26 M,
//   ~vector<Value> 25 M, emplace_back<QString> 15 M, _int_free 12.5 M, _int_malloc 11.7 M.
//   after: libdeflate 150 M (45%), readRecord 71 M (21%), readText 24 M, CellStore::newText 23 M, memcpy 12 M
//   (the cell array growing), CellStore::appendRow 9 M, nullsBefore 6 M, readDay 6 M, isSupportedDate 5 M; no
//   malloc or free per row or per cell is left.
//   CPU time, two alternations of both binaries, 3 interleaved repetitions each, load average 10-15:
//                                      before                        after
//   unwrap+decode vs zlib inflate      2.43-3.43x (127-171 ms)        0.61-0.97x (36-44 ms)
//   index on two fields vs stable_sort 1.05-1.50x                     1.00-1.40x
//   indexed locate vs lower_bound      1.87-5.46x                     3.01-6.78x (a cell is made per probe)
//   filter 10% vs a loop               0.44-0.68x                     0.53-0.60x
//   model display text vs format       1.10-1.55x                     0.82-1.21x
//   An earlier session at load 15-18 gave 5.8-7.2x (346 ms) before: the value vectors' page faults and mallocs
//   suffer most under memory pressure.
#include "core/DataSet.h"
#include "core/DataSetModel.h"
#include "core/Packet.h"
#include "core/PacketCodec.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>

using namespace core;

namespace {

constexpr int Rows = 100000;

DataSet &table()
{
    static DataSet *ds = [] {
        auto *t = new DataSet;
        const std::pair<const char *, FieldKind> columns[] = {
            {"GoodsNo", FieldKind::Integer},       {"GoodsCode", FieldKind::String},     {"GoodsName", FieldKind::WideString},
            {"CategoryNo", FieldKind::SmallInt},   {"StopFlag", FieldKind::Boolean},     {"RetailPrice", FieldKind::Currency},
            {"CostPrice", FieldKind::Currency},    {"Quantity", FieldKind::Float},       {"Weight", FieldKind::Single},
            {"Barcode", FieldKind::LargeInt},      {"ProductionDate", FieldKind::Date}, {"CreateDate", FieldKind::DateTime},
            {"ShiftTime", FieldKind::Time},        {"Remark", FieldKind::WideMemo},      {"TaxRate", FieldKind::Bcd},
            {"Level", FieldKind::ShortInt},        {"SupplierCode", FieldKind::String},  {"UnitName", FieldKind::WideString},
            {"Amount", FieldKind::Currency},       {"Discount", FieldKind::Float},
        };
        for (const auto &[name, kind] : columns)
            t->addField(QString::fromLatin1(name), kind);
        t->createDataSet();
        std::mt19937 rng(605);
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        const QString names[] = {QStringLiteral("青花瓷茶杯"), QStringLiteral("紫砂壶"), QStringLiteral("竹制茶盘"), QStringLiteral("Tea towel"),
                                 QStringLiteral("白瓷碗"), QStringLiteral("玻璃杯"), QStringLiteral("不锈钢勺"), QStringLiteral("陶土花盆")};
        const QString units[] = {QStringLiteral("只"), QStringLiteral("把"), QStringLiteral("个"), QStringLiteral("条")};
        const QDate base(2020, 1, 1);
        for (int i = 0; i < Rows; ++i) {
            const int category = pick(10);
            t->appendRowUnlogged({
                Value(i + 1), Value(QStringLiteral("G%1").arg(pick(1000000), 6, 10, QLatin1Char('0'))),
                Value(names[pick(8)] + QString::number(pick(500))), Value(category), Value(pick(10) == 0),
                Value(Currency::fromScaled(qint64(pick(10000000)))), Value(Currency::fromScaled(qint64(pick(5000000)))),
                Value(pick(100000) / 100.0), Value(pick(1000) / 8.0), Value(qint64(6900000000000LL + pick(100000000))),
                Value(base.addDays(pick(2000))), Value(QDateTime(base.addDays(pick(2000)), QTime(pick(24), pick(60), pick(60)))),
                Value(QTime(pick(24), pick(60))), pick(4) == 0 ? Value(QStringLiteral("易碎品，轻放 %1").arg(pick(100))) : Value(),
                Value(QStringLiteral("0.%1").arg(pick(20))), Value(pick(100)), Value(QStringLiteral("S%1").arg(pick(3000))),
                Value(units[pick(4)]), Value(Currency::fromScaled(qint64(pick(100000000)))), Value(pick(100) / 100.0),
            });
        }
        return t;
    }();
    return *ds;
}

const QByteArray &encoded()
{
    static const QByteArray packet = table().toPacket();
    return packet;
}

const QByteArray &wrapped()
{
    static const QByteArray bytes = wrapPacket(encoded());
    return bytes;
}

void BM_EncodeAndWrap(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(wrapPacket(table().toPacket()));
    state.SetBytesProcessed(state.iterations() * encoded().size());
}

void BM_ZlibCompressBaseline(benchmark::State &state)
{
    const QByteArray &in = encoded();
    std::vector<Bytef> out(compressBound(uLong(in.size())));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, reinterpret_cast<const Bytef *>(in.constData()), uLong(in.size()), Z_BEST_COMPRESSION);
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * in.size());
}

// libdeflate's encoder of the same zlib format (the level wrapPacket writes with), on the same bytes.
void BM_LibdeflateWrap(benchmark::State &state)
{
    if (!core::Internal::hasCodec(core::Internal::PacketCodec::Libdeflate)) {
        state.SkipWithError("built without libdeflate");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(core::Internal::wrapPacketWith(core::Internal::PacketCodec::Libdeflate, encoded()));
    state.SetBytesProcessed(state.iterations() * encoded().size());
}

// Unwrapping alone, with the codec that reads.
void BM_Unwrap(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(unwrapPacket(wrapped(), &error));
    }
    state.SetBytesProcessed(state.iterations() * encoded().size());
}

void BM_UnwrapAndDecode(benchmark::State &state)
{
    for (auto _ : state) {
        QString error;
        DataSet ds;
        ds.loadPacket(unwrapPacket(wrapped(), &error));
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetBytesProcessed(state.iterations() * encoded().size());
}

void BM_ZlibInflateBaseline(benchmark::State &state)
{
    const QByteArray &in = wrapped();
    std::vector<Bytef> out(size_t(encoded().size()));
    for (auto _ : state) {
        uLongf size = uLongf(out.size());
        uncompress(out.data(), &size, reinterpret_cast<const Bytef *>(in.constData()) + 4, uLong(in.size() - 4));
        benchmark::DoNotOptimize(size);
    }
    state.SetBytesProcessed(state.iterations() * encoded().size());
}

// Index on CategoryNo ascending, RetailPrice descending.
void BM_IndexTwoFields(benchmark::State &state)
{
    auto ds = table().clone();
    ds->addIndex({QStringLiteral("ByCategoryPrice"), {QStringLiteral("CategoryNo"), QStringLiteral("RetailPrice")}, {QStringLiteral("RetailPrice")}, false});
    for (auto _ : state) {
        ds->setIndexName(QStringLiteral("ByCategoryPrice"));
        benchmark::DoNotOptimize(ds->recNo());
        state.PauseTiming();
        ds->setIndexName(QString());
        state.ResumeTiming();
    }
}

void BM_StdSortBaseline(benchmark::State &state)
{
    const DataSet &t = table();
    std::vector<std::pair<Value, Value>> keys;
    for (int r = 0; r < Rows; ++r)
        keys.emplace_back(t.valueAt(r, 3), t.valueAt(r, 5));
    std::vector<int> order(Rows);
    for (auto _ : state) {
        for (int i = 0; i < Rows; ++i)
            order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = Value::compare(keys[size_t(a)].first, keys[size_t(b)].first);
            if (c != 0)
                return c < 0;
            return Value::compare(keys[size_t(b)].second, keys[size_t(a)].second) < 0;
        });
        benchmark::DoNotOptimize(order.data());
    }
}

// 1000 locates of codes over an index on GoodsCode.
void BM_LocateIndexed(benchmark::State &state)
{
    auto ds = table().clone();
    ds->setIndexFieldNames(QStringLiteral("GoodsCode"));
    std::vector<Value> wanted;
    for (int i = 0; i < 1000; ++i)
        wanted.push_back(table().valueAt((i * 97) % Rows, 1));
    for (auto _ : state) {
        for (const Value &v : wanted)
            benchmark::DoNotOptimize(ds->locate(QStringLiteral("GoodsCode"), {v}));
    }
}

void BM_BinarySearchBaseline(benchmark::State &state)
{
    std::vector<Value> sorted;
    for (int r = 0; r < Rows; ++r)
        sorted.push_back(table().valueAt(r, 1));
    std::sort(sorted.begin(), sorted.end(), [](const Value &a, const Value &b) { return Value::compare(a, b) < 0; });
    std::vector<Value> wanted;
    for (int i = 0; i < 1000; ++i)
        wanted.push_back(table().valueAt((i * 97) % Rows, 1));
    for (auto _ : state) {
        for (const Value &v : wanted)
            benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), v,
                                                      [](const Value &a, const Value &b) { return Value::compare(a, b) < 0; }));
    }
}

// One locate by name without an index: a scan of the view.
void BM_LocateScan(benchmark::State &state)
{
    auto ds = table().clone();
    const Value last = table().valueAt(Rows - 1, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(ds->locate(QStringLiteral("GoodsName;GoodsNo"), {last, Value(Rows)}));
}

// About 10% of the rows pass.
const QString TenPercent = QStringLiteral("CategoryNo=3 and GoodsName like '%' and RetailPrice >= 0");

void BM_Filter10Percent(benchmark::State &state)
{
    auto ds = table().clone();
    ds->setFilterText(TenPercent);
    int count = 0;
    for (auto _ : state) {
        ds->setFiltered(true);
        count = ds->recordCount();
        state.PauseTiming();
        ds->setFiltered(false);
        state.ResumeTiming();
    }
    state.counters["rows"] = count;
}

void BM_FilterLoopBaseline(benchmark::State &state)
{
    const DataSet &t = table();
    const Value three(qint64(3));
    const Value zero{Currency()};
    std::vector<int> hits;
    for (auto _ : state) {
        hits.clear();
        for (int r = 0; r < Rows; ++r) {
            if (Value::compare(t.valueAt(r, 3), three) == 0 && !t.valueAt(r, 2).isNull() && Value::compare(t.valueAt(r, 5), zero) >= 0)
                hits.push_back(r);
        }
        benchmark::DoNotOptimize(hits.data());
    }
    state.counters["rows"] = double(hits.size());
}

// A grid painting every cell of the table through the model, against formatting the same cells straight from
// the data set.
constexpr int ShownRows = 20000;

void BM_ModelDisplayText(benchmark::State &state)
{
    DataSetModel model(&table());
    const int columns = model.columnCount();
    for (auto _ : state) {
        for (int r = 0; r < ShownRows; ++r) {
            for (int c = 0; c < columns; ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
        }
    }
    state.counters["cells"] = double(ShownRows) * columns;
}

void BM_FormatValueBaseline(benchmark::State &state)
{
    const DataSet &t = table();
    for (auto _ : state) {
        for (int r = 0; r < ShownRows; ++r) {
            for (int c = 0; c < t.fieldCount(); ++c) {
                const Field &f = t.field(c);
                benchmark::DoNotOptimize(QVariant(formatValue(t.valueAt(r, c), f.kind(), f.displayFormat())));
            }
        }
    }
}

// Loading rows into an indexed data set that a grid shows (each row announced in its place), against the same
// load with nobody watching.
void loadIndexed(benchmark::State &state, bool withModel)
{
    const DataSet &source = table();
    std::vector<std::vector<Value>> rows(5000);
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < source.fieldCount(); ++c)
            rows[r].push_back(source.valueAt(int(r), c));
    }
    for (auto _ : state) {
        state.PauseTiming();
        DataSet ds;
        for (int c = 0; c < source.fieldCount(); ++c)
            ds.addField(source.field(c).def());
        ds.createDataSet();
        ds.setIndexFieldNames(QStringLiteral("GoodsName"));
        std::unique_ptr<DataSetModel> model = withModel ? std::make_unique<DataSetModel>(&ds) : nullptr;
        state.ResumeTiming();
        for (const auto &row : rows)
            ds.appendRowUnlogged(row);
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

void BM_LoadIndexedWithModel(benchmark::State &state) { loadIndexed(state, true); }
void BM_LoadIndexedBaseline(benchmark::State &state) { loadIndexed(state, false); }

BENCHMARK(BM_EncodeAndWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibCompressBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateWrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Unwrap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnwrapAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexTwoFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocateIndexed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BinarySearchBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LocateScan)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Filter10Percent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterLoopBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelDisplayText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatValueBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIndexedWithModel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadIndexedBaseline)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    std::printf("packet: %lld bytes for %d rows x 20 columns, wrapped %lld bytes\n", static_cast<long long>(encoded().size()), Rows,
                static_cast<long long>(wrapped().size()));
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("encode+wrap vs zlib compress", "BM_EncodeAndWrap", "BM_ZlibCompressBaseline");
    reporter.printRatio("libdeflate best vs zlib best compress", "BM_LibdeflateWrap", "BM_ZlibCompressBaseline");
    reporter.printRatio("unwrap vs zlib inflate", "BM_Unwrap", "BM_ZlibInflateBaseline");
    reporter.printRatio("unwrap+decode vs zlib inflate", "BM_UnwrapAndDecode", "BM_ZlibInflateBaseline");
    reporter.printRatio("index on two fields vs std::stable_sort", "BM_IndexTwoFields", "BM_StdSortBaseline");
    reporter.printRatio("indexed locate vs std::lower_bound", "BM_LocateIndexed", "BM_BinarySearchBaseline");
    reporter.printRatio("filter 10% vs a hand-written loop", "BM_Filter10Percent", "BM_FilterLoopBaseline");
    reporter.printRatio("model display text vs direct format", "BM_ModelDisplayText", "BM_FormatValueBaseline");
    reporter.printRatio("indexed load, model attached vs none", "BM_LoadIndexedWithModel", "BM_LoadIndexedBaseline");
    benchmark::Shutdown();
    return 0;
}

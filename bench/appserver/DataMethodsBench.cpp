// Data methods against the server in-process (the real system data seed), on SQLite and, when
// YC_TEST_PG_CONNINFO names a server, on PostgreSQL (throw-away databases), each reported as a ratio against
// a baseline run beside it in every iteration:
//   - fetching the 100 000-row goods table through InterfaceGetModuleTableData (call, unwrap, load into a
//     data set) vs the module's own select read through the engine's C API: sqlite3 stepping every column
//     ("x_sqlite"), libpq's COPY ... TO STDOUT (FORMAT binary) ("x_pg_copy"); and vs its floor, that select
//     plus zlib best-level compress and inflate of the same packet bytes ("x_floor");
//   - incremental synchronisation of 10 changed rows out of 100 000 (both InterfaceSyncModuleTable calls the
//     client makes) vs the full fetch through the method ("x_full_fetch", measured once);
//   - applying a 1 000-row delta of inserts with ServerApplyUpdates vs 1 000 inserts of the same columns in
//     one transaction through the engine (sqlite3 prepared inserts, libpq COPY FROM STDIN) ("x_raw_inserts").
// Run with --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true; the x_ counters are printed
// as ranges at the end.
//
// Release runs on the shared 2-core machine, load average 7-16 (real time; figures move with the load):
//                                      before (main at 21ccc54,         after (3 repetitions, each
//                                      baselines measured once)         baseline beside its run)
//   fetch 100 000 goods, SQLite        x_sqlite 14.3 (29.5 s vs 1.9 s)  x_sqlite 6.5-14.7, x_floor 1.38-1.78
//   fetch 100 000 goods, PostgreSQL    -                                x_pg_copy 12.1-23.3, x_floor 2.00-2.55
//   sync 10 changed of 100 000         x_full_fetch 0.74 %              (the sync check tripped over rows
//                                                                        of the insert runs; fixed after)
//   apply a 1 000-row delta, SQLite    x_raw_inserts 38.7 (once, load)  x_raw_inserts 5.0-7.0
//   apply a 1 000-row delta, PG        -                                x_raw_inserts 7.1-33.3
// perf of the SQLite fetch run (fixture fill included), by library, before / after: zlib 24 % / 45 %,
//   libc (malloc, sysmalloc, arena locks) 30 % / 21 %, kernel (page faults) 24 % / 18 %, sqlite 12 % / 8 %.
//   Top entries after: zlib's deflate 38 %, page faults 12 %, sysmalloc 7 %, _int_malloc 5 %, sqlite3VdbeExec 3 %.
// Deltas and encoders (Release, 3 repetitions interleaved, load average 11-15; before = main at 0e3b110):
//   apply a 1 000-row delta, SQLite    x_raw_inserts 5.4-10.2   ->  0.28-1.09 (noisy; 45-74 ms against 30-40 ms)
//   apply a 1 000-row delta, PG        x_raw_inserts 14.9-20.8  ->  2.3-3.3 (load 12), 2.9-4.7 (load 14)
//   The key columns, the select of a stored row, the delete and the insert texts are made once per delta; new
//   rows go up to 100 to an INSERT (PG: 10 round trips in place of 1 000) with one edit stamp for the delta.
//   callgrind of ServerApplyUpdates on SQLite before the stamp change: nextEditTime 48 % (QDateTime::fromString
//   parsing its format for every row, 34 %), the first call's metadata build 29 % (once), the inserts 17 %;
//   of DeltaApplier::apply itself: readRecord 12 %, readValue 10 %, malloc/free 22 %, sqlite 7 %.
//   the goods packet (10.1 MB, 100 000 rows) compressed: zlib 9 669.8 KB; libdeflate 9 0.62-0.67x zlib 9's time,
//   670.3 KB (+0.07 %); libdeflate 12 3.57-3.83x the time, 667.8 KB (-0.3 %). libdeflate 9 writes the wire now.
// Streaming (Release, 3 repetitions interleaved; before = main at 0afb37c, load 18-21; after = load 11-13):
//                                      before                       after
//   fetch 100 000 goods, SQLite        x_sqlite 5.7-6.9             x_sqlite 3.5-5.7
//                                      x_floor 1.08-1.36            x_floor 0.73-0.99
//   fetch 100 000 goods, PostgreSQL    x_pg_copy 14.4-24.8          x_pg_copy 8.7-14.1
//                                      x_floor 1.67-1.86            x_floor 1.00-1.14
//   sync 10 changed of 100 000         x_full_fetch 0.9-4.8 % (SQLite) x_full_fetch 1.4-2.4 % (SQLite; a full
//                                      0.7-0.9 % (PostgreSQL)       scan for EditDate, no index), 0.6-0.7 % (PG)
//   apply a 1 000-row delta, SQLite    x_raw_inserts 0.31-0.93      x_raw_inserts 0.79-0.98
//   apply a 1 000-row delta, PG        x_raw_inserts 1.46-3.12      x_raw_inserts 1.41-2.71
//   The rows now go from the engine's cells straight into the packet (store::CellSink, PacketCells in
//   data/RowsPacket.cpp): no row of values, no text per cell. Kinds still follow the values: an integer column
//   that meets a decimal is rewritten in place, and a mix of texts with numbers (or a name to be looked up)
//   reads the rows again the old way. A save looks up the session's account set and employee once per call (it
//   asked four times: 13 PostgreSQL round trips before BEGIN, now 4), and PostgreSQL reads a table's columns
//   from pg_attribute (planning the information_schema view took ~8 ms a call).
//   callgrind of the server side of a goods fetch (SQLite), from the select to the packet (ModuleQueries::fetch):
//     before 1 838 M instructions: the select into rows 1 192 M (sqlite3VdbeExec 708 M, a Value and a QString
//       per cell, malloc/free ~500 M), rowsToPacket 317 M, filling looked-up names 219 M, freeing the rows 66 M;
//     after 1 271 M a fetch (4 fetches): stepping 530 M, the 34 cells a row into the packet 690 M.
//     Compressing the 10.1 MB packet with libdeflate 9 takes 2 705 M a fetch: two thirds of the server's work
//     now. (The before run stopped in it when its client's call timed out under callgrind.)
//   Not done: compressing while encoding. libdeflate (the faster writer) has no streaming interface; zlib's
//   streaming deflate at level 9 takes ~1.5x libdeflate 9's time on this packet (the encoder figures above), so
//   the packet is still compressed whole after the last row.
#include "support/BenchServer.h"
#include "support/BulkRows.h"
#include "support/Measure.h"
#include "support/RatioReporter.h"

#include "tsql/Parser.h"
#include "tsql/Writer.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/Client.h"
#include "rpc/MethodCatalogue.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <array>
#include <libpq-fe.h>
#include <optional>

#include <benchmark/benchmark.h>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <zlib.h>
#ifdef YC_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

namespace {

using benchsupport::nanosOf;

using benchsupport::Backend;
using benchsupport::BenchServer;
using rpc::WireValue;

constexpr int TableRows = 100000;
constexpr int ChangedRows = 10;
constexpr int DeltaRows = 1000;

QJsonArray seedRows(const QString &file)
{
    QFile f(appserver::AppServer::defaultSeedDir() + QLatin1Char('/') + file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("the system data seed is missing");
    return QJsonDocument::fromJson(f.readAll()).object().value(QLatin1String("rows")).toArray();
}

int goodsModuleNo()
{
    for (const QJsonValue &row : seedRows(QStringLiteral("Module.json")))
        if (row.toObject().value(QLatin1String("ModuleCode")).toString() == QLatin1String("frmGoods"))
            return row.toObject().value(QLatin1String("ModuleNo")).toInt();
    throw std::runtime_error("the seed has no frmGoods");
}

QString goodsStatement(int moduleNo)
{
    for (const QJsonValue &row : seedRows(QStringLiteral("ModuleSQL.json"))) {
        const QJsonObject o = row.toObject();
        if (o.value(QLatin1String("ModuleNo")).toInt() == moduleNo && o.value(QLatin1String("TableNo")).toInt() == 1)
            return o.value(QLatin1String("SQLStatement")).toString();
    }
    throw std::runtime_error("the seed has no goods statement");
}

// A server with one account set whose goods table holds TableRows rows, ChangedRows of them edited later
// than the rest.
struct Fixture {
    BenchServer server;
    int goods = goodsModuleNo();
    QString since = QStringLiteral("20260301 00:00:00");

    explicit Fixture(const QString &url) : server(url)
    {
        benchsupport::bulkRowsOf(server)->write("Goods", {"GoodsNo", "GoodsCode", "GoodsName", "Remark", "EditDate"}, [](const benchsupport::RowSink &row) {
            for (int i = 1; i <= TableRows; ++i) {
                const bool changed = i % (TableRows / ChangedRows) == 0;
                row({QByteArray::number(i), QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')).toUtf8(), QStringLiteral("商品 %1").arg(i).toUtf8(),
                     QStringLiteral("备注").toUtf8(), changed ? "2026-06-01 10:00:00" : "2026-01-01 10:00:00"});
            }
        });
    }
    qint64 code() const { return server.code(); }
    rpc::Client client() const { return server.client(); }
};

benchsupport::FixturePerBackend<Fixture> fixtures;

int loadPacket(const WireValue &value)
{
    core::DataSet data;
    QString error;
    if (!data.loadPacket(core::unwrapPacket(value.toPacket(), &error)).isEmpty() || !error.isEmpty())
        throw std::runtime_error("a packet did not load");
    return data.recordCount();
}

int fetchThroughMethod(const Fixture &f, rpc::Client &c)
{
    std::vector<WireValue> params;
    params.push_back(WireValue::int64(f.code()));
    params.push_back(WireValue::int32(f.goods));
    params.push_back(WireValue::string(QString()));   // no condition: the whole table
    return loadPacket(c.call(QStringLiteral("InterfaceGetModuleTableData"), std::move(params)).result);
}

int syncThroughMethod(const Fixture &f, rpc::Client &c)
{
    int rows = 0;
    for (int index = 0; index < 2; ++index)
        rows += loadPacket(c.call(QStringLiteral("InterfaceSyncModuleTable"), {WireValue::int64(f.code()), WireValue::int32(f.goods),
                                                                             WireValue::string(f.since), WireValue::int32(index)}).result);
    return rows;
}

// First key of the next batch of inserted rows; every batch uses fresh keys.
qint64 nextKey()
{
    static qint64 next = 10 * TableRows;
    next += DeltaRows;
    return next;
}

void insertThroughSqlite(benchsupport::RawSqlite &db, qint64 firstKey)
{
    db.exec("BEGIN");
    sqlite3_stmt *stmt = nullptr;
    // The columns the delta below carries, and the edit time the server stamps (the goods table keeps no editor).
    const char sql[] = R"(INSERT INTO "Goods" ("GoodsNo", "GoodsCode", "GoodsName", "EditDate") VALUES (?, ?, ?, ?))";
    if (sqlite3_prepare_v2(db.db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db.db));
    for (qint64 key = firstKey; key < firstKey + DeltaRows; ++key) {
        const QByteArray code = QStringLiteral("N%1").arg(key).toUtf8();
        const QByteArray name = QStringLiteral("新商品 %1").arg(key).toUtf8();
        sqlite3_bind_int64(stmt, 1, key);
        sqlite3_bind_text(stmt, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, "2026-07-01 10:00:00", -1, SQLITE_STATIC);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db.db));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    db.exec("COMMIT");
}

// The engine's own access beside the server, for the baselines.
class RawEngine {
public:
    virtual ~RawEngine() = default;
    virtual int fetchGoods() = 0;                       // the module's select read to its end
    virtual void insertRows(qint64 firstKey) = 0;       // DeltaRows new goods in one transaction
    // Takes out the goods the insert benchmarks added, so that the fetch and the sync see the table they expect
    // whatever order the benchmarks run in.
    void removeAddedRows() { exec(QStringLiteral(R"(DELETE FROM "Goods" WHERE "GoodsNo" > %1)").arg(TableRows).toUtf8()); }

protected:
    virtual void exec(const QByteArray &sql) = 0;
};

class SqliteEngine final : public RawEngine {
public:
    explicit SqliteEngine(const Fixture &f) : m_db(f.server.accountSetFile()), m_sql(goodsStatement(f.goods).toUtf8()) {}
    int fetchGoods() override { return m_db.stepAll(m_sql); }
    void insertRows(qint64 firstKey) override { insertThroughSqlite(m_db, firstKey); }

private:
    void exec(const QByteArray &sql) override { m_db.exec(sql.constData()); }
    benchsupport::RawSqlite m_db;
    QByteArray m_sql;
};

// libpq's COPY: the select's rows in the binary form, the new rows as text lines.
class PostgresEngine final : public RawEngine {
public:
    explicit PostgresEngine(const Fixture &f) : m_db(f.server)
    {
        const tsql::ParsedQuery parsed = tsql::parseStatement(goodsStatement(f.goods));
        const tsql::SqlText select = tsql::writeQuery(*parsed.query, tsql::WriteOptions{tsql::Dialect::PostgreSQL, {}});
        if (!parsed.error.isEmpty() || !select.ok())
            throw std::runtime_error("the goods statement does not translate");
        m_select = select.text.toUtf8();
    }

    int fetchGoods() override { return m_db.copyOut(m_select); }

    void insertRows(qint64 firstKey) override
    {
        QByteArray lines;
        for (qint64 key = firstKey; key < firstKey + DeltaRows; ++key)
            lines += QStringLiteral("%1\tN%1\t新商品 %1\t2026-07-01 10:00:00\n").arg(key).toUtf8();
        m_db.exec("BEGIN");
        m_db.copyIn(R"("Goods" ("GoodsNo", "GoodsCode", "GoodsName", "EditDate"))", lines);
        m_db.exec("COMMIT");
    }

private:
    void exec(const QByteArray &sql) override { m_db.exec(sql.constData()); }

    benchsupport::RawPostgres m_db;
    QByteArray m_select;
};

std::unique_ptr<RawEngine> rawEngine(Backend backend, const Fixture &f)
{
    if (backend == Backend::Sqlite)
        return std::make_unique<SqliteEngine>(f);
    return std::make_unique<PostgresEngine>(f);
}

QByteArray insertDelta(qint64 firstKey)
{
    core::DataSet rows;
    rows.addField(QStringLiteral("GoodsNo"), core::FieldKind::LargeInt);
    rows.addField(QStringLiteral("GoodsCode"), core::FieldKind::WideMemo);
    rows.addField(QStringLiteral("GoodsName"), core::FieldKind::WideMemo);
    rows.createDataSet();
    for (qint64 key = firstKey; key < firstKey + DeltaRows; ++key) {
        rows.append();
        rows.fieldByName(QStringLiteral("GoodsNo")).setValue(key);
        rows.fieldByName(QStringLiteral("GoodsCode")).setValue(QStringLiteral("N%1").arg(key));
        rows.fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("新商品 %1").arg(key));
        rows.post();
    }
    return core::wrapPacket(rows.deltaPacket());
}

// Mean nanoseconds of fn over a few runs after one warm-up.
template <typename Fn>
double meanNanos(int runs, Fn &&fn)
{
    fn();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i)
        fn();
    return double(timer.nsecsElapsed()) / runs;
}

double methodFetchNanos(Backend backend, const Fixture &f)
{
    static std::array<std::optional<double>, 2> nanos;
    auto &slot = nanos[size_t(backend)];
    if (!slot) {
        rpc::Client c = f.client();
        slot = meanNanos(3, [&] { benchmark::DoNotOptimize(fetchThroughMethod(f, c)); });
    }
    return *slot;
}

// The bytes of the goods packet as the method sends them, unwrapped.
QByteArray goodsPacket(const Fixture &f)
{
    rpc::Client c = f.client();
    const WireValue result = c.call(QStringLiteral("InterfaceGetModuleTableData"),
                                    {WireValue::int64(f.code()), WireValue::int32(f.goods), WireValue::string(QString())}).result;
    QString error;
    return core::unwrapPacket(result.toPacket(), &error);
}

// What no implementation of the fetch can skip: compressing the packet at the best level (zlib, the codec that
// writes) and inflating it again.
void compressAndInflate(const QByteArray &packet)
{
    std::vector<Bytef> compressed(compressBound(uLong(packet.size())));
    uLongf size = uLongf(compressed.size());
    compress2(compressed.data(), &size, reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), Z_BEST_COMPRESSION);
    std::vector<Bytef> inflated(size_t(packet.size()));
    uLongf inflatedSize = uLongf(inflated.size());
    uncompress(inflated.data(), &inflatedSize, compressed.data(), size);
    benchmark::DoNotOptimize(inflatedSize);
}

// Every iteration runs the measured work and then each baseline (untimed), so that both see the same load;
// each counter is the measured time over its baseline's.
struct Baseline {
    const char *counter;
    std::function<void()> run;
};

template <typename Fn>
void interleaved(benchmark::State &state, Fn &&fn, const std::vector<Baseline> &baselines)
{
    qint64 measured = 0;
    std::vector<qint64> base(baselines.size(), 0);
    for (auto _ : state) {
        measured += nanosOf(fn);
        state.PauseTiming();
        for (size_t i = 0; i < baselines.size(); ++i)
            base[i] += nanosOf(baselines[i].run);
        state.ResumeTiming();
    }
    for (size_t i = 0; i < baselines.size(); ++i)
        state.counters[baselines[i].counter] = double(measured) / double(base[i]);
}

// The fixture of a backend, or null after skipping the benchmark when the backend is not set up.
Fixture *fixtureFor(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtures.of(backend);
    if (!f)
        state.SkipWithError("PostgreSQL not set up: set YC_TEST_PG_CONNINFO to a server");
    return f;
}

const char *engineCounter(Backend backend) { return backend == Backend::Sqlite ? "x_sqlite" : "x_pg_copy"; }

void BM_FetchGoods_Engine(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtureFor(state, backend);
    if (!f)
        return;
    const auto engine = rawEngine(backend, *f);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine->fetchGoods());
    state.SetItemsProcessed(state.iterations() * TableRows);
}

void BM_FetchGoods_Method(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtureFor(state, backend);
    if (!f)
        return;
    const auto engine = rawEngine(backend, *f);
    const QByteArray packet = goodsPacket(*f);
    rpc::Client c = f->client();
    interleaved(state, [&] { benchmark::DoNotOptimize(fetchThroughMethod(*f, c)); },
                {{engineCounter(backend), [&] { benchmark::DoNotOptimize(engine->fetchGoods()); }},
                 {"x_floor", [&] {
                      benchmark::DoNotOptimize(engine->fetchGoods());
                      compressAndInflate(packet);
                  }}});
    state.counters["packet_bytes"] = double(packet.size());
    state.SetItemsProcessed(state.iterations() * TableRows);
}

void BM_SyncTenChanged_Method(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtureFor(state, backend);
    if (!f)
        return;
    const double baseline = methodFetchNanos(backend, *f);
    rpc::Client c = f->client();
    if (syncThroughMethod(*f, c) != ChangedRows)
        state.SkipWithError("the sync did not return the changed rows");
    qint64 nanos = 0;
    for (auto _ : state)
        nanos += nanosOf([&] { benchmark::DoNotOptimize(syncThroughMethod(*f, c)); });
    state.counters["x_full_fetch"] = double(nanos) / double(state.iterations()) / baseline;
}

void BM_InsertThousand_Engine(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtureFor(state, backend);
    if (!f)
        return;
    const auto engine = rawEngine(backend, *f);
    for (auto _ : state)
        engine->insertRows(nextKey());
    engine->removeAddedRows();
    state.SetItemsProcessed(state.iterations() * DeltaRows);
}

void BM_ApplyThousandRowDelta_Method(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtureFor(state, backend);
    if (!f)
        return;
    const auto engine = rawEngine(backend, *f);
    rpc::Client c = f->client();
    qint64 measured = 0, baseline = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray delta = insertDelta(nextKey());
        baseline += nanosOf([&] { engine->insertRows(nextKey()); });
        state.ResumeTiming();
        int hint = -1;
        measured += nanosOf([&] {
            hint = c.call(QStringLiteral("ServerApplyUpdates"), {WireValue::int64(f->code()), WireValue::int32(f->goods), WireValue::int32(1),
                                                                WireValue::packet(delta)}).result.toInt32();
        });
        if (hint != 0)
            state.SkipWithError("the delta was refused");
    }
    engine->removeAddedRows();
    state.counters["x_raw_inserts"] = double(measured) / double(baseline);
    state.SetItemsProcessed(state.iterations() * DeltaRows);
}

// The wire wrapper's encoders on the goods packet: zlib at its best level (what writes now) against libdeflate at
// 9 and at its best, 12; the time as a ratio against zlib 9 in the same iteration ("x_zlib9") and the size
// against zlib 9's ("x_zlib9_bytes").
enum class Encoder { Zlib9, Libdeflate9, Libdeflate12 };

size_t compressedSize(Encoder encoder, const QByteArray &packet)
{
    if (encoder == Encoder::Zlib9) {
        std::vector<Bytef> out(compressBound(uLong(packet.size())));
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, reinterpret_cast<const Bytef *>(packet.constData()), uLong(packet.size()), Z_BEST_COMPRESSION);
        return size;
    }
#ifdef YC_HAVE_LIBDEFLATE
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(encoder == Encoder::Libdeflate9 ? 9 : 12);
    std::vector<char> out(libdeflate_zlib_compress_bound(compressor, size_t(packet.size())));
    const size_t size = libdeflate_zlib_compress(compressor, packet.constData(), size_t(packet.size()), out.data(), out.size());
    libdeflate_free_compressor(compressor);
    return size;
#else
    return 0;
#endif
}

void BM_CompressGoodsPacket(benchmark::State &state, Encoder encoder)
{
    if (compressedSize(encoder, QByteArray("x")) == 0) {
        state.SkipWithError("built without libdeflate");
        return;
    }
    const QByteArray packet = goodsPacket(*fixtures.of(Backend::Sqlite));
    qint64 measured = 0, baseline = 0;
    size_t bytes = 0, zlibBytes = 0;
    for (auto _ : state) {
        measured += nanosOf([&] { bytes = compressedSize(encoder, packet); });
        state.PauseTiming();
        baseline += nanosOf([&] { zlibBytes = compressedSize(Encoder::Zlib9, packet); });
        state.ResumeTiming();
    }
    state.counters["x_zlib9"] = double(measured) / double(baseline);
    state.counters["x_zlib9_bytes"] = double(bytes) / double(zlibBytes);
    state.counters["bytes"] = double(bytes);
    state.counters["packet_bytes"] = double(packet.size());
}

// Registered for both backends; the PostgreSQL ones skip themselves without YC_TEST_PG_CONNINFO.
void registerBenchmarks()
{
    for (const auto &[name, backend] : {std::pair{"sqlite", Backend::Sqlite}, std::pair{"postgres", Backend::Postgres}}) {
        const std::string suffix = std::string("/") + name;
        auto add = [&](const char *bench, void (*fn)(benchmark::State &, Backend)) {
            return benchsupport::registerRealTime(bench + suffix, fn, backend);
        };
        add("BM_FetchGoods_Engine", BM_FetchGoods_Engine)->Iterations(5);
        add("BM_FetchGoods_Method", BM_FetchGoods_Method)->Iterations(3);
        add("BM_SyncTenChanged_Method", BM_SyncTenChanged_Method)->Iterations(20);
        add("BM_InsertThousand_Engine", BM_InsertThousand_Engine)->Iterations(10);
        add("BM_ApplyThousandRowDelta_Method", BM_ApplyThousandRowDelta_Method)->Iterations(10);
    }
    for (const auto &[name, encoder] : {std::pair{"zlib9", Encoder::Zlib9}, std::pair{"libdeflate9", Encoder::Libdeflate9},
                                        std::pair{"libdeflate12", Encoder::Libdeflate12}})
        benchsupport::registerRealTime(std::string("BM_CompressGoodsPacket/") + name, BM_CompressGoodsPacket, encoder)->Iterations(3);
}

} // namespace

int main(int argc, char **argv)
{
    registerBenchmarks();
    return benchsupport::runPrintingCounters(argc, argv, [] { fixtures.clear(); });
}

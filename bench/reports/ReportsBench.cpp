// A grouped stock report over posted movement lines, the way a user runs it: the stock movements report
// ("frmReportWarehouse": the lines of every goods document that moves stock, with their signed quantity) with
// the warehouse and goods names ticked as its group-by, through InterfaceGetModuleSqlData on a server in this
// process and the client's decoding (unwrap, load into a data set); as a ratio against the very statement the
// server runs, read to its end through the engine's C API in the same iteration: sqlite3 stepping every
// column ("x_sqlite"), libpq's COPY ... TO STDOUT (FORMAT binary) ("x_pg_copy"). PostgreSQL runs when
// YC_TEST_PG_CONNINFO names a server, else it is skipped with a notice.
// Memory: the heap the client's data set holds after decoding ("client_bytes"), against the decoded packet
// ("x_packet_bytes") and per grouped row; it follows the grouped rows, not the movement lines.
// YC_BENCH_REPORT_LINES sets the number of movement lines (default 1 000 000; CI runs it small). Not part of
// the test run. Run: bench_reports --benchmark_repetitions=3 (the x_ counters are printed as ranges at the end).
//
// Release run on the shared 2-core machine, load average 10-12 (real time; one repetition of 3 iterations):
//   1 000 000 lines, 10 000 grouped rows   SQLite x_sqlite 0.88 (32.3 s a run; the engine's own run as long)
//                                          PostgreSQL x_pg_copy 1.15 (3.0 s a run)
//   client_bytes 3.0 MB = 300 bytes per grouped row = 4.2x the decoded packet, the same at 20 000, 100 000
//   and 1 000 000 lines: the client holds the grouped rows only.
//   Again after libdeflate took over the writing (load average 8): SQLite x_sqlite 0.76 (5.7 s a run),
//   PostgreSQL x_pg_copy 1.19 (2.3 s a run). Below 1: the server and the baseline step the same statement, the
//   rest is within the noise of the shared machine.
//   100 000 lines: x_sqlite 1.34; 20 000 lines: 3.28 (the fixed cost of the call, the name filling and the
//   10 000-row packet weighs more when the engine has little to sum).
// The statement's plan needs no index it lacks: every join of the union goes through a primary key (SQLite:
// SEARCH ... USING INTEGER PRIMARY KEY, the line tables scanned once), and the grouping over the union cannot
// use one. The time is the engine's: on SQLite the union's per-line expressions (dates cut into year, month
// and day for every line) and the outer joins, read in full.
// callgrind of the server's method (SQLite, 20 000 lines, zlib writing then): zlib's deflate 18 % (the
//   10 000-row answer at the best level), sqlite3VdbeExec 14 %, sqlite3_str_vappendf 7 % (the per-line
//   strftime of the union), malloc/free 5 %, QString compares 2.5 % (the names filled after the grouping).
#include "support/BenchServer.h"
#include "support/BulkRows.h"
#include "support/Measure.h"
#include "support/RatioReporter.h"

#include "data/ModuleCatalogue.h"
#include "data/ModuleQueries.h"
#include "systemdata/SystemData.h"
#include "tsql/Parser.h"

#include "core/DataSet.h"
#include "core/Packet.h"

#include <QElapsedTimer>
#include <QSet>
#include <benchmark/benchmark.h>

namespace {

using benchsupport::heapInUse;
using benchsupport::nanosOf;

using benchsupport::Backend;
using benchsupport::BenchServer;
using rpc::WireValue;

constexpr int Warehouses = 5;
constexpr int GoodsCount = 2000;
constexpr int ColorsPerGoods = 2;
constexpr int SizesPerGoods = 2;
constexpr int LinesPerOrder = 20;
constexpr qint64 FirstWarehouse = 101;
constexpr qint64 FirstGoods = 100001;
const QString GroupBy = QStringLiteral("WarehouseName,GoodsName");

int movementLines() { return benchsupport::sizeFromEnvironment("YC_BENCH_REPORT_LINES", 1000000); }

// The warehouses, goods and SKUs the lines name, and the lines: purchase receipts in, sales out, every
// document audited. Returns the number of (warehouse, goods) pairs the lines name: the report's rows.
int fillMovements(benchsupport::BulkRows &bulk, int lines)
{
    QSet<qint64> pairs;
    bulk.write("Warehouse", {"WarehouseNo", "WarehouseCode", "WarehouseName"}, [](const benchsupport::RowSink &row) {
        for (qint64 w = FirstWarehouse; w < FirstWarehouse + Warehouses; ++w)
            row({QByteArray::number(w), "W" + QByteArray::number(w), QStringLiteral("仓库 %1").arg(w).toUtf8()});
    });
    bulk.write("Goods", {"GoodsNo", "GoodsCode", "GoodsName"}, [](const benchsupport::RowSink &row) {
        for (qint64 g = FirstGoods; g < FirstGoods + GoodsCount; ++g)
            row({QByteArray::number(g), "G" + QByteArray::number(g), QStringLiteral("商品 %1").arg(g).toUtf8()});
    });
    bulk.write("GoodsSKU", {"GoodsNo", "ColorNo", "SizeNo", "SKU"}, [](const benchsupport::RowSink &row) {
        for (qint64 g = FirstGoods; g < FirstGoods + GoodsCount; ++g)
            for (int c = 1; c <= ColorsPerGoods; ++c)
                for (int s = 1; s <= SizesPerGoods; ++s)
                    row({QByteArray::number(g), QByteArray::number(c), QByteArray::number(s), QByteArray::number(g) + '-' + QByteArray::number(c) + '-' + QByteArray::number(s)});
    });
    const int orders = (lines + LinesPerOrder - 1) / LinesPerOrder;
    for (const char *table : {"PurchaseOrder", "SaleOrder"}) {
        const bool receipts = table[0] == 'P';
        const int first = receipts ? 0 : orders / 2;
        const int last = receipts ? orders / 2 : orders;
        bulk.write(table, {"OrderNo", "OrderDate", "WarehouseNo", "AuditFlag", "EditDate"}, [&](const benchsupport::RowSink &row) {
            for (int o = first; o < last; ++o) {
                const QByteArray date = QStringLiteral("2026-%1-%2 10:00:00").arg(1 + o % 12, 2, 10, QLatin1Char('0')).arg(1 + o % 28, 2, 10, QLatin1Char('0')).toUtf8();
                row({QByteArray::number(o + 1), date, QByteArray::number(FirstWarehouse + o % Warehouses), "1", date});
            }
        });
        bulk.write((QByteArray(table) + "Detail").constData(), {"OrderNo", "SerialNo", "GoodsNo", "ColorNo", "SizeNo", "Quantity", "Price", "Amount"}, [&](const benchsupport::RowSink &row) {
            for (int o = first; o < last; ++o)
                for (int l = 0; l < LinesPerOrder && o * LinesPerOrder + l < lines; ++l) {
                    const int n = o * LinesPerOrder + l;
                    const qint64 goods = FirstGoods + (o / Warehouses * LinesPerOrder + l) % GoodsCount;
                    pairs.insert((FirstWarehouse + o % Warehouses) * 1000000 + goods);
                    const int quantity = receipts ? 3 + n % 7 : 1 + n % 3;
                    row({QByteArray::number(o + 1), QByteArray::number(l + 1), QByteArray::number(goods),
                         QByteArray::number(1 + n % ColorsPerGoods), QByteArray::number(1 + (n / 2) % SizesPerGoods), QByteArray::number(quantity), "12.5",
                         QByteArray::number(quantity * 12.5)});
                }
        });
    }
    return int(pairs.size());
}

// A server whose account set holds the movement lines, and the statement the report's request runs.
struct Fixture {
    BenchServer server;
    int lines = movementLines();
    int reportModuleNo = 0;
    int groups = 0;         // the rows the report answers
    QByteArray statement;   // in the engine's dialect, as the server runs it

    explicit Fixture(const QString &url) : server(url)
    {
        groups = fillMovements(*benchsupport::bulkRowsOf(server), lines);
        auto store = server.openStore();
        auto accountSet = server.openAccountSet(*store);
        appserver::SystemData systemData;
        systemData.load(store->system(), server.settings().seedDir);
        appserver::ModuleCatalogue catalogue(systemData);
        reportModuleNo = catalogue.stores().GetModulePropertyByCode(QStringLiteral("frmReportWarehouse"))->ModuleNo;
        appserver::ModuleQueries queries(catalogue, *accountSet);
        statement = queries.statement({.moduleNo = reportModuleNo, .tableNo = 1, .groupBy = GroupBy}).text.toUtf8();
    }
};

benchsupport::FixturePerBackend<Fixture> fixtures;

// The engine's own run of the statement, every value read.
class Engine {
public:
    virtual ~Engine() = default;
    virtual int run() = 0;
};

class SqliteEngine final : public Engine {
public:
    explicit SqliteEngine(const Fixture &f) : m_db(f.server.accountSetFile()), m_sql(f.statement) {}
    int run() override { return m_db.stepAll(m_sql); }

private:
    benchsupport::RawSqlite m_db;
    QByteArray m_sql;
};

class PostgresEngine final : public Engine {
public:
    explicit PostgresEngine(const Fixture &f) : m_db(f.server), m_sql(f.statement) {}
    int run() override { return m_db.copyOut(m_sql); }

private:
    benchsupport::RawPostgres m_db;
    QByteArray m_sql;
};

std::unique_ptr<Engine> engineOf(const Fixture &f)
{
    if (f.server.backend() == Backend::Sqlite)
        return std::make_unique<SqliteEngine>(f);
    return std::make_unique<PostgresEngine>(f);
}

QByteArray reportPacket(const Fixture &f, rpc::Client &c)
{
    return c.call(QStringLiteral("InterfaceGetModuleSqlData"), {WireValue::int64(f.server.code()), WireValue::int32(f.reportModuleNo), WireValue::int32(1),
                                                               WireValue::string(QString()), WireValue::string(GroupBy)})
        .result.toPacket();
}

std::unique_ptr<core::DataSet> decode(const QByteArray &wire)
{
    QString error;
    auto data = std::make_unique<core::DataSet>();
    if (!data->loadPacket(core::unwrapPacket(wire, &error)).isEmpty() || !error.isEmpty())
        throw std::runtime_error("the report packet did not load");
    return data;
}


void BM_GroupedStockReport(benchmark::State &state, Backend backend)
{
    Fixture *f = fixtures.of(backend);
    if (!f) {
        state.SkipWithError("PostgreSQL not set up: set YC_TEST_PG_CONNINFO to a server");
        return;
    }
    const auto engine = engineOf(*f);
    rpc::Client c = f->server.client();
    int grouped = 0;
    qint64 measured = 0, baseline = 0;
    for (auto _ : state) {
        measured += nanosOf([&] { grouped = decode(reportPacket(*f, c))->recordCount(); });
        state.PauseTiming();
        baseline += nanosOf([&] { benchmark::DoNotOptimize(engine->run()); });
        state.ResumeTiming();
    }
    if (grouped != f->groups) {
        state.SkipWithError(QStringLiteral("the report gave %1 rows, not one per warehouse and goods (%2)").arg(grouped).arg(f->groups).toStdString().c_str());
        return;
    }
    // What the client holds once the answer is decoded, the wire bytes and the packet gone.
    const QByteArray wire = reportPacket(*f, c);
    QString error;
    const qsizetype packetBytes = core::unwrapPacket(wire, &error).size();
    const size_t before = heapInUse();
    const auto data = decode(wire);
    const double held = double(heapInUse() - before);

    state.counters[backend == Backend::Sqlite ? "x_sqlite" : "x_pg_copy"] = double(measured) / double(baseline);
    state.counters["lines"] = f->lines;
    state.counters["grouped_rows"] = grouped;
    state.counters["client_bytes"] = held;
    state.counters["client_bytes_per_row"] = held / grouped;
    state.counters["x_packet_bytes"] = held / double(packetBytes);
}

void registerBenchmarks()
{
    for (const auto &[name, backend] : {std::pair{"sqlite", Backend::Sqlite}, std::pair{"postgres", Backend::Postgres}})
        benchsupport::registerRealTime(std::string("BM_GroupedStockReport/") + name, BM_GroupedStockReport, backend)->Iterations(3);
}

} // namespace

int main(int argc, char **argv)
{
    registerBenchmarks();
    return benchsupport::runPrintingCounters(argc, argv, [] { fixtures.clear(); });
}

// Auditing documents through the document engine (posting::auditOrder on the SQLite store, the real system
// data), each reported as a ratio against the same stock updates written directly through sqlite3's C API
// in one transaction on the same file, measured in the same run:
//   - one purchase receipt of 200 lines (200 SKUs) vs 200 upserts of the stock rows and the head's flag;
//   - 1 000 one-line receipts audited one after the other (1 000 transactions) vs 1 000 upserts in one.
// Each timed audit is undone (untimed) before the next run, so every run posts into the same rows.
//
// Release runs on the shared 2-core machine (load average 5-13; figures move with the load):
//   audit a 200-line receipt          25-59 ms vs 0.54-1.47 ms   x_sqlite = 32-34
//   audit 1 000 one-line receipts     1.16-2.65 s vs 4.0 ms      x_sqlite = 300-475
// With statements kept per connection (load average 7-16, one run each, before / after):
//   audit a 200-line receipt          238 ms / 37.4 ms            x_sqlite = 61 / 61
//   audit 1 000 one-line receipts     3.68 s / 1.20 s             x_sqlite = 114 / 204
// The baselines moved as much as the audits under that load; no gain shows beyond the noise. Left: each
// line costs an upsert with RETURNING for the stock check, and each of the 1 000 audits is its own
// transaction with its journal row, where the baseline runs one transaction of prepared upserts.
#include "AppServer.h"
#include "data/ModuleCatalogue.h"
#include "net/Log.h"
#include "posting/Posting.h"
#include "store/Store.h"
#include "systemdata/SystemData.h"

#include "rpc/Client.h"

#include "support/RatioReporter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

using rpc::WireValue;

constexpr int Lines = 200;
constexpr int Documents = 1000;
constexpr int Receipt = 13004;
constexpr qint64 BigOrder = 1;   // the 200-line receipt; the one-line receipts are 1001..2000

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<appserver::AppServer> server;
    std::unique_ptr<appserver::store::Store> store;
    std::unique_ptr<appserver::store::AccountSetStore> accountSet;
    appserver::SystemData systemData;
    std::unique_ptr<appserver::ModuleCatalogue> catalogue;
    QString file;

    Fixture()
    {
        appserver::log::setSink([](const QString &) {});
        appserver::ServerSettings settings;
        settings.dataDir = dir.filePath(QStringLiteral("data"));
        settings.seedDir = appserver::AppServer::defaultSeedDir();
        settings.port = 0;
        settings.logCalls = false;
        settings.selfServiceAccountSets = true;   // the bench creates its account set without an administrator
        server = std::make_unique<appserver::AppServer>(settings);
        server->start();
        rpc::Client c;
        c.connect(QStringLiteral("127.0.0.1"), server->port());
        c.call(QStringLiteral("ServerCreateUserDatabase3"), {WireValue::string({}), WireValue::string(QStringLiteral("bench")), WireValue::string(QStringLiteral("pw")),
                                                            WireValue::string(QStringLiteral("bench")), WireValue::string(QStringLiteral("bench"))});
        store = appserver::store::openStore(settings.dataDir, {});
        const auto record = store->system().accountSetByName(QStringLiteral("bench"));
        if (!record)
            throw std::runtime_error("the account set was not created");
        file = QDir(settings.dataDir).filePath(QStringLiteral("accountsets/%1.db").arg(record->code));
        accountSet = store->accountSet(*record);
        systemData.load(store->system(), settings.seedDir);
        catalogue = std::make_unique<appserver::ModuleCatalogue>(systemData);
        fill();
    }

    void fill()
    {
        accountSet->transaction([&] {
            accountSet->execute(QStringLiteral("INSERT INTO \"Goods\" (\"GoodsNo\", \"GoodsCode\", \"GoodsName\", \"GoodsTypeNo\", \"SizeTypeNo\") VALUES (1, 'G1', 'G1', 1, 0)"));
            for (int s = 1; s <= Lines; ++s)
                accountSet->execute(QStringLiteral("INSERT INTO \"GoodsSKU\" (\"GoodsNo\", \"ColorNo\", \"SizeNo\", \"SKU\") VALUES (1, 0, %1, 'S%1')").arg(s));
            auto receipt = [&](qint64 orderNo) {
                accountSet->execute(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"OrderNo\", \"WarehouseNo\") VALUES (%1, 1)").arg(orderNo));
            };
            auto line = [&](qint64 orderNo, int serial, int size) {
                accountSet->execute(QStringLiteral("INSERT INTO \"PurchaseOrderDetail\" (\"OrderNo\", \"SerialNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\", \"Amount\") "
                                                   "VALUES (%1, %2, 1, 0, %3, 2, 10)").arg(orderNo).arg(serial).arg(size));
            };
            receipt(BigOrder);
            for (int s = 1; s <= Lines; ++s)
                line(BigOrder, s, s);
            for (int d = 0; d < Documents; ++d) {
                receipt(1001 + d);
                line(1001 + d, 1, 1 + d % Lines);
            }
        });
    }

    void audit(qint64 orderNo, bool on)
    {
        const auto result = appserver::posting::auditOrder(catalogue->stores(), *accountSet,
                                                           {Receipt, QString::number(orderNo),
                                                            on ? appserver::posting::AuditAction::Audit : appserver::posting::AuditAction::Unaudit, 1});
        if (!result.done())
            throw std::runtime_error(("audit refused: " + result.hintCode).toStdString());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The same stock rows moved straight through sqlite3, with the head's flag, in one transaction.
class DirectUpdates final {
public:
    explicit DirectUpdates(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the account set file");
        sqlite3_busy_timeout(m_db, 5000);
        sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        prepare(&m_upsert, "INSERT INTO \"Inventory\" (\"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\", \"Amount\") VALUES (1, 1, 0, ?, ?, ?) "
                           "ON CONFLICT (\"WarehouseNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\") DO UPDATE SET "
                           "\"Quantity\" = COALESCE(\"Inventory\".\"Quantity\", 0) + excluded.\"Quantity\", "
                           "\"Amount\" = COALESCE(\"Inventory\".\"Amount\", 0) + excluded.\"Amount\"");
        prepare(&m_flag, "UPDATE \"PurchaseOrder\" SET \"AuditFlag\" = ? WHERE \"OrderNo\" = ?");
    }
    ~DirectUpdates()
    {
        sqlite3_finalize(m_upsert);
        sqlite3_finalize(m_flag);
        sqlite3_close_v2(m_db);
    }

    // Moves `documents` one-line receipts (or one receipt of `lines` lines), sign +1 or -1.
    void run(int documents, int lines, int sign)
    {
        sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int d = 0; d < documents; ++d) {
            for (int l = 0; l < lines; ++l) {
                sqlite3_bind_int(m_upsert, 1, 1 + (d + l) % Lines);
                sqlite3_bind_double(m_upsert, 2, 2.0 * sign);
                sqlite3_bind_double(m_upsert, 3, 10.0 * sign);
                step(m_upsert);
            }
            sqlite3_bind_int(m_flag, 1, sign > 0 ? 1 : 0);
            sqlite3_bind_int64(m_flag, 2, 5000 + d);   // no such head: the update costs the same lookup
            step(m_flag);
        }
        sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void prepare(sqlite3_stmt **stmt, const char *sql)
    {
        if (sqlite3_prepare_v2(m_db, sql, -1, stmt, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }
    void step(sqlite3_stmt *stmt)
    {
        if (sqlite3_step(stmt) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
        sqlite3_reset(stmt);
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_upsert = nullptr;
    sqlite3_stmt *m_flag = nullptr;
};

// Mean nanoseconds of timed() over runs, undo() untimed after each.
template <typename Timed, typename Undo>
double meanNanos(int runs, Timed &&timed, Undo &&undo)
{
    qint64 total = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        timed();
        total += timer.nsecsElapsed();
        undo();
    }
    return double(total) / runs;
}

double directNanos(int documents, int lines, int runs)
{
    DirectUpdates direct(fixture().file);
    direct.run(documents, lines, 1);   // warm-up
    direct.run(documents, lines, -1);
    return meanNanos(runs, [&] { direct.run(documents, lines, 1); }, [&] { direct.run(documents, lines, -1); });
}

void BM_AuditDocumentOf200Lines(benchmark::State &state)
{
    Fixture &f = fixture();
    static const double baseline = directNanos(1, Lines, 20);
    double engine = 0;
    for (auto _ : state) {
        engine = meanNanos(1, [&] { f.audit(BigOrder, true); }, [&] { f.audit(BigOrder, false); });
        state.SetIterationTime(engine / 1e9);
    }
    state.counters["sqlite_ms"] = baseline / 1e6;
    state.counters["x_sqlite"] = engine / baseline;
}

void BM_Audit1000OneLineDocuments(benchmark::State &state)
{
    Fixture &f = fixture();
    static const double baseline = directNanos(Documents, 1, 3);
    double engine = 0;
    for (auto _ : state) {
        engine = meanNanos(
            1, [&] { for (int d = 0; d < Documents; ++d) f.audit(1001 + d, true); },
            [&] { for (int d = 0; d < Documents; ++d) f.audit(1001 + d, false); });
        state.SetIterationTime(engine / 1e9);
    }
    state.counters["sqlite_ms"] = baseline / 1e6;
    state.counters["x_sqlite"] = engine / baseline;
}

BENCHMARK(BM_AuditDocumentOf200Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_Audit1000OneLineDocuments)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::runPrintingCounters(argc, argv);
}

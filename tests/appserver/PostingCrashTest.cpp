// Crash safety of auditing: yanchuan-server is killed (SIGKILL) in the middle of a stream of audits and
// started again on the same files. Every audit it answered as done is there in full, and no receipt is half
// posted: its audit flag, its journal and the stock all agree.
#include "AppServer.h"
#include "store/Store.h"

#include "rpc/Client.h"
#include "rpc/MethodCatalogue.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <set>
#include <thread>

using rpc::WireValue;

namespace {

// Number of receipts seeded and then audited in one stream. The kill waits until a third of them
// have been answered, which is 26 by integer division of 80 by 3.
constexpr int Receipts = 80;

// Owns one server child process on a given data directory. The constructor blocks until the port
// is known or the process stops, and the destructor kills whatever is still running.
class Server final {
public:
    explicit Server(const QString &dataDir)
    {
        // The listening port is only reported in the server's log on standard error, so reads
        // default to that channel.
        m_process.setReadChannel(QProcess::StandardError);
        // Port 0 leaves the choice of port to the server, which is why the constructor has to
        // parse the real port back out of the log.
        m_process.start(QStringLiteral(YC_SERVER_PROGRAM), {QStringLiteral("--data-dir"), dataDir, QStringLiteral("--port"), QStringLiteral("0"),
                                                            QStringLiteral("--seed-dir"), appserver::AppServer::defaultSeedDir()});
        m_process.waitForStarted(5000);
        static const QRegularExpression listening(QStringLiteral("listening on \\S+ port (\\d+)"));
        QString log;
        // Keeps reading until the log names a port, the process exits, or 30 seconds pass with no
        // output. In the last two cases port stays 0, which the test asserts against.
        while (port == 0 && m_process.state() == QProcess::Running && m_process.waitForReadyRead(30000)) {
            // Log text accumulates across reads, so a "listening" line split over two chunks still
            // matches.
            log += QString::fromUtf8(m_process.readAllStandardError());
            if (const auto match = listening.match(log); match.hasMatch())
                port = match.captured(1).toUShort();
        }
    }
    ~Server()
    {
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    // Sends SIGKILL straight to the process id, so the server gets no chance to finish a
    // transaction or close its files. This is the crash the test simulates.
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(5000);
    }
    // Each call returns a new client connected to the server's loopback port.
    rpc::Client client() const
    {
        rpc::Client c(rpc::ClientOptions{2000, 10000, rpc::DefaultMaxFrameBytes});
        c.connect(QStringLiteral("127.0.0.1"), port);
        return c;
    }

    quint16 port = 0;

private:
    QProcess m_process;
};

// Logs in employee 1 on a new client of the account set.
rpc::Client clerk(const Server &server, qint64 &code)
{
    rpc::Client c = server.client();
    // The account set's name and password go to ServerCheckDatabase. Its third returned parameter
    // is the session code that every later call of this client passes first.
    const rpc::CallResult check = c.call(QStringLiteral("ServerCheckDatabase"), {WireValue::string(QStringLiteral("crash")), WireValue::string(QStringLiteral("pw")),
                                                                                WireValue::int64(0)});
    code = check.params[2].toInt64();
    c.call(QString::fromUtf16(rpc::method::EmployeeLogin), {WireValue::int64(code), WireValue::int32(1), WireValue::string(QStringLiteral("emp-pw"))});
    return c;
}

// Audits one purchase receipt by its order number through ServerAuditOrder and returns the call's
// result. The test counts only a result of 0 as done.
int audit(rpc::Client &c, qint64 code, int orderNo)
{
    return c.call(QStringLiteral("ServerAuditOrder"), {WireValue::int64(code), WireValue::int32(13004), WireValue::int32(1), WireValue::string(QString::number(orderNo)),
                                                       WireValue::boolean(true), WireValue::int32(0), WireValue::string({})})
        .result.toInt32();
}

// Reads the first column of the first row as a number, giving 0 for no rows or NULL. A figure over
// zero audited receipts therefore compares equal to 0.
double number(appserver::store::AccountSetStore &store, const QString &sql)
{
    const auto rows = store.select(sql);
    return rows.rows.empty() || rows.rows[0][0].isNull() ? 0.0 : rows.rows[0][0].toDouble();
}

TEST(PostingCrash, KilledInAStreamOfAuditsNothingIsHalfPosted)
{
    // The test is skipped, not failed, when the seed directory has no Module.json.
    if (!QFile::exists(appserver::AppServer::defaultSeedDir() + QStringLiteral("/Module.json")))
        GTEST_SKIP() << "no seed";
    QTemporaryDir dir;
    {
        QFile ini(dir.filePath(QStringLiteral("server.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The employee password written here is the one clerk() logs in with.
        ini.write("[Server]\nInitialEmployeePassword=emp-pw\nSelfServiceAccountSets=true\n");
    }
    // Receipts the server answered as audited before the kill. The stream thread fills it, and it
    // is read only after that thread is joined.
    std::set<int> answeredDone;
    {
        Server server(dir.path());
        ASSERT_NE(server.port, 0);
        rpc::Client admin = server.client();
        // An empty result string is taken as success in creating the account set "crash" with
        // password "pw".
        ASSERT_EQ(admin.call(QStringLiteral("ServerCreateUserDatabase3"), {WireValue::string({}), WireValue::string(QStringLiteral("crash")),
                                                                          WireValue::string(QStringLiteral("pw")), WireValue::string({}), WireValue::string({})})
                      .result.toString(),
                  QString());
        // goods and receipts written straight into the account set: two lines each, one with a storage location
        auto store = appserver::store::openStore(dir.path(), {});
        // Opens the account set directly, not through the server, so the fixture rows are written
        // in one local transaction before any audit starts.
        auto accountSet = store->accountSet(*store->system().accountSetByName(QStringLiteral("crash")));
        accountSet->transaction([&] {
            for (int g = 1; g <= 2; ++g) {
                // Two goods with one SKU each, colour 0 and size 0.
                accountSet->execute(QStringLiteral("INSERT INTO \"Goods\" (\"GoodsNo\", \"GoodsCode\", \"GoodsName\", \"GoodsTypeNo\", \"SizeTypeNo\") VALUES (%1, 'G%1', 'G%1', 1, 0)").arg(g));
                accountSet->execute(QStringLiteral("INSERT INTO \"GoodsSKU\" (\"GoodsNo\", \"ColorNo\", \"SizeNo\", \"SKU\") VALUES (%1, 0, 0, 'SKU%1')").arg(g));
            }
            // Every receipt has goods 1 quantity 1 and goods 2 quantity 2, all of goods 2 placed
            // at location A-1. After n audits, Inventory should hold n and 2n, and A-1 should hold
            // 2n.
            for (int i = 1; i <= Receipts; ++i) {
                accountSet->execute(QStringLiteral("INSERT INTO \"PurchaseOrder\" (\"OrderNo\", \"WarehouseNo\") VALUES (%1, 1)").arg(i));
                accountSet->execute(QStringLiteral("INSERT INTO \"PurchaseOrderDetail\" (\"OrderNo\", \"SerialNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\") "
                                                   "VALUES (%1, 1, 1, 0, 0, 1)").arg(i));
                accountSet->execute(QStringLiteral("INSERT INTO \"PurchaseOrderDetail\" (\"OrderNo\", \"SerialNo\", \"GoodsNo\", \"ColorNo\", \"SizeNo\", \"Quantity\", "
                                                   "\"StorageLocationCodeQuantity\") VALUES (%1, 2, 2, 0, 0, 2, 'A-1:2')").arg(i));
            }
        });
        // Both local handles are released before auditing starts. The store is reopened only after
        // the server has been restarted.
        accountSet.reset();
        store.reset();

        qint64 code = 0;
        rpc::Client c = clerk(server, code);
        // Atomic because the main thread polls it while the stream thread increments it.
        std::atomic<int> answered = 0;   // the set is read only after the stream ends
        std::thread stream([&] {
            for (int i = 1; i <= Receipts; ++i) {
                try {
                    // A non-zero result leaves the receipt out of answeredDone, so after the
                    // restart it may or may not be audited.
                    if (audit(c, code, i) == 0) {
                        answeredDone.insert(i);
                        ++answered;
                    }
                } catch (const std::exception &) {
                    // Once the server is killed, calls on this client fail, and the first
                    // exception ends the stream.
                    return;   // the server is gone
                }
            }
        });
        // let a part of the stream through, then kill the server without warning
        for (int waited = 0; waited < 20000 && answered < Receipts / 3; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Waits up to 5 seconds for the killed process to finish.
        server.killHard();
        // Joined before answeredDone is read, so the set is no longer being written when the
        // checks look at it.
        stream.join();
    }
    std::cout << answeredDone.size() << " of " << Receipts << " audits answered before the kill" << std::endl;
    // Both bounds are needed for the test to prove anything. No answers would show nothing about
    // kept audits, and all 80 would mean the kill missed the stream.
    ASSERT_GT(answeredDone.size(), 0u);
    ASSERT_LT(answeredDone.size(), size_t(Receipts));

    // Restarting on the same data directory lets the server open the files left by the kill before
    // the store is read.
    Server again(dir.path());
    ASSERT_NE(again.port, 0);
    auto store = appserver::store::openStore(dir.path(), {});
    auto accountSet = store->accountSet(*store->system().accountSetByName(QStringLiteral("crash")));
    // Receipts whose audit flag is set after the restart, whatever the server answered.
    std::set<int> audited;
    for (const auto &row : accountSet->select(QStringLiteral("SELECT \"OrderNo\" FROM \"PurchaseOrder\" WHERE \"AuditFlag\" = 1")).rows)
        audited.insert(int(row[0].toInt64()));
    for (int i : answeredDone)
        EXPECT_TRUE(audited.count(i)) << "receipt " << i << " was answered as audited but is not";
    // The stream sends one audit at a time, so at most one call was in flight at the kill. That
    // call may have committed without its answer arriving.
    EXPECT_LE(audited.size(), answeredDone.size() + 1);   // at most the one in flight went through unanswered
    // The test expects each audited receipt to add one journal row, one unit of goods 1, and two
    // units of goods 2 at A-1. All four figures must therefore equal the count of flags, and a
    // half-posted receipt would break at least one equality.
    const double n = double(audited.size());
    EXPECT_EQ(number(*accountSet, QStringLiteral("SELECT COUNT(*) FROM \"PostingJournal\"")), n);
    EXPECT_EQ(number(*accountSet, QStringLiteral("SELECT \"Quantity\" FROM \"Inventory\" WHERE \"GoodsNo\" = 1")), n);
    EXPECT_EQ(number(*accountSet, QStringLiteral("SELECT \"Quantity\" FROM \"Inventory\" WHERE \"GoodsNo\" = 2")), 2 * n);
    EXPECT_EQ(number(*accountSet, QStringLiteral("SELECT \"Quantity\" FROM \"InventoryStorageLocation\" WHERE \"StorageLocationCode\" = 'A-1'")), 2 * n);

    // the restarted server goes on where the stream stopped
    qint64 code = 0;
    // A new session on the restarted server audits every receipt not yet flagged. Each must be
    // accepted, so none is left in a state the server refuses.
    rpc::Client c = clerk(again, code);
    for (int i = 1; i <= Receipts; ++i)
        if (!audited.count(i))
            ASSERT_EQ(audit(c, code, i), 0) << "receipt " << i;
    // With all receipts audited once, goods 2 must hold 2 × 80 = 160.
    EXPECT_EQ(number(*accountSet, QStringLiteral("SELECT \"Quantity\" FROM \"Inventory\" WHERE \"GoodsNo\" = 2")), 2.0 * Receipts);
}

} // namespace

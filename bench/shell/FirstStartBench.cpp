// The first start of a new client (empty SoftwareData folder) against a server holding 100 000 goods and
// 20 000 customers, driven through the shell's start-up code without windows: connect and compare versions,
// the system data through the disk cache, language table, account set, metadata with its reports, hints,
// login, the start-up's base-data caches, and then the goods and customer caches a first document opens.
// Measured against fetching the same packets over the same kind of connection with no client work
// ("x_fetch": the calls made, the wrapped packets received, nothing unwrapped or decoded). Memory: the heap the
// client holds afterwards ("client_bytes") against the packets' decoded size ("x_decoded_packets").
// The server runs in a child process so that the client's heap is its own. YC_BENCH_GOODS and
// YC_BENCH_CUSTOMERS set the sizes (CI runs them small); PostgreSQL is not needed here (the data path on it
// is measured by bench_appserver_data). Not part of the test run.
//
// Release run on the shared 2-core machine, load average 12-14, 3 repetitions of 3 starts, zlib writing:
//   100 000 goods, 20 000 customers: x_fetch 0.94-1.29 (16-25 s a start, the client's own thread 0.16-0.38 s
//   of CPU: the time is the server's building and compressing of the packets, which the bare fetch pays too).
//   client_bytes 153 MB against 14.0 MB of decoded packets (x_decoded_packets 10.9); with 2 000 goods and 500
//   customers 14.4 MB against 0.8 MB: about 14 MB is the metadata (module stores, reports, language table) and
//   the rest grows with the cached rows, about ten times their packet bytes: the data set keeps a value object
//   per cell (goods: 30 columns). Cells in column storage would be the next step (core/DataSet).
//   After libdeflate took over the writing (load average 8-10, one repetition): 8.8 s a start, x_fetch 0.97,
//   client_bytes 153 MB (10.9x).
//   After loaded rows went into the data set's cell store (words only for cells that are not null, texts in shared
//   blocks; load average 14-15, one repetition of 3 starts): client_bytes 39.0 MB against 14.0 MB of decoded
//   packets (x_decoded_packets 2.78, was 10.9); about 14 MB of it is the metadata, so the cached rows take about
//   1.8 times their packet bytes. 21.2 s a start at that load, x_fetch 1.29, the client's own thread 0.25 s of CPU.
#include "support/BenchServer.h"
#include "support/BulkRows.h"
#include "support/Measure.h"
#include "support/RatioReporter.h"

#include "metadata/Language.h"
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "metadata/uModuleFunctions.h"
#include "server/BaseDataCaches.h"
#include "server/ClientDataConnection.h"
#include "server/InterfaceHintsFromMetadata.h"
#include "server/RemoteCalls.h"
#include "server/ServerMethodsBaseClient.h"
#include "shell/ClientEnvironment.h"
#include "shell/ClientGlobals.h"
#include "shell/StartUp.h"
#include "shell/SystemDataCache.h"
#include "sql/ReportQuery.h"

#include "core/Packet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using benchsupport::heapInUse;
using benchsupport::nanosOf;

using benchsupport::BenchServer;

const QString AccountSet = QStringLiteral("bench");
const QString AccountSetPassword = QStringLiteral("pw");
constexpr int SystemEmployeeNo = 1;

int goodsCount() { return benchsupport::sizeFromEnvironment("YC_BENCH_GOODS", 100000); }
int customerCount() { return benchsupport::sizeFromEnvironment("YC_BENCH_CUSTOMERS", 20000); }

void fillBaseData(const BenchServer &server)
{
    const auto bulk = benchsupport::bulkRowsOf(server);
    bulk->write("Goods", {"GoodsNo", "GoodsCode", "GoodsName", "Unit", "Remark", "EditDate"}, [](const benchsupport::RowSink &row) {
        for (int i = 1; i <= goodsCount(); ++i)
            row({QByteArray::number(100000 + i), "G" + QByteArray::number(100000 + i), QStringLiteral("商品 %1").arg(i).toUtf8(), "件",
                 QStringLiteral("备注").toUtf8(), "2026-01-01 10:00:00"});
    });
    bulk->write("Customer", {"CustomerNo", "CustomerCode", "CustomerName", "MobilePhone", "Address", "EditDate"}, [](const benchsupport::RowSink &row) {
        for (int i = 1; i <= customerCount(); ++i)
            row({QByteArray::number(100000 + i), "C" + QByteArray::number(100000 + i), QStringLiteral("客户 %1").arg(i).toUtf8(),
                 "1390000" + QByteArray::number(1000 + i % 9000), QStringLiteral("城东路 %1 号").arg(i).toUtf8(), "2026-01-01 10:00:00"});
    });
}

// The server in a child process: started and filled, its port written to the pipe, ended when the parent
// closes its end.
struct ServerProcess {
    pid_t pid = -1;
    int toChild = -1;
    quint16 port = 0;

    ServerProcess()
    {
        int up[2], down[2];
        if (pipe(up) != 0 || pipe(down) != 0)
            throw std::runtime_error("no pipe for the server process");
        pid = fork();
        if (pid == 0) {
            close(up[0]);
            close(down[1]);
            runChild(up[1], down[0]);
        }
        close(up[1]);
        close(down[0]);
        toChild = down[1];
        if (read(up[0], &port, sizeof port) != sizeof port || port == 0)
            throw std::runtime_error("the server process did not start");
        close(up[0]);
    }
    ~ServerProcess()
    {
        close(toChild);
        waitpid(pid, nullptr, 0);
    }

    [[noreturn]] static void runChild(int up, int down)
    {
        quint16 port = 0;
        try {
            BenchServer server{QString()};
            fillBaseData(server);
            port = server.port();
            if (write(up, &port, sizeof port) != sizeof port)
                _exit(1);
            char byte;
            while (read(down, &byte, 1) > 0) {
            }
        } catch (const std::exception &e) {
            std::fprintf(stderr, "bench server: %s\n", e.what());
            if (port == 0 && write(up, &port, sizeof port) < 0)
                _exit(1);
        }
        _exit(0);
    }
};

ServerProcess *theServer = nullptr;

// The start-up's data steps in its order, the account-set and login forms replaced by the calls they make.
// The caches of the goods and customers follow, as the first document window opens them.
void firstStart(const QString &softwareData)
{
    shell::SetSoftwareDataPath(softwareData);
    server::TfrmBaseClientDataConnection &connection = server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), theServer->port);
    if (!connection.IsConnected || server::GetVersionNo() != server::ClientVersionNo)
        throw std::runtime_error("no server of this version");
    shell::SystemDataLoadResult systemData = shell::LoadSystemData(softwareData, false, shell::ServerSystemDataFetch());
    if (!systemData.errors.isEmpty())
        throw std::runtime_error(systemData.errors.join(QLatin1Char('\n')).toStdString());
    metadata::SystemDataSets sets;
    shell::SystemDataSetsFromPackets(systemData.packets, sets);
    shell::SetSystemDataPackets(std::move(systemData.packets));
    metadata::LoadLanguageTable(*sets.get(QStringLiteral("SystemLanguage")));
    shell::ClientEnvironment &environment = shell::TheClientEnvironment();
    environment.loggedOut();
    if (const QString refused = server::ServerCheckDatabase(AccountSet, AccountSetPassword); !refused.isEmpty())
        throw std::runtime_error(refused.toStdString());
    shell::LoadUserDatabaseInfo();
    metadata::LoadModuleData(sets, &sql::ComposeBuiltInReports);
    shell::UseModuleStores(metadata::CurrentModuleStoresShared());
    server::LoadInterfaceHints(metadata::CurrentModuleStores(), sets);
    if (const QString refused = server::ServerEmployeeLogin(SystemEmployeeNo, QString::fromLatin1(BenchServer::EmployeePassword)); !refused.isEmpty())
        throw std::runtime_error(refused.toStdString());
    environment.setConnection(&connection, connection.UserDatabaseCode);
    environment.loggedIn(SystemEmployeeNo);
    shell::LoadBaseDataCaches();
    shell::InitDeveloperInfo();
    for (const char *code : {"frmGoods", "frmCustomer"})
        if (!shell::ClientBaseData().PointToAndSyncBaseData(QString::fromLatin1(code)) ||
            shell::ClientBaseData().GetBaseDataSet(QString::fromLatin1(code))->recordCount() == 0)
            throw std::runtime_error(std::string("the cache of ") + code + " stayed empty");
}

// The modules whose whole tables the start fetches.
QList<int> fetchedModules()
{
    const metadata::ModuleStores &stores = metadata::CurrentModuleStores();
    QList<int> modules;
    for (const QString &code : shell::StartUpBaseDataModuleCodes(stores) + QStringList{QStringLiteral("frmGoods"), QStringLiteral("frmCustomer")})
        modules << stores.GetModulePropertyByCode(code)->ModuleNo;
    return modules;
}

// The same packets over a connection of their own, as they come off the wire (nothing unwrapped).
std::vector<QByteArray> fetchPackets(const QList<int> &modules)
{
    server::TfrmBaseClientDataConnection connection(QStringLiteral("127.0.0.1"), theServer->port);
    server::TServerMethodsBaseClient proxy(connection);
    std::vector<QByteArray> packets;
    benchmark::DoNotOptimize(proxy.GetVersionNo());
    for (int index = 0; index < metadata::SystemDataNames().size(); ++index) {
        qint32 editCount = 0;
        packets.push_back(proxy.InterfaceGetSystemDataByIndex(index, editCount));
    }
    qint64 code = 0;
    proxy.ServerCheckDatabase(AccountSet, AccountSetPassword, code);
    proxy.ServerEmployeeLogin(code, SystemEmployeeNo, QString::fromLatin1(BenchServer::EmployeePassword));
    for (int moduleNo : modules)
        packets.push_back(proxy.InterfaceGetModuleTableData(code, moduleNo, QString()));
    return packets;
}

qint64 decodedSize(const std::vector<QByteArray> &packets)
{
    qint64 bytes = 0;
    QString error;
    for (const QByteArray &wire : packets)
        bytes += core::unwrapPacket(wire, &error).size();
    return bytes;
}

size_t heapBeforeAnyStart = 0;   // set by main, once the application object exists

void BM_FirstStart(benchmark::State &state)
{
    QList<int> modules;
    qint64 measured = 0, baseline = 0;
    for (auto _ : state) {
        QTemporaryDir softwareData;
        measured += nanosOf([&] { firstStart(softwareData.path()); });
        state.PauseTiming();
        if (modules.isEmpty())
            modules = fetchedModules();
        baseline += nanosOf([&] { benchmark::DoNotOptimize(fetchPackets(modules)); });
        state.ResumeTiming();
    }
    // The last start's state (it replaced the one before) is what the client holds now.
    const double held = double(heapInUse() - heapBeforeAnyStart);
    const double decoded = double(decodedSize(fetchPackets(modules)));
    state.counters["x_fetch"] = double(measured) / double(baseline);
    state.counters["client_bytes"] = held;
    state.counters["decoded_packet_bytes"] = decoded;
    state.counters["x_decoded_packets"] = held / decoded;
    state.counters["goods"] = goodsCount();
    state.counters["customers"] = customerCount();
}

BENCHMARK(BM_FirstStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    ServerProcess serverProcess;   // before any thread of this process exists
    theServer = &serverProcess;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    shell::ConnectClientSeams();
    heapBeforeAnyStart = heapInUse();
    return benchsupport::runPrintingCounters(argc, argv);
}

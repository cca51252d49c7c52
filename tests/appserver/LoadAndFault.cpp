// Load and fault run against the real server program, on this machine only: many clients make a bounded
// number of mixed calls (reads, read-modify-write saves and two-row inserts as deltas) while the server is
// killed with SIGKILL once and started again. Afterwards every acknowledged write must be there and no
// two-row insert may be half there. Prints calls per second and the 99th percentile of the answer times.
// Runs on SQLite, and on PostgreSQL when YC_TEST_PG_CONNINFO names a test server.
#include "store/PostgresStore.h"

#include "core/DataSet.h"
#include "core/Packet.h"
#include "rpc/Client.h"
#include "rpc/MethodCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

using rpc::WireValue;

namespace {

constexpr int GoodsModule = 10001;
const QString AccountSet = QStringLiteral("load");
const QString Password = QStringLiteral("load-pw");
constexpr qint64 KeyBase = 1000000;   // keys of one client: (client + 1) * KeyBase + ...

struct Options {
    QString serverProgram;
    QString seedDir;
    int clients = 50;
    int callsPerClient = 240;
    int deadlineSeconds = 100;   // one engine's run stops starting calls after this
};

// The server program on a fixed port; killed with SIGKILL and started again on the same data.
class ServerProcess final {
public:
    ServerProcess(const Options &options, QString dataDir, QString database)
        : m_options(options), m_dataDir(std::move(dataDir)), m_database(std::move(database)) {}
    ~ServerProcess() { kill(); }

    void start()
    {
        QStringList args{QStringLiteral("--data-dir"), m_dataDir, QStringLiteral("--port"), QString::number(m_port),
                         QStringLiteral("--seed-dir"), m_options.seedDir};
        if (!m_database.isEmpty())
            args << QStringLiteral("--database") << m_database;
        // The log goes to a file: a pipe nobody reads would stop the server once it is full.
        const QString logFile = QDir(m_dataDir).filePath(QStringLiteral("server-%1.log").arg(++m_starts));
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(logFile);
        m_process.start(m_options.serverProgram, args);
        static const QRegularExpression listening(QStringLiteral("listening on \\S+ port (\\d+)"));
        QElapsedTimer waited;
        waited.start();
        QString log;
        while (waited.elapsed() < 120000 && m_process.state() != QProcess::NotRunning) {
            QThread::msleep(50);
            QFile file(logFile);
            if (file.open(QIODevice::ReadOnly))
                log = QString::fromUtf8(file.readAll());
            if (const auto match = listening.match(log); match.hasMatch()) {
                m_port = match.captured(1).toUShort();
                return;
            }
        }
        throw std::runtime_error("the server did not start: " + log.right(2000).toStdString());
    }
    void kill()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();   // SIGKILL
            m_process.waitForFinished(10000);
        }
    }
    quint16 port() const { return m_port; }

private:
    const Options &m_options;
    QString m_dataDir;
    QString m_database;
    QProcess m_process;
    quint16 m_port = 0;
    int m_starts = 0;
};

std::unique_ptr<core::DataSet> unpack(const WireValue &packet)
{
    auto data = std::make_unique<core::DataSet>();
    QString error;
    const QByteArray raw = core::unwrapPacket(packet.toPacket(), &error);
    if (!error.isEmpty() || !data->loadPacket(raw).isEmpty())
        throw std::runtime_error("a packet that does not load");
    return data;
}

// The employee's session that every client uses (one password check, not one per client: argon2 is meant
// to be slow), opened again after the server came back.
class SharedLogin final {
public:
    // The token and code to use; a new login when the one the caller had (seen) stopped working.
    std::pair<QByteArray, qint64> current(quint16 port, const QByteArray &seen)
    {
        std::lock_guard lock(m_mutex);
        if (m_token.isEmpty() || m_token == seen)
            login(port);
        return {m_token, m_code};
    }

private:
    void login(quint16 port)
    {
        rpc::Client client(rpc::ClientOptions{2000, 60000, rpc::DefaultMaxFrameBytes, nullptr});
        client.connect(QStringLiteral("127.0.0.1"), port);
        const rpc::CallResult checked = client.call(QStringLiteral("ServerCheckDatabase"),
                                                    {WireValue::string(AccountSet), WireValue::string(Password), WireValue::int64(0)});
        if (!checked.result.toString().isEmpty())
            throw std::runtime_error("the account set was refused: " + checked.result.toString().toStdString());
        const qint64 code = checked.params[2].toInt64();
        const QString login = client.call(QString::fromUtf16(rpc::method::EmployeeLogin),
                                          {WireValue::int64(code), WireValue::int32(1), WireValue::string({})}).result.toString();
        if (!login.isEmpty())
            throw std::runtime_error("the employee login was refused: " + login.toStdString());
        m_token = client.sessionToken();
        m_code = code;
    }

    std::mutex m_mutex;
    QByteArray m_token;
    qint64 m_code = 0;
};

// One client's connection on the shared session.
struct Session {
    rpc::Client client{rpc::ClientOptions{2000, 30000, rpc::DefaultMaxFrameBytes, nullptr}};
    qint64 code = 0;

    void open(quint16 port, SharedLogin &login)
    {
        const auto [token, sessionCode] = login.current(port, client.sessionToken());
        client.disconnect();
        client.connect(QStringLiteral("127.0.0.1"), port);
        client.setSessionToken(token);
        code = sessionCode;
    }
    std::unique_ptr<core::DataSet> goods(const QString &condition)
    {
        return unpack(client.call(QStringLiteral("InterfaceGetModuleSqlData"),
                                  {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                                   WireValue::string(condition), WireValue::string({})}).result);
    }
    // 0 when the delta was applied.
    qint32 apply(const core::DataSet &changed)
    {
        return client.call(QStringLiteral("ServerApplyUpdates"),
                           {WireValue::int64(code), WireValue::int32(GoodsModule), WireValue::int32(1),
                            WireValue::packet(core::wrapPacket(changed.deltaPacket()))}).result.toInt32();
    }
};

// What each client did and what the server acknowledged.
struct Ledger {
    std::mutex mutex;
    std::vector<std::pair<qint64, qint64>> ackedPairs;       // both rows of an acknowledged insert
    std::vector<std::pair<qint64, qint64>> triedPairs;       // every insert sent, acknowledged or not
    std::map<qint64, std::vector<std::pair<QString, bool>>> names;   // row -> names saved, in order, acknowledged?
    std::vector<double> latenciesMs;
    std::atomic<int> calls{0};
    std::atomic<int> errors{0};   // answers that were neither a result nor a lost connection
};

void clientLoop(int index, const Options &options, std::atomic<quint16> &port, std::atomic<int> &done, Ledger &ledger,
                const QElapsedTimer &clock, SharedLogin &login)
{
    Session session;
    std::vector<qint64> ownRows;
    std::vector<double> latencies;
    QRandomGenerator random(quint32(index) * 7919u + 1u);
    bool open = false;
    for (int i = 0; i < options.callsPerClient && clock.elapsed() < options.deadlineSeconds * 1000; ++i) {
        try {
            if (!open) {
                session.open(port.load(), login);
                open = true;
            }
            QElapsedTimer t;
            t.start();
            const int kind = ownRows.empty() ? 2 : int(random.bounded(3));
            if (kind == 0) {   // read
                session.goods(QStringLiteral("a.GoodsNo >= %1 and a.GoodsNo < %2").arg((index + 1) * KeyBase).arg((index + 2) * KeyBase));
            } else if (kind == 1) {   // save: read one own row, change its name, send the change
                const qint64 row = ownRows[size_t(random.bounded(int(ownRows.size())))];
                auto record = session.goods(QStringLiteral("a.GoodsNo = %1").arg(row));
                if (record->recordCount() == 1) {
                    const QString name = QStringLiteral("v%1-%2").arg(index).arg(i);
                    record->first();
                    record->edit();
                    record->fieldByName(QStringLiteral("GoodsName")).setValue(name);
                    record->post();
                    {
                        std::lock_guard lock(ledger.mutex);
                        ledger.names[row].push_back({name, false});
                    }
                    const bool applied = session.apply(*record) == 0;
                    std::lock_guard lock(ledger.mutex);
                    ledger.names[row].back().second = applied;
                }
            } else {   // two rows in one delta: both or neither
                const qint64 first = (index + 1) * KeyBase + qint64(i) * 2;
                auto empty = session.goods(QStringLiteral("a.GoodsNo = -1"));
                for (qint64 no : {first, first + 1}) {
                    empty->append();
                    empty->fieldByName(QStringLiteral("GoodsNo")).setValue(no);
                    empty->fieldByName(QStringLiteral("GoodsCode")).setValue(QStringLiteral("L%1").arg(no));
                    empty->fieldByName(QStringLiteral("GoodsName")).setValue(QStringLiteral("new"));
                    empty->fieldByName(QStringLiteral("StopFlag")).setValue(qint64(0));
                    empty->post();
                }
                {
                    std::lock_guard lock(ledger.mutex);
                    ledger.triedPairs.push_back({first, first + 1});
                }
                if (session.apply(*empty) == 0) {
                    std::lock_guard lock(ledger.mutex);
                    ledger.ackedPairs.push_back({first, first + 1});
                    ownRows.push_back(first);
                }
            }
            latencies.push_back(double(t.nsecsElapsed()) / 1e6);
            ++ledger.calls;
        } catch (const rpc::RemoteError &e) {
            if (e.errorClass() == QLatin1String(rpc::errorclass::AccessDenied)) {
                open = false;   // the session ended with the server: log in again
            } else {
                ++ledger.errors;
                std::lock_guard lock(ledger.mutex);
                std::cerr << "client " << index << ": " << e.errorClass().toStdString() << ": " << e.message().toStdString() << "\n";
            }
        } catch (const std::exception &) {
            // The server is away (killed, starting again): try again shortly with a new session.
            open = false;
            QThread::msleep(100);
        }
        ++done;
    }
    std::lock_guard lock(ledger.mutex);
    ledger.latenciesMs.insert(ledger.latenciesMs.end(), latencies.begin(), latencies.end());
}

// Checks the data against the ledger; prints and returns the number of faults.
int verify(Session &session, const Ledger &ledger)
{
    auto rows = session.goods(QStringLiteral("a.GoodsNo >= %1").arg(KeyBase));
    std::map<qint64, QString> present;
    for (rows->first(); !rows->eof(); rows->next())
        present[rows->fieldByName(QStringLiteral("GoodsNo")).value().toInt64()] = rows->fieldByName(QStringLiteral("GoodsName")).value().toString();
    int lost = 0, half = 0, wrongName = 0;
    for (const auto &[a, b] : ledger.ackedPairs)
        lost += int(!present.count(a)) + int(!present.count(b));
    for (const auto &[a, b] : ledger.triedPairs)
        half += int(present.count(a) != present.count(b));
    for (const auto &[row, saves] : ledger.names) {
        if (!present.count(row))
            continue;
        // The last acknowledged name, or one sent after it whose answer was lost.
        size_t lastAcked = saves.size();
        for (size_t i = 0; i < saves.size(); ++i)
            if (saves[i].second)
                lastAcked = i;
        QStringList allowed;
        for (size_t i = lastAcked == saves.size() ? 0 : lastAcked; i < saves.size(); ++i)
            allowed << saves[i].first;
        if (lastAcked == saves.size())
            allowed << QStringLiteral("new");
        wrongName += int(!allowed.contains(present.at(row)));
    }
    std::cout << "  acknowledged inserts " << ledger.ackedPairs.size() << " (rows " << 2 * ledger.ackedPairs.size()
              << "), rows present " << present.size() << "; lost " << lost << ", half-applied " << half
              << ", saves lost " << wrongName << "\n";
    return lost + half + wrongName;
}

// One engine: start, load, kill in the middle, start again, finish, check. Returns the number of faults.
int runEngine(const Options &options, const QString &engine, const QString &database)
{
    QTemporaryDir dir;
    QFile ini(QDir(dir.path()).filePath(QStringLiteral("server.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write server.ini");
    ini.write("[Server]\nSelfServiceAccountSets=true\nMaxConnectionsPerSource=400\nMaxConnections=400\n");
    ini.close();
    ServerProcess server(options, dir.path(), database);
    server.start();
    {
        rpc::Client admin;
        admin.connect(QStringLiteral("127.0.0.1"), server.port());
        const QString created = admin.call(QStringLiteral("ServerCreateUserDatabase3"),
                                           {WireValue::string({}), WireValue::string(AccountSet), WireValue::string(Password),
                                            WireValue::string({}), WireValue::string({})}).result.toString();
        if (!created.isEmpty())
            throw std::runtime_error("the account set was not created: " + created.toStdString());
    }

    Ledger ledger;
    std::atomic<quint16> port{server.port()};
    std::atomic<int> done{0};
    SharedLogin login;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> clients;
    for (int i = 0; i < options.clients; ++i)
        clients.emplace_back(clientLoop, i, std::cref(options), std::ref(port), std::ref(done), std::ref(ledger), std::cref(clock), std::ref(login));
    const int total = options.clients * options.callsPerClient;
    while (done.load() < total * 2 / 5 && clock.elapsed() < options.deadlineSeconds * 1000)
        QThread::msleep(20);
    server.kill();
    std::cout << engine.toStdString() << ": killed the server (SIGKILL) after " << done.load() << " calls\n";
    server.start();
    for (std::thread &t : clients)
        t.join();
    const double seconds = double(clock.elapsed()) / 1000.0;

    std::vector<double> &latencies = ledger.latenciesMs;
    std::sort(latencies.begin(), latencies.end());
    const double p99 = latencies.empty() ? 0 : latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    std::cout << engine.toStdString() << ": " << options.clients << " clients, " << ledger.calls.load() << " calls answered in "
              << seconds << " s: " << int(double(ledger.calls.load()) / seconds) << " calls/s, p99 " << p99 << " ms, errors "
              << ledger.errors.load() << "\n";
    Session checker;
    checker.open(server.port(), login);
    return verify(checker, ledger) + ledger.errors.load();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Options options;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--server"))
            options.serverProgram = args[i + 1];
        else if (args[i] == QLatin1String("--seed-dir"))
            options.seedDir = args[i + 1];
        else if (args[i] == QLatin1String("--clients"))
            options.clients = qBound(1, args[i + 1].toInt(), 200);
        else if (args[i] == QLatin1String("--calls"))
            options.callsPerClient = qBound(1, args[i + 1].toInt(), 2000);
    }
    if (options.serverProgram.isEmpty() || options.seedDir.isEmpty()) {
        std::cerr << "usage: yc_load_fault --server PROGRAM --seed-dir DIR [--clients N] [--calls N]\n";
        return 2;
    }
    int passed = 0, failed = 0;
    std::vector<std::pair<QString, QString>> engines{{QStringLiteral("sqlite"), QString()}};
    if (const QByteArray pg = qgetenv("YC_TEST_PG_CONNINFO"); !pg.isEmpty()) {
        // The database name of the address is the prefix of the store's databases: a fresh one.
        QString address = QString::fromUtf8(pg).remove(QRegularExpression(QStringLiteral("\\bdbname=\\S+")));
        engines.push_back({QStringLiteral("postgresql"),
                           address + QStringLiteral(" dbname=ycload%1").arg(QRandomGenerator::global()->bounded(1000000))});
    }
    for (const auto &[engine, database] : engines) {
        try {
            const int faults = runEngine(options, engine, database);
            (faults == 0 ? passed : failed) += 1;
        } catch (const std::exception &e) {
            std::cout << engine.toStdString() << ": " << e.what() << "\n";
            ++failed;
        }
        if (!database.isEmpty()) {
            try {
                appserver::store::PostgresStore::dropAllDatabases(database);
            } catch (const std::exception &e) {
                std::cout << engine.toStdString() << ": dropping the databases: " << e.what() << "\n";
            }
        }
    }
    std::cout << passed << " passed, " << failed << " failed\n";
    return failed == 0 ? 0 : 1;
}

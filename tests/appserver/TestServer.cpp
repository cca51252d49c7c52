/*
 * Runs an AppServer in-process for tests, on a free port with a temporary data folder and a
 * private copy of the fixture seed. The constructor copies the seed files, routes the server's log
 * lines into a list guarded by a mutex, then starts the server. start builds the settings and
 * applies the caller's tweak last, so a tweak overrides any default. restart destroys the running
 * server and starts a new one on the same folders. The remaining methods open clients and wrap
 * protocol calls that many tests need.
 */
#include "TestServer.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

QString TestServer::fixtureSeedDir()
{
    // YC_APPSERVER_FIXTURES is a path supplied by the build.
    return QStringLiteral(YC_APPSERVER_FIXTURES "/seed");
}

TestServer::TestServer(const std::function<void(appserver::ServerSettings &)> &tweak) : m_tweak(tweak)
{
    QDir().mkpath(seedDir());
    const QDir fixture(fixtureSeedDir());
    const QStringList files = fixture.entryList({QStringLiteral("*.json")}, QDir::Files);
    if (files.isEmpty())
        throw std::runtime_error("fixture seed files not found");
    for (const QString &f : files)
        QFile::copy(fixture.filePath(f), QDir(seedDir()).filePath(f));
    // The sink may be called from the server's worker threads, so each append takes the lock.
    appserver::log::setSink([this](const QString &line) {
        std::lock_guard lock(m_logMutex);
        m_log << line;
    });
    start();
}

TestServer::~TestServer()
{
    // The server is destroyed first, so its shutdown lines still reach m_log; the sink is cleared
    // before the member it captures goes away.
    m_server.reset();
    appserver::log::setSink(nullptr);
}

void TestServer::start()
{
    appserver::ServerSettings settings;
    settings.dataDir = dataDir();
    settings.seedDir = seedDir();
    // Port 0 lets the operating system choose a free port; port() reports the one actually bound.
    settings.port = 0;
    settings.workerThreads = 4;
    settings.hashCost = appserver::security::HashCost::Minimum;
    // The client's own "create account set" form sends no administration password.
    settings.selfServiceAccountSets = true;
    settings.selfServiceAccountSetsPerHour = settings.selfServiceAccountSetsPerHourTotal = 1000000;
    if (m_tweak)
        m_tweak(settings);
    m_server = std::make_unique<appserver::AppServer>(settings);
    m_server->start();
}

void TestServer::restart()
{
    // The old server is destroyed before the new one starts on the same data folder and seed copy.
    m_server.reset();
    start();
}

rpc::Client TestServer::client() const
{
    rpc::Client c(rpc::ClientOptions{2000, 10000, rpc::DefaultMaxFrameBytes});
    c.connect(QStringLiteral("127.0.0.1"), port());
    return c;
}

QStringList TestServer::logLines() const
{
    // A copy is returned under the lock, so callers can read it while the server goes on logging.
    std::lock_guard lock(m_logMutex);
    return m_log;
}

QString TestServer::createAccountSet(const QString &name, const QString &password)
{
    rpc::Client c = client();
    // The empty first string means no administration password, which works because start enables
    // self-service account sets.
    const rpc::CallResult r = c.call(QStringLiteral("ServerCreateUserDatabase3"),
                                     {rpc::WireValue::string({}), rpc::WireValue::string(name), rpc::WireValue::string(password),
                                      rpc::WireValue::string(QStringLiteral("contact")), rpc::WireValue::string(QStringLiteral("friend"))});
    return r.result.toString();
}

qint64 TestServer::checkAccountSet(rpc::Client &client, const QString &name, const QString &password)
{
    const rpc::CallResult r = client.call(QStringLiteral("ServerCheckDatabase"),
                                          {rpc::WireValue::string(name), rpc::WireValue::string(password), rpc::WireValue::int64(0)});
    // An empty result text means the password was accepted, and params[2] then holds the
    // account-set code; otherwise 0 is returned.
    return r.result.toString().isEmpty() ? r.params[2].toInt64() : 0;
}

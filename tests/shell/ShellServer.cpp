/*
 * Starts an application server inside the test process and points the client's single base data
 * connection at it. The destructor removes that connection before stopping the server.
 * openInEnvironment repeats the shell's pre-login steps in order: check the account set, load
 * system data into a cache folder, turn the packets into data sets, build module stores, load
 * interface hints, then give the stores and the connection to the environment. The text of the
 * first step that fails is returned.
 */
#include "ShellServer.h"

#include "security/Secrets.h"
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"
#include "server/ClientDataConnection.h"
#include "server/InterfaceHintsFromMetadata.h"
#include "server/RemoteCalls.h"
#include "server/ServerMethodsBaseClient.h"
#include "shell/ClientEnvironment.h"
#include "shell/SystemDataCache.h"
#include "sql/ReportQuery.h"

ShellServer::ShellServer(const QString &adminPassword, const std::function<void(appserver::ServerSettings &)> &adjust)
    : m_adminPassword(adminPassword)
{
    appserver::ServerSettings settings;
    settings.dataDir = m_dir.filePath(QStringLiteral("data"));
    settings.seedDir = appserver::AppServer::defaultSeedDir();
    // Port 0 lets the system pick a free port; port() then reports the one actually bound, which
    // the connection below uses.
    settings.port = 0;
    settings.workerThreads = 2;
    // The minimal hash cost keeps password hashing quick in tests.
    settings.hashCost = appserver::security::HashCost::Minimum;
    if (!adminPassword.isEmpty())
        settings.adminPasswordHash = appserver::security::hashPassword(adminPassword, settings.hashCost);
    // The client's own "create account set" form sends no administration password.
    settings.selfServiceAccountSets = true;
    // Very high hourly limits keep repeated account-set creation across tests from being
    // throttled.
    settings.selfServiceAccountSetsPerHour = settings.selfServiceAccountSetsPerHourTotal = 1000000;
    // adjust runs after every default is set, so it can override any of them, including the admin
    // password hash.
    if (adjust)
        adjust(settings);
    m_server = std::make_unique<appserver::AppServer>(settings);
    m_server->start();
    // The connection is made only after start(), because port() is known only then.
    server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), port());
}

ShellServer::~ShellServer()
{
    // The connection is closed first, while the server is still running.
    server::DestroyBaseClientDataConnection();
    m_server.reset();
}

QString ShellServer::createAccountSet(const QString &name) const
{
    server::TServerMethodsBaseClient proxy(*server::frmBaseClientDataConnection());
    QString password;
    // The server's answer text is returned unchanged; per the header it is empty on success.
    return proxy.ServerCreateUserDatabase3(m_adminPassword, name, password, QStringLiteral("t"), QStringLiteral("t"));
}

QString ShellServer::openInEnvironment(shell::ClientEnvironment &environment, const QString &accountSet,
                                       const QString &dataFolder)
{
    const QString refused = server::ServerCheckDatabase(accountSet, QString());
    if (!refused.isEmpty())
        return refused;
    // The metadata is built into stores of the test's own, as a window under test would get it.
    const shell::SystemDataLoadResult data = shell::LoadSystemData(dataFolder, true, shell::ServerSystemDataFetch());
    if (!data.errors.isEmpty())
        return data.errors.join(QLatin1Char('\n'));
    metadata::SystemDataSets sets;
    const QStringList unreadable = shell::SystemDataSetsFromPackets(data.packets, sets);
    if (!unreadable.isEmpty())
        return unreadable.join(QLatin1Char('\n'));
    auto stores = std::make_shared<metadata::ModuleStores>();
    metadata::BuildModuleStores(*stores, sets, &sql::ComposeBuiltInReports);
    // The server's refusals are shown by their hint texts, as after the start-up.
    if (const QString error = server::LoadInterfaceHints(*stores, sets); !error.isEmpty())
        return error;
    environment.setModules(stores);
    server::TfrmBaseClientDataConnection *connection = server::frmBaseClientDataConnection();
    // The environment gets the same global connection the proxy calls use, together with its
    // account-set code.
    environment.setConnection(connection, connection->UserDatabaseCode);
    return {};
}

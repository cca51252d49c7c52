/*
 * Runs the application server's life cycle. Start loads the settings file, opens the store and
 * loads system data from the seed directory. It then fills the system modules' tables and upgrades
 * every account set. Next it builds the account sets, module catalogue, services and dispatcher,
 * and starts a listener whose handler passes each request to the dispatcher. Stop shuts down only
 * the listener; everything else stays until the server is destroyed.
 */
#include "AppServer.h"

#include "accounts/AccountSets.h"
#include "data/ModuleCatalogue.h"
#include "methods/Dispatcher.h"
#include "net/Listener.h"
#include "net/Log.h"
#include "schema/SchemaBuilder.h"
#include "schema/SchemaUpgrade.h"
#include "security/Secrets.h"
#include "session/Sessions.h"
#include "store/StatementTimeLimit.h"
#include "store/Store.h"
#include "systemdata/SystemData.h"
#include "systemdata/SystemModuleTables.h"

namespace appserver {

// Members are destroyed in reverse order of declaration. The listener, whose handler holds a raw
// pointer to the dispatcher, goes first, and the dispatcher goes before the services and stores it
// uses.
struct AppServer::Impl {
    ServerSettings settings;
    std::unique_ptr<store::Store> store;
    schema::AccountSetSchema systemTables;   // the system modules' tables and rows, from the seed
    SystemData systemData;
    Sessions sessions;
    std::unique_ptr<AccountSets> accountSets;
    std::unique_ptr<ModuleCatalogue> modules;
    std::unique_ptr<AppServices> services;
    std::unique_ptr<Dispatcher> dispatcher;
    std::unique_ptr<net::Listener> listener;
};

// An empty seed directory in the settings is replaced by the built-in default.
AppServer::AppServer(ServerSettings settings) : d(std::make_unique<Impl>())
{
    d->settings = std::move(settings);
    if (d->settings.seedDir.isEmpty())
        d->settings.seedDir = defaultSeedDir();
}

// Stopping here halts the listener's workers before the other members are destroyed.
AppServer::~AppServer()
{
    stop();
}

QString AppServer::defaultSeedDir()
{
    return QStringLiteral(YC_DEFAULT_SEED_DIR);
}

void AppServer::start()
{
    security::initialise();
    // An error from the settings file ends start before anything is opened.
    if (const QString error = d->settings.loadSettingsFile(); !error.isEmpty())
        throw std::runtime_error(error.toStdString());
    // The time limit is set before the store is opened and before any query below.
    store::setStatementTimeLimit(std::chrono::milliseconds(d->settings.statementTimeLimitMs));
    d->store = store::openStore(d->settings.dataDir, d->settings.databaseUrl);
    // Problems found while loading the seed are only logged, and start continues.
    for (const QString &warning : d->systemData.load(d->store->system(), d->settings.seedDir))
        log::warning(warning);
    // This has to run before upgradeAccountSets, which refreshes each account set from the
    // d->systemTables filled here.
    fillSystemModuleTables();
    upgradeAccountSets();
    d->accountSets = std::make_unique<AccountSets>(*d->store, d->systemData, d->sessions, d->settings);
    d->modules = std::make_unique<ModuleCatalogue>(d->systemData);
    // The services hold references to the store, system data, sessions, account sets and settings,
    // and a pointer to the catalogue. All of these are members that outlive it.
    d->services.reset(new AppServices{*d->store, d->systemData, d->sessions, *d->accountSets, d->settings, d->modules.get()});
    d->dispatcher = std::make_unique<Dispatcher>(*d->services, MethodRegistry::standard(), d->settings.logCalls);

    net::ListenerOptions options;
    options.address = d->settings.listenAddress;
    options.port = d->settings.port;
    options.workers = d->settings.workerThreads;
    options.maxConnections = d->settings.maxConnections;
    options.maxFrameBytes = d->settings.maxFrameBytes;
    options.readTimeoutMs = d->settings.readTimeoutMs;
    options.writeTimeoutMs = d->settings.writeTimeoutMs;
    options.idleTimeoutMs = d->settings.idleTimeoutMs;
    // Only the dispatcher pointer is captured, so the handler does not depend on d.
    Dispatcher *dispatcher = d->dispatcher.get();
    d->listener = std::make_unique<net::Listener>(options, [dispatcher](rpc::Request request) { return dispatcher->handle(std::move(request)); });
    d->listener->start();
    // The port is read back from the listener rather than from the settings.
    log::info(QStringLiteral("listening on %1 port %2, data in %3, seed from %4")
                  .arg(options.address).arg(d->listener->port()).arg(d->settings.dataDir, d->settings.seedDir));
}

namespace {

// Each of the three lists is logged only when it is non-empty. Tables of system modules left alone
// because another table already has that name are logged as a warning.
void logRefresh(const QString &where, const SystemTablesRefresh &refresh)
{
    if (!refresh.rebuilt.isEmpty())
        log::info(QStringLiteral("%1: system module tables filled: %2").arg(where, refresh.rebuilt.join(QLatin1String(", "))));
    if (!refresh.dropped.isEmpty())
        log::info(QStringLiteral("%1: system module tables dropped: %2").arg(where, refresh.dropped.join(QLatin1String(", "))));
    if (!refresh.foreign.isEmpty())
        log::warning(QStringLiteral("%1: tables of system modules left alone because a table of that name exists: %2")
                         .arg(where, refresh.foreign.join(QLatin1String(", "))));
}

} // namespace

void AppServer::fillSystemModuleTables()
{
    d->systemTables = schema::SchemaBuilder(d->systemData).buildSystemModuleTables(d->settings.systemTablesDir);
    logRefresh(QStringLiteral("system"), refreshSystemModuleTables(*d->store->systemModuleTables(), d->systemTables, QDateTime::currentDateTime()));
}

// One plan is built from the seed and the initial-rows folder, then applied to each account set in
// turn. A name without a record is skipped.
void AppServer::upgradeAccountSets()
{
    schema::SchemaBuilder builder(d->systemData);
    builder.addInitialRowsFolder(d->settings.initialRowsDir);   // for tables the catalogue added
    const schema::AccountSetSchema plan = builder.build({});      // employees exist: no password is made
    for (const QString &name : d->store->system().accountSetNames()) {
        const auto record = d->store->system().accountSetByName(name);
        if (!record)
            continue;
        // A failure in one account set is logged, and the loop goes on to the next.
        try {
            const std::unique_ptr<store::AccountSetStore> accountSet = d->store->accountSet(*record);
            const schema::SchemaUpgrade upgrade = schema::upgradeAccountSetTables(*accountSet, plan);
            if (!upgrade.addedTables.isEmpty() || !upgrade.addedColumns.isEmpty())
                log::info(QStringLiteral("account set %1 upgraded: new tables %2; new columns %3")
                              .arg(name, upgrade.addedTables.join(QLatin1String(", ")), upgrade.addedColumns.join(QLatin1String(", "))));
            logRefresh(QStringLiteral("account set ") + name, refreshSystemModuleTables(*accountSet, d->systemTables, QDateTime::currentDateTime()));
        } catch (const std::exception &e) {
            // The other account sets are still served; this one answers with the database's errors.
            log::error(QStringLiteral("account set %1 could not be upgraded: %2").arg(name, QString::fromUtf8(e.what())));
        }
    }
}

// Calling stop again does nothing, because the listener has already been reset.
void AppServer::stop()
{
    if (d->listener) {
        d->listener->stop();
        d->listener.reset();
        log::info(QStringLiteral("stopped"));
    }
}

quint16 AppServer::port() const
{
    // Gives 0 while no listener is running, either before start or after stop.
    return d->listener ? d->listener->port() : 0;
}

const ServerSettings &AppServer::settings() const
{
    return d->settings;
}

QStringList AppServer::unimplementedMethods() const
{
    return MethodRegistry::standard().unimplemented();
}

} // namespace appserver

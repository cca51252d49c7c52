// yanchuan-server: the application server program.
#include "AppServer.h"
#include "net/Log.h"
#include "security/Secrets.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <csignal>
#include <iostream>
#include <pthread.h>
#include <sys/stat.h>

namespace {

// Runs instead of the server when "hash-password" is the only positional argument. The security
// layer is initialised before hashing, and getline drops the line's newline, so a password ended
// with Enter is hashed without it. The hash goes to standard output and the exit code is 0.
int hashPasswordCommand()
{
    // For server.ini: reads one password line from standard input, prints its argon2id hash.
    appserver::security::initialise();
    std::string line;
    std::getline(std::cin, line);
    std::cout << appserver::security::hashPassword(QString::fromStdString(line), appserver::security::HashCost::Interactive).toStdString() << std::endl;
    return 0;
}

} // namespace

// Exit codes are 2 for a command-line error, 1 when the server fails to start, and 0 after a stop
// signal.
int main(int argc, char **argv)
{
    ::umask(077);   // the data folder, the databases and the log hold secrets: the server's user alone reads them
    // Signals are taken by sigwait below, so every thread must have them blocked from the start.
    sigset_t stopSignals;
    // The mask is set before QCoreApplication and the server exist because threads inherit their
    // creator's mask. A thread left unblocked could take SIGTERM or SIGINT with the default action
    // and end the process without server.stop().
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("yanchuan-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Application server. \"yanchuan-server hash-password\" hashes a password read from standard input for server.ini."));
    parser.addHelpOption();
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of system.db, the account-set files and server.ini."), QStringLiteral("DIR"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("Address to listen on (default 127.0.0.1)."), QStringLiteral("ADDR"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (default 605)."), QStringLiteral("N"), QStringLiteral("605"));
    const QCommandLineOption database(QStringLiteral("database"), QStringLiteral("postgresql://... or a libpq connection string: the PostgreSQL store instead of the SQLite files."), QStringLiteral("URL"));
    const QCommandLineOption seedDir(QStringLiteral("seed-dir"), QStringLiteral("Folder of the system data seed files."), QStringLiteral("DIR"), appserver::AppServer::defaultSeedDir());
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("PEM certificate (chain) to serve TLS with."), QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("PEM private key of --cert."), QStringLiteral("FILE"));
    parser.addOptions({dataDir, listen, port, database, seedDir, cert, key});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("optional: hash-password"));
    parser.process(app);

    // Only the exact argument list "hash-password" selects the command. It returns before
    // --data-dir is checked, so hashing needs no data folder.
    if (parser.positionalArguments() == QStringList{QStringLiteral("hash-password")})
        return hashPasswordCommand();
    QTextStream err(stderr);
    if (!parser.positionalArguments().isEmpty()) {
        err << "yanchuan-server: unknown command " << parser.positionalArguments().join(QLatin1Char(' ')) << Qt::endl;
        return 2;
    }
    if (!parser.isSet(dataDir)) {
        err << "yanchuan-server: --data-dir is required" << Qt::endl;
        return 2;
    }
    bool portOk = false;
    // toUInt fails on a sign or a non-digit, so "-1" is refused through portOk. "70000" parses but
    // fails the range check, and 0 passes.
    const uint portNumber = parser.value(port).toUInt(&portOk);
    if (!portOk || portNumber > 65535) {
        err << "yanchuan-server: --port must be a number from 0 to 65535" << Qt::endl;
        return 2;
    }

    appserver::ServerSettings settings;
    settings.dataDir = parser.value(dataDir);
    settings.listenAddress = parser.value(listen);
    // The cast loses nothing because the range was checked above.
    settings.port = quint16(portNumber);
    settings.databaseUrl = parser.value(database);
    settings.seedDir = parser.value(seedDir);
    settings.certificateFile = parser.value(cert);
    settings.keyFile = parser.value(key);

    appserver::AppServer server(settings);
    // A start failure goes to the server log, not stderr, and the process ends before waiting on
    // any signal.
    try {
        server.start();
    } catch (const std::exception &e) {
        appserver::log::error(QString::fromUtf8(e.what()));
        return 1;
    }
    int signal = 0;
    // Blocks the main thread until SIGTERM or SIGINT arrives while the server's own threads keep
    // working. stop() then runs here, before main returns.
    sigwait(&stopSignals, &signal);
    appserver::log::info(QStringLiteral("signal %1: stopping").arg(signal));
    server.stop();
    return 0;
}

#pragma once
// A server started in-process on a free port with a temporary data folder and a copy of the fixture seed.
#include "AppServer.h"
#include "net/Log.h"

#include "rpc/Client.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

class TestServer final {
public:
    // tweak adjusts the settings before the start (limits, timeouts).
    explicit TestServer(const std::function<void(appserver::ServerSettings &)> &tweak = {});
    ~TestServer();

    void restart();   // same data folder and seed copy
    quint16 port() const { return m_server->port(); }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }
    QString seedDir() const { return m_dir.filePath(QStringLiteral("seed")); }
    appserver::AppServer &server() { return *m_server; }

    rpc::Client client() const;
    QStringList logLines() const;

    // Creates an account set through the protocol; returns the error text ("" on success).
    QString createAccountSet(const QString &name, const QString &password);
    // Checks the password on the given client; returns the account-set code (0 when refused).
    static qint64 checkAccountSet(rpc::Client &client, const QString &name, const QString &password);

    static QString fixtureSeedDir();

private:
    void start();

    QTemporaryDir m_dir;
    std::function<void(appserver::ServerSettings &)> m_tweak;
    std::unique_ptr<appserver::AppServer> m_server;
    mutable std::mutex m_logMutex;
    QStringList m_log;
};

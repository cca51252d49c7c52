#pragma once
// An application server in-process on a free port, with a temporary data folder and the real seed, and
// the client's connection to it.
#include "AppServer.h"

#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace shell {
class ClientEnvironment;
}

class ShellServer final {
public:
    // With an administration password the server also creates demo account sets ("..._test").
    // `adjust` changes the settings before the server starts (another version, a download link).
    explicit ShellServer(const QString &adminPassword = {},
                         const std::function<void(appserver::ServerSettings &)> &adjust = {});
    ~ShellServer();
    quint16 port() const { return m_server->port(); }

    // A new account set made with the administration password; an error text, empty on success.
    QString createAccountSet(const QString &name) const;
    // Opens the account set and gives the environment its own metadata (loaded through a system data cache in
    // `dataFolder`) and the connection, as the shell does before the login; an error text, empty on success.
    static QString openInEnvironment(shell::ClientEnvironment &environment, const QString &accountSet,
                                     const QString &dataFolder);

private:
    QString m_adminPassword;
    QTemporaryDir m_dir;
    std::unique_ptr<appserver::AppServer> m_server;
};

#pragma once
// An application server in-process on a free port, with a temporary data folder and the real seed, and
// the client's connection to it.
#include "AppServer.h"

#include <QTemporaryDir>
#include <memory>

class ShellServer final {
public:
    // With an administration password the server also creates demo account sets ("..._test").
    explicit ShellServer(const QString &adminPassword = {});
    ~ShellServer();
    quint16 port() const { return m_server->port(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<appserver::AppServer> m_server;
};

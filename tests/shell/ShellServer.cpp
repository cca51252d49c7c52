#include "ShellServer.h"

#include "security/Secrets.h"
#include "server/ClientDataConnection.h"

ShellServer::ShellServer(const QString &adminPassword)
{
    appserver::ServerSettings settings;
    settings.dataDir = m_dir.filePath(QStringLiteral("data"));
    settings.seedDir = appserver::AppServer::defaultSeedDir();
    settings.port = 0;
    settings.workerThreads = 2;
    settings.hashCost = appserver::security::HashCost::Minimum;
    if (!adminPassword.isEmpty())
        settings.adminPasswordHash = appserver::security::hashPassword(adminPassword, settings.hashCost);
    m_server = std::make_unique<appserver::AppServer>(settings);
    m_server->start();
    server::CreateBaseClientDataConnection(QStringLiteral("127.0.0.1"), port());
}

ShellServer::~ShellServer()
{
    server::DestroyBaseClientDataConnection();
    m_server.reset();
}

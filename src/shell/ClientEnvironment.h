#pragma once
// The shell's one FormEnvironment and what it points at: the base-data caches of the module metadata in
// use, the proxy over the client's connection, the logged-in employee and their rights. The metadata and
// its caches are replaced together; the employee and the rights after each login.
#include "core/DataSet.h"
#include "forms/FormEnvironment.h"

#include <QHash>
#include <memory>

namespace server {
class RemoteCallChannel;
}

namespace shell {

class ClientEnvironment final {
public:
    ClientEnvironment();
    ~ClientEnvironment();
    ClientEnvironment(const ClientEnvironment &) = delete;
    ClientEnvironment &operator=(const ClientEnvironment &) = delete;

    // New metadata: the caches, which point into the old stores, are dropped with them.
    void setModules(std::shared_ptr<const metadata::ModuleStores> modules);
    // The channel the proxy calls on and the account set its calls name.
    void setConnection(server::RemoteCallChannel *channel, qint64 userDatabaseCode);
    void setServerClock(std::function<QDateTime()> serverNow) { m_environment.serverNow = std::move(serverNow); }
    void setOpenModule(std::function<void(const QString &, const QString &)> open) { m_environment.openModule = std::move(open); }
    void setOpenModuleWithSearch(std::function<void(const QString &, const QList<QPair<QString, QString>> &)> open)
    {
        m_environment.openModuleWithSearch = std::move(open);
    }
    void setSoftwareDataPath(const QString &path) { m_environment.softwareDataPath = path; }
    void setSwitches(bool manufacturingEnabled, bool developmentMode)
    {
        m_environment.manufacturingEnabled = manufacturingEnabled;
        m_environment.developmentMode = developmentMode;
    }

    // After a login: the employee's record (the employee cache is fetched whole again: before the login
    // the server sends only the login columns) and their module rights. False when the rights could not be
    // loaded; controlled modules then stay closed.
    bool loggedIn(int employeeNo);
    // Before a new account set is chosen: no employee, no rights.
    void loggedOut();

    // The caches of the metadata set by setModules; that must have been called.
    server::BaseDataCaches &caches();
    const metadata::ModuleStores *modules() const { return m_modules.get(); }
    const forms::LoginEmployee &employee() const { return m_environment.employee; }
    const forms::FormEnvironment &formEnvironment() const { return m_environment; }

    // The module rights of the logged-in employee: a module without right control is open to all.
    bool hasModuleRight(int moduleNo) const;
    // An operation ("add", "edit", "audit"...) on a module, as the rights editor saved it; loaded once per
    // module and login.
    bool hasOperationRight(int moduleNo, const QString &operationCode);

private:
    QHash<QString, bool> loadOperationRights(int moduleNo);

    std::shared_ptr<const metadata::ModuleStores> m_modules;
    std::unique_ptr<server::BaseDataCaches> m_caches;
    std::unique_ptr<server::TServerMethodsBaseClient> m_proxy;
    core::DataSet m_moduleRights;
    QHash<int, QHash<QString, bool>> m_operationRights;   // by module, by lower-case operation code
    forms::FormEnvironment m_environment;
};

// The process's environment, which every module window is given.
ClientEnvironment &TheClientEnvironment();
// The process's base-data caches (those of TheClientEnvironment).
server::BaseDataCaches &ClientBaseData();

} // namespace shell

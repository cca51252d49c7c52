/*
 * Holds the client's session state: the module metadata with the base-data caches built from it,
 * the server proxy for the current channel, and the logged-in employee with module and operation
 * rights. Forms reach all of this through m_environment, whose right checks call back into this
 * object. setModules must come before anything that uses caches(), and loggedIn first discards
 * whatever the previous login left behind.
 */
#include "shell/ClientEnvironment.h"

#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "server/ServerMethodsBaseClient.h"
#include "sql/ModuleQuery.h"

#include <stdexcept>

namespace shell {

namespace {

const QString EmployeeModuleCode = QStringLiteral("frmEmployee");
const QString OperationRightModuleCode = QStringLiteral("frmEmployeeModuleOperationRight");
const QString OperationModuleCode = QStringLiteral("frmOperation");

// Accepts "1" or "true" in any letter case, so "TRUE" counts as true while "yes" or "0" counts as
// false.
bool IsTrue(const QString &flag)
{
    return flag == QStringLiteral("1") || flag.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

ClientEnvironment::ClientEnvironment()
{
    // The callbacks capture this, so they answer from this object's current rights.
    m_environment.hasModuleRight = [this](int moduleNo) { return hasModuleRight(moduleNo); };
    m_environment.hasOperationRight = [this](int moduleNo, const QString &code) { return hasOperationRight(moduleNo, code); };
}

ClientEnvironment::~ClientEnvironment() = default;

void ClientEnvironment::setModules(std::shared_ptr<const metadata::ModuleStores> modules)
{
    // The caches and the cached operation rights belong to the old metadata, so they are dropped
    // before the swap. Null modules leave the caches null, and caches() then throws.
    m_caches.reset();
    m_operationRights.clear();
    m_modules = std::move(modules);
    if (m_modules)
        m_caches = std::make_unique<server::BaseDataCaches>(*m_modules);
    m_environment.modules = m_modules.get();
    m_environment.caches = m_caches.get();
}

void ClientEnvironment::setConnection(server::RemoteCallChannel *channel, qint64 userDatabaseCode)
{
    // A null channel leaves no proxy, but the account-set code is stored either way.
    m_proxy = channel ? std::make_unique<server::TServerMethodsBaseClient>(*channel) : nullptr;
    m_environment.proxy = m_proxy.get();
    m_environment.userDatabaseCode = userDatabaseCode;
}

server::BaseDataCaches &ClientEnvironment::caches()
{
    if (!m_caches)
        throw std::logic_error("the base-data caches are used before the module metadata is loaded");
    return *m_caches;
}

bool ClientEnvironment::loggedIn(int employeeNo)
{
    // Clears the previous employee and rights first, so a failed lookup below cannot mix data from
    // two logins.
    loggedOut();
    forms::LoginEmployee &employee = m_environment.employee;
    employee.employeeNo = employeeNo;
    // Without employee metadata, the number also serves as the code, so employee 7 gets the code
    // "7".
    employee.code = QString::number(employeeNo);
    const metadata::TModuleClass *employees = m_modules ? m_modules->GetModulePropertyByCode(EmployeeModuleCode) : nullptr;
    if (employees) {
        server::BaseDataCaches &cache = caches();
        // Forgets and then re-syncs, so the flags come from the server rather than from data
        // cached before this login.
        cache.forget(EmployeeModuleCode);
        cache.PointToAndSyncBaseData(EmployeeModuleCode);
        const QString key = QString::number(employeeNo);
        const auto field = [&](const QString &name) { return cache.GetBaseDataFieldValue(EmployeeModuleCode, key, name, false); };
        employee.code = field(employees->PrimaryCodeField);
        employee.name = field(employees->PrimaryNameField);
        employee.systemAdministrator = IsTrue(field(QStringLiteral("SystemFlag")));
        // An administrator can always view finance fields, whatever the stored flag says.
        employee.canViewFinanceField = employee.systemAdministrator || IsTrue(field(QStringLiteral("CanViewFinanceField")));
    }
    // loggedIn returns this result, so it is false when the module rights could not be loaded.
    return server::InterfaceGetEmployeeModuleRight(m_moduleRights, employeeNo);
}

void ClientEnvironment::loggedOut()
{
    m_environment.employee = {};
    m_moduleRights.close();
    m_operationRights.clear();
}

bool ClientEnvironment::hasModuleRight(int moduleNo) const
{
    const metadata::TModuleClass *module = m_modules ? m_modules->GetModuleProperty(moduleNo) : nullptr;
    // Unknown modules, administrators and modules without right control all pass.
    if (!module || m_environment.employee.systemAdministrator || !module->RightControlEnabled)
        return true;
    if (!m_moduleRights.isActive())
        return false;
    const core::Value allowed =
        m_moduleRights.lookup(QStringLiteral("ModuleNo"), {core::Value(qint64(moduleNo))}, QStringLiteral("EnabledFlag"));
    // A module missing from the rights, or one with a null flag, is denied.
    return !allowed.isNull() && allowed.toBool();
}

bool ClientEnvironment::hasOperationRight(int moduleNo, const QString &operationCode)
{
    if (m_environment.employee.systemAdministrator)
        return true;
    auto it = m_operationRights.find(moduleNo);
    if (it == m_operationRights.end())
        it = m_operationRights.insert(moduleNo, loadOperationRights(moduleNo));
    // Codes are stored and looked up in lower case, so the check ignores case; an unknown code is
    // denied.
    return it->value(operationCode.toLower(), false);
}

QHash<QString, bool> ClientEnvironment::loadOperationRights(int moduleNo)
{
    QHash<QString, bool> rights;
    const metadata::TModuleClass *rightsModule = m_modules ? m_modules->GetModulePropertyByCode(OperationRightModuleCode) : nullptr;
    const metadata::TModuleClass *operations = m_modules ? m_modules->GetModulePropertyByCode(OperationModuleCode) : nullptr;
    if (!rightsModule || !operations || m_environment.employee.employeeNo < 0)
        return rights;
    core::DataSet rows;
    const sql::ModuleDataRequest request{
        .moduleNo = rightsModule->ModuleNo,
        .condition = sql::EmployeeOperationRightCondition(m_environment.employee.employeeNo, moduleNo)};
    if (!server::GetModuleData(rows, request))
        return rights;
    const core::Field *number = rows.findField(QStringLiteral("OperationNo"));
    const core::Field *enabled = rows.findField(QStringLiteral("EnabledFlag"));
    if (!number || !enabled)
        return rights;
    caches().PointToAndSyncBaseData(OperationModuleCode);
    for (rows.first(); !rows.eof(); rows.next()) {
        // Each row holds an operation number, and its code is looked up in the operation base
        // data; rows whose number has no code are skipped.
        const QString code = caches().GetBaseDataFieldValue(OperationModuleCode, number->asString(), operations->PrimaryCodeField, false);
        if (!code.isEmpty())
            rights.insert(code.toLower(), enabled->asBoolean());
    }
    return rights;
}

ClientEnvironment &TheClientEnvironment()
{
    // Created on first use and shared by the whole client.
    static ClientEnvironment environment;
    return environment;
}

server::BaseDataCaches &ClientBaseData()
{
    // Throws std::logic_error until setModules has supplied the metadata.
    return TheClientEnvironment().caches();
}

} // namespace shell

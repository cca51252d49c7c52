#pragma once
// What a module window needs from the rest of the client, handed to it when it is built (the maps take
// MapEnvironment the same way). A window reads nothing process-wide: a test builds one against a fixture
// (in-process server, demo account set) by filling this struct.
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

namespace metadata {
class ModuleStores;
}
namespace server {
class BaseDataCaches;
class TServerMethodsBaseClient;
}

namespace forms {

// The logged-in employee as the windows see it. The server checks every call again; these only decide
// what a window offers.
struct LoginEmployee {
    int employeeNo = -1;
    QString code;
    QString name;
    bool systemAdministrator = false;   // every module and operation
    bool canViewFinanceField = false;   // finance columns are masked with "******" otherwise
};

struct FormEnvironment {
    const metadata::ModuleStores *modules = nullptr;   // module, field and SQL metadata of the system data
    server::BaseDataCaches *caches = nullptr;          // one cache per base-data module
    server::TServerMethodsBaseClient *proxy = nullptr; // the server's methods
    qint64 userDatabaseCode = 0;                       // the account set every call names
    LoginEmployee employee;

    // Rights of the logged-in employee; unset means allowed (tests, system administrators).
    std::function<bool(int moduleNo)> hasModuleRight;
    std::function<bool(int moduleNo, const QString &operationCode)> hasOperationRight;

    // The server's date and time as the client keeps it; the local clock when unset.
    std::function<QDateTime()> serverNow;
    // Opening another module (a document from a report line, a record from a reference): the form registry.
    std::function<void(const QString &moduleCode, const QString &keyFieldValue)> openModule;
    // Opening a module with values in its search controls (field name, value) and searching: a report line
    // without a document shows the stock of its SKU and warehouse. Unset: openModule without a key.
    std::function<void(const QString &moduleCode, const QList<QPair<QString, QString>> &searchValues)> openModuleWithSearch;

    QString softwareDataPath;   // with trailing separator: templates, ini files, remembered folders
    bool manufacturingEnabled = false;   // the account set's switch: bill-of-material screens
    bool developmentMode = false;        // the developer's build: system records editable, timings shown

    QDateTime now() const { return serverNow ? serverNow() : QDateTime::currentDateTime(); }
    bool allowsModule(int moduleNo) const
    {
        return employee.systemAdministrator || !hasModuleRight || hasModuleRight(moduleNo);
    }
    bool allowsOperation(int moduleNo, const QString &operationCode) const
    {
        return employee.systemAdministrator || !hasOperationRight || hasOperationRight(moduleNo, operationCode);
    }
};

} // namespace forms

#pragma once
// Builds table plans from the system data, through the module stores of the metadata library (template
// fields included): one table per table of each module (maps own none, reports only a table no other module stores), columns from its
// stored fields with their data-type codes, keys from the module's primary-key fields.
//  - An account set: the tables of the business modules (ModuleNo 10000 and above), the employee table
//    with the login columns and the system employee, and initial rows from seed folders.
//  - The system modules (below 10000): their tables with the rows the seed gives them.
#include "AccountSetSchema.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace appserver {
class SystemData;
}
namespace metadata {
class ModuleStores;
}

namespace appserver::schema {

struct SystemEmployee {
    QString code = QStringLiteral("admin");
    QString name = QStringLiteral("系统管理员");
    QString passwordHash;
    // A fresh hash of the initial password for every other employee of the initial rows. Passwords are
    // never taken from seed files. Unset: those employees get none and cannot log in until one is set.
    std::function<QString()> employeePasswordHash;
};

class SchemaBuilder final {
public:
    explicit SchemaBuilder(const SystemData &systemData) : m_systemData(systemData) {}

    // Folders with "<TableName>.json" files (packet JSON) whose rows a new account set receives, applied in
    // the order added; a row replaces a row of an earlier folder with the same key (the demo company
    // replaces the initial one). Columns that the table lacks are ignored; a missing folder adds nothing.
    void addInitialRowsFolder(const QString &folder) { m_initialRowsFolders << folder; }

    // Throws std::runtime_error naming the module, field or file when the metadata cannot make a table.
    AccountSetSchema build(const SystemEmployee &systemEmployee) const;

    // The tables of the system modules. A table that is one of the system data sets (Module,
    // InterfaceHint, ...) takes that set's rows; any other the rows of "<rowsFolder>/<Table>.json" when
    // there is such a file, else none. Throws std::runtime_error as build() does, and for a file that
    // names no table of a system module.
    AccountSetSchema buildSystemModuleTables(const QString &rowsFolder) const;

    // A field of a module table that is a column of the server table (looked-up and temporary fields are not).
    static bool isStoredField(const QString &fieldName, int refModuleNo, const QString &keyFieldName, bool isTempField);
    static bool isValidIdentifier(const QString &name);

private:
    enum class ModuleRange { Business, System };
    void loadStores(metadata::ModuleStores &stores) const;
    static void addModuleTables(AccountSetSchema &schema, const metadata::ModuleStores &stores, ModuleRange range);
    static void addReportOwnTables(AccountSetSchema &schema, const metadata::ModuleStores &stores);
    static void dropEmptyTables(AccountSetSchema &schema);
    static void addEmployeeTable(AccountSetSchema &schema, const metadata::ModuleStores &stores, const SystemEmployee &systemEmployee);
    static void addRowsFolder(AccountSetSchema &schema, const QString &folder);
    static void setEmployeePasswords(AccountSetSchema &schema, const SystemEmployee &systemEmployee);

    const SystemData &m_systemData;
    QStringList m_initialRowsFolders;
};

} // namespace appserver::schema

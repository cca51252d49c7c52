#pragma once
// Builds a new account set's tables and initial rows from the system data, through the module stores of
// the metadata library (template fields included): one table per table of each business module (ModuleNo
// 10000 and above, reports and maps excepted), columns from its stored fields with their data-type codes,
// keys from the module's primary-key fields; the employee table with the login columns and the system
// employee; further initial rows from seed files.
#include "AccountSetSchema.h"

#include <QString>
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
};

class SchemaBuilder final {
public:
    explicit SchemaBuilder(const SystemData &systemData) : m_systemData(systemData) {}

    // Folder with "<TableName>.json" files (packet JSON) whose rows every new account set receives;
    // columns that the table lacks are ignored. Empty: none.
    void setInitialRowsFolder(const QString &folder) { m_initialRowsFolder = folder; }

    // Throws std::runtime_error naming the module or field when the metadata cannot make a table.
    AccountSetSchema build(const SystemEmployee &systemEmployee) const;

    // A field of a module table that is a column of the server table (looked-up and temporary fields are not).
    static bool isStoredField(const QString &fieldName, int refModuleNo, const QString &keyFieldName, bool isTempField);
    static bool isValidIdentifier(const QString &name);

private:
    void addBusinessTables(AccountSetSchema &schema, const metadata::ModuleStores &stores) const;
    static void dropEmptyTables(AccountSetSchema &schema);
    void addEmployeeTable(AccountSetSchema &schema, const metadata::ModuleStores &stores, const SystemEmployee &systemEmployee) const;
    void addInitialRows(AccountSetSchema &schema) const;

    const SystemData &m_systemData;
    QString m_initialRowsFolder;
};

} // namespace appserver::schema

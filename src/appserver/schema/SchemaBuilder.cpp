/*
 * Builds the AccountSetSchema for a new account set from the module metadata. Table plans come
 * from the stored fields and keys of the business or system modules, and empty tables are then
 * dropped. Next come the employee table with one system-employee row, then initial rows from
 * system data packets and JSON folders, where later rows replace earlier rows with the same key.
 * build() and buildSystemModuleTables() fix the order of these steps, and failures throw
 * std::runtime_error with a message naming the module, field or file.
 */
#include "SchemaBuilder.h"

#include "TableKeys.h"

#include "systemdata/SystemData.h"

#include "core/DataSet.h"
#include "core/PacketJson.h"
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace appserver::schema {

namespace {

// Type given to a stored field whose metadata has no type code.
const QString DefaultTextType = QStringLiteral("nvarchar(3072)");

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// Finds the table case-insensitively or appends an empty one; the returned reference is
// invalidated by the next append to schema.tables.
TablePlan &tableNamed(AccountSetSchema &schema, const QString &name)
{
    if (TablePlan *t = schema.findTable(name))
        return *t;
    schema.tables.push_back(TablePlan{name, {}, {}});
    return schema.tables.back();
}

// The first definition of a column wins, so a later module sharing the table cannot change an
// existing column's type. Names that differ only in case count as one column.
void addColumn(TablePlan &table, const QString &name, const QString &typeCode)
{
    if (!table.findColumn(name))
        table.columns.push_back(ColumnPlan{name, typeCode});
}

// The rows of a data set, cut to the columns the table has.
InitialRows rowsForTable(const TablePlan &table, const core::DataSet &ds)
{
    // Columns keep the data set's order and spelling; a field the table lacks is dropped together
    // with all its values.
    InitialRows rows;
    rows.table = table.name;
    std::vector<int> sourceColumns;
    for (int i = 0; i < ds.fieldCount(); ++i) {
        if (table.findColumn(ds.field(i).name())) {
            rows.columns << ds.field(i).name();
            sourceColumns.push_back(i);
        }
    }
    for (int r = 0; r < ds.recordCount(); ++r) {
        std::vector<core::Value> row;
        row.reserve(sourceColumns.size());
        for (int c : sourceColumns)
            row.push_back(ds.valueAt(r, c));
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

// The key of a row as text, or nothing when the rows lack a key column.
std::optional<QStringList> rowKey(const TablePlan &table, const InitialRows &rows, const std::vector<core::Value> &row)
{
    // Key columns follow the table's key order and are matched case-insensitively. Values are
    // compared as text, so a number and its text form give the same key.
    QStringList key;
    for (const QString &column : table.primaryKey) {
        const qsizetype at = rows.columns.indexOf(column, Qt::CaseInsensitive);
        // A block lacking any key column yields no key, so its rows neither replace other rows nor
        // are replaced.
        if (at < 0 || size_t(at) >= row.size())
            return std::nullopt;
        key << row[size_t(at)].toString();
    }
    return key;
}

// Appends the rows; a row with the key of an earlier one replaces it.
void addRows(AccountSetSchema &schema, InitialRows added)
{
    // Only planned tables with a key deduplicate; for other tables every row is appended. For
    // example, with key EmployeeNo, a folder row for 1 removes the row for 1 added earlier, and
    // the new block is appended after. Duplicate keys inside the added block itself are all kept.
    const TablePlan *table = schema.findTable(added.table);
    if (table && !table->primaryKey.isEmpty()) {
        QSet<QStringList> keys;
        for (const auto &row : added.rows)
            if (const auto key = rowKey(*table, added, row))
                keys.insert(*key);
        for (InitialRows &earlier : schema.rows) {
            if (earlier.table.compare(added.table, Qt::CaseInsensitive) != 0)
                continue;
            std::erase_if(earlier.rows, [&](const std::vector<core::Value> &row) {
                const auto key = rowKey(*table, earlier, row);
                return key && keys.contains(*key);
            });
        }
    }
    schema.rows.push_back(std::move(added));
}

} // namespace

const ColumnPlan *TablePlan::findColumn(const QString &column) const
{
    for (const ColumnPlan &c : columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

TablePlan *AccountSetSchema::findTable(const QString &name)
{
    for (TablePlan &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// Temporary fields never get columns. A field that refers to another module is stored only when
// its name equals keyFieldName in any case: with KeyFieldName CustomerNo, CustomerNo is stored and
// CustomerName is not.
bool SchemaBuilder::isStoredField(const QString &fieldName, int refModuleNo, const QString &keyFieldName, bool isTempField)
{
    if (isTempField)
        return false;
    // A looked-up field shows a column of another module through its local key column.
    const bool lookedUp = refModuleNo > 0 && !keyFieldName.isEmpty() && fieldName.compare(keyFieldName, Qt::CaseInsensitive) != 0;
    return !lookedUp;
}

// Accepts plain identifiers of 1 to 128 characters that start with a letter or underscore;
// metadata table and field names are checked against it before they enter a plan.
bool SchemaBuilder::isValidIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return pattern.match(name).hasMatch();
}

void SchemaBuilder::loadStores(metadata::ModuleStores &stores) const
{
    // The same module stores the client builds, so that both sides agree about every column.
    metadata::SystemDataSets sets;
    m_systemData.fillDataSets(sets);
    metadata::BuildModuleStores(stores, sets);
}

// The order matters. Business and report tables exist before dropEmptyTables, and the employee
// table is added after it so it is never dropped. Folders can target only tables planned by then,
// and passwords are set last so that folder rows get them too.
AccountSetSchema SchemaBuilder::build(const SystemEmployee &systemEmployee) const
{
    metadata::ModuleStores stores;
    loadStores(stores);
    AccountSetSchema schema;
    addModuleTables(schema, stores, ModuleRange::Business);
    addReportOwnTables(schema, stores);
    dropEmptyTables(schema);
    addEmployeeTable(schema, stores, systemEmployee);
    for (const QString &folder : m_initialRowsFolders)
        addRowsFolder(schema, folder);
    setEmployeePasswords(schema, systemEmployee);
    return schema;
}

AccountSetSchema SchemaBuilder::buildSystemModuleTables(const QString &rowsFolder) const
{
    metadata::ModuleStores stores;
    loadStores(stores);
    AccountSetSchema schema;
    addModuleTables(schema, stores, ModuleRange::System);
    dropEmptyTables(schema);
    // Each planned table with a non-empty system data packet of the same name gets its rows; a
    // packet that fails to load aborts the build.
    for (const TablePlan &table : schema.tables) {
        const SystemDataSet *set = m_systemData.byName(table.name);
        if (!set || set->packet.isEmpty())
            continue;
        core::DataSet rows;
        if (const QString error = rows.loadPacket(set->packet); !error.isEmpty())
            fail(QStringLiteral("system data %1 cannot be read: %2").arg(set->name, error));
        addRows(schema, rowsForTable(table, rows));
    }
    // Folder rows come last, so they replace packet rows that have the same key.
    addRowsFolder(schema, rowsFolder);
    return schema;
}

void SchemaBuilder::addModuleTables(AccountSetSchema &schema, const metadata::ModuleStores &stores, ModuleRange range)
{
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores.ModuleAt(i);
        // Only modules on the requested side of the system/business split contribute, excluding
        // Report and Map modules; both the main and the detail table of each module are planned.
        if (metadata::ModuleStores::IsSystemModule(module.ModuleNo) != (range == ModuleRange::System)
            || module.ModuleTypeCode == QLatin1String("Report") || module.ModuleTypeCode == QLatin1String("Map"))
            continue;
        for (int tableNo : {1, 2}) {
            const QString &tableName = tableNo == 1 ? module.TableName : module.DetailTableName;
            if (tableName.isEmpty())
                continue;
            if (!isValidIdentifier(tableName))
                fail(QStringLiteral("module %1 (%2) names the table \"%3\", which is not a plain name").arg(module.ModuleNo).arg(module.ModuleCode, tableName));
            // Several modules may name one table, and addColumn merges their columns.
            TablePlan &table = tableNamed(schema, tableName);
            const std::vector<metadata::TModuleFieldClass *> fields = stores.TableFields(module.ModuleNo, tableNo);
            for (const metadata::TModuleFieldClass *field : fields) {
                if (!isStoredField(field->FieldName, field->RefModuleNo, field->KeyFieldName, field->IsTempField))
                    continue;
                if (!isValidIdentifier(field->FieldName))
                    fail(QStringLiteral("module %1 has the field \"%2\", which is not a plain name").arg(module.ModuleNo).arg(field->FieldName));
                addColumn(table, field->FieldName, field->FieldDataTypeCode.isEmpty() ? DefaultTextType : field->FieldDataTypeCode);
            }
            // A module sharing another's lines adds no key of its own; the owner's plan has it.
            const QStringList key = tableNo == 2 && module.DetailSourceModuleNo != 0 ? QStringList() : tableKeyFields(stores, module, tableNo);
            // Key columns are added only if the table has them and only once, so a key field that
            // is looked up or temporary stays out of the key.
            for (const QString &column : key) {
                if (table.findColumn(column) && !table.primaryKey.contains(column, Qt::CaseInsensitive))
                    table.primaryKey << column;
            }
        }
    }
}

void SchemaBuilder::addReportOwnTables(AccountSetSchema &schema, const metadata::ModuleStores &stores)
{
    // A report over a table no other module stores ("OperationLog a", "MrpOperationResult a") keeps its
    // rows there, so the table exists from the start and the report reads empty, not missing.
    static const QRegularExpression ownTable(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s+a\\s*$"));
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores.ModuleAt(i);
        // The table name must be an identifier followed by the alias a, so "OperationLog a" gives
        // OperationLog. A table that is already planned is left as it is.
        const QRegularExpressionMatch match = ownTable.match(module.TableName);
        if (metadata::ModuleStores::IsSystemModule(module.ModuleNo) || module.ModuleTypeCode != QLatin1String("Report")
            || !match.hasMatch() || schema.findTable(match.captured(1)))
            continue;
        TablePlan &table = tableNamed(schema, match.captured(1));
        // Unlike module tables, an invalid field name here is skipped instead of failing the
        // build, and no key is set.
        for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 1))
            if (isStoredField(field->FieldName, field->RefModuleNo, field->KeyFieldName, field->IsTempField) && isValidIdentifier(field->FieldName))
                addColumn(table, field->FieldName, field->FieldDataTypeCode.isEmpty() ? DefaultTextType : field->FieldDataTypeCode);
    }
}

void SchemaBuilder::dropEmptyTables(AccountSetSchema &schema)
{
    // A module table whose fields are all looked up or temporary has nothing to store.
    std::erase_if(schema.tables, [](const TablePlan &t) { return t.columns.empty(); });
}

void SchemaBuilder::addEmployeeTable(AccountSetSchema &schema, const metadata::ModuleStores &stores, const SystemEmployee &systemEmployee)
{
    EmployeeTablePlan &plan = schema.employee;
    // The employee module's own table and key, code and name columns when the metadata has them.
    if (const metadata::TModuleClass *module = stores.GetModulePropertyByCode(QStringLiteral("frmEmployee"))) {
        if (!module->TableName.isEmpty())
            plan.table = module->TableName;
        if (!module->PrimaryKeyFieldIsMulti && !module->FirstPrimaryKeyField.isEmpty())
            plan.keyField = module->FirstPrimaryKeyField;
        if (!module->PrimaryCodeField.isEmpty())
            plan.codeField = module->PrimaryCodeField;
        if (!module->PrimaryNameField.isEmpty())
            plan.nameField = module->PrimaryNameField;
    }

    TablePlan &table = tableNamed(schema, plan.table);
    // Columns the module already planned keep their types; these calls only fill gaps.
    addColumn(table, plan.keyField, QStringLiteral("int"));
    addColumn(table, plan.codeField, QStringLiteral("varchar(255)"));
    addColumn(table, plan.nameField, QStringLiteral("varchar(255)"));
    addColumn(table, EmployeeTablePlan::PasswordField, DefaultTextType);
    for (const QString &f : {EmployeeTablePlan::CanLoginField, EmployeeTablePlan::StopField, EmployeeTablePlan::SystemField, EmployeeTablePlan::FinanceField})
        addColumn(table, f, QStringLiteral("bit"));
    // A key already set by the employee module's plan is kept.
    if (table.primaryKey.isEmpty())
        table.primaryKey << plan.keyField;

    InitialRows rows;
    rows.table = table.name;
    rows.columns = QStringList{plan.keyField, plan.codeField, plan.nameField, EmployeeTablePlan::PasswordField,
                               EmployeeTablePlan::CanLoginField, EmployeeTablePlan::StopField,
                               EmployeeTablePlan::SystemField, EmployeeTablePlan::FinanceField};
    // The single seed row is the system employee, with number 1. It is allowed to log in, not
    // stopped, flagged as system and allowed to view finance fields, and its order matches
    // rows.columns above.
    std::vector<core::Value> row = {core::Value(qint64(1)), core::Value(systemEmployee.code), core::Value(systemEmployee.name),
                                    core::Value(systemEmployee.passwordHash), core::Value(true), core::Value(false),
                                    core::Value(true), core::Value(true)};
    const QDateTime now = QDateTime::currentDateTime();
    // Creation and edit stamps get the build time only when the table has those columns.
    for (const char *stamp : {"CreateDate", "EditDate"}) {
        if (table.findColumn(QLatin1String(stamp))) {
            rows.columns << QLatin1String(stamp);
            row.push_back(core::Value(now));
        }
    }
    rows.rows.push_back(std::move(row));
    schema.rows.push_back(std::move(rows));
}

void SchemaBuilder::addRowsFolder(AccountSetSchema &schema, const QString &folder)
{
    // A folder that is empty or missing is ignored.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    const QDir dir(folder);
    // Files are read in name order and the base name picks the table case-insensitively. When two
    // files hold rows with the same key for one table, the file later in name order wins through
    // addRows.
    for (const QString &file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(file);
        const TablePlan *table = schema.findTable(QFileInfo(file).completeBaseName());
        if (!table)
            fail(QStringLiteral("rows %1 name a table that no module defines").arg(path));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        core::DataSet ds;
        const QString error = doc.isObject() ? core::dataSetFromJson(doc.object(), ds) : QStringLiteral("not a JSON object");
        if (!error.isEmpty())
            fail(QStringLiteral("rows %1: %2").arg(path, error));
        addRows(schema, rowsForTable(*table, ds));
    }
}

// Every employee row gets a password. Rows whose code equals the system employee's code get its
// hash, other rows get employeePasswordHash() when that is set, and otherwise an empty string. Any
// password a row already had is overwritten.
void SchemaBuilder::setEmployeePasswords(AccountSetSchema &schema, const SystemEmployee &systemEmployee)
{
    const EmployeeTablePlan &plan = schema.employee;
    for (InitialRows &rows : schema.rows) {
        if (rows.table.compare(plan.table, Qt::CaseInsensitive) != 0)
            continue;
        // Column lookups here are case-sensitive, unlike the table match, and a block without the
        // code column treats no row as the system employee.
        const int code = int(rows.columns.indexOf(plan.codeField));
        qsizetype password = rows.columns.indexOf(EmployeeTablePlan::PasswordField);
        if (password < 0) {
            rows.columns << EmployeeTablePlan::PasswordField;
            password = rows.columns.size() - 1;
        }
        for (std::vector<core::Value> &row : rows.rows) {
            // Rows are padded to the column count so that an appended password column exists in
            // every row; padding uses default Values.
            row.resize(size_t(rows.columns.size()));
            const bool isSystemEmployee = code >= 0 && row[size_t(code)].toString() == systemEmployee.code;
            row[size_t(password)] = core::Value(isSystemEmployee ? systemEmployee.passwordHash
                                                : systemEmployee.employeePasswordHash ? systemEmployee.employeePasswordHash()
                                                                                      : QString());
        }
    }
}

} // namespace appserver::schema

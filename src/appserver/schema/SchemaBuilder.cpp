#include "SchemaBuilder.h"

#include "systemdata/SystemData.h"

#include "core/DataSet.h"
#include "core/PacketJson.h"
#include "metadata/uLoadModuleData.h"
#include "metadata/uModuleStores.h"
#include "metadata/uSystemDataSets.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <stdexcept>

namespace appserver::schema {

namespace {

const QString PrimaryKeyUse = QStringLiteral("PrimaryKey");
const QString DefaultTextType = QStringLiteral("nvarchar(3072)");

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

TablePlan &tableNamed(AccountSetSchema &schema, const QString &name)
{
    if (TablePlan *t = schema.findTable(name))
        return *t;
    schema.tables.push_back(TablePlan{name, {}, {}});
    return schema.tables.back();
}

void addColumn(TablePlan &table, const QString &name, const QString &typeCode)
{
    if (!table.findColumn(name))
        table.columns.push_back(ColumnPlan{name, typeCode});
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

bool SchemaBuilder::isStoredField(const QString &fieldName, int refModuleNo, const QString &keyFieldName, bool isTempField)
{
    if (isTempField)
        return false;
    // A looked-up field shows a column of another module through its local key column.
    const bool lookedUp = refModuleNo > 0 && !keyFieldName.isEmpty() && fieldName.compare(keyFieldName, Qt::CaseInsensitive) != 0;
    return !lookedUp;
}

bool SchemaBuilder::isValidIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return pattern.match(name).hasMatch();
}

AccountSetSchema SchemaBuilder::build(const SystemEmployee &systemEmployee) const
{
    // The same module stores the client builds, so that both sides agree about every column.
    metadata::SystemDataSets sets;
    for (int i = 0; i < m_systemData.size(); ++i) {
        const SystemDataSet *set = m_systemData.at(i);
        if (set->packet.isEmpty())
            continue;
        if (const QString error = sets.at(i).loadPacket(set->packet); !error.isEmpty())
            fail(QStringLiteral("system data %1 cannot be read: %2").arg(set->name, error));
    }
    metadata::ModuleStores stores;
    metadata::BuildModuleStores(stores, sets);

    AccountSetSchema schema;
    addBusinessTables(schema, stores);
    dropEmptyTables(schema);
    addEmployeeTable(schema, stores, systemEmployee);
    addInitialRows(schema);
    return schema;
}

void SchemaBuilder::addBusinessTables(AccountSetSchema &schema, const metadata::ModuleStores &stores) const
{
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const metadata::TModuleClass &module = *stores.ModuleAt(i);
        if (metadata::ModuleStores::IsSystemModule(module.ModuleNo) || module.ModuleTypeCode == QLatin1String("Report")
            || module.ModuleTypeCode == QLatin1String("Map"))
            continue;
        for (int tableNo : {1, 2}) {
            const QString &tableName = tableNo == 1 ? module.TableName : module.DetailTableName;
            if (tableName.isEmpty())
                continue;
            if (!isValidIdentifier(tableName))
                fail(QStringLiteral("module %1 (%2) names the table \"%3\", which is not a plain name").arg(module.ModuleNo).arg(module.ModuleCode, tableName));
            TablePlan &table = tableNamed(schema, tableName);
            for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, tableNo)) {
                if (!isStoredField(field->FieldName, field->RefModuleNo, field->KeyFieldName, field->IsTempField))
                    continue;
                if (!isValidIdentifier(field->FieldName))
                    fail(QStringLiteral("module %1 has the field \"%2\", which is not a plain name").arg(module.ModuleNo).arg(field->FieldName));
                addColumn(table, field->FieldName, field->FieldDataTypeCode.isEmpty() ? DefaultTextType : field->FieldDataTypeCode);
                if (tableNo == 1 ? module.PrimaryKeyField.split(QLatin1Char(',')).contains(field->FieldName, Qt::CaseInsensitive)
                                 : stores.GetFieldUseTypeCode(field->FieldUseTypeNo) == PrimaryKeyUse) {
                    if (!table.primaryKey.contains(field->FieldName, Qt::CaseInsensitive))
                        table.primaryKey << field->FieldName;
                }
            }
        }
    }
}

void SchemaBuilder::dropEmptyTables(AccountSetSchema &schema)
{
    // A module table whose fields are all looked up or temporary has nothing to store.
    std::erase_if(schema.tables, [](const TablePlan &t) { return t.columns.empty(); });
}

void SchemaBuilder::addEmployeeTable(AccountSetSchema &schema, const metadata::ModuleStores &stores, const SystemEmployee &systemEmployee) const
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
    addColumn(table, plan.keyField, QStringLiteral("int"));
    addColumn(table, plan.codeField, QStringLiteral("varchar(255)"));
    addColumn(table, plan.nameField, QStringLiteral("varchar(255)"));
    addColumn(table, EmployeeTablePlan::PasswordField, DefaultTextType);
    for (const QString &f : {EmployeeTablePlan::CanLoginField, EmployeeTablePlan::StopField, EmployeeTablePlan::SystemField, EmployeeTablePlan::FinanceField})
        addColumn(table, f, QStringLiteral("bit"));
    if (table.primaryKey.isEmpty())
        table.primaryKey << plan.keyField;

    InitialRows rows;
    rows.table = table.name;
    rows.columns = QStringList{plan.keyField, plan.codeField, plan.nameField, EmployeeTablePlan::PasswordField,
                               EmployeeTablePlan::CanLoginField, EmployeeTablePlan::StopField,
                               EmployeeTablePlan::SystemField, EmployeeTablePlan::FinanceField};
    std::vector<core::Value> row = {core::Value(qint64(1)), core::Value(systemEmployee.code), core::Value(systemEmployee.name),
                                    core::Value(systemEmployee.passwordHash), core::Value(true), core::Value(false),
                                    core::Value(true), core::Value(true)};
    const QDateTime now = QDateTime::currentDateTime();
    for (const char *stamp : {"CreateDate", "EditDate"}) {
        if (table.findColumn(QLatin1String(stamp))) {
            rows.columns << QLatin1String(stamp);
            row.push_back(core::Value(now));
        }
    }
    rows.rows.push_back(std::move(row));
    schema.rows.push_back(std::move(rows));
}


void SchemaBuilder::addInitialRows(AccountSetSchema &schema) const
{
    if (m_initialRowsFolder.isEmpty())
        return;
    const QDir folder(m_initialRowsFolder);
    for (const QString &file : folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QString path = folder.filePath(file);
        TablePlan *table = schema.findTable(QFileInfo(file).completeBaseName());
        if (!table)
            fail(QStringLiteral("initial rows %1 name a table that no module defines").arg(path));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
        core::DataSet ds;
        const QString error = doc.isObject() ? core::dataSetFromJson(doc.object(), ds) : QStringLiteral("not a JSON object");
        if (!error.isEmpty())
            fail(QStringLiteral("initial rows %1: %2").arg(path, error));
        InitialRows rows;
        rows.table = table->name;
        std::vector<int> sourceColumns;
        for (int i = 0; i < ds.fieldCount(); ++i) {
            if (table->findColumn(ds.field(i).name())) {
                rows.columns << ds.field(i).name();
                sourceColumns.push_back(i);
            }
        }
        for (int r = 0; r < ds.recordCount(); ++r) {
            std::vector<core::Value> row;
            for (int c : sourceColumns)
                row.push_back(ds.valueAt(r, c));
            rows.rows.push_back(std::move(row));
        }
        schema.rows.push_back(std::move(rows));
    }
}

} // namespace appserver::schema

#include "SchemaBuilder.h"

#include "systemdata/SystemData.h"

#include "core/DataSet.h"
#include "core/PacketJson.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <stdexcept>

namespace appserver::schema {

namespace {

const QString PrimaryKeyUse = QStringLiteral("PrimaryKey");
const QString DefaultTextType = QStringLiteral("nvarchar(3072)");

[[noreturn]] void fail(const QString &message) { throw std::runtime_error(message.toStdString()); }

// A system data set opened as a data set; an absent one is empty.
std::unique_ptr<core::DataSet> openSet(const SystemData &systemData, const QString &name)
{
    auto ds = std::make_unique<core::DataSet>();
    const SystemDataSet *set = systemData.byName(name);
    if (set && !set->packet.isEmpty()) {
        const QString error = ds->loadPacket(set->packet);
        if (!error.isEmpty())
            fail(QStringLiteral("system data %1 cannot be read: %2").arg(name, error));
    }
    return ds;
}

QString text(const core::DataSet &ds, const char *field)
{
    const core::Field *f = ds.findField(QLatin1String(field));
    return f ? f->asString().trimmed() : QString();
}

qint64 number(const core::DataSet &ds, const char *field, qint64 fallback = 0)
{
    const core::Field *f = ds.findField(QLatin1String(field));
    return f && !f->isNull() ? f->asLargeInt() : fallback;
}

bool flag(const core::DataSet &ds, const char *field)
{
    const core::Field *f = ds.findField(QLatin1String(field));
    return f && f->asBoolean();
}

QHash<qint64, QString> codeDictionary(const SystemData &systemData, const QString &name, const char *numberField, const char *codeField)
{
    QHash<qint64, QString> codes;
    auto ds = openSet(systemData, name);
    if (!ds->isActive())
        return codes;
    for (ds->first(); !ds->eof(); ds->next())
        codes.insert(number(*ds, numberField), text(*ds, codeField));
    return codes;
}

struct FieldRow {
    qint64 serialNo = 0;
    int order = 0;
    QString name;
    QString typeCode;
    bool primaryKey = false;
    QString useCode;
};

using TableKey = std::pair<qint64, qint64>;   // module, table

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
    AccountSetSchema schema;
    addBusinessTables(schema);
    addEmployeeTable(schema, systemEmployee);
    addInitialRows(schema);
    return schema;
}

void SchemaBuilder::addBusinessTables(AccountSetSchema &schema) const
{
    const auto dataTypes = codeDictionary(m_systemData, QStringLiteral("FieldDataType"), "FieldDataTypeNo", "FieldDataTypeCode");
    const auto useTypes = codeDictionary(m_systemData, QStringLiteral("FieldUseType"), "FieldUseTypeNo", "FieldUseTypeCode");

    // Business modules that own tables.
    QHash<qint64, QString> moduleCodes;
    auto modules = openSet(m_systemData, QStringLiteral("Module"));
    if (modules->isActive()) {
        for (modules->first(); !modules->eof(); modules->next()) {
            const qint64 no = number(*modules, "ModuleNo");
            const QString type = text(*modules, "ModuleTypeCode");
            if (no >= 10000 && type != QLatin1String("Report") && type != QLatin1String("Map"))
                moduleCodes.insert(no, text(*modules, "ModuleCode"));
        }
    }

    std::map<TableKey, QString> tableNames;
    auto sqls = openSet(m_systemData, QStringLiteral("ModuleSQL"));
    if (sqls->isActive()) {
        for (sqls->first(); !sqls->eof(); sqls->next()) {
            const qint64 module = number(*sqls, "ModuleNo");
            const QString name = text(*sqls, "TableName");
            if (moduleCodes.contains(module) && !name.isEmpty())
                tableNames[{module, qMax<qint64>(1, number(*sqls, "TableNo", 1))}] = name;
        }
    }

    std::map<TableKey, std::vector<FieldRow>> fields;
    auto moduleFields = openSet(m_systemData, QStringLiteral("ModuleField"));
    if (moduleFields->isActive()) {
        int order = 0;
        for (moduleFields->first(); !moduleFields->eof(); moduleFields->next()) {
            const TableKey key{number(*moduleFields, "ModuleNo"), qMax<qint64>(1, number(*moduleFields, "TableNo", 1))};
            if (!tableNames.count(key))
                continue;
            const QString name = text(*moduleFields, "FieldName");
            if (!isStoredField(name, int(number(*moduleFields, "RefModuleNo")), text(*moduleFields, "KeyFieldName"), flag(*moduleFields, "IsTempField")))
                continue;
            FieldRow row;
            row.serialNo = number(*moduleFields, "SerialNo");
            row.order = order++;
            row.name = name;
            row.typeCode = dataTypes.value(number(*moduleFields, "FieldDataTypeNo"));
            if (row.typeCode.isEmpty())
                row.typeCode = DefaultTextType;
            row.useCode = useTypes.value(number(*moduleFields, "FieldUseTypeNo"));
            row.primaryKey = row.useCode == PrimaryKeyUse;
            fields[key].push_back(row);
        }
    }

    for (const auto &[key, tableName] : tableNames) {
        if (!isValidIdentifier(tableName))
            fail(QStringLiteral("module %1 (%2) names the table \"%3\", which is not a plain name").arg(key.first).arg(moduleCodes.value(key.first), tableName));
        TablePlan &table = tableNamed(schema, tableName);
        auto rows = fields[key];
        std::stable_sort(rows.begin(), rows.end(), [](const FieldRow &a, const FieldRow &b) { return a.serialNo < b.serialNo; });
        for (const FieldRow &f : rows) {
            if (!isValidIdentifier(f.name))
                fail(QStringLiteral("module %1 has the field \"%2\", which is not a plain name").arg(key.first).arg(f.name));
            addColumn(table, f.name, f.typeCode);
            if (f.primaryKey && !table.primaryKey.contains(f.name, Qt::CaseInsensitive))
                table.primaryKey << f.name;
        }
    }
}

void SchemaBuilder::addEmployeeTable(AccountSetSchema &schema, const SystemEmployee &systemEmployee) const
{
    EmployeeTablePlan &plan = schema.employee;
    // The employee module's own table and key, code and name columns when the metadata has them.
    auto modules = openSet(m_systemData, QStringLiteral("Module"));
    qint64 employeeModule = -1;
    if (modules->isActive() && modules->locate(QStringLiteral("ModuleCode"), {core::Value(QStringLiteral("frmEmployee"))}))
        employeeModule = number(*modules, "ModuleNo");
    auto sqls = openSet(m_systemData, QStringLiteral("ModuleSQL"));
    if (employeeModule > 0 && sqls->isActive()) {
        for (sqls->first(); !sqls->eof(); sqls->next())
            if (number(*sqls, "ModuleNo") == employeeModule && qMax<qint64>(1, number(*sqls, "TableNo", 1)) == 1 && !text(*sqls, "TableName").isEmpty())
                plan.table = text(*sqls, "TableName");
    }
    if (TablePlan *existing = schema.findTable(plan.table)) {
        if (existing->primaryKey.size() == 1)
            plan.keyField = existing->primaryKey.front();
        const auto useTypes = codeDictionary(m_systemData, QStringLiteral("FieldUseType"), "FieldUseTypeNo", "FieldUseTypeCode");
        auto moduleFields = openSet(m_systemData, QStringLiteral("ModuleField"));
        if (moduleFields->isActive()) {
            for (moduleFields->first(); !moduleFields->eof(); moduleFields->next()) {
                if (number(*moduleFields, "ModuleNo") != employeeModule || qMax<qint64>(1, number(*moduleFields, "TableNo", 1)) != 1)
                    continue;
                const QString use = useTypes.value(number(*moduleFields, "FieldUseTypeNo"));
                if (use == QLatin1String("PrimaryCode"))
                    plan.codeField = text(*moduleFields, "FieldName");
                else if (use == QLatin1String("PrimaryName"))
                    plan.nameField = text(*moduleFields, "FieldName");
            }
        }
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

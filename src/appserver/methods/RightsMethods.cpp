// Employees' module and operation rights, the operation log and the system parameters.
#include "MethodRegistry.h"

#include "data/ModuleCatalogue.h"
#include "data/ModuleQueries.h"
#include "data/ModuleRights.h"
#include "schema/SchemaBuilder.h"

#include "appserver/tsql/Writer.h"
#include "core/Packet.h"

#include <QDateTime>
#include <QSet>

namespace appserver {

namespace {

// When a rights table has this column (matched case-insensitively), each row inserted by
// insertMissingRights gets the current time in it.
const QString EditDateColumn = QStringLiteral("EditDate");
// Operation log contents are cut to this many characters before the insert, so a longer text loses
// its tail without an error.
constexpr int MaxLogContentLength = 4000;

// The current local time in ModuleQueries' stored form, used for both EditDate and OperationDate.
QString now() { return ModuleQueries::storedTime(QDateTime::currentDateTime()); }

// The table a module names, without an alias a statement may have left behind ("OperationLog a").
QString plainTableName(const metadata::TModuleClass &module)
{
    // Trims and keeps the text before the first space, so "OperationLog a" becomes "OperationLog".
    // The result is spliced into SQL text, so anything that is not a valid identifier fails the
    // call with ServerError.
    const QString table = module.TableName.trimmed().section(QLatin1Char(' '), 0, 0);
    if (!schema::SchemaBuilder::isValidIdentifier(table))
        throw CallError(rpc::errorclass::ServerError, QStringLiteral("module %1 names no plain table").arg(module.ModuleCode));
    return table;
}

void requireEmployeeExists(store::AccountSetStore &store, qint64 employeeNo)
{
    // A missing employee is a client mistake and fails the call with BadRequest before any rights
    // are touched.
    if (!store.employee(employeeNo))
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("there is no employee %1").arg(employeeNo));
}

// Inserts, for one employee, the right rows (key values after EmployeeNo) that the table does not hold yet,
// not enabled. One transaction; returns how many were added.
int insertMissingRights(store::AccountSetStore &store, const QString &table, const QStringList &keyColumns, qint64 employeeNo,
                        const std::vector<std::vector<qint64>> &wanted)
{
    // The key columns are quoted once and reused in both the SELECT of held keys and the INSERT.
    QStringList quotedKeys;
    for (const QString &c : keyColumns)
        quotedKeys << tsql::quoteIdentifier(c);
    // Whether an EditDate value is appended depends on the columns the table really has, not on
    // the module's metadata.
    const bool stamped = store.tableColumns(table).contains(EditDateColumn, Qt::CaseInsensitive);
    // Insert column order is EmployeeNo, the key columns, Enabled, then EditDate if present; the
    // values vector built in the loop must follow exactly this order.
    QStringList insertColumns = QStringList{tsql::quoteIdentifier(RightsColumns::EmployeeNo)} + quotedKeys;
    insertColumns << tsql::quoteIdentifier(RightsColumns::Enabled);
    if (stamped)
        insertColumns << tsql::quoteIdentifier(EditDateColumn);
    QStringList marks;
    // One placeholder per insert column, numbered from 1 in the store's own placeholder syntax.
    for (int i = 1; i <= insertColumns.size(); ++i)
        marks << store.placeholder(i);
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(tsql::quoteIdentifier(table), insertColumns.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
    int added = 0;
    store.transaction([&] {
        // The held keys are read inside the same transaction as the inserts, so the comparison and
        // the writes share one transaction.
        const store::QueryRows existing = store.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                                           .arg(quotedKeys.join(QLatin1String(", ")), tsql::quoteIdentifier(table),
                                                                tsql::quoteIdentifier(RightsColumns::EmployeeNo), store.placeholder(1)),
                                                       {core::Value(employeeNo)});
        QSet<QString> held;
        for (const auto &row : existing.rows) {
            QStringList key;
            // Each held row becomes a comma-joined text key, e.g. module 12 with operation 3 gives
            // "12,3". The wanted keys are built the same way below so the two can be compared.
            for (const core::Value &v : row)
                key << QString::number(v.toInt64());
            held.insert(key.join(QLatin1Char(',')));
        }
        const QString time = now();
        for (const std::vector<qint64> &key : wanted) {
            QStringList text;
            std::vector<core::Value> values{core::Value(employeeNo)};
            for (qint64 k : key) {
                text << QString::number(k);
                values.emplace_back(k);
            }
            // A key the employee already holds is skipped, so calling this again adds only rights
            // for modules or operations that are new since the last call.
            if (held.contains(text.join(QLatin1Char(','))))
                continue;
            // Enabled is 0, so a new row grants nothing until it is switched on.
            values.emplace_back(qint64(0));
            if (stamped)
                values.emplace_back(time);
            store.execute(insert, values);
            ++added;
        }
    });
    return added;
}

// Modules whose rights are kept: those under rights control, in module order.
std::vector<const metadata::TModuleClass *> controlledModules(CallContext &call)
{
    // Walks the module stores in index order and keeps only modules with RightControlEnabled; the
    // result fixes the order of the rights rows inserted.
    std::vector<const metadata::TModuleClass *> modules;
    const metadata::ModuleStores &stores = call.services.modules->stores();
    for (int i = 0; i < stores.ModuleCount(); ++i)
        if (stores.ModuleAt(i)->RightControlEnabled)
            modules.push_back(stores.ModuleAt(i));
    return modules;
}

// Whether an operation applies to a module at all (no "audit" row for a list that cannot be audited).
bool operationApplies(const metadata::TModuleClass &module, const QString &code)
{
    // Expects a lower-case code; the caller lower-cases it. Any code other than these five gets
    // true, so it applies to every controlled module.
    if (code == QLatin1String("add"))
        return module.CanAddMaster;
    if (code == QLatin1String("edit"))
        return module.CanEditMaster;
    if (code == QLatin1String("delete"))
        return module.CanDeleteMaster;
    if (code == QLatin1String("audit") || code == QLatin1String("unaudit"))
        return module.CanAudit;
    return true;   // print, export, import
}

// Granting: a system employee, or one who may add rows to the rights module.
void requireGrantRight(CallContext &call, const QString &rightsModuleCode)
{
    // The right to grant is the Add operation right on the rights module named by
    // rightsModuleCode; what requireModuleOperation does for system employees is up to that
    // function.
    requireModuleOperation(call, moduleByCode(call, rightsModuleCode).ModuleNo, ModuleOperation::Add);
}

void getEmployeeModuleRight(CallContext &call)
{
    // The int32 parameter is widened to qint64 so it compares directly with the logged-in
    // employee's number.
    const qint64 employeeNo = call.int32(1);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const store::EmployeeLogin self = requireActiveEmployee(call, *store);
    const metadata::TModuleClass &rightsModule = moduleByCode(call, ModuleRightModuleCode);
    // Employees may always read their own rights; reading anyone else's needs the read right on
    // the rights module.
    if (employeeNo != self.employeeNo)
        requireModuleRead(call, rightsModule.ModuleNo);
    ModuleQueries queries(*call.services.modules, *store);
    // The condition text embeds the employee number directly; it comes from an int32, so it is
    // always a plain integer.
    const QByteArray packet = queries.fetch({.kind = sql::ModuleRequestKind::TableData, .moduleNo = rightsModule.ModuleNo,
                                             .condition = QStringLiteral("a.EmployeeNo=%1").arg(employeeNo)});
    call.setResult(rpc::WireValue::packet(core::wrapPacket(packet)));
}

void insertEmployeeModuleRight(CallContext &call)
{
    // The grant right is checked first, before the account set's store is even opened.
    requireGrantRight(call, ModuleRightModuleCode);
    const qint64 employeeNo = call.int32(1);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    requireEmployeeExists(*store, employeeNo);
    requireRightsHolder(*store, employeeNo);
    std::vector<std::vector<qint64>> wanted;
    for (const metadata::TModuleClass *module : controlledModules(call))
        wanted.push_back({module->ModuleNo});
    // The count of added rows is not reported; the call answers 0 whether anything was inserted or
    // not.
    insertMissingRights(*store, plainTableName(moduleByCode(call, ModuleRightModuleCode)), {RightsColumns::ModuleNo}, employeeNo, wanted);
    call.setResult(rpc::WireValue::int32(0));
}

void insertEmployeeModuleOperationRight(CallContext &call)
{
    requireGrantRight(call, OperationRightModuleCode);
    const qint64 employeeNo = call.int32(1);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    requireEmployeeExists(*store, employeeNo);
    requireRightsHolder(*store, employeeNo);
    // The operation list comes from the system table behind the frmOperation module, not from the
    // account set.
    const auto operations = systemTableRows(call, plainTableName(moduleByCode(call, QStringLiteral("frmOperation"))));
    const int numberColumn = columnIndex(*operations, RightsColumns::OperationNo);
    const int codeColumn = columnIndex(*operations, RightsColumns::OperationCode);
    // Without both columns or without any operation rows, nothing is inserted and the call fails
    // with ServerError.
    if (numberColumn < 0 || codeColumn < 0 || operations->rows.empty())
        throw CallError(rpc::errorclass::ServerError, QStringLiteral("the system data lists no operations"));
    std::vector<std::vector<qint64>> wanted;
    // Wanted keys are every controlled module paired with every operation that applies to it. For
    // example, three modules with five applicable operations each give 15 keys, and a module with
    // CanAudit false gets no audit or unaudit keys.
    for (const metadata::TModuleClass *module : controlledModules(call))
        for (const auto &operation : operations->rows)
            if (operationApplies(*module, operation[size_t(codeColumn)].toString().toLower()))
                wanted.push_back({module->ModuleNo, operation[size_t(numberColumn)].toInt64()});
    insertMissingRights(*store, plainTableName(moduleByCode(call, OperationRightModuleCode)), {RightsColumns::ModuleNo, RightsColumns::OperationNo},
                        employeeNo, wanted);
    call.setResult(rpc::WireValue::int32(0));
}

void ensureOperationLogTable(store::AccountSetStore &store, const QString &table)
{
    // An empty column list is taken to mean the table does not exist yet; an existing table is
    // left as it is.
    if (!store.tableColumns(table).isEmpty())
        return;
    // PostgreSQL has no datetime type, so timestamp(0) is used there instead.
    const QString dateType = store.dialect() == tsql::Dialect::PostgreSQL ? QStringLiteral("timestamp(0)") : QStringLiteral("datetime");
    try {
        // IF NOT EXISTS and the catch below together cover two calls that both see no table at the
        // same moment.
        store.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 bigint, %3 bigint, %4 %5, %6 text)")
                          .arg(tsql::quoteIdentifier(table), tsql::quoteIdentifier(RightsColumns::EmployeeNo), tsql::quoteIdentifier(RightsColumns::ModuleNo),
                               tsql::quoteIdentifier(QStringLiteral("OperationDate")), dateType,
                               tsql::quoteIdentifier(QStringLiteral("OperationContent"))));
    } catch (const store::StoreError &) {
        // If the table exists after the error, another call created it first and the error is
        // dropped; otherwise it is rethrown.
        if (store.tableColumns(table).isEmpty())   // not just a second first use at the same moment
            throw;
    }
}

void saveOperationLog(CallContext &call)
{
    const int moduleNo = call.int32(1);
    const qint64 employeeNo = call.int32(2);
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const store::EmployeeLogin self = requireActiveEmployee(call, *store);
    // The employee number on the wire must match the session's employee, so an entry can never be
    // logged in someone else's name.
    if (employeeNo != self.employeeNo)
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("the operation log takes entries of the logged-in employee only"));
    // The module number must exist in the catalogue, so every log row refers to a real module.
    if (!call.services.modules->module(moduleNo))
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("there is no module %1").arg(moduleNo));
    const QString table = plainTableName(moduleByCode(call, QStringLiteral("frmOperationLog")));
    // The log table is created on first use, so it must exist before the INSERT below runs.
    ensureOperationLogTable(*store, table);
    // The four placeholders take the values in column order: employee, module, the current stored
    // time and the shortened content.
    store->execute(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (%6, %7, %8, %9)")
                       .arg(tsql::quoteIdentifier(table), tsql::quoteIdentifier(RightsColumns::EmployeeNo), tsql::quoteIdentifier(RightsColumns::ModuleNo),
                            tsql::quoteIdentifier(QStringLiteral("OperationDate")), tsql::quoteIdentifier(QStringLiteral("OperationContent")),
                            store->placeholder(1), store->placeholder(2), store->placeholder(3), store->placeholder(4)),
                   {core::Value(employeeNo), core::Value(qint64(moduleNo)), core::Value(now()),
                    core::Value(call.string(3).left(MaxLogContentLength))});
    call.setResult(rpc::WireValue::int32(0));
}

void getSystemParameter(CallContext &call)
{
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    // Any active employee may read the system parameters; no module right is checked.
    requireActiveEmployee(call, *store);
    const metadata::TModuleClass &module = moduleByCode(call, QStringLiteral("frmSystemParameter"));
    const auto rows = systemTableRows(call, plainTableName(module));
    // The code column is the module's PrimaryCodeField, or SystemParameterCode when that field is
    // empty.
    const int code = columnIndex(*rows, module.PrimaryCodeField.isEmpty() ? QStringLiteral("SystemParameterCode") : module.PrimaryCodeField);
    const int value = columnIndex(*rows, QStringLiteral("SystemParameterValue"));
    QString answer;   // an unknown code gets the empty text
    // If either column is missing, the answer stays empty. The loop does not stop at a match, so
    // when several rows have the same code (compared case-insensitively), the last one wins.
    if (code >= 0 && value >= 0) {
        for (const auto &row : rows->rows)
            if (row[size_t(code)].toString().compare(call.string(1), Qt::CaseInsensitive) == 0)
                answer = row[size_t(value)].toString();
    }
    call.setResult(rpc::WireValue::string(answer));
}

} // namespace

void registerRightsMethods(MethodRegistry &registry)
{
    // These wire names map to the handlers above; registry.add binds each name to its function.
    registry.add(QStringLiteral("InterfaceGetEmployeeModuleRight"), getEmployeeModuleRight);
    registry.add(QStringLiteral("ServerInsertEmployeeModuleRight"), insertEmployeeModuleRight);
    registry.add(QStringLiteral("ServerInsertEmployeeModuleOperationRight"), insertEmployeeModuleOperationRight);
    registry.add(QStringLiteral("ServerSaveOperationLog"), saveOperationLog);
    registry.add(QStringLiteral("ServerGetSystemParameter"), getSystemParameter);
}

} // namespace appserver

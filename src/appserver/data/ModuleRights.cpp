/*
 * Decides whether a call may read a module, write to it, or run an operation on it, and hands out
 * the call's account-set store. Each require function first resolves the session and the module.
 * After that it re-reads the employee through requireActiveEmployee, which is memoised for the
 * call in call.lookups(). Only then does it ask EmployeeRights, which queries the rights tables of
 * the account set and loads the set of enabled modules once per instance. Reading tries its
 * exemptions in a fixed order: system employee or always-readable module, the module right, a
 * pinned condition on a rights module, and finally a reference from a permitted module. Every
 * refusal is a thrown CallError.
 */
#include "ModuleRights.h"

#include "ModuleCatalogue.h"
#include "ModuleDataStore.h"
#include "accounts/AccountSets.h"
#include "schema/AccountSetSchema.h"

#include "appserver/tsql/Parser.h"
#include "appserver/tsql/Writer.h"

#include <QSet>

namespace appserver {

namespace {

// Every refusal raised through here has the class AccessDenied.
[[noreturn]] void deny(const QString &message) { throw CallError(rpc::errorclass::AccessDenied, message); }

const Session &sessionOf(CallContext &call)
{
    if (!call.session())
        deny(QStringLiteral("no session: check the account set's password first"));
    return *call.session();
}

const metadata::TModuleClass &moduleOf(CallContext &call, int moduleNo)
{
    // An unknown module number is a BadRequest rather than an AccessDenied.
    const metadata::TModuleClass *module = call.services.modules->module(moduleNo);
    if (!module)
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("there is no module %1").arg(moduleNo));
    return *module;
}

bool isEmployeeModule(const metadata::TModuleClass &module)
{
    // Either match is enough: the table name, compared without case against the employee table
    // plan, or the form code.
    return module.TableName.compare(schema::EmployeeTablePlan().table, Qt::CaseInsensitive) == 0
        || module.ModuleCode == QLatin1String("frmEmployee");
}

// Every logged-in employee reads these whatever the rights: the client's start-up shows the company's texts
// and names employees everywhere. Writing them still needs the rights.
bool readableByEveryEmployee(const metadata::TModuleClass &module)
{
    return isEmployeeModule(module) || module.ModuleCode == QLatin1String("frmCompany");
}

// What one employee may do, read from the account set for one call.
class EmployeeRights final {
public:
    EmployeeRights(CallContext &call, store::AccountSetStore &store, qint64 employeeNo)
        : m_call(call), m_store(store), m_employeeNo(employeeNo) {}

    bool moduleOpen(const metadata::TModuleClass &module)
    {
        // The && short-circuits, so the rights table is only queried for modules under right
        // control.
        return !module.RightControlEnabled || enabledModules().contains(module.ModuleNo);
    }

    // A module the employee holds the right to refers to this one (directly or through chains of lookups).
    // Modules open to everyone do not count: the hidden pickers among them refer to nearly every list.
    bool referencedByPermittedModule(int moduleNo)
    {
        const metadata::ModuleStores &stores = m_call.services.modules->stores();
        // The reference list is comma-separated text, so numbers are compared as whole items. For
        // example, "12,305" splits into "12" and "305": module 305 matches, but 30 does not.
        const QString wanted = QString::number(moduleNo);
        for (int permitted : enabledModules()) {
            const metadata::TModuleClass *user = stores.GetModuleProperty(permitted);
            // Skips modules missing from the metadata, the wanted module itself, and modules
            // without right control.
            if (!user || user->ModuleNo == moduleNo || !user->RightControlEnabled)
                continue;
            for (int tableNo : {1, 2})
                if (stores.GetReferencedModuleList(user->ModuleNo, tableNo).split(QLatin1Char(',')).contains(wanted))
                    return true;
        }
        return false;
    }

    bool operationEnabled(int moduleNo, ModuleOperation operation)
    {
        // The code is turned into a number through the system Operation table; 0 means the code or
        // the table is missing, and the operation is then refused.
        const int operationNo = operationNumber(operationCode(operation));
        if (operationNo <= 0)
            return false;
        const QString table = tableOf(OperationRightModuleCode);
        const store::QueryRows rows = m_store.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %6 AND %4 = %7 AND %5 = %8")
                .arg(tsql::quoteIdentifier(RightsColumns::Enabled), tsql::quoteIdentifier(table), tsql::quoteIdentifier(RightsColumns::EmployeeNo),
                     tsql::quoteIdentifier(RightsColumns::ModuleNo), tsql::quoteIdentifier(RightsColumns::OperationNo), m_store.placeholder(1),
                     m_store.placeholder(2), m_store.placeholder(3)),
            {core::Value(m_employeeNo), core::Value(qint64(moduleNo)), core::Value(qint64(operationNo))});
        // The right holds only when a row exists and its first cell is non-null and nonzero; only
        // the first row is consulted.
        return !rows.rows.empty() && !rows.rows.front().front().isNull() && rows.rows.front().front().toInt64() != 0;
    }

private:
    QString tableOf(const QString &moduleCode) { return moduleByCode(m_call, moduleCode).TableName; }

    const QSet<int> &enabledModules()
    {
        // The set is loaded on first use and then reused by moduleOpen and
        // referencedByPermittedModule. Because the optional is empty until then, "not loaded"
        // stays distinct from "no modules enabled".
        if (!m_enabled) {
            const store::QueryRows rows = m_store.select(
                QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %5 AND %4 <> 0")
                    .arg(tsql::quoteIdentifier(RightsColumns::ModuleNo), tsql::quoteIdentifier(tableOf(ModuleRightModuleCode)),
                         tsql::quoteIdentifier(RightsColumns::EmployeeNo), tsql::quoteIdentifier(RightsColumns::Enabled), m_store.placeholder(1)),
                {core::Value(m_employeeNo)});
            m_enabled.emplace();
            for (const auto &row : rows.rows)
                m_enabled->insert(int(row.front().toInt64()));
        }
        return *m_enabled;
    }

    int operationNumber(const QString &code)
    {
        // Reads the whole Operation table on each call. A missing table or missing column gives
        // index -1, which makes the result 0.
        const auto rows = systemTableRows(m_call, moduleByCode(m_call, QStringLiteral("frmOperation")).TableName);
        const int no = columnIndex(*rows, RightsColumns::OperationNo);
        const int text = columnIndex(*rows, RightsColumns::OperationCode);
        if (no < 0 || text < 0)
            return 0;
        for (const auto &row : rows->rows)
            if (row[size_t(text)].toString().compare(code, Qt::CaseInsensitive) == 0)
                return int(row[size_t(no)].toInt64());
        return 0;
    }

    CallContext &m_call;
    store::AccountSetStore &m_store;
    qint64 m_employeeNo;
    // Empty until enabledModules runs; afterwards it holds the module numbers whose EnabledFlag is
    // nonzero for this employee.
    std::optional<QSet<int>> m_enabled;
};

// The call's condition pins EmployeeNo of the module's own table to this number: an "and" at the top
// of the condition compares the column with the number.
bool conditionPinsEmployee(CallContext &call, qint64 employeeNo)
{
    const int where = call.method.paramIndex(u"strWhere");
    // A method without a strWhere parameter can never pin the employee.
    if (where < 0)
        return false;
    const tsql::ParsedExpr parsed = tsql::parseExpression(call.string(where), tsql::ParseMode::Client);
    // A condition that does not parse never pins, so the read goes on to the remaining checks.
    if (!parsed.expr || !parsed.error.isEmpty())
        return false;
    // Accepts an equality between EmployeeNo, either unqualified or qualified "a", and a number or
    // string literal that reads as the employee's number, on either side. For employee 42,
    // "a.EmployeeNo = '42'" pins, but "EmployeeNo = 42 OR 1 = 1" does not, because an OR at the
    // top is no Equal.
    auto pins = [&](const tsql::Expr &e) {
        if (e.kind != tsql::ExprKind::Binary || e.op != tsql::BinaryOp::Equal || e.args.size() != 2)
            return false;
        for (int side : {0, 1}) {
            const tsql::Expr &column = *e.args[size_t(side)];
            const tsql::Expr &value = *e.args[size_t(1 - side)];
            const bool ownColumn = column.kind == tsql::ExprKind::Column && column.text.compare(RightsColumns::EmployeeNo, Qt::CaseInsensitive) == 0
                && (column.qualifier.isEmpty() || column.qualifier.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0);
            bool ok = false;
            const qint64 number = value.text.trimmed().toLongLong(&ok);
            const bool literal = value.kind == tsql::ExprKind::Number || value.kind == tsql::ExprKind::String;
            if (ownColumn && literal && ok && number == employeeNo)
                return true;
        }
        return false;
    };
    const tsql::Expr &top = *parsed.expr;
    // Only the direct arguments of a top-level AND are checked. One pinning argument is enough,
    // since the other arguments can only narrow the rows.
    if (top.kind == tsql::ExprKind::Logical && top.op == tsql::BinaryOp::And) {
        for (const auto &part : top.args)
            if (pins(*part))
                return true;
        return false;
    }
    return pins(top);
}

// What the employee-login form reads of the employee list before anyone logged in.
QStringList loginColumns(const metadata::TModuleClass &employees)
{
    // The key, code and name fields come from the metadata and may be empty; readableFieldList
    // drops those and any column the table lacks.
    return {employees.PrimaryKeyField, employees.PrimaryCodeField, employees.PrimaryNameField,
            QStringLiteral("SystemFlag"), QStringLiteral("CanLoginSystem"), QStringLiteral("CanViewFinanceField"),
            QStringLiteral("StopFlag"), QStringLiteral("EditDate")};
}

// Before the login the list is fetched whole or synchronised: a condition or another query could probe the
// columns the login form does not get.
void requireLoginFormRead(CallContext &call, const metadata::TModuleClass &module)
{
    const QString method = call.method.name;
    const int where = call.method.paramIndex(u"strWhere");
    // A missing strWhere parameter does not count as a whole-table read; the parameter must exist
    // and be blank.
    const bool wholeTable = method == QLatin1String("InterfaceGetModuleTableData") && where >= 0 && call.string(where).trimmed().isEmpty();
    if (wholeTable || method == QLatin1String("InterfaceSyncModuleTable"))
        return;
    deny(QStringLiteral("log in as an employee first to query module %1").arg(module.ModuleCode));
}

} // namespace

bool isRightsModule(const metadata::TModuleClass &module)
{
    // Module codes are compared with exact case here.
    return module.ModuleCode == ModuleRightModuleCode || module.ModuleCode == OperationRightModuleCode;
}

void requireRightsHolder(store::AccountSetStore &store, qint64 employeeNo)
{
    // An employee number that is not found passes; only a system employee is refused.
    const std::optional<store::EmployeeLogin> employee = store.employee(employeeNo);
    if (employee && employee->system)
        throw CallError(rpc::errorclass::BadRequest,
                        QStringLiteral("employee %1 is a system administrator and holds every right; rights are not set for them").arg(employee->code));
}

std::unique_ptr<store::AccountSetStore> accountSetStore(CallContext &call)
{
    const Session &session = sessionOf(call);
    // The account-set record is looked up at most once per call. A set looked up and found missing
    // stays missing, and the call is denied.
    auto &record = call.lookups().accountSet;
    if (!record)
        record = call.services.accountSets.byCode(session.accountSetCode);
    if (!*record)
        deny(QStringLiteral("the account set of this session no longer exists"));
    return call.services.store.accountSet(**record);
}

const metadata::TModuleClass &moduleByCode(CallContext &call, const QString &moduleCode)
{
    const metadata::TModuleClass *module = call.services.modules->stores().GetModulePropertyByCode(moduleCode);
    // A module code the system data lacks, or one without a table, is a ServerError rather than
    // the client's fault.
    if (!module || module->TableName.isEmpty())
        throw CallError(rpc::errorclass::ServerError, QStringLiteral("the system data has no module %1 with a table").arg(moduleCode));
    return *module;
}

store::EmployeeLogin requireActiveEmployee(CallContext &call, store::AccountSetStore &store)
{
    const Session &session = sessionOf(call);
    // A negative employee number means the session has not logged in an employee.
    if (session.employeeNo < 0)
        deny(QStringLiteral("log in as an employee first"));
    auto &employee = call.lookups().employee;
    // The employee row is read at most once per call, but afresh on each call, so a stop or a lost
    // login right counts from the next call.
    if (!employee)
        employee = store.employee(session.employeeNo);
    if (!*employee || !(*employee)->canLogin || (*employee)->stopped)
        deny(QStringLiteral("employee %1 may no longer log in").arg(session.employeeNo));
    return **employee;
}

void requireModuleRead(CallContext &call, int moduleNo)
{
    const Session &session = sessionOf(call);
    const metadata::TModuleClass &module = moduleOf(call, moduleNo);
    // Before the employee login only the employee module can pass, and only through
    // requireLoginFormRead.
    if (session.employeeNo < 0) {
        if (isEmployeeModule(module))
            return requireLoginFormRead(call, module);
        deny(QStringLiteral("log in as an employee first to read module %1").arg(module.ModuleCode));
    }
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const store::EmployeeLogin employee = requireActiveEmployee(call, *store);
    // A system employee, or a module readable by every employee, passes without touching the
    // rights tables.
    if (employee.system || readableByEveryEmployee(module))
        return;
    EmployeeRights rights(call, *store, employee.employeeNo);
    if (rights.moduleOpen(module))
        return;
    // A rights module whose condition pins the caller's own EmployeeNo passes without the module
    // right.
    if (isRightsModule(module) && conditionPinsEmployee(call, employee.employeeNo))
        return;
    // The last way in is through a permitted module that refers to this one; it reuses the enabled
    // set already loaded by moduleOpen.
    if (rights.referencedByPermittedModule(moduleNo))
        return;
    deny(QStringLiteral("employee %1 has no right to module %2").arg(employee.code, module.ModuleCode));
}

QString readableFieldList(CallContext &call, int moduleNo)
{
    const metadata::TModuleClass &module = moduleOf(call, moduleNo);
    // An empty list means no restriction. That holds for logged-in sessions and for every module
    // other than the employee list.
    if (sessionOf(call).employeeNo >= 0 || !isEmployeeModule(module))
        return {};
    const metadata::ModuleStores &stores = call.services.modules->stores();
    QStringList columns;
    for (const QString &column : loginColumns(module))
        if (!column.isEmpty() && stores.GetModuleFieldRecord(moduleNo, 1, column))
            columns << column;
    return columns.join(QLatin1Char(','));
}

void requireModuleWrite(CallContext &call, int moduleNo)
{
    const metadata::TModuleClass &module = moduleOf(call, moduleNo);
    if (sessionOf(call).employeeNo < 0)
        deny(QStringLiteral("log in as an employee first to change module %1").arg(module.ModuleCode));
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    // Writing checks only for an active employee; module and operation rights are checked by
    // requireModuleOperation.
    requireActiveEmployee(call, *store);
}

QString operationCode(ModuleOperation operation)
{
    switch (operation) {
    case ModuleOperation::Add: return QStringLiteral("add");
    case ModuleOperation::Edit: return QStringLiteral("edit");
    case ModuleOperation::Delete: return QStringLiteral("delete");
    case ModuleOperation::Audit: return QStringLiteral("audit");
    case ModuleOperation::UnAudit: return QStringLiteral("unaudit");
    case ModuleOperation::Print: return QStringLiteral("print");
    case ModuleOperation::Import: return QStringLiteral("import");
    case ModuleOperation::Export: return QStringLiteral("export");
    }
    // Reached only for a value outside the enum, which gets an empty code.
    return {};
}

void requireModuleOperation(CallContext &call, int moduleNo, ModuleOperation operation)
{
    const metadata::TModuleClass &module = moduleOf(call, moduleNo);
    if (sessionOf(call).employeeNo < 0)
        deny(QStringLiteral("log in as an employee first to change module %1").arg(module.ModuleCode));
    std::unique_ptr<store::AccountSetStore> store = accountSetStore(call);
    const store::EmployeeLogin employee = requireActiveEmployee(call, *store);
    // A system employee, or a module without right control, passes with no rights query.
    if (employee.system || !module.RightControlEnabled)
        return;
    EmployeeRights rights(call, *store, employee.employeeNo);
    // Both the module right and the operation right on that module are required.
    if (!rights.moduleOpen(module) || !rights.operationEnabled(moduleNo, operation))
        deny(QStringLiteral("employee %1 has no right to %2 in module %3").arg(employee.code, operationCode(operation), module.ModuleCode));
}

int columnIndex(const store::QueryRows &rows, const QString &column)
{
    // Returns the first column whose name matches without case.
    for (int i = 0; i < rows.columns.size(); ++i)
        if (rows.columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

std::shared_ptr<const store::QueryRows> systemTableRows(CallContext &call, const QString &table)
{
    const std::unique_ptr<store::AccountSetStore> tables = systemModuleTables(call.services.store);
    // A table without columns counts as missing, and an empty result is returned instead of
    // running a select against it.
    if (tables->tableColumns(table).isEmpty())
        return std::make_shared<const store::QueryRows>();
    return std::make_shared<const store::QueryRows>(tables->select(QStringLiteral("SELECT * FROM %1").arg(tsql::quoteIdentifier(table))));
}

} // namespace appserver

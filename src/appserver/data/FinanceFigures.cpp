#include "FinanceFigures.h"

#include "ModuleCatalogue.h"
#include "ModuleRights.h"

#include "appserver/tsql/Parser.h"
#include "core/Packet.h"

#include <stdexcept>

namespace appserver {

bool seesFinanceFigures(const store::EmployeeLogin &employee)
{
    return employee.system || employee.canViewFinance;
}

namespace {

// Methods that answer one line price of their module (the "Price" column of its lines).
bool answersLinePrice(const CallContext &call)
{
    return call.method.name == QLatin1String("GetOrderLastPrice") || call.method.name == QLatin1String("GetOrderDetailPrice");
}

// Whether the expression names a column the mask hides (a finance figure could be narrowed down by it).
bool namesHiddenColumn(const tsql::Expr *e, const FinanceMask &mask)
{
    if (!e)
        return false;
    if (e->kind == tsql::ExprKind::Column && mask.hides(e->text))
        return true;
    for (const tsql::ExprPtr &arg : e->args)
        if (namesHiddenColumn(arg.get(), mask))
            return true;
    for (const tsql::WhenClause &when : e->whens)
        if (namesHiddenColumn(when.when.get(), mask) || namesHiddenColumn(when.then.get(), mask))
            return true;
    return namesHiddenColumn(e->caseOperand.get(), mask) || namesHiddenColumn(e->caseElse.get(), mask);
}

} // namespace

FinanceMask hiddenFinanceOf(CallContext &call, const FinanceMask &mask)
{
    if (mask.isEmpty())
        return {};
    const std::optional<store::EmployeeLogin> employee = accountSetStore(call)->employee(call.session()->employeeNo);
    return employee && seesFinanceFigures(*employee) ? FinanceMask() : mask;
}

void refuseFinanceConditions(CallContext &call)
{
    const int where = call.method.paramIndex(u"strWhere");
    const std::optional<int> moduleNo = call.answerModule();
    if (where < 0 || !moduleNo || call.string(where).trimmed().isEmpty() || !call.session() || call.session()->employeeNo < 0)
        return;
    const tsql::ParsedExpr parsed = tsql::parseExpression(call.string(where), tsql::ParseMode::Client);
    if (!parsed.expr)
        return;   // the method's own check refuses what does not parse
    const FinanceMask mask = FinanceMask::ofModule(call.services.modules->stores(), *moduleNo);
    if (!namesHiddenColumn(parsed.expr.get(), mask) || hiddenFinanceOf(call, mask).isEmpty())
        return;
    throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("a condition on finance figures needs the right to see them"));
}

void withholdFinanceFigures(CallContext &call)
{
    // Before the employee login only the login columns of the employee list are answered; methods without
    // an account set answer system data.
    const bool packet = call.result().kind() == rpc::WireKind::Packet && !call.result().toPacket().isEmpty();
    const bool price = call.result().kind() == rpc::WireKind::Currency && answersLinePrice(call);
    if ((!packet && !price) || call.method.codeIndex() < 0 || !call.session() || call.session()->employeeNo < 0)
        return;
    const metadata::ModuleStores &stores = call.services.modules->stores();
    const std::optional<int> moduleNo = call.answerModule();
    const FinanceMask mask = moduleNo ? FinanceMask::ofModule(stores, *moduleNo) : FinanceMask::ofAllModules(stores);
    if (mask.isEmpty() || (price && !mask.hides(QStringLiteral("Price"))))
        return;
    const std::optional<store::EmployeeLogin> employee = accountSetStore(call)->employee(call.session()->employeeNo);
    if (employee && seesFinanceFigures(*employee))
        return;
    if (price) {
        call.setResult(rpc::WireValue::currency(core::Currency()));
        return;
    }
    QString error;
    const QByteArray unpacked = core::unwrapPacket(call.result().toPacket(), &error);
    if (!error.isEmpty())
        throw std::runtime_error(QStringLiteral("the answer cannot be unpacked: %1").arg(error).toStdString());
    // An answer without hidden columns keeps its wrapping: compressing it again would cost as much as the call.
    if (const std::optional<QByteArray> masked = mask.apply(unpacked))
        call.setResult(rpc::WireValue::packet(core::wrapPacket(*masked)));
}

FinanceMask financeColumnsKeptFrom(const metadata::ModuleStores &stores, const std::optional<store::EmployeeLogin> &editor,
                                   int moduleNo)
{
    if (editor && seesFinanceFigures(*editor))
        return {};
    return FinanceMask::ofModule(stores, moduleNo);
}

} // namespace appserver

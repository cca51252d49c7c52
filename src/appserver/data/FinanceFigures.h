#pragma once
// Who sees finance figures, and the one step that withholds them from every answer of the server.
#include "methods/CallContext.h"
#include "security/FinanceMask.h"
#include "store/Store.h"

#include <optional>

namespace appserver {

// System employees and those with CanViewFinanceField.
bool seesFinanceFigures(const store::EmployeeLogin &employee);

// The columns of `mask` the call's employee may not see: `mask` itself, or nothing for an employee who sees
// finance figures.
FinanceMask hiddenFinanceOf(CallContext &call, const FinanceMask &mask);

// Empties the finance columns of the call's result packet unless the call's employee sees finance figures
// (and answers 0 for a line price that is one). The dispatcher runs it after every method, so no read method
// can forget it. The columns are those of the answer's module (CallContext::answerModule), of every module
// when the answer names none.
void withholdFinanceFigures(CallContext &call);

// Refuses (EAccessDenied) a condition (strWhere) that tests a finance column of the call's module when the
// employee may not see finance figures: the answers would narrow the figure down. Run before every method.
void refuseFinanceConditions(CallContext &call);

// The columns an editor's writes to the module leave as stored: the editor was answered them empty, so
// writing them back would blank the figures. Empty for an editor who sees finance figures.
FinanceMask financeColumnsKeptFrom(const metadata::ModuleStores &stores, const std::optional<store::EmployeeLogin> &editor,
                                   int moduleNo);

} // namespace appserver

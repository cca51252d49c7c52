// The special reports' and the MRP run's methods: purchase and allocation suggestions, the statement of
// financial position, salary amounts, unplanned manufacture orders and the material plan.
#include "MethodRegistry.h"

#include "data/ModuleCatalogue.h"
#include "data/ModuleQueries.h"
#include "data/ModuleRights.h"
#include "planning/FinancialPosition.h"
#include "planning/MaterialPlan.h"
#include "planning/SalaryAmounts.h"
#include "planning/Suggestions.h"

#include "core/Packet.h"

namespace appserver {

namespace {

// Resolves a module code through moduleByCode and keeps only its number; what an unknown code does
// is up to moduleByCode.
int moduleNoOf(CallContext &call, const char *code) { return moduleByCode(call, QString::fromLatin1(code)).ModuleNo; }

// Wraps the raw packet bytes with core::wrapPacket and makes them the call's packet result, which
// is how every report method below answers.
void setPacket(CallContext &call, const QByteArray &packet) { call.setResult(rpc::WireValue::packet(core::wrapPacket(packet))); }

} // namespace

void registerPlanningMethods(MethodRegistry &registry)
{
    // Returns the manufacture orders' table data limited by MaterialPlan::unplannedCondition().
    // Only the read right on the order module is needed, and it is checked before the account
    // set's store is used.
    registry.add(QStringLiteral("GetUnMrpGoodsManufactureOrder"), [](CallContext &call) {
        const int orders = moduleNoOf(call, "frmGoodsManufactureOrder");
        requireModuleRead(call, orders);
        setPacket(call, onAccountSet(call, [&](store::AccountSetStore &store) {
            return ModuleQueries(*call.services.modules, store)
                .fetch({.kind = sql::ModuleRequestKind::TableData, .moduleNo = orders, .condition = planning::MaterialPlan::unplannedCondition()});
        }));
    });
    registry.add(QStringLiteral("InterfaceMrpCalculate"), [](CallContext &call) {
        // The run shows its result in the MRP result report: the right to read that is the right to a preview.
        requireModuleRead(call, moduleNoOf(call, "frmMrpOperationResult"));
        // Parameter 2 chooses a committing run over a preview; parameter 1 is passed unchanged to
        // either plan method.
        const bool commit = call.boolean(2);
        // A committing run also writes, so it needs Add on purchase material plan orders and Edit
        // on manufacture orders. Both are checked before any plan work starts, so a missing right
        // fails the call with nothing changed.
        if (commit) {
            requireModuleOperation(call, moduleNoOf(call, "frmPurchaseMaterialPlanOrder"), ModuleOperation::Add);
            requireModuleOperation(call, moduleNoOf(call, "frmGoodsManufactureOrder"), ModuleOperation::Edit);
        }
        setPacket(call, onAccountSet(call, [&](store::AccountSetStore &store) {
            planning::MaterialPlan plan(*call.services.modules, store);
            // Only a commit records who ran it, so the active employee is required only on that
            // branch, and it is looked up in the same account set's store.
            const auto rows = commit ? plan.commit(call.string(1), requireActiveEmployee(call, store).employeeNo) : plan.preview(call.string(1));
            return plan.toPacket(rows);
        }));
    });
    registry.add(QStringLiteral("InterfaceGetSuggestionQuantity"), [](CallContext &call) {
        // Both suggestion reports read the same figures; either right will do.
        const int purchase = moduleNoOf(call, "frmReportInventoryChangeAndPurchaseSuggestion");
        // Any CallError from the purchase report's read check falls back to the allocation
        // report's check. If that check also fails, its error is the one the caller gets.
        try {
            requireModuleRead(call, purchase);
        } catch (const CallError &) {
            requireModuleRead(call, moduleNoOf(call, "frmReportInventoryChangeAndAllocationSuggestion"));
        }
        setPacket(call, onAccountSet(call, [&](store::AccountSetStore &store) {
            // String 1 and the int32 parameters 2 and 3 are passed unchanged; how they are read is
            // up to Suggestions::quantities.
            return planning::Suggestions(*call.services.modules, store).quantities(call.string(1), call.int32(2), call.int32(3));
        }));
    });
    registry.add(QStringLiteral("InterfaceGetStatementOfFinancialPosition"), [](CallContext &call) {
        requireModuleRead(call, moduleNoOf(call, "frmReportStatementOfFinancialPosition"));
        setPacket(call, onAccountSet(call, [&](store::AccountSetStore &store) {
            // Parameters 1 and 2 are converted to date-times here; their order and validity are
            // not checked in this method.
            return planning::FinancialPosition(*call.services.modules, store).rows(call.param(1).toDateTime(), call.param(2).toDateTime());
        }));
    });
    registry.add(QStringLiteral("GetEmployeeSalaryAmount"), [](CallContext &call) {
        requireModuleRead(call, moduleNoOf(call, "frmEmployeeSalaryOrder"));
        setPacket(call, onAccountSet(call, [&](store::AccountSetStore &store) {
            // The two int32 parameters go unchanged to SalaryAmounts::amounts.
            return planning::SalaryAmounts(*call.services.modules, store).amounts(call.int32(1), call.int32(2));
        }));
    });
}

} // namespace appserver

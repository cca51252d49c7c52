// Documents sent to a partner's account set.
#include "MethodRegistry.h"

#include "accounts/AccountSets.h"
#include "data/Documents.h"
#include "data/ModuleCatalogue.h"
#include "data/ModuleRights.h"
#include "data/OrderNumbers.h"
#include "posting/ForeignOrders.h"

namespace appserver {

namespace {

// InterfaceSupplyChain_SaveForeignOrder(intCode, intModuleNo, intOrderNo): the session's employee, with the
// right to read the document, sends it; the sender's account set is the session's, never a name on the wire.
void saveForeignOrder(CallContext &call)
{
    // The read right on the document's module is checked before any store is opened; parameter 1
    // names the module and parameter 2 the order.
    const int moduleNo = call.int32(1);
    requireModuleRead(call, moduleNo);
    std::unique_ptr<store::AccountSetStore> sender = accountSetStore(call);
    requireActiveEmployee(call, *sender);
    // The sender is found by the session's account set code. If that set was removed during the
    // session, the call fails with AccessDenied.
    const std::optional<store::AccountSetRecord> senderRecord = call.services.accountSets.byCode(call.session()->accountSetCode);
    if (!senderRecord)
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("the account set of this session no longer exists"));
    const QString senderName = senderRecord->name;
    const metadata::ModuleStores &modules = call.services.modules->stores();
    // Refusals from reading the order become BadRequest; checkOrderNo vets the int64 order number
    // before the read.
    const posting::ForeignOrder order = refusalsAsBadRequest([&] {
        return posting::readForeignOrder(modules, *sender, moduleNo, checkOrderNo(call.int64(2)));
    });
    // Sender and receiver are compared by account set name, so a document addressed to its own set
    // is refused before anything is written.
    if (order.receiverAccountSet == senderName)
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("the partner's account set is this account set; nothing was sent"));
    // The receiver is looked up by name in the system store, and a missing set fails the call
    // before its store is opened.
    const std::optional<store::AccountSetRecord> receiverRecord = call.services.store.system().accountSetByName(order.receiverAccountSet);
    if (!receiverRecord)
        throw CallError(rpc::errorclass::BadRequest,
                        QStringLiteral("the partner's account set \"%1\" does not exist on this server; nothing was sent").arg(order.receiverAccountSet));
    std::unique_ptr<store::AccountSetStore> receiver = call.services.store.accountSet(*receiverRecord);
    refusalsAsBadRequest([&] {
        // The new order number is drawn from the receiver's store for the target module, handed
        // over as a callback so saveForeignOrder decides when it is taken.
        return posting::saveForeignOrder(modules, *receiver, order, senderName, [&] {
            return OrderNumbers(*call.services.modules, *receiver, order.target->ModuleNo).newOrderNo();
        });
    });
    // True is set only after the save returns; any refusal has already ended the call with an
    // error.
    call.setResult(rpc::WireValue::boolean(true));
}

} // namespace

void registerSupplyChainMethods(MethodRegistry &registry)
{
    registry.add(QStringLiteral("InterfaceSupplyChain_SaveForeignOrder"), saveForeignOrder);
}

} // namespace appserver

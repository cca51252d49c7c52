// Document numbers, navigation and deletion.
#include "MethodRegistry.h"

#include "data/DeltaApplier.h"
#include "data/ModuleRights.h"
#include "data/OrderDeletion.h"
#include "data/OrderNumbers.h"
#include "posting/Document.h"

namespace appserver {

namespace {

int hintNo(CallContext &call, const QString &code)
{
    // An empty hint code means no hint and answers 0.
    return code.isEmpty() ? 0 : interfaceHintNo(call.services.systemData, code);
}

// Runs fn with the numbers of the call's document module (parameter 1); refusals reach the client.
template <typename Fn>
auto onDocument(CallContext &call, Fn &&fn)
{
    // Every method of this group names its document module in parameter 1.
    const int moduleNo = call.int32(1);
    // The numbers object is built on the account set's store, and fn's result is returned as it
    // is.
    return onAccountSet(call, [&](store::AccountSetStore &store) {
        OrderNumbers numbers(*call.services.modules, store, moduleNo);
        return fn(numbers, store);
    });
}

// Methods that only read: the module right is enough.
template <typename Fn>
void reading(MethodRegistry &registry, const char *name, Fn fn)
{
    // fn is captured by value, so the registered handler keeps its own copy. The read right on
    // parameter 1 is checked before fn runs.
    registry.add(QString::fromLatin1(name), [fn](CallContext &call) {
        requireModuleRead(call, call.int32(1));
        fn(call);
    });
}

void newOrderNo(CallContext &call)
{
    // Taking a number needs both the write right and the Add operation right.
    requireModuleWrite(call, call.int32(1));
    requireModuleOperation(call, call.int32(1), ModuleOperation::Add);
    call.setResult(rpc::WireValue::int64(onDocument(call, [](OrderNumbers &numbers, auto &) { return numbers.newOrderNo(); })));
}

// ServerGetAnotherOrderOfThisYearMonth(intCode, intModuleNo, intBusinessYear, intBusinessMonth, intOrderNo,
// var intAnotherOrderNo): the result is a hint code, the other order goes back in the var parameter.
void anotherOrderOfYearMonth(CallContext &call)
{
    const qint64 orderNo = call.int64(4);
    const qint64 another = onDocument(call, [&](OrderNumbers &numbers, auto &) {
        // Only a negative number goes through checkOrderNo; a non-negative one goes on unchecked.
        if (orderNo < 0)
            checkOrderNo(orderNo);
        return numbers.anotherOfYearMonth(call.int32(2), call.int32(3), orderNo);
    });
    call.setVar(5, rpc::WireValue::int64(another));
    // An order found (a number above 0) answers the year-month hint's number; otherwise the result
    // is 0, and the var parameter holds whatever was returned.
    call.setResult(rpc::WireValue::int64(another > 0 ? hintNo(call, QStringLiteral("OrderHint_YearMonthOrderExists")) : 0));
}

void incPrintedCount(CallContext &call)
{
    requireModuleWrite(call, call.int32(1));
    requireModuleOperation(call, call.int32(1), ModuleOperation::Print);
    onDocument(call, [&](OrderNumbers &numbers, auto &) {
        // false from incPrintedCount is reported as no such order in this module.
        if (!numbers.incPrintedCount(checkOrderNo(call.int64(2))))
            throw std::runtime_error(QStringLiteral("there is no order %1 in module %2").arg(call.int64(2)).arg(call.int32(1)).toStdString());
        return 0;
    });
}

// ServerDeleteOrder(intCode, intModuleNo, intOperatorNo, strOrderNo, var intUseModuleNo, var strKeyFieldValue).
// The session's employee deletes; the operator number a client sends is not trusted.
void deleteWholeOrder(CallContext &call)
{
    requireModuleWrite(call, call.int32(1));
    requireModuleOperation(call, call.int32(1), ModuleOperation::Delete);
    const OrderDeletionOutcome outcome = onDocument(call, [&](OrderNumbers &numbers, store::AccountSetStore &store) {
        // The order number comes from the string parameter; the operator number in parameter 2 is
        // never read.
        const qint64 orderNo = posting::parseOrderNo(call.string(3));
        return deleteOrder(*call.services.modules, store, numbers.document(), orderNo, call.session()->employeeNo);
    });
    // The outcome's blocking module and key value go back in the two var parameters; its hint code
    // goes in the result as a number, or 0 when empty.
    call.setVar(4, rpc::WireValue::int32(outcome.blocking.moduleNo));
    call.setVar(5, rpc::WireValue::string(outcome.blocking.keyValue));
    call.setResult(rpc::WireValue::int32(hintNo(call, outcome.hintCode)));
}

} // namespace

void registerOrderMethods(MethodRegistry &registry)
{
    // Methods that write register directly and check their own rights; the read-only ones go
    // through reading.
    registry.add(QStringLiteral("ServerGetNewOrderNo"), newOrderNo);
    reading(registry, "ServerExistsOrderNo", [](CallContext &call) {
        const qint64 orderNo = call.int64(2);
        call.setResult(rpc::WireValue::boolean(onDocument(call, [&](OrderNumbers &numbers, auto &) { return numbers.exists(checkOrderNo(orderNo)); })));
    });
    reading(registry, "ServerGetMaxOrderNo", [](CallContext &call) {
        call.setResult(rpc::WireValue::int64(onDocument(call, [](OrderNumbers &numbers, auto &) { return numbers.maxOrderNo(); })));
    });
    // ServerGetNavigateOrderNo(intCode, intModuleNo, intAuditFlag, intNavigateFlag, intOrderNo, intCreatorNo).
    reading(registry, "ServerGetNavigateOrderNo", [](CallContext &call) {
        call.setResult(rpc::WireValue::int64(onDocument(call, [&](OrderNumbers &numbers, auto &) {
            // The audit flag, navigate flag, order number and creator number are passed on without
            // checks here.
            return numbers.navigate(call.int32(2), call.int32(3), call.int64(4), call.int32(5));
        })));
    });
    reading(registry, "ServerGetOrderNoBySourceOrderNo", [](CallContext &call) {
        const qint64 source = call.int64(2);
        call.setResult(rpc::WireValue::int64(onDocument(call, [&](OrderNumbers &numbers, auto &) { return numbers.bySourceOrderNo(checkOrderNo(source)); })));
    });
    // It only reads, so it registers through reading and gets its read-right check there.
    reading(registry, "ServerGetAnotherOrderOfThisYearMonth", anotherOrderOfYearMonth);
    registry.add(QStringLiteral("ServerIncPrintedCount"), incPrintedCount);
    registry.add(QStringLiteral("ServerDeleteOrder"), deleteWholeOrder);
}

} // namespace appserver

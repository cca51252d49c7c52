/*
 * Implements the call context's var writes, its choice of answer module and its packet unpacking,
 * as well as the registry that maps catalogue method names to handlers. standard() fills the
 * registry by calling each group's register function in turn. add refuses any name that is not in
 * the catalogue, so a misspelt registration fails while the registry is being built instead of at
 * call time.
 */
#include "MethodRegistry.h"

#include "ServerSettings.h"

#include "core/Packet.h"

#include <stdexcept>

namespace appserver {

void CallContext::setVar(int index, rpc::WireValue value)
{
    // Writing a parameter that is not var is a programming error; std::logic_error is not a
    // runtime_error, so refusalsAsBadRequest does not turn it into BadRequest.
    if (!method.params.at(size_t(index)).isVar)
        throw std::logic_error("setVar on a parameter that is not var");
    m_params[size_t(index)] = std::move(value);
}

std::optional<int> CallContext::answerModule() const
{
    // An explicit setAnswerModule wins; otherwise the intModuleNo parameter is used, read as
    // int32, when the method declares one.
    if (m_answerModule)
        return m_answerModule;
    const int index = method.paramIndex(u"intModuleNo");
    if (index < 0)
        return std::nullopt;
    return param(index).toInt32();
}

QByteArray CallContext::unpackedParam(int index, const QString &what) const
{
    QString error;
    // The size cap is looked up per method name in the server settings.
    QByteArray packet = core::unwrapPacket(param(index).toPacket(), &error, services.settings.packetLimit(method.name));
    if (!error.isEmpty())
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("%1 cannot be unpacked: %2").arg(what, error));
    return packet;
}

MethodRegistry MethodRegistry::standard()
{
    MethodRegistry registry;
    registerServiceMethods(registry);
    registerAccountSetMethods(registry);
    registerSystemDataMethods(registry);
    registerModuleDataMethods(registry);
    registerApplyUpdateMethods(registry);
    registerBaseDataMethods(registry);
    registerRightsMethods(registry);
    registerAuditMethods(registry);
    registerOrderMethods(registry);
    registerBadgeMethods(registry);
    registerGoodsSkuMethods(registry);
    registerTableRecordMethods(registry);
    registerAdministrationMethods(registry);
    registerPlanningMethods(registry);
    registerPaymentMethods(registry);
    registerSupplyChainMethods(registry);
    return registry;
}

void MethodRegistry::add(const QString &name, MethodHandler handler)
{
    if (!rpc::findMethod(name))
        throw std::logic_error("not a method of the catalogue: " + name.toStdString());
    // QHash::insert replaces, so registering a name twice keeps the later handler.
    m_handlers.insert(name, std::move(handler));
}

const MethodHandler *MethodRegistry::find(const QString &name) const
{
    const auto it = m_handlers.constFind(name);
    // The pointer points into the hash and is valid only while the registry is not changed.
    return it == m_handlers.constEnd() ? nullptr : &*it;
}

QStringList MethodRegistry::unimplemented() const
{
    QStringList names;
    // Walks the catalogue rather than the hash, so the names come out in catalogue order.
    for (const rpc::MethodSpec &m : rpc::methodCatalogue())
        if (!m_handlers.contains(m.name))
            names << m.name;
    return names;
}

} // namespace appserver

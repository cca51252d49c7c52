#pragma once
// Maps every method of the catalogue to its implementation. A method without one answers
// "method not implemented: NAME".
#include "CallContext.h"

#include <QHash>
#include <QStringList>

namespace appserver {

class MethodRegistry final {
public:
    // With every method the server implements today.
    static MethodRegistry standard();

    // Throws std::logic_error for a name that is not in the catalogue.
    void add(const QString &name, MethodHandler handler);
    const MethodHandler *find(const QString &name) const;
    QStringList unimplemented() const;   // catalogue order

private:
    QHash<QString, MethodHandler> m_handlers;
};

// The method groups; each registers its own.
void registerServiceMethods(MethodRegistry &registry);
void registerAccountSetMethods(MethodRegistry &registry);
void registerSystemDataMethods(MethodRegistry &registry);
void registerModuleDataMethods(MethodRegistry &registry);
void registerApplyUpdateMethods(MethodRegistry &registry);
void registerBaseDataMethods(MethodRegistry &registry);
void registerRightsMethods(MethodRegistry &registry);
void registerAuditMethods(MethodRegistry &registry);
void registerOrderMethods(MethodRegistry &registry);
void registerBadgeMethods(MethodRegistry &registry);
void registerGoodsSkuMethods(MethodRegistry &registry);
void registerTableRecordMethods(MethodRegistry &registry);
void registerAdministrationMethods(MethodRegistry &registry);
void registerPlanningMethods(MethodRegistry &registry);
void registerPaymentMethods(MethodRegistry &registry);
void registerSupplyChainMethods(MethodRegistry &registry);

} // namespace appserver

#include "orders/OrderLineContext.h"

#include "forms/FormEnvironment.h"
#include "metadata/ModuleStores.h"

namespace orders {

const metadata::TModuleClass *OrderLineContext::itemModule() const
{
    return env && module ? env->modules->GetModuleProperty(module->ModuleUseTypeRefModuleNo) : nullptr;
}

const metadata::TModuleClass *OrderLineContext::parentModule() const
{
    return env && module ? env->modules->GetModuleProperty(module->ParentModuleNo) : nullptr;
}

QString OrderLineContext::userParametersFile() const
{
    return (env ? env->softwareDataPath : QString()) + QStringLiteral("UserParameters.ini");
}

} // namespace orders

/*
 * Resolves, through the environment's module store, the modules that an order's lines depend on,
 * and builds the path of the per-user parameters file. Each module lookup gives nullptr when the
 * context lacks its environment or module, and the file path falls back to the bare file name when
 * there is no environment.
 */
#include "orders/OrderLineContext.h"

#include "forms/FormEnvironment.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"

namespace orders {

const metadata::TModuleClass *OrderLineContext::itemModule() const
{
    if (!env || !module)
        return nullptr;
    // The module's own item reference takes precedence. The account-field route is tried only when
    // that lookup gives nullptr.
    if (const metadata::TModuleClass *item = env->modules->GetModuleProperty(module->ModuleUseTypeRefModuleNo))
        return item;
    // Payment lines name an account: the module their account field refers to supplies them.
    const metadata::TModuleFieldClass *account =
        module->ModuleUseTypeCode == QLatin1String("Account") && !module->AccountNoField.isEmpty()
            ? env->modules->GetModuleFieldByKeyField(module->ModuleNo, 2, module->AccountNoField)
            : nullptr;
    return account ? env->modules->GetModuleProperty(account->RefModuleNo) : nullptr;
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

/*
 * Keeps the one process-wide ModuleStores behind a shared pointer and lets callers read it, share
 * it or replace it.
 */
#include "metadata/uModuleFunctions.h"

namespace metadata {

namespace {
// The function-local static avoids depending on initialisation order across translation units. It
// starts as an empty set, so the pointer is never null.
std::shared_ptr<ModuleStores> &currentStores()
{
    static std::shared_ptr<ModuleStores> stores = std::make_shared<ModuleStores>();
    return stores;
}
} // namespace

ModuleStores &CurrentModuleStores() { return *currentStores(); }

std::shared_ptr<ModuleStores> CurrentModuleStoresShared() { return currentStores(); }

void SetCurrentModuleStores(std::shared_ptr<ModuleStores> stores)
{
    // A null argument installs a fresh empty set, which keeps the never-null rule.
    currentStores() = stores ? std::move(stores) : std::make_shared<ModuleStores>();
}

} // namespace metadata

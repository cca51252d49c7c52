#pragma once
// Which store holds a module's table: the system-module tables for numbers below 10000 (filled from the
// seed at start; they refuse every change themselves, so writes need no routing), the call's account set
// for every business module.
#include "methods/CallContext.h"
#include "store/Store.h"

#include <memory>

namespace appserver {

// For reading module data. Needs the call's session like accountSetStore(). A system module's store
// refuses every change with StoreError.
std::unique_ptr<store::AccountSetStore> moduleDataStore(CallContext &call, int moduleNo);

// The system-module tables, read-only, for server code that reads them directly (system parameters).
std::unique_ptr<store::AccountSetStore> systemModuleTables(store::Store &store);

} // namespace appserver

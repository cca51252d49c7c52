#pragma once
// Building the module stores from the system data sets, in a fixed order of steps:
//  1 code dictionaries, 2-3 modules and their parent links, 4 completion tracking, 5 field templates,
//  6 SQL records, 7 fields (with the standard fields of base-data and order modules), 8 derived properties,
//  9 report compositions (a hook, supplied by the SQL library), 10 derived properties once more.
#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"

#include <functional>
#include <memory>

namespace metadata {

// Step 9: composes the built-in report modules into the stores. The metadata library does not know the
// compositions; the SQL library supplies this step. An empty step composes nothing.
using ReportCompositionStep = std::function<void(ModuleStores &, LoadMessages &)>;

// Builds into `stores` (which must be empty). Returns the messages of the build (also kept in stores.Messages).
LoadMessages BuildModuleStores(ModuleStores &stores, const SystemDataSets &systemData,
                               const ReportCompositionStep &composeReports = {});

// Builds a new set of stores and makes it the process-wide current one (uModuleFunctions.h).
LoadMessages LoadModuleData(const SystemDataSets &systemData, const ReportCompositionStep &composeReports = {});

// Step 8a alone: primary key, master finance list and master roles.
void AnalyseModuleMaster(ModuleStores &stores, TModuleClass &module);

// Step 8 for one module: derives its key, role and finance properties from its table-1 and table-2 fields.
// An error is recorded as a message "<module name>\n<error>" and the build goes on.
void DeriveModuleProperties(ModuleStores &stores, TModuleClass &module);

} // namespace metadata

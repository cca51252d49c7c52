#pragma once
// The hint table and usage descriptions wired to the module metadata, as the start-up uses them.
// Built only together with the metadata library.
#include "server/InterfaceHints.h"

namespace metadata {
class ModuleStores;
class SystemDataSets;
}

namespace server {

// The module "frmInterfaceHint" names the hint rows (the system data set of its TableName) and their
// number, code and text columns (its primary key, code and name fields). Error text or "".
QString LoadInterfaceHints(const metadata::ModuleStores &stores, const metadata::SystemDataSets &systemData);

// DescribeUsage's module lookups over the stores (which must outlive the resolver); the base-data field
// lookup comes from the base-data caches.
UsageResolver MetadataUsageResolver(const metadata::ModuleStores &stores,
                                    std::function<QString(const QString &, const QString &, const QString &)> baseDataFieldValue);

} // namespace server

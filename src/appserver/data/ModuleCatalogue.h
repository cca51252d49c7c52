#pragma once
// The module metadata as the server sees it: the same module stores the client builds (report
// compositions included), built once from the system data, and the parsed statement of every module
// table, parsed once and kept.
#include "appserver/tsql/Guard.h"
#include "metadata/ModuleStores.h"

#include <QHash>
#include <memory>
#include <mutex>

namespace appserver {

class SystemData;

// One module table's statement, parsed, with what a client may name in it.
struct ModuleStatement {
    int moduleNo = 0;
    int tableNo = 1;
    QString tableName;             // the stored table the statement reads (empty for composed reports)
    std::shared_ptr<const tsql::Query> query;
    tsql::StatementColumns columns;
    QStringList sumFields;         // summed when grouping
};

class ModuleCatalogue final {
public:
    explicit ModuleCatalogue(const SystemData &systemData) : m_systemData(systemData) {}

    // Built on first use; throws std::runtime_error when the system data cannot be read.
    const metadata::ModuleStores &stores();
    const metadata::TModuleClass *module(int moduleNo);

    // The statement of a module table; its columns are resolved with tableColumns the first time.
    // Throws CallError-free std::runtime_error with a message for the client when there is none.
    std::shared_ptr<const ModuleStatement> statement(int moduleNo, int tableNo, const tsql::TableColumnsFn &tableColumns);

private:
    const SystemData &m_systemData;
    std::once_flag m_built;
    std::unique_ptr<metadata::ModuleStores> m_stores;
    std::mutex m_mutex;
    QHash<quint64, std::shared_ptr<const ModuleStatement>> m_statements;
};

} // namespace appserver

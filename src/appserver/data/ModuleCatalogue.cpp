#include "ModuleCatalogue.h"

#include "systemdata/SystemData.h"

#include "metadata/uSystemDataSets.h"
#include "sql/uReportQuery.h"

#include <stdexcept>

namespace appserver {

const metadata::ModuleStores &ModuleCatalogue::stores()
{
    std::call_once(m_built, [this] {
        metadata::SystemDataSets sets;
        for (int i = 0; i < m_systemData.size(); ++i) {
            const SystemDataSet *set = m_systemData.at(i);
            if (set->packet.isEmpty())
                continue;
            if (const QString error = sets.at(i).loadPacket(set->packet); !error.isEmpty())
                throw std::runtime_error(QStringLiteral("system data %1 cannot be read: %2").arg(set->name, error).toStdString());
        }
        auto stores = std::make_unique<metadata::ModuleStores>();
        sql::BuildModuleStoresWithReports(*stores, sets);
        m_stores = std::move(stores);
    });
    return *m_stores;
}

const metadata::TModuleClass *ModuleCatalogue::module(int moduleNo)
{
    return stores().GetModuleProperty(moduleNo);
}

std::shared_ptr<const ModuleStatement> ModuleCatalogue::statement(int moduleNo, int tableNo, const tsql::TableColumnsFn &tableColumns)
{
    const quint64 key = (quint64(quint32(moduleNo)) << 32) | quint32(tableNo);
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_statements.value(key))
            return found;
    }
    const metadata::ModuleStores &all = stores();
    const metadata::TModuleSQLClass *record = all.GetModuleSQLRecord(moduleNo, tableNo);
    if (!all.GetModuleProperty(moduleNo))
        throw std::runtime_error(QStringLiteral("there is no module %1").arg(moduleNo).toStdString());
    if (!record || record->SQLStatement.trimmed().isEmpty())
        throw std::runtime_error(QStringLiteral("module %1 has no statement for table %2").arg(moduleNo).arg(tableNo).toStdString());
    tsql::ParsedQuery parsed = tsql::parseStatement(record->SQLStatement);
    if (!parsed.error.isEmpty())
        throw std::runtime_error(QStringLiteral("the statement of module %1 table %2 cannot be read: %3")
                                     .arg(moduleNo).arg(tableNo).arg(parsed.error).toStdString());
    auto statement = std::make_shared<ModuleStatement>();
    statement->moduleNo = moduleNo;
    statement->tableNo = tableNo;
    statement->tableName = record->TableName;
    statement->columns = tsql::statementColumns(*parsed.query, tableColumns);
    for (const metadata::TModuleFieldClass *field : all.TableFields(moduleNo, tableNo))
        if (field->SumFlag)
            statement->sumFields << field->FieldName;
    statement->query = std::move(parsed.query);
    std::lock_guard lock(m_mutex);
    m_statements.insert(key, statement);
    return statement;
}

} // namespace appserver

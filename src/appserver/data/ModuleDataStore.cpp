/*
 * Chooses the store that module data is read from. Business modules get the call's account set
 * through accountSetStore. System modules get the shared system-module tables wrapped in
 * ReadOnlyTables, which forwards reads and throws StoreError(SystemTablesReadOnly) on statements,
 * table locks, and table creation, alteration, drops and inserts. A system module still needs a
 * session before its tables are handed out.
 */
#include "ModuleDataStore.h"

#include "ModuleRights.h"
#include "systemdata/SystemModuleTables.h"

#include "metadata/ModuleStores.h"

namespace appserver {

namespace {


// Reads pass through; every change is refused.
class ReadOnlyTables final : public store::AccountSetStore {
public:
    explicit ReadOnlyTables(std::unique_ptr<store::AccountSetStore> tables) : m_tables(std::move(tables)) {}

    // No employee is looked up in the system tables; every number yields nothing.
    std::optional<store::EmployeeLogin> employee(qint64) override { return std::nullopt; }
    tsql::Dialect dialect() const override { return m_tables->dialect(); }
    QString placeholder(int n) const override { return m_tables->placeholder(n); }
    void selectCells(const QString &sql, const std::vector<core::Value> &params, store::CellSink &sink) override
    {
        m_tables->selectCells(sql, params, sink);
    }
    qint64 execute(const QString &, const std::vector<core::Value> &) override { refuse(); }
    // Runs the work without beginning or committing anything; every change inside it throws, so
    // there is nothing to roll back.
    void transaction(const std::function<void()> &work) override { work(); }
    void lockTableForWrite(const QString &) override { refuse(); }
    QStringList tableColumns(const QString &table) override { return m_tables->tableColumns(table); }
    void ensureChangeLogTables() override {}   // made when the tables are filled
    void createTable(const schema::TablePlan &) override { refuse(); }
    void addColumn(const QString &, const schema::ColumnPlan &) override { refuse(); }
    void dropTable(const QString &) override { refuse(); }
    void insertRows(const schema::InitialRows &, const schema::TablePlan *) override { refuse(); }
    void makeReadOnly(const QString &, const QString &) override {}   // they are

private:
    // Being [[noreturn]] lets overrides with a return type, such as execute, end in this call
    // without a return statement.
    [[noreturn]] static void refuse() { throw store::StoreError(SystemTablesReadOnly); }
    std::unique_ptr<store::AccountSetStore> m_tables;
};

void requireSession(CallContext &call)
{
    if (!call.session())
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("no session: check the account set's password first"));
}

} // namespace

std::unique_ptr<store::AccountSetStore> systemModuleTables(store::Store &store)
{
    return std::make_unique<ReadOnlyTables>(store.systemModuleTables());
}

std::unique_ptr<store::AccountSetStore> moduleDataStore(CallContext &call, int moduleNo)
{
    if (!metadata::ModuleStores::IsSystemModule(moduleNo))
        return accountSetStore(call);
    // accountSetStore checks the session itself, but systemModuleTables does not, so a system
    // module needs this check before its tables are returned.
    requireSession(call);
    return systemModuleTables(call.services.store);
}

} // namespace appserver

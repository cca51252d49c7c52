#pragma once
// The PostgreSQL backend: database <prefix>_system for the system data and the account-set register,
// <prefix>_systables for the tables of the system modules, and one database <prefix>_<code> per account
// set, created on demand.
#include "Postgres.h"
#include "Store.h"

namespace appserver::store {

class PostgresStore final : public Store, private SystemStore {
public:
    // Throws StoreError when the address is malformed or the server cannot be reached.
    explicit PostgresStore(const QString &address);

    SystemStore &system() override { return *this; }
    void createAccountSetDatabase(const AccountSetRecord &record, const schema::AccountSetSchema &schema) override;
    void dropAccountSetDatabase(const AccountSetRecord &record) override;
    std::unique_ptr<AccountSetStore> accountSet(const AccountSetRecord &record) override;
    std::unique_ptr<AccountSetStore> systemModuleTables() override;

    QString systemDatabase() const;
    QString systemTablesDatabase() const;
    QString accountSetDatabase(qint64 code) const;
    // PostgreSQL's column type for a metadata type code.
    static QString columnType(const QString &typeCode);
    // Drops every database of the address's prefix (test clean-up and decommissioning).
    static void dropAllDatabases(const QString &address);

private:
    std::optional<SystemDataRecord> systemData(int index) override;
    int storeSystemData(int index, const QString &name, const QByteArray &packet, const QByteArray &contentHash) override;
    std::optional<AccountSetRecord> accountSetByName(const QString &name) override;
    std::optional<AccountSetRecord> accountSetByCode(qint64 code) override;
    QStringList accountSetNames() override;
    bool insertAccountSet(const AccountSetRecord &record) override;
    void removeAccountSet(qint64 code) override;
    void setAccountSetPasswordHash(qint64 code, const QString &passwordHash) override;

    std::optional<AccountSetRecord> accountSetWhere(const QString &condition, const core::Value &value);
    bool databaseExists(const QString &database);
    void createDatabase(const QString &database);
    void dropDatabase(const QString &database);
    PgPool::Lease systemDb() { return m_pool.acquire(systemDatabase()); }

    PgPool m_pool;
};

} // namespace appserver::store

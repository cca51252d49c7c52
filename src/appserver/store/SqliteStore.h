#pragma once
// The SQLite backend: DIR/system.db for the system data and the account-set register, DIR/system-tables.db
// for the tables of the system modules, and one file per account set under DIR/accountsets/, named by the
// account-set code.
#include "Sqlite.h"
#include "Store.h"

namespace appserver::store {

class SqliteStore final : public Store, private SystemStore {
public:
    explicit SqliteStore(const QString &dataDir);

    SystemStore &system() override { return *this; }
    void createAccountSetDatabase(const AccountSetRecord &record, const schema::AccountSetSchema &schema) override;
    void dropAccountSetDatabase(const AccountSetRecord &record) override;
    std::unique_ptr<AccountSetStore> accountSet(const AccountSetRecord &record) override;
    std::unique_ptr<AccountSetStore> systemModuleTables() override;

    QString accountSetPath(qint64 code) const;
    // SQLite's column type for a metadata type code.
    static QString columnType(const QString &typeCode);

private:
    std::optional<SystemDataRecord> systemData(int index) override;
    int storeSystemData(int index, const QString &name, const QByteArray &packet, const QByteArray &contentHash) override;
    std::optional<AccountSetRecord> accountSetByName(const QString &name) override;
    std::optional<AccountSetRecord> accountSetByCode(qint64 code) override;
    QStringList accountSetNames() override;
    bool insertAccountSet(const AccountSetRecord &record) override;
    void removeAccountSet(qint64 code) override;
    void setAccountSetPasswordHash(qint64 code, const QString &passwordHash) override;

    std::optional<AccountSetRecord> accountSetWhere(const QString &condition, const std::function<void(SqliteStatement &)> &bind);
    SqlitePool::Lease systemDb() { return m_pool.acquire(m_systemPath); }

    QString m_dataDir;
    QString m_systemPath;
    QString m_systemTablesPath;
    SqlitePool m_pool;
};

} // namespace appserver::store

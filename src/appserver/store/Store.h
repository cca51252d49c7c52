#pragma once
// The server's storage, as the methods see it. Method code talks to these interfaces only, so that a
// second backend (PostgreSQL) can take the place of the SQLite files without touching a method.
#include "StoreError.h"

#include "schema/AccountSetSchema.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace appserver::store {

struct SystemDataRecord {
    int index = -1;
    QString name;
    int editCount = 0;
    QByteArray contentHash;   // of the seed file it came from
    QByteArray packet;        // uncompressed data packet
};

struct AccountSetRecord {
    qint64 code = 0;
    QString name;             // lower case
    QString passwordHash;     // argon2id string; never leaves the server
    QString contactInformation;
    QString channelOfHearingAbout;
    QDateTime createDate;
    bool shelfLifeEnabled = true;
    bool manufacturingEnabled = true;
};

struct EmployeeLogin {
    qint64 employeeNo = 0;
    QString code;
    QString name;
    QString passwordHash;
    bool canLogin = false;
    bool stopped = false;
    bool system = false;
};

class SystemStore {
public:
    virtual ~SystemStore() = default;

    virtual std::optional<SystemDataRecord> systemData(int index) = 0;
    // Stores the packet under the index; when the content hash differs from the stored one the edit count
    // rises by one (a first store gives 1). Returns the edit count now in force.
    virtual int storeSystemData(int index, const QString &name, const QByteArray &packet, const QByteArray &contentHash) = 0;

    virtual std::optional<AccountSetRecord> accountSetByName(const QString &name) = 0;
    virtual std::optional<AccountSetRecord> accountSetByCode(qint64 code) = 0;
    virtual QStringList accountSetNames() = 0;   // sorted
    // False when the name or the code is taken.
    virtual bool insertAccountSet(const AccountSetRecord &record) = 0;
    virtual void removeAccountSet(qint64 code) = 0;
    virtual void setAccountSetPasswordHash(qint64 code, const QString &passwordHash) = 0;
};

class AccountSetStore {
public:
    virtual ~AccountSetStore() = default;
    virtual std::optional<EmployeeLogin> employee(qint64 employeeNo) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    virtual SystemStore &system() = 0;
    // Builds the account set's database: every table, then the initial rows, all or nothing.
    virtual void createAccountSetDatabase(const AccountSetRecord &record, const schema::AccountSetSchema &schema) = 0;
    virtual void dropAccountSetDatabase(const AccountSetRecord &record) = 0;
    virtual std::unique_ptr<AccountSetStore> accountSet(const AccountSetRecord &record) = 0;
};

// "postgresql://..." or empty for the SQLite files in dataDir. Throws StoreError.
std::unique_ptr<Store> openStore(const QString &dataDir, const QString &databaseUrl);

} // namespace appserver::store

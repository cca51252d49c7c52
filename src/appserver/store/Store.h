#pragma once
// The server's storage, as the methods see it. Method code talks to these interfaces only, so that a
// second backend (PostgreSQL) can take the place of the SQLite files without touching a method.
#include "StoreError.h"

#include "schema/AccountSetSchema.h"

#include "appserver/tsql/Writer.h"
#include "core/Value.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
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
    bool canViewFinance = false;   // CanViewFinanceField: sees the finance figures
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

// Rows of a select: column names as the statement gives them, values in column order. Integers come back
// as qint64, decimals as double, texts (dates included) as QString, blobs as QByteArray, NULL as a null Value.
struct QueryRows {
    QStringList columns;
    std::vector<std::vector<core::Value>> rows;
};

// The cells of a select in row order, each as the engine holds it (the kinds of QueryRows), for answers
// written straight into a packet with no row form in between. The views are valid during the call only.
class CellSink {
public:
    virtual ~CellSink() = default;
    virtual void columns(const QStringList &names) = 0;   // once, before the first row
    virtual void beginRow() = 0;                           // then one of the calls below per column
    virtual void null() = 0;
    virtual void integer(qint64 value) = 0;
    virtual void real(double value) = 0;
    virtual void text(QByteArrayView utf8) = 0;
    virtual void blob(QByteArrayView bytes) = 0;
};

// The deletion log and the backup of deleted rows that every account set keeps (created on demand by
// ensureChangeLogTables):
//   ServerDeletionLog (TableName, KeyValue, DeleteTime "YYYYMMDD HH:NN:SS", EditorNo)
//   ServerDeletedBackup (TableName, KeyValue, DeleteTime, EditorNo, RowJson: the row as a JSON object)
struct ChangeLogTables {
    static inline const QString DeletionLog = QStringLiteral("ServerDeletionLog");
    static inline const QString DeletedBackup = QStringLiteral("ServerDeletedBackup");
};

class AccountSetStore {
public:
    virtual ~AccountSetStore() = default;
    virtual std::optional<EmployeeLogin> employee(qint64 employeeNo) = 0;

    // Generic access for the data methods. SQL text is in the store's dialect (tsql writes it for
    // dialect()); values are bound to the placeholders that placeholder(n) spells (n from 1). Both throw
    // StoreError. Inside transaction() every call runs on the transaction's connection.
    virtual tsql::Dialect dialect() const = 0;
    virtual QString placeholder(int n) const = 0;
    QueryRows select(const QString &sql, const std::vector<core::Value> &params = {});
    virtual void selectCells(const QString &sql, const std::vector<core::Value> &params, CellSink &sink) = 0;
    virtual qint64 execute(const QString &sql, const std::vector<core::Value> &params = {}) = 0;   // rows affected
    // Runs work in one transaction: committed when it returns, rolled back when it throws (the exception
    // goes on). A nested call joins the running transaction.
    virtual void transaction(const std::function<void()> &work) = 0;
    // Inside transaction(): keeps every other writer that asks for the same table waiting until this
    // transaction ends, so that what was checked (the largest key, a unique value, a row's version) still
    // holds when the write lands. SQLite transactions hold the file's write lock already; PostgreSQL takes a
    // transaction advisory lock on the table (its key-numbering trigger takes the same one).
    virtual void lockTableForWrite(const QString &table) = 0;
    // The columns of a table as created (empty when there is no such table).
    virtual QStringList tableColumns(const QString &table) = 0;
    virtual void ensureChangeLogTables() = 0;

    // Schema changes in the store's own column types, for building and upgrading tables. Nothing here
    // retypes or drops a column; dropTable removes a whole table (the system-module tables are rebuilt).
    virtual void createTable(const schema::TablePlan &table) = 0;
    virtual void addColumn(const QString &table, const schema::ColumnPlan &column) = 0;
    virtual void dropTable(const QString &table) = 0;
    // Inserts the rows; plan (may be null) gives the column types, so that an empty text meant for a
    // number or a date is stored as null.
    virtual void insertRows(const schema::InitialRows &rows, const schema::TablePlan *plan) = 0;
    // From now on every insert, update or delete on the table fails with the reason (dropping the table
    // ends it): the system modules' tables, which only the seed fills.
    virtual void makeReadOnly(const QString &table, const QString &reason) = 0;
};

class Store {
public:
    virtual ~Store() = default;
    virtual SystemStore &system() = 0;
    // Builds the account set's database: every table, then the initial rows, all or nothing.
    virtual void createAccountSetDatabase(const AccountSetRecord &record, const schema::AccountSetSchema &schema) = 0;
    virtual void dropAccountSetDatabase(const AccountSetRecord &record) = 0;
    virtual std::unique_ptr<AccountSetStore> accountSet(const AccountSetRecord &record) = 0;
    // The tables of the system modules (numbers below 10000), kept beside the system data (SQLite:
    // DIR/system-tables.db; PostgreSQL: database <prefix>_systables). The server fills them from the seed
    // at start (systemdata/SystemModuleTables.h); methods read them through data/ModuleDataStore.h.
    virtual std::unique_ptr<AccountSetStore> systemModuleTables() = 0;
};

// "postgresql://..." or empty for the SQLite files in dataDir. Throws StoreError.
std::unique_ptr<Store> openStore(const QString &dataDir, const QString &databaseUrl);

} // namespace appserver::store

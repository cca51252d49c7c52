#pragma once
// What a new account set's database holds: the tables of the business modules, the employee table that
// logins read, and the initial rows. Backend-neutral: column types are the metadata's type codes
// ("int", "bit", "date", "datetime", "varchar(255)", "nvarchar(3072)", or another code carried through).
#include "core/Value.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace appserver::schema {

struct ColumnPlan {
    QString name;
    QString typeCode;
};

struct TablePlan {
    QString name;
    std::vector<ColumnPlan> columns;   // in field order
    QStringList primaryKey;            // empty: no key

    const ColumnPlan *findColumn(const QString &column) const;   // case-insensitive
};

// Where the employees live and which columns a login reads.
struct EmployeeTablePlan {
    QString table = QStringLiteral("Employee");
    QString keyField = QStringLiteral("EmployeeNo");
    QString codeField = QStringLiteral("EmployeeCode");
    QString nameField = QStringLiteral("EmployeeName");
    // Fixed names the login form reads as well.
    static inline const QString PasswordField = QStringLiteral("Password");
    static inline const QString CanLoginField = QStringLiteral("CanLoginSystem");
    static inline const QString StopField = QStringLiteral("StopFlag");
    static inline const QString SystemField = QStringLiteral("SystemFlag");
    static inline const QString FinanceField = QStringLiteral("CanViewFinanceField");
};

struct InitialRows {
    QString table;
    QStringList columns;
    std::vector<std::vector<core::Value>> rows;
};

struct AccountSetSchema {
    std::vector<TablePlan> tables;
    EmployeeTablePlan employee;
    std::vector<InitialRows> rows;

    TablePlan *findTable(const QString &name);   // case-insensitive
    std::vector<const InitialRows *> rowsOf(const QString &table) const;
};

// A digest of what a table is (name, columns with types, key) and, when given, of its rows: equal
// digests mean there is nothing to rebuild or upgrade.
QByteArray fingerprint(const TablePlan &table, const std::vector<const InitialRows *> &rows = {});
QByteArray fingerprint(const std::vector<TablePlan> &tables);

} // namespace appserver::schema

#pragma once

// Checks that run the written SQL on a real database; SQLite and PostgreSQL share them, so both
// dialects must give the same rows.

#include "Fixture.h"

namespace tsqltest {

class Database {
public:
    virtual ~Database() = default;
    virtual bool exec(const QString &sql, QString *error) = 0;
    // Values as text; NULL as "NULL"; numbers normalised with normalizeNumber.
    virtual bool query(const QString &sql, Rows *rows, QString *error) = 0;
};

void loadFixture(Database &db, tsql::Dialect dialect);

void checkExpressionValues(Database &db, tsql::Dialect dialect);
void checkStatementsRun(Database &db, tsql::Dialect dialect);
void checkStatementRows(Database &db, tsql::Dialect dialect);
void checkComposedRequests(Database &db, tsql::Dialect dialect);

}   // namespace tsqltest

#pragma once
// The module-SQL record: the statement and fixed condition that fill one table of one module.
#include "metadata/RecordMembers.h"

#include <QString>

namespace metadata {

struct TModuleSQLClass {
    int ModuleNo = 0;
    int TableNo = 0;                        // a stored 0 reads as 1
    QString TableName;                      // server table, or the from-clause of a composed report
    QString SQLStatement;
    QString NullRefFieldSQLStatement;       // starts as a copy of SQLStatement
    QString SQLCondition;
    QString Hint;
};

const std::vector<RecordMember<TModuleSQLClass>> &ModuleSQLClassMembers();

} // namespace metadata

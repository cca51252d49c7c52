/*
 * Ties each TModuleSQLClass member to its name, its source column and a pointer to the member,
 * keeping declaration order and building the vector once.
 */
#include "metadata/uModuleSQLClass.h"

namespace metadata {

const std::vector<RecordMember<TModuleSQLClass>> &ModuleSQLClassMembers()
{
    static const std::vector<RecordMember<TModuleSQLClass>> members = {
        {"ModuleNo", "ModuleNo", &TModuleSQLClass::ModuleNo},
        {"TableNo", "TableNo", &TModuleSQLClass::TableNo},
        {"TableName", "TableName", &TModuleSQLClass::TableName},
        {"SQLStatement", "SQLStatement", &TModuleSQLClass::SQLStatement},
        {"NullRefFieldSQLStatement", nullptr, &TModuleSQLClass::NullRefFieldSQLStatement},
        {"SQLCondition", "SQLCondition", &TModuleSQLClass::SQLCondition},
        {"Hint", "Hint", &TModuleSQLClass::Hint},
    };
    return members;
}

} // namespace metadata

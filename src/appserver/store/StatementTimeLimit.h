#pragma once
// How long one statement may run before the store stops it, on both engines (SQLite: a progress handler;
// PostgreSQL: statement_timeout of each connection). One setting for the process, set at start; a stopped
// statement throws StoreError of kind TimeLimit.
#include <chrono>

namespace appserver::store {

inline constexpr std::chrono::milliseconds DefaultStatementTimeLimit{30000};

void setStatementTimeLimit(std::chrono::milliseconds limit);
std::chrono::milliseconds statementTimeLimit();

} // namespace appserver::store

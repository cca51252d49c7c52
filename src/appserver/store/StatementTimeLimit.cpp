/*
 * Holds the process-wide statement time limit in an atomic. A zero or negative limit falls back to
 * the 30-second default; it is not read as "no limit".
 */
#include "StatementTimeLimit.h"

#include <atomic>

namespace appserver::store {

namespace {
std::atomic<long long> limitMs{DefaultStatementTimeLimit.count()};
} // namespace

void setStatementTimeLimit(std::chrono::milliseconds limit)
{
    limitMs = limit.count() > 0 ? limit.count() : DefaultStatementTimeLimit.count();
}

std::chrono::milliseconds statementTimeLimit()
{
    return std::chrono::milliseconds(limitMs.load());
}

} // namespace appserver::store

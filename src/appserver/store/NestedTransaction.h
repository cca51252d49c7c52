#pragma once
// The transaction rule shared by every store: a nested call joins the running transaction; the outermost
// one leases a connection, begins, runs the work with that connection as the current one, and commits
// only when the work returned (the transaction object rolls back otherwise).
#include <functional>

namespace appserver::store {

template <typename Transaction, typename Connection, typename Pool, typename Key>
void runNestedTransaction(Connection *&current, Pool &pool, const Key &key, const std::function<void()> &work)
{
    if (current) {
        work();
        return;
    }
    auto lease = pool.acquire(key);
    Transaction transaction(*lease);
    current = &*lease;
    try {
        work();
    } catch (...) {
        current = nullptr;
        throw;
    }
    current = nullptr;
    transaction.commit();
}

} // namespace appserver::store

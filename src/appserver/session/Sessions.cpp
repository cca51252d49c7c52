/*
 * Keeps sessions in a token-keyed hash guarded by one mutex, with counters per account set and per
 * source. Every removal goes through eraseLocked, which keeps those counters in step. open()
 * sweeps expired sessions once any limit is reached, evicts within the full source or account set,
 * and refuses only when the whole table stays full. find() checks the idle clock and refreshes it,
 * removing a token that has gone idle.
 */
#include "Sessions.h"

#include "security/Secrets.h"

namespace appserver {

namespace {
qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }
} // namespace

void Sessions::setLimits(SessionLimits limits)
{
    std::lock_guard lock(m_mutex);
    m_limits = limits;
}

QByteArray Sessions::open(qint64 accountSetCode, const QString &accountSetName, const QString &source)
{
    const QByteArray token = security::newSessionToken();
    std::lock_guard lock(m_mutex);
    const qint64 now = nowSeconds();
    // The sweep walks the whole table, so it runs only when some limit is reached.
    if (m_entries.size() >= m_limits.total || m_perAccountSet.value(accountSetCode) >= m_limits.perAccountSet
        || m_perSource.value(source) >= m_limits.perSource)
        dropExpiredLocked(now);
    // With perSource 500, a source holding 500 live sessions loses one of its own, so the new
    // session brings it back to 500 and other sources keep theirs.
    if (m_perSource.value(source) >= m_limits.perSource)
        evictOneLocked([&](const Session &s) { return s.source == source; });
    if (m_perAccountSet.value(accountSetCode) >= m_limits.perAccountSet)
        evictOneLocked([&](const Session &s) { return s.accountSetCode == accountSetCode; });
    if (m_entries.size() >= m_limits.total)
        return {};
    m_entries.insert(token, Entry{Session{accountSetCode, accountSetName, -1, false, source}, now});
    ++m_perAccountSet[accountSetCode];
    ++m_perSource[source];
    return token;
}

std::optional<Session> Sessions::find(const QByteArray &token)
{
    if (token.isEmpty())
        return std::nullopt;
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(token);
    if (it == m_entries.end())
        return std::nullopt;
    const qint64 now = nowSeconds();
    // The default of 1440 idle minutes gives 86400 seconds. A token idle longer than that is
    // erased on the spot and reads as unknown.
    if (now - it->lastUse > qint64(m_limits.idleMinutes) * 60) {
        eraseLocked(it);
        return std::nullopt;
    }
    it->lastUse = now;
    return it->session;
}

bool Sessions::bindEmployee(const QByteArray &token, qint64 employeeNo, bool systemEmployee)
{
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(token);
    if (it == m_entries.end())
        return false;
    // Binding does not refresh lastUse; only find() does.
    it->session.employeeNo = employeeNo;
    it->session.systemEmployee = systemEmployee;
    return true;
}

void Sessions::closeAccountSet(qint64 accountSetCode)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it = it->session.accountSetCode == accountSetCode ? eraseLocked(it) : std::next(it);
    }
}

int Sessions::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

QHash<QByteArray, Sessions::Entry>::iterator Sessions::eraseLocked(QHash<QByteArray, Entry>::iterator it)
{
    const Session &s = it->session;
    // Counters that reach zero are removed, so value() reads 0 for them and the hashes keep no
    // entry for account sets or sources without sessions.
    if (--m_perAccountSet[s.accountSetCode] <= 0)
        m_perAccountSet.remove(s.accountSetCode);
    if (--m_perSource[s.source] <= 0)
        m_perSource.remove(s.source);
    return m_entries.erase(it);
}

void Sessions::dropExpiredLocked(qint64 now)
{
    const qint64 idleSeconds = qint64(m_limits.idleMinutes) * 60;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        it = now - it->lastUse > idleSeconds ? eraseLocked(it) : std::next(it);
    }
}

void Sessions::evictOneLocked(const std::function<bool(const Session &)> &matches)
{
    auto victim = m_entries.end();
    // Sessions without an employee go first, then the least recently used.
    const auto rank = [](const Entry &e) { return std::pair(e.session.employeeNo >= 0, e.lastUse); };
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (matches(it->session) && (victim == m_entries.end() || rank(*it) < rank(*victim)))
            victim = it;
    if (victim != m_entries.end())
        eraseLocked(victim);
}

} // namespace appserver

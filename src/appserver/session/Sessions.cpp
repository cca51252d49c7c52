#include "Sessions.h"

#include "security/Secrets.h"

namespace appserver {

namespace {
qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }
} // namespace

QByteArray Sessions::open(qint64 accountSetCode, const QString &accountSetName)
{
    const QByteArray token = security::newSessionToken();
    std::lock_guard lock(m_mutex);
    const qint64 now = nowSeconds();
    if (m_entries.size() >= m_max)
        evictLocked(now);
    m_entries.insert(token, Entry{Session{accountSetCode, accountSetName, -1, false}, now});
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
    if (now - it->lastUse > m_idleSeconds) {
        m_entries.erase(it);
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
    it->session.employeeNo = employeeNo;
    it->session.systemEmployee = systemEmployee;
    return true;
}

void Sessions::closeAccountSet(qint64 accountSetCode)
{
    std::lock_guard lock(m_mutex);
    m_entries.removeIf([&](const auto &it) { return it.value().session.accountSetCode == accountSetCode; });
}

int Sessions::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

// Drops expired sessions; when none expired, the least recently used one makes room.
void Sessions::evictLocked(qint64 now)
{
    m_entries.removeIf([&](const auto &it) { return now - it.value().lastUse > m_idleSeconds; });
    if (m_entries.size() < m_max)
        return;
    auto oldest = m_entries.begin();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->lastUse < oldest->lastUse)
            oldest = it;
    if (oldest != m_entries.end())
        m_entries.erase(oldest);
}

} // namespace appserver

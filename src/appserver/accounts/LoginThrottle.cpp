/*
 * Keeps one failure record per key in one hash guarded by a mutex. Source keys and account-set
 * keys have different prefixes, so they cannot collide. waitSeconds takes the later lock of the
 * two keys, failed counts on both, and succeeded erases both.
 */
#include "LoginThrottle.h"

#include <QDateTime>

namespace appserver {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }
QString sourceKey(const QString &source) { return QStringLiteral("s:") + source; }
QString accountSetKey(const QString &accountSet) { return QStringLiteral("a:") + accountSet; }
constexpr qint64 ForgetAfterMs = 3600 * 1000;   // a record without failures for an hour is dropped
constexpr int MaxRecords = 200000;

} // namespace

int LoginThrottle::waitSeconds(const QString &source, const QString &accountSet)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = nowMs();
    qint64 until = 0;
    for (const QString &key : {sourceKey(source), accountSetKey(accountSet)})
        if (const auto it = m_records.constFind(key); it != m_records.cend())
            until = qMax(until, it->lockedUntilMs);
    // Rounds up, so 1500 ms left reads as 2 seconds and a caller that is still locked never sees
    // 0.
    return until > now ? int((until - now + 999) / 1000) : 0;
}

void LoginThrottle::failed(const QString &source, const QString &accountSet)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = nowMs();
    // Pruning runs only when the table is full, and it removes only records that are stale and not
    // locked.
    if (m_records.size() >= MaxRecords)
        forgetOldLocked(now);
    count(sourceKey(source), m_limits.freePerSource, now);
    count(accountSetKey(accountSet), m_limits.freePerAccountSet, now);
}

void LoginThrottle::succeeded(const QString &source, const QString &accountSet)
{
    std::lock_guard lock(m_mutex);
    m_records.remove(sourceKey(source));
    m_records.remove(accountSetKey(accountSet));
}

QString LoginThrottle::refusal(int seconds)
{
    return QStringLiteral("登录失败次数太多，请 %1 秒后再试。").arg(seconds);
}

void LoginThrottle::count(const QString &key, int freeFailures, qint64 now)
{
    Record &r = m_records[key];
    // A new record has lastFailureMs 0, so it starts clean. A quiet hour also resets the count, so
    // old failures stop adding to the wait.
    if (now - r.lastFailureMs > ForgetAfterMs)
        r = Record();
    ++r.failures;
    r.lastFailureMs = now;
    const int over = r.failures - freeFailures;
    if (over > 0) {
        // With 5 free failures, the sixth failure waits 1 s and the seventh 2 s. The fourteenth
        // would wait 512 s but is capped at a maxDelaySeconds of 300. Capping the shift at 20
        // keeps the value in range.
        const qint64 delay = qMin<qint64>(qint64(m_limits.maxDelaySeconds), qint64(1) << qMin(over - 1, 20));
        r.lockedUntilMs = now + delay * 1000;
    }
}

void LoginThrottle::forgetOldLocked(qint64 now)
{
    m_records.removeIf([now](const auto &it) {
        return now - it.value().lastFailureMs > ForgetAfterMs && it.value().lockedUntilMs <= now;
    });
}

} // namespace appserver

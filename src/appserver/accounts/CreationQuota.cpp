/*
 * Keeps sliding-hour lists of creation times, one list for all callers and one per source, all
 * under one mutex. take drops times older than an hour, then admits a creation only when both
 * counts are below their limits. With a per-source limit of 3, a fourth take within an hour fails,
 * and the oldest slot frees exactly an hour after it was used.
 */
#include "CreationQuota.h"

#include <QDateTime>

namespace appserver {

namespace {
constexpr qint64 HourMs = 3600 * 1000;
}

void CreationQuota::dropOld(std::deque<qint64> &times, qint64 now)
{
    while (!times.empty() && now - times.front() >= HourMs)
        times.pop_front();
}

bool CreationQuota::take(const QString &source)
{
    std::lock_guard lock(m_mutex);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    dropOld(m_all, now);
    m_bySource.removeIf([now](const auto &it) {
        dropOld(it.value(), now);
        return it.value().empty();
    });
    std::deque<qint64> &mine = m_bySource[source];
    if (int(m_all.size()) >= m_total || int(mine.size()) >= m_perSource)
        return false;
    m_all.push_back(now);
    mine.push_back(now);
    return true;
}

} // namespace appserver

#pragma once
// How many account sets may be created without the administration password: so many an hour from one
// address and so many an hour in all (a sliding hour).
#include <QHash>
#include <QString>
#include <deque>
#include <mutex>

namespace appserver {

class CreationQuota final {
public:
    CreationQuota(int perSourcePerHour, int totalPerHour) : m_perSource(perSourcePerHour), m_total(totalPerHour) {}

    // Takes one creation from the quota; false when the address or everyone used it up this hour.
    bool take(const QString &source);

private:
    static void dropOld(std::deque<qint64> &times, qint64 now);

    int m_perSource;
    int m_total;
    std::mutex m_mutex;
    std::deque<qint64> m_all;
    QHash<QString, std::deque<qint64>> m_bySource;
};

} // namespace appserver

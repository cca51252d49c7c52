#pragma once
// Sessions: an opaque token bound to one account set once its password was checked, and to one employee
// after the employee logged in. Tokens travel in every frame; they are never logged.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace appserver {

struct Session {
    qint64 accountSetCode = 0;
    QString accountSetName;
    qint64 employeeNo = -1;   // -1 until an employee logged in
    bool systemEmployee = false;
};

class Sessions final {
public:
    explicit Sessions(int idleMinutes = 24 * 60, int maxSessions = 100000)
        : m_idleSeconds(qint64(idleMinutes) * 60), m_max(maxSessions) {}

    QByteArray open(qint64 accountSetCode, const QString &accountSetName);
    // The session of a token, refreshing its idle clock; nullopt for an unknown or expired token.
    std::optional<Session> find(const QByteArray &token);
    bool bindEmployee(const QByteArray &token, qint64 employeeNo, bool systemEmployee);
    // Ends every session of an account set (after its password changed).
    void closeAccountSet(qint64 accountSetCode);
    int count() const;

private:
    struct Entry {
        Session session;
        qint64 lastUse = 0;
    };
    void evictLocked(qint64 now);

    qint64 m_idleSeconds;
    int m_max;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
};

} // namespace appserver

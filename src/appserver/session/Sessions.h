#pragma once
// Sessions: an opaque token bound to one account set once its password was checked, and to one employee
// after the employee logged in. Tokens travel in every frame; they are never logged.
// The table is bounded overall, per account set and per source address. A full account set or source makes
// room among its own sessions only (those without an employee first), so one tenant's or one address's flood
// never pushes out another's session; when the whole table is full of live sessions a new one is refused.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>

namespace appserver {

struct Session {
    qint64 accountSetCode = 0;
    QString accountSetName;
    qint64 employeeNo = -1;   // -1 until an employee logged in
    bool systemEmployee = false;
    QString source;           // the address that opened it
};

struct SessionLimits {
    int idleMinutes = 24 * 60;
    int total = 100000;
    int perAccountSet = 2000;
    int perSource = 500;
};

class Sessions final {
public:
    explicit Sessions(SessionLimits limits = {}) : m_limits(limits) {}
    void setLimits(SessionLimits limits);

    // A new session's token; empty when the table is full of live sessions.
    QByteArray open(qint64 accountSetCode, const QString &accountSetName, const QString &source = {});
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
    void dropExpiredLocked(qint64 now);
    // Removes the least recently used session that matches, one without an employee if there is one.
    void evictOneLocked(const std::function<bool(const Session &)> &matches);
    QHash<QByteArray, Entry>::iterator eraseLocked(QHash<QByteArray, Entry>::iterator it);

    SessionLimits m_limits;
    mutable std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
    QHash<qint64, int> m_perAccountSet;
    QHash<QString, int> m_perSource;
};

} // namespace appserver

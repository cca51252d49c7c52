#pragma once
// Back-off after failed logins, kept per source address and per account set: the first few failures are
// free, then each further one doubles the wait (1 s, 2 s, 4 s ... up to a maximum). A caller that must wait
// is answered at once, before any password hash is computed. A success clears both counts.
#include <QHash>
#include <QString>
#include <mutex>

namespace appserver {

struct LoginThrottleLimits {
    int freePerSource = 5;
    int freePerAccountSet = 20;
    int maxDelaySeconds = 300;
};

class LoginThrottle final {
public:
    explicit LoginThrottle(LoginThrottleLimits limits = {}) : m_limits(limits) {}

    // Seconds the caller must still wait (0: it may try now). accountSet names what the password opens.
    int waitSeconds(const QString &source, const QString &accountSet);
    void failed(const QString &source, const QString &accountSet);
    void succeeded(const QString &source, const QString &accountSet);

    // The refusal for a caller that must wait.
    static QString refusal(int seconds);

private:
    struct Record {
        int failures = 0;
        qint64 lockedUntilMs = 0;
        qint64 lastFailureMs = 0;
    };
    void count(const QString &key, int freeFailures, qint64 now);
    void forgetOldLocked(qint64 now);

    LoginThrottleLimits m_limits;
    std::mutex m_mutex;
    QHash<QString, Record> m_records;   // "s:" + source, "a:" + account set
};

} // namespace appserver

#pragma once
// Remembered logins: a client that wants to log in again later keeps a token instead of the password.
// A token is "yct1." + 32 random bytes in base64url. The account set's database keeps only its SHA-256,
// who it is for (-1 = the account set itself, else an employee number), its expiry (30 days) and a stamp
// of the password hash in force when it was issued: a changed password changes the hash (its salt is new
// every time), so every token issued under the old one stops working.
#include "store/Store.h"

#include <QString>

namespace appserver {

class LoginTokens final {
public:
    static inline const QString Prefix = QStringLiteral("yct1.");
    static constexpr qint64 AccountSetSubject = -1;
    static constexpr int LifetimeDays = 30;

    explicit LoginTokens(store::AccountSetStore &store) : m_store(store) {}

    // Whether a text presented as a password has the form of a token (then it is checked as one first).
    static bool looksLikeToken(const QString &text);

    // A new token for the subject under the password hash now in force. Expired tokens are dropped.
    QString issue(qint64 subject, const QString &passwordHash);
    // The token was issued here for this subject under this password hash and has not expired.
    bool verify(const QString &token, qint64 subject, const QString &passwordHash);

private:
    void ensureTable();

    store::AccountSetStore &m_store;
};

} // namespace appserver

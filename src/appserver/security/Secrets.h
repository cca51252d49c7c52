#pragma once
// Password hashes (argon2id), session tokens, account-set codes and content hashes, all from libsodium.
#include <QByteArray>
#include <QString>

namespace appserver::security {

// Cost of a password hash. Interactive is the production setting; Minimum keeps tests fast.
enum class HashCost { Interactive, Minimum };

void initialise();   // once per process, before any other function here; throws on failure
QString hashPassword(const QString &password, HashCost cost);
// Constant-time check; false for a malformed hash.
bool verifyPassword(const QString &hash, const QString &password);

QByteArray newSessionToken();   // 32 random bytes as 64 hex digits
QByteArray randomUrlSafe(int bytes);   // that many random bytes, base64url without padding
qint64 newAccountSetCode();     // random in 1 .. 2^63-1
QByteArray sha256(const QByteArray &bytes);
QString randomPassword(int length);   // letters and digits

} // namespace appserver::security

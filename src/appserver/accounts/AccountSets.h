#pragma once
// Account sets: creating them (name rules, code, password hash, database), checking their passwords
// (which opens a session), changing passwords, and the employee login on a session.
#include "CreationQuota.h"
#include "LoginThrottle.h"
#include "ServerSettings.h"
#include "session/Sessions.h"
#include "store/Store.h"

#include <QByteArray>
#include <QString>

namespace appserver {

class SystemData;

class AccountSets final {
public:
    AccountSets(store::Store &store, const SystemData &systemData, Sessions &sessions, const ServerSettings &settings);

    static inline const QString TestSuffix = QStringLiteral("_test");
    static constexpr int MaxNameLength = 8;

    // Trimmed and in lower case, as the client sends and stores names.
    static QString normalisedName(const QString &name);
    static bool isTestName(const QString &normalised) { return normalised.endsWith(TestSuffix); }
    // The rules for a new name: not empty, at most 8 characters, a letter first, letters and digits only
    // (ASCII: the name is also a database name). With allowTestSuffix the rules apply to the part before
    // a trailing "_test". Returns the message for the user, or "".
    static QString nameError(const QString &normalised, bool allowTestSuffix);

    struct Checked {
        QString error;       // "" = accepted
        qint64 code = 0;
        QByteArray token;
    };
    // The password may also be a remembered-login token issued for the account set (LoginTokens).
    // source is the caller's address: failed checks slow it down (LoginThrottle).
    Checked check(const QString &name, const QString &password, const QString &source);

    // Creates the account set. It needs the server's administration password, unless the settings open
    // self-service creation (then within its hourly quota). adminPassword also unlocks "_test" names; an
    // empty password (outside test sets) is replaced by a generated one that comes back in `password`.
    // Returns "" or the message.
    QString create(const QString &adminPassword, const QString &name, QString &password,
                   const QString &contactInformation, const QString &channelOfHearingAbout, const QString &source);
    // False when refused: a wrong old password, or a caller that must wait after failed tries.
    bool modifyPassword(const QString &name, const QString &oldPassword, const QString &newPassword, const QString &source);
    QString testList();   // comma-separated names of the test account sets

    std::optional<store::AccountSetRecord> byCode(qint64 code) { return m_store.system().accountSetByCode(code); }
    // The account set's record as an uncompressed packet of one row.
    QByteArray infoPacket(qint64 code);

    // Checks the employee's password (or a remembered-login token issued for the employee) on the server
    // and binds the session to the employee. "" or the message.
    QString employeeLogin(const QByteArray &token, const Session &session, qint64 employeeNo, const QString &password,
                          const QString &source);

private:
    bool passwordMatches(const store::AccountSetRecord &record, const QString &password) const;
    // "" when the administration password is right; else the refusal (and the failure counts).
    QString checkAdminPassword(const QString &adminPassword, const QString &source);
    // "" when the caller may create an account set: the administration password, or self-service within
    // its quota.
    QString creationRefusal(const QString &adminPassword, const QString &source);

    store::Store &m_store;
    const SystemData &m_systemData;
    Sessions &m_sessions;
    const ServerSettings &m_settings;
    LoginThrottle m_throttle;
    CreationQuota m_creationQuota;
};

} // namespace appserver

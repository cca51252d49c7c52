#pragma once
// A remembered login in Config.ini: the token the server issued after a successful login, kept scrambled
// under the key "Password" of a section. The typed password itself is never written.
#include <QString>

namespace shell {

class RememberedLogin final {
public:
    // `section`: "Database" for the account set, the employee table's name for the employee.
    RememberedLogin(QString iniFileName, QString section);

    // The stored token, unscrambled; "" when none.
    QString token() const;
    // Stores the token; written only when it differs from the stored one. An empty token forgets.
    void remember(const QString &token) const;
    void forget() const;

    // The login just succeeded with `usedSecret`: a typed password is exchanged for a fresh token from
    // `issue` (which yields "" when the server gives none: then nothing stays remembered); the
    // remembered token itself is kept.
    template <typename Issue>
    void loggedIn(const QString &usedSecret, Issue &&issue) const
    {
        if (usedSecret.isEmpty() || usedSecret != token())
            remember(issue());
    }

private:
    QString m_iniFileName;
    QString m_section;
};

} // namespace shell

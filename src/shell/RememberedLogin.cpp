#include "shell/RememberedLogin.h"

#include "core/IniFile.h"
#include "shell/PasswordScramble.h"

namespace shell {

namespace {

const QString PasswordKey = QStringLiteral("Password");

} // namespace

RememberedLogin::RememberedLogin(QString iniFileName, QString section)
    : m_iniFileName(std::move(iniFileName)), m_section(std::move(section))
{
}

QString RememberedLogin::token() const
{
    return UnscramblePassword(core::IniReadString(m_iniFileName, m_section, PasswordKey));
}

void RememberedLogin::remember(const QString &token) const
{
    if (token.isEmpty()) {
        forget();
        return;
    }
    // The stored form is random each time, so compare what it stands for before writing.
    if (token != this->token())
        core::IniWriteString(m_iniFileName, m_section, PasswordKey, ScramblePassword(token));
}

void RememberedLogin::forget() const
{
    core::IniWriteString(m_iniFileName, m_section, PasswordKey, QString());
}

} // namespace shell

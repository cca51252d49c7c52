/*
 * Creates account sets and handles their logins and password changes, working with the system
 * register in the store, the session table and two rate limiters. Each password or token check
 * first asks LoginThrottle whether the caller must wait, reports each failure and clears both
 * counts on success, so a caller that must wait is answered before any hash is computed. check
 * opens a session that employeeLogin later binds to an employee. create reserves the name in the
 * register before it builds the account set's database, and undoes both steps when the build
 * fails.
 */
#include "AccountSets.h"

#include "LoginTokens.h"
#include "schema/SchemaBuilder.h"
#include "systemdata/SystemModuleTables.h"
#include "security/Secrets.h"

#include "core/DataSet.h"

namespace appserver {

namespace {

// Messages go back to the client unchanged. An empty QString means success everywhere in this
// file.
const QString NameEmpty = QStringLiteral("【账套】不能为空。");
const QString NameTooLong = QStringLiteral("【账套】长度不能大于 8。");
const QString NameFirstChar = QStringLiteral("【账套】要以字母开头。");
const QString NameChars = QStringLiteral("【账套】只允许字母和数字。");
const QString NameTaken = QStringLiteral("【账套】已经存在。");
const QString NameUnknown = QStringLiteral("【账套】不存在。");
const QString PasswordWrong = QStringLiteral("【密码】不正确。");
const QString AdminPasswordWrong = QStringLiteral("【管理密码】不正确。");
const QString EmployeeUnknown = QStringLiteral("【员工】不存在。");
const QString EmployeeCannotLogin = QStringLiteral("该员工不能登陆系统。");
const QString EmployeeStopped = QStringLiteral("该账号已经被停用。");
const QString CreationNeedsAdminPassword = QStringLiteral("创建账套需要服务器的管理密码。");
const QString CreationQuotaUsed = QStringLiteral("创建账套太频繁，请稍后再试。");
const QString TooManySessions = QStringLiteral("服务器忙，请稍后再试。");
// The back-off key of the server's administration password.
const QString AdminKey = QStringLiteral("*admin*");

// ASCII only, because QChar::isLetter would also accept letters of other scripts.
bool isAsciiLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }
bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

AccountSets::AccountSets(store::Store &store, const SystemData &systemData, Sessions &sessions, const ServerSettings &settings)
    : m_store(store), m_systemData(systemData), m_sessions(sessions), m_settings(settings),
      m_throttle({settings.loginFailuresPerSource, settings.loginFailuresPerAccountSet, settings.loginMaxDelaySeconds}),
      m_creationQuota(settings.selfServiceAccountSetsPerHour, settings.selfServiceAccountSetsPerHourTotal)
{
}

QString AccountSets::normalisedName(const QString &name)
{
    return name.trimmed().toLower();
}

// The suffix is stripped only when allowed. For an administrator "demo_test" is checked as "demo";
// without that permission the '_' fails the character loop. Examples: "abc123456" (9 characters)
// gives NameTooLong, "1abc" gives NameFirstChar, and "ab-c" gives NameChars.
QString AccountSets::nameError(const QString &normalised, bool allowTestSuffix)
{
    QString base = normalised;
    if (allowTestSuffix && isTestName(base))
        base.chop(TestSuffix.size());
    if (base.isEmpty())
        return NameEmpty;
    if (base.size() > MaxNameLength)
        return NameTooLong;
    if (!isAsciiLetter(base.front()) && base.front() != QLatin1Char('_'))
        return NameFirstChar;
    for (QChar c : base)
        if (!isAsciiLetter(c) && !isAsciiDigit(c))
            return NameChars;
    return {};
}

// Test sets accept an empty password with no hash check. For any other value the stored hash
// decides.
bool AccountSets::passwordMatches(const store::AccountSetRecord &record, const QString &password) const
{
    // Test account sets open with an empty password.
    if (isTestName(record.name) && password.isEmpty())
        return true;
    return security::verifyPassword(record.passwordHash, password);
}

AccountSets::Checked AccountSets::check(const QString &name, const QString &password, const QString &source)
{
    const QString normalised = normalisedName(name);
    // A nonzero wait returns before the register lookup, so a caller that must wait costs no
    // database read and no hash.
    if (const int wait = m_throttle.waitSeconds(source, normalised))
        return {LoginThrottle::refusal(wait), 0, {}};
    const auto record = m_store.system().accountSetByName(normalised);
    if (!record) {
        m_throttle.failed(source, normalised);   // probing names counts as guessing too
        return {NameUnknown, 0, {}};
    }
    // A remembered login sends the token where the password goes.
    const bool tokenAccepted = LoginTokens::looksLikeToken(password)
        && LoginTokens(*m_store.accountSet(*record)).verify(password, LoginTokens::AccountSetSubject, record->passwordHash);
    // The token is tried first, and the value is hashed as a password only when it is not a token
    // or is rejected. The token is tied to record->passwordHash, so changing the account set's
    // password invalidates remembered logins.
    if (!tokenAccepted && !passwordMatches(*record, password)) {
        m_throttle.failed(source, normalised);
        return {PasswordWrong, 0, {}};
    }
    // Success is recorded before the session opens, so the back-off clears even when the session
    // table is full.
    m_throttle.succeeded(source, normalised);
    const QByteArray token = m_sessions.open(record->code, record->name, source);
    // Sessions::open returning an empty token is answered as a busy server.
    if (token.isEmpty())
        return {TooManySessions, 0, {}};
    return {QString(), record->code, token};
}

// Failures count under the fixed key AdminKey, so guesses of the administration password from all
// sources share one account-set counter, besides each source's own counter.
QString AccountSets::checkAdminPassword(const QString &adminPassword, const QString &source)
{
    if (const int wait = m_throttle.waitSeconds(source, AdminKey))
        return LoginThrottle::refusal(wait);
    if (!security::verifyPassword(m_settings.adminPasswordHash, adminPassword)) {
        m_throttle.failed(source, AdminKey);
        return AdminPasswordWrong;
    }
    m_throttle.succeeded(source, AdminKey);
    return {};
}

// A non-empty administration password decides on its own: a wrong one is refused even when
// self-service is open. The self-service flag and the quota apply only without it, and only that
// path uses up quota.
QString AccountSets::creationRefusal(const QString &adminPassword, const QString &source)
{
    if (!adminPassword.isEmpty())
        return checkAdminPassword(adminPassword, source);
    if (!m_settings.selfServiceAccountSets)
        return CreationNeedsAdminPassword;
    return m_creationQuota.take(source) ? QString() : CreationQuotaUsed;
}

QString AccountSets::create(const QString &adminPassword, const QString &name, QString &password,
                            const QString &contactInformation, const QString &channelOfHearingAbout, const QString &source)
{
    // This only records that a password was given. It is verified later in creationRefusal.
    const bool admin = !adminPassword.isEmpty();
    const QString normalised = normalisedName(name);
    // The cheap checks first, so a mistyped name costs no quota.
    if (const QString error = nameError(normalised, admin); !error.isEmpty())
        return error;
    if (m_store.system().accountSetByName(normalised))
        return NameTaken;
    if (const QString refusal = creationRefusal(adminPassword, source); !refusal.isEmpty())
        return refusal;
    // The generated password reaches the caller through the reference parameter. Test sets may
    // keep an empty one.
    if (password.isEmpty() && !isTestName(normalised))
        password = security::randomPassword(12);

    store::AccountSetRecord record;
    record.name = normalised;
    record.passwordHash = security::hashPassword(password, m_settings.hashCost);
    // Free text is cut to 1000 characters, the width of the matching fields in infoPacket.
    record.contactInformation = contactInformation.left(1000);
    record.channelOfHearingAbout = channelOfHearingAbout.left(1000);
    record.createDate = QDateTime::currentDateTime();
    // Codes are drawn until one is not already in the register.
    do
        record.code = security::newAccountSetCode();
    while (m_store.system().accountSetByCode(record.code));
    // The register entry reserves the name; losing a race with the same name means it exists.
    if (!m_store.system().insertAccountSet(record))
        return NameTaken;
    // The undo has two levels. If building the database fails, the register entry is removed. If
    // filling the system tables fails, the new database is dropped first and then the outer
    // handler removes the entry. Either way the exception reaches the caller.
    try {
        schema::SchemaBuilder builder(m_systemData);
        builder.addInitialRowsFolder(m_settings.initialRowsDir);
        if (isTestName(normalised))
            builder.addInitialRowsFolder(m_settings.demoRowsDir);   // the demo company
        schema::SystemEmployee employee;
        employee.passwordHash = security::hashPassword(m_settings.initialEmployeePassword, m_settings.hashCost);
        employee.employeePasswordHash = [this] { return security::hashPassword(m_settings.initialEmployeePassword, m_settings.hashCost); };
        // Business statements join the system modules' tables (a gender, a currency): each set keeps a copy.
        const schema::AccountSetSchema systemTables = schema::SchemaBuilder(m_systemData).buildSystemModuleTables(m_settings.systemTablesDir);
        m_store.createAccountSetDatabase(record, builder.build(employee));
        try {
            refreshSystemModuleTables(*m_store.accountSet(record), systemTables, QDateTime::currentDateTime());
        } catch (...) {
            m_store.dropAccountSetDatabase(record);
            throw;
        }
    } catch (...) {
        m_store.system().removeAccountSet(record.code);
        throw;
    }
    return {};
}

// A throttled caller, an unknown name and a wrong old password all return false, so the caller
// cannot tell them apart. An unknown name counts as a failure.
bool AccountSets::modifyPassword(const QString &name, const QString &oldPassword, const QString &newPassword, const QString &source)
{
    const QString normalised = normalisedName(name);
    if (m_throttle.waitSeconds(source, normalised) > 0)
        return false;
    const auto record = m_store.system().accountSetByName(normalised);
    if (!record || !passwordMatches(*record, oldPassword)) {
        m_throttle.failed(source, normalised);
        return false;
    }
    // Success is recorded before the new password is checked, so a correct old password clears the
    // back-off even when an empty new password is then refused.
    m_throttle.succeeded(source, normalised);
    if (newPassword.isEmpty() && !isTestName(record->name))
        return false;
    m_store.system().setAccountSetPasswordHash(record->code, security::hashPassword(newPassword, m_settings.hashCost));
    // Closes every session of the set, so sessions opened with the old password end.
    m_sessions.closeAccountSet(record->code);
    return true;
}

// Filters the full list of names. The result is "" when there are no test sets.
QString AccountSets::testList()
{
    QStringList tests;
    for (const QString &name : m_store.system().accountSetNames())
        if (isTestName(name))
            tests << name;
    return tests.join(QLatin1Char(','));
}

// An unknown code gives an empty array. The row's values follow the order of the fields added
// below.
QByteArray AccountSets::infoPacket(qint64 code)
{
    const auto record = byCode(code);
    if (!record)
        return {};
    core::DataSet ds;
    ds.addField(QStringLiteral("UserDatabaseCode"), core::FieldKind::LargeInt);
    ds.addField(QStringLiteral("UserDatabaseName"), core::FieldKind::WideString, 255);
    ds.addField(QStringLiteral("ContactInformation"), core::FieldKind::WideString, 1000);
    ds.addField(QStringLiteral("ChannelOfHearingAbout"), core::FieldKind::WideString, 1000);
    ds.addField(QStringLiteral("CreateDate"), core::FieldKind::DateTime);
    ds.addField(QStringLiteral("ShelfLifeEnabled"), core::FieldKind::Boolean);
    ds.addField(QStringLiteral("ManufacturingEnabled"), core::FieldKind::Boolean);
    ds.addField(QStringLiteral("UniqueCodeEnabled"), core::FieldKind::Boolean);
    ds.createDataSet();
    ds.appendRowUnlogged({core::Value(record->code), core::Value(record->name), core::Value(record->contactInformation),
                          core::Value(record->channelOfHearingAbout), core::Value(record->createDate),
                          core::Value(record->shelfLifeEnabled), core::Value(record->manufacturingEnabled), core::Value(true)});
    return ds.toPacket();
}

// Throttled by account-set name, so employee failures share a counter with account-set password
// failures. The checks run in order: record, employee, canLogin, then token or password. A stopped
// employee is reported only to a caller who gave a correct password.
QString AccountSets::employeeLogin(const QByteArray &token, const Session &session, qint64 employeeNo, const QString &password,
                                   const QString &source)
{
    if (const int wait = m_throttle.waitSeconds(source, session.accountSetName))
        return LoginThrottle::refusal(wait);
    const auto record = byCode(session.accountSetCode);
    if (!record)
        return NameUnknown;
    // The per-set store is owned here and freed on return.
    const std::unique_ptr<store::AccountSetStore> store = m_store.accountSet(*record);
    const auto employee = store->employee(employeeNo);
    if (!employee)
        return EmployeeUnknown;
    if (!employee->canLogin)
        return EmployeeCannotLogin;
    // Tokens for an employee use employeeNo as the subject, unlike the AccountSetSubject used in
    // check.
    const bool tokenAccepted = LoginTokens::looksLikeToken(password)
        && LoginTokens(*store).verify(password, employee->employeeNo, employee->passwordHash);
    if (!tokenAccepted && !security::verifyPassword(employee->passwordHash, password)) {
        m_throttle.failed(source, session.accountSetName);
        return PasswordWrong;
    }
    m_throttle.succeeded(source, session.accountSetName);
    if (employee->stopped)
        return EmployeeStopped;
    // The session is bound only after every check has passed.
    m_sessions.bindEmployee(token, employee->employeeNo, employee->system);
    return {};
}

} // namespace appserver

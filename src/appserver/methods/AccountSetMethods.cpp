// Account sets: check (opens the session), create, change the password, the test list, the record,
// the employee login on a session, and remembered-login tokens.
#include "MethodRegistry.h"

#include "accounts/AccountSets.h"
#include "accounts/LoginTokens.h"
#include "data/ModuleRights.h"
#include "store/Store.h"

#include "core/Packet.h"

namespace appserver {

namespace {

// ServerCreateUserDatabase, 2 and 3 share their first three parameters; the later ones add texts.
void createAccountSet(CallContext &call)
{
    // paramIndex is negative when the called variant lacks the parameter. The base method then
    // passes empty contact and channel texts, and the later variants pass their own.
    const int contact = call.method.paramIndex(u"strContactInformation");
    const int channel = call.method.paramIndex(u"strChannelOfHearingAbout");
    QString password = call.string(2);
    const QString name = AccountSets::normalisedName(call.string(1));
    // The log gets the normalised name before create runs, so even a failed creation is logged
    // against the account set asked for.
    call.setLogAccountSet(name);
    const QString error = call.services.accountSets.create(call.string(0), name, password,
                                                           contact >= 0 ? call.string(contact) : QString(),
                                                           channel >= 0 ? call.string(channel) : QString(), call.source());
    // The password goes back in var parameter 2 only when create reports no error, and only after
    // create has had it. On an error, only the error text is answered.
    if (error.isEmpty())
        call.setVar(2, rpc::WireValue::string(password));
    call.setResult(rpc::WireValue::string(error));
}

// A remembered login for the account set the session checked (-1) or for the employee logged in on it.
void issueLoginToken(CallContext &call)
{
    // The subject is either the account-set subject, which gets a token with the account set's own
    // password hash, or an employee number. An employee number must equal the session's logged-in
    // employee, so a session with a negative employee number can only get an account-set token.
    const qint64 subject = call.int32(1);
    const std::optional<store::AccountSetRecord> record = call.services.accountSets.byCode(call.session()->accountSetCode);
    if (!record)
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("the account set of this session no longer exists"));
    const std::unique_ptr<store::AccountSetStore> store = call.services.store.accountSet(*record);
    QString passwordHash = record->passwordHash;
    if (subject != LoginTokens::AccountSetSubject) {
        if (call.session()->employeeNo < 0 || call.session()->employeeNo != subject)
            throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("a login token is issued only for the employee logged in on this session"));
        // The employee must still be active, and their password hash, not the account set's, is
        // what the token is issued with.
        passwordHash = requireActiveEmployee(call, *store).passwordHash;
    }
    call.setResult(rpc::WireValue::string(LoginTokens(*store).issue(subject, passwordHash)));
}

} // namespace

void registerAccountSetMethods(MethodRegistry &registry)
{
    // On success the account-set code goes to var parameter 2 and the session token is issued.
    // Otherwise the error text is the only answer and no token is issued.
    registry.add(QStringLiteral("ServerCheckDatabase"), [](CallContext &call) {
        call.setLogAccountSet(AccountSets::normalisedName(call.string(0)));
        const AccountSets::Checked checked = call.services.accountSets.check(call.string(0), call.string(1), call.source());
        if (checked.error.isEmpty()) {
            call.setVar(2, rpc::WireValue::int64(checked.code));
            call.issueToken(checked.token);
        }
        call.setResult(rpc::WireValue::string(checked.error));
    });
    // All three variants share one handler, which tells them apart by the parameters each one
    // declares.
    for (const char *name : {"ServerCreateUserDatabase", "ServerCreateUserDatabase2", "ServerCreateUserDatabase3"})
        registry.add(QLatin1String(name), createAccountSet);
    registry.add(QStringLiteral("InterfaceUserDatabaseModifyPassword"), [](CallContext &call) {
        call.setLogAccountSet(AccountSets::normalisedName(call.string(0)));
        call.setResult(rpc::WireValue::boolean(call.services.accountSets.modifyPassword(call.string(0), call.string(1), call.string(2), call.source())));
    });
    registry.add(QStringLiteral("ServerGetUserDatabaseTestList"), [](CallContext &call) {
        call.setResult(rpc::WireValue::string(call.services.accountSets.testList()));
    });
    registry.add(QStringLiteral("InterfaceGetUserDatabaseInfo"), [](CallContext &call) {
        call.setResult(rpc::WireValue::packet(core::wrapPacket(call.services.accountSets.infoPacket(call.int64(0)))));
    });
    // employeeLogin works on this call's session and token, with the employee number from
    // parameter 1 and the password from parameter 2.
    registry.add(QString::fromUtf16(rpc::method::EmployeeLogin), [](CallContext &call) {
        call.setResult(rpc::WireValue::string(
            call.services.accountSets.employeeLogin(call.token(), *call.session(), call.int64(1), call.string(2), call.source())));
    });
    registry.add(QStringLiteral("ServerIssueLoginToken"), issueLoginToken);
}

} // namespace appserver

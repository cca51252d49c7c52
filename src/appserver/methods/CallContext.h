#pragma once
// What a method implementation sees of one call: its parameters by position, var parameters to write
// back, the result, the caller's session and the server's services.
#include "session/Sessions.h"
#include "store/Store.h"
#include "store/StoreError.h"

#include "rpc/Errors.h"
#include "rpc/MethodCatalogue.h"

#include <functional>
#include <optional>
#include <vector>

namespace appserver {

class AccountSets;
class ModuleCatalogue;
class SystemData;
struct ServerSettings;
namespace store {
class Store;
}

struct AppServices {
    store::Store &store;
    const SystemData &systemData;
    Sessions &sessions;
    AccountSets &accountSets;
    const ServerSettings &settings;
    ModuleCatalogue *modules = nullptr;   // module metadata and parsed statements
};

class CallContext final {
public:
    CallContext(AppServices &services, const rpc::MethodSpec &method, std::vector<rpc::WireValue> &params,
                const QByteArray &token, std::optional<Session> session, QString &logAccountSet, QString source = {})
        : services(services), method(method), m_params(params), m_token(token), m_session(std::move(session)),
          m_logAccountSet(logAccountSet), m_source(std::move(source)) {}

    AppServices &services;
    const rpc::MethodSpec &method;

    const rpc::WireValue &param(int index) const { return m_params.at(size_t(index)); }
    QString string(int index) const { return param(index).toString(); }
    qint32 int32(int index) const { return param(index).toInt32(); }
    qint64 int64(int index) const { return param(index).toInt64(); }
    bool boolean(int index) const { return param(index).toBool(); }
    // Replaces a var parameter's value; the caller reads it back.
    void setVar(int index, rpc::WireValue value);
    void setResult(rpc::WireValue value) { m_result = std::move(value); }
    const rpc::WireValue &result() const { return m_result; }
    // The module whose rows the result packet holds, when it is not the one the intModuleNo parameter names
    // (the finance figures withheld from it follow that module's fields).
    void setAnswerModule(int moduleNo) { m_answerModule = moduleNo; }
    // That module, else the intModuleNo parameter's, else nullopt.
    std::optional<int> answerModule() const;

    // The session of the call (checked against intCode already when the method has one).
    const std::optional<Session> &session() const { return m_session; }
    const QByteArray &token() const { return m_token; }
    // A new token for the client to use from now on.
    void issueToken(const QByteArray &token) { m_issuedToken = token; }
    const QByteArray &issuedToken() const { return m_issuedToken; }

    // Account-set name for the call's log line (never a secret).
    void setLogAccountSet(const QString &name) { m_logAccountSet = name; }
    // The caller's address (without the port), for the limits kept per source.
    const QString &source() const { return m_source; }
    // The packet parameter unpacked, within the server's cap for this method; a bad or oversized packet is
    // refused (EBadRequest, naming what). Check the caller's rights before calling this.
    QByteArray unpackedParam(int index, const QString &what) const;

    // Lookups that several checks of one call make alike (a save asks for the session's account set and its
    // employee three or four times), made once per call: the first check's answer holds for the call.
    struct Lookups {
        std::optional<std::optional<store::AccountSetRecord>> accountSet;
        std::optional<std::optional<store::EmployeeLogin>> employee;
    };
    Lookups &lookups() { return m_lookups; }

private:
    std::vector<rpc::WireValue> &m_params;
    Lookups m_lookups;
    QByteArray m_token;
    std::optional<Session> m_session;
    rpc::WireValue m_result;
    std::optional<int> m_answerModule;
    QByteArray m_issuedToken;
    QString &m_logAccountSet;
    QString m_source;
};

// A refusal that reaches the client as an error of the given class.
class CallError final : public rpc::Error {
public:
    CallError(const char *errorClass, const QString &message) : rpc::Error(message), errorClass(QLatin1String(errorClass)) {}
    QString errorClass;
};

// Runs work; a refusal it throws as a plain std::runtime_error reaches the client as EBadRequest. Store
// errors and call errors keep their own class.
template <typename Fn>
decltype(auto) refusalsAsBadRequest(Fn &&work)
{
    try {
        return work();
    } catch (const store::StoreError &) {
        throw;
    } catch (const CallError &) {
        throw;
    } catch (const std::runtime_error &e) {
        throw CallError(rpc::errorclass::BadRequest, QString::fromUtf8(e.what()));
    }
}

using MethodHandler = std::function<void(CallContext &)>;

} // namespace appserver

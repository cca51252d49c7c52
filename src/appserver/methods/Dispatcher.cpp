/*
 * Answers one request frame. handle resolves the command to a catalogue method, and run checks the
 * parameter kinds and the session, finds the handler, calls refuseFinanceConditions before it and
 * withholdFinanceFigures after it, then encodes the result, the var parameters and any issued
 * token. handle turns every failure into an error frame rather than letting it propagate: call
 * errors keep their class, store errors become ServerError showing the client only the database's
 * first line, and other exceptions become ServerError with their text. After the call, handle
 * reads the session again to set the origin's login flag, and it writes one log line when logging
 * is on.
 */
#include "Dispatcher.h"

#include "data/FinanceFigures.h"
#include "net/Log.h"
#include "store/StatementLimits.h"
#include "store/StoreError.h"

#include <QElapsedTimer>

namespace appserver {

namespace {

// The count must match the catalogue exactly; a method declared with 4 parameters and sent 3 is
// refused with "takes 4 parameters, the call sent 3".
void checkParams(const rpc::MethodSpec &method, const std::vector<rpc::WireValue> &params)
{
    if (params.size() != method.params.size())
        throw CallError(rpc::errorclass::BadRequest, QStringLiteral("%1 takes %2 parameters, the call sent %3")
                                                         .arg(method.name).arg(method.params.size()).arg(params.size()));
    for (size_t i = 0; i < params.size(); ++i) {
        const rpc::WireKind sent = params[i].kind();
        const rpc::ParamSpec &declared = method.params[i];
        // Null passes for any declared kind; every other value must have exactly the declared
        // kind.
        if (sent != declared.kind && sent != rpc::WireKind::Null)
            throw CallError(rpc::errorclass::BadRequest, QStringLiteral("parameter %1 (%2) of %3 must be %4, the call sent %5")
                                                             .arg(i).arg(declared.name, method.name, rpc::wireKindName(declared.kind), rpc::wireKindName(sent)));
    }
}

// Methods that name an account set by intCode run only on a session of that account set.
void checkSession(const rpc::MethodSpec &method, const std::vector<rpc::WireValue> &params, const std::optional<Session> &session)
{
    // A negative index means the method has no code parameter, so no session is needed.
    const int codeIndex = method.codeIndex();
    if (codeIndex < 0)
        return;
    if (!session)
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("no session: check the account set's password first"));
    // checkParams has already run, so the parameter at codeIndex exists when this reads it.
    if (session->accountSetCode != params[size_t(codeIndex)].toInt64())
        throw CallError(rpc::errorclass::AccessDenied, QStringLiteral("this session belongs to another account set"));
}

// A store error reads "<database message> (<where>)": the stores never add the statement, whose text may
// hold a client's condition. Both get the first line of the database's message; only the log gets where.
struct StoreErrorText {
    QString forClient;
    QString detail;   // one line
};

StoreErrorText splitStoreError(const QString &message)
{
    // The earliest marker wins; with none, the whole message counts as the database's. Example:
    // "no such column: x\nline 2 (in orders)" gives the client "no such column: x" and the log "no
    // such column: x (in orders)".
    static const QLatin1String markers[] = {QLatin1String(" (preparing "), QLatin1String(" (in database "), QLatin1String(" (in ")};
    qsizetype cut = message.size();
    for (const QLatin1String &marker : markers)
        if (const qsizetype at = message.indexOf(marker); at >= 0 && at < cut)
            cut = at;
    const QString databaseMessage = message.left(cut);
    StoreErrorText text;
    text.forClient = databaseMessage.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (text.forClient.isEmpty())
        text.forClient = QStringLiteral("database error");
    // The database message's later lines are dropped here too, and simplified() folds any newlines
    // in the where-part so the log entry stays one line.
    text.detail = (text.forClient + message.mid(cut)).simplified();
    return text;
}

QByteArray errorFrame(const QString &errorClass, const QString &message, QString &outcome)
{
    // The same class and message go to the client and, through outcome, into the log line.
    outcome = errorClass + QLatin1String(": ") + message;
    return rpc::encodeError({errorClass, message});
}

} // namespace

QByteArray Dispatcher::handle(rpc::Request request, net::CallOrigin &origin)
{
    // Lives until handle returns, so every statement this call runs stops once origin.clientGone
    // reports the client away.
    const store::StatementLimits::CallScope limits(origin.clientGone);
    QElapsedTimer timer;
    timer.start();
    const QString name = rpc::methodNameOfCommand(request.command);
    // An empty name skips the lookup; both cases answer UnknownMethod, echoing at most 200
    // characters of the raw command.
    const rpc::MethodSpec *method = name.isEmpty() ? nullptr : rpc::findMethod(name);
    // Stays "-" when the call has no session; run sets it to the session's account-set name, and a
    // handler can change it through setLogAccountSet.
    QString accountSet = QStringLiteral("-");
    QString outcome = QStringLiteral("ok");
    QByteArray answer;
    if (!method) {
        answer = errorFrame(QLatin1String(rpc::errorclass::UnknownMethod),
                            QStringLiteral("unknown method: %1").arg(request.command.left(200)), outcome);
    } else {
        try {
            answer = run(*method, request, accountSet, origin.source);
        } catch (const CallError &e) {
            answer = errorFrame(e.errorClass, e.message(), outcome);
        } catch (const store::StoreError &e) {
            const StoreErrorText text = splitStoreError(QString::fromUtf8(e.what()));
            log::error(QStringLiteral("store error in %1: %2").arg(method->name, text.detail));
            answer = errorFrame(QLatin1String(rpc::errorclass::ServerError), QStringLiteral("%1 failed: %2").arg(method->name, text.forClient), outcome);
        } catch (const std::exception &e) {
            answer = errorFrame(QLatin1String(rpc::errorclass::ServerError),
                                QStringLiteral("%1 failed: %2").arg(method->name, QString::fromUtf8(e.what())), outcome);
        }
    }
    // Looked up after the call: an employee login on this call counts from the next frame on.
    const std::optional<Session> after = m_services.sessions.find(request.sessionToken);
    // True only when a session exists and carries an employee number of zero or more.
    origin.loggedIn = after && after->employeeNo >= 0;
    // Nanoseconds become milliseconds with two decimals: 1234567 ns logs as 1.23 ms.
    if (m_logCalls)
        log::info(QStringLiteral("call %1 account=%2 %3 ms %4")
                      .arg(method ? method->name : QStringLiteral("?"), accountSet)
                      .arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 2)
                      .arg(outcome));
    return answer;
}

QByteArray Dispatcher::run(const rpc::MethodSpec &method, rpc::Request &request, QString &accountSet, const QString &source)
{
    // Looked up before the checks, so a call refused by checkParams or checkSession still logs its
    // account set.
    const std::optional<Session> session = m_services.sessions.find(request.sessionToken);
    if (session)
        accountSet = session->accountSetName;
    checkParams(method, request.params);
    checkSession(method, request.params, session);
    // Catalogue methods that have no handler pass the checks above and are refused here.
    const MethodHandler *handler = m_registry.find(method.name);
    if (!handler)
        throw CallError(rpc::errorclass::NotImplemented, QStringLiteral("method not implemented: %1").arg(method.name));

    // The context holds references to request.params and accountSet, so setVar writes into the
    // request and setLogAccountSet into the log name.
    CallContext call(m_services, method, request.params, request.sessionToken, session, accountSet, source);
    refuseFinanceConditions(call);
    (*handler)(call);
    withholdFinanceFigures(call);

    rpc::Response response;
    // Empty unless the handler called issueToken.
    response.sessionToken = call.issuedToken();
    // Every var parameter goes back, whether or not the handler set it; one the handler did not
    // set echoes what the client sent.
    for (size_t i = 0; i < method.params.size(); ++i)
        if (method.params[i].isVar)
            response.vars.push_back({quint16(i), request.params[i]});
    response.result = call.result();
    return rpc::encodeResponse(response);
}

} // namespace appserver

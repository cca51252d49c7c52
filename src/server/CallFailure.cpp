#include "CallFailure.h"

#include "InterfaceHints.h"
#include "MessageSink.h"

#include "rpc/Errors.h"

namespace server {
namespace {

struct FailureWording {
    CallFailureKind kind;
    const char *hintCode;
    const char *text;   // the hint's text, for a hint table that lacks the row
};

// One row a kind; the network failure has the three sentences of NetworkErrorText instead.
constexpr FailureWording Wordings[] = {
    {CallFailureKind::NoRight, "RightHint_NoOperationRight", "您没有以下权限。"},
    {CallFailureKind::Refused, "ServerHint_RequestRefused", "服务器拒绝了该请求。"},
    {CallFailureKind::ServerFault, "ServerHint_InternalError", "系统出现错误。请联系系统管理员或者软件提供商。"},
    {CallFailureKind::NotOffered, "ServerHint_NotImplemented", "服务器尚未提供该功能。"},
    {CallFailureKind::Busy, "ServerHint_Busy", "服务器繁忙，请稍后再试。"},
};

const FailureWording *wordingOf(CallFailureKind kind)
{
    for (const FailureWording &wording : Wordings)
        if (wording.kind == kind)
            return &wording;
    return nullptr;
}

CallFailureKind kindOfClass(const QString &errorClass)
{
    namespace c = rpc::errorclass;
    const struct {
        const char *errorClass;
        CallFailureKind kind;
    } classes[] = {
        {c::AccessDenied, CallFailureKind::NoRight},   {c::BadRequest, CallFailureKind::Refused},
        {c::UnknownMethod, CallFailureKind::Refused},  {c::NotImplemented, CallFailureKind::NotOffered},
        {c::ServerBusy, CallFailureKind::Busy},        {c::ServerError, CallFailureKind::ServerFault},
        {c::Protocol, CallFailureKind::ServerFault},
    };
    for (const auto &entry : classes)
        if (errorClass == QLatin1String(entry.errorClass))
            return entry.kind;
    return CallFailureKind::ServerFault;   // a class this client does not know: the server answered all the same
}

} // namespace

CallFailureKind ClassifyCallFailure(const rpc::Error &error)
{
    if (const auto *remote = dynamic_cast<const rpc::RemoteError *>(&error))
        return kindOfClass(remote->errorClass());
    // Bytes that are not our protocol, or a packet that does not unwrap: the connection itself worked.
    if (dynamic_cast<const rpc::ProtocolError *>(&error))
        return CallFailureKind::ServerFault;
    return CallFailureKind::Network;
}

QString CallFailureReason(CallFailureKind kind)
{
    const FailureWording *wording = wordingOf(kind);
    if (!wording)
        return NetworkErrorText();
    const QString code = QString::fromLatin1(wording->hintCode);
    return HintNumber(code) > 0 ? HintTextOfCode(code) : TranslateText(QString::fromUtf8(wording->text));
}

QString CallFailureText(const rpc::Error &error)
{
    return CallFailureReason(ClassifyCallFailure(error)) + QStringLiteral("\r\n") + error.message();
}

int CallFailureHint(const rpc::Error &error)
{
    const FailureWording *wording = wordingOf(ClassifyCallFailure(error));
    const int number = wording ? HintNumber(QString::fromLatin1(wording->hintCode)) : 0;
    return number > 0 ? number : NetworkConnectionErrorCode();
}

} // namespace server

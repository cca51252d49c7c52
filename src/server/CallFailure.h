#pragma once
// How a failed server call is worded for the user. Only a transport failure (the server cannot be reached,
// the connection broke or timed out) is a network failure. A server that answered and refused the call (no
// right, a business rule, a bad request), failed while carrying it out, does not offer the method or is busy
// is named as what it did, followed by the server's own message.
#include <QString>

namespace rpc {
class Error;
}

namespace server {

enum class CallFailureKind { Network, NoRight, Refused, ServerFault, NotOffered, Busy };

CallFailureKind ClassifyCallFailure(const rpc::Error &error);
// The translated reason: the network error text, or the text of the kind's interface hint.
QString CallFailureReason(CallFailureKind kind);
// The reason, a line break and the error's own message: what the user is shown.
QString CallFailureText(const rpc::Error &error);
// The hint number a hint-returning call answers: NetworkConnectionErrorCode for a network failure, else the
// number of the kind's hint (NetworkConnectionErrorCode when the hint table lacks it).
int CallFailureHint(const rpc::Error &error);

} // namespace server

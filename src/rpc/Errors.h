#pragma once
// The three ways a call fails: the server raised an error, the bytes were not our protocol, or the
// connection failed. All derive from rpc::Error so that callers can catch them together.
#include <QString>
#include <stdexcept>

namespace rpc {

class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The server answered with an error frame: the method raised an exception or refused the call.
class RemoteError final : public Error {
public:
    RemoteError(const QString &errorClass, const QString &message) : Error(message), m_class(errorClass) {}
    const QString &errorClass() const { return m_class; }

private:
    QString m_class;
};

// Connecting, sending or receiving failed (refused, reset, timed out, closed by the peer).
class TransportError final : public Error {
public:
    using Error::Error;
};

// Bytes that are not a well-formed frame (also raised by the decoders).
class ProtocolError final : public Error {
public:
    using Error::Error;
};

// Error classes the server sends (errorClass of RemoteError).
namespace errorclass {
inline constexpr char NotImplemented[] = "ENotImplemented";   // method known but not built yet
inline constexpr char UnknownMethod[] = "EUnknownMethod";     // command text names no method
inline constexpr char BadRequest[] = "EBadRequest";           // parameters do not match the method
inline constexpr char AccessDenied[] = "EAccessDenied";       // no session, or a session of another account set
inline constexpr char ServerBusy[] = "EServerBusy";           // connection cap reached
inline constexpr char Protocol[] = "EProtocol";               // malformed or oversized frame; the connection closes
inline constexpr char ServerError[] = "EServerError";         // the method failed (database, file...)
} // namespace errorclass

} // namespace rpc

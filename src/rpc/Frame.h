#pragma once
// Frames of the protocol (docs/protocol.md): an 8-byte header ("YC", version, frame type, payload length)
// followed by the payload. Decoders check every length against the bytes present and throw ProtocolError.
#include "Errors.h"
#include "WireValue.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace rpc {

inline constexpr char FrameMagic0 = 'Y';
inline constexpr char FrameMagic1 = 'C';
inline constexpr quint8 ProtocolVersion = 1;
inline constexpr int FrameHeaderSize = 8;
inline constexpr quint32 DefaultMaxFrameBytes = 256u * 1024u * 1024u;
inline constexpr int MaxSessionTokenBytes = 256;
inline constexpr char CommandPrefix[] = "TServerMethodsBase.";

enum class FrameType : quint8 { Request = 1, Response = 2, Error = 3 };

struct FrameHeader {
    FrameType type = FrameType::Request;
    quint32 payloadLength = 0;
};

struct Request {
    QString command;              // "TServerMethodsBase." + method name
    QByteArray sessionToken;      // empty before the account set is checked
    std::vector<WireValue> params;
};

struct VarValue {
    quint16 ordinal = 0;          // position of the var parameter in the method's list
    WireValue value;
};

struct Response {
    QByteArray sessionToken;      // non-empty: the client keeps this token from now on
    std::vector<VarValue> vars;
    WireValue result;             // null for a method without result
};

struct ErrorReply {
    QString errorClass;
    QString message;
};

// Whole frames, header included.
QByteArray encodeRequest(const Request &request);
QByteArray encodeResponse(const Response &response);
QByteArray encodeError(const ErrorReply &error);

// Checks magic, version, type and that the payload fits maxPayload.
FrameHeader decodeHeader(const char *bytes, quint32 maxPayload);
Request decodeRequest(const QByteArray &payload);
// The session token of a request from the first bytes of its payload; nullopt while they do not reach past
// the token (or are malformed: decodeRequest tells why).
std::optional<QByteArray> peekRequestToken(const QByteArray &payloadStart);
Response decodeResponse(const QByteArray &payload);
ErrorReply decodeError(const QByteArray &payload);

// One value alone (used by the decoders and the fuzz target).
void appendValue(QByteArray &out, const WireValue &value);

} // namespace rpc

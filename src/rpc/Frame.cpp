/*
 * Turns requests, responses and error replies into frames and back. Each frame is two magic bytes,
 * a version byte, a type byte and a 32-bit payload length, followed by the payload. All integers
 * are little-endian, byte strings and UTF-8 texts carry a 32-bit length first, and each value
 * starts with a one-byte kind tag. Decoding goes through Reader, which throws ProtocolError on any
 * read past the end, and every decoder rejects leftover bytes.
 */
#include "Frame.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QtEndian>

namespace rpc {

namespace {

void appendU8(QByteArray &out, quint8 v) { out.append(char(v)); }

void appendU16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void appendU32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void appendI64(QByteArray &out, qint64 v)
{
    char b[8];
    qToLittleEndian(v, b);
    out.append(b, 8);
}

void appendBytes(QByteArray &out, const QByteArray &bytes)
{
    appendU32(out, quint32(bytes.size()));
    out.append(bytes);
}

// For example, an error reply with class "EServerBusy" (11 bytes) and message "full" has a
// 4+11+4+4 = 23-byte payload and a 31-byte frame.
QByteArray frame(FrameType type, const QByteArray &payload)
{
    QByteArray out;
    out.reserve(FrameHeaderSize + payload.size());
    out.append(FrameMagic0);
    out.append(FrameMagic1);
    appendU8(out, ProtocolVersion);
    appendU8(out, quint8(type));
    appendU32(out, quint32(payload.size()));
    out.append(payload);
    return out;
}

// Reads the payload from the front, refusing any length that runs past its end.
class Reader final {
public:
    // Keeps a reference, so the byte array must outlive the Reader.
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}

    quint8 u8() { return quint8(*take(1)); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2)); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4)); }
    qint32 i32() { return qFromLittleEndian<qint32>(take(4)); }
    qint64 i64() { return qFromLittleEndian<qint64>(take(8)); }

    QByteArray bytes(const char *what)
    {
        // The length is checked here, before take, so that the message names what overran.
        const quint32 n = u32();
        if (n > remaining())
            throw ProtocolError(QStringLiteral("%1 of %2 bytes runs past the end of the frame").arg(QLatin1String(what)).arg(n));
        return QByteArray(take(n), qsizetype(n));
    }

    QString utf8(const char *what)
    {
        const QByteArray raw = bytes(what);
        // Stateless, so each text is decoded on its own; an invalid sequence sets hasError instead
        // of throwing.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(raw);
        if (decoder.hasError())
            throw ProtocolError(QStringLiteral("%1 is not valid UTF-8").arg(QLatin1String(what)));
        return text;
    }

    WireValue value()
    {
        const quint8 tag = u8();
        // A tag number outside the enum's values matches no case and falls through to the throw
        // below.
        switch (WireKind(tag)) {
        case WireKind::Null: return {};
        case WireKind::WideString: return WireValue::string(utf8("string"));
        case WireKind::Int32: return WireValue::int32(i32());
        case WireKind::Int64: return WireValue::int64(i64());
        case WireKind::Boolean: {
            const quint8 b = u8();
            // Only 0 and 1 are accepted, so each boolean has one encoding.
            if (b > 1)
                throw ProtocolError(QStringLiteral("boolean byte %1 is neither 0 nor 1").arg(b));
            return WireValue::boolean(b == 1);
        }
        case WireKind::DateTime: return WireValue::dateTimeMillis(i64());
        case WireKind::Currency: return WireValue::currency(core::Currency::fromScaled(i64()));
        case WireKind::Packet: return WireValue::packet(bytes("packet"));
        case WireKind::Json: {
            const QByteArray text = bytes("json");
            QJsonParseError error;
            // Parsed only to check that it is JSON; the raw text is what is kept.
            const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
            if (error.error != QJsonParseError::NoError || doc.isNull())
                throw ProtocolError(QStringLiteral("json value does not parse: %1").arg(error.errorString()));
            return WireValue::jsonText(text);
        }
        }
        throw ProtocolError(QStringLiteral("unknown value tag %1").arg(tag));
    }

    void expectEnd() const
    {
        // Trailing bytes mean the sender and this decoder disagree about the layout, so the frame
        // is refused.
        if (remaining() != 0)
            throw ProtocolError(QStringLiteral("%1 unexpected bytes after the frame's content").arg(remaining()));
    }

private:
    quint32 remaining() const { return quint32(m_bytes.size() - m_pos); }

    const char *take(quint32 n)
    {
        // Checks against the bytes still unread; m_pos only moves forward.
        if (n > remaining())
            throw ProtocolError(QStringLiteral("frame ends in the middle of a value"));
        const char *p = m_bytes.constData() + m_pos;
        m_pos += n;
        return p;
    }

    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

QByteArray checkedToken(Reader &reader)
{
    QByteArray token = reader.bytes("session token");
    // Every decoder that reads a token refuses one longer than MaxSessionTokenBytes.
    if (token.size() > MaxSessionTokenBytes)
        throw ProtocolError(QStringLiteral("session token of %1 bytes is too long").arg(token.size()));
    return token;
}

} // namespace

void appendValue(QByteArray &out, const WireValue &value)
{
    // The tag is written for every kind; nothing follows it for Null.
    appendU8(out, quint8(value.kind()));
    switch (value.kind()) {
    case WireKind::Null: break;
    case WireKind::WideString: appendBytes(out, value.toString().toUtf8()); break;
    case WireKind::Int32: {
        char b[4];
        qToLittleEndian(value.toInt32(), b);
        out.append(b, 4);
        break;
    }
    case WireKind::Int64:
    case WireKind::DateTime:
    // These three kinds share the same 8-byte raw integer; only the tag tells them apart.
    case WireKind::Currency: appendI64(out, value.rawInteger()); break;
    case WireKind::Boolean: appendU8(out, value.toBool() ? 1 : 0); break;
    case WireKind::Packet: appendBytes(out, value.toPacket()); break;
    case WireKind::Json: appendBytes(out, value.jsonBytes()); break;
    }
}

QByteArray encodeRequest(const Request &request)
{
    QByteArray payload;
    // Request payload: command, session token, parameter count as 16 bits, then the tagged values.
    appendBytes(payload, request.command.toUtf8());
    appendBytes(payload, request.sessionToken);
    appendU16(payload, quint16(request.params.size()));
    for (const WireValue &v : request.params)
        appendValue(payload, v);
    return frame(FrameType::Request, payload);
}

QByteArray encodeResponse(const Response &response)
{
    QByteArray payload;
    // Response payload: token, the count of var values, each as a 16-bit parameter ordinal plus a
    // value, then the result value.
    appendBytes(payload, response.sessionToken);
    appendU16(payload, quint16(response.vars.size()));
    for (const VarValue &v : response.vars) {
        appendU16(payload, v.ordinal);
        appendValue(payload, v.value);
    }
    appendValue(payload, response.result);
    return frame(FrameType::Response, payload);
}

QByteArray encodeError(const ErrorReply &error)
{
    QByteArray payload;
    appendBytes(payload, error.errorClass.toUtf8());
    appendBytes(payload, error.message.toUtf8());
    return frame(FrameType::Error, payload);
}

FrameHeader decodeHeader(const char *bytes, quint32 maxPayload)
{
    // bytes must hold the whole header: magic, version, type and length at offsets 0 to 7.
    if (bytes[0] != FrameMagic0 || bytes[1] != FrameMagic1)
        throw ProtocolError(QStringLiteral("not a frame of this protocol (bad magic)"));
    if (quint8(bytes[2]) != ProtocolVersion)
        throw ProtocolError(QStringLiteral("unsupported protocol version %1").arg(quint8(bytes[2])));
    const quint8 type = quint8(bytes[3]);
    // Only frame types numbered from Request to Error are accepted.
    if (type < quint8(FrameType::Request) || type > quint8(FrameType::Error))
        throw ProtocolError(QStringLiteral("unknown frame type %1").arg(type));
    FrameHeader header;
    header.type = FrameType(type);
    header.payloadLength = qFromLittleEndian<quint32>(bytes + 4);
    // The length is checked against the limit before any payload is read, so an oversized frame is
    // refused from its header alone.
    if (header.payloadLength > maxPayload)
        throw ProtocolError(QStringLiteral("frame of %1 bytes exceeds the limit of %2 bytes").arg(header.payloadLength).arg(maxPayload));
    return header;
}

Request decodeRequest(const QByteArray &payload)
{
    Reader reader(payload);
    Request request;
    request.command = reader.utf8("command");
    request.sessionToken = checkedToken(reader);
    const quint16 count = reader.u16();
    request.params.reserve(count);
    for (quint16 i = 0; i < count; ++i)
        request.params.push_back(reader.value());
    reader.expectEnd();
    return request;
}

std::optional<QByteArray> peekRequestToken(const QByteArray &payloadStart)
{
    // Reads only the command and token, so the start of a payload is enough; any ProtocolError,
    // including a payload cut before the token ends, gives nullopt.
    try {
        Reader reader(payloadStart);
        reader.utf8("command");
        return checkedToken(reader);
    } catch (const ProtocolError &) {
        return std::nullopt;
    }
}

Response decodeResponse(const QByteArray &payload)
{
    Reader reader(payload);
    Response response;
    response.sessionToken = checkedToken(reader);
    const quint16 count = reader.u16();
    // Ordinals are not checked against the parameters here; Client::callCommand does that.
    for (quint16 i = 0; i < count; ++i) {
        VarValue v;
        v.ordinal = reader.u16();
        v.value = reader.value();
        response.vars.push_back(std::move(v));
    }
    response.result = reader.value();
    reader.expectEnd();
    return response;
}

ErrorReply decodeError(const QByteArray &payload)
{
    Reader reader(payload);
    ErrorReply error;
    // Two UTF-8 texts and nothing after them.
    error.errorClass = reader.utf8("error class");
    error.message = reader.utf8("error message");
    reader.expectEnd();
    return error;
}

} // namespace rpc

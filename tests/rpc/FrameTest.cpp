/*
 * Round-trips requests, responses and error replies through the frame encoders and decoders, and
 * checks that both decoding stages throw ProtocolError on bad input. A frame is a
 * FrameHeaderSize-byte header, which decodeHeader checks against a maximum frame size, followed by
 * a payload that decodeRequest, decodeResponse or decodeError parses. payloadOf strips the header
 * so the payload decoders can be fed directly.
 */
#include "rpc/Frame.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace rpc;

namespace {

QByteArray payloadOf(const QByteArray &frame) { return frame.mid(FrameHeaderSize); }

// One value of each wire kind plus edge values: the null value, an empty string and an empty
// packet, the int32 minimum, the int64 maximum, a leap-day time with milliseconds and a negative
// scaled currency.
std::vector<WireValue> everyKind()
{
    return {
        WireValue(),
        WireValue::string(QStringLiteral("砚川 text")),
        WireValue::string(QString()),
        WireValue::int32(-2147483647 - 1),
        WireValue::int64(Q_INT64_C(9223372036854775807)),
        WireValue::boolean(true),
        WireValue::dateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123))),
        WireValue::currency(core::Currency::fromScaled(-123456789)),
        WireValue::packet(QByteArray("\x00\x01\xff", 3)),
        WireValue::packet(QByteArray()),
        WireValue::json(QJsonArray{1, QStringLiteral("a")}),
    };
}

} // namespace

TEST(Frame, RequestRoundTripKeepsEveryKind)
{
    Request in{QStringLiteral("TServerMethodsBase.ServerTest1"), QByteArray("tok"), everyKind()};
    const QByteArray frame = encodeRequest(in);
    const FrameHeader header = decodeHeader(frame.constData(), DefaultMaxFrameBytes);
    EXPECT_EQ(header.type, FrameType::Request);
    EXPECT_EQ(header.payloadLength, quint32(frame.size() - FrameHeaderSize));
    const Request out = decodeRequest(payloadOf(frame));
    EXPECT_EQ(out.command, in.command);
    EXPECT_EQ(out.sessionToken, in.sessionToken);
    ASSERT_EQ(out.params.size(), in.params.size());
    for (size_t i = 0; i < in.params.size(); ++i)
        EXPECT_EQ(out.params[i], in.params[i]) << "value " << i;
    // Indices 6 and 7 are the dateTime and currency entries of everyKind; reading them through the
    // accessors shows the milliseconds and the scaled amount survive, not just value equality.
    EXPECT_EQ(out.params[6].toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)));
    EXPECT_EQ(out.params[7].toCurrency().scaled(), -123456789);
}

TEST(Frame, ResponseAndErrorRoundTrip)
{
    // Var results travel as ordinal and value pairs; the second pair is read back by position, so
    // their order must be kept.
    Response in{QByteArray("new"), {{2, WireValue::int64(7)}, {4, WireValue::string(QStringLiteral("k"))}},
                WireValue::int32(605)};
    const Response out = decodeResponse(payloadOf(encodeResponse(in)));
    EXPECT_EQ(out.sessionToken, "new");
    ASSERT_EQ(out.vars.size(), 2u);
    EXPECT_EQ(out.vars[1].ordinal, 4);
    EXPECT_EQ(out.vars[1].value.toString(), QStringLiteral("k"));
    EXPECT_EQ(out.result.toInt32(), 605);

    const ErrorReply err = decodeError(payloadOf(encodeError({QStringLiteral("EX"), QStringLiteral("错误")})));
    EXPECT_EQ(err.errorClass, QStringLiteral("EX"));
    EXPECT_EQ(err.message, QStringLiteral("错误"));
}

TEST(Frame, HeaderRefusesBadMagicVersionTypeAndOversize)
{
    QByteArray frame = encodeRequest({QStringLiteral("x"), {}, {}});
    struct Case { int offset; char byte; };
    // Offset 0 lies in the magic, 2 is the version byte and 3 the frame type; type bytes 0 and 4
    // must both be refused.
    for (const Case c : {Case{0, 'X'}, Case{2, 9}, Case{3, 0}, Case{3, 4}}) {
        QByteArray bad = frame;
        bad[c.offset] = c.byte;
        EXPECT_THROW(decodeHeader(bad.constData(), DefaultMaxFrameBytes), ProtocolError) << c.offset;
    }
    // A limit of 3 bytes is below this frame's payload length, so the size check alone must throw.
    EXPECT_THROW(decodeHeader(frame.constData(), 3), ProtocolError);
    // All-ones length bytes exceed the default maximum, so the header is refused before any
    // payload is read.
    const char huge[FrameHeaderSize] = {'Y', 'C', 1, 1, '\xff', '\xff', '\xff', '\xff'};
    EXPECT_THROW(decodeHeader(huge, DefaultMaxFrameBytes), ProtocolError);
}

TEST(Frame, PayloadDecoderRefusesMalformedContent)
{
    const QByteArray good = payloadOf(encodeRequest({QStringLiteral("c"), {}, everyKind()}));
    // Every truncation must be refused, never read past the end.
    for (int n = 0; n < good.size(); ++n)
        EXPECT_THROW(decodeRequest(good.left(n)), ProtocolError) << n;
    // One trailing byte after a complete payload is also refused, so a decoder must consume the
    // payload exactly.
    EXPECT_THROW(decodeRequest(good + 'x'), ProtocolError);

    QByteArray badTag = payloadOf(encodeRequest({QStringLiteral("c"), {}, {WireValue::int32(1)}}));
    // Five bytes from the end is the kind tag in front of the int32's four value bytes; 99 names
    // no kind.
    badTag[badTag.size() - 5] = char(99);
    EXPECT_THROW(decodeRequest(badTag), ProtocolError);

    QByteArray badBool = payloadOf(encodeRequest({QStringLiteral("c"), {}, {WireValue::boolean(true)}}));
    // The last byte is the boolean's value; 2 must be refused rather than read as true.
    badBool[badBool.size() - 1] = char(2);
    EXPECT_THROW(decodeRequest(badBool), ProtocolError);

    QByteArray badUtf8 = payloadOf(encodeRequest({QStringLiteral("c"), {}, {WireValue::string(QStringLiteral("ab"))}}));
    // 0xff never occurs in valid UTF-8, so the string decoder must reject it.
    badUtf8[badUtf8.size() - 1] = char(0xff);
    EXPECT_THROW(decodeRequest(badUtf8), ProtocolError);

    QByteArray badJson = payloadOf(encodeRequest({QStringLiteral("c"), {}, {WireValue::jsonText("[1,")}}));
    EXPECT_THROW(decodeRequest(badJson), ProtocolError);

    // The encoder writes a token one byte over MaxSessionTokenBytes without complaint; only the
    // decoder enforces the limit.
    QByteArray longToken = payloadOf(encodeRequest({QStringLiteral("c"), QByteArray(MaxSessionTokenBytes + 1, 'a'), {}}));
    EXPECT_THROW(decodeRequest(longToken), ProtocolError);
}

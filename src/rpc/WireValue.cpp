/*
 * Converts between the wire's typed values and Qt types. Each kind keeps its payload in one
 * variant alternative: integers, date-time milliseconds and scaled currency as qint64, booleans as
 * bool, strings as QString, and packets and JSON text as QByteArray. The readers choose the
 * alternative by kind and fall back to 0, empty or invalid for any other kind.
 */
#include "WireValue.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

namespace rpc {

QString wireKindName(WireKind kind)
{
    switch (kind) {
    case WireKind::Null: return QStringLiteral("null");
    case WireKind::WideString: return QStringLiteral("string");
    case WireKind::Int32: return QStringLiteral("int32");
    case WireKind::Int64: return QStringLiteral("int64");
    case WireKind::Boolean: return QStringLiteral("boolean");
    case WireKind::DateTime: return QStringLiteral("datetime");
    case WireKind::Currency: return QStringLiteral("currency");
    case WireKind::Packet: return QStringLiteral("packet");
    case WireKind::Json: return QStringLiteral("json");
    }
    return QStringLiteral("unknown");
}

qint64 wallClockMillis(const QDateTime &dt)
{
    // Rebuilds the same date and time fields as UTC so that no zone offset enters the count: a
    // local 10:00 is sent as 10:00 of that day.
    return QDateTime(dt.date(), dt.time(), QTimeZone::utc()).toMSecsSinceEpoch();
}

QDateTime dateTimeFromWallClockMillis(qint64 millis)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc());
    // The fields are put back into a local date-time, so 10:00 read off the wire shows as 10:00
    // whatever the local zone.
    return QDateTime(utc.date(), utc.time());
}

WireValue WireValue::dateTime(const QDateTime &v)
{
    if (!v.isValid())
        return {};
    return WireValue(WireKind::DateTime, wallClockMillis(v));
}

WireValue WireValue::json(const QJsonValue &v)
{
    // A scalar, null or undefined value has no document form and falls through to null below.
    if (v.isArray())
        return WireValue(WireKind::Json, QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject())
        return WireValue(WireKind::Json, QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return {};
}

qint64 WireValue::rawInteger() const
{
    if (const auto *i = std::get_if<qint64>(&m_v))
        return *i;
    if (const auto *b = std::get_if<bool>(&m_v))
        return *b ? 1 : 0;
    return 0;
}

QString WireValue::toString() const
{
    switch (m_kind) {
    case WireKind::WideString: return std::get<QString>(m_v);
    case WireKind::Int32:
    case WireKind::Int64: return QString::number(rawInteger());
    // These capitalised words read back as true or false through toBool, which compares
    // case-insensitively.
    case WireKind::Boolean: return toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case WireKind::DateTime: return toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case WireKind::Currency: return toCurrency().toString();
    case WireKind::Json: return QString::fromUtf8(std::get<QByteArray>(m_v));
    case WireKind::Null:
    case WireKind::Packet: break;
    }
    return {};
}

qint64 WireValue::toInt64() const
{
    switch (m_kind) {
    case WireKind::Int32:
    case WireKind::Int64:
    case WireKind::Boolean: return rawInteger();
    // Integer division truncates toward zero, so a currency of 2.75 reads as 2 and -2.75 as -2.
    case WireKind::Currency: return rawInteger() / core::Currency::Scale;
    // toLongLong gives 0 for text that is not a whole number, such as "12.5" or "abc".
    case WireKind::WideString: return std::get<QString>(m_v).trimmed().toLongLong();
    default: return 0;
    }
}

bool WireValue::toBool() const
{
    if (m_kind == WireKind::WideString)
        return std::get<QString>(m_v).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return rawInteger() != 0;
}

QDateTime WireValue::toDateTime() const
{
    return m_kind == WireKind::DateTime ? dateTimeFromWallClockMillis(rawInteger()) : QDateTime();
}

core::Currency WireValue::toCurrency() const
{
    switch (m_kind) {
    case WireKind::Currency: return core::Currency::fromScaled(rawInteger());
    case WireKind::Int32:
    case WireKind::Int64: return core::Currency::fromInteger(rawInteger());
    default: return {};
    }
}

QByteArray WireValue::toPacket() const
{
    return m_kind == WireKind::Packet ? std::get<QByteArray>(m_v) : QByteArray();
}

QByteArray WireValue::jsonBytes() const
{
    return m_kind == WireKind::Json ? std::get<QByteArray>(m_v) : QByteArray();
}

QJsonValue WireValue::toJson() const
{
    if (m_kind != WireKind::Json)
        return QJsonValue();
    // The text is parsed again on each call; bytes that are not valid JSON, or a scalar document,
    // give Null.
    const QJsonDocument doc = QJsonDocument::fromJson(std::get<QByteArray>(m_v));
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    return QJsonValue();
}

} // namespace rpc

#pragma once
// A typed value as it travels in a frame: the parameter kinds of the server methods.
#include "core/Currency.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <variant>

namespace rpc {

// The numbers are the tags written on the wire (docs/protocol.md); never renumber.
enum class WireKind : quint8 {
    Null = 0,
    WideString = 1,   // UTF-8 on the wire, QString in memory
    Int32 = 2,
    Int64 = 3,
    Boolean = 4,
    DateTime = 5,     // wall-clock date-time without zone, milliseconds since 1970-01-01 00:00:00
    Currency = 6,     // scaled by 10000
    Packet = 7,       // the compressed data packet bytes (core::wrapPacket); empty = no data
    Json = 8,         // one JSON document (array or object) as UTF-8 text
};

QString wireKindName(WireKind kind);   // "null", "string", "int32", "int64", "boolean", "datetime", "currency", "packet", "json"

class WireValue final {
public:
    WireValue() = default;   // null

    static WireValue string(const QString &v) { return WireValue(WireKind::WideString, v); }
    static WireValue int32(qint32 v) { return WireValue(WireKind::Int32, qint64(v)); }
    static WireValue int64(qint64 v) { return WireValue(WireKind::Int64, v); }
    static WireValue boolean(bool v) { return WireValue(WireKind::Boolean, v); }
    static WireValue dateTime(const QDateTime &v);            // an invalid date-time gives null
    static WireValue dateTimeMillis(qint64 wallClockMillis) { return WireValue(WireKind::DateTime, wallClockMillis); }
    static WireValue currency(core::Currency v) { return WireValue(WireKind::Currency, v.scaled()); }
    static WireValue packet(const QByteArray &wrapped) { return WireValue(WireKind::Packet, wrapped); }
    static WireValue json(const QJsonValue &v);                // arrays and objects; anything else gives null
    static WireValue jsonText(const QByteArray &utf8) { return WireValue(WireKind::Json, utf8); }

    WireKind kind() const { return m_kind; }
    bool isNull() const { return m_kind == WireKind::Null; }

    // Readers are lenient across the integer kinds; a value of an unrelated kind reads as 0 / "" / false.
    QString toString() const;
    qint32 toInt32() const { return qint32(toInt64()); }
    qint64 toInt64() const;
    bool toBool() const;
    QDateTime toDateTime() const;            // invalid for null
    core::Currency toCurrency() const;
    QByteArray toPacket() const;             // the wrapped bytes
    QJsonValue toJson() const;               // Null when not JSON
    QByteArray jsonBytes() const;            // compact JSON text

    qint64 rawInteger() const;               // int kinds, boolean, date-time millis, currency scaled
    friend bool operator==(const WireValue &a, const WireValue &b) { return a.m_kind == b.m_kind && a.m_v == b.m_v; }

private:
    using Storage = std::variant<std::monostate, qint64, bool, QString, QByteArray>;
    WireValue(WireKind kind, Storage v) : m_kind(kind), m_v(std::move(v)) {}

    WireKind m_kind = WireKind::Null;
    Storage m_v;
};

// Milliseconds since 1970-01-01 00:00:00 of the wall clock (the date-time's own fields, no zone shift).
qint64 wallClockMillis(const QDateTime &dt);
QDateTime dateTimeFromWallClockMillis(qint64 millis);

} // namespace rpc

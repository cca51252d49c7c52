#pragma once
// One cell of a data set: null or a value held in the storage type of its column kind.
#include "Currency.h"
#include "FieldKind.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <optional>
#include <variant>

namespace core {

class Value final {
public:
    // Storage by kind: integers -> qint64, boolean -> bool, float/single -> double, currency -> Currency,
    // bcd and all text kinds -> QString, date -> QDate, time -> QTime, date-time -> QDateTime (wall clock, see
    // wallClockDateTime), blob -> QByteArray.
    using Storage = std::variant<std::monostate, bool, qint64, double, Currency, QString, QDate, QTime, QDateTime, QByteArray>;

    Value() = default;
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(qint64(v)) {}
    Value(qint64 v) : m_v(v) {}
    Value(double v) : m_v(v) {}
    Value(Currency v) : m_v(v) {}
    Value(const QString &v) : m_v(v) {}
    Value(QString &&v) : m_v(std::move(v)) {}
    Value(const char *v) : m_v(QString::fromUtf8(v)) {}
    Value(const QDate &v) : m_v(v) {}
    Value(const QTime &v) : m_v(v) {}
    Value(const QDateTime &v) : m_v(v) {}
    Value(const QByteArray &v) : m_v(v) {}
    Value(QByteArray &&v) : m_v(std::move(v)) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_v); }
    const Storage &storage() const { return m_v; }

    // Lenient readers: a value of another storage type is converted where it makes sense, else 0 / "" / invalid.
    bool toBool() const;
    qint64 toInt64() const;
    double toDouble() const;
    Currency toCurrency() const;
    QDate toDate() const;
    QTime toTime() const;
    QDateTime toDateTime() const;
    QByteArray toBytes() const;
    // Process text form: numbers with "." and no grouping, dates "yyyy-MM-dd", times "HH:mm:ss",
    // date-times "yyyy-MM-dd HH:mm:ss", booleans "True"/"False", blobs as raw Latin-1, null as "".
    QString toString() const;

    // Total order used by indexes and filters: null first, then by value (text compare is binary, case-sensitive).
    static int compare(const Value &a, const Value &b);
    static int compareNoCase(const Value &a, const Value &b);

    friend bool operator==(const Value &a, const Value &b) { return a.m_v == b.m_v; }

private:
    Storage m_v;
};

// Texts into values and back: FieldText.h.

// Brings a value into the storage type of a kind (e.g. qint64 into a Currency column); false when impossible.
bool coerceValue(FieldKind kind, const Value &in, Value &out);

// Canonical decimal text ("-12.5", "0", "3"; no leading zeros, no trailing fractional zeros) of a number
// written with "." decimals and an optional sign; nullopt when the text is not such a number.
std::optional<QString> canonicalDecimalText(const QString &text);

// Date-times of a data set are wall-clock times: held with the Qt::UTC spec so that no time zone or daylight
// saving rule can shift them, and compared by date and time of day.
QDateTime wallClockDateTime(const QDate &date, const QTime &time);
// Dates of a data set lie in the years 1 to 9999, the range of the text form "yyyy-mm-dd".
bool isSupportedDate(const QDate &date);

} // namespace core

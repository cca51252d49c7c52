#pragma once
// Column kinds of the in-memory data set, and their names in packet JSON.
#include <QString>
#include <optional>

namespace core {

enum class FieldKind : quint8 {
    SmallInt,      // 16-bit
    ShortInt,      // 8-bit
    Integer,       // 32-bit
    LargeInt,      // 64-bit
    Boolean,
    Float,         // double
    Single,        // float, held as double
    Currency,      // core::Currency
    Bcd,           // decimal, held as canonical decimal text
    Date,
    Time,
    DateTime,
    Blob,
    FixedChar,
    String,
    FixedWideChar,
    WideString,
    Memo,
    WideMemo,
};

inline constexpr int FieldKindCount = int(FieldKind::WideMemo) + 1;

// "smallint", "shortint", "integer", "largeint", "boolean", "float", "single", "currency", "bcd",
// "date", "time", "datetime", "blob", "fixedchar", "string", "fixedwidechar", "widestring", "memo", "widememo".
QString fieldKindName(FieldKind kind);
std::optional<FieldKind> fieldKindFromName(const QString &name);

bool isIntegerKind(FieldKind kind);   // small, short, integer, large
bool isNumericKind(FieldKind kind);   // integers, float, single, currency, bcd
bool isTextKind(FieldKind kind);      // fixed/variable, single/double byte, memo
bool isDateTimeKind(FieldKind kind);  // date, time, date-time

} // namespace core

/*
 * Maps each FieldKind to its lower-case packet name and back, and sorts kinds into integer,
 * numeric, text and date-time groups. The name table is indexed by the enum's underlying value, so
 * its order must follow the enum.
 */
#include "FieldKind.h"

#include <array>

namespace core {

namespace {
// Indexed by int(kind): entry i names FieldKind(i), so index 8 is "bcd".
constexpr std::array<const char *, FieldKindCount> kindNames = {
    "smallint", "shortint", "integer", "largeint", "boolean", "float", "single", "currency", "bcd",
    "date", "time", "datetime", "blob", "fixedchar", "string", "fixedwidechar", "widestring", "memo", "widememo",
};
}

QString fieldKindName(FieldKind kind)
{
    const int i = int(kind);
    return i < FieldKindCount ? QString::fromLatin1(kindNames[size_t(i)]) : QString();
}

// Case-insensitive linear search, so "BCD" gives FieldKind::Bcd; an unknown name gives nullopt.
std::optional<FieldKind> fieldKindFromName(const QString &name)
{
    for (int i = 0; i < FieldKindCount; ++i) {
        if (name.compare(QLatin1String(kindNames[size_t(i)]), Qt::CaseInsensitive) == 0)
            return FieldKind(i);
    }
    return std::nullopt;
}

bool isIntegerKind(FieldKind kind)
{
    return kind == FieldKind::SmallInt || kind == FieldKind::ShortInt || kind == FieldKind::Integer || kind == FieldKind::LargeInt;
}

bool isNumericKind(FieldKind kind)
{
    // Bcd counts as numeric, so the "******" display format hides it too.
    return isIntegerKind(kind) || kind == FieldKind::Float || kind == FieldKind::Single || kind == FieldKind::Currency
        || kind == FieldKind::Bcd;
}

bool isTextKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::FixedChar: case FieldKind::String: case FieldKind::FixedWideChar:
    case FieldKind::WideString: case FieldKind::Memo: case FieldKind::WideMemo:
        return true;
    default:
        return false;
    }
}

bool isDateTimeKind(FieldKind kind)
{
    return kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime;
}

} // namespace core

/*
 * Looks up functions by name in one static table that records, for each function the grammar
 * knows, its argument-count bounds, whether it aggregates and whether client text may call it.
 */
#include "appserver/tsql/Functions.h"

#include <QString>

namespace tsql {

namespace {

// Fields in order: id, name, minimum and maximum argument count, aggregate, client allowed. The
// five aggregates at the end are the only entries not allowed in client text. Coalesce takes from
// 2 to 16 arguments; every other entry has fixed bounds.
constexpr FunctionInfo kFunctions[] = {
    {FunctionId::IsNull, "isnull", 2, 2, false, true},
    {FunctionId::Coalesce, "coalesce", 2, 16, false, true},
    {FunctionId::NullIf, "nullif", 2, 2, false, true},
    {FunctionId::Left, "left", 2, 2, false, true},
    {FunctionId::Right, "right", 2, 2, false, true},
    {FunctionId::Len, "len", 1, 1, false, true},
    {FunctionId::Substring, "substring", 3, 3, false, true},
    {FunctionId::Upper, "upper", 1, 1, false, true},
    {FunctionId::Lower, "lower", 1, 1, false, true},
    {FunctionId::LTrim, "ltrim", 1, 1, false, true},
    {FunctionId::RTrim, "rtrim", 1, 1, false, true},
    {FunctionId::Replace, "replace", 3, 3, false, true},
    {FunctionId::Abs, "abs", 1, 1, false, true},
    {FunctionId::Round, "round", 2, 2, false, true},
    {FunctionId::Year, "year", 1, 1, false, true},
    {FunctionId::Month, "month", 1, 1, false, true},
    {FunctionId::Day, "day", 1, 1, false, true},
    {FunctionId::GetDate, "getdate", 0, 0, false, true},
    {FunctionId::Sum, "sum", 1, 1, true, false},
    {FunctionId::Min, "min", 1, 1, true, false},
    {FunctionId::Max, "max", 1, 1, true, false},
    {FunctionId::Count, "count", 1, 1, true, false},
    {FunctionId::Avg, "avg", 1, 1, true, false},
};

}   // namespace

// A linear scan that compares case-insensitively, so "ISNULL" and "IsNull" both find the isnull
// entry. The returned pointer points into the static table and stays valid for the whole run.
const FunctionInfo *findFunction(QStringView name)
{
    for (const FunctionInfo &f : kFunctions) {
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

}   // namespace tsql

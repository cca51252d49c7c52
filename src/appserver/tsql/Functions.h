#pragma once

// The one table of functions the grammar knows: arity, whether it aggregates, whether client text may call it.

#include <QStringView>

namespace tsql {

enum class FunctionId {
    IsNull,
    Coalesce,
    NullIf,
    Left,
    Right,
    Len,
    Substring,
    Upper,
    Lower,
    LTrim,
    RTrim,
    Replace,
    Abs,
    Round,
    Year,
    Month,
    Day,
    GetDate,
    Sum,
    Min,
    Max,
    Count,
    Avg,
};

struct FunctionInfo {
    FunctionId id;
    const char *name;   // lower case
    int minArgs;
    int maxArgs;
    bool aggregate;
    bool clientAllowed;
};

// nullptr for a function the grammar does not know.
const FunctionInfo *findFunction(QStringView name);

}   // namespace tsql

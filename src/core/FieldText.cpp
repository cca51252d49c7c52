#include "FieldText.h"

namespace core {

QString textOfValue(const Value &value, FieldKind kind)
{
    Q_UNUSED(kind);
    return value.toString();
}

} // namespace core

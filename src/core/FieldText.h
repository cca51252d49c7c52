#pragma once
// The one text <-> value contract of data-set fields: what a text typed into an editor, read from a file or
// sent by a peer stores in a field, and the text a value is edited as.
#include "Value.h"

namespace core {

// The text a value is edited as: the process formats of Value::toString ("yyyy-MM-dd", "." decimals, no
// grouping), so that converting it back gives the same value.
QString textOfValue(const Value &value, FieldKind kind);

} // namespace core

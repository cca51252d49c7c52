#pragma once
// What the order window shows when the server refuses to audit, unaudit or delete a document: the hint
// text, and then what the server named: the affected lines (stock short, production date missing), the
// unique code, or the record that blocks it.
#include "orders/OrderServer.h"

#include <QString>

namespace orders {

// `uniqueCodeCaption`: the caption of the lines' unique-code field.
QString RefusalText(const ServerRefusal &refusal, const QString &uniqueCodeCaption);

} // namespace orders

#pragma once
// Small shared rules for writing module tables: key fields, stored column names, stamps.
#include "metadata/uModuleClass.h"

#include "core/Value.h"

#include <QStringList>

namespace appserver {

inline const QString EditDateColumn = QStringLiteral("EditDate");
inline const QString EditorNoColumn = QStringLiteral("EditorNo");
inline const QString SystemFlagColumn = QStringLiteral("SystemFlag");   // set on the records the system needs

// The table's own spelling of a column, or empty when the table has no such column (names match without case).
QString columnIn(const QStringList &columns, const QString &name);
// A key value sent as text, as the parameter for its column: a whole number becomes an integer, so that it
// compares equal to an integer column on every backend.
core::Value keyParameter(const QString &text);
// A flag column's value read as set (1, true) or not (0, null, empty).
bool isFlagSet(const core::Value &value);
// The stored edit time as "yyyy-MM-dd HH:mm:ss", however the backend or the client spelled it.
QString editTimeText(const core::Value &value);

} // namespace appserver

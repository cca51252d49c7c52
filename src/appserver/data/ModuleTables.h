#pragma once
// Small shared rules for writing module tables: key fields, stored column names, stamps.
#include "metadata/uModuleClass.h"

#include "appserver/tsql/Writer.h"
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
// The stored edit time as "yyyy-MM-dd HH:mm:ss" with ".zzz" when it has milliseconds, however the backend
// or the client spelled it.
QString editTimeText(const core::Value &value);

// EditDate is a row's version: every write stamps a time strictly later than the stored one (to the
// millisecond), so no two writes of a row leave the same stamp and a version loaded before a write never
// matches after it. The stamp for a row whose stored EditDate is given (null for a new row).
QString nextEditTime(const core::Value &stored = {});
// "column IS value" in the dialect (null matching null): the version check a write carries in its own
// statement.
QString sameValueCondition(tsql::Dialect dialect, const QString &quotedColumn, const QString &placeholder);

// The one rule for records that carry SystemFlag (the system needs them), on every write path: nobody
// deletes one; only a system employee changes one or makes a record one.
enum class SystemRecordChange { Make, Change, Delete };
bool systemRecordChangeAllowed(SystemRecordChange change, bool editorIsSystem);

} // namespace appserver

#pragma once
// Builders of T-SQL text pieces: literals, key conditions, column lists, joins and appended conditions.
// Everything a user typed reaches a statement only as a literal made here (apostrophes doubled).
#include "core/DataSet.h"
#include "metadata/uModuleClass.h"

#include <QString>
#include <optional>

namespace sql {

// 'text' with every apostrophe inside doubled.
QString QuotedSQLText(const QString &text);
// The field's current value as a T-SQL literal: null, a bare number, 1/0, a quoted date or a quoted text.
QString FieldValueSQLText(const core::Field &field);
// " [A]=<literal> and [B]=<literal>" over the current record; throws core::DataSetError for a missing column.
QString KeyValueCondition(const core::DataSet &dataSet, const QString &columns);
// "a.A,a.B"
QString QualifiedColumnList(const QString &alias, const QString &columns);
// "a.A=b.A and a.B=b.B"
QString JoinOnColumns(const QString &firstAlias, const QString &secondAlias, const QString &columns);
// condition + " and (" + extra + ")"; either side may be empty.
QString AddCondition(const QString &condition, const QString &extra);
// The module's warehouse / supplier / customer column for the party "WarehouseNo", "SupplierNo" or "CustomerNo"
// (alias + "." in front when an alias is given), "cast(null as int)" when the module has no such column;
// nothing for any other party name.
std::optional<QString> PartyColumnExpression(const metadata::TModuleClass &module, const QString &alias,
                                             const QString &party);
// Switches filtering off and, for a non-empty text, sets it and switches filtering on.
// Returns the data set's error text for a filter it does not accept (filtering then stays off).
QString SetDataSetFilter(core::DataSet &dataSet, const QString &filterText);

} // namespace sql

#pragma once
// Moving values between data-set fields and texts, and between data sets.
#include "core/DataSet.h"
#include "metadata/ModuleStores.h"

#include <QDateTime>
#include <QString>

namespace sql {

// Converts the text through the field text contract (core::valueFromText) and stores it (empty text = null);
// lifts read-only and puts the data set in edit mode. Of texts that do not convert, integers take "0" for a text
// that is not an integer, Booleans false, other numbers "0" only with forceZero; dates and times store nothing.
// True when stored.
bool SetFieldFromText(core::Field &field, const QString &text, bool forceZero);
// Edit, SetFieldFromText without force-zero, post.
bool SetFieldFromTextAndPost(core::Field &field, const QString &text);

// Setters that keep the field's change handler quiet (restored afterwards, also when the write throws).
void SetFieldTextSilently(core::Field &field, const QString &text);
void SetFieldCurrencySilently(core::Field &field, core::Currency value);   // also puts the data set in edit mode
void SetFieldDateTimeSilently(core::Field &field, const QDateTime &value);
void SetFieldNullSilently(core::Field &field);

// Copies the source column's current value into the target column (empty name = the same name), putting
// the target in edit mode; false when either column is missing.
bool CopyFieldValue(const core::DataSet &source, core::DataSet &target, const QString &sourceColumn,
                    const QString &targetColumn = {});
// Pairwise over two comma lists (empty target list = the source list); true when every pair was copied.
bool CopyFieldValues(const core::DataSet &source, core::DataSet &target, const QString &sourceColumns,
                     const QString &targetColumns = {});
void CopyAllFieldValues(const core::DataSet &source, core::DataSet &target);
void CopyFieldValuesExcept(const core::DataSet &source, core::DataSet &target, const QString &skippedColumns);

// A date, date-time or wide-text field holding a non-null value with an empty text becomes null.
void ClearEmptyDateField(core::Field &field);
// Each column that is a field of the module table takes the field's FieldCaption as its display label.
void ApplyFieldCaptions(const metadata::ModuleStores &stores, core::DataSet &dataSet, int moduleNo, int tableNo);
// Date texts as people type them, read by core::dateTimeFromText; false (out untouched) when not a date.
bool TextToDateTime(const QString &text, QDateTime &out);
bool IsIntegerColumn(const core::DataSet &dataSet, const QString &column);
QString DataSetColumnList(const core::DataSet &dataSet);

} // namespace sql

/*
 * Moves values between data-set fields and texts, and between data sets. Text setters convert
 * through the field text contract and add their own fallbacks for texts that do not convert; the
 * silent setters wrap a write in a guard that detaches the field's change handler. Copies resolve
 * columns by name, skip or report missing ones and put the target in edit mode first.
 */
#include "sql/FieldValues.h"

#include "sql/ListFunctions.h"


namespace sql {
namespace {

void EnsureEditing(core::DataSet &dataSet)
{
    // Only a browsing data set is switched to edit; one already inserting or editing stays as it
    // is, so a pending insert is not turned into an edit.
    if (dataSet.state() == core::DataSetState::Browse)
        dataSet.edit();
}

// Detaches a field's change handler for the life of the guard.
class SilentField final {
public:
    // The handler is held by the guard and cleared; the destructor gives it back, also when the
    // write throws. Copying is deleted so the handler is restored exactly once.
    explicit SilentField(core::Field &field) : m_field(field), m_handler(field.changeHandler())
    {
        m_field.setChangeHandler({});
    }
    ~SilentField() { m_field.setChangeHandler(std::move(m_handler)); }
    SilentField(const SilentField &) = delete;
    SilentField &operator=(const SilentField &) = delete;

private:
    core::Field &m_field;
    core::Field::ChangeHandler m_handler;
};

} // namespace

bool TextToDateTime(const QString &text, QDateTime &out)
{
    const QDateTime parsed = core::dateTimeFromText(text);
    // On an invalid parse the output is left untouched.
    if (!parsed.isValid())
        return false;
    out = parsed;
    return true;
}

namespace {

// An integer, whether or not it fits the column.
bool IsIntegerText(const QString &text)
{
    bool ok = false;
    // Leading and trailing spaces are ignored; any 64-bit integer counts, whatever the column's
    // size.
    text.trimmed().toLongLong(&ok);
    return ok;
}

// The value to store for a non-empty text, or false when nothing may be stored. The text contract converts;
// what is left is this setter's own rule for texts that do not convert: integers take 0, Booleans false,
// other numbers 0 only when forced, dates and times nothing.
bool ConvertText(core::FieldKind kind, const QString &text, bool forceZero, core::Value &out)
{
    // Example: an integer column with "abc" stores 0, while an integer text the contract rejected
    // stores nothing; a floating column with "abc" stores 0 only when forced.
    if (core::valueFromText(kind, text, out))
        return true;
    if (kind == core::FieldKind::Boolean) {
        out = core::Value(false);
        return true;
    }
    const bool zero = core::isIntegerKind(kind) ? !IsIntegerText(text) : forceZero && core::isNumericKind(kind);
    if (zero)
        out = core::Value(qint64(0));
    return zero;
}

} // namespace

bool SetFieldFromText(core::Field &field, const QString &text, bool forceZero)
{
    // Read-only is lifted for good, not restored after the write.
    if (field.isReadOnly())
        field.setReadOnly(false);
    EnsureEditing(field.dataSet());
    core::Value value;
    // Empty text skips conversion and stores the default value; a failed conversion returns before
    // any write, leaving the field unchanged.
    if (!text.isEmpty() && !ConvertText(field.kind(), text, forceZero, value))
        return false;
    try {
        field.setValue(value);
    } catch (const core::DataSetError &) {
        return false;   // out of the column's range
    }
    return true;
}

bool SetFieldFromTextAndPost(core::Field &field, const QString &text)
{
    EnsureEditing(field.dataSet());
    const bool stored = SetFieldFromText(field, text, false);
    // The post happens even when the value was not stored, so the record is posted with its
    // previous value in that case.
    field.dataSet().post();
    return stored;
}

void SetFieldTextSilently(core::Field &field, const QString &text)
{
    SilentField silent(field);
    // The text goes through the field's own setText, not ConvertText, and this setter does not put
    // the data set in edit mode.
    field.setText(text);
}

void SetFieldCurrencySilently(core::Field &field, core::Currency value)
{
    SilentField silent(field);
    EnsureEditing(field.dataSet());
    field.setValue(value);
}

void SetFieldDateTimeSilently(core::Field &field, const QDateTime &value)
{
    SilentField silent(field);
    field.setValue(value);
}

void SetFieldNullSilently(core::Field &field)
{
    SilentField silent(field);
    field.clear();
}

bool CopyFieldValue(const core::DataSet &source, core::DataSet &target, const QString &sourceColumn,
                    const QString &targetColumn)
{
    const core::Field *from = source.findField(sourceColumn);
    core::Field *to = target.findField(targetColumn.isEmpty() ? sourceColumn : targetColumn);
    // A missing column returns before the target is put in edit mode.
    if (from == nullptr || to == nullptr)
        return false;
    EnsureEditing(target);
    to->setValue(from->value());
    return true;
}

bool CopyFieldValues(const core::DataSet &source, core::DataSet &target, const QString &sourceColumns,
                     const QString &targetColumns)
{
    QString sources = sourceColumns;
    QString targets = targetColumns.isEmpty() ? sourceColumns : targetColumns;
    bool all = true;
    while (!sources.isEmpty()) {
        const QString from = TakeFirstItem(sources);
        const QString to = TakeFirstItem(targets);
        // The copy is called before the && so every pair is tried after a failure. A shorter
        // target list yields empty names, so remaining pairs copy into same-named columns: "a,b,c"
        // to "x" copies a to x, b to b and c to c.
        all = CopyFieldValue(source, target, from, to) && all;
    }
    return all;
}

void CopyAllFieldValues(const core::DataSet &source, core::DataSet &target)
{
    CopyFieldValuesExcept(source, target, QString());
}

void CopyFieldValuesExcept(const core::DataSet &source, core::DataSet &target, const QString &skippedColumns)
{
    // Only columns the target also has are copied; an empty skip list copies every shared column.
    for (const QString &column : source.fieldNames()) {
        if (ListContains(skippedColumns, column) || target.findField(column) == nullptr)
            continue;
        CopyFieldValue(source, target, column);
    }
}

void ClearEmptyDateField(core::Field &field)
{
    using core::FieldKind;
    const FieldKind kind = field.kind();
    const bool applies = kind == FieldKind::Date || kind == FieldKind::DateTime || kind == FieldKind::WideString
        || kind == FieldKind::FixedWideChar;
    // A null field, one with text, or a field of another kind is left alone.
    if (!applies || field.isNull() || !field.asString().isEmpty())
        return;
    EnsureEditing(field.dataSet());
    field.clear();
}

void ApplyFieldCaptions(const metadata::ModuleStores &stores, core::DataSet &dataSet, int moduleNo, int tableNo)
{
    for (int i = 0; i < dataSet.fieldCount(); ++i) {
        core::Field &column = dataSet.field(i);
        // A column with no field record in the module table keeps its current label.
        if (const metadata::TModuleFieldClass *field = stores.GetModuleFieldRecord(moduleNo, tableNo, column.name()))
            column.setDisplayLabel(field->FieldCaption);
    }
}

bool IsIntegerColumn(const core::DataSet &dataSet, const QString &column)
{
    const core::Field *field = dataSet.findField(column);
    return field != nullptr && core::isIntegerKind(field->kind());
}

QString DataSetColumnList(const core::DataSet &dataSet)
{
    return JoinList(dataSet.fieldNames());
}

} // namespace sql

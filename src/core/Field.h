#pragma once
// A column of a DataSet and the accessor of its value in the current record.
#include "FieldText.h"

#include <functional>

namespace core {

class DataSet;

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::String;
    int size = 0;            // characters for text kinds, digits for bcd, 0 = unlimited
    bool required = false;
    bool readOnly = false;
};

class Field final {
public:
    using ChangeHandler = std::function<void(Field &)>;

    // Display format that hides a number behind six stars (finance fields for employees without the right).
    static inline const QString HiddenNumberFormat = QStringLiteral("******");

    const QString &name() const { return m_def.name; }
    FieldKind kind() const { return m_def.kind; }
    int size() const { return m_def.size; }
    int index() const { return m_index; }
    DataSet &dataSet() const { return *m_dataSet; }
    const FieldDef &def() const { return m_def; }

    bool isReadOnly() const { return m_def.readOnly; }
    void setReadOnly(bool on) { m_def.readOnly = on; }
    bool isRequired() const { return m_def.required; }
    void setRequired(bool on) { m_def.required = on; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Display label; the field name when none was set.
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_def.name : m_displayLabel; }
    void setDisplayLabel(const QString &label) { m_displayLabel = label; }
    // Numbers: "0.00", "#,##0.00", "0.####"; dates and times: Qt patterns; "******" hides the value.
    const QString &displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }
    // The display format hides the number ("******"): grids and editors show neither it nor its edit text.
    bool isValueHidden() const { return m_displayFormat == HiddenNumberFormat && isNumericKind(m_def.kind); }

    // Value in the current record (null when the data set has no current record).
    Value value() const;
    // Original value of the current record as it was before its unmerged changes (the delta's old value).
    Value oldValue() const;
    bool isNull() const { return value().isNull(); }

    // Writers require edit or insert state and a writable field; they throw DataSetError otherwise.
    // The value is coerced to the column kind (DataSetError when it cannot be); the change handler runs after.
    void setValue(const Value &v);
    void clear() { setValue(Value()); }
    // Text setter through the text contract (valueFromText); empty text stores null. Throws DataSetError on text
    // that does not convert.
    void setText(const QString &text);

    QString asString() const { return value().toString(); }
    qint64 asLargeInt() const { return value().toInt64(); }
    int asInteger() const { return int(value().toInt64()); }
    double asFloat() const { return value().toDouble(); }
    Currency asCurrency() const { return value().toCurrency(); }
    bool asBoolean() const { return value().toBool(); }
    QDate asDate() const { return value().toDate(); }
    QDateTime asDateTime() const { return value().toDateTime(); }
    // Text through the display format, as a grid shows it.
    QString displayText() const;

    // Per-field change notification; SetField...Silently detaches and restores it.
    const ChangeHandler &changeHandler() const { return m_onChange; }
    void setChangeHandler(ChangeHandler handler) { m_onChange = std::move(handler); }

private:
    friend class DataSet;
    Field(DataSet *ds, int index, FieldDef def) : m_dataSet(ds), m_index(index), m_def(std::move(def)) {}

    DataSet *m_dataSet;
    int m_index;
    FieldDef m_def;
    QString m_displayLabel;
    QString m_displayFormat;
    bool m_visible = true;
    ChangeHandler m_onChange;
};

// Formats a value as `Field::displayText` does, for callers without a field (footers, exports).
QString formatValue(const Value &value, FieldKind kind, const QString &displayFormat);

} // namespace core

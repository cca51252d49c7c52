/*
 * Turns the search-panel inputs into a condition text and a readable description. For each visible
 * input that names a master-table field, the field's operator code is looked up. ReadControl then
 * picks the columns and the value that the control kind contributes, and ApplyTextOperator turns
 * the wildcard operators into like. Each column is then appended as column, operator and quoted
 * value. With a target data set, columns lose their table prefix and must exist in that data set;
 * without one, columns are prefixed with the field's table alias.
 */
#include "sql/SearchCondition.h"

#include "metadata/Language.h"
#include "sql/FieldValues.h"
#include "sql/ListFunctions.h"
#include "sql/SQLText.h"

namespace sql {
namespace {

const QString RangeOperatorCode = QStringLiteral("Between");
const QString EqualOperator = QStringLiteral("=");

// Column list and value that one control contributes, before the operator is applied.
struct ControlTerm {
    QString columns;
    QString value;
    QString alias;
};

QString DateEditValue(const QString &text, const QString &op)
{
    QDateTime ignored;
    // Text that does not parse as a date-time gives an empty value, so the control adds no
    // condition.
    if (!TextToDateTime(text, ignored))
        return {};
    // An upper date bound covers the whole day.
    static const QString midnight = QStringLiteral("00:00:00");
    // With <= and a text ending in 00:00:00, the time is replaced by 23:59:59 so that the whole
    // day is included; a >= bound keeps midnight.
    if (op == QLatin1String("<=") && text.endsWith(midnight))
        return text.left(text.size() - midnight.size()) + QStringLiteral("23:59:59");
    return text;
}

ControlTerm ReadControl(const SearchInput &input, const metadata::TModuleFieldClass &field, const QString &op,
                        bool filterMode)
{
    ControlTerm term;
    term.alias = field.KeyFieldNameTableAlias;
    // Server conditions read the source column OriFieldName when one is given; filters always use
    // the data set's FieldName.
    term.columns = !filterMode && !field.OriFieldName.isEmpty() ? field.OriFieldName : field.FieldName;
    switch (input.kind) {
    case SearchControlKind::None:
    case SearchControlKind::Label:
    case SearchControlKind::RadioButton:
    case SearchControlKind::Button:
    case SearchControlKind::Grid:
        break;
    case SearchControlKind::Edit:
    case SearchControlKind::ComboBox:
        term.value = input.text;
        break;
    case SearchControlKind::PopUpEdit:
        // With an operator other than =, a pop-up compares its shown text, and the alias is
        // dropped so the column stays unqualified.
        if (op != EqualOperator) {
            term.value = input.text;
            term.alias.clear();
        } else {
            // With =, the picked key list is compared with the key columns; an empty text discards
            // the key, so nothing is searched.
            term.columns = field.KeyFieldName;
            term.value = input.text.isEmpty() ? QString() : input.key;
        }
        break;
    case SearchControlKind::DateEdit:
        term.value = DateEditValue(input.text, op);
        break;
    case SearchControlKind::DataComboBox:
        if (!field.KeyFieldName.isEmpty())
            term.columns = field.KeyFieldName;
        // The selected key wins; without one, the shown text is used.
        term.value = input.key.isEmpty() ? input.text : input.key;
        break;
    case SearchControlKind::CheckBox:
        // An unchecked box gives no value, and so no condition.
        term.value = input.checked ? QStringLiteral("1") : QString();
        break;
    case SearchControlKind::RadioGroup:
        term.value = input.text;
        break;
    }
    return term;
}

// The text operators become "like" with the wildcard where the operator puts it.
void ApplyTextOperator(QString &op, QString &value)
{
    // For example, **ABC** with the value red gives the operator like and the value %red%.
    if (op == QLatin1String("ABC****")) {
        op = QStringLiteral("like");
        value = value + QLatin1Char('%');
    } else if (op == QLatin1String("****ABC")) {
        op = QStringLiteral("like");
        value = QLatin1Char('%') + value;
    } else if (op == QLatin1String("**ABC**")) {
        op = QStringLiteral("like");
        value = QLatin1Char('%') + value + QLatin1Char('%');
    }
}

} // namespace

SearchCondition BuildSearchCondition(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                     const std::vector<SearchInput> &inputs, const core::DataSet *target)
{
    SearchCondition result;
    const bool filterMode = target != nullptr;
    // Counts Between fields across the whole panel. The first becomes >=, the second <=, the third
    // >= again, so range controls pair up as lower and upper bound in panel order.
    int rangeEnds = 0;
    for (const SearchInput &input : inputs) {
        if (!input.visible || input.kind == SearchControlKind::Label || input.fieldName.isEmpty())
            continue;
        const metadata::TModuleFieldClass *field = stores.GetModuleFieldRecord(module.ModuleNo, 1, input.fieldName);
        if (field == nullptr)
            continue;
        QString op = stores.GetOperatorTypeCode(field->OperatorTypeNo);
        if (op == RangeOperatorCode)
            op = rangeEnds++ % 2 == 0 ? QStringLiteral(">=") : QStringLiteral("<=");
        // An operator type without a code skips the control.
        if (op.isEmpty())
            continue;

        ControlTerm term = ReadControl(input, *field, op, filterMode);
        // An empty value skips the control, so blank inputs add nothing to the condition or the
        // description.
        if (term.value.isEmpty())
            continue;
        ApplyTextOperator(op, term.value);

        // A single column takes the whole value, commas and all; key lists pair up item by item.
        const bool pairwise = term.columns.contains(ListSeparator);
        QString columns = term.columns;
        QString values = term.value;
        bool abandoned = false;
        while (!columns.isEmpty()) {
            QString column = TakeFirstItem(columns);
            // Key columns "A,B" with the value "1,2" give "A ='1' and B ='2'"; a single column
            // with "1,2" compares against the whole text '1,2'.
            const QString value = pairwise ? TakeFirstItem(values) : values;
            if (filterMode) {
                // In filter mode the prefix up to the first dot is dropped. A column the target
                // lacks stops this control's remaining columns and keeps the control out of the
                // description.
                column = TextAfterFirstDot(column);
                if (target->findField(column) == nullptr) {
                    abandoned = true;
                    break;
                }
            } else if (!term.alias.isEmpty()) {
                column = term.alias + QLatin1Char('.') + column;
            }
            AppendItem(result.condition, QStringLiteral(" and "),
                       column + QLatin1Char(' ') + op + QuotedSQLText(value));
        }
        if (abandoned)
            continue;
        // The description uses the operator and value after ApplyTextOperator, so it shows like
        // and the % wildcards.
        result.description += metadata::Translate(QStringLiteral("并且")) + QStringLiteral("【")
            + metadata::Translate(field->FieldCaption) + QLatin1Char(' ') + op + QLatin1Char(' ') + term.value
            + QStringLiteral("】");
    }
    return result;
}

QString BuildSearchFilter(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                          const core::DataSet &dataSet, const std::vector<SearchInput> &inputs)
{
    // The filter form needs only the condition; the description is built and then dropped.
    return BuildSearchCondition(stores, module, inputs, &dataSet).condition;
}

} // namespace sql

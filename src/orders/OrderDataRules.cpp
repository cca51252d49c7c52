/*
 * Data steps on an order's head and lines that are used while saving: empty flags become zero or
 * false, line columns are summed into the head's Sum fields, and the first empty required field is
 * found. Further steps stamp the order number and serials onto new lines and probe for a free
 * order number. Writers switch a Browse record into Edit before setting a value. ClearNullFlags
 * and RecomputeHeadTotals post afterwards, while SetIfPresent leaves the record for the caller to
 * post.
 */
#include "orders/OrderDataRules.h"

#include "core/DataSet.h"
#include "forms/ControlFactory.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"

namespace orders {
namespace {

// Boolean columns get false and every other kind gets the integer 0. An unnamed or absent column,
// or one already holding a value, is left untouched and no edit state is taken.
void ZeroIfNull(core::DataSet &data, const QString &column)
{
    core::Field *field = column.isEmpty() ? nullptr : data.findField(column);
    if (!field || !field->isNull())
        return;
    if (data.state() == core::DataSetState::Browse)
        data.edit();
    field->setValue(field->kind() == core::FieldKind::Boolean ? core::Value(false) : core::Value(qint64(0)));
}

// Only text is trimmed, so a numeric 0 or a false flag counts as filled.
bool IsEmptyValue(const core::Value &value)
{
    return value.isNull() || (std::holds_alternative<QString>(value.storage()) && value.toString().trimmed().isEmpty());
}

void PostIfEditing(core::DataSet &data)
{
    if (data.state() == core::DataSetState::Edit || data.state() == core::DataSetState::Insert)
        data.post();
}

} // namespace

void SetIfPresent(core::DataSet &data, const QString &column, const core::Value &value)
{
    core::Field *field = column.isEmpty() ? nullptr : data.findField(column);
    if (!field)
        return;
    if (data.state() == core::DataSetState::Browse)
        data.edit();
    field->setValue(value);
}

void ClearNullFlags(const metadata::TModuleClass &module, core::DataSet &head, core::DataSet &lines)
{
    if (head.recNo() > 0) {
        for (const QString &column : {module.AuditFlagField, module.QuantityFinishFlagField, module.PaymentFinishFlagField})
            ZeroIfNull(head, column);
        PostIfEditing(head);
    }
    // Lines are walked only when the module names a line finish flag that the lines really have.
    // Each line is posted right after its own change, and the cursor ends at eof.
    if (module.DetailQuantityFinishFlagField.isEmpty() || !lines.findField(module.DetailQuantityFinishFlagField))
        return;
    for (lines.first(); !lines.eof(); lines.next()) {
        ZeroIfNull(lines, module.DetailQuantityFinishFlagField);
        PostIfEditing(lines);
    }
}

void RecomputeHeadTotals(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, core::DataSet &head,
                         const core::DataSet &lines)
{
    if (head.recNo() == 0 || !lines.isActive())
        return;
    // Table 2 is the lines table. Example: a summed field whose column is Quantity writes
    // SumQuantity in the head as the total over all line rows. Rows are read by index, so the
    // lines' cursor does not move.
    for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 2)) {
        if (!field->SumFlag)
            continue;
        const QString column = forms::ColumnOfFieldName(field->FieldName);
        core::Field *sum = head.findField(QStringLiteral("Sum") + column);
        const core::Field *line = lines.findField(column);
        if (!sum || !line)
            continue;
        core::Currency total;
        for (int row = 0; row < lines.recordCount(); ++row)
            total += lines.valueAt(row, line->index()).toCurrency();
        if (head.state() == core::DataSetState::Browse)
            head.edit();
        sum->setValue(core::Value(total));
    }
    PostIfEditing(head);
}

QString RequiredFieldsError(const metadata::ModuleStores &stores, int moduleNo, int tableNo, const core::DataSet &data)
{
    if (!data.isActive())
        return {};
    for (const metadata::TModuleFieldClass *field : stores.TableFields(moduleNo, tableNo)) {
        if (!field->RequiredFlag)
            continue;
        // A reference field is checked through its key column, so a shown name without a key still
        // counts as empty.
        const QString column = field->KeyFieldName.isEmpty() ? forms::ColumnOfFieldName(field->FieldName) : field->KeyFieldName;
        const core::Field *checked = data.findField(column);
        if (!checked)
            continue;
        for (int row = 0; row < data.recordCount(); ++row) {
            if (!IsEmptyValue(data.valueAt(row, checked->index())))
                continue;
            // Only lines (table 2) report a 1-based row position; a head message starts directly
            // with the caption.
            const QString where = tableNo == 2 ? forms::Translate(QStringLiteral("第")) + QString::number(row + 1) +
                                                     forms::Translate(QStringLiteral("行")) + QLatin1Char(' ')
                                               : QString();
            return where + QStringLiteral("【") + stores.GetModuleFieldCaption(moduleNo, tableNo, field->FieldName) +
                   QStringLiteral("】: ") + forms::Translate(QStringLiteral("此项是必填项。"));
        }
    }
    return {};
}

void StampLinesWithOrderNo(core::DataSet &lines, const QString &linkColumn, qint64 orderNo)
{
    core::Field *link = lines.findField(linkColumn);
    if (!link)
        return;
    for (lines.first(); !lines.eof(); lines.next()) {
        // A null link and a link of 0 both count as missing; lines already linked keep their
        // number.
        if (!link->isNull() && link->asLargeInt() != 0)
            continue;
        lines.edit();
        link->setValue(core::Value(orderNo));
        lines.post();
    }
}

void NumberNewLines(core::DataSet &lines, const QString &serialColumn, int &lastSerialNo)
{
    core::Field *serial = lines.findField(serialColumn);
    if (!serial)
        return;
    for (lines.first(); !lines.eof(); lines.next()) {
        // Example: with lastSerialNo 5 and two unnumbered lines, they get 6 and 7, and
        // lastSerialNo ends at 7.
        if (!serial->isNull() && serial->asInteger() != 0)
            continue;
        lines.edit();
        serial->setValue(core::Value(qint64(++lastSerialNo)));
        lines.post();
    }
}

// Probes upward one by one and returns only when taken reports false, so it keeps looping as long
// as every next number is reported used.
qint64 FirstFreeOrderNo(qint64 proposed, const std::function<bool(qint64)> &taken)
{
    qint64 number = proposed;
    while (taken(number))
        ++number;
    return number;
}

QString SaveLogText(bool newOrder, const QString &moduleName, const QString &orderNo)
{
    return forms::Translate(newOrder ? QStringLiteral("新增") : QStringLiteral("修改")) + QStringLiteral("【") + moduleName +
           QStringLiteral(": ") + orderNo + QStringLiteral("】");
}

} // namespace orders

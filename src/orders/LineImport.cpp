/*
 * Imports order lines from a sheet data set in two passes. Sheet columns are matched to line
 * fields by translated caption or field name. The key is SKU when the lines have that field, else
 * InvoiceCode, and in the InvoiceCode case only price and amount fields are taken. The first pass
 * checks every key and cell and returns a message listing every failure without touching the
 * lines; the second writes each row, filling goods through OrderLines, and recomputes the line's
 * amounts.
 */
#include "orders/LineImport.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "orders/OrderLines.h"
#include "server/BaseDataCaches.h"

#include <QHash>
#include <QStringList>

namespace orders {

namespace Internal {

// A sheet column and the line field it fills.
struct ImportColumn {
    int sheetColumn = -1;
    const metadata::TModuleFieldClass *field = nullptr;
};

// The price-related roles the module names, plus the fixed PricePercentage column, compared
// without case.
bool IsPriceOrAmountField(const metadata::TModuleClass &module, const QString &name)
{
    for (const QString &role : {module.PriceField, module.DiscountRateField, module.PriceIncludeTaxField, module.PreTaxAmountField,
                                module.TaxRateField, module.TaxAmountField, module.AmountField, module.InvoiceAmountField})
        if (!role.isEmpty() && role.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return name.compare(QStringLiteral("PricePercentage"), Qt::CaseInsensitive) == 0;
}

// The key of a referenced record named in a sheet cell: by the module's code when the field shows the code,
// else by its name. "" when none.
QString ReferencedKey(const OrderLineContext &context, const metadata::TModuleFieldClass &field, const QString &text)
{
    const metadata::TModuleClass *referenced = context.env->modules->GetModuleProperty(field.RefModuleNo);
    if (!referenced)
        return {};
    const QString source = metadata::ModuleStores::GetSourceColumnName(field);
    server::BaseDataCaches &caches = *context.env->caches;
    // When the field's source column is the referenced module's primary code, the cell is taken as
    // a code; otherwise it is taken as a name.
    return source.compare(referenced->PrimaryCodeField, Qt::CaseInsensitive) == 0
               ? caches.FindBaseDataKeyByCode(referenced->ModuleCode, text)
               : caches.FindBaseDataKeyByNameOnce(referenced->ModuleCode, text);
}

// Whether a cell's text is a value of the field's data type (a number for a number...): the field's own
// declaration decides, whatever kind the lines' column happens to hold.
bool Converts(const metadata::TModuleFieldClass &field, const QString &text)
{
    core::Value converted;
    // Only the success of the conversion counts; the converted value is discarded.
    return core::valueFromText(core::columnTypeOfCode(field.FieldDataTypeCode).kind, text, converted);
}

} // namespace Internal

QString ImportLines(OrderLines &orderLines, const core::DataSet &constSheet)
{
    const OrderLineContext &context = orderLines.context();
    const metadata::TModuleClass &module = *context.module;
    const metadata::ModuleStores &stores = *context.env->modules;
    core::DataSet &lines = *context.detail;
    core::DataSet &sheet = const_cast<core::DataSet &>(constSheet);
    const bool bySku = lines.findField(QStringLiteral("SKU")) != nullptr;
    const QString keyName = bySku ? QStringLiteral("SKU") : QStringLiteral("InvoiceCode");

    // Sheet headers by translated caption of the line fields.
    QHash<QString, int> sheetColumns;
    for (int i = 0; i < sheet.fieldCount(); ++i)
        sheetColumns.insert(sheet.field(i).name().trimmed().toLower(), i);
    QList<Internal::ImportColumn> columns;
    int keyColumn = -1;
    for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 2)) {
        if (!lines.findField(field->FieldName))
            continue;
        const QString caption = forms::Translate(field->FieldCaption).trimmed().toLower();
        // The translated caption is tried first and the raw field name is the fallback; fields
        // with no matching sheet column are skipped.
        const int column = sheetColumns.value(caption, sheetColumns.value(field->FieldName.toLower(), -1));
        if (column < 0)
            continue;
        if (field->FieldName.compare(keyName, Qt::CaseInsensitive) == 0) {
            keyColumn = column;
            continue;
        }
        if (!bySku && !Internal::IsPriceOrAmountField(module, field->FieldName))
            continue;
        columns.append({column, field});
    }
    // Without a key column nothing can be imported; the message names the key by its caption when
    // the module has one.
    if (keyColumn < 0) {
        const QString caption = stores.GetModuleFieldCaption(module.ModuleNo, 2, keyName);
        return Bracketed(caption.isEmpty() ? keyName : caption) + QStringLiteral(": ") + forms::Translate(QStringLiteral("找不到该字段。"));
    }

    // Everything is looked up first: a sheet that names something unknown changes nothing.
    core::DataSet *skus = bySku ? context.env->caches->GetSyncedBaseDataSet(QStringLiteral("frmGoodsSKU")) : nullptr;
    QStringList unknown;
    QList<int> rows;
    for (int row = 0; row < sheet.recordCount(); ++row) {
        const QString key = sheet.valueAt(row, keyColumn).toString().trimmed();
        // Rows with an empty key are ignored in both passes.
        if (key.isEmpty())
            continue;
        rows.append(row);
        // An SKU that the synced SKU set cannot locate, or a missing set, is reported, so skus is
        // only dereferenced in the second pass once every row found its SKU.
        if (bySku && (!skus || !skus->locate(QStringLiteral("SKU"), {core::Value(key)}, core::LocateOptions{true, false})))
            unknown.append(QStringLiteral("SKU") + Bracketed(key));
        for (const Internal::ImportColumn &column : columns) {
            const QString text = sheet.valueAt(row, column.sheetColumn).toString().trimmed();
            if (text.isEmpty())
                continue;
            const bool reference = column.field->RefModuleNo > 0 && !column.field->KeyFieldName.isEmpty();
            // A reference cell must resolve to a key in the referenced module; any other cell must
            // convert to the field's declared type.
            if (reference ? Internal::ReferencedKey(context, *column.field, text).isEmpty()
                          : !Internal::Converts(*column.field, text))
                unknown.append(forms::Translate(column.field->FieldCaption) + Bracketed(text));
        }
    }
    if (!unknown.isEmpty())
        return forms::Translate(QStringLiteral("以下数据无效或者找不到，没有导入任何明细。")) + QStringLiteral("\n") + unknown.join(QLatin1Char('\n'));

    if (lines.state() != core::DataSetState::Browse)
        lines.post();
    // An empty data set gets every row appended; otherwise rows overwrite existing lines starting
    // at the current one, and appending starts once next() runs past the last line.
    bool appending = lines.isEmpty();
    for (int row : rows) {
        if (appending)
            lines.append();
        else
            lines.edit();
        const QString key = sheet.valueAt(row, keyColumn).toString().trimmed();
        if (bySku) {
            skus->locate(QStringLiteral("SKU"), {core::Value(key)}, core::LocateOptions{true, false});
            // The located SKU record fills the goods columns with a quantity of 1, and the sheet's
            // own cells below may then overwrite them.
            orderLines.FillGoodsLine(*skus, core::Currency::fromInteger(1));
        } else {
            lines.fieldByName(keyName).setText(key);
        }
        for (const Internal::ImportColumn &column : columns) {
            const QString text = sheet.valueAt(row, column.sheetColumn).toString().trimmed();
            const metadata::TModuleFieldClass &field = *column.field;
            if (text.isEmpty())
                continue;   // an empty cell keeps what the line already has (the catalogue's price...)
            if (field.RefModuleNo > 0 && !field.KeyFieldName.isEmpty()) {
                context.env->caches->FillReferencedFields(lines, module.ModuleNo, 2, field.RefModuleNo,
                                                          Internal::ReferencedKey(context, field, text), field.KeyFieldName);
            } else if (!lines.fieldByName(field.FieldName).isReadOnly()) {
                lines.fieldByName(field.FieldName).setText(text);
            }
        }
        // Amounts are recomputed after all cells are set, so quantity and price from the sheet
        // combine whatever the order of their columns.
        orderLines.arithmetic().RecomputeAmounts();
        lines.post();
        if (!appending) {
            lines.next();
            appending = lines.eof();
        }
    }
    return {};
}

} // namespace orders

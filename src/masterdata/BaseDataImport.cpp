/*
 * Maps spreadsheet columns to a base-data module's table-1 fields and turns one sheet row into
 * edit-form presets. MapImportColumns writes each sheet column's display label, and
 * ImportColumnOf, the column checks and ImportPresets all find columns by that label, so mapping
 * must come first. ImportPresets resolves reference fields by scanning the referenced module's
 * cached rows, and checks other values against the column kinds of the module's own cached rows.
 */
#include "masterdata/BaseDataImport.h"

#include "core/DataSet.h"
#include "core/FieldText.h"
#include "forms/BaseDataAccess.h"
#include "forms/ControlFactory.h"
#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "masterdata/ListRows.h"
#include "metadata/Language.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"

namespace masterdata {

namespace {

// Label for a sheet column whose title matches no caption; ImportColumnOf finds a column only when
// its label equals a field's column name.
const QString Unmapped = QStringLiteral(" ");

// A field whose value comes from another module through a key column of its own.
bool IsLookedUp(const metadata::TModuleFieldClass &field)
{
    // A reference field whose key column is its own column (compared case-insensitively) stores
    // the key directly, so it is not resolved through the referenced rows.
    return field.RefModuleNo > 0 && !field.KeyFieldName.isEmpty() &&
           field.KeyFieldName.compare(forms::ColumnOfFieldName(field.FieldName), Qt::CaseInsensitive) != 0;
}

// The key of the referenced record shown as `text`; "" when none is.
QString ReferencedKey(const forms::FormEnvironment &env, const metadata::TModuleFieldClass &field, const QString &text)
{
    const metadata::TModuleClass *referenced = env.modules->GetModuleProperty(field.RefModuleNo);
    const core::DataSet *rows = referenced ? forms::CachedBaseData(env, referenced->ModuleCode, false) : nullptr;
    // A missing referenced module, no cached rows or an inactive data set all give an empty key,
    // which ImportPresets reports as invalid for non-empty text.
    if (!rows || !rows->isActive())
        return {};
    const core::Field *shown = rows->findField(metadata::ModuleStores::GetSourceColumnName(field));
    if (!shown)
        shown = rows->findField(referenced->PrimaryNameField);
    if (!shown)
        return {};
    // The first row whose trimmed text equals `text` exactly (case-sensitive) wins, so a duplicate
    // name further on is never reached; a key of "A,B" passes both columns to RowKey.
    const QStringList keys = referenced->PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int row = 0; row < rows->recordCount(); ++row)
        if (rows->valueAt(row, shown->index()).toString().trimmed() == text)
            return RowKey(*rows, row, keys);
    return {};
}

} // namespace

QString MapImportColumns(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, core::DataSet &sheet)
{
    QHash<QString, QString> fieldByCaption;
    // At least one pass even with an empty language table, so each caption is also stored under
    // its translation in every language.
    const int languages = qMax(1, int(metadata::CurrentLanguageTable().columnNames().size()));
    for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, 1)) {
        const QString column = forms::ColumnOfFieldName(field->FieldName);
        // QHash::insert replaces, so when two fields share a caption or translation, the field
        // listed later wins.
        fieldByCaption.insert(field->FieldCaption, column);
        for (int language = 0; language < languages; ++language)
            fieldByCaption.insert(metadata::TranslateTo(field->FieldCaption, language), column);
    }
    QString unknown;
    for (int c = 0; c < sheet.fieldCount(); ++c) {
        core::Field &column = sheet.field(c);
        // Only the sheet title is trimmed, not the captions it is looked up against.
        const QString field = fieldByCaption.value(column.name().trimmed());
        column.setDisplayLabel(field.isEmpty() ? Unmapped : field);
        // Only the first unmatched title is returned, but every column is still labelled.
        if (field.isEmpty() && unknown.isEmpty())
            unknown = column.name();
    }
    return unknown;
}

const core::Field *ImportColumnOf(const core::DataSet &sheet, const QString &fieldName)
{
    for (int c = 0; c < sheet.fieldCount(); ++c)
        if (sheet.field(c).displayLabel().compare(fieldName, Qt::CaseInsensitive) == 0)
            return &sheet.field(c);
    return nullptr;
}

QString CheckImportSheet(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                         const core::DataSet &sheet)
{
    return CheckImportColumns(stores, module, sheet, {module.PrimaryCodeField});
}

QString CheckImportColumns(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                           const core::DataSet &sheet, const QStringList &fieldNames)
{
    for (const QString &fieldName : fieldNames)
        if (!ImportColumnOf(sheet, fieldName))
            return QStringLiteral("【") + stores.GetModuleFieldCaption(module.ModuleNo, 1, fieldName) + QStringLiteral("】: ") +
                   forms::Translate(QStringLiteral("找不到该字段。"));
    return {};
}

QString InvalidImportValueText(const QString &fieldCaption, const QString &text)
{
    return forms::Translate(fieldCaption) + QStringLiteral("【") + text + QStringLiteral("】") +
           forms::Translate(QStringLiteral("该数据是无效的。"));
}

QString ImportPresets(const forms::FormEnvironment &env, const metadata::TModuleClass &module, const core::DataSet &sheet,
                      const core::DataSet *columns, QVariantMap &presets)
{
    for (const metadata::TModuleFieldClass *field : env.modules->TableFields(module.ModuleNo, 1)) {
        const QString column = forms::ColumnOfFieldName(field->FieldName);
        const core::Field *cell = ImportColumnOf(sheet, column);
        if (!cell || field->ReadOnlyFlag || field->IsTempField)
            continue;
        const QString text = cell->asString().trimmed();
        QString error;
        if (IsLookedUp(*field)) {
            // An empty cell gives an empty key and empty text, which are preset and clear the
            // reference rather than fail.
            const QString key = text.isEmpty() ? QString() : ReferencedKey(env, *field, text);
            if (!text.isEmpty() && key.isEmpty())
                error = InvalidImportValueText(field->FieldCaption, text);
            else {
                presets.insert(field->KeyFieldName, key);
                presets.insert(column, text);
            }
        } else {
            const core::Field *target = columns ? columns->findField(column) : nullptr;
            core::Value value;
            // Without cached rows or that column in them, the text goes in unchecked; the parsed
            // value is only used for validation and the raw text is what gets preset.
            if (target && !core::valueFromText(target->kind(), text, value))
                error = InvalidImportValueText(field->FieldCaption, text);
            else
                presets.insert(column, text);
        }
        // A bad value in a field that is not required is dropped and the loop goes on; the first
        // bad required value stops it, leaving presets already inserted for earlier fields in
        // place.
        if (!error.isEmpty() && field->RequiredFlag)
            return error;
    }
    return {};
}

} // namespace masterdata

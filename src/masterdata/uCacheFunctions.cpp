/*
 * Fills the reference display columns of a module table's data set from the base-data caches, then
 * runs the registered per-row derivations. ForeignFieldChain follows one field's reference through
 * the modules to the field finally shown. CacheInitForeignTable resolves each fillable column
 * once, before any row is touched. For the current row or for every row, it then puts the row in
 * edit, writes each cached value, runs the derivations and posts. Derivations live in a static map
 * keyed by name, and RegisterRowDerivation adds to it. Every failure is collected and shown in one
 * message at the end.
 */
#include "masterdata/uCacheFunctions.h"

#include "core/DataSet.h"
#include "forms/ControlFactory.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/PublicProgressBar.h"
#include "forms/Translate.h"
#include "masterdata/FixedAssets.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"

#include <QMap>

namespace masterdata {
namespace Internal {

// The full walk shows a progress bar only above this record count: 513 rows show it, 512 do not.
constexpr int ProgressFromRows = 512;

// Built on first use with the two built-in entries. Because it is a QMap, the derivations run in
// key order, so "FixedAsset" runs before "PricePercentage" and registered names sort in among
// them.
QMap<QString, RowDerivation> &RowDerivations()
{
    static QMap<QString, RowDerivation> derivations{
        {QStringLiteral("FixedAsset"),
         [](const metadata::TModuleClass &, core::DataSet &dataSet, const QDateTime &now) { DeriveFixedAssetValues(dataSet, now); }},
        {QStringLiteral("PricePercentage"), [](const metadata::TModuleClass &module, core::DataSet &dataSet, const QDateTime &) {
             // Sets the percentage to 100 minus the discount rate, so a discount of 15 gives 85.
             // Nothing is written when the module has no discount-rate field, when either field is
             // missing from the data set, or when the percentage field is read-only.
             core::Field *percentage = dataSet.findField(QStringLiteral("PricePercentage"));
             const core::Field *discount =
                 module.DiscountRateField.isEmpty() ? nullptr : dataSet.findField(module.DiscountRateField);
             if (percentage && discount && !percentage->isReadOnly())
                 percentage->setValue(100.0 - discount->asFloat());
         }}};
    return derivations;
}

// Column names as the data set holds them: after any alias, a key list without blanks.
QString StripAliases(const QString &columns)
{
    // Empty parts are dropped and each name is trimmed, so " a ,, b" yields two names joined by
    // bare commas.
    QStringList names;
    for (const QString &name : columns.split(QLatin1Char(','), Qt::SkipEmptyParts))
        names << forms::ColumnOfFieldName(name.trimmed());
    return names.join(QLatin1Char(','));
}

// One fillable column, resolved once so that the row walk does not rebuild its chain for every
// row.
struct FilledField {
    QString column;
    QString keyColumns;   // in the data set
    QString refModuleCode;   // first link
    QString fetched;   // the first link's field (the cache follows further links itself)
    bool translated = false;   // the last link fetches a name
};

// Values are joined in the same order as the key columns. A column the data set lacks adds an
// empty part, so the number of parts always matches the number of key columns.
QString KeyOfRow(const core::DataSet &dataSet, const QString &keyColumns)
{
    QStringList values;
    for (const QString &column : keyColumns.split(QLatin1Char(','))) {
        const core::Field *field = dataSet.findField(column);
        values << (field ? field->asString() : QString());
    }
    return values.join(QLatin1Char(','));
}

// Read-only is lifted only for the write. The earlier flag is restored on both the normal path and
// the exception path, and the exception is rethrown so the caller records the failure.
void WriteValue(core::Field &field, const QString &text)
{
    const bool readOnly = field.isReadOnly();
    field.setReadOnly(false);
    try {
        field.setText(text);
    } catch (...) {
        field.setReadOnly(readOnly);
        throw;
    }
    field.setReadOnly(readOnly);
}

}   // namespace Internal

// QMap::insert replaces an entry with the same name, including either built-in one.
void RegisterRowDerivation(const QString &name, RowDerivation derivation)
{
    Internal::RowDerivations().insert(name, std::move(derivation));
}

// Each pass appends one link: the referenced module's code, the source column fetched, and the key
// field with its aliases stripped. The key field is the field's own KeyFieldName, or else the
// referenced module's primary key. The walk continues with the fetched field while that field
// refers on. For example, a field showing B's customer number, which itself refers to C's name,
// gives two links.
QList<ForeignTableFieldRecordType> ForeignFieldChain(const forms::FormEnvironment &env, int moduleNo, int tableNo,
                                                     const QString &fieldName, QString *problem)
{
    QList<ForeignTableFieldRecordType> chain;
    const metadata::ModuleStores &stores = *env.modules;
    const metadata::TModuleFieldClass *field = stores.GetModuleFieldRecord(moduleNo, tableNo, fieldName);
    // Seeded with the starting module, so a field that refers back to its own module gives exactly
    // one link.
    QList<int> visited{moduleNo};
    while (field && field->RefModuleNo > 0) {
        const metadata::TModuleClass *referenced = stores.GetModuleProperty(field->RefModuleNo);
        if (!referenced)
            return {};   // the control factory names the field when it builds its control
        const QString fetched = metadata::ModuleStores::GetSourceColumnName(*field);
        const QString keyField = field->KeyFieldName.isEmpty() ? referenced->PrimaryKeyField : field->KeyFieldName;
        chain.append({referenced->ModuleCode, fetched, Internal::StripAliases(keyField)});
        // The next field is always looked up in table 1 of the referenced module.
        const metadata::TModuleFieldClass *next = stores.GetModuleFieldRecord(referenced->ModuleNo, 1, fetched);
        if (!next) {
            if (problem)
                *problem = referenced->ModuleCode + QStringLiteral(" 【") + fetched + QStringLiteral("】");
            return {};
        }
        // A module that refers to itself (a parent type) or a loop ends the chain.
        if (visited.contains(referenced->ModuleNo))
            break;
        // The link to a repeated module has already been appended before the break, so it stays in
        // the chain.
        visited.append(referenced->ModuleNo);
        field = next;
    }
    return chain;
}

void CacheInitForeignTable(const forms::FormEnvironment &env, int moduleNo, int tableNo, core::DataSet &dataSet,
                           bool allRows)
{
    // Returns silently when the module, the caches or an active data set is missing.
    const metadata::TModuleClass *module = env.modules ? env.modules->GetModuleProperty(moduleNo) : nullptr;
    if (!module || !env.caches || !dataSet.isActive())
        return;
    // Synchronised first, because every value written below is read from these caches.
    env.caches->SyncReferencedBaseData(moduleNo, tableNo);

    QList<Internal::FilledField> fields;
    // Skipped: fields without a reference, columns the data set lacks, chains with a reported
    // problem, and chains whose first key column is not in the data set. Only the first key column
    // is checked.
    for (const metadata::TModuleFieldClass *field : env.modules->TableFields(moduleNo, tableNo)) {
        const QString column = forms::ColumnOfFieldName(field->FieldName);
        if (field->RefModuleNo <= 0 || !dataSet.findField(column))
            continue;
        QString problem;
        const QList<ForeignTableFieldRecordType> chain =
            ForeignFieldChain(env, moduleNo, tableNo, field->FieldName, &problem);
        if (!problem.isEmpty()) {
            forms::ShowSystemError(QStringLiteral("CacheInitForeignTable.GetModuleFieldRecord ") + problem);
            continue;
        }
        if (chain.isEmpty() || !dataSet.findField(chain.first().KeyField.section(QLatin1Char(','), 0, 0)))
            continue;
        // A column is translated only when its last link fetches that module's primary name field,
        // compared without case.
        const metadata::TModuleClass *last = env.modules->GetModulePropertyByCode(chain.last().moduleCode);
        fields.append({column, chain.first().KeyField, chain.first().moduleCode, chain.first().OriField,
                       last && chain.last().OriField.compare(last->PrimaryNameField, Qt::CaseInsensitive) == 0});
    }

    QStringList failures;
    const QDateTime now = env.now();
    // A row whose edit is refused is skipped. A failed column is recorded with the module, the
    // column, the key columns and the key values, and the remaining columns still run. If a
    // derivation or the post fails, the row is cancelled, which also drops the cached values
    // written to it.
    auto fillRow = [&] {
        try {
            // Only a browsing row is put in edit; a row already being edited is written as it
            // stands.
            if (dataSet.state() == core::DataSetState::Browse)
                dataSet.edit();
        } catch (const core::DataSetError &e) {
            failures << e.message();
            return;
        }
        for (const Internal::FilledField &filled : fields) {
            const QString key = Internal::KeyOfRow(dataSet, filled.keyColumns);
            try {
                QString value = env.caches->GetBaseDataFieldValue(filled.refModuleCode, key, filled.fetched, false);
                if (filled.translated)
                    value = forms::Translate(value);
                // fieldByName is used because the column's presence was checked while the fields
                // were collected.
                Internal::WriteValue(dataSet.fieldByName(filled.column), value);
            } catch (const std::exception &e) {
                failures << QStringLiteral("%1: %2 【%3】 (%4 = %5)")
                                .arg(QString::fromUtf8(e.what()), module->ModuleCode, filled.column, filled.keyColumns,
                                     key);
            }
        }
        try {
            for (const RowDerivation &derive : Internal::RowDerivations())
                derive(*module, dataSet, now);
            dataSet.post();
        } catch (const core::DataSetError &e) {
            failures << e.message();
            dataSet.cancel();
        }
    };

    if (!allRows) {
        // In single-row mode, the row is filled only when recNo is above zero.
        if (dataSet.recNo() > 0)
            fillRow();
    } else {
        const bool showProgress = dataSet.recordCount() > Internal::ProgressFromRows;
        if (showProgress)
            forms::ShowProgress(forms::Translate(QStringLiteral("加载")) + QStringLiteral("..."),
                                dataSet.recordCount());
        // The position is kept so that the walk can return to it, and controls are disabled so
        // that bound views do not follow every row.
        const core::Bookmark position = dataSet.bookmark();
        dataSet.disableControls();
        for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
            fillRow();
            if (showProgress)
                forms::StepProgress(QString());
        }
        // The position is restored only when the bookmark is valid.
        if (position)
            dataSet.gotoBookmark(position);
        dataSet.enableControls();
        if (showProgress)
            forms::CloseProgress();
    }
    // All failures appear one per line in a single message, after the walk is done.
    if (!failures.isEmpty())
        forms::ShowErrorMessage(forms::Translate(QStringLiteral("读取引用数据失败。")),
                                failures.join(QLatin1Char('\n')));
}

}   // namespace masterdata

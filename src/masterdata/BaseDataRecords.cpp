/*
 * Wrappers over OpenBaseDataEdit that return the record key through a reference: one chooses the
 * edit mode from the key and a flag, another creates a record from a bare name by auto-saving it
 * with a generated code.
 */
#include "masterdata/BaseDataRecords.h"

#include "forms/FormEnvironment.h"
#include "forms/Translate.h"
#include "masterdata/uBaseDataEdit.h"
#include "metadata/ModuleStores.h"

namespace masterdata {

bool EditBaseDataRecord(const forms::FormEnvironment &environment, const QString &moduleCode, EditMode mode,
                        QString &key, const QVariantMap &presets, QWidget *parent)
{
    const EditOutcome outcome = OpenBaseDataEdit(environment, {moduleCode, mode, key, presets}, parent);
    // The caller's key is replaced when the form returned a key or saved; otherwise the key passed
    // in is kept.
    if (!outcome.keyValue.isEmpty() || outcome.saved)
        key = outcome.keyValue;
    return outcome.saved;
}

bool EditBaseDataRecordByCode(const forms::FormEnvironment &environment, const QString &moduleCode, QString &key,
                              const QVariantMap &presets, bool autoSave, QWidget *parent)
{
    // AutoSave takes priority over the key; otherwise an empty key means Add and any other key
    // means Edit, never View.
    const EditMode mode = autoSave ? EditMode::AutoSave : key.isEmpty() ? EditMode::Add : EditMode::Edit;
    return EditBaseDataRecord(environment, moduleCode, mode, key, presets, parent);
}

bool AddBaseDataRecordByName(const forms::FormEnvironment &environment, const QString &moduleCode, const QString &name,
                             QString &key, QString *error)
{
    const metadata::TModuleClass *module =
        environment.modules ? environment.modules->GetModulePropertyByCode(moduleCode) : nullptr;
    // A missing module and a blank name both fail before any form opens; the module check decides
    // which message is written.
    if (!module || name.trimmed().isEmpty()) {
        if (error)
            *error = module ? forms::Translate(QStringLiteral("名称不能为空。"))
                            : forms::Translate(QStringLiteral("没有这个基本资料模块：")) + moduleCode;
        return false;
    }
    QVariantMap presets;
    if (!module->PrimaryCodeField.isEmpty())
        presets.insert(module->PrimaryCodeField, NewTimeRecordCode(environment, *module));
    if (!module->PrimaryNameField.isEmpty())
        presets.insert(module->PrimaryNameField, name.trimmed());
    const EditOutcome outcome = OpenBaseDataEdit(environment, {moduleCode, EditMode::AutoSave, {}, presets});
    if (error)
        *error = outcome.error;
    // On failure the key is cleared, unlike EditBaseDataRecord, which leaves it unchanged when
    // nothing was saved.
    key = outcome.saved ? outcome.keyValue : QString();
    return outcome.saved;
}

}   // namespace masterdata

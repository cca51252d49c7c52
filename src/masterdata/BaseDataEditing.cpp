#include "masterdata/BaseDataEditing.h"

#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "masterdata/BaseDataEditForms.h"
#include "metadata/ModuleStores.h"

namespace masterdata {

EditOutcome OpenBaseDataEdit(const forms::FormEnvironment &environment, const EditRequest &request, QWidget *parent)
{
    EditOutcome outcome;
    const metadata::TModuleClass *module =
        environment.modules ? environment.modules->GetModulePropertyByCode(request.moduleCode) : nullptr;
    if (!module || module->ModuleTypeCode != QLatin1String("BaseData")) {
        outcome.error = forms::Translate(QStringLiteral("没有这个基本资料模块：")) + request.moduleCode;
        if (request.mode != EditMode::AutoSave)
            forms::ShowErrorMessage(outcome.error);
        return outcome;
    }
    const std::unique_ptr<TfrmBaseDataEdit> form = CreateBaseDataEditForm(environment, *module, parent);
    // AutoSave with a key changes that record (an import updating what it finds).
    form->KeyFieldValue = request.mode == EditMode::Add ? QString() : request.keyValue;
    form->FieldValueList = request.presets;
    form->WriteForeignFieldAfterOpen = request.mode != EditMode::AutoSave;
    // A save without a window builds no controls (nor repeats a metadata complaint for every imported row).
    if (request.mode == EditMode::AutoSave)
        form->OpenRecord();
    else
        form->InitForm();
    // A record to edit or show that could not be read (deleted meanwhile) is no new record to fill in.
    const bool wanted = request.mode == EditMode::Edit || request.mode == EditMode::View;
    if (wanted && form->KeyFieldValue.isEmpty()) {
        outcome.error = forms::Translate(QStringLiteral("该记录已经不存在了。")) + QStringLiteral(" 【") +
            request.keyValue + QStringLiteral("】");
        forms::ShowErrorMessage(outcome.error);
        return outcome;
    }
    if (request.mode == EditMode::AutoSave) {
        // Checked and saved without a window: the refusal goes back to the caller.
        outcome.error = request.prepare ? request.prepare(*form) : QString();
        if (outcome.error.isEmpty())
            outcome.error = form->ProcSave();
    } else {
        if (request.mode == EditMode::View)
            form->SetViewOnly();
        form->exec();
    }
    outcome.saved = form->IsOk;
    outcome.keyValue = form->KeyFieldValue;
    return outcome;
}

}   // namespace masterdata

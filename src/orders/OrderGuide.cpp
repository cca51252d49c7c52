/*
 * Guides the user through filling an order by clicking the window's own buttons and opening its
 * pickers, in a fixed order. It first gets into an editing state, then offers the parent-order
 * picker for a new order and prompts for the head's empty required fields. Then it offers to add
 * lines and prompts for the lines' required fields. OrderGuideHost supplies the buttons and
 * callbacks; choose and askValue fall back to the stock button chooser and the module-field input
 * dialog when unset. The guide stops when the first step does not leave the window editing.
 */
#include "orders/OrderGuide.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/SmallDialogs.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "orders/OrderLines.h"
#include "sql/FieldValues.h"

#include <QAbstractButton>

namespace orders {

namespace Internal {

constexpr int EditImage = 44;

// A button's caption up to " (": "保存 (F6)" -> "保存".
QString CaptionOf(const QAbstractButton *button)
{
    // A null button yields an empty caption.
    const QString text = button ? button->text() : QString();
    const qsizetype bracket = text.indexOf(QStringLiteral(" ("));
    return bracket < 0 ? text : text.left(bracket);
}

bool Usable(const QAbstractButton *button)
{
    return button && button->isVisible() && button->isEnabled();
}

bool Choose(OrderGuideHost &host, const QList<forms::ItemButtonEntry> &entries, int &index)
{
    return host.choose ? host.choose(entries, index) : forms::SelectItemButton(entries, index);
}

bool AskValue(const OrderLineContext &context, OrderGuideHost &host, const metadata::TModuleFieldClass &field, QString &value)
{
    if (host.askValue)
        return host.askValue(field, value);
    // The dialog's IsOK flag, not the result of exec, decides whether the typed value counts.
    forms::TfrmInputModuleFieldValue dialog(*context.env, field);
    dialog.setWindowTitle(forms::Translate(QStringLiteral("请输入")));
    dialog.exec();
    value = dialog.InputFieldValue;
    return dialog.IsOK;
}

// Step 1 and 2: an editing state. False when the guide ends here.
bool IntoEditing(const OrderLineContext &context, OrderGuideHost &host)
{
    // Already editing with a head: the user picks Save, which clicks it and ends the guide, or
    // continues editing. Cancelling the chooser also ends the guide.
    if (context.editing() && host.hasHead && host.hasHead()) {
        const QList<forms::ItemButtonEntry> entries = {
            {CaptionOf(host.btnSave), -1},
            {forms::Translate(QStringLiteral("继续")) + Bracketed(forms::Translate(QStringLiteral("编辑"))), EditImage}};
        int index = -1;
        if (!Choose(host, entries, index))
            return false;
        if (index == 0) {
            if (host.btnSave)
                host.btnSave->click();
            return false;
        }
        return true;
    }
    // Otherwise the offered entries depend on which buttons are visible and enabled and which
    // callbacks are set. The actions list stays index-aligned with entries, so the chosen index
    // runs the matching click.
    QList<forms::ItemButtonEntry> entries;
    QList<std::function<void()>> actions;
    if (Usable(host.btnNew)) {
        entries.append({CaptionOf(host.btnNew), -1});
        actions.append([&host] { host.btnNew->click(); });
    }
    if (Usable(host.btnEdit) && host.hasHead && host.hasHead()) {
        entries.append({CaptionOf(host.btnEdit) + Bracketed(forms::Translate(QStringLiteral("当前单据"))), -1});
        actions.append([&host] { host.btnEdit->click(); });
    }
    if (Usable(host.btnEdit) && host.pickExistingOrder) {
        entries.append({forms::Translate(QStringLiteral("编辑")) + Bracketed(forms::Translate(QStringLiteral("已存在的单据"))), EditImage});
        actions.append([&host] {
            if (host.pickExistingOrder())
                host.btnEdit->click();
        });
    }
    if (entries.isEmpty())
        return false;
    int index = 0;
    // A single entry runs without asking, which is why index starts at 0.
    if (entries.size() > 1 && !Choose(host, entries, index))
        return false;
    actions.at(index)();
    // The guide goes on only if the action really left the window editing. For example, when
    // pickExistingOrder returns false, Edit is not clicked and the state stays unchanged.
    return context.editing();
}

// Steps 3 and 5: every editable, required, empty field of the table is asked for.
void PromptRequiredFields(const OrderLineContext &context, OrderGuideHost &host, int tableNo, core::DataSet &data)
{
    if (data.isEmpty())
        return;
    for (const metadata::TModuleFieldClass *field : context.env->modules->TableFields(context.module->ModuleNo, tableNo)) {
        core::Field *column = data.findField(field->FieldName);
        // A reference is filled when its key is, whatever its shown name says yet.
        const core::Field *filled = field->RefModuleNo > 0 && data.findField(field->KeyFieldName) ? data.findField(field->KeyFieldName) : column;
        // Skips fields that are not editable, are read-only, are not required, are absent from the
        // data set or are already filled. When there is no key column, the field's own column is
        // the one tested.
        if (!field->EditFlag || field->ReadOnlyFlag || !field->RequiredFlag || !column || !filled->asString().trimmed().isEmpty())
            continue;
        const QString caption = forms::Translate(field->FieldCaption);
        // Reference fields are not typed in: a hint is shown and the host's picker opened, and the
        // guide does not check what was picked.
        if (field->RefModuleNo > 0) {
            forms::ShowBriefHint(forms::Translate(QStringLiteral("请选择")) + Bracketed(caption));
            if (host.openPicker)
                host.openPicker(*field);
            continue;
        }
        QString value;
        // A cancelled dialog or an empty answer leaves the field as it is; otherwise the field is
        // set from the text and posted.
        if (AskValue(context, host, *field, value) && !value.isEmpty())
            sql::SetFieldFromTextAndPost(*column, value);
    }
}

} // namespace Internal

void RunOrderGuide(const OrderLineContext &context, OrderGuideHost &host)
{
    if (!Internal::IntoEditing(context, host))
        return;
    const metadata::TModuleClass &module = *context.module;
    core::DataSet &head = *context.master;
    // The parent order of a new order first.
    if (const metadata::TModuleClass *parent = context.parentModule();
        parent && !module.FieldRefToParentOrderNo.isEmpty() && head.state() == core::DataSetState::Insert
        && ColumnText(head, module.FieldRefToParentOrderNo).trimmed().isEmpty()) {
        // The question is asked only when the parent link field has a module-field record.
        // Declining, or a host without openPicker, skips the parent.
        if (const metadata::TModuleFieldClass *field =
                context.env->modules->GetModuleFieldRecord(module.ModuleNo, 1, module.FieldRefToParentOrderNo)) {
            const QString question = forms::Translate(QStringLiteral("选择"))
                                     + Bracketed(forms::Translate(field->FieldCaption) + QStringLiteral(" - ")
                                                 + context.env->modules->GetModuleNameByNo(parent->ModuleNo))
                                     + QStringLiteral("？");
            if (forms::AskQuestion(question, forms::Translate(QStringLiteral("选择")), Internal::EditImage) && host.openPicker)
                host.openPicker(*field);
        }
    }
    Internal::PromptRequiredFields(context, host, 1, head);

    core::DataSet &lines = *context.detail;
    // Empty lines go straight to adding; when lines are already present, the user is asked first.
    const bool addLines = lines.isEmpty() || forms::AskQuestion(forms::Translate(QStringLiteral("是否要新增明细？")),
                                                                forms::Translate(QStringLiteral("新增")));
    if (addLines) {
        // The entry line's select button is preferred over the plain add-row button. With neither
        // usable no line is added, but the line prompts still run on the current line.
        QAbstractButton *button = Internal::Usable(host.btnSelectDetailItem) ? host.btnSelectDetailItem
                                  : Internal::Usable(host.btnAddDetailRow)   ? host.btnAddDetailRow
                                                                             : nullptr;
        if (button) {
            forms::ShowBriefHint(forms::Translate(QStringLiteral("点击按钮")) + Bracketed(Internal::CaptionOf(button)));
            button->click();
        }
    }
    Internal::PromptRequiredFields(context, host, 2, lines);
}

} // namespace orders

/*
 * Turns ticked suggestion rows into documents through a document window's own Add and Save
 * buttons. TickedSuggestions reduces the rows to group, SKU and quantity, sorted by group.
 * GenerateOrdersFromSuggestion asks for confirmation with the count of distinct groups, then opens
 * the window through the opener. It walks the lines and, at each change of group, saves the
 * previous document and starts a new one with its head references and remark. Each line's SKU is
 * added through the window's entry line, and the saved documents' numbers are collected and
 * reported.
 */
#include "reports/SuggestionOrders.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "orders/OrderLineEntry.h"
#include "orders/uBaseOrder.h"
#include "server/BaseDataCaches.h"

#include <QPushButton>
#include <QLineEdit>
#include <QSet>
#include <algorithm>

namespace reports {

namespace {

QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

// A head column set to a key, with the columns that show the referenced record (a name beside its number).
void SetHeadReference(orders::TfrmBaseOrder &form, const QString &column, const QString &key)
{
    core::DataSet &head = form.dtsMain;
    const forms::FormEnvironment &env = form.env();
    // The head field is looked up by key column. When it references another module, the caches
    // fill both the key and the columns showing the referenced record.
    const metadata::TModuleFieldClass *field = env.modules->GetModuleFieldByKeyField(form.MP->ModuleNo, 1, column);
    if (field && field->RefModuleNo > 0 && env.caches
        && env.caches->FillReferencedFields(head, form.MP->ModuleNo, 1, field->RefModuleNo, key, column))
        return;
    // With no reference, or a failed fill, only the bare key text goes in; a head without the
    // column is left unchanged.
    if (core::Field *target = head.findField(column))
        target->setText(key);
}

// The current document saved by its Save button; false when the window refused it (it said why).
bool SaveDocument(orders::TfrmBaseOrder &form, QStringList &saved)
{
    // A disabled Save button counts as success, but nothing is saved and no number is recorded.
    if (!form.btnSave->isEnabled())
        return true;
    form.btnSaveClick();
    // The window signals refusal by staying in edit mode or by leaving KeyFieldValue empty.
    if (form.isEditing() || form.KeyFieldValue.isEmpty())
        return false;
    saved << form.KeyFieldValue;
    return true;
}

void StartDocument(orders::TfrmBaseOrder &form, const SuggestionTarget &target, const QString &group)
{
    form.btnAddClick();
    // If Add did not enter edit mode the head is left untouched; the caller checks isEditing and
    // stops.
    if (!form.isEditing())
        return;
    SetHeadReference(form, target.targetGroupField, group);
    SetHeadReference(form, target.fixedField, target.fixedValue);
    if (core::Field *remark = form.dtsMain.findField(QStringLiteral("Remark")))
        remark->setValue(core::Value(QStringLiteral("【") + target.remarkTitle + QStringLiteral("】") + T("生成。")));
}

} // namespace

std::vector<SuggestedLine> TickedSuggestions(const core::DataSet &rows, const QString &groupField)
{
    std::vector<SuggestedLine> lines;
    const core::Field *checked = rows.findField(QStringLiteral("CheckedFlag"));
    const core::Field *group = rows.findField(groupField);
    const core::Field *sku = rows.findField(QStringLiteral("SKU"));
    const core::Field *quantity = rows.findField(QStringLiteral("SuggestionQuantity"));
    // Without any one of these columns the result is empty, and the caller shows its
    // nothing-ticked hint.
    if (!checked || !group || !sku || !quantity)
        return lines;
    for (int row = 0; row < rows.recordCount(); ++row) {
        if (!rows.valueAt(row, checked->index()).toBool())
            continue;
        QString value = rows.valueAt(row, group->index()).toString();
        // A group of "0" or an empty group means no supplier or warehouse to make a document for,
        // so the row is skipped.
        if (value.isEmpty() || value == QLatin1String("0"))
            continue;
        lines.push_back({value, rows.valueAt(row, sku->index()).toString(), rows.valueAt(row, quantity->index()).toDouble()});
    }
    // The group is compared as text, so "10" sorts before "9". The stable sort keeps grid order
    // within each group.
    std::stable_sort(lines.begin(), lines.end(), [](const SuggestedLine &a, const SuggestedLine &b) { return a.group < b.group; });
    return lines;
}

QStringList GenerateOrdersFromSuggestion(const core::DataSet &rows, const SuggestionTarget &target, const DocumentWindowOpener &open)
{
    const std::vector<SuggestedLine> lines = TickedSuggestions(rows, target.groupField);
    if (lines.empty()) {
        forms::ShowHintMessage(T("您未勾选商品。"));
        return {};
    }
    QSet<QString> groups;
    // Each distinct group becomes one document, so the question states the size of this set.
    for (const SuggestedLine &line : lines)
        groups.insert(line.group);
    if (!forms::AskQuestion(T("即将生成的单据的数量") + QStringLiteral(": ") + QString::number(groups.size()) + QStringLiteral("\n\n")
                                + T("是否要继续？"),
                            T("生成")))
        return {};
    orders::TfrmBaseOrder *form = open ? open(target.resultModuleCode) : nullptr;
    // An opener that is unset, or that returns no window, ends the generation before anything is
    // built.
    if (!form || !form->MP || !form->entryLine)
        return {};

    QStringList saved;
    QString current;
    bool stopped = false;
    for (const SuggestedLine &line : lines) {
        if (line.group != current) {
            // current is empty only before the first line, because every group here is non-empty;
            // so the first group starts without a save.
            if (!current.isEmpty() && !SaveDocument(*form, saved)) {
                stopped = true;
                break;
            }
            current = line.group;
            StartDocument(*form, target, current);
            if (!form->isEditing()) {
                stopped = true;
                break;
            }
        }
        form->entryLine->edtQuantity->setText(QString::number(line.quantity));
        form->entryLine->lines().AddSKU(line.sku, core::Currency::fromDouble(line.quantity));
    }
    // After a stop, the refused or unstarted document is left as it is in the window rather than
    // saved again.
    if (!stopped)
        SaveDocument(*form, saved);
    // Documents saved before a stop are reported too; the list holds only the numbers actually
    // saved.
    if (!saved.isEmpty())
        forms::ShowHintMessage(T("已经生成单据。") + QStringLiteral("\n【") + form->windowTitle() + QStringLiteral("】(")
                               + QString::number(saved.size()) + QStringLiteral(") ") + T("单据编号") + QStringLiteral(": ")
                               + saved.join(QStringLiteral(", ")));
    return saved;
}

} // namespace reports

/*
 * Every Select function goes through Pick. Pick builds the request from "1=1" plus the caller's
 * condition and passes it to the installed picker window. If no window is installed, it uses a
 * chooser over the module's cached rows. The installed window is kept in one function-local
 * static, replaced by SetBaseDataPickerWindow and put back by ScopedBaseDataPickerWindow's
 * destructor. After a successful pick, the callers read the key from the result's current record
 * or copy the chosen rows into their own data set.
 */
#include "forms/BaseDataPicker.h"

#include "core/DataSet.h"
#include "forms/BaseDataAccess.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/RowChooser.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "sql/SQLText.h"

namespace forms {
namespace Internal {

BaseDataPickerWindow &InstalledWindow()
{
    // Created on first use and shared by every picker and by the scoped installer. It starts as an
    // empty function.
    static BaseDataPickerWindow window;
    return window;
}

// Without the base-data list: a chooser over the module's cached rows.
void ChooseFromCache(const FormEnvironment &env, const BaseDataPickRequest &request, BaseDataPickResult &result)
{
    // The cache is synchronised before choosing. For an unknown module, an error is shown and the
    // result stays unselected, so Pick returns false.
    core::DataSet *rows = CachedBaseData(env, request.moduleCode, true);
    if (!rows) {
        ShowErrorMessage(QStringLiteral("ModuleCode【") + request.moduleCode + QStringLiteral("】") +
                         Translate(QStringLiteral("不存在。")));
        return;
    }
    const metadata::TModuleClass *module = env.modules->GetModulePropertyByCode(request.moduleCode);
    result.IsSelected = ChooseRow(env, module, *rows);
    // The result points at the cache's own rows, so Pick and the callers read the chosen row from
    // that set's current record.
    result.dataSet = rows;
}

bool Pick(const FormEnvironment &env, const QString &moduleCode, const QString &extraCondition, bool multi,
          BaseDataPickResult &result)
{
    const BaseDataPickRequest request{moduleCode, sql::AddCondition(QStringLiteral("1=1"), extraCondition), multi};
    // An empty std::function tests false, so an empty window (installed or not) falls back to the
    // cache chooser.
    if (InstalledWindow())
        InstalledWindow()(env, request, result);
    else
        ChooseFromCache(env, request, result);
    // Callers subtract 1 from recNo to get a view row, so recNo counts from 1. A recNo of 0 means
    // no current record, and a selection on an empty set counts as no pick.
    return result.IsSelected && result.dataSet && result.dataSet->recNo() > 0;
}

// `target` becomes a table of the source's columns holding the given rows of its view.
void CopyRows(const core::DataSet &source, core::DataSet &target, const QList<int> &rows)
{
    // The target's fields are rebuilt from the source's definitions. Its columns then match the
    // values copied below in count and order.
    target.close();
    target.clearFields();
    for (int column = 0; column < source.fieldCount(); ++column)
        target.addField(source.field(column).def());
    target.createDataSet();
    for (int row : rows) {
        std::vector<core::Value> values;
        for (int column = 0; column < source.fieldCount(); ++column)
            values.push_back(source.valueAt(row, column));
        target.appendRowUnlogged(values);
    }
    // Leaves the first copied row current, which is what SelectBaseDataRecords promises its
    // caller.
    target.first();
}

} // namespace Internal

void SetBaseDataPickerWindow(BaseDataPickerWindow window) { Internal::InstalledWindow() = std::move(window); }

// Copies the window installed before and then installs the new one. The destructor puts the copy
// back, so nested scopes unwind in reverse order.
ScopedBaseDataPickerWindow::ScopedBaseDataPickerWindow(BaseDataPickerWindow window)
    : m_previous(Internal::InstalledWindow())
{
    SetBaseDataPickerWindow(std::move(window));
}

ScopedBaseDataPickerWindow::~ScopedBaseDataPickerWindow() { SetBaseDataPickerWindow(std::move(m_previous)); }

bool SelectBaseData(const FormEnvironment &env, const QString &moduleCode, QString &key, const QString &extraCondition,
                    bool multiSelect)
{
    BaseDataPickResult result;
    if (!Internal::Pick(env, moduleCode, extraCondition, multiSelect, result))
        return false;
    // The key columns come from the module's primary-key field list. They are read on the picker's
    // current record, so even in multi-select mode only that row's key is returned.
    key = DataSetKeyValue(*result.dataSet, env.modules->GetModulePrimaryKeyField(env.modules->GetModuleNoByCode(moduleCode)));
    return true;
}

bool SelectBaseDataRow(const FormEnvironment &env, const QString &moduleCode, core::DataSet &row,
                       const QString &extraCondition)
{
    BaseDataPickResult result;
    if (!Internal::Pick(env, moduleCode, extraCondition, false, result))
        return false;
    // recNo counts from 1, so subtracting 1 gives the view row of the current record.
    Internal::CopyRows(*result.dataSet, row, {result.dataSet->recNo() - 1});
    return true;
}

bool SelectBaseDataRecords(const FormEnvironment &env, const QString &moduleCode, core::DataSet &rows,
                           const QString &extraCondition)
{
    BaseDataPickResult result;
    if (!Internal::Pick(env, moduleCode, extraCondition, true, result))
        return false;
    const core::DataSet &picked = *result.dataSet;
    QList<int> chosen;
    // Only rows whose CheckedFlag reads as 1 are taken. Without that column, or with nothing
    // ticked, the current row alone is copied.
    if (const core::Field *checked = picked.findField(QStringLiteral("CheckedFlag")))
        for (int row = 0; row < picked.recordCount(); ++row)
            if (picked.valueAt(row, checked->index()).toInt64() == 1)
                chosen << row;
    if (chosen.isEmpty())
        chosen << picked.recNo() - 1;
    Internal::CopyRows(picked, rows, chosen);
    return true;
}

} // namespace forms

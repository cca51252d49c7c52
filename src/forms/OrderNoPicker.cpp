/*
 * Keeps one report-picker callback in a function-local static, so the report window can register
 * it and SelectOrderNo can use it. SelectOrderNo passes the report code and condition and receives
 * the chosen order number. It then copies the module's party key columns, and the columns looked
 * up through them, from the picker's row into the caller's data set.
 */
#include "forms/OrderNoPicker.h"

#include "core/DataSet.h"
#include "forms/ControlFactory.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "sql/FieldValues.h"

namespace forms {
namespace Internal {

ReportPickerWindow &InstalledReportPicker()
{
    // Created on first call as an empty std::function; it stays empty until SetReportPickerWindow
    // assigns one.
    static ReportPickerWindow window;
    return window;
}

} // namespace Internal

void SetReportPickerWindow(ReportPickerWindow window) { Internal::InstalledReportPicker() = std::move(window); }

bool SelectOrderNo(const FormEnvironment &env, const QString &reportModuleCode, int moduleNo, int tableNo,
                   core::DataSet *dataSet, const QString &condition, QString &orderNo)
{
    // An empty callback means no report window registered: the user gets a hint and no order
    // number is set.
    if (!Internal::InstalledReportPicker()) {
        ShowHintMessage(Translate(QStringLiteral("从报表选择单据的窗口尚未完成。")), reportModuleCode);
        return false;
    }
    OrderNoPickResult result;
    Internal::InstalledReportPicker()(env, OrderNoPickRequest{reportModuleCode, condition}, result);
    if (!result.IsSelected)
        return false;
    orderNo = result.SelectedOrderNo;
    const metadata::TModuleClass *module = env.modules->GetModuleProperty(moduleNo);
    // The order number is already stored, so a missing module, caller data set or report data set
    // still returns true, just without copying columns.
    if (!module || !dataSet || !result.dataSet)
        return true;
    // Each non-empty key column is copied first, then the column of the field the module looks up
    // through that key in table `tableNo`, if one exists.
    for (const QString &keyColumn : {module->SupplierNoField, module->WarehouseNoField, module->CustomerNoField}) {
        if (keyColumn.isEmpty())
            continue;
        sql::CopyFieldValue(*result.dataSet, *dataSet, keyColumn);
        if (const metadata::TModuleFieldClass *looked = env.modules->GetModuleFieldByKeyField(moduleNo, tableNo, keyColumn))
            sql::CopyFieldValue(*result.dataSet, *dataSet, ColumnOfFieldName(looked->FieldName));
    }
    return true;
}

} // namespace forms

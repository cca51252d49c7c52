/*
 * A report window that shows server-computed stock suggestions and turns ticked rows into
 * documents. Its two subclasses set the result module, the warehouse search column, the search
 * condition, the document target and what happens after rows are shown. InitForm opens the
 * editable columns. AfterFormShow runs the base show with m_showing set, presets the
 * transportation days and turns btnSelect into the generate button. ExecuteSearch requires a
 * warehouse and two positive day counts before asking the server. SelectCurrentRow posts any
 * pending edit and hands the rows to GenerateOrdersFromSuggestion.
 */
#include "reports/SuggestionReports.h"

#include "core/DataSet.h"
#include "forms/ControlFactory.h"
#include "forms/DataGrid.h"
#include "forms/FieldControls.h"
#include "forms/MessageDialog.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "orders/uBaseOrder.h"
#include "rpc/Errors.h"
#include "server/ServerMethodsBaseClient.h"
#include "sql/SearchCondition.h"

#include <QPushButton>

namespace reports {

namespace {

QString T(const char *text) { return forms::Translate(QString::fromUtf8(text)); }

const QString LastDaysField = QStringLiteral("LastDays");
const QString TransportationDaysField = QStringLiteral("TransportationDays");

// Without a host window the documents open in a window of their own.
orders::TfrmBaseOrder *OpenOwnDocumentWindow(const forms::FormEnvironment &env, const QString &moduleCode)
{
    auto *form = new orders::TfrmBaseOrder(env, moduleCode);
    // The window deletes itself when closed; nothing else here owns it.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

} // namespace

TfrmReportInventoryChangeAndSuggestion::TfrmReportInventoryChangeAndSuggestion(const forms::FormEnvironment &env,
                                                                               const QString &moduleCode, QString resultModuleCode,
                                                                               QString warehouseField, QWidget *parent)
    : TfrmBaseReport(env, moduleCode, parent), ResultModuleCode(std::move(resultModuleCode)), m_warehouseField(std::move(warehouseField))
{
}

void TfrmReportInventoryChangeAndSuggestion::InitForm()
{
    // The base setup runs first, so the read-only flags set below override what it applied.
    TfrmBaseReport::InitForm();
    if (!MP)
        return;
    // The tick and the suggested quantity are the user's to change; the rest is the server's.
    dbgDetail->gridReadOnly = false;
    // Only columns that have a grid spec are changed; each becomes editable exactly when its
    // field's EditFlag is set.
    for (const metadata::TModuleFieldClass *field : env().modules->TableFields(MP->ModuleNo, 1))
        if (forms::GridColumnSpec *column = dbgDetail->columnSpec(field->FieldName))
            column->readOnly = !field->EditFlag;
    dbgDetail->applyColumns();
}

void TfrmReportInventoryChangeAndSuggestion::AfterFormShow()
{
    // m_showing stays true only while the base show runs, which suppresses the missing-value hints
    // of the search it triggers.
    m_showing = true;
    TfrmBaseReport::AfterFormShow();
    m_showing = false;
    // The server's transportation days preset the search control when there is both a control and
    // a proxy.
    if (forms::FieldControl *days = searchControl(TransportationDaysField); days && env().proxy) {
        try {
            days->setValue(env().proxy->ServerGetSystemParameter(env().userDatabaseCode, QStringLiteral("GoodsTransportationDays")));
        } catch (const rpc::Error &) {
            // no setting on the server: the user types the days
        }
    }
    // The button caption names the result module, translated.
    btnSelect->setText(T("生成") + QStringLiteral("【") + forms::Translate(env().modules->GetModuleNameByCode(ResultModuleCode))
                       + QStringLiteral("】"));
    btnSelect->setMaximumWidth(160);
    btnSelect->setMinimumWidth(160);
    btnSelect->show();
    if (forms::GridColumnSpec *checked = dbgDetail->columnSpec(QStringLiteral("CheckedFlag"))) {
        checked->visible = true;
        dbgDetail->applyColumns();
    }
}

qint64 TfrmReportInventoryChangeAndSuggestion::searchedWarehouse() const
{
    forms::FieldControl *control = searchControl(m_warehouseField);
    if (!control)
        return 0;
    // A pop-up edit yields its key number, and an empty text counts as no warehouse; any other
    // control's value is parsed, with 0 on failure.
    if (auto *popUp = qobject_cast<forms::PopUpEdit *>(control->widget()))
        return popUp->text().isEmpty() ? 0 : popUp->keyNumber();
    return control->value().toLongLong();
}

int TfrmReportInventoryChangeAndSuggestion::positiveNumber(const QString &fieldName) const
{
    forms::FieldControl *control = searchControl(fieldName);
    bool ok = false;
    // Example: " 7 " gives 7. "-3", "0", "abc" or a missing control give 0, which the caller
    // treats as not filled.
    const int number = control ? control->value().trimmed().toInt(&ok) : 0;
    return ok && number > 0 ? number : 0;
}

bool TfrmReportInventoryChangeAndSuggestion::requireSearchValue(bool present, const QString &fieldName) const
{
    if (present)
        return true;
    // Opening the window searches once before anything could be filled in: no hint for that.
    if (!m_showing) {
        // The hint names the field caption from the module's field record, falling back to the
        // field name.
        const metadata::TModuleFieldClass *field = env().modules->GetModuleFieldRecord(MP->ModuleNo, 1, fieldName);
        forms::ShowTimedHint(T("请填写") + QStringLiteral("【") + forms::Translate(field ? field->FieldCaption : fieldName)
                             + QStringLiteral("】") + T("。"));
    }
    return false;
}

void TfrmReportInventoryChangeAndSuggestion::ExecuteSearch()
{
    if (!MP || !env().proxy)
        return;
    const int lastDays = positiveNumber(LastDaysField);
    const int transportationDays = positiveNumber(TransportationDaysField);
    // The checks short-circuit in order (warehouse, last days, transportation days), so only the
    // first missing value gets a hint.
    if (!requireSearchValue(searchedWarehouse() > 0, m_warehouseField) || !requireSearchValue(lastDays > 0, LastDaysField)
        || !requireSearchValue(transportationDays > 0, TransportationDaysField))
        return;
    const QString condition = suggestionCondition();
    // afterRowsShown runs only when ShowServerRows returns true.
    if (ShowServerRows([&] {
            return env().proxy->InterfaceGetSuggestionQuantity(env().userDatabaseCode, condition, lastDays, transportationDays);
        }))
        afterRowsShown();
}

void TfrmReportInventoryChangeAndSuggestion::SelectCurrentRow()
{
    // Posting first makes the grid's last unposted tick or quantity part of the rows that
    // TickedSuggestions reads.
    if (dtsDetail->state() == core::DataSetState::Edit || dtsDetail->state() == core::DataSetState::Insert)
        dtsDetail->post();
    const forms::FormEnvironment environment = env();
    // Without a host opener, the documents go to a window of their own. The environment is copied
    // into the lambda, so the opener holds its own copy.
    const DocumentWindowOpener open = openDocument ? openDocument : [environment](const QString &code) {
        return OpenOwnDocumentWindow(environment, code);
    };
    GenerateOrdersFromSuggestion(*dtsDetail, target(), open);
}

// ---- purchase

TfrmReportInventoryChangeAndPurchaseSuggestion::TfrmReportInventoryChangeAndPurchaseSuggestion(const forms::FormEnvironment &env,
                                                                                               const QString &moduleCode, QWidget *parent)
    : TfrmReportInventoryChangeAndSuggestion(env, moduleCode, QStringLiteral("frmPurchasePlanOrder"), QStringLiteral("WarehouseName"), parent)
{
}

QString TfrmReportInventoryChangeAndPurchaseSuggestion::suggestionCondition() const
{
    // The days are arguments of the computation, not columns to filter on.
    std::vector<sql::SearchInput> inputs = forms::ReadSearchInputs(pnlSearch);
    // Inputs are dropped whatever the case of the field name; everything else goes into the
    // condition.
    std::erase_if(inputs, [](const sql::SearchInput &input) {
        return input.fieldName.compare(LastDaysField, Qt::CaseInsensitive) == 0
            || input.fieldName.compare(TransportationDaysField, Qt::CaseInsensitive) == 0;
    });
    return sql::BuildSearchCondition(*env().modules, *MP, inputs).condition;
}

SuggestionTarget TfrmReportInventoryChangeAndPurchaseSuggestion::target() const
{
    // The warehouse comes from the grid's current row, not from the search control. With no
    // current row (recNo 0) every document's warehouse is left empty.
    const core::Field *warehouse = dtsDetail->recNo() > 0 ? dtsDetail->findField(QStringLiteral("WarehouseNo")) : nullptr;
    return {ResultModuleCode, QStringLiteral("SupplierNo"), windowTitle(), warehouse ? warehouse->asString() : QString(),
            QStringLiteral("WarehouseNo"), QStringLiteral("SupplierNo")};
}

void TfrmReportInventoryChangeAndPurchaseSuggestion::afterRowsShown()
{
    core::Field *checked = dtsDetail->findField(QStringLiteral("CheckedFlag"));
    if (!checked)
        return;
    core::DataSet *rows = dtsDetail.get();
    // The handler captures the raw data set pointer; it is installed after each successful search.
    checked->setChangeHandler([rows](core::Field &tick) {
        const core::Field *supplier = rows->findField(QStringLiteral("SupplierNo"));
        // Resetting the tick to false re-enters this handler, which then returns at once because
        // the tick is no longer set.
        if (!tick.asBoolean() || (supplier && supplier->value().toInt64() > 0))
            return;
        forms::ShowHintMessage(T("该商品未指定供应商。"));
        tick.setValue(core::Value(false));
    });
}

// ---- allocation

TfrmReportInventoryChangeAndAllocationSuggestion::TfrmReportInventoryChangeAndAllocationSuggestion(
    const forms::FormEnvironment &env, const QString &moduleCode, QWidget *parent)
    : TfrmReportInventoryChangeAndSuggestion(env, moduleCode, QStringLiteral("frmAllocateOutOrder"), QStringLiteral("OffWarehouseName"), parent)
{
}

QString TfrmReportInventoryChangeAndAllocationSuggestion::suggestionCondition() const
{
    // The shops other than the supplying warehouse.
    return QStringLiteral("a.WarehouseNo<>") + QString::number(searchedWarehouse()) + QStringLiteral(" and WarehouseTypeNo=2");
}

SuggestionTarget TfrmReportInventoryChangeAndAllocationSuggestion::target() const
{
    const metadata::TModuleClass *out = env().modules->GetModulePropertyByCode(ResultModuleCode);
    // The receiving side is the result module's primary sub-module.
    const metadata::TModuleClass *in = out ? env().modules->GetModuleProperty(out->PrimarySubModuleNo) : nullptr;
    const QString warehouseField = out ? out->WarehouseNoField : QString();
    // Rows are grouped by the result module's warehouse column, and that same head column takes
    // the searched warehouse. Each group's value goes into the sub-module's warehouse column. If
    // the module is unknown, the group column is empty, no row qualifies and the nothing-ticked
    // hint follows.
    return {ResultModuleCode, warehouseField, windowTitle(), QString::number(searchedWarehouse()), warehouseField,
            in ? in->WarehouseNoField : QString()};
}

} // namespace reports

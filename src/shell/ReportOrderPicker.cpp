#include "shell/ReportOrderPicker.h"

#include "forms/OrderNoPicker.h"
#include "reports/uBaseReport.h"
#include "shell/FormRegistry.h"
#include "sql/SQLText.h"

#include <QApplication>
#include <QPointer>

namespace shell {
namespace {

// The window of a finished choice: the caller reads the chosen row right after the choice, so the window
// lives until the next choice begins.
QPointer<reports::TfrmBaseReport> &FinishedPicker()
{
    static QPointer<reports::TfrmBaseReport> window;
    return window;
}

void PickInReport(const forms::FormEnvironment &, const forms::OrderNoPickRequest &request, forms::OrderNoPickResult &result)
{
    delete FinishedPicker().data();
    QWidget *form = CreateModuleForm(request.reportModuleCode);
    auto *report = qobject_cast<reports::TfrmBaseReport *>(form);
    if (!report) {
        delete form;   // the registry has said why when it made nothing
        return;
    }
    report->setParent(QApplication::activeWindow(), Qt::Dialog);
    report->CanSelect = true;
    report->FixedSQLCondition = sql::AddCondition(QStringLiteral("1=1"), request.condition);
    report->setWindowState(report->windowState() | Qt::WindowMaximized);
    report->exec();
    FinishedPicker() = report;
    result.IsSelected = report->IsSelected;
    result.SelectedOrderNo = report->SelectedOrderNo;
    result.dataSet = report->dtsDetail.get();
}

} // namespace

void InstallReportOrderPicker() { forms::SetReportPickerWindow(PickInReport); }

} // namespace shell

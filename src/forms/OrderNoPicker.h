#pragma once
// Choosing an order number from a report: the report window offers its selection mode by registering a
// ReportPickerWindow; the copying of the party columns into the caller's data set lives here.
#include <QString>
#include <functional>

namespace core {
class DataSet;
}

namespace forms {

struct FormEnvironment;

struct OrderNoPickRequest {
    QString reportModuleCode;   // the picker instance is named reportModuleCode + "_ForSelectingOrderNo"
    QString condition;          // the report's fixed condition
};

// What the report window reports: whether an order was chosen, its number, and the report's data set with
// its current record on the chosen line (owned by the window, alive until the call returns).
struct OrderNoPickResult {
    bool IsSelected = false;
    QString SelectedOrderNo;
    const core::DataSet *dataSet = nullptr;
};

using ReportPickerWindow = std::function<void(const FormEnvironment &, const OrderNoPickRequest &, OrderNoPickResult &)>;
// Installs the window behind SelectOrderNo (the report window does; tests stand in for the user with it).
void SetReportPickerWindow(ReportPickerWindow window);

// True when an order was chosen; with a module number and a data set, the module's supplier, warehouse and
// customer key columns and the columns looked up through them are copied from the report's row into it.
// Without a registered report window the user is told that the picker is not available yet.
bool SelectOrderNo(const FormEnvironment &env, const QString &reportModuleCode, int moduleNo, int tableNo,
                   core::DataSet *dataSet, const QString &condition, QString &orderNo);

} // namespace forms

#include "orders/PaymentOrders.h"

#include "core/DataSet.h"
#include "metadata/ModuleStores.h"
#include "orders/OrderLineEntry.h"
#include "orders/uBaseOrder.h"
#include "server/ModuleData.h"
#include "sql/ModuleQuery.h"

#include <QLineEdit>

#include <memory>

namespace orders {
namespace Internal {
namespace {

// Who and where the payment is for; the payment's own life (numbers, audit, sums) is its own.
const char *const SharedHeadColumns[] = {"CustomerNo", "CustomerCode", "CustomerName", "SupplierNo", "SupplierCode",
                                         "SupplierName", "WarehouseNo", "WarehouseName", "DepartmentNo", "DepartmentName",
                                         "EmployeeNo", "EmployeeName"};

} // namespace
} // namespace Internal

bool StartPaymentOf(TfrmBaseOrder &paymentForm, const QString &paidOrderNo)
{
    const metadata::TModuleClass *paid = paymentForm.MP ? paymentForm.env().modules->GetModuleProperty(paymentForm.MP->ParentModuleNo) : nullptr;
    if (!paid || !paymentForm.MP->CanAddMaster || paidOrderNo.toLongLong() <= 0)
        return false;
    core::DataSet paidHead;
    const sql::ModuleDataRequest request{.kind = sql::ModuleRequestKind::SqlData, .moduleNo = paid->ModuleNo, .tableNo = 1,
                                         .condition = sql::OrderMasterCondition(paidOrderNo)};
    if (!server::GetModuleData(paidHead, request) || paidHead.recordCount() == 0)
        return false;
    paidHead.first();
    paymentForm.NewOrder();
    if (paymentForm.editState() != OrderEditState::Insert)
        return false;
    core::DataSet &head = paymentForm.dtsMain;
    head.fieldByName(QStringLiteral("OrderNo")).setValue(core::Value(paidOrderNo.toLongLong()));
    for (const char *name : Internal::SharedHeadColumns) {
        const QString column = QString::fromLatin1(name);
        const core::Field *from = paidHead.findField(column);
        if (core::Field *to = head.findField(column); from && to && !from->isNull())
            to->setValue(from->value());
    }
    paymentForm.edtOrderNo->setText(paidOrderNo);
    paymentForm.refreshPaymentPanel();
    return true;
}

bool PayNow(TfrmBaseOrder &paidForm)
{
    const forms::FormEnvironment &env = paidForm.env();
    const metadata::TModuleClass *payment = env.modules->GetModuleProperty(paidForm.MP->PaymentModuleNo);
    if (!payment)
        return false;
    const QString orderNo = paidForm.KeyFieldValue;
    auto dialog = std::make_unique<TfrmBaseOrder>(env, payment->ModuleCode, &paidForm);
    dialog->setWindowFlags(Qt::Dialog);
    dialog->KeyFieldValue = orderNo;
    // Built before it shows: the new payment is started and in edit mode when the cashier sees it.
    dialog->InitForm();
    if (dialog->AutoEditAfterShow && !dialog->isEditing())
        dialog->btnEditClick();
    // The cashier types the amount handed over first, then the account's code.
    if (dialog->entryLine && dialog->entryLine->edtQuantity->isVisibleTo(dialog.get())) {
        dialog->entryLine->edtQuantity->setFocus();
        dialog->entryLine->edtQuantity->selectAll();
    }
    dialog->exec();
    const bool paidInFull = dialog->orderAudited() && dialog->KeyFieldValue == orderNo;
    if (paidForm.KeyFieldValue == orderNo)
        paidForm.OpenOrderNo(orderNo);
    return paidInFull;
}

bool GotoPaymentOrder(TfrmBaseOrder &paidForm)
{
    const forms::FormEnvironment &env = paidForm.env();
    const metadata::TModuleClass *payment = env.modules->GetModuleProperty(paidForm.MP->PaymentModuleNo);
    // Without the right the audit stays quiet: the user did not ask for the payment window.
    if (!payment || !env.openModule || paidForm.KeyFieldValue.isEmpty() || !env.allowsModule(payment->ModuleNo))
        return false;
    env.openModule(payment->ModuleCode, paidForm.KeyFieldValue);
    return true;
}

} // namespace orders

/*
 * Keeps a customer points exchange deposit order's deposit amount in step with its points. The
 * form observes its own main data set, and each change to the points field recomputes the deposit
 * from the server's exchange-rate parameter.
 */
#include "orders/uCustomerPointsExchangeDepositOrder.h"

#include "forms/MessageDialog.h"
#include "orders/PointsExchange.h"
#include "metadata/uModuleClass.h"
#include "server/RemoteCalls.h"

namespace orders {

TfrmCustomerPointsExchangeDepositOrder::TfrmCustomerPointsExchangeDepositOrder(const forms::FormEnvironment &env, const QString &formName,
                                                                               QWidget *parent)
    : TfrmBaseOrder(env, formName, parent)
{
    // Registered here and removed in the destructor, so no events reach the form after it is
    // destroyed.
    dtsMain.addObserver(this);
}

TfrmCustomerPointsExchangeDepositOrder::~TfrmCustomerPointsExchangeDepositOrder()
{
    dtsMain.removeObserver(this);
}

void TfrmCustomerPointsExchangeDepositOrder::dataSetEvent(core::DataSetEvent event, int, const core::Field *field)
{
    // m_filling is set while FillDepositAmount writes, so events raised by that write are ignored.
    if (event != core::DataSetEvent::FieldChanged || !field || !MP || m_filling ||
        field->name().compare(MP->CustomerConsumptionPointsField, Qt::CaseInsensitive) != 0)
        return;
    FillDepositAmount();
}

bool TfrmCustomerPointsExchangeDepositOrder::FillDepositAmount()
{
    core::Field *points = MP ? dtsMain.findField(MP->CustomerConsumptionPointsField) : nullptr;
    core::Field *deposit = MP ? dtsMain.findField(MP->CustomerDepositAmountField) : nullptr;
    if (!points || !deposit)
        return false;
    const std::optional<core::Currency> amount =
        orders::DepositForPoints(points->asFloat(), server::ServerGetSystemParameter(orders::PointsExchangeRateParameter));
    // With no amount, the deposit is left unchanged and false is returned.
    if (!amount) {
        // Asked once more: the rate may have been set meanwhile.
        forms::ShowHintMessage(orders::ZeroRateText(server::ServerGetSystemParameter(orders::PointsExchangeRateParameter)));
        return false;
    }
    m_filling = true;
    // A browsing data set is put into edit first so the deposit can be set; one already editing
    // stays as it is.
    if (dtsMain.state() == core::DataSetState::Browse)
        dtsMain.edit();
    deposit->setValue(core::Value(*amount));
    m_filling = false;
    return true;
}

} // namespace orders

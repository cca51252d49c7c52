#pragma once
// The document that exchanges a customer's points for deposit: typing the points fills the deposit at the
// account set's exchange rate; a rate of zero is told and the deposit is left alone.
#include "core/DataSet.h"
#include "orders/uBaseOrder.h"

namespace orders {

class TfrmCustomerPointsExchangeDepositOrder final : public TfrmBaseOrder, private core::DataSetObserver {
    Q_OBJECT
public:
    TfrmCustomerPointsExchangeDepositOrder(const forms::FormEnvironment &env, const QString &formName, QWidget *parent = nullptr);
    ~TfrmCustomerPointsExchangeDepositOrder() override;

    // The deposit of the head's points; false (told) when the rate is zero.
    bool FillDepositAmount();

private:
    void dataSetEvent(core::DataSetEvent event, int row, const core::Field *field) override;
    bool m_filling = false;
};

} // namespace orders

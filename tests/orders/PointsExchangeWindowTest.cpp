// The points-to-deposit document against a real server in-process with the demo account set: the points
// typed into its head fill the deposit at the account set's rate (100 points a unit in the demo).
#include "OrderWindowFixture.h"

#include "orders/uCustomerPointsExchangeDepositOrder.h"

namespace {

using namespace orderwindowtest;

TEST_F(OrderWindow, PointsTypedIntoTheHeadFillTheDepositAtTheAccountSetsRate)
{
    auto form = open<orders::TfrmCustomerPointsExchangeDepositOrder>(QStringLiteral("frmCustomerPointsExchangeDepositOrder"));
    form->btnAddClick();
    ASSERT_EQ(form->editState(), orders::OrderEditState::Insert);
    ASSERT_TRUE(form->MP);
    core::Field *points = form->dtsMain.findField(form->MP->CustomerConsumptionPointsField);
    core::Field *deposit = form->dtsMain.findField(form->MP->CustomerDepositAmountField);
    ASSERT_TRUE(points && deposit);
    points->setValue(core::Value(250.0));
    EXPECT_EQ(deposit->asCurrency(), core::Currency::fromDouble(2.5));
    points->setValue(core::Value(1.0));
    EXPECT_EQ(deposit->asCurrency(), core::Currency::fromDouble(0.01));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

} // namespace

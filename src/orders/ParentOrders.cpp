#include "orders/ParentOrders.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "forms/MessageDialog.h"
#include "metadata/uModuleClass.h"
#include "orders/OrderLineEntry.h"
#include "sql/SQLText.h"

namespace orders {

QString ParentUnfinishedLinesCondition(const metadata::TModuleClass &parentModule, const QString &parentOrderNo)
{
    return QStringLiteral("b.OrderNo=") + sql::QuotedSQLText(parentOrderNo) + QStringLiteral(" and IsNull(b.")
           + parentModule.DetailQuantityFinishFlagField + QStringLiteral(",0)=0");
}

bool PickParentOrder(const OrderLineContext &, OrderLineEntry &)
{
    forms::ShowHintMessage(QStringLiteral("Loading a parent order's lines is not available yet."));
    return false;
}

bool LoadParentOrderLines(const OrderLineContext &, OrderLineEntry &, const QString &)
{
    forms::ShowHintMessage(QStringLiteral("Loading a parent order's lines is not available yet."));
    return false;
}

QString CheckQuantitiesAgainstParent(const OrderLineContext &, qint64)
{
    return {};
}

bool CanAbandonRemainder(const OrderLineContext &)
{
    return false;
}

bool UpdateAbandonRemainder(const OrderLineContext &, qint64, bool)
{
    return false;
}

void OpenParentOrder(const OrderLineContext &)
{
}

} // namespace orders

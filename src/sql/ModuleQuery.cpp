/*
 * Builds the condition texts that forms put into a module data request, each a T-SQL fragment over
 * the aliases "a" and "b". An empty order number or key list gives a comparison that is always
 * false, so the query returns no rows but keeps its columns.
 */
#include "sql/ModuleQuery.h"

#include "sql/ListFunctions.h"
#include "sql/SQLText.h"

namespace sql {

QString OrderMasterCondition(const QString &orderNo)
{
    if (orderNo.isEmpty())
        return QStringLiteral("1=2");
    return QStringLiteral("a.OrderNo=") + QuotedSQLText(orderNo);
}

QString OrderDetailCondition(const metadata::TModuleClass &module, const QString &orderNo)
{
    if (orderNo.isEmpty())
        return QStringLiteral(" 1=2");
    bool isNumber = false;
    // The trimmed text decides the literal: " 12 " gives 12 unquoted, while "A-12" is passed to
    // QuotedSQLText whole.
    const qint64 number = orderNo.trimmed().toLongLong(&isNumber);
    const QString literal = isNumber ? QString::number(number) : QuotedSQLText(orderNo);
    // Detail rows link through OrderNo unless the module names another reference key column.
    const QString link = module.DetailTableRefKeyField.isEmpty() ? QStringLiteral("OrderNo") : module.DetailTableRefKeyField;
    return QStringLiteral("b.") + link + QLatin1Char('=') + literal;
}

QString BaseDataRowCondition(const metadata::TModuleClass &module, const QString &keyValues)
{
    if (keyValues.isEmpty())
        return QStringLiteral(" and 1=2");
    QString condition;
    QString columns = module.PrimaryKeyField;
    QString values = keyValues;
    // Consumes both comma lists in step, pairing columns with values by position. For example, key
    // "ShopNo,GoodsNo" with values "3,7" gives " and a.ShopNo='3' and a.GoodsNo='7'".
    while (!columns.isEmpty()) {
        const QString column = TakeFirstItem(columns);
        condition += QStringLiteral(" and a.") + column + QLatin1Char('=') + QuotedSQLText(TakeFirstItem(values));
    }
    return condition;
}

QString EmptyBaseDataListCondition()
{
    return QStringLiteral("0=1");
}

QString EmployeeOperationRightCondition(int employeeNo, int moduleNo)
{
    return QStringLiteral("a.EmployeeNo=%1 and a.ModuleNo=%2").arg(employeeNo).arg(moduleNo);
}

QString ReportRunCondition(const QString &fixedCondition, const QString &searchCondition, const QString &extraCondition)
{
    return AddCondition(AddCondition(fixedCondition, searchCondition), extraCondition);
}

} // namespace sql

// The special report compositions: unfinished-parent pickers, unpaid orders, historical inventory,
// quantity differences, warehouse profit and inventory with a zero-quantity filter; and the inventory
// movement selects they are made of.
#include "core/FieldText.h"
#include "sql/ListFunctions.h"
#include "sql/ReportColumns.h"
#include "sql/ReportQuery.h"
#include "sql/SQLText.h"

namespace sql {
namespace {

using metadata::ModuleStores;
using metadata::TModuleClass;
using metadata::TModuleFieldClass;

const QString NL = LineBreak;

QString Column(const QString &alias, const QString &column)
{
    // An empty column name gives null, so a module without that column still yields the select
    // column.
    return column.isEmpty() ? QStringLiteral("null") : alias + QLatin1Char('.') + column;
}

// Every field of a table whose key column is `key`, in store order.
std::vector<const TModuleFieldClass *> FieldsKeyedBy(const ModuleStores &stores, int moduleNo, int tableNo, const QString &key)
{
    std::vector<const TModuleFieldClass *> fields;
    // An empty key matches nothing, rather than every field whose KeyFieldName is empty.
    if (key.isEmpty())
        return fields;
    for (const TModuleFieldClass *field : stores.TableFields(moduleNo, tableNo))
        if (field->KeyFieldName.compare(key, Qt::CaseInsensitive) == 0)
            fields.push_back(field);
    return fields;
}

// ---- unpaid orders

// The audited document amount of a module, less that of its return module. Both are read on the module's
// own row (alias): the sums of child documents are columns of the parent's table.
QString AmountExpression(const ModuleStores &stores, const TModuleClass &module, const QString &alias, bool withReturn = true)
{
    // With an audit flag column F, a sum column S and alias a, the result is "(case when a.F=1
    // then (a.S) else 0 end)". A return module that has its own sum column appends "-" and its own
    // case, read on the same alias.
    QString expression;
    if (!module.SumAmountField.isEmpty())
        expression = QStringLiteral("(case when ") + alias + QLatin1Char('.') + module.AuditFlagField + QStringLiteral("=1 then")
            + QStringLiteral(" (") + alias + QLatin1Char('.') + module.SumAmountField + QStringLiteral(") else 0 end)");
    // The recursive call passes withReturn false, so it goes one level deep only: the return
    // module's own return is never subtracted.
    if (const TModuleClass *returns = withReturn ? stores.GetModuleProperty(module.ReturnModuleNo) : nullptr)
        if (!returns->SumAmountField.isEmpty())
            expression += QLatin1Char('-') + AmountExpression(stores, *returns, alias, false);
    // With no amount column at all the result is the literal 0, so the surrounding SQL still has
    // an operand.
    return expression.isEmpty() ? QStringLiteral("0") : expression;
}

// The audited payments against a module's documents, less those of its return module.
QString PaidExpression(const ModuleStores &stores, const TModuleClass &module, const QString &alias, bool withReturn = true)
{
    QString expression;
    // The payment module's audit flag and paid-sum columns are read on the order's own row; IsNull
    // counts a missing sum as 0.
    if (const TModuleClass *payment = stores.GetModuleProperty(module.PaymentModuleNo)) {
        expression = QStringLiteral("(case when ") + alias + QLatin1Char('.') + payment->AuditFlagField + QStringLiteral("=1 then")
            + QStringLiteral(" (") + QStringLiteral("IsNull(") + alias + QLatin1Char('.') + payment->SumAccountPaymentAmountField
            + QStringLiteral(",0)");
        // The deposit column is added in only when the payment module has one.
        if (!payment->CustomerDepositAmountField.isEmpty())
            expression += QStringLiteral("+IsNull(") + alias + QLatin1Char('.') + payment->CustomerDepositAmountField + QStringLiteral(",0)");
        expression += QStringLiteral(") else 0 end)");
    }
    // The return is subtracted one level deep, as in AmountExpression, but only when the return
    // module has a payment module.
    if (const TModuleClass *returns = withReturn ? stores.GetModuleProperty(module.ReturnModuleNo) : nullptr)
        if (returns->PaymentModuleNo > 0)
            expression += QLatin1Char('-') + PaidExpression(stores, *returns, alias, false);
    return expression.isEmpty() ? QStringLiteral("0") : expression;
}

// ---- quantity differences

// " join (select the follow-up module's quantities per plan order and item) x on ..." for one follow-up module.
QString FollowUpQuantitySelect(const ModuleStores &stores, const TModuleClass &followUp, const QString &alias)
{
    // Walks up from the follow-up module while the parent itself has a parent, left-joining each
    // ancestor as p1, p2 and so on. If the follow-up sits directly under the plan, the depth is 0
    // and its own reference column is the plan order number. With one module in between, that
    // module is joined as p1 and its reference column is used.
    const QString itemKeys = stores.GetItemKeyFields(followUp.ModuleNo);
    QString chain = followUp.TableName + QStringLiteral(" p0");
    const TModuleClass *child = &followUp;
    int depth = 0;
    for (;;) {
        const TModuleClass *parent = stores.GetModuleProperty(child->ParentModuleNo);
        if (parent == nullptr || stores.GetModuleProperty(parent->ParentModuleNo) == nullptr)
            break;
        ++depth;
        const QString previous = QStringLiteral("p") + QString::number(depth - 1);
        // The >0 test keeps rows with a zero or negative reference from joining any parent.
        const QString ref = child->FieldRefToParentOrderNo;
        chain += NL + QStringLiteral(" \tleft join ") + parent->TableName + QStringLiteral(" p") + QString::number(depth)
            + QStringLiteral(" on ") + previous + QLatin1Char('.') + ref + QStringLiteral(">0 and ") + previous + QLatin1Char('.')
            + ref + QStringLiteral("=p") + QString::number(depth) + QStringLiteral(".OrderNo");
        child = parent;
    }
    chain += NL + QStringLiteral(" \tleft join ") + followUp.DetailTableName + QStringLiteral(" b on p0.OrderNo=b.OrderNo") + NL;

    const QString planOrder = QStringLiteral("p") + QString::number(depth) + QLatin1Char('.') + child->FieldRefToParentOrderNo;
    const QString items = QualifiedColumnList(QStringLiteral("b"), itemKeys);
    const TModuleFieldClass *quantity = stores.GetModuleFieldRecord(followUp.ModuleNo, 2, followUp.QuantityField);
    // The summed quantity is cast to the detail quantity field's type, or to numeric(18, 3) when
    // the field or its type is missing.
    const QString dataType = quantity != nullptr && !quantity->FieldDataTypeCode.isEmpty() ? quantity->FieldDataTypeCode
                                                                                           : QStringLiteral("numeric(18, 3)");
    // Rows are grouped by plan order and item keys; rows without a positive plan order are
    // dropped.
    const QString select = NL + QStringLiteral("  select ") + planOrder + QStringLiteral(" as OrderNo,") + items + NL
        + QStringLiteral("   ,cast(sum(b.") + followUp.QuantityField + QStringLiteral(") as ") + dataType + QStringLiteral(") as Quantity")
        + NL + QStringLiteral("  from ") + chain + NL + QStringLiteral("  where ") + planOrder + QStringLiteral(">0 ") + NL
        + QStringLiteral("  group by ") + planOrder + QLatin1Char(',') + items + NL;
    // The caller puts "left" in front, making this a left join on the plan order and on the plan
    // detail's (b) item keys.
    return QStringLiteral(" join (") + select + QStringLiteral(" ) ") + alias + QStringLiteral(" on a.OrderNo=") + alias
        + QStringLiteral(".OrderNo") + NL + QStringLiteral("   and ") + JoinOnColumns(QStringLiteral("b"), alias, itemKeys) + NL;
}

// Whether every module of a follow-up chain can be composed (quantity, item keys, parent links).
bool CanFollowUp(const ModuleStores &stores, const TModuleClass &module)
{
    // Each check covers a piece that FollowUpQuantitySelect writes into its SQL: the quantity, the
    // detail table, the parent reference and the item keys.
    return !module.QuantityField.isEmpty() && !module.DetailTableName.isEmpty() && !module.FieldRefToParentOrderNo.isEmpty()
        && !stores.GetItemKeyFields(module.ModuleNo).isEmpty();
}

// cast((case when X=0 then null else X end) as type), X = second - first: a zero difference shows empty.
QString DifferenceExpression(const QString &first, const QString &second, const QString &dataType)
{
    // Second 5 and first 5 give null; second 3 and first 5 give -2; a missing side counts as 0.
    const QString x = QStringLiteral("IsNull(") + second + QStringLiteral(",0)-IsNull(") + first + QStringLiteral(",0)");
    return QStringLiteral("cast(") + QStringLiteral("(case when ") + x + QStringLiteral("=0 then null else ") + x
        + QStringLiteral(" end)") + QStringLiteral(" as ") + dataType + QLatin1Char(')');
}

QString MultiLevelCaption(const TModuleClass &module, const QString &caption)
{
    // For example, module Plan and caption Quantity give "Plan|Quantity".
    return module.ModuleName + QLatin1Char('|') + caption;
}

} // namespace

QString InventoryMovementSelect(const ModuleStores &, const TModuleClass &module, bool auditedOnly, const QStringList &parties)
{
    // Goods modules name the warehouse column WarehouseNo and add the goods item columns; other
    // modules use MaterialWarehouseNo and MaterialNo.
    const bool goods = module.ModuleUseTypeCode == QLatin1String("Goods");
    // A negative UpdateInventoryFlag puts "-" before the quantity and the amount, so outgoing
    // documents count negative; zero and positive flags keep "+".
    const QString sign = module.UpdateInventoryFlag < 0 ? QStringLiteral("-") : QStringLiteral("+");
    QStringList columns{
        QString::number(module.ModuleNo) + QStringLiteral(" as ModuleNo"),
        QStringLiteral("a.OrderNo as OrderNo"),
        QStringLiteral("a.OrderDate as OrderDate"),
        Column(QStringLiteral("a"), module.WarehouseNoField) + (goods ? QStringLiteral(" as WarehouseNo") : QStringLiteral(" as MaterialWarehouseNo")),
    };
    // Party names that PartyColumnExpression does not know are left out without notice.
    for (const QString &party : parties)
        if (const auto expression = PartyColumnExpression(module, QStringLiteral("a"), party))
            columns.append(*expression + QStringLiteral(" as ") + party);
    // Bookkeeping columns the module lacks become null through Column, so modules of one kind with
    // the same parties give the same column list.
    const std::pair<QString, const char *> bookkeeping[] = {
        {module.DepartmentNoField, "DepartmentNo"}, {module.EmployeeNoField, "EmployeeNo"}, {module.AuditFlagField, "AuditFlag"},
        {module.AuditDateField, "AuditDate"}, {module.RemarkField, "Remark"}};
    for (const auto &[column, name] : bookkeeping)
        columns.append(Column(QStringLiteral("a"), column) + QStringLiteral(" as ") + QLatin1String(name));
    const QStringList items = goods ? QStringList{QStringLiteral("GoodsNo"), QStringLiteral("ColorNo"), QStringLiteral("SizeNo"),
                                                  QStringLiteral("UniqueCode"), QStringLiteral("ProductionDate")}
                                    : QStringList{QStringLiteral("MaterialNo")};
    for (const QString &item : items)
        columns.append(QStringLiteral("b.") + item + QStringLiteral(" as ") + item);
    columns.append(sign + QStringLiteral("b.") + module.QuantityField + QStringLiteral(" as Quantity"));
    // Modules without a price column get a typed null price and amount; the amount also needs an
    // amount column.
    const QString noMoney = QStringLiteral("cast(null as numeric(18, 2))");
    const bool priced = !module.PriceField.isEmpty();
    columns.append((priced ? QStringLiteral("b.") + module.PriceField : noMoney) + QStringLiteral(" as Price"));
    columns.append((priced && !module.AmountField.isEmpty() ? sign + QStringLiteral("b.") + module.AmountField : noMoney)
                   + QStringLiteral(" as Amount"));
    // The flag is kept as a column; ComposeWarehouseProfitReport multiplies quantity and amount by
    // it.
    columns.append(QString::number(module.UpdateInventoryFlag) + QStringLiteral(" as UpdateInventoryFlag"));

    QString select = QStringLiteral("select ") + columns.join(QLatin1Char(',')) + NL + QStringLiteral(" from ") + module.TableName
        + QStringLiteral(" a") + NL + QStringLiteral(" inner join ") + module.DetailTableName + QStringLiteral(" b on a.OrderNo=b.OrderNo") + NL;
    if (auditedOnly)
        select += QStringLiteral(" where a.") + module.AuditFlagField + QStringLiteral("=1") + NL;
    return select;
}

QString GoodsInventoryMovementUnion(const ModuleStores &stores, int direction)
{
    QList<int> taken;
    QStringList selects;
    // Modules are scanned in store order, so a return counts only when its parent module came
    // earlier and was taken.
    for (int i = 0; i < stores.ModuleCount(); ++i) {
        const TModuleClass &module = *stores.ModuleAt(i);
        const int flag = module.UpdateInventoryFlag;
        if (flag == 0 || module.ModuleUseTypeCode != QLatin1String("Goods") || module.WarehouseNoField.isEmpty()
            || module.QuantityField.isEmpty() || module.DetailTableName.isEmpty())
            continue;
        // With direction -1, a module with flag -1 is taken. A module with flag 1 is taken only as
        // a return (flag equals -direction) of a parent already taken. Direction 0 takes every
        // qualifying module.
        const bool sameDirection = direction == 0 || (flag > 0) == (direction > 0);
        const bool returnOfTaken = direction != 0 && flag == -direction && taken.contains(module.ParentModuleNo);
        if (!sameDirection && !returnOfTaken)
            continue;
        // A taken module is recorded so that later returns of it can be taken too.
        taken.append(module.ModuleNo);
        selects.append(InventoryMovementSelect(stores, module, true, {}));
    }
    // union all keeps duplicate rows; with no qualifying module the result is an empty string.
    return selects.join(NL + QStringLiteral(" union all ") + NL);
}

bool ComposeUnfinishedParentPicker(ModuleStores &stores, const TModuleClass &child)
{
    const TModuleClass *parent = stores.GetModuleProperty(child.ParentModuleNo);
    const TModuleClass *picker = stores.GetModuleProperty(child.UnfinishedParentReportModuleNo);
    if (parent == nullptr || picker == nullptr)
        return false;
    ModuleReportOptions options;
    // Detail columns are needed because the condition below reads alias b.
    options.withDetail = true;
    // ComposeModuleReport returns false when the picker already has a stored table-1 record, so a
    // stored picker keeps its own condition.
    if (!ComposeModuleReport(stores, *parent, *picker, options))
        return false;
    // The record is the one ComposeModuleReport has just made. Rows must be audited, not
    // abandoned, and have unfinished detail; IsNull counts a null flag as 0.
    stores.GetModuleSQLRecord(picker->ModuleNo, 1)->SQLCondition = QStringLiteral("a.") + parent->AuditFlagField
        + QStringLiteral("=1 and IsNull(a.") + parent->QuantityAbandonFinishFlagField + QStringLiteral(",0)=0")
        + QStringLiteral(" and IsNull(b.") + parent->DetailQuantityFinishFlagField + QStringLiteral(",0)=0");
    return true;
}

bool ComposeUnpaidOrderReport(ModuleStores &stores, const QString &paymentModuleCode, const QString &reportCode)
{
    // The payment module's parent is the order module whose unpaid amounts are reported.
    const TModuleClass *payment = stores.GetModulePropertyByCode(paymentModuleCode);
    const TModuleClass *report = stores.GetModulePropertyByCode(reportCode);
    const TModuleClass *parent = payment != nullptr ? stores.GetModuleProperty(payment->ParentModuleNo) : nullptr;
    // A report that already has a stored table-1 record is left as it is.
    if (parent == nullptr || report == nullptr || stores.GetModuleSQLRecord(report->ModuleNo, 1) != nullptr)
        return false;
    // The payment amount field gives the data type of every money column below.
    const TModuleFieldClass *paymentAmount = FieldOfEitherTable(stores, payment->ModuleNo, payment->AccountPaymentAmountField);
    if (paymentAmount == nullptr)
        return false;

    const QString amount = AmountExpression(stores, *parent, QStringLiteral("a"));
    const QString paid = PaidExpression(stores, *parent, QStringLiteral("a"));
    // planned stays 0 unless the order module has a grandparent with a payment module.
    QString planned = QStringLiteral("0");
    metadata::TModuleSQLClass *sql = stores.AddModuleSQLRecord(report->ModuleNo, 1);
    sql->TableName = parent->TableName + QStringLiteral(" a") + NL;
    const TModuleClass *grandParent = stores.GetModuleProperty(parent->ParentModuleNo);
    const QString ref = parent->FieldRefToParentOrderNo;
    // Orders are grouped by their grandparent order, and IsNull falls back to the order's own
    // number. Groups are kept only when the summed amount differs from the planned payment plus
    // the summed payments. For example, amounts 100 and 50, planned 30 and paid 100 give 150
    // against 130, so the group is kept. The inner join limits the rows to these groups.
    if (!ref.isEmpty() && grandParent != nullptr) {
        const QString key = QStringLiteral("IsNull(a.") + ref + QStringLiteral(",a.OrderNo)");
        if (const TModuleClass *plannedPayment = stores.GetModuleProperty(grandParent->PaymentModuleNo))
            planned += QStringLiteral("+(case when b.") + plannedPayment->AuditFlagField + QStringLiteral("=1")
                + QStringLiteral(" then IsNull(b.") + plannedPayment->SumAccountPaymentAmountField + QStringLiteral(",0) else 0 end)");
        // The same grandparent join, as b, is used inside the sub-select and on the outer query,
        // where planned also reads b.
        const QString grandParentJoin = QStringLiteral(" left join ") + grandParent->TableName + QStringLiteral(" b on a.") + ref
            + QStringLiteral("=b.OrderNo") + NL;
        sql->TableName += QStringLiteral(" inner join (") + NL + QStringLiteral("  select ") + key + QStringLiteral(" as OrderNo") + NL
            + QStringLiteral("  from ") + parent->TableName + QStringLiteral(" a") + NL + grandParentJoin
            + QStringLiteral("  where a.") + parent->AuditFlagField + QStringLiteral("=1") + NL + QStringLiteral("  group by ") + key + NL
            + QStringLiteral("  having IsNull(sum(") + amount + QStringLiteral("),0)<>IsNull(min(") + planned + QStringLiteral("),0)")
            + QStringLiteral("  +IsNull(sum(") + paid + QStringLiteral("),0)") + NL + QStringLiteral(" ) c on ") + key
            + QStringLiteral("= c.OrderNo") + NL + grandParentJoin;
    }
    // Only audited orders are listed, whether or not the grouping join was added.
    sql->SQLCondition = QStringLiteral("a.") + parent->AuditFlagField + QStringLiteral("=1");

    ReportColumnWriter writer(stores, report->ModuleNo);
    auto useType = [&stores](const char *code) { return stores.FieldUseTypes.number(QLatin1String(code)); };
    // Template columns come from the payment module. ParentOrderNo takes the order module's name
    // as its caption, and neither order-number column is grouped by.
    if (TModuleFieldClass *column = writer.AddTemplateColumn(QStringLiteral("ParentOrderNo"), payment->ModuleNo, false)) {
        column->FieldCaption = parent->ModuleName;
        column->FieldUseTypeNo = useType("ParentOrderNo");
        column->GroupByFlag = false;
    }
    writer.AddTemplateColumn(QStringLiteral("OrderDate"), payment->ModuleNo, false);
    if (TModuleFieldClass *column = writer.AddTemplateColumn(QStringLiteral("OrderNo"), payment->ModuleNo, false)) {
        column->FieldCaption = payment->ModuleName;
        column->GroupByFlag = false;
    }
    // Party key fields of both payment tables are added in supplier, warehouse, customer order,
    // each name only once.
    for (const QString &key : {payment->SupplierNoField, payment->WarehouseNoField, payment->CustomerNoField})
        for (int tableNo : {1, 2})
            for (const TModuleFieldClass *field : FieldsKeyedBy(stores, payment->ModuleNo, tableNo, key))
                if (!writer.HasColumn(field->FieldName))
                    writer.AddReportColumn(*payment, *field, TableAlias(tableNo), false);
    if (const TModuleFieldClass *audit = FieldOfEitherTable(stores, payment->ModuleNo, payment->AuditFlagField))
        if (!writer.HasColumn(audit->FieldName))
            writer.AddReportColumn(*payment, *audit, TableAlias(audit->TableNo), false);

    // Each pair is the template column name and the field use type code it gets.
    const std::pair<const char *, const char *> money[] = {{"SumAmount", "Amount"}, {"PlanPaidAmount", "ParentOrderFinishAmount"},
        {"PaidAmount", "AccountPaymentAmount"}, {"UnPaidAmount", "UnFinishAmount"}};
    // Unpaid is amount minus planned minus paid, each in parentheses so compound expressions
    // subtract whole; 150, 30 and 100 give 20.
    const QString expressions[] = {amount, planned, paid,
        QLatin1Char('(') + amount + QStringLiteral(")-(") + planned + QStringLiteral(")-(") + paid + QLatin1Char(')')};
    for (int i = 0; i < 4; ++i) {
        TModuleFieldClass *column = writer.AddTemplateColumn(QLatin1String(money[i].first), payment->ModuleNo, false);
        if (column == nullptr)
            continue;
        // The unpaid amount keeps a stored expression; it is computed only when the template gives none.
        if (i < 3 || column->OriFieldName.isEmpty())
            column->OriFieldName = expressions[i];
        column->FieldUseTypeNo = useType(money[i].second);
        column->FieldDataTypeCode = paymentAmount->FieldDataTypeCode;
    }
    return true;
}

bool ComposeHistoricalInventoryReport(ModuleStores &stores)
{
    // Unlike the other compositions, this one needs the report's stored record and only fills its
    // null-reference statement.
    const TModuleClass *report = stores.GetModulePropertyByCode(QStringLiteral("frmReportHistoricalInventory"));
    const TModuleClass *sku = stores.GetModulePropertyByCode(QStringLiteral("frmGoodsSKU"));
    metadata::TModuleSQLClass *sql = report != nullptr ? stores.GetModuleSQLRecord(report->ModuleNo, 1) : nullptr;
    if (sql == nullptr || sku == nullptr || sku->PrimaryKeyField.isEmpty())
        return false;
    // The SKU's name column; an SKU module without one is named by its code.
    const QString name = sku->PrimaryNameField.isEmpty() ? sku->PrimaryCodeField : sku->PrimaryNameField;
    if (name.isEmpty())
        return false;
    const QString keys = sku->PrimaryKeyField;
    // Grouping is by warehouse, the SKU key columns and the SKU name; keys "GoodsNo,ColorNo" give
    // "a.WarehouseNo,a.GoodsNo,a.ColorNo,u.<name>".
    const QString groups = QStringLiteral("a.WarehouseNo,") + QualifiedColumnList(QStringLiteral("a"), keys) + QStringLiteral(",u.") + name;
    // Sums the signed, audited movements of every goods module in both directions per group. The
    // where clause is kept as the literal %s. The join on 0=1 never matches, so every tt column
    // comes out null.
    sql->NullRefFieldSQLStatement = QStringLiteral("select a.*,tt.nvarchar3072 as ColorName,tt.nvarchar3072 as GoodsCode,") + NL
        + QStringLiteral(" tt.nvarchar3072 as GoodsName,tt.nvarchar3072 as SizeName,tt.nvarchar3072 as WarehouseName") + NL
        + QStringLiteral(" from (") + NL + QStringLiteral("  select ") + groups + QLatin1Char(',') + NL
        + QStringLiteral("  cast(sum(a.Quantity) as numeric(18, 3)) as Quantity, ") + NL
        + QStringLiteral("  cast(sum(a.Amount) as numeric(18, 2)) as Amount") + NL + QStringLiteral("  from (") + NL
        + GoodsInventoryMovementUnion(stores, 0) + QStringLiteral(") a") + NL + QStringLiteral("   left join ") + sku->TableName
        + QStringLiteral(" u on ") + JoinOnColumns(QStringLiteral("a"), QStringLiteral("u"), keys) + NL + QStringLiteral("  where %s")
        + NL + QStringLiteral(" \tgroup by ") + groups + NL + QStringLiteral(" ) a") + NL + QStringLiteral(" left join TempTable tt on 0=1");
    return true;
}

bool ComposeQuantityDifferenceReport(ModuleStores &stores, const QString &planCode, const QString &firstCode,
                                     const QString &secondCode, const QString &reportCode)
{
    const TModuleClass *plan = stores.GetModulePropertyByCode(planCode);
    const TModuleClass *first = stores.GetModulePropertyByCode(firstCode);
    const TModuleClass *second = stores.GetModulePropertyByCode(secondCode);
    const TModuleClass *report = stores.GetModulePropertyByCode(reportCode);
    if (plan == nullptr || first == nullptr || second == nullptr || report == nullptr
        || stores.GetModuleSQLRecord(report->ModuleNo, 1) != nullptr || plan->QuantityField.isEmpty()
        || !CanFollowUp(stores, *first) || !CanFollowUp(stores, *second))
        return false;

    metadata::TModuleSQLClass *sql = stores.AddModuleSQLRecord(report->ModuleNo, 1);
    // The plan header is a and its detail is b; the two follow-up quantity sub-selects are c and
    // d.
    sql->TableName = plan->TableName + QStringLiteral(" a") + NL + QStringLiteral(" inner join ") + plan->DetailTableName
        + QStringLiteral(" b on a.OrderNo= b.OrderNo") + NL + QStringLiteral(" left ")
        + FollowUpQuantitySelect(stores, *first, QStringLiteral("c")) + NL + QStringLiteral(" left ")
        + FollowUpQuantitySelect(stores, *second, QStringLiteral("d")) + NL;
    const QString planQuantity = QStringLiteral("b.") + plan->QuantityField;
    // Only plan lines where either follow-up quantity differs from the plan quantity are kept,
    // with nulls counted as 0.
    sql->SQLCondition = QStringLiteral("(IsNull(") + planQuantity + QStringLiteral(",0)<>IsNull(c.Quantity,0)") + QStringLiteral(" or IsNull(")
        + planQuantity + QStringLiteral(",0)<>IsNull(d.Quantity,0))");

    ReportColumnWriter writer(stores, report->ModuleNo);
    // Skips a name already present (the rename when given), captions the column with the module
    // name, and clears the use type of columns from modules other than the plan.
    auto add = [&](const TModuleClass &module, const TModuleFieldClass &field, const QString &alias, const QString &rename = {}) {
        if (writer.HasColumn(rename.isEmpty() ? field.FieldName : rename))
            return static_cast<TModuleFieldClass *>(nullptr);
        TModuleFieldClass *column = writer.AddReportColumn(module, field, alias, false, rename);
        if (column != nullptr) {
            column->FieldCaption = MultiLevelCaption(module, field.FieldCaption);
            if (module.ModuleNo != plan->ModuleNo)
                column->FieldUseTypeNo = 0;
        }
        return column;
    };
    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    for (const QString &name : {QStringLiteral("OrderDate"), QStringLiteral("OrderNo")})
        if (const TModuleFieldClass *field = stores.GetModuleFieldRecord(plan->ModuleNo, 1, name))
            add(*plan, *field, a);
    for (const QString &key : {plan->SupplierNoField, plan->CustomerNoField, plan->WarehouseNoField})
        for (const TModuleFieldClass *field : FieldsKeyedBy(stores, plan->ModuleNo, 1, key))
            add(*plan, *field, a);
    if (const TModuleFieldClass *audit = stores.GetModuleFieldRecord(plan->ModuleNo, 1, plan->AuditFlagField))
        add(*plan, *audit, a);
    QString itemKeys = stores.GetItemKeyFields(plan->ModuleNo);
    // The loop consumes itemKeys and adds the detail fields keyed by each item key, in key order.
    while (!itemKeys.isEmpty())
        for (const TModuleFieldClass *field : FieldsKeyedBy(stores, plan->ModuleNo, 2, TakeFirstItem(itemKeys)))
            add(*plan, *field, b);
    const TModuleFieldClass *planField = stores.GetModuleFieldRecord(plan->ModuleNo, 2, plan->QuantityField);
    if (planField != nullptr)
        add(*plan, *planField, b);
    const QString dataType = planField != nullptr && !planField->FieldDataTypeCode.isEmpty() ? planField->FieldDataTypeCode
                                                                                             : QStringLiteral("numeric(18, 3)");

    // Each follow-up quantity comes from its sub-select's "Quantity", under a name of its own.
    QString previous = planQuantity;
    const std::tuple<const TModuleClass *, QString, const char *, const char *> followUps[] = {
        {first, QStringLiteral("c"), "QuantityDifference1", "差异数1"}, {second, QStringLiteral("d"), "QuantityDifference2", "差异数2"}};
    for (const auto &[module, alias, differenceName, differenceCaption] : followUps) {
        const QString current = alias + QStringLiteral(".Quantity");
        if (const TModuleFieldClass *field = stores.GetModuleFieldRecord(module->ModuleNo, 2, module->QuantityField))
            if (TModuleFieldClass *column = add(*module, *field, alias, module->TableName + module->QuantityField))
                column->OriFieldName = QStringLiteral("Quantity");
        if (TModuleFieldClass *difference = writer.AddTemplateColumn(QLatin1String(differenceName), module->ModuleNo, false)) {
            difference->FieldCaption = MultiLevelCaption(*module, QString::fromUtf8(differenceCaption));
            difference->OriFieldName = DifferenceExpression(previous, current, dataType);
            difference->FieldDataTypeCode = dataType;
            // The alias is cleared because the difference expression already qualifies its
            // columns.
            difference->KeyFieldNameTableAlias.clear();
            difference->ReadOnlyFlag = true;
            difference->FieldUseTypeNo = 0;
        }
        previous = current;
    }
    return true;
}

bool ComposeWarehouseProfitReport(ModuleStores &stores)
{
    const TModuleClass *report = stores.GetModulePropertyByCode(QStringLiteral("frmReportWarehouseProfit"));
    metadata::TModuleSQLClass *sql = report != nullptr ? stores.GetModuleSQLRecord(report->ModuleNo, 1) : nullptr;
    if (sql == nullptr)
        return false;
    // Style 120 cut to seven characters gives the year and month as yyyy-mm.
    const QString month = QStringLiteral("convert(char(7),OrderDate,120)");
    const QString groupBy = QStringLiteral(" group by ") + month + QStringLiteral(", WarehouseNo, GoodsNo, ColorNo, SizeNo") + NL;
    // Outgoing movements (direction -1) per month, warehouse and SKU are left-joined to incoming
    // ones (direction 1). Profit is outgoing amount minus incoming amount, with null counted as 0.
    // The quarter is the "yyyy-" prefix plus (month+2)/3, so month 5 gives quarter 2.
    sql->TableName = QStringLiteral("(") + NL + QStringLiteral(" select Left(a.OrderMonth, 4) as OrderYear,") + NL
        + QStringLiteral(" Left(a.OrderMonth, 5)+cast((cast(Right(a.OrderMonth, 2) as int) + 2) / 3 as varchar) as OrderQuarter,") + NL
        + QStringLiteral(" a.*, b.ToQuantity, b.ToAmount, IsNull(a.OffAmount,0)- IsNull(b.ToAmount,0) as ProfitAmount") + NL
        + QStringLiteral(" from (") + NL + QStringLiteral(" select ") + month + QStringLiteral(" OrderMonth,") + NL
        + QStringLiteral(" WarehouseNo,GoodsNo, ColorNo, SizeNo,") + NL
        + QStringLiteral(" cast(sum(UpdateInventoryFlag*Quantity) as numeric(18, 3)) as OffQuantity,") + NL
        + QStringLiteral(" cast(sum(UpdateInventoryFlag*Amount) as numeric(18, 3)) as OffAmount") + NL + QStringLiteral(" from (")
        + GoodsInventoryMovementUnion(stores, -1) + QStringLiteral(") a") + NL + groupBy + QStringLiteral(" ) a") + NL
        + QStringLiteral(" left join (") + NL + QStringLiteral(" select ") + month
        + QStringLiteral(" as OrderMonth,WarehouseNo,GoodsNo, ColorNo, SizeNo,") + NL
        + QStringLiteral(" cast(sum(UpdateInventoryFlag*Quantity) as numeric(18, 3)) as ToQuantity,") + NL
        + QStringLiteral(" cast(sum(UpdateInventoryFlag*Amount) as numeric(18, 3)) as ToAmount") + NL + QStringLiteral(" from (")
        + GoodsInventoryMovementUnion(stores, 1) + QStringLiteral(") a") + NL + groupBy
        + QStringLiteral(" ) b on a.OrderMonth=b.OrderMonth and a.WarehouseNo=b.WarehouseNo and a.GoodsNo=b.GoodsNo") + NL
        + QStringLiteral("  and a.ColorNo=b.ColorNo and a.SizeNo=b.SizeNo") + NL + QStringLiteral(" ) a");
    return true;
}

bool ComposeZeroQuantityInventoryReport(ModuleStores &stores, const QString &inventoryCode, const QString &reportCode)
{
    const TModuleClass *inventory = stores.GetModulePropertyByCode(inventoryCode);
    const TModuleClass *report = stores.GetModulePropertyByCode(reportCode);
    if (inventory == nullptr || report == nullptr || stores.GetModuleSQLRecord(report->ModuleNo, 1) != nullptr)
        return false;
    metadata::TModuleSQLClass *sql = stores.AddModuleSQLRecord(report->ModuleNo, 1);
    // Each inventory row joins the q rows whose CheckedFlag is 0 when its quantity is zero or
    // null, and 1 otherwise.
    sql->TableName = inventory->TableName + QStringLiteral(" a") + QStringLiteral(" left join TempTableCheckBox ") + QStringLiteral("q")
        + QStringLiteral(" on (case when IsNull(a.") + inventory->InventoryQuantityField + QStringLiteral(",0)=0 then 0 else 1 end)=")
        + QLatin1Char(' ') + QStringLiteral("q") + QLatin1Char('.') + QStringLiteral("CheckedFlag");

    ReportColumnWriter writer(stores, report->ModuleNo);
    // Every master-table field except the primary key columns is copied read-only, with alias a.
    for (const TModuleFieldClass *field : stores.TableFields(inventory->ModuleNo, 1)) {
        if (ListContains(inventory->PrimaryKeyField, field->FieldName))
            continue;
        TModuleFieldClass column = *field;
        column.ReadOnlyFlag = true;
        column.KeyFieldNameTableAlias = QStringLiteral("a");
        writer.AddColumn(column);
    }
    // The flag column is a searchable combo box compared with =, reading q.CheckedFlag; searching
    // 0 picks zero-quantity rows through the join.
    TModuleFieldClass zero;
    zero.FieldName = QStringLiteral("ZeroQuantityFlag");
    zero.FieldCaption = QStringLiteral("零数量标志");
    zero.FieldDataTypeCode = core::DataTypeCodes::Integer;
    zero.SearchFlag = true;
    zero.ReadOnlyFlag = true;
    zero.ControlTypeNo = stores.GetControlTypeNo(QStringLiteral("ComboBox"));
    zero.OperatorTypeNo = stores.GetOperatorTypeNo(QStringLiteral("="));
    zero.OriFieldName = QStringLiteral("CheckedFlag");
    zero.KeyFieldNameTableAlias = QStringLiteral("q");
    writer.AddColumn(zero);
    return true;
}

} // namespace sql

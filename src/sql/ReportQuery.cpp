/*
 * Composes the select text and columns of report modules. ComposeModuleReport turns a module's
 * master fields, and optionally its detail fields, into report columns, and gathers the joins they
 * need into the report's table-1 SQL record. ComposeUnionReport finds the column identities that
 * every listed module shares, then composes the report from the first module restricted to those
 * identities. It then replaces the table text with a union all of one branch per module, plus a
 * negated branch for modules with a to-account field; every branch selects the shared columns in
 * the same order. GroupByFieldClosure widens a chosen group-by list with the fields its keys
 * imply.
 */
#include "sql/ReportQuery.h"

#include "sql/ListFunctions.h"
#include "sql/ReportColumns.h"

#include <QHash>

namespace sql {
namespace {

using metadata::ModuleStores;
using metadata::TModuleClass;
using metadata::TModuleFieldClass;

// Looks up by key column name, table 1 first, then table 2; an empty key finds nothing.
const TModuleFieldClass *FieldKeyedBy(const ModuleStores &stores, int moduleNo, const QString &key)
{
    if (key.isEmpty())
        return nullptr;
    const TModuleFieldClass *field = stores.GetModuleFieldByKeyField(moduleNo, 1, key);
    return field != nullptr ? field : stores.GetModuleFieldByKeyField(moduleNo, 2, key);
}

const QStringList &DatePartNames()
{
    // Built once, in this order, which fixes the date-part column order both in
    // ComposeModuleReport and in each union branch.
    static const QStringList names{QStringLiteral("OrderYear"), QStringLiteral("OrderMonth"), QStringLiteral("OrderDay")};
    return names;
}

// The fields of a finishing primary sub-module that stand beside the reported module's warehouse, audit
// flag and quantity columns.
const TModuleFieldClass *FinishingCounterpart(const ModuleStores &stores, const TModuleClass &module,
                                              const TModuleClass &finishing, const TModuleFieldClass &field)
{
    // A warehouse field matches by its own name or by the key it names, and is answered only when
    // the finishing module has a warehouse field. Audit flag and quantity match by field name
    // only.
    const bool warehouse = SameName(field.FieldName, module.WarehouseNoField) || SameName(field.KeyFieldName, module.WarehouseNoField);
    if (warehouse && !finishing.WarehouseNoField.isEmpty())
        return FieldKeyedBy(stores, finishing.ModuleNo, finishing.WarehouseNoField);
    if (SameName(field.FieldName, module.AuditFlagField))
        return FieldOfEitherTable(stores, finishing.ModuleNo, finishing.AuditFlagField);
    if (SameName(field.FieldName, module.QuantityField))
        return FieldOfEitherTable(stores, finishing.ModuleNo, finishing.QuantityField);
    return nullptr;
}

// The alias of a finishing counterpart: its own table's when the reported module has the column too (a shared
// head or the shared lines); else the finishing module's head, which shares the reported document's number,
// joined as "f".
QString CounterpartAlias(const ModuleStores &stores, const TModuleClass &module, const TModuleClass &finishing,
                         const TModuleFieldClass &counterpart, QStringList &joins)
{
    const QString column = counterpart.KeyFieldName.isEmpty() ? counterpart.FieldName : counterpart.KeyFieldName;
    // The counterpart keeps its own table alias in four cases: it is a detail field, both modules
    // share a head table, the finishing module has no table name, or the reported head already has
    // that column. Otherwise the finishing head is joined as "f", once, through CollectJoins.
    if (counterpart.TableNo != 1 || SameName(module.TableName, finishing.TableName) || finishing.TableName.isEmpty()
        || stores.GetModuleFieldRecord(module.ModuleNo, 1, column) != nullptr)
        return TableAlias(counterpart.TableNo);
    CollectJoins(joins, {LineBreak + QStringLiteral(" left join ") + finishing.TableName + QStringLiteral(" f on a.OrderNo=f.OrderNo")});
    return QStringLiteral("f");
}

// Walks both tables of a module ("a" and "b") with the goods-type walk.
std::vector<WalkItem> WalkBothTables(const ModuleStores &stores, const TModuleClass &module, QStringList &joins)
{
    // Master items come before detail items, and both walks add to the same join list.
    std::vector<WalkItem> items = GoodsTypeWalk(stores, module, 1, QStringLiteral("a"), joins);
    const std::vector<WalkItem> detail = GoodsTypeWalk(stores, module, 2, QStringLiteral("b"), joins);
    items.insert(items.end(), detail.begin(), detail.end());
    return items;
}

// The column a union branch selects for a field: its key column, its source column or itself.
QString SelectedColumn(const TModuleFieldClass &field)
{
    return field.KeyFieldName.isEmpty() ? field.FieldName : field.KeyFieldName;
}

bool UnionEligible(const TModuleFieldClass &field)
{
    // Qualifying fields are visible and not temporary, and their OriFieldName is either empty or a
    // plain column name.
    return field.ReportVisibleFlag && !field.IsTempField
        && (field.OriFieldName.isEmpty() || IsPlainIdentifier(field.OriFieldName))
        && !field.KeyFieldName.contains(ListSeparator);   // a key of several columns cannot be one union column
}

// The identities of a module's union-eligible fields, in walk order, each once.
QStringList EligibleIdentities(const ModuleStores &stores, const TModuleClass &module)
{
    QStringList joins;
    QStringList identities;
    // The joins this walk produces are thrown away; only the order of the identities matters here.
    for (const WalkItem &item : WalkBothTables(stores, module, joins)) {
        if (!UnionEligible(*item.field))
            continue;
        const QString identity = ColumnIdentity(stores, module, *item.field);
        // A repeated identity keeps its first position, so a master field and a detail field with
        // the same use type yield one identity.
        if (!identities.contains(identity))
            identities.append(identity);
    }
    return identities;
}

QString Negated(const QString &expression)
{
    // A double minus is folded: "-b.Qty" becomes "b.Qty", while "b.Qty" becomes "-b.Qty".
    const QString negated = QLatin1Char('-') + expression;
    return negated.startsWith(QLatin1String("--")) ? negated.mid(2) : negated;
}

// One "select ... where" branch of a union report for one module.
class UnionBranch final {
public:
    // Holds references to its arguments, so the identities and the statistics map must outlive it;
    // ComposeUnionReport keeps both as locals across its loop.
    UnionBranch(const ModuleStores &stores, const TModuleClass &report, const QStringList &identities,
                const QHash<QString, QString> &statisticsByIdentity)
        : m_stores(stores), m_report(report), m_identities(identities), m_statistics(statisticsByIdentity)
    {
    }

    QString text(const TModuleClass &module, bool toAccount) const
    {
        QStringList joins;
        const std::vector<WalkItem> items = WalkBothTables(m_stores, module, joins);
        // Column order is the same in every branch: module name and date parts first, then one
        // piece per identity in the shared order, each followed by its statistics column when the
        // identity has one. A module lacking an identity selects null in that place, which keeps
        // the union's columns aligned.
        QStringList pieces = leadingPieces(module);
        for (const QString &identity : m_identities) {
            const WalkItem *item = itemOf(module, items, identity);
            if (item == nullptr) {
                pieces.append(QStringLiteral("null"));
                continue;
            }
            pieces.append(columnPiece(module, *item, toAccount));
            const auto statistics = m_statistics.constFind(identity);
            if (statistics != m_statistics.cend())
                pieces.append(statisticsPiece(module, *item, *statistics, toAccount));
        }
        // Each branch inner-joins the detail table on OrderNo, so a head without lines yields no
        // row. The walk's joins follow.
        QString branch = QStringLiteral("select ") + pieces.join(QLatin1Char(',')) + QStringLiteral(" from ") + QLatin1Char(' ')
            + module.TableName + QStringLiteral(" a") + LineBreak + QStringLiteral(" inner join ") + module.DetailTableName
            + QStringLiteral(" b on a.OrderNo=b.OrderNo") + LineBreak;
        for (const QString &join : joins)
            branch += QLatin1Char(' ') + join;
        // Only rows whose edit date is set are read; EditDate is the default column name.
        const QString editDate = module.EditDateField.isEmpty() ? QStringLiteral("EditDate") : module.EditDateField;
        branch += LineBreak + QStringLiteral(" where a.") + editDate + QStringLiteral(" is not null ");
        // For return modules, lines with zero quantity are left out.
        if (module.IsReturnModule && !module.QuantityField.isEmpty())
            branch += QStringLiteral(" and ") + module.QuantityField + QStringLiteral("<>0");
        return branch;
    }

private:
    bool reportHas(const QString &name) const { return m_stores.GetModuleFieldRecord(m_report.ModuleNo, 1, name) != nullptr; }

    const TModuleFieldClass *templateField(const QString &name) const
    {
        const TModuleFieldClass *field = m_stores.ReportTemplateField(name);
        return field != nullptr ? field : m_stores.OrderTemplateField(name);
    }

    QStringList leadingPieces(const TModuleClass &module) const
    {
        QStringList pieces;
        if (reportHas(QStringLiteral("ModuleName"))) {
            const TModuleFieldClass *name = templateField(QStringLiteral("ModuleName"));
            // The module number is selected as a constant under the template's key column name, or
            // ModuleNo when the template gives none.
            const QString key = name != nullptr && !name->KeyFieldName.isEmpty() ? name->KeyFieldName : QStringLiteral("ModuleNo");
            pieces.append(QString::number(module.ModuleNo) + QStringLiteral(" as ") + key);
        }
        for (const QString &part : DatePartNames()) {
            const TModuleFieldClass *field = templateField(part);
            if (reportHas(part) && field != nullptr)
                pieces.append((field->OriFieldName.isEmpty() ? QStringLiteral("null") : field->OriFieldName)
                              + QStringLiteral(" as ") + part);
        }
        return pieces;
    }

    const WalkItem *itemOf(const TModuleClass &module, const std::vector<WalkItem> &items, const QString &identity) const
    {
        // The first eligible walk item with the identity is used, so a later field of the same
        // identity is never selected. ColumnIdentity is computed again on each call.
        for (const WalkItem &item : items)
            if (UnionEligible(*item.field) && ColumnIdentity(m_stores, module, *item.field) == identity)
                return &item;
        return nullptr;
    }

    QString columnPiece(const TModuleClass &module, const WalkItem &item, bool toAccount) const
    {
        const TModuleFieldClass &field = *item.field;
        QString piece;
        // A key column is selected by its name, an expression as "<expression> as <name>", and
        // anything else by the field name. In a to-account branch, the module's account-number
        // column is replaced by its to-account column.
        if (!field.KeyFieldName.isEmpty())
            piece = field.KeyFieldName;
        else if (!field.OriFieldName.isEmpty())
            piece = field.OriFieldName + QStringLiteral(" as ") + field.FieldName;
        else
            piece = field.FieldName;
        if (toAccount && SameName(SelectedColumn(field), module.AccountNoField))
            piece = module.ToAccountNoField;
        // Only plain identifiers get the walk alias, as in "b.GoodsNo"; expressions are used as
        // they stand.
        return IsPlainIdentifier(piece) ? item.alias + QLatin1Char('.') + piece : piece;
    }

    // The module's own signed column; a module without that statistic gives its column unsigned, so that every
    // branch has the same columns.
    QString statisticsPiece(const TModuleClass &module, const WalkItem &item, const QString &name, bool toAccount) const
    {
        const auto own = StatisticsColumnOf(m_stores, module, *item.field, item.alias);
        // For example, if an identity maps to StatisticsAmount, a module whose own statistic for
        // the field is StatisticsAmount contributes its signed expression. A module without it
        // contributes the plain "b.Amount".
        QString expression = own && own->name == name ? own->expression : item.alias + QLatin1Char('.') + item.field->FieldName;
        // The to-account branch negates the statistic, so each mirrored row counts with the
        // opposite sign.
        if (toAccount)
            expression = Negated(expression);
        return expression + QStringLiteral(" as ") + name;
    }

    const ModuleStores &m_stores;
    const TModuleClass &m_report;
    const QStringList &m_identities;
    const QHash<QString, QString> &m_statistics;
};

// Statistics column name per identity, as the first module's composition gave them.
QHash<QString, QString> StatisticsByIdentity(const ModuleStores &stores, const TModuleClass &first, const TModuleClass &report,
                                             const QStringList &identities)
{
    QHash<QString, QString> byIdentity;
    QStringList joins;
    // Only the first module's statistics decide which identities get a statistics column. The
    // statistic counts only when the report already has a column of that name, which
    // ComposeModuleReport added with module names on. The first item of an identity that yields
    // such a statistic wins.
    for (const WalkItem &item : WalkBothTables(stores, first, joins)) {
        const QString identity = ColumnIdentity(stores, first, *item.field);
        if (!identities.contains(identity) || byIdentity.contains(identity))
            continue;
        const auto statistics = StatisticsColumnOf(stores, first, *item.field, item.alias);
        if (statistics && stores.GetModuleFieldRecord(report.ModuleNo, 1, statistics->name) != nullptr)
            byIdentity.insert(identity, statistics->name);
    }
    return byIdentity;
}

// Union reports read every column through the alias "a"; looked-up columns get their module joined, once
// per module, on the key column the union carries (it is named after the first module's key column, which
// need not be the referenced module's own key name).
void FinishUnionColumns(ModuleStores &stores, const TModuleClass &report, metadata::TModuleSQLClass &sql)
{
    QStringList joins;
    QList<int> joined;
    for (TModuleFieldClass *column : stores.TableFields(report.ModuleNo, 1)) {
        // Every column is read through the alias "a", the name of the union's derived table.
        column->KeyFieldNameTableAlias = QStringLiteral("a");
        // Columns without a reference have OriFieldName cleared, so they are read by name from the
        // union.
        if (column->RefModuleNo == 0) {
            column->OriFieldName.clear();
            continue;
        }
        const TModuleClass *referenced = stores.GetModuleProperty(column->RefModuleNo);
        // A referenced module is joined only once. The column must be searchable with operator
        // "=", and the referenced module must have a primary key of exactly one column; other
        // referenced columns get no join.
        if (!column->SearchFlag || referenced == nullptr || joined.contains(referenced->ModuleNo)
            || stores.GetOperatorTypeCode(column->OperatorTypeNo) != QLatin1String("=")
            || referenced->PrimaryKeyField.isEmpty() || referenced->PrimaryKeyField.contains(ListSeparator))
            continue;
        joined.append(referenced->ModuleNo);
        // The join uses the column's key name, which the union carries, and falls back to the
        // referenced module's own key.
        const QString localKey = column->KeyFieldName.isEmpty() ? referenced->PrimaryKeyField : column->KeyFieldName;
        joins.append(ModuleJoinOn(*referenced, QString(), QStringLiteral("a"), localKey));
    }
    // The joins follow the derived table's closing ") a".
    for (const QString &join : joins)
        sql.TableName += QLatin1Char(' ') + join;
}

} // namespace

bool ComposeModuleReport(ModuleStores &stores, const TModuleClass &reported, const TModuleClass &report,
                         const ModuleReportOptions &options)
{
    // Composition runs once per report: an existing table-1 SQL record makes the function return
    // false without changes.
    if (stores.GetModuleSQLRecord(report.ModuleNo, 1) != nullptr)
        return false;
    metadata::TModuleSQLClass *sql = stores.AddModuleSQLRecord(report.ModuleNo, 1);
    // The from-text starts with the reported master as "a"; the detail join and the collected
    // joins are appended later.
    sql->TableName = reported.TableName + QStringLiteral(" a") + LineBreak;

    QStringList masterSums;
    // Each detail field with SumFlag names a master column "Sum<field>", so detail Amount gives
    // SumAmount. In a master-only report these columns are added even when they are not
    // report-visible.
    for (const TModuleFieldClass *field : stores.TableFields(reported.ModuleNo, 2))
        if (field->SumFlag)
            masterSums.append(QStringLiteral("Sum") + field->FieldName);

    ReportColumnWriter writer(stores, report.ModuleNo);
    // The fixed leading columns come in this order: check box, module name, date parts. A name
    // that neither template defines is skipped, because required is set.
    if (options.withCheckBox)
        writer.AddTemplateColumn(QStringLiteral("CheckedFlag"), reported.ModuleNo, true);
    if (options.withModuleName)
        writer.AddTemplateColumn(QStringLiteral("ModuleName"), reported.ModuleNo, true);
    if (options.withDateParts)
        for (const QString &part : DatePartNames())
            writer.AddTemplateColumn(part, reported.ModuleNo, true);

    // Counterpart columns of a finishing sub-module exist only in the reported module's own tables, so a
    // union report (which selects only common columns) does not get them.
    const TModuleClass *finishing = stores.GetModuleProperty(reported.PrimarySubModuleNo);
    // Only a primary sub-module whose PrefFieldName is "Finish" serves as the finishing module.
    if (finishing != nullptr && (finishing->PrefFieldName != QLatin1String("Finish") || options.allowedIdentities))
        finishing = nullptr;

    QStringList joins;
    // Without detail only table 1 is walked, and no detail join is written.
    const int lastTable = options.withDetail ? 2 : 1;
    for (int tableNo = 1; tableNo <= lastTable; ++tableNo) {
        const QString alias = TableAlias(tableNo);
        if (tableNo == 2)
            sql->TableName += QStringLiteral(" left join ") + reported.DetailTableName + QStringLiteral(" b on a.OrderNo=b.OrderNo");
        for (const WalkItem &item : GoodsTypeWalk(stores, reported, tableNo, alias, joins)) {
            TModuleFieldClass field = *item.field;
            // Template columns from the goods-type walk take the walked table's number, so their
            // IsMainTableField follows the walk.
            if (item.fromTemplate)
                field.TableNo = tableNo;
            const bool masterSum = !options.withDetail && masterSums.contains(field.FieldName, Qt::CaseInsensitive);
            // Skipped: invisible fields other than master sums, excluded names, identities outside
            // a union's allowed set, and names already added. When a name repeats, the earlier
            // table or field keeps it.
            if ((!field.ReportVisibleFlag && !masterSum) || ListContains(options.excludedFields, field.FieldName)
                || (options.allowedIdentities && !options.allowedIdentities->contains(ColumnIdentity(stores, reported, field)))
                || writer.HasColumn(field.FieldName))
                continue;
            // Columns of the reported module are made visible; finishing counterparts keep the
            // visibility AddReportColumn gave them.
            if (TModuleFieldClass *column = writer.AddReportColumn(reported, field, item.alias, options.withDateParts))
                column->VisibleFlag = true;
            if (finishing != nullptr) {
                const TModuleFieldClass *counterpart = FinishingCounterpart(stores, reported, *finishing, field);
                if (counterpart != nullptr && !writer.HasColumn(counterpart->FieldName))
                    writer.AddReportColumn(*finishing, *counterpart, CounterpartAlias(stores, reported, *finishing, *counterpart, joins),
                                           options.withDateParts);
            }
            // Statistics columns go with the fields only when module names are on, which
            // ComposeUnionReport sets.
            if (options.withModuleName) {
                const auto statistics = StatisticsColumnOf(stores, reported, field, item.alias);
                if (statistics && !writer.HasColumn(statistics->name))
                    writer.AddStatisticsColumn(*statistics, field, reported.ModuleNo);
            }
        }
    }
    // Collected joins follow the detail join in the order they were collected. The goods join for
    // a detail GoodsName refers to "b", so it must come after the detail join.
    for (const QString &join : joins)
        sql->TableName += QLatin1Char(' ') + join;
    return true;
}

bool ComposeUnionReport(ModuleStores &stores, const QList<int> &moduleNos, const TModuleClass &report, bool withDateParts)
{
    if (stores.GetModuleSQLRecord(report.ModuleNo, 1) != nullptr)
        return false;
    QList<const TModuleClass *> modules;
    for (int moduleNo : moduleNos) {
        const TModuleClass *module = stores.GetModuleProperty(moduleNo);
        // Modules lacking a master or detail table name are left out without notice; if none
        // remain, the result is false.
        if (module != nullptr && !module->TableName.isEmpty() && !module->DetailTableName.isEmpty())
            modules.append(module);
    }
    if (modules.isEmpty())
        return false;

    // Keeps the identities every module shares, in the first module's order. For example, with
    // first #3, goodsno, qty and second qty, #3, the result is #3, qty.
    QStringList identities = EligibleIdentities(stores, *modules.first());
    for (qsizetype i = 1; i < modules.size(); ++i) {
        const QStringList present = EligibleIdentities(stores, *modules[i]);
        identities.removeIf([&present](const QString &identity) { return !present.contains(identity); });
    }
    if (identities.isEmpty())
        return false;

    ModuleReportOptions options;
    options.withModuleName = true;
    options.allowedIdentities = QSet<QString>(identities.cbegin(), identities.cend());
    options.withDetail = true;
    options.withDateParts = withDateParts;
    // Composing from the first module creates the report columns, limited to the shared
    // identities, and the SQL record whose table text is replaced below.
    if (!ComposeModuleReport(stores, *modules.first(), report, options))
        return false;

    const QHash<QString, QString> statistics = StatisticsByIdentity(stores, *modules.first(), report, identities);
    const UnionBranch branch(stores, report, identities, statistics);
    QStringList branches;
    for (const TModuleClass *module : modules) {
        branches.append(branch.text(*module, false));
        // Modules with a to-account field add a second branch with the to-account column and
        // negated statistics.
        if (!module->ToAccountNoField.isEmpty())
            branches.append(branch.text(*module, true));
    }
    const QString unionAll = LineBreak + QStringLiteral(" union all ") + LineBreak;
    metadata::TModuleSQLClass *sql = stores.GetModuleSQLRecord(report.ModuleNo, 1);
    // The union becomes a derived table named a: "(", line break, the branches joined by " union
    // all ", line break, ") a".
    sql->TableName = QLatin1Char('(') + LineBreak + branches.join(unionAll) + LineBreak + QStringLiteral(") a");
    // Must run after the union text is set, because it appends its joins to that text.
    FinishUnionColumns(stores, report, *sql);
    return true;
}

void GroupByFieldClosure(const ModuleStores &stores, int moduleNo, int tableNo, QStringList &chosen)
{
    auto add = [&chosen](const QString &name) {
        if (!chosen.contains(name, Qt::CaseInsensitive))
            chosen.append(name);
    };
    // OrderNo brings every master field of the table, SKU brings goods code, name, colour and
    // size, and GoodsCode brings GoodsName. Names compare without regard to case, and later checks
    // see names added by earlier ones, so an SKU chosen alone ends with GoodsName once.
    if (chosen.contains(QStringLiteral("OrderNo"), Qt::CaseInsensitive))
        for (const TModuleFieldClass *field : stores.TableFields(moduleNo, tableNo))
            if (field->IsMainTableField)
                add(field->FieldName);
    if (chosen.contains(QStringLiteral("SKU"), Qt::CaseInsensitive))
        for (const char *name : {"GoodsCode", "GoodsName", "ColorName", "SizeName"})
            add(QString::fromLatin1(name));
    if (chosen.contains(QStringLiteral("GoodsCode"), Qt::CaseInsensitive))
        add(QStringLiteral("GoodsName"));
}

} // namespace sql

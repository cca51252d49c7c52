/*
 * Supplies the shared steps of report composition: finding fields across a module's two tables,
 * writing left-join text, walking a table's fields with goods-type columns inserted, deriving the
 * identity that matches columns between modules, and signing statistics columns. GoodsTypeWalk
 * adds to a join list owned by the caller, and CollectJoins keeps that list free of repeats, so
 * several walks can share one list. ReportColumnWriter appends copies of fields to table 1 of one
 * report module through the store. It passes its counter to each AddModuleFieldCopy call, starting
 * after the columns already there.
 */
#include "sql/ReportColumns.h"

#include "metadata/ModuleFieldTemplates.h"
#include "sql/ListFunctions.h"

namespace sql {
namespace {

QString UseTypeIdentity(int useTypeNo)
{
    // Marks a use-type identity: use type 5 gives "#5".
    return QStringLiteral("#") + QString::number(useTypeNo);
}

} // namespace

bool SameName(const QString &a, const QString &b)
{
    // Only a is tested for emptiness, so SameName("", "") is false. A module property left empty,
    // such as no QuantityField, never matches a field.
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString TableAlias(int tableNo)
{
    // Any table number other than 2 maps to the master alias.
    return tableNo == 2 ? QStringLiteral("b") : QStringLiteral("a");
}

const metadata::TModuleFieldClass *FieldOfEitherTable(const metadata::ModuleStores &stores, int moduleNo, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    const metadata::TModuleFieldClass *field = stores.GetModuleFieldRecord(moduleNo, 1, name);
    // Table 1 wins when both tables have the name.
    return field != nullptr ? field : stores.GetModuleFieldRecord(moduleNo, 2, name);
}

QString ModuleJoin(const metadata::TModuleClass &joined, const QString &alias, const QString &toAlias)
{
    return ModuleJoinOn(joined, alias, toAlias, joined.PrimaryKeyField);
}

QString ModuleJoinOn(const metadata::TModuleClass &joined, const QString &alias, const QString &toAlias,
                     const QString &localKey)
{
    const QString &key = joined.PrimaryKeyField;
    // With an empty alias the table is joined unaliased and its key is qualified by the table
    // name. For example, joined table Goods with key GoodsNo and toAlias "b" gives " left join
    // Goods  on b.GoodsNo=Goods.GoodsNo".
    return LineBreak + QStringLiteral(" left join ") + joined.TableName + QLatin1Char(' ') + alias + QStringLiteral(" on ")
        + toAlias + QLatin1Char('.') + localKey + QLatin1Char('=') + (alias.isEmpty() ? joined.TableName : alias)
        + QLatin1Char('.') + key;
}

void CollectJoins(QStringList &joins, const QStringList &more)
{
    // Repeats are detected by exact text, so the same join written with another alias counts as a
    // different join.
    for (const QString &join : more)
        if (!joins.contains(join))
            joins.append(join);
}

std::vector<WalkItem> GoodsTypeWalk(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                    int tableNo, const QString &alias, QStringList &joins)
{
    std::vector<WalkItem> items;
    // Each field appears once under the walk's alias. Only a field named GoodsName (any case) adds
    // the two template columns after it.
    for (const metadata::TModuleFieldClass *field : stores.TableFields(module.ModuleNo, tableNo)) {
        items.push_back({field, alias, false});
        if (field->FieldName.compare(QLatin1String("GoodsName"), Qt::CaseInsensitive) != 0)
            continue;
        // The GoodsName field's RefModuleNo gives the goods module. When that module is unknown
        // the template columns are skipped, but the field itself stays in the walk.
        const metadata::TModuleClass *goods = stores.GetModuleProperty(field->RefModuleNo);
        for (const char *name : {"GoodsTypeCode", "GoodsTypeName"}) {
            const metadata::TModuleFieldClass *column = stores.ReportTemplateField(QString::fromLatin1(name));
            if (column == nullptr || goods == nullptr)
                continue;
            // The template's alias names the table of its key column, the goods table; when it names the goods
            // types themselves ("gt") or nothing, the goods table is joined under its own name.
            const QString templateAlias = column->KeyFieldNameTableAlias;
            const QString goodsAlias = templateAlias == QLatin1String("gt") ? QString() : templateAlias;
            items.push_back({column, templateAlias.isEmpty() ? goods->TableName : templateAlias, true});
            // The goods join attaches to the walk's alias, and the goods-types join attaches to
            // the goods table by alias or name, so the goods join must come first. CollectJoins
            // keeps that order and drops the second copy when GoodsTypeCode and GoodsTypeName ask
            // for the same joins.
            QStringList needed{ModuleJoin(*goods, goodsAlias, alias)};
            if (const metadata::TModuleClass *types = stores.GetModuleProperty(column->RefModuleNo))
                needed.append(ModuleJoin(*types, QStringLiteral("gt"), goodsAlias.isEmpty() ? goods->TableName : goodsAlias));
            CollectJoins(joins, needed);
        }
    }
    return items;
}

namespace {

// The use type of a column as an identity: "PrimaryKey" names a module's own key only; a line's copy of
// the referenced item's key (a material's MaterialNo) keeps that use type but is not the document's key.
int IdentityUseType(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                    const metadata::TModuleFieldClass &field)
{
    // Use type 0 means none, so the caller falls through to the key or the name.
    if (field.FieldUseTypeNo == 0)
        return 0;
    // For example, a line's MaterialNo with use type PrimaryKey, in a module whose PrimaryKeyField
    // is "OrderNo", gets 0 and is matched by its key or name instead.
    if (stores.GetFieldUseTypeCode(field.FieldUseTypeNo) == QLatin1String("PrimaryKey")
        && !ListContains(module.PrimaryKeyField, field.FieldName))
        return 0;
    return field.FieldUseTypeNo;
}

} // namespace

QString ColumnIdentity(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                       const metadata::TModuleFieldClass &field)
{
    // Precedence: the field's own use type first. Next comes the use type of the field its key
    // column names, searched in the field's own table and then the other. Then the key column
    // name, then the field name.
    if (const int useType = IdentityUseType(stores, module, field))
        return UseTypeIdentity(useType);
    if (!field.KeyFieldName.isEmpty()) {
        // A field in table 2 searches tables 2 then 1; any other table number searches 1 then 2.
        const int tables[] = {field.TableNo == 2 ? 2 : 1, field.TableNo == 2 ? 1 : 2};
        for (int tableNo : tables) {
            const metadata::TModuleFieldClass *key = stores.GetModuleFieldRecord(module.ModuleNo, tableNo, field.KeyFieldName);
            if (key != nullptr && IdentityUseType(stores, module, *key) != 0)
                return UseTypeIdentity(key->FieldUseTypeNo);
        }
        // Case folding makes "GoodsNo" and "goodsno" one identity.
        return field.KeyFieldName.toCaseFolded();
    }
    return field.FieldName.toCaseFolded();
}

bool IsPlainIdentifier(const QString &text)
{
    // Empty text counts as not plain, so callers use it as it stands.
    if (text.isEmpty())
        return false;
    // QChar::isLetterOrNumber accepts non-Latin letters and digits too, so a Chinese column name
    // is plain. Any dot, blank, bracket or operator makes the text an expression.
    for (const QChar c : text)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

std::optional<StatisticsColumn> StatisticsColumnOf(const metadata::ModuleStores &stores, const metadata::TModuleClass &module,
                                                   const metadata::TModuleFieldClass &field, const QString &alias)
{
    // An empty alias leaves the column unqualified. The sign is a prefixed minus: alias "b", field
    // Qty and negative give "-b.Qty".
    const QString column = alias.isEmpty() ? field.FieldName : alias + QLatin1Char('.') + field.FieldName;
    auto signedColumn = [&column](bool negative) { return negative ? QLatin1Char('-') + column : column; };
    // The checks run in this order, so a field that is both the quantity and the amount field gets
    // only the quantity statistic. Quantity is negated when UpdateInventoryFlag is -1, amount when
    // it is 1, and account payment when UpdateAccountFlag is -1.
    if (SameName(field.FieldName, module.QuantityField))
        return StatisticsColumn{QStringLiteral("StatisticsQuantity"), signedColumn(module.UpdateInventoryFlag == -1)};
    if (SameName(field.FieldName, module.AmountField))
        return StatisticsColumn{QStringLiteral("StatisticsAmount"), signedColumn(module.UpdateInventoryFlag == 1)};
    if (SameName(field.FieldName, module.AccountPaymentAmountField))
        return StatisticsColumn{QStringLiteral("StatisticsAccountPaymentAmount"), signedColumn(module.UpdateAccountFlag == -1)};
    // Invoice amounts take their sign from the parent module's account flag. They get no statistic
    // when there is no parent or its flag is 0.
    if (SameName(field.FieldName, module.InvoiceAmountField)) {
        const metadata::TModuleClass *parent = stores.GetModuleProperty(module.ParentModuleNo);
        if (parent != nullptr && parent->UpdateAccountFlag != 0)
            return StatisticsColumn{QStringLiteral("StatisticsInvoiceAmountField"), signedColumn(parent->UpdateAccountFlag == 1)};
    }
    return std::nullopt;
}

ReportColumnWriter::ReportColumnWriter(metadata::ModuleStores &stores, int reportModuleNo)
    : m_stores(stores), m_reportNo(reportModuleNo)
{
    // The counter starts at the number of existing table-1 fields of the report and is handed to
    // every AddModuleFieldCopy call.
    m_counter = int(stores.TableFields(reportModuleNo, 1).size());
}

bool ReportColumnWriter::HasColumn(const QString &name) const
{
    return m_stores.GetModuleFieldRecord(m_reportNo, 1, name) != nullptr;
}

metadata::TModuleFieldClass *ReportColumnWriter::AddReportColumn(const metadata::TModuleClass &source,
                                                                 const metadata::TModuleFieldClass &field,
                                                                 const QString &alias, bool withDateParts,
                                                                 const QString &rename)
{
    // Works on a copy, so the source module field itself is not written to.
    metadata::TModuleFieldClass column = field;
    // Only the field that links to the parent order takes its properties from the report template
    // of the same name, overwriting the copy's.
    const metadata::TModuleFieldClass *parentTemplate =
        SameName(field.FieldName, source.FieldRefToParentOrderNo) ? m_stores.ReportTemplateField(field.FieldName) : nullptr;
    if (parentTemplate != nullptr)
        metadata::ModuleStores::CopyModuleFieldProperty(*parentTemplate, column);
    if (!rename.isEmpty()) {
        column.FieldName = rename;
        column.OriFieldName = field.FieldName;
    }
    // A column is master when its source field is in table 1; master columns have SumFlag cleared
    // below.
    column.IsMainTableField = field.TableNo == 1;
    column.KeyFieldNameTableAlias = alias;
    column.ReadOnlyFlag = true;
    column.PrintFlag = true;
    column.RequiredFlag = false;
    // Visibility comes from the parent template, else from the field's ReportVisibleFlag; callers
    // may overwrite it on the returned column.
    column.VisibleFlag = parentTemplate != nullptr ? parentTemplate->VisibleFlag : field.ReportVisibleFlag;
    // Without date parts every column has GroupByFlag cleared; with them the field's own setting
    // stays.
    if (!withDateParts)
        column.GroupByFlag = false;
    if (column.IsMainTableField)
        column.SumFlag = false;
    column.SourceModuleNo = source.ModuleNo;
    return m_stores.AddModuleFieldCopy(m_reportNo, 1, column, m_counter);
}

metadata::TModuleFieldClass *ReportColumnWriter::AddColumn(const metadata::TModuleFieldClass &field)
{
    return m_stores.AddModuleFieldCopy(m_reportNo, 1, field, m_counter);
}

metadata::TModuleFieldClass *ReportColumnWriter::AddTemplateColumn(const QString &name, int sourceModuleNo, bool required)
{
    // With required set, a name found in neither template adds nothing and returns nullptr.
    // Otherwise such a name becomes a bare, read-only, visible column captioned with its own name.
    if (required && m_stores.ReportTemplateField(name) == nullptr && m_stores.OrderTemplateField(name) == nullptr)
        return nullptr;
    if (m_stores.ReportTemplateField(name) == nullptr && m_stores.OrderTemplateField(name) == nullptr) {
        metadata::TModuleFieldClass bare;
        bare.FieldName = name;
        bare.FieldCaption = name;
        bare.ReadOnlyFlag = true;
        bare.VisibleFlag = true;
        bare.ReportVisibleFlag = true;
        bare.SourceModuleNo = sourceModuleNo;
        return m_stores.AddModuleFieldCopy(m_reportNo, 1, bare, m_counter);
    }
    // A name found in either template is added through AddReportTemplateField.
    return metadata::AddReportTemplateField(m_stores, m_reportNo, 1, name, m_counter, sourceModuleNo);
}

metadata::TModuleFieldClass *ReportColumnWriter::AddStatisticsColumn(const StatisticsColumn &statistics,
                                                                     const metadata::TModuleFieldClass &source,
                                                                     int sourceModuleNo)
{
    // Statistics columns are never required, so a name no template defines still gives a bare
    // column.
    metadata::TModuleFieldClass *column = AddTemplateColumn(statistics.name, sourceModuleNo, false);
    if (column == nullptr)
        return nullptr;
    // The signed expression goes into OriFieldName, and the data type and finance flag follow the
    // source field. For example, StatisticsAmount over "-b.Amount" is typed like Amount.
    column->OriFieldName = statistics.expression;
    column->FinanceFieldFlag = source.FinanceFieldFlag;
    column->FieldDataTypeCode = source.FieldDataTypeCode;
    return column;
}

} // namespace sql

/*
 * Builds T-SQL pieces from field values and from comma lists of column names: literals, key
 * conditions, qualified column lists, join predicates and and-joined conditions. It also sets
 * data-set filters. The list builders work on a local copy of the list: TakeFirstItem consumes the
 * copy item by item and AppendItem grows the result, so the caller's text is left as it was.
 */
#include "sql/SQLText.h"

#include "sql/ListFunctions.h"

namespace sql {

QString QuotedSQLText(const QString &text)
{
    // Doubling apostrophes is the only escaping done here; for example, it's becomes 'it''s'.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

QString FieldValueSQLText(const core::Field &field)
{
    using core::FieldKind;
    const core::Value value = field.value();
    // A null value becomes the bare keyword null for every kind before the kind is checked, so
    // null is never quoted.
    if (value.isNull())
        return QStringLiteral("null");
    switch (field.kind()) {
    case FieldKind::SmallInt:
    case FieldKind::ShortInt:
    case FieldKind::Integer:
    case FieldKind::LargeInt:
    case FieldKind::Float:
    case FieldKind::Single:
    case FieldKind::Currency:
    case FieldKind::Bcd:
        // Numeric kinds are written unquoted, in the value's own text form.
        return value.toString();
    case FieldKind::Boolean:
        return BoolToText(value.toBool());
    case FieldKind::Date:
        return QuotedSQLText(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case FieldKind::DateTime:
        return QuotedSQLText(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    // Blob values are never written as literals; they become null.
    case FieldKind::Blob:
        return QStringLiteral("null");
    // Every other kind, text included, is quoted.
    default:
        return QuotedSQLText(value.toString());
    }
}

QString KeyValueCondition(const core::DataSet &dataSet, const QString &columns)
{
    QString condition;
    QString rest = columns;
    while (!rest.isEmpty()) {
        const QString column = TakeFirstItem(rest);
        const QString piece = QStringLiteral(" [") + column + QStringLiteral("]=")
            + FieldValueSQLText(dataSet.fieldByName(column));
        // Each piece starts with a space, so the columns "A,B" give " [A]=1 and [B]='x'", with a
        // leading space.
        AppendItem(condition, QStringLiteral(" and"), piece);
    }
    return condition;
}

QString QualifiedColumnList(const QString &alias, const QString &columns)
{
    QString list;
    QString rest = columns;
    while (!rest.isEmpty())
        AppendItem(list, alias + QLatin1Char('.') + TakeFirstItem(rest));
    return list;
}

QString JoinOnColumns(const QString &firstAlias, const QString &secondAlias, const QString &columns)
{
    QString joined;
    QString rest = columns;
    while (!rest.isEmpty()) {
        const QString column = TakeFirstItem(rest);
        AppendItem(joined, QStringLiteral(" and "),
                   firstAlias + QLatin1Char('.') + column + QLatin1Char('=') + secondAlias + QLatin1Char('.') + column);
    }
    return joined;
}

QString AddCondition(const QString &condition, const QString &extra)
{
    // Both sides are trimmed and the extra part is wrapped in parentheses so that its or-terms
    // stay grouped. For example, "x=1" plus " y=2 or z=3" gives "x=1 and (y=2 or z=3)".
    const QString base = condition.trimmed();
    const QString more = extra.trimmed();
    if (more.isEmpty())
        return base;
    const QString wrapped = QLatin1Char('(') + more + QLatin1Char(')');
    return base.isEmpty() ? wrapped : base + QStringLiteral(" and ") + wrapped;
}

std::optional<QString> PartyColumnExpression(const metadata::TModuleClass &module, const QString &alias,
                                             const QString &party)
{
    // Each party name maps, through a pointer to member, to the module field that holds that
    // party's column. Names are matched without regard to case.
    static const std::pair<const char *, QString metadata::TModuleClass::*> parties[] = {
        {"WarehouseNo", &metadata::TModuleClass::WarehouseNoField},
        {"SupplierNo", &metadata::TModuleClass::SupplierNoField},
        {"CustomerNo", &metadata::TModuleClass::CustomerNoField},
    };
    for (const auto &[name, member] : parties) {
        if (party.compare(QLatin1String(name), Qt::CaseInsensitive) != 0)
            continue;
        const QString &column = module.*member;
        // A module without that column still gets a typed null int, so the select column is there
        // all the same.
        if (column.isEmpty())
            return QStringLiteral("cast(null as int)");
        return alias.isEmpty() ? column : alias + QLatin1Char('.') + column;
    }
    return std::nullopt;
}

QString SetDataSetFilter(core::DataSet &dataSet, const QString &filterText)
{
    // Filtering is switched off first, so an empty text and a rejected text both leave the data
    // set unfiltered.
    dataSet.setFiltered(false);
    if (filterText.isEmpty())
        return {};
    const QString error = dataSet.setFilterText(filterText);
    if (!error.isEmpty())
        return error;
    // Filtering is switched on only after the data set has accepted the text.
    dataSet.setFiltered(true);
    return {};
}

} // namespace sql

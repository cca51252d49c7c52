#pragma once
// What the planning methods share: module tables by module code, quoted names, and plain reads of numbers.
#include "data/ModuleCatalogue.h"
#include "store/Store.h"

#include "appserver/tsql/Writer.h"

#include <QHash>
#include <QString>
#include <stdexcept>

namespace appserver::planning {

inline QString quoted(const QString &name) { return tsql::quoteIdentifier(name); }

// The table of the module with that code; throws std::runtime_error when the system data lacks it.
inline QString moduleTable(ModuleCatalogue &catalogue, const QString &moduleCode, int tableNo = 1)
{
    const metadata::TModuleClass *module = catalogue.stores().GetModulePropertyByCode(moduleCode);
    const QString table = module ? (tableNo == 1 ? module->TableName : module->DetailTableName).trimmed().section(QLatin1Char(' '), 0, 0) : QString();
    if (table.isEmpty())
        throw std::runtime_error(QStringLiteral("the system data has no table for %1").arg(moduleCode).toStdString());
    return table;
}

inline int moduleNo(ModuleCatalogue &catalogue, const QString &moduleCode)
{
    const metadata::TModuleClass *module = catalogue.stores().GetModulePropertyByCode(moduleCode);
    if (!module)
        throw std::runtime_error(QStringLiteral("the system data has no module %1").arg(moduleCode).toStdString());
    return module->ModuleNo;
}

// "coalesce(<alias>.<column>, 0)" when the table has the column, else "0": flags a module may lack.
inline QString columnOrZero(store::AccountSetStore &store, const QString &table, const QString &alias, const QString &column)
{
    return store.tableColumns(table).contains(column, Qt::CaseInsensitive)
        ? QStringLiteral("coalesce(%1.%2, 0)").arg(alias, quoted(column))
        : QStringLiteral("0");
}

// Two-column rows (key, number) summed per key.
inline QHash<qint64, double> sumsByKey(store::AccountSetStore &store, const QString &sql)
{
    QHash<qint64, double> sums;
    for (const auto &row : store.select(sql).rows)
        sums[row[0].toInt64()] += row[1].toDouble();
    return sums;
}

} // namespace appserver::planning

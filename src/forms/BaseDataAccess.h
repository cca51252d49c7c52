#pragma once
// The windows' reading of the base-data caches: the cached rows of a module and lists drawn from them.
#include <QList>
#include <QPair>
#include <QString>

namespace core {
class DataSet;
}

namespace forms {

struct FormEnvironment;

// The cached rows of a base-data module (synchronised first when asked); nullptr when the module has no
// cache (unknown code, no caches in the environment).
core::DataSet *CachedBaseData(const FormEnvironment &env, const QString &moduleCode, bool synchronise);

// (key, text) per row in view order: the key is the key columns' values joined with ",", the text the
// value of `textColumn` (the key when that column is missing).
QList<QPair<QString, QString>> KeyedRows(const core::DataSet &rows, const QString &keyColumns, const QString &textColumn);

// The current row's values of a comma list of columns, joined with ","; `missing` receives the first
// column the data set lacks (the values read before it are returned).
QString DataSetKeyValue(const core::DataSet &dataSet, const QString &keyColumns, QString *missing = nullptr);

} // namespace forms

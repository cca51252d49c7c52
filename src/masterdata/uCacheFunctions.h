#pragma once
// Filling the reference display fields of a data set (a customer's name beside its number) from the
// base-data caches instead of from joins on the server, and the values derived per row after them.
#include <QDateTime>
#include <QString>
#include <functional>

namespace core {
class DataSet;
}
namespace forms {
struct FormEnvironment;
}
namespace metadata {
struct TModuleClass;
}

namespace masterdata {

// One link of a reference chain: the module whose cache holds the value, the field fetched there and the
// field that holds the key leading into that module.
struct ForeignTableFieldRecordType {
    QString moduleCode;
    QString OriField;
    QString KeyField;
};

// The chain of a field that refers to another module, from the data set's own key column to the field
// finally shown; empty for a field without reference or with a referenced module that does not exist.
// `problem` names a field missing from a referenced module.
QList<ForeignTableFieldRecordType> ForeignFieldChain(const forms::FormEnvironment &env, int moduleNo, int tableNo,
                                                     const QString &fieldName, QString *problem = nullptr);

// Values a later window derives per row once the references are filled (invoice year, shelf-life dates,
// fixed-asset values); the price percentage of a module with a discount rate is built in.
// `now` is the server's time.
using RowDerivation = std::function<void(const metadata::TModuleClass &module, core::DataSet &dataSet, const QDateTime &now)>;
void RegisterRowDerivation(const QString &name, RowDerivation derivation);

// Synchronises the referenced caches, then fills every reference display field of the module table that the
// data set has, for all rows (with progress above 512 rows, position kept) or the current row only, and
// runs the row derivations. Lookup failures are reported together once the walk is done.
void CacheInitForeignTable(const forms::FormEnvironment &env, int moduleNo, int tableNo, core::DataSet &dataSet,
                           bool allRows);

}   // namespace masterdata

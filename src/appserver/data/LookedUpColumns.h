#pragma once
// Columns a module statement shows through a key column: a goods name beside GoodsNo, a customer name beside
// CustomerNo. Composed report statements leave them empty (typed null columns), so grouping by such a name
// would put every row into one group. The server groups on the key columns instead and fills the names from
// the referenced modules' tables afterwards: grouping by a name gives the groups and totals of its key.
#include "RowsPacket.h"
#include "metadata/ModuleStores.h"
#include "store/Store.h"

#include <QStringList>
#include <vector>

namespace appserver {

class LookedUpColumns final {
public:
    // The looked-up fields of a module table whose name and key columns are all among the outputs.
    LookedUpColumns(const metadata::ModuleStores &stores, int moduleNo, int tableNo, const QStringList &outputs);

    // A comma list (group-by or field list) with every looked-up name replaced by its key columns, each
    // column once; the replaced names are added to `replaced`.
    QString onKeys(const QString &list, QStringList &replaced) const;

    // The columns fill() may fill, by their keys.
    std::vector<FilledColumn> filledColumns() const;

    // Fills the empty cells of the looked-up columns from the referenced tables and appends the columns
    // named in `appended` that the rows lack. A referenced table the store cannot read leaves them empty, and so
    // does a row whose keys are all null.
    void fill(store::QueryRows &rows, store::AccountSetStore &store, const QStringList &appended) const;

private:
    struct Column {
        QString name;
        QStringList keys;          // local key columns, in the referenced module's key order
        const metadata::TModuleClass *referenced = nullptr;
        QString sourceColumn;      // the referenced table's column
    };
    const Column *find(const QString &name) const;

    std::vector<Column> m_columns;
};

} // namespace appserver

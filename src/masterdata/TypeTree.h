#pragma once
// The tree of categories ("types") beside a base-data list: one node per type, "code | name (rows)", placed
// under the type whose code is a prefix of its own when the types form a hierarchy.
#include <QHash>
#include <QString>

class QTreeWidget;
class QTreeWidgetItem;

namespace core {
class DataSet;
}

namespace masterdata {

struct TypeTreeSource {
    const core::DataSet &types;   // the type module's cached rows
    QString keyField;
    QString codeField;
    QString nameField;
    bool hierarchical = false;    // the types have parents: nest them by code prefix
};

// Clears and fills the tree under a root node named `rootText`, fully expanded; the root is current.
// `rowsByCode` counts the list's rows per type code. An error text when a column is missing.
QString FillTypeTree(QTreeWidget &tree, const TypeTreeSource &source, const QString &rootText,
                     const QHash<QString, int> &rowsByCode);
// The type code of a node (its text before " | ") and the type's key.
QString TypeCodeOfItem(const QTreeWidgetItem &item);
QString TypeKeyOfItem(const QTreeWidgetItem &item);

} // namespace masterdata

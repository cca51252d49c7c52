/*
 * Fills a QTreeWidget with the rows of a type data set under one root, either flat or nested by
 * code prefix. Each node keeps its type key in a user role and counts the list rows whose codes
 * begin with its code.
 */
#include "masterdata/TypeTree.h"

#include "core/DataSet.h"
#include "masterdata/ListRows.h"

#include <QTreeWidget>

#include <algorithm>

namespace masterdata {

namespace {

const QString Separator = QStringLiteral(" | ");
constexpr int KeyRole = Qt::UserRole;

struct TypeRow {
    QString key;
    QString code;
    QString name;
};

QTreeWidgetItem *NewNode(QTreeWidgetItem *parent, const TypeRow &type, int rows)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, type.code + Separator + type.name + QStringLiteral(" (") + QString::number(rows) + QLatin1Char(')'));
    item->setData(0, KeyRole, type.key);
    return item;
}

} // namespace

QString TypeCodeOfItem(const QTreeWidgetItem &item) { return item.text(0).section(Separator, 0, 0); }

QString TypeKeyOfItem(const QTreeWidgetItem &item) { return item.data(0, KeyRole).toString(); }

QString FillTypeTree(QTreeWidget &tree, const TypeTreeSource &source, const QString &rootText,
                     const QHash<QString, int> &rowsByCode)
{
    tree.clear();
    auto *root = new QTreeWidgetItem(&tree);
    root->setText(0, rootText);
    tree.setCurrentItem(root);
    const core::DataSet &types = source.types;
    const core::Field *key = types.findField(source.keyField);
    const core::Field *code = types.findField(source.codeField);
    const core::Field *name = types.findField(source.nameField);
    if (!key || !code || !name)
        return QStringLiteral("%1, %2, %3: ?").arg(source.keyField, source.codeField, source.nameField);
    std::vector<TypeRow> rows;
    for (int row = 0; row < types.recordCount(); ++row)
        rows.push_back({types.valueAt(row, key->index()).toString(), types.valueAt(row, code->index()).toString(),
                        types.valueAt(row, name->index()).toString()});
    if (source.hierarchical)
        std::stable_sort(rows.begin(), rows.end(), [](const TypeRow &a, const TypeRow &b) { return a.code < b.code; });
    QTreeWidgetItem *current = root;
    for (const TypeRow &type : rows) {
        // The count goes by prefix, so a parent's count includes the rows of all its descendants,
        // also in the flat tree.
        const int count = CountRowsWithPrefix(rowsByCode, type.code);
        if (!source.hierarchical) {
            NewNode(root, type, count);
            continue;
        }
        // Up from the last node to the nearest one whose code starts the new code (or the root).
        while (current != root && !type.code.startsWith(TypeCodeOfItem(*current)))
            current = current->parent();
        // Example: codes 01, 0101, 0102, 02 place 01 under the root, 0101 and 0102 under 01, and
        // 02 back under the root.
        current = NewNode(current, type, count);
    }
    tree.expandAll();
    return {};
}

} // namespace masterdata

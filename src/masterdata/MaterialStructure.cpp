/*
 * Builds bills of material from the cached component modules. Each module's rows become
 * ComponentRow values (assembly, component, quantity). A depth-first search checks them for a way
 * back to an assembly, and a breadth-first walk turns them into a StructureNode tree for the
 * shared tree dialog. Goods join the same row list under their negated number. Node texts come
 * from the material module's code, name and source-type columns in the base-data caches.
 */
#include "masterdata/MaterialStructure.h"

#include "core/DataSet.h"
#include "forms/BaseDataAccess.h"
#include "forms/FormEnvironment.h"
#include "forms/SmallDialogs.h"
#include "forms/Translate.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"

#include <QQueue>
#include <QSet>
#include <QTreeWidget>

namespace masterdata {
namespace Internal {

QString MaterialField(const forms::FormEnvironment &env, qint64 materialNo, const QString &column)
{
    if (!env.caches || column.isEmpty())
        return {};
    return env.caches->GetBaseDataFieldValue(MaterialModule, QString::number(materialNo), column, false);
}

const metadata::TModuleClass *ModuleOfCode(const forms::FormEnvironment &env, const QString &moduleCode)
{
    return env.modules ? env.modules->GetModulePropertyByCode(moduleCode) : nullptr;
}

QString MaterialCodeAndName(const forms::FormEnvironment &env, qint64 materialNo)
{
    const metadata::TModuleClass *material = ModuleOfCode(env, MaterialModule);
    if (!material)
        return {};
    const QString code = MaterialField(env, materialNo, material->PrimaryCodeField);
    const QString name = MaterialField(env, materialNo, material->PrimaryNameField);
    // Both parts empty means the cache does not know the material; callers then show the number
    // instead, as DescribeMaterialCycle does.
    if (code.isEmpty() && name.isEmpty())
        return {};
    return code + QStringLiteral(" | ") + name;
}

QString ChildText(const forms::FormEnvironment &env, const ComponentRow &row)
{
    // Example: code M1, name Board, quantity 2.5 and source type Bought give "M1 | Board * 2.5
    // (Bought)".
    return MaterialCodeAndName(env, row.component) + QStringLiteral(" * ") + QString::number(row.quantity) +
        QStringLiteral("   (") + MaterialField(env, row.component, QStringLiteral("MaterialSourceTypeName")) +
        QLatin1Char(')');
}

void AddItems(QTreeWidgetItem *parent, const StructureNode &node)
{
    for (const StructureNode &child : node.children)
        AddItems(new QTreeWidgetItem(parent, QStringList{child.text}), child);
}

void ShowTree(const StructureNode &tree, QWidget *parent)
{
    forms::TfrmTreeView *dialog = forms::frmTreeView();
    // The shared dialog is parented to the caller's window only while it runs and is detached
    // afterwards; passing its own window flags keeps it a separate dialog window.
    dialog->setParent(parent, dialog->windowFlags());
    dialog->CanSelect = false;
    dialog->TreeViewBase->clear();
    auto *root = new QTreeWidgetItem(dialog->TreeViewBase, QStringList{tree.text});
    AddItems(root, tree);
    dialog->exec();
    dialog->setParent(nullptr, dialog->windowFlags());
}

}   // namespace Internal

QList<ComponentRow> ComponentRowsOf(const forms::FormEnvironment &env, const QString &moduleCode)
{
    QList<ComponentRow> rows;
    const metadata::TModuleClass *module = Internal::ModuleOfCode(env, moduleCode);
    // A module unknown to the metadata, or one without cached rows, gives no rows.
    const core::DataSet *cached = module ? forms::CachedBaseData(env, moduleCode, true) : nullptr;
    if (!cached)
        return rows;
    const core::Field *assembly = cached->findField(module->FirstPrimaryKeyField);
    const core::Field *component = cached->findField(module->SecondPrimaryKeyField);
    // An empty QuantityField falls back to a column named Quantity; when neither exists every
    // quantity reads 0.
    const core::Field *quantity =
        cached->findField(module->QuantityField.isEmpty() ? QStringLiteral("Quantity") : module->QuantityField);
    if (!assembly || !component)
        return rows;
    for (int row = 0; row < cached->recordCount(); ++row)
        rows.append({cached->valueAt(row, assembly->index()).toInt64(),
                     cached->valueAt(row, component->index()).toInt64(),
                     quantity ? cached->valueAt(row, quantity->index()).toDouble() : 0.0});
    return rows;
}

QList<ComponentRow> CombinedMaterialComponents(const forms::FormEnvironment &env)
{
    return ComponentRowsOf(env, SelfMadeComponentModule) + ComponentRowsOf(env, OutsourcingComponentModule);
}

QList<qint64> ComponentCycle(const QList<ComponentRow> &rows, qint64 assembly, qint64 component)
{
    if (component == assembly)
        return {assembly, assembly};
    // Depth first from the new component, keeping the way down; a material seen once is not walked again.
    QList<qint64> way{assembly, component};
    QSet<qint64> walked{component};
    // `next` holds one scan position per level of `way` below the assembly, and each level
    // searches the rows from the start for those whose assembly is that level's material.
    QList<QList<ComponentRow>::const_iterator> next{rows.cbegin()};
    while (!next.isEmpty()) {
        const qint64 current = way.last();
        auto &it = next.last();
        while (it != rows.cend() && it->assembly != current)
            ++it;
        // When this material has no further rows, the search steps back one level, dropping its
        // scan position and its entry on the way. Once the component level is dropped the search
        // is over and no cycle exists.
        if (it == rows.cend()) {
            next.removeLast();
            way.removeLast();
            continue;
        }
        const qint64 child = it->component;
        ++it;
        // Example: rows B→C and C→A, with assembly A and new component B, walk A, B, C and return
        // A, B, C, A.
        if (child == assembly)
            return way << assembly;
        // A material walked before is either still on the way, where its rows are being searched,
        // or was searched in full without reaching the assembly. So each material is expanded only
        // once.
        if (walked.contains(child))
            continue;
        walked.insert(child);
        way << child;
        next << rows.cbegin();
    }
    return {};
}

QString DescribeMaterialCycle(const forms::FormEnvironment &env, const QList<qint64> &cycle)
{
    QStringList names;
    for (const qint64 material : cycle) {
        const QString text = Internal::MaterialCodeAndName(env, material);
        // The number is used for a material the cache cannot name, so every step of the cycle
        // still appears.
        names << (text.isEmpty() ? QString::number(material) : text);
    }
    return names.join(QStringLiteral(" → "));
}

StructureNode BuildMaterialStructure(const forms::FormEnvironment &env, const QList<ComponentRow> &rows, qint64 root,
                                     const QString &rootText)
{
    StructureNode tree{rootText, root, {}};
    struct Pending {
        StructureNode *node;
        QSet<qint64> branch;   // the materials from the root down to the node
    };
    QQueue<Pending> queue;
    // The branch starts with the root, so a component that contains the root again is listed but
    // not expanded.
    queue.enqueue({&tree, {root}});
    while (!queue.isEmpty()) {
        Pending pending = queue.dequeue();
        for (const ComponentRow &row : rows)
            if (row.assembly == pending.node->material)
                pending.node->children.append({Internal::ChildText(env, row), row.component, {}});
        // The children are complete: pointers into the list stay valid from here on.
        for (StructureNode &child : pending.node->children) {
            // Only materials on this node's own branch stop the descent, so a sub-assembly used
            // under several parents is expanded under each. Example: rows A→B and B→A under root A
            // show B with a child A, and that A has no children.
            if (pending.branch.contains(child.material))
                continue;
            QSet<qint64> branch = pending.branch;
            branch.insert(child.material);
            queue.enqueue({&child, branch});
        }
    }
    return tree;
}

StructureNode MaterialStructure(const forms::FormEnvironment &env, qint64 materialNo)
{
    return BuildMaterialStructure(env, CombinedMaterialComponents(env), materialNo,
                                  Internal::MaterialCodeAndName(env, materialNo));
}

bool GoodsStructure(const forms::FormEnvironment &env, qint64 goodsNo, StructureNode &tree)
{
    // Goods numbers are negated so that they never meet material numbers.
    QList<ComponentRow> rows;
    for (ComponentRow row : ComponentRowsOf(env, GoodsComponentModule)) {
        if (row.assembly != goodsNo)
            continue;
        // Example: goods 5 with component 12 becomes the row −5 → 12, and the material rows then
        // continue below 12.
        row.assembly = -goodsNo;
        rows << row;
    }
    if (rows.isEmpty())
        return false;
    const metadata::TModuleClass *goods = Internal::ModuleOfCode(env, QStringLiteral("frmGoods"));
    const QString name = goods && env.caches
        ? env.caches->GetBaseDataFieldValue(goods->ModuleCode, QString::number(goodsNo), goods->PrimaryNameField, false)
        : QString();
    tree = BuildMaterialStructure(env, rows + CombinedMaterialComponents(env), -goodsNo, name);
    return true;
}

void ShowMaterialStructure(const forms::FormEnvironment &env, qint64 materialNo, QWidget *parent)
{
    Internal::ShowTree(MaterialStructure(env, materialNo), parent);
}

void ShowGoodsStructure(const forms::FormEnvironment &env, qint64 goodsNo, QWidget *parent)
{
    StructureNode tree;
    if (GoodsStructure(env, goodsNo, tree))
        Internal::ShowTree(tree, parent);
}

bool ShowBillOfMaterialStructure(const forms::FormEnvironment &env, const QString &moduleCode, const QString &keyValue,
                                 QWidget *parent)
{
    const metadata::TModuleClass *module = Internal::ModuleOfCode(env, moduleCode);
    if (!module)
        return false;
    // Only the first key part is used. A component row's key "12,34" gives 12, its assembly, and a
    // plain key "12" gives 12 too.
    const qint64 key = keyValue.section(QLatin1Char(','), 0, 0).toLongLong();
    // Goods modules report true even when the goods has no components and nothing opens.
    if (moduleCode == QLatin1String("frmGoods") || moduleCode == GoodsComponentModule) {
        ShowGoodsStructure(env, key, parent);
        return true;
    }
    if (moduleCode == SelfMadeComponentModule || moduleCode == OutsourcingComponentModule ||
        metadata::ModuleStores::IsMaterialModuleCode(*module)) {
        ShowMaterialStructure(env, key, parent);
        return true;
    }
    return false;
}

}   // namespace masterdata

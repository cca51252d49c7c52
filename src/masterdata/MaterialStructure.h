#pragma once
// Bills of material: the component rows of the self-made and outsourced materials (assembly, component,
// quantity) taken from the caches, the check that a component list does not contain its own assembly, and
// the structure trees of a material or a goods item shown in the tree dialog.
#include <QList>
#include <QString>

class QWidget;

namespace forms {
struct FormEnvironment;
}

namespace masterdata {

inline const QString SelfMadeComponentModule = QStringLiteral("frmSelfMadeMaterialComponent");
inline const QString OutsourcingComponentModule = QStringLiteral("frmOutsourcingMaterialComponent");
inline const QString GoodsComponentModule = QStringLiteral("frmGoodsComponent");
inline const QString MaterialModule = QStringLiteral("frmMaterial");

struct ComponentRow {
    qint64 assembly = 0;
    qint64 component = 0;
    double quantity = 0;
};

// The cached rows of both material component modules, self-made first.
QList<ComponentRow> CombinedMaterialComponents(const forms::FormEnvironment &env);
// The cached rows of one component module (assembly in its first key, component in its second).
QList<ComponentRow> ComponentRowsOf(const forms::FormEnvironment &env, const QString &moduleCode);

// The way by which `assembly` would contain itself once it holds `component`: assembly, component, ...,
// assembly. Empty when there is none.
QList<qint64> ComponentCycle(const QList<ComponentRow> &rows, qint64 assembly, qint64 component);
// "code | name" of each material of a cycle joined with " → ".
QString DescribeMaterialCycle(const forms::FormEnvironment &env, const QList<qint64> &cycle);

// A node of a structure tree: its text and the material it stands for (goods are negative).
struct StructureNode {
    QString text;
    qint64 material = 0;
    QList<StructureNode> children;
};

// The tree under `root` (breadth first), each child "code | name * quantity   (source type)". A material
// met again on its own branch is shown but not descended into.
StructureNode BuildMaterialStructure(const forms::FormEnvironment &env, const QList<ComponentRow> &rows, qint64 root,
                                     const QString &rootText);
// Material m: its root shows its code and name. Goods g: the goods' components under −g, then the materials.
StructureNode MaterialStructure(const forms::FormEnvironment &env, qint64 materialNo);
// False (nothing to show) when the goods has no components.
bool GoodsStructure(const forms::FormEnvironment &env, qint64 goodsNo, StructureNode &tree);

// The tree dialog, modal and without selection.
void ShowMaterialStructure(const forms::FormEnvironment &env, qint64 materialNo, QWidget *parent = nullptr);
void ShowGoodsStructure(const forms::FormEnvironment &env, qint64 goodsNo, QWidget *parent = nullptr);
// The list's structure button: goods modules show the goods structure of the record, material and
// component modules the material structure (of a component row: its assembly). False when the module has
// no structure.
bool ShowBillOfMaterialStructure(const forms::FormEnvironment &env, const QString &moduleCode, const QString &keyValue,
                                 QWidget *parent = nullptr);

}   // namespace masterdata

#pragma once
// Finance figures (costs, purchase prices, salaries, amounts: the fields the metadata marks FinanceFieldFlag)
// reach only employees who may see them. For the others the server answers these columns empty and leaves
// their stored values alone when such an employee writes.
#include "metadata/ModuleStores.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace appserver {

class FinanceMask final {
public:
    FinanceMask() = default;   // hides nothing

    // The finance columns of a module (every table of it).
    static FinanceMask ofModule(const metadata::ModuleStores &stores, int moduleNo);
    // The finance columns of every module: for answers that belong to no one module.
    static FinanceMask ofAllModules(const metadata::ModuleStores &stores);

    bool isEmpty() const { return m_columns.isEmpty(); }
    bool hides(const QString &column) const { return m_columns.contains(column.toLower()); }

    // The uncompressed packet with the values of the hidden columns emptied. The columns stay, so the
    // client's fields and grids fit; nothing when the packet has no hidden column (the caller keeps its
    // answer as it was). Throws std::runtime_error when the packet cannot be read.
    std::optional<QByteArray> apply(const QByteArray &packet) const;

private:
    void addFinanceFields(const metadata::ModuleStores &stores, int moduleNo);
    QSet<QString> m_columns;   // lower case
};

} // namespace appserver

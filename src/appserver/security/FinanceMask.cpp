/*
 * Collects the finance-flagged field names of one module, or of all modules, into a lower-case
 * set. It then rewrites a packet so those columns keep their definitions but carry empty values in
 * every row. Each mask is built by scanning every field of the stores; apply reads the packet into
 * a data set and writes a masked copy.
 */
#include "FinanceMask.h"

#include "core/DataSet.h"

#include <stdexcept>

namespace appserver {

void FinanceMask::addFinanceFields(const metadata::ModuleStores &stores, int moduleNo)
{
    for (int i = 0; i < stores.FieldCount(); ++i) {
        const metadata::TModuleFieldClass *field = stores.FieldAt(i);
        // A moduleNo of -1 (ofAllModules) takes the flagged fields of every module. Names are
        // lowered so that hides() matches them regardless of case.
        if (field->FinanceFieldFlag && (moduleNo < 0 || field->ModuleNo == moduleNo))
            m_columns.insert(field->FieldName.toLower());
    }
}

FinanceMask FinanceMask::ofModule(const metadata::ModuleStores &stores, int moduleNo)
{
    FinanceMask mask;
    mask.addFinanceFields(stores, moduleNo);
    return mask;
}

FinanceMask FinanceMask::ofAllModules(const metadata::ModuleStores &stores)
{
    FinanceMask mask;
    mask.addFinanceFields(stores, -1);
    return mask;
}

std::optional<QByteArray> FinanceMask::apply(const QByteArray &packet) const
{
    // An empty mask returns before the packet is parsed, so answers cost nothing extra when no
    // finance column is hidden.
    if (isEmpty())
        return std::nullopt;
    core::DataSet source;
    if (const QString error = source.loadPacket(packet); !error.isEmpty())
        throw std::runtime_error(QStringLiteral("the answer cannot be read to withhold its finance figures: %1").arg(error).toStdString());
    std::vector<bool> hidden;
    bool any = false;
    for (int c = 0; c < source.fieldCount(); ++c) {
        hidden.push_back(hides(source.field(c).def().name));
        any = any || hidden.back();
    }
    if (!any)
        return std::nullopt;
    core::DataSet masked;
    for (int c = 0; c < source.fieldCount(); ++c)
        masked.addField(source.field(c).def());
    masked.createDataSet();
    // One row buffer is reused for every row; a hidden column gets a null Value and every other
    // column its source value.
    std::vector<core::Value> values(size_t(source.fieldCount()));
    for (int row = 0; row < source.recordCount(); ++row) {
        for (int c = 0; c < source.fieldCount(); ++c)
            values[size_t(c)] = hidden[size_t(c)] ? core::Value() : source.valueAt(row, c);
        masked.appendRowUnlogged(values);
    }
    return masked.toPacket();
}

} // namespace appserver

/*
 * Fills the head's partner columns from the base-data caches. Each of the module's supplier,
 * warehouse and customer key columns is resolved to a module field, and that field's referenced
 * module supplies the looked-up columns. RefillHeadPartners walks the configured key columns and
 * refills only those for which the head holds a non-empty key.
 */
#include "orders/HeadPartners.h"

#include "core/DataSet.h"
#include "forms/FormEnvironment.h"
#include "metadata/ModuleStores.h"
#include "metadata/uModuleClass.h"
#include "metadata/uModuleFieldClass.h"
#include "server/BaseDataCaches.h"

namespace orders {

QStringList HeadPartnerKeyColumns(const metadata::TModuleClass &module)
{
    QStringList columns;
    for (const QString &column : {module.SupplierNoField, module.WarehouseNoField, module.CustomerNoField})
        if (!column.isEmpty())
            columns << column;
    return columns;
}

bool FillHeadPartner(const OrderLineContext &context, const QString &keyColumn, const QString &key)
{
    const metadata::TModuleFieldClass *field = context.env->modules->GetModuleFieldByKeyField(context.module->ModuleNo, 1, keyColumn);
    // Without a field, or when the field references no module (RefModuleNo 0 or below), there is
    // nothing to look up.
    if (!field || field->RefModuleNo <= 0)
        return false;
    return context.env->caches->FillReferencedFields(*context.master, context.module->ModuleNo, 1, field->RefModuleNo, key,
                                                     keyColumn);
}

void RefillHeadPartners(const OrderLineContext &context)
{
    for (const QString &column : HeadPartnerKeyColumns(*context.module)) {
        const core::Field *key = context.master->findField(column);
        if (key && !key->isNull() && !key->asString().isEmpty())
            FillHeadPartner(context, column, key->asString());
    }
}

} // namespace orders

/*
 * Derives a module table's key from the metadata. Table 1 takes the module's comma list; table 2
 * takes the leading PrimaryKey fields of its line table plus the position column, or the key of
 * the module whose lines it shares.
 */
#include "TableKeys.h"

#include "metadata/ModuleStores.h"

#include <algorithm>

namespace appserver::schema {

namespace {

const QString PrimaryKeyUse = QStringLiteral("PrimaryKey");

QStringList masterKey(const metadata::TModuleClass &module)
{
    QStringList keys;
    // "BillNo, CompanyNo" gives [BillNo, CompanyNo]; empty pieces from doubled or trailing commas
    // are dropped.
    for (const QString &k : module.PrimaryKeyField.split(QLatin1Char(','), Qt::SkipEmptyParts))
        keys << k.trimmed();
    return keys;
}

// The key of a looked-up item further on (a material's number) names the item, not the line: only the
// leading PrimaryKey fields belong to the line's key.
QStringList lineKey(const metadata::ModuleStores &stores, const metadata::TModuleClass &module)
{
    const std::vector<metadata::TModuleFieldClass *> fields = stores.TableFields(module.ModuleNo, 2);
    QStringList key;
    // Fields come in table order. For BillNo (PrimaryKey), SerialNo, MaterialNo (PrimaryKey) the
    // loop stops at SerialNo, giving [BillNo], and SerialNo is then appended.
    for (const metadata::TModuleFieldClass *field : fields) {
        if (stores.GetFieldUseTypeCode(field->FieldUseTypeNo) != PrimaryKeyUse)
            break;
        key << field->FieldName;
    }
    const bool hasPosition = std::any_of(fields.begin(), fields.end(), [](const metadata::TModuleFieldClass *f) {
        return f->FieldName.compare(LinePositionField, Qt::CaseInsensitive) == 0;
    });
    if (!key.isEmpty() && hasPosition && !key.contains(LinePositionField, Qt::CaseInsensitive))
        key << LinePositionField;
    return key;
}

} // namespace

QStringList tableKeyFields(const metadata::ModuleStores &stores, const metadata::TModuleClass &module, int tableNo)
{
    if (tableNo == 1)
        return masterKey(module);
    if (tableNo != 2)
        return {};
    if (module.DetailSourceModuleNo != 0) {
        const metadata::TModuleClass *owner = stores.GetModuleProperty(module.DetailSourceModuleNo);
        // A module that names itself as the source of its lines, or names an unknown module, gets
        // an empty key.
        return owner && owner != &module ? tableKeyFields(stores, *owner, 2) : QStringList();
    }
    return lineKey(stores, module);
}

} // namespace appserver::schema

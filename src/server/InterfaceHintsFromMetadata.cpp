/*
 * Maps the frmInterfaceHint module's metadata onto an InterfaceHintSource for the generic loader,
 * and builds DescribeUsage's resolver over the module stores.
 */
#include "InterfaceHintsFromMetadata.h"

#include "metadata/ModuleStores.h"
#include "metadata/SystemDataSets.h"

namespace server {

namespace {
const QString HintModuleCode = QStringLiteral("frmInterfaceHint");
}

QString LoadInterfaceHints(const metadata::ModuleStores &stores, const metadata::SystemDataSets &systemData)
{
    const metadata::TModuleClass *module = stores.GetModulePropertyByCode(HintModuleCode);
    if (!module) {
        // Unloading first keeps the previous table from surviving a load whose module could not be
        // found.
        UnloadInterfaceHints();
        return QStringLiteral("The module \"%1\" is missing from the system data.").arg(HintModuleCode);
    }
    InterfaceHintSource source;
    source.rows = systemData.get(module->TableName);
    source.numberField = module->PrimaryKeyField;
    source.codeField = module->PrimaryCodeField;
    source.textField = module->PrimaryNameField;
    source.moduleNo = module->ModuleNo;
    source.moduleName = module->ModuleName;
    return LoadInterfaceHints(source);
}

UsageResolver MetadataUsageResolver(const metadata::ModuleStores &stores,
                                    std::function<QString(const QString &, const QString &, const QString &)> baseDataFieldValue)
{
    UsageResolver resolver;
    // The stores are captured by reference, so the resolver must not outlive them; an unknown
    // module number gives nullopt, and DescribeUsage then names the module by its number.
    resolver.findModule = [&stores](int moduleNo) -> std::optional<UsageModule> {
        const metadata::TModuleClass *module = stores.GetModuleProperty(moduleNo);
        if (!module)
            return std::nullopt;
        // isBaseData is an exact, case-sensitive comparison of ModuleTypeCode with "BaseData".
        return UsageModule{module->ModuleCode, module->ModuleName, module->ModuleTypeCode == QLatin1String("BaseData"),
                           module->PrimaryKeyFieldIsMulti, module->PrimaryCodeField};
    };
    resolver.baseDataFieldValue = std::move(baseDataFieldValue);
    return resolver;
}

} // namespace server

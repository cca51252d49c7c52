/*
 * Fills a ModuleStores for tests. The constructor first adds the operator, control, field use type
 * and data type dictionaries that the SQL code looks up by number. After that, module, field, sql
 * and reportTemplate add records with default values and run an optional setUp callback last, so a
 * test overrides only what it needs. Each field is handed a per-module-and-table counter kept in
 * m_counters.
 */
#include "StoreBuilder.h"

namespace sqltest {

StoreBuilder::StoreBuilder(metadata::ModuleStores &stores) : m_stores(stores)
{
    // The operator numbers follow the Operator enum, with Between set apart at 60.
    const std::pair<int, const char *> operators[] = {{OpContains, "**ABC**"}, {OpStartsWith, "ABC****"},
        {OpEndsWith, "****ABC"}, {OpEqual, "="}, {OpLess, "<"}, {OpLessEqual, "<="}, {OpBetween, "Between"}};
    for (const auto &[no, code] : operators)
        m_stores.OperatorTypes.add(no, QString::fromLatin1(code));
    const char *controls[] = {"Text", "IntText", "DateText", "PasswordText", "CheckBox", "RadioButton", "ComboBox", "PopUpBox"};
    // Control types are numbered from 1 in the order listed.
    for (int i = 0; i < int(std::size(controls)); ++i)
        m_stores.ControlTypes.add(i + 1, QString::fromLatin1(controls[i]));
    const char *useTypes[] = {"PrimaryKey", "PrimaryCode", "PrimaryName", "AuditFlag", "EditDate", "WarehouseNo",
        "SupplierNo", "CustomerNo", "Quantity", "Amount", "Price", "AccountNo", "ToAccountNo", "AccountPaymentAmount",
        "ParentOrderNo", "ParentOrderFinishAmount", "UnFinishAmount", "InvoiceAmount", "ToAccountName"};
    // Field use types are numbered 1 to 19 in the order listed, and useType looks them up by code.
    for (int i = 0; i < int(std::size(useTypes)); ++i)
        m_stores.FieldUseTypes.add(i + 1, QString::fromLatin1(useTypes[i]));
    m_stores.FieldDataTypes.add(1, QStringLiteral("int"));
    m_stores.FieldDataTypes.add(2, QStringLiteral("numeric(18, 3)"));
}

metadata::TModuleClass &StoreBuilder::module(int moduleNo, const QString &code, const QString &typeCode,
                                             const std::function<void(metadata::TModuleClass &)> &setUp)
{
    auto module = std::make_unique<metadata::TModuleClass>();
    module->ModuleNo = moduleNo;
    module->ModuleCode = code;
    // The name drops the first three characters of the code, so "frmSaleOrder" becomes
    // "SaleOrder".
    module->ModuleName = code.mid(3);
    module->ModuleTypeCode = typeCode;
    module->DetailTableRefKeyField = QStringLiteral("OrderNo");
    if (setUp)
        setUp(*module);
    return *m_stores.AddModule(std::move(module));
}

metadata::TModuleFieldClass &StoreBuilder::field(int moduleNo, int tableNo, const QString &name,
                                                 const std::function<void(metadata::TModuleFieldClass &)> &setUp)
{
    // The counter for this module and table is created at 0 on first use and handed to
    // AddModuleFieldRecord.
    metadata::TModuleFieldClass *field = m_stores.AddModuleFieldRecord(moduleNo, tableNo, name, m_counters[{moduleNo, tableNo}]);
    field->FieldCaption = name;
    field->ReportVisibleFlag = true;
    field->VisibleFlag = true;
    if (setUp)
        setUp(*field);
    return *field;
}

metadata::TModuleSQLClass &StoreBuilder::sql(int moduleNo, int tableNo, const QString &tableName)
{
    metadata::TModuleSQLClass *record = m_stores.AddModuleSQLRecord(moduleNo, tableNo);
    record->TableName = tableName;
    // Table 1 sets the module's TableName and any other number sets its DetailTableName. Nothing
    // is set if the module has not been added yet, so module should be called before sql.
    if (metadata::TModuleClass *module = m_stores.GetModuleProperty(moduleNo))
        (tableNo == 1 ? module->TableName : module->DetailTableName) = tableName;
    return *record;
}

void StoreBuilder::reportTemplate(const QString &name, const std::function<void(metadata::TModuleFieldClass &)> &setUp)
{
    // Report template fields belong to no module or table but get the same visible defaults as
    // ordinary fields.
    auto field = std::make_unique<metadata::TModuleFieldClass>();
    field->FieldName = name;
    field->FieldCaption = name;
    field->ReportVisibleFlag = true;
    field->VisibleFlag = true;
    if (setUp)
        setUp(*field);
    m_stores.AddReportTemplateFieldRecord(std::move(field));
}

} // namespace sqltest

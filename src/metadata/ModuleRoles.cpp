/*
 * Maps field use-type codes to the TModuleClass string members that hold the name of a module's
 * role field, such as its quantity or customer field. RolePropertyOf returns the member pointer
 * for a code, and ApplyFieldRole writes a field name through it. Lookup is case-sensitive; an
 * unlisted code, "PrimaryKey" among them, gives a null pointer and no change.
 */
#include "metadata/ModuleRoles.h"

#include <QHash>

namespace metadata {

namespace {

using Property = QString TModuleClass::*;

// A function-local static, built once on first use and only read afterwards. Two keys differ from
// their member names: ParentOrderNo maps to FieldRefToParentOrderNo, and DetailLinkToMaster maps
// to DetailTableRefKeyField.
const QHash<QString, Property> &roleTable()
{
    static const QHash<QString, Property> table = {
        {QStringLiteral("PrimaryCode"), &TModuleClass::PrimaryCodeField},
        {QStringLiteral("PrimaryName"), &TModuleClass::PrimaryNameField},
        {QStringLiteral("DepartmentNo"), &TModuleClass::DepartmentNoField},
        {QStringLiteral("EmployeeNo"), &TModuleClass::EmployeeNoField},
        {QStringLiteral("CreatorNo"), &TModuleClass::CreatorNoField},
        {QStringLiteral("CreateDate"), &TModuleClass::CreateDateField},
        {QStringLiteral("EditorNo"), &TModuleClass::EditorNoField},
        {QStringLiteral("EditDate"), &TModuleClass::EditDateField},
        {QStringLiteral("AuditFlag"), &TModuleClass::AuditFlagField},
        {QStringLiteral("AuditDate"), &TModuleClass::AuditDateField},
        {QStringLiteral("AuditorNo"), &TModuleClass::AuditorNoField},
        {QStringLiteral("ParentOrderNo"), &TModuleClass::FieldRefToParentOrderNo},
        {QStringLiteral("WarehouseNo"), &TModuleClass::WarehouseNoField},
        {QStringLiteral("SupplierNo"), &TModuleClass::SupplierNoField},
        {QStringLiteral("DetailLinkToMaster"), &TModuleClass::DetailTableRefKeyField},
        {QStringLiteral("CustomerNo"), &TModuleClass::CustomerNoField},
        {QStringLiteral("ManufactureEmployeeNo"), &TModuleClass::ManufactureEmployeeNoField},
        {QStringLiteral("PaymentFinishFlag"), &TModuleClass::PaymentFinishFlagField},
        {QStringLiteral("CustomerDepositAmount"), &TModuleClass::CustomerDepositAmountField},
        {QStringLiteral("CustomerConsumptionPoints"), &TModuleClass::CustomerConsumptionPointsField},
        {QStringLiteral("AccountNo"), &TModuleClass::AccountNoField},
        {QStringLiteral("AccountPaymentAmount"), &TModuleClass::AccountPaymentAmountField},
        {QStringLiteral("AccountPaymentHandlerNo"), &TModuleClass::AccountPaymentHandlerNoField},
        {QStringLiteral("AccountPaymentDate"), &TModuleClass::AccountPaymentDateField},
        {QStringLiteral("ToAccountNo"), &TModuleClass::ToAccountNoField},
        {QStringLiteral("ToAccountPaymentAmount"), &TModuleClass::ToAccountPaymentAmountField},
        {QStringLiteral("Quantity"), &TModuleClass::QuantityField},
        {QStringLiteral("InventoryQuantity"), &TModuleClass::InventoryQuantityField},
        {QStringLiteral("UnFinishQuantity"), &TModuleClass::UnFinishQuantityField},
        {QStringLiteral("QuantityFinishFlag"), &TModuleClass::QuantityFinishFlagField},
        {QStringLiteral("QuantityAbandonFinishFlag"), &TModuleClass::QuantityAbandonFinishFlagField},
        {QStringLiteral("DetailQuantityFinishFlag"), &TModuleClass::DetailQuantityFinishFlagField},
        {QStringLiteral("BoxQuantity"), &TModuleClass::BoxQuantityField},
        {QStringLiteral("QuantityInBox"), &TModuleClass::QuantityInBoxField},
        {QStringLiteral("ParentOrderFinishAmount"), &TModuleClass::ParentOrderFinishAmountField},
        {QStringLiteral("UnFinishAmount"), &TModuleClass::UnFinishAmountField},
        {QStringLiteral("FinishQuantity"), &TModuleClass::FinishQuantityField},
        {QStringLiteral("Price"), &TModuleClass::PriceField},
        {QStringLiteral("SourceOrderNo"), &TModuleClass::SourceOrderNoField},
        {QStringLiteral("DiscountRate"), &TModuleClass::DiscountRateField},
        {QStringLiteral("PriceIncludeTax"), &TModuleClass::PriceIncludeTaxField},
        {QStringLiteral("PreTaxAmount"), &TModuleClass::PreTaxAmountField},
        {QStringLiteral("TaxRate"), &TModuleClass::TaxRateField},
        {QStringLiteral("TaxAmount"), &TModuleClass::TaxAmountField},
        {QStringLiteral("Amount"), &TModuleClass::AmountField},
        {QStringLiteral("InvoiceAmount"), &TModuleClass::InvoiceAmountField},
        {QStringLiteral("Remark"), &TModuleClass::RemarkField},
        {QStringLiteral("PrintedCount"), &TModuleClass::PrintedCountField},
        {QStringLiteral("UserDatabaseName"), &TModuleClass::UserDatabaseNameField},
        {QStringLiteral("StorageLocationCodeQuantity"), &TModuleClass::StorageLocationCodeQuantityField},
    };
    return table;
}

} // namespace

// The nullptr default makes an unknown code yield a null member pointer rather than some other
// member.
QString TModuleClass::*RolePropertyOf(const QString &useTypeCode) { return roleTable().value(useTypeCode, nullptr); }

bool ApplyFieldRole(TModuleClass &module, const QString &useTypeCode, const QString &fieldName)
{
    const Property property = RolePropertyOf(useTypeCode);
    // Returns false for an unlisted code, and the module is left unchanged.
    if (!property)
        return false;
    // Example: ApplyFieldRole(m, "Quantity", "DetailQuantity") sets m.QuantityField to
    // "DetailQuantity". A later call with the same code overwrites it, so the last field applied
    // for a use type wins.
    module.*property = fieldName;
    return true;
}

} // namespace metadata

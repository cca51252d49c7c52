#pragma once
// The module record: what a module is, which tables it uses, which of its columns play which business role.
#include "metadata/RecordMembers.h"

#include <QString>

namespace metadata {

// Plain data, filled by the loader and read-only afterwards. A null column reads as false / 0 / "".
struct TModuleClass {
    int ModuleNo = 0;
    QString ModuleCode;
    QString ModuleName;
    QString ModuleShortName;
    QString ModuleTypeCode;                 // "BaseData", "Order", "Report", "Map"
    QString ModuleUseTypeCode;
    int ModuleUseTypeRefModuleNo = 0;
    bool VisibleFlag = false;
    bool RightControlEnabled = false;
    int ImageIndex = 0;
    QString Hint;
    QString TableName;                      // from the table-1 SQL record
    QString DetailTableName;                // from the table-2 SQL record
    QString DetailTableRefKeyField;         // role "DetailLinkToMaster", default "OrderNo"
    QString ImageTableName;
    QString OrderFlag;                      // carried, empty
    QString PrefFieldName;                  // prefix of the standard fields; "Finish" marks a completing child
    int ModuleTypeNo = 0;
    bool CanAddMaster = false;              // column "CanAdd"
    bool CanEditMaster = false;             // column "CanEdit"
    bool CanDeleteMaster = false;           // column "CanDelete"
    bool CanAddDetail = false;
    bool CanEditDetail = false;
    bool CanDeleteDetail = false;
    bool CanAudit = false;
    bool RequireAudit = false;
    QString PrimaryKeyField;                // comma list of the master primary-key fields, in field order
    bool PrimaryKeyFieldIsMulti = false;
    QString FirstPrimaryKeyField;
    QString SecondPrimaryKeyField;
    QString PrimaryCodeField;
    QString PrimaryNameField;
    QString OrderNoField;                   // carried, empty; the order number column is always "OrderNo"
    QString OrderDateField;
    QString DepartmentNoField;
    QString EmployeeNoField;
    QString CreatorNoField;
    QString CreateDateField;
    QString EditorNoField;
    QString EditDateField;
    QString AuditFlagField;
    QString AuditDateField;
    QString AuditorNoField;
    QString AuditorNameField;
    int PaymentModuleNo = 0;
    int InvoiceModuleNo = 0;
    bool ModuleAmountEnabled = false;
    int UpdateAccountFlag = 0;
    QString AccountNoField;
    QString AccountPaymentAmountField;
    QString AccountPaymentHandlerNoField;
    QString AccountPaymentDateField;
    QString ToAccountNoField;
    QString ToAccountPaymentAmountField;
    QString SumAccountPaymentAmountField;
    bool UpdateCustomerConsumptionQuantityFlag = false;
    bool UpdateCustomerConsumptionAmountFlag = false;
    QString CustomerConsumptionPointsField;
    int UpdateCustomerConsumptionPointsFlag = 0;
    QString CustomerDepositAmountField;
    int UpdateCustomerDepositAmountFlag = 0;
    QString QuantityField;
    QString InventoryQuantityField;
    QString SumQuantityField;
    bool QuantityNeedToBeFinished = false;
    QString FinishQuantityField;
    QString UnFinishQuantityField;
    QString QuantityFinishFlagField;
    QString QuantityAbandonFinishFlagField;
    QString DetailQuantityFinishFlagField;
    QString BoxQuantityField;
    QString QuantityInBoxField;
    QString PriceField;
    bool AllowQuantityMoreThanParentQuantity = false;
    QString DiscountRateField;
    QString PriceIncludeTaxField;
    QString PreTaxAmountField;
    QString TaxRateField;
    QString TaxAmountField;
    QString AmountField;
    QString ParentOrderFinishAmountField;
    QString UnFinishAmountField;
    QString SumAmountField;
    QString PaymentFinishFlagField;
    QString MasterFinanceFieldList;
    QString DetailFinanceFieldList;
    QString WarehouseNoField;
    QString SupplierNoField;
    QString CustomerNoField;
    QString ManufactureEmployeeNoField;
    int UpdateInventoryFlag = 0;            // sign = direction of the inventory movement
    bool FilterZeroQuantity = false;
    bool FilterZeroQuantityAfterAudit = false;
    bool WarnGoodsShelfLifeExpirationBeforeAudit = false;
    QString InvoiceAmountField;
    QString SumInvoiceAmountField;
    QString FieldRefToParentOrderNo;
    QString SourceOrderNoField;
    int ParentModuleNo = 0;
    QString ParentTableName;
    QString ParentAuditFlagField;
    bool IsReturnModule = false;
    int ReturnModuleNo = 0;
    QString SubModuleNoList;                // comma list, in load order
    int PrimarySubModuleNo = 0;
    bool IsPrimarySubModule = false;
    int ReportModuleNo = 0;
    QString ProcedureAfterSave;
    QString ProcedureAfterAudit;
    QString ProcedureAfterUnAudit;
    int DetailSourceModuleNo = 0;
    bool OnlyOneRecordInDetail = false;
    int UnfinishedParentReportModuleNo = 0;
    bool MustSelectFromUnfinishedParent = false;
    bool UseParentQuantityField = false;
    bool IsForeign = false;
    QString RemarkField;
    QString PrintedCountField;
    QString UserDatabaseNameField;
    QString StorageLocationCodeQuantityField;
    QString StorageLocationTableName;
    bool DetailBoxEnabled = false;
};

// Every member in declaration order, with the "Module" column that fills it (nullptr for derived ones).
const std::vector<RecordMember<TModuleClass>> &ModuleClassMembers();

} // namespace metadata

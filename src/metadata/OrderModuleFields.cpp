// The standard fields of order modules: master head, bookkeeping, master sums and the detail lines.
#include "core/FieldText.h"
#include "metadata/Language.h"
#include "metadata/LoadModuleData.h"
#include "metadata/ModuleFieldTemplates.h"

namespace metadata {

namespace {

// Case-insensitive name equality, used when matching parent column names against field and key
// names.
bool sameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Builds the field records of one order module. Master (table 1) fields are added straight to the
// stores, and detail fields are gathered in a DetailFieldList and stored at the end. Along the way
// it writes role properties onto the module, such as OrderDateField, AuditorNameField and the sum
// fields, and it may set QuantityNeedToBeFinished on the parent.
class OrderBuilder final {
public:
    // The parent is resolved once from ParentModuleNo and is nullptr when that is below 1 or
    // unknown. sharesDetail and inventory are also fixed here, so later changes to the module do
    // not affect them.
    OrderBuilder(ModuleStores &stores, TModuleClass &module)
        : s(stores), m(module), prefix(module.PrefFieldName), parent(stores.GetModuleProperty(module.ParentModuleNo)),
          sharesDetail(stores.SharesParentDetailTable(module)), inventory(module.UpdateInventoryFlag != 0)
    {
    }

    void build(FieldRecords storedMaster, FieldRecords storedDetail)
    {
        // The master table is finished and analysed before any detail field exists. Sums are then
        // added to the master from the detail list, so masterCounter keeps counting after the
        // bookkeeping fields. The detail table is stored last.
        buildMaster(storedMaster);
        AnalyseModuleMaster(s, m);
        DetailFieldList list;
        buildDetailList(list);
        addMasterSums(list, storedDetail);
        addInvoiceCopiesOfParent();
        storeDetail(list, storedDetail);
    }

private:
    // ---- helpers

    int useType(const QString &code)
    {
        // An unlisted code records a message and gives 0 (no use type), so the build goes on. The
        // strict GetFieldUseTypeNo would throw instead.
        if (s.FieldUseTypes.containsCode(code))
            return s.FieldUseTypes.number(code);
        s.AddMessage(QStringLiteral("%1: the use type \"%2\" is not in the system data \"FieldUseType\"")
                         .arg(s.DescribeModule(m.ModuleNo), code));
        return 0;
    }

    TModuleFieldClass *master(const QString &plainName, const QString &withPrefix = {})
    {
        // Every master field goes through the one masterCounter, so serials follow the order of
        // the calls across all the build steps.
        return AddTemplateField(s, m.ModuleNo, 1, plainName, masterCounter, withPrefix);
    }

    std::unique_ptr<TModuleFieldClass> templateField(const QString &plainName, const QString &fieldName)
    {
        auto field = NewTemplateField(s, plainName, fieldName);
        // A missing template still yields a bare record that carries only the name, so the column
        // is never dropped and only a message is recorded.
        if (!field) {
            s.AddMessage(QStringLiteral("%1: the order template has no field \"%2\"; \"%3\" is added without attributes")
                             .arg(s.DescribeModule(m.ModuleNo), plainName, fieldName));
            field = std::make_unique<TModuleFieldClass>();
            field->FieldName = fieldName;
        }
        return field;
    }

    TModuleFieldClass *detail(DetailFieldList &list, const QString &plainName, const QString &withPrefix = {})
    {
        // The stored name is the prefix followed by the plain name; for example, the prefix
        // "Finish" with "Quantity" gives "FinishQuantity". The list entry is tagged with the plain
        // name.
        return list.add(plainName, templateField(plainName, withPrefix + plainName));
    }

    bool storedHasUseType(const FieldRecords &stored, const QString &code) const
    {
        // True when any stored field carries the use type with this code.
        for (const auto &field : stored)
            if (s.GetFieldUseTypeCode(field->FieldUseTypeNo) == code)
                return true;
        return false;
    }

    bool detailRowsEditable() const { return m.CanEditDetail; }

    // ---- master table

    void buildMaster(const FieldRecords &stored)
    {
        // OrderNo and OrderDate always open the master table, and the date column is recorded as
        // the module's OrderDateField.
        master(QStringLiteral("OrderNo"));
        master(QStringLiteral("OrderDate"));
        m.OrderDateField = QStringLiteral("OrderDate");
        // The parent-order reference exists only for modules that pick from an unfinished parent
        // report. It is required when selection is compulsory, and it is captioned with the
        // parent's name.
        if (m.UnfinishedParentReportModuleNo > 0) {
            if (TModuleFieldClass *f = master(QStringLiteral("ParentOrderNo"))) {
                f->RequiredFlag = m.MustSelectFromUnfinishedParent;
                if (parent)
                    f->FieldCaption = parent->ModuleName;
            }
            // The parent is marked as needing its quantities finished. When that parent is itself
            // built, the flag makes it add finish flags and finish columns.
            if (parent)
                parent->QuantityNeedToBeFinished = true;
        }
        // Inventory modules get the warehouse pair, except return modules that do not pick from an
        // unfinished parent.
        if (inventory && (!m.IsReturnModule || m.UnfinishedParentReportModuleNo > 0))
            addWarehouseReference(stored);
        // Account, invoice and return modules that have a parent take the parent's supplier,
        // customer and warehouse columns.
        if ((m.ModuleUseTypeCode == QLatin1String("Account") || m.ModuleUseTypeCode == QLatin1String("Invoice")
             || m.IsReturnModule) && parent)
            copyParentParties(stored);
        if (m.IsForeign)
            addForeignHead();
        // Stored master fields come after the head fields and before the bookkeeping. A name that
        // is already present is refused by AddModuleFieldCopy with a message.
        for (const auto &field : stored)
            s.AddModuleFieldCopy(m.ModuleNo, 1, *field, masterCounter);
        addBookkeeping();
        // The finish flags come last. They are added when this module was marked by a child
        // module, or when the flag was already set.
        if (m.QuantityNeedToBeFinished) {
            master(QStringLiteral("QuantityFinishFlag"), prefix);
            master(QStringLiteral("QuantityAbandonFinishFlag"), prefix);
        }
    }

    void addWarehouseReference(const FieldRecords &stored)
    {
        QString warehouseCode;
        QString namePrefix;
        // Goods use "frmWarehouse" with no name prefix. The material codes use
        // "frmMaterialWarehouse" with the prefix "Material", giving "MaterialWarehouseNo" and
        // "MaterialWarehouseName". Other use types get no warehouse.
        if (m.ModuleUseTypeCode == QLatin1String("Goods")) {
            warehouseCode = QStringLiteral("frmWarehouse");
        } else if (ModuleStores::IsMaterialUseTypeCode(m.ModuleUseTypeCode)) {
            warehouseCode = QStringLiteral("frmMaterialWarehouse");
            namePrefix = QStringLiteral("Material");
        } else {
            return;
        }
        const TModuleClass *warehouse = s.GetModulePropertyByCode(warehouseCode);
        if (!warehouse) {
            s.AddMessage(QStringLiteral("%1: the warehouse module \"%2\" is not in the system data; no warehouse fields")
                             .arg(s.DescribeModule(m.ModuleNo), warehouseCode));
            return;
        }
        TModuleFieldClass *number = master(QStringLiteral("WarehouseNo"), namePrefix);
        if (number) {
            // When a stored field already carries the warehouse number's use type, the template
            // field gives up its own, so the stored field is the only one with that use type.
            if (storedHasUseType(stored, s.GetFieldUseTypeCode(number->FieldUseTypeNo)))
                number->FieldUseTypeNo = 0;
            if (const TModuleFieldClass *key = s.GetModuleFieldRecord(warehouse->ModuleNo, 1, warehouse->PrimaryKeyField))
                number->FieldCaption = key->FieldCaption;
        }
        if (TModuleFieldClass *name = master(QStringLiteral("WarehouseName"), namePrefix)) {
            // frmRetailOrder gets a fixed caption. Other modules take the caption of the
            // warehouse's primary name field.
            if (m.ModuleCode == QLatin1String("frmRetailOrder"))
                name->FieldCaption = QStringLiteral("零售店");
            else if (const TModuleFieldClass *n = s.GetModuleFieldRecord(warehouse->ModuleNo, 1, warehouse->PrimaryNameField))
                name->FieldCaption = n->FieldCaption;
            // The name column is keyed by the number column and references the warehouse module.
            name->KeyFieldName = namePrefix + QStringLiteral("WarehouseNo");
            name->RefModuleNo = warehouse->ModuleNo;
        }
    }

    void copyParentParties(const FieldRecords &stored)
    {
        // Each entry pairs a column of the parent with the use-type code that marks the same role
        // among the stored fields.
        const std::pair<QString, QString> parties[] = {
            {parent->SupplierNoField, QStringLiteral("SupplierNo")},
            {parent->CustomerNoField, QStringLiteral("CustomerNo")},
            {parent->WarehouseNoField, QStringLiteral("WarehouseNo")},
        };
        for (const auto &[column, role] : parties) {
            // The entry is skipped when the parent lacks the column, when this master already has
            // it, or when a stored field already carries the role.
            if (column.isEmpty() || s.GetModuleFieldRecord(m.ModuleNo, 1, column) || storedHasUseType(stored, role))
                continue;
            // Every parent master field named by the column or keyed by it is copied. This brings
            // both the number and its name field, read-only and not required.
            for (const TModuleFieldClass *field : s.TableFields(parent->ModuleNo, 1)) {
                if (!sameName(field->FieldName, column) && !sameName(field->KeyFieldName, column))
                    continue;
                if (TModuleFieldClass *copy = s.AddModuleFieldCopy(m.ModuleNo, 1, *field, masterCounter)) {
                    copy->ReadOnlyFlag = true;
                    copy->RequiredFlag = false;
                }
            }
        }
    }

    void addForeignHead()
    {
        // With a parent, ParentOrderNo is reused when present or added otherwise, and it becomes
        // read-only.
        if (parent) {
            TModuleFieldClass *ref = s.GetModuleFieldRecord(m.ModuleNo, 1, QStringLiteral("ParentOrderNo"));
            if (!ref)
                ref = master(QStringLiteral("ParentOrderNo"));
            if (ref)
                ref->ReadOnlyFlag = true;
        }
        // The "UniqueCode" template is stored under the name ForeignUserDatabaseName. It is
        // hidden, carries a fixed caption and takes the UserDatabaseName use type.
        if (TModuleFieldClass *f = AddTemplateFieldAs(s, m.ModuleNo, 1, QStringLiteral("UniqueCode"), masterCounter,
                                                      QStringLiteral("ForeignUserDatabaseName"))) {
            f->FieldCaption = QStringLiteral("账套");
            f->VisibleFlag = false;
            f->FieldUseTypeNo = useType(QStringLiteral("UserDatabaseName"));
        }
        master(QStringLiteral("ForeignCompanyName"));
        // The foreign order number takes the OrderNo template but has no use type, so it does not
        // take over the role of OrderNo.
        if (TModuleFieldClass *f = AddTemplateFieldAs(s, m.ModuleNo, 1, QStringLiteral("OrderNo"), masterCounter,
                                                      QStringLiteral("ForeignOrderNo"))) {
            f->FieldCaption = QStringLiteral("外来单据编号");
            f->FieldUseTypeNo = 0;
            f->EditFlag = true;
        }
        // The foreign audit flag is shown as an editable check box, has no use type and is left
        // out of the search panel.
        if (TModuleFieldClass *f = AddTemplateFieldAs(s, m.ModuleNo, 1, QStringLiteral("AuditFlag"), masterCounter,
                                                      QStringLiteral("ForeignAuditFlag"))) {
            f->FieldCaption = QStringLiteral("外来审核标志");
            f->FieldUseTypeNo = 0;
            f->ControlTypeNo = s.GetControlTypeNo(Codes::ControlCheckBox);
            f->EditFlag = true;
            f->SearchFlag = false;
        }
    }

    // Number fields carry the prefix, name fields do not and are keyed by their number field.
    void addPair(const char *number, const char *name)
    {
        // With the prefix "Sale", "DepartmentNo" becomes "SaleDepartmentNo", and "DepartmentName"
        // is keyed by that name.
        const QString numberName = prefix + QString::fromLatin1(number);
        master(QString::fromLatin1(number), prefix);
        if (TModuleFieldClass *f = master(QString::fromLatin1(name)))
            f->KeyFieldName = numberName;
    }

    void addBookkeeping()
    {
        addPair("DepartmentNo", "DepartmentName");
        addPair("EmployeeNo", "EmployeeName");
        addPair("CreatorNo", "CreatorName");
        master(QStringLiteral("CreateDate"), prefix);
        addPair("EditorNo", "EditorName");
        master(QStringLiteral("EditDate"), prefix);
        // The audit flag caption is prefixed with the module's short name.
        if (TModuleFieldClass *f = master(QStringLiteral("AuditFlag"), prefix))
            f->FieldCaption = m.ModuleShortName + f->FieldCaption;
        addPair("AuditorNo", "AuditorName");
        m.AuditorNameField = QStringLiteral("AuditorName");
        master(QStringLiteral("AuditDate"), prefix);
        // Remark becomes read-only when the master cannot be edited.
        if (TModuleFieldClass *f = master(QStringLiteral("Remark"), prefix))
            if (!m.CanEditMaster)
                f->ReadOnlyFlag = true;
        master(QStringLiteral("PrintedCount"), prefix);
    }

    // ---- detail list

    void buildDetailList(DetailFieldList &list)
    {
        // The line columns depend on the use type. Use types not listed here get only the common
        // trailing columns below.
        const QString &useType = m.ModuleUseTypeCode;
        if (useType == QLatin1String("Goods"))
            goodsLines(list);
        else if (ModuleStores::IsMaterialUseTypeCode(useType))
            materialLines(list);
        else if (useType == QLatin1String("ManufactureProcess") || useType == QLatin1String("EmployeeManufactureProcess")) {
            for (const char *name : {"ManufactureProcessNo", "ManufactureProcessCode", "ManufactureProcessName"})
                detail(list, QString::fromLatin1(name));
            if (useType == QLatin1String("EmployeeManufactureProcess"))
                employeePair(list, QStringLiteral("ManufactureProcess"));
            quantityBlock(list);
            priceBlock(list);
        } else if (useType == QLatin1String("EmployeeManufactureDuration")) {
            employeePair(list, QStringLiteral("Manufacture"));
            quantityBlock(list, QStringLiteral("时长"));
            priceBlock(list);
        } else if (useType == QLatin1String("Account")) {
            accountLines(list);
        } else if (useType == QLatin1String("Invoice")) {
            invoiceLines(list);
        }
        // Inventory goods modules add the storage location column.
        if (inventory && useType == QLatin1String("Goods"))
            detail(list, QStringLiteral("StorageLocationCodeQuantity"), prefix);
        // The finish columns carry the module prefix and are added only when the quantity must be
        // finished.
        if (m.QuantityNeedToBeFinished)
            for (const char *name : {"FinishQuantity", "UnFinishQuantity", "DetailQuantityFinishFlag"})
                detail(list, QString::fromLatin1(name), prefix);
        // DetailRemark is always the last column of the list, and it is read-only when the rows
        // cannot be edited.
        if (TModuleFieldClass *f = detail(list, QStringLiteral("DetailRemark")))
            if (!detailRowsEditable())
                f->ReadOnlyFlag = true;
    }

    // A read-only text column of a foreign document ("Foreign" + name, caption prefixed "外来").
    void foreignText(DetailFieldList &list, const QString &plainName, const QString &dataType)
    {
        // SetModuleFieldAsPlainText removes the reference and the use type. A given data type then
        // replaces NameText.
        TModuleFieldClass *f = list.add(plainName, templateField(plainName, QStringLiteral("Foreign") + plainName));
        s.SetModuleFieldAsPlainText(*f);
        if (!dataType.isEmpty())
            f->FieldDataTypeCode = dataType;
        f->FieldCaption = QStringLiteral("外来") + f->FieldCaption;
    }

    void goodsLines(DetailFieldList &list)
    {
        // The foreign goods columns come first, ahead of the module's own SKU and goods columns.
        if (m.IsForeign) {
            foreignText(list, QStringLiteral("SKU"), core::DataTypeCodes::CodeText);
            foreignText(list, QStringLiteral("GoodsCode"), core::DataTypeCodes::CodeText);
            for (const char *name : {"GoodsName", "ColorName", "SizeName"})
                foreignText(list, QString::fromLatin1(name), {});
        }
        detail(list, QStringLiteral("SKU"));
        if (inventory)
            detail(list, QStringLiteral("UniqueCode"));
        detail(list, QStringLiteral("GoodsCode"));
        detail(list, QStringLiteral("GoodsName"));
        if (inventory)
            detail(list, QStringLiteral("UniqueCodeEnabled"));
        detail(list, QStringLiteral("ColorName"));
        detail(list, QStringLiteral("SizeName"));
        quantityBlock(list);
        priceBlock(list);
        if (inventory) {
            detail(list, QStringLiteral("ShelfLifeEnabled"));
            detail(list, QStringLiteral("ShelfLifeDays"));
            // The condition of this if is sharesDetail, so the two dates are always added but are
            // read-only only on modules that share the parent's detail table.
            for (const char *name : {"ProductionDate", "ExpirationDate"})
                if (TModuleFieldClass *f = detail(list, QString::fromLatin1(name)); sharesDetail)
                    f->ReadOnlyFlag = true;
            detail(list, QStringLiteral("ExpirationFlag"));
        }
    }

    void materialLines(DetailFieldList &list)
    {
        if (m.IsForeign) {
            // The foreign material code and name become read-only text columns with no reference.
            // The code takes the code data type and the name the name data type.
            for (const auto &[name, type] : {std::pair{"MaterialCode", &core::DataTypeCodes::CodeText},
                                              std::pair{"MaterialName", &core::DataTypeCodes::NameText}}) {
                TModuleFieldClass *f = list.add(QString::fromLatin1(name),
                                                templateField(QString::fromLatin1(name), QStringLiteral("Foreign") + QString::fromLatin1(name)));
                ModuleStores::ClearModuleFieldReference(*f);
                f->FieldDataTypeCode = *type;
                f->ReadOnlyFlag = true;
                f->RequiredFlag = false;
                f->ControlTypeNo = s.GetControlTypeNo(Codes::ControlText);
                f->OperatorTypeNo = s.GetOperatorTypeNo(Codes::OperatorContains);
                f->FieldCaption = QStringLiteral("外来") + f->FieldCaption;
            }
        }
        // The item module comes from ModuleUseTypeRefModuleNo. When it is missing, only the item
        // columns are dropped and the quantity and price blocks still follow.
        const TModuleClass *items = s.GetModuleProperty(m.ModuleUseTypeRefModuleNo);
        if (!items) {
            s.AddMessage(QStringLiteral("%1: its item module %2 (ModuleUseTypeRefModuleNo) is not in the system data")
                             .arg(s.DescribeModule(m.ModuleNo)).arg(m.ModuleUseTypeRefModuleNo));
        } else {
            // Each reference field is listed under its own field name.
            for (auto &field : NewReferenceFields(s, m.ModuleNo, *items, ReferenceOptions{})) {
                const QString name = field->FieldName;
                list.add(name, std::move(field));
            }
            for (const char *column : {"MaterialSourceTypeName", "Specification", "WasteRate"}) {
                // Each lookup column comes from the item module's master. A column that is missing
                // records a message and is skipped.
                auto field = NewLookupField(s, *items, QString::fromLatin1(column), {}, true, true);
                if (field) {
                    const QString name = field->FieldName;
                    list.add(name, std::move(field));
                }
                else
                    s.AddMessage(QStringLiteral("%1: the item %2 has no master field \"%3\"")
                                     .arg(s.DescribeModule(m.ModuleNo), s.DescribeModule(items->ModuleNo),
                                          QString::fromLatin1(column)));
            }
        }
        quantityBlock(list);
        priceBlock(list);
    }

    void employeePair(DetailFieldList &list, const QString &q)
    {
        // With q set to "Manufacture", the columns are ManufactureEmployeeNo and
        // ManufactureEmployeeName. The number takes the ManufactureEmployeeNo use type.
        if (TModuleFieldClass *number = detail(list, QStringLiteral("EmployeeNo"), q)) {
            number->FieldUseTypeNo = useType(QStringLiteral("ManufactureEmployeeNo"));
        }
        if (TModuleFieldClass *name = detail(list, QStringLiteral("EmployeeName"), q)) {
            // The caption is the name of the module the field references. The name is keyed by the
            // number column and is required.
            name->FieldCaption = s.GetModuleNameByNo(name->RefModuleNo);
            name->KeyFieldName = q + QStringLiteral("EmployeeNo");
            name->RequiredFlag = true;
        }
    }

    void accountLines(DetailFieldList &list)
    {
        // Foreign account modules show only the account name, as text.
        if (m.IsForeign) {
            foreignText(list, QStringLiteral("AccountName"), {});
        } else {
            detail(list, QStringLiteral("AccountNo"));
            detail(list, QStringLiteral("AccountName"));
        }
        // A transfer order adds a second account pair. It reuses the AccountNo and AccountName
        // templates under the names ToAccountNo and ToAccountName, with their own use types and
        // fixed captions.
        if (m.ModuleCode == QLatin1String("frmTransferAccountOrder")) {
            TModuleFieldClass *number = list.add(QStringLiteral("AccountNo"),
                                                 templateField(QStringLiteral("AccountNo"), QStringLiteral("ToAccountNo")));
            number->FieldCaption = QStringLiteral("转入账户序号");
            number->FieldUseTypeNo = useType(QStringLiteral("ToAccountNo"));
            TModuleFieldClass *name = list.add(QStringLiteral("AccountName"),
                                               templateField(QStringLiteral("AccountName"), QStringLiteral("ToAccountName")));
            name->FieldCaption = QStringLiteral("转入账户名称");
            name->FieldUseTypeNo = useType(QStringLiteral("ToAccountName"));
            name->KeyFieldName = QStringLiteral("ToAccountNo");
        }
        TModuleFieldClass *amount = detail(list, QStringLiteral("Amount"), prefix);
        // The AccountPaymentAmount use type makes addMasterSum record this column's sum as
        // SumAccountPaymentAmountField.
        amount->FieldUseTypeNo = useType(QStringLiteral("AccountPaymentAmount"));
        amount->FieldCaption = QStringLiteral("支付金额");
        if (m.IsForeign)
            amount->ReadOnlyFlag = true;
        if (m.IsForeign) {
            foreignText(list, QStringLiteral("PaymentHandlerName"), {});
        } else {
            detail(list, QStringLiteral("PaymentHandlerNo"));
            detail(list, QStringLiteral("PaymentHandlerName"));
        }
        // The condition of this if is IsForeign, so PaymentDate is always added but is read-only
        // only for foreign modules.
        if (TModuleFieldClass *date = detail(list, QStringLiteral("PaymentDate")); m.IsForeign)
            date->ReadOnlyFlag = true;
    }

    void invoiceLines(DetailFieldList &list)
    {
        for (const char *name : {"InvoiceTypeName", "InvoiceCode", "InvoiceNo"})
            detail(list, QString::fromLatin1(name));
        TModuleFieldClass *amount = detail(list, QStringLiteral("Amount"), prefix);
        // The InvoiceAmount use type makes the sum of this column the module's
        // SumInvoiceAmountField.
        amount->FieldUseTypeNo = useType(QStringLiteral("InvoiceAmount"));
        amount->FieldCaption = QStringLiteral("发票金额");
        for (const char *name : {"InvoiceYear", "InvoiceDate", "TaxBureauTypeName", "TaxRegionName", "TaxIndustryName",
                                 "InvoiceCheckResultTypeName", "InvoiceCheckResult"})
            detail(list, QString::fromLatin1(name));
    }

    // A column of the parent's lines shown on a module that shares the parent's detail table.
    TModuleFieldClass *parentColumn(DetailFieldList &list, const QString &plainName)
    {
        // The name takes the parent's prefix, so a parent prefix "Order" with "Quantity" gives
        // "OrderQuantity". Without a parent the name is the plain name.
        const QString parentPrefix = parent ? parent->PrefFieldName : QString();
        TModuleFieldClass *f = list.add(plainName, templateField(plainName, parentPrefix + plainName));
        f->FieldCaption = QStringLiteral("上级单据|") + f->FieldCaption;
        f->ReadOnlyFlag = true;
        f->PrintFlag = false;
        f->RequiredFlag = false;
        // Clearing the use type keeps this column from taking a role, for example through the sum
        // roles in addMasterSum.
        f->FieldUseTypeNo = 0;
        return f;
    }

    void quantityBlock(DetailFieldList &list, const QString &caption = {})
    {
        // With UseParentQuantityField, the block is only the parent's quantity column, read-only,
        // with no own quantity or box columns.
        if (m.UseParentQuantityField) {
            const QString parentPrefix = parent ? parent->PrefFieldName : QString();
            if (TModuleFieldClass *f = detail(list, QStringLiteral("Quantity"), parentPrefix))
                f->ReadOnlyFlag = true;
            return;
        }
        // Modules that share the parent's detail table show the parent's quantity just before
        // their own.
        if (sharesDetail)
            parentColumn(list, QStringLiteral("Quantity"));
        TModuleFieldClass *quantity = detail(list, QStringLiteral("Quantity"), prefix);
        // Return modules and frmCheckAllInventoryOrder do not require a quantity.
        if (m.IsReturnModule || m.ModuleCode == QLatin1String("frmCheckAllInventoryOrder"))
            quantity->RequiredFlag = false;
        if (!detailRowsEditable())
            quantity->ReadOnlyFlag = true;
        if (!caption.isEmpty())
            quantity->FieldCaption = caption;
        // The box columns are added only when the module enables detail boxes.
        if (m.DetailBoxEnabled) {
            detail(list, QStringLiteral("BoxQuantity"), prefix);
            detail(list, QStringLiteral("QuantityInBox"), prefix);
        }
    }

    void priceBlock(DetailFieldList &list)
    {
        if (!m.ModuleAmountEnabled)
            return;
        const bool items = m.ModuleUseTypeCode == QLatin1String("Goods") || ModuleStores::IsMaterialUseTypeCode(m.ModuleUseTypeCode);
        // Only item modules can be finance columns. A non-return module with UpdateInventoryFlag 1
        // qualifies, and so does a return module with -1. A non-return module with -1 does not.
        const bool finance = items && ((m.UpdateInventoryFlag == 1 && !m.IsReturnModule)
                                       || (m.UpdateInventoryFlag == -1 && m.IsReturnModule));
        // The price is taken from the parent only when the module shares the parent's detail table
        // and its prefix is exactly "Finish".
        const bool priceFromParent = sharesDetail && prefix == QLatin1String("Finish");
        if (priceFromParent) {
            parentColumn(list, QStringLiteral("Price"));
        } else {
            TModuleFieldClass *price = detail(list, QStringLiteral("Price"), prefix);
            price->FinanceFieldFlag = finance;
            if (!detailRowsEditable())
                price->ReadOnlyFlag = true;
            if (m.IsReturnModule || m.IsForeign)
                price->RequiredFlag = false;
        }
        // Discount columns appear only on editable rows that do not share the parent's table.
        if (detailRowsEditable() && !sharesDetail) {
            detail(list, QStringLiteral("DiscountRate"), prefix);
            detail(list, QStringLiteral("PricePercentage"));
        }
        // The tax columns belong to inventory modules. PriceIncludeTax and TaxRate may come from
        // the parent, while PreTaxAmount and TaxAmount are always the module's own.
        if (inventory) {
            for (const char *name : {"PriceIncludeTax", "TaxRate"}) {
                if (priceFromParent)
                    parentColumn(list, QString::fromLatin1(name));
                else
                    detail(list, QString::fromLatin1(name), prefix);
            }
            for (const char *name : {"PreTaxAmount", "TaxAmount"})
                detail(list, QString::fromLatin1(name), prefix)->FinanceFieldFlag = finance;
        }
        TModuleFieldClass *amount = detail(list, QStringLiteral("Amount"), prefix);
        amount->FinanceFieldFlag = finance;
        if (!detailRowsEditable())
            amount->ReadOnlyFlag = true;
        // Amount is required for account modules that update accounts. The return-module rule is
        // applied after it, so a return module never requires the amount.
        if (m.ModuleUseTypeCode == QLatin1String("Account") && m.UpdateAccountFlag != 0)
            amount->RequiredFlag = true;
        if (m.IsReturnModule)
            amount->RequiredFlag = false;
    }

    // ---- master sums and the detail table

    void addMasterSum(const TModuleFieldClass &detailField, const QString &templateName, const QString &sumName)
    {
        // The template is found by the plain column name and stored under sumName. A missing
        // template gives a bare record without a message.
        auto sum = NewTemplateField(s, templateName, sumName);
        if (!sum) {
            sum = std::make_unique<TModuleFieldClass>();
            sum->FieldName = sumName;
        }
        // Caption, data type and finance flag follow the detail column. The sum is hidden,
        // read-only and has no use type of its own.
        sum->FieldCaption = detailField.FieldCaption;
        sum->FieldDataTypeCode = detailField.FieldDataTypeCode;
        sum->FinanceFieldFlag = detailField.FinanceFieldFlag;
        sum->VisibleFlag = false;
        sum->ReportVisibleFlag = false;
        sum->EditFlag = false;
        sum->RequiredFlag = false;
        sum->PrintFlag = false;
        sum->FieldUseTypeNo = 0;
        sum->ReadOnlyFlag = true;
        // A refused sum, such as a duplicate name, leaves the module's sum roles untouched.
        if (!s.AddModuleFieldCopy(m.ModuleNo, 1, *sum, masterCounter))
            return;
        static const QHash<QString, QString TModuleClass::*> sumRoles = {
            {QStringLiteral("Quantity"), &TModuleClass::SumQuantityField},
            {QStringLiteral("Amount"), &TModuleClass::SumAmountField},
            {QStringLiteral("AccountPaymentAmount"), &TModuleClass::SumAccountPaymentAmountField},
            {QStringLiteral("InvoiceAmount"), &TModuleClass::SumInvoiceAmountField},
        };
        // The role follows the detail column's use type. Other use types set nothing, and a later
        // sum of the same role overwrites an earlier one.
        if (const auto property = sumRoles.value(s.GetFieldUseTypeCode(detailField.FieldUseTypeNo)))
            m.*property = sumName;
    }

    void addMasterSums(const DetailFieldList &list, const FieldRecords &storedDetail)
    {
        // List columns already carry their prefix, so the sum name is "Sum" followed by the field
        // name, as in "SumFinishQuantity". Temporary fields are skipped.
        for (const DetailField &item : list.items())
            if (item.field->SumFlag && !item.field->IsTempField)
                addMasterSum(*item.field, item.plainName, QStringLiteral("Sum") + item.field->FieldName);
        // Stored detail columns take the sum name "Sum" followed by the prefix and the field name,
        // and their template is looked up by the field name.
        for (const auto &field : storedDetail)
            if (field->SumFlag && !field->IsTempField)
                addMasterSum(*field, field->FieldName, QStringLiteral("Sum") + prefix + field->FieldName);
    }

    void addInvoiceCopiesOfParent()
    {
        // Only invoice modules with a parent copy the parent's payment sum, deposit and points
        // master fields, where the parent has them.
        if (m.ModuleUseTypeCode != QLatin1String("Invoice") || !parent)
            return;
        for (const QString &name : {parent->SumAccountPaymentAmountField, parent->CustomerDepositAmountField,
                                    parent->CustomerConsumptionPointsField}) {
            const TModuleFieldClass *source = name.isEmpty() ? nullptr : s.GetModuleFieldRecord(parent->ModuleNo, 1, name);
            if (!source)
                continue;
            if (TModuleFieldClass *copy = s.AddModuleFieldCopy(m.ModuleNo, 1, *source, masterCounter)) {
                copy->ReadOnlyFlag = true;
                copy->VisibleFlag = true;
                copy->EditFlag = true;
                copy->BoldFlag = true;
                copy->ReportVisibleFlag = true;
            }
        }
    }

    void storeDetail(const DetailFieldList &list, const FieldRecords &storedDetail)
    {
        // The detail table has its own counter, so detail serials start at 1 independently of the
        // master.
        int counter = 0;
        // The hidden OrderNo and SerialNo key columns are added only when DetailSourceModuleNo is
        // 0.
        if (m.DetailSourceModuleNo == 0) {
            for (const char *name : {"OrderNo", "SerialNo"}) {
                if (TModuleFieldClass *f = AddTemplateField(s, m.ModuleNo, 2, QString::fromLatin1(name), counter)) {
                    f->VisibleFlag = false;
                    f->ReportVisibleFlag = false;
                    f->PrintFlag = false;
                }
            }
        }
        auto storeList = [&] {
            for (const DetailField &item : list.items())
                s.AddModuleFieldCopy(m.ModuleNo, 2, *item.field, counter);
        };
        auto storeStored = [&] {
            for (const auto &field : storedDetail)
                s.AddModuleFieldCopy(m.ModuleNo, 2, *field, counter);
        };
        // Account modules put the stored detail fields before the generated ones. All other
        // modules put them after.
        if (m.ModuleUseTypeCode == QLatin1String("Account")) {
            storeStored();
            storeList();
        } else {
            storeList();
            storeStored();
        }
    }

    ModuleStores &s;
    TModuleClass &m;
    const QString prefix;
    TModuleClass *parent;
    const bool sharesDetail;
    const bool inventory;
    // This counter is shared by every step that adds to the master table, so serials run across
    // head, stored, bookkeeping, sum and copied fields.
    int masterCounter = 0;
};

} // namespace

void BuildOrderModuleFields(ModuleStores &stores, TModuleClass &module, FieldRecords storedMaster, FieldRecords storedDetail)
{
    // The stored records are moved into the builder and are copied into the stores field by field,
    // so the caller's records are not kept.
    OrderBuilder(stores, module).build(std::move(storedMaster), std::move(storedDetail));
}

} // namespace metadata

"""Building blocks of the seed generator: type dictionaries, the field library and the
helpers that turn the compact catalogue (catalogue.py) into rows of the system data sets."""

# ---------------------------------------------------------------- type dictionaries
# (number, code, Chinese name, English name)
FIELD_DATA_TYPES = [
    (1, "int", "整数", "Integer"),
    (2, "bit", "是/否", "Yes/No"),
    (3, "date", "日期", "Date"),
    (4, "datetime", "日期时间", "Date and time"),
    (5, "varchar(255)", "编码文本", "Code text"),
    (6, "nvarchar(3072)", "文本", "Text"),
    (7, "bigint", "长整数", "Long integer"),
    (8, "numeric(18, 2)", "金额", "Amount"),
    (9, "numeric(18, 3)", "数量", "Quantity value"),
    (10, "numeric(18, 4)", "单价", "Unit price value"),
    (11, "varbinary(max)", "图片", "Picture"),
]

# The role codes of the module record, in the order of the role table, then the two extra codes.
ROLE_CODES = [
    "PrimaryCode", "PrimaryName", "DepartmentNo", "EmployeeNo", "CreatorNo", "CreateDate", "EditorNo",
    "EditDate", "AuditFlag", "AuditDate", "AuditorNo", "ParentOrderNo", "WarehouseNo", "SupplierNo",
    "DetailLinkToMaster", "CustomerNo", "ManufactureEmployeeNo", "PaymentFinishFlag", "CustomerDepositAmount",
    "CustomerConsumptionPoints", "AccountNo", "AccountPaymentAmount", "AccountPaymentHandlerNo",
    "AccountPaymentDate", "ToAccountNo", "ToAccountPaymentAmount", "Quantity", "InventoryQuantity",
    "UnFinishQuantity", "QuantityFinishFlag", "QuantityAbandonFinishFlag", "DetailQuantityFinishFlag",
    "BoxQuantity", "QuantityInBox", "ParentOrderFinishAmount", "UnFinishAmount", "FinishQuantity", "Price",
    "SourceOrderNo", "DiscountRate", "PriceIncludeTax", "PreTaxAmount", "TaxRate", "TaxAmount", "Amount",
    "InvoiceAmount", "Remark", "PrintedCount", "UserDatabaseName", "StorageLocationCodeQuantity",
]
ROLE_NAMES = {
    "PrimaryKey": ("主键", "Primary key"), "PrimaryCode": ("主编号", "Primary code"),
    "PrimaryName": ("主名称", "Primary name"), "DepartmentNo": ("部门", "Department"),
    "EmployeeNo": ("经手人", "Handler"), "CreatorNo": ("创建人", "Creator"), "CreateDate": ("创建时间", "Creation time"),
    "EditorNo": ("编辑员", "Editor"), "EditDate": ("编辑时间", "Edit time"), "AuditFlag": ("审核标志", "Audit flag"),
    "AuditDate": ("审核日期", "Audit date"), "AuditorNo": ("审核员", "Auditor"),
    "ParentOrderNo": ("上级单据", "Parent document"), "WarehouseNo": ("仓库", "Warehouse"),
    "SupplierNo": ("供应商", "Supplier"), "DetailLinkToMaster": ("明细关联主表", "Detail link to head"),
    "CustomerNo": ("客户", "Customer"), "ManufactureEmployeeNo": ("生产员工", "Production employee"),
    "PaymentFinishFlag": ("支付完成标志", "Payment finished flag"),
    "CustomerDepositAmount": ("客户储金金额", "Customer deposit amount"),
    "CustomerConsumptionPoints": ("客户消费积分", "Customer consumption points"),
    "AccountNo": ("账户", "Account"), "AccountPaymentAmount": ("支付金额", "Payment amount"),
    "AccountPaymentHandlerNo": ("支付经手人", "Payment handler"), "AccountPaymentDate": ("支付日期", "Payment date"),
    "ToAccountNo": ("转入账户", "Target account"), "ToAccountPaymentAmount": ("转入金额", "Target amount"),
    "Quantity": ("数量", "Quantity"), "InventoryQuantity": ("库存数量", "Inventory quantity"),
    "UnFinishQuantity": ("未完成数量", "Unfinished quantity"), "QuantityFinishFlag": ("数量完成标志", "Quantity finished flag"),
    "QuantityAbandonFinishFlag": ("放弃完成标志", "Remainder abandoned flag"),
    "DetailQuantityFinishFlag": ("明细完成标志", "Line finished flag"), "BoxQuantity": ("箱子数量", "Boxes"),
    "QuantityInBox": ("箱子内装数", "Quantity per box"), "ParentOrderFinishAmount": ("上级单据完成金额", "Parent finished amount"),
    "UnFinishAmount": ("未完成金额", "Unfinished amount"), "FinishQuantity": ("完成数量", "Finished quantity"),
    "Price": ("单价", "Unit price"), "SourceOrderNo": ("来源单据编号", "Source document number"),
    "DiscountRate": ("折扣率(%)", "Discount rate (%)"), "PriceIncludeTax": ("含税", "Tax included"),
    "PreTaxAmount": ("税前金额", "Amount before tax"), "TaxRate": ("税率(%)", "Tax rate (%)"),
    "TaxAmount": ("税额", "Tax amount"), "Amount": ("金额", "Amount"), "InvoiceAmount": ("发票金额", "Invoice amount"),
    "Remark": ("备注", "Remark"), "PrintedCount": ("已打印", "Times printed"),
    "UserDatabaseName": ("账套", "Account set"), "StorageLocationCodeQuantity": ("库位数量", "Storage location quantities"),
    "ToAccountName": ("转入账户名称", "Target account name"),
}
FIELD_USE_TYPES = [(1, "PrimaryKey")] + [(i + 2, c) for i, c in enumerate(ROLE_CODES)] + [(len(ROLE_CODES) + 2, "ToAccountName")]
USE_NO = {code: no for no, code in FIELD_USE_TYPES}

# ---------------------------------------------------------------- pictures
# Modules and map elements name their picture here. Indexes are places in the client's shared image list:
# below 400 the first index of a group of four (normal, hot, disabled), from 400 a single picture.
IMG = {
    # the navigation maps
    "map_navigation": 400, "map_base": 401, "map_goods": 402, "map_manufacture": 403, "map_purchase": 404,
    "map_sale": 405, "map_retail": 406, "map_inventory": 407, "map_finance": 408, "map_system": 409,
    # the system's own lists
    "system_list": 244, "parameter": 156, "hint": 188, "help": 188, "map_element": 384, "about": 184,
    "change_employee": 260, "web": 256, "upload": 292, "log": 152, "category": 128,
    # people, organisation and money holders
    "company": 284, "department": 304, "job_position": 308, "employee": 104, "rights": 172, "contact": 300,
    "customer": 96, "supplier": 100, "bank": 312, "account": 316, "language": 320, "account_set": 136,
    "fixed_asset": 140, "suggestion": 380,
    # goods and stock
    "goods": 124, "sku": 120, "colour": 328, "size": 332, "goods_picture": 272, "unique_code": 336,
    "print_label": 24, "promotion": 224, "points": 228, "mapping": 340, "warehouse": 324,
    "storage_location": 196, "stock": 348,
    # manufacturing
    "material": 344, "bom": 76, "process": 164, "manufacture": 240, "mrp": 356, "loss": 352,
    # documents and reports
    "order": 84, "goods_in": 360, "goods_out": 268, "return": 364, "payment": 148, "invoice": 368,
    "retail": 372, "transfer": 296, "stock_count": 180, "account_transfer": 376, "report": 80,
    "dated_report": 88,
    # the arrows and element kinds of the navigation maps
    "arrow_left": 500, "arrow_left_up": 501, "arrow_left_down": 502, "arrow_up": 503, "arrow_right": 504,
    "arrow_right_up": 505, "arrow_right_down": 506, "arrow_down": 507,
    "label": 520, "button": 521, "image": 522, "shape": 523,
}

# Field controls first, then the element kinds of the navigation maps (one dictionary, one module).
CONTROL_TYPES = [
    (1, "Text", "文本框", "Text box", 0), (2, "IntText", "整数框", "Integer box", 0),
    (3, "DateText", "日期框", "Date box", 0), (4, "PasswordText", "密码框", "Password box", 0),
    (5, "CheckBox", "复选框", "Check box", 0), (6, "RadioButton", "单选按钮", "Radio buttons", 0),
    (7, "ComboBox", "下拉框", "Drop-down list", 0), (8, "PopUpBox", "弹出选择框", "Pick-list box", 0),
    (21, "Label", "标签", "Label", IMG["label"]), (22, "Button", "按钮", "Button", IMG["button"]),
    (23, "Image", "图片", "Image", IMG["image"]), (24, "Shape", "图形", "Shape", IMG["shape"]),
]
CTL_NO = {c[1]: c[0] for c in CONTROL_TYPES}

OPERATOR_TYPES = [
    (10, "**ABC**", "包含", "contains"), (20, "ABC****", "开头是", "starts with"),
    (30, "****ABC", "结尾是", "ends with"), (40, "=", "等于", "equals"),
    (50, "<", "小于", "less than"), (51, "<=", "小于或等于", "at most"),
    (60, "Between", "介于", "between"), (70, ">", "大于", "greater than"),
    (71, ">=", "大于或等于", "at least"), (80, "<>", "不等于", "not equal to"),
]
OP_NO = {o[1]: o[0] for o in OPERATOR_TYPES}

PRODUCT_TYPES = [(1, "Goods", "商品", "Goods"), (2, "Material", "原材料", "Material")]
MATERIAL_SOURCE_TYPES = [(1, "Purchase", "外购", "Purchased"), (2, "SelfMade", "自制", "Self-made"),
                         (3, "Outsourcing", "外协", "Outsourced")]

DT_NO = {t[1]: t[0] for t in FIELD_DATA_TYPES}
INT, BIT, DATE, DATETIME, CODE, TEXT = "int", "bit", "date", "datetime", "varchar(255)", "nvarchar(3072)"
MONEY, QTY, PRICE, IMAGE = "numeric(18, 2)", "numeric(18, 3)", "numeric(18, 4)", "varbinary(max)"

MODULE_TYPE_NO = {"BaseData": 1, "Order": 2, "Report": 3, "Map": 4}

# ---------------------------------------------------------------- JSON packet columns
MODULE_COLUMNS = [
    ("ModuleNo", "integer"), ("ModuleCode", "string", 64), ("ModuleName", "widestring", 64),
    ("ModuleShortName", "widestring", 32), ("ModuleTypeNo", "integer"), ("ModuleTypeCode", "string", 16),
    ("ModuleUseTypeCode", "string", 32), ("ModuleUseTypeRefModuleNo", "integer"), ("ParentModuleNo", "integer"),
    ("VisibleFlag", "boolean"), ("RightControlEnabled", "boolean"), ("ImageIndex", "integer"),
    ("Hint", "widestring", 255), ("ImageTableName", "string", 64), ("PrefFieldName", "string", 32),
    ("CanAdd", "boolean"), ("CanEdit", "boolean"), ("CanDelete", "boolean"), ("CanAddDetail", "boolean"),
    ("CanEditDetail", "boolean"), ("CanDeleteDetail", "boolean"), ("CanAudit", "boolean"),
    ("RequireAudit", "boolean"), ("ModuleAmountEnabled", "boolean"), ("UpdateInventoryFlag", "integer"),
    ("UpdateAccountFlag", "integer"), ("UpdateCustomerConsumptionQuantityFlag", "boolean"),
    ("UpdateCustomerConsumptionAmountFlag", "boolean"), ("UpdateCustomerConsumptionPointsFlag", "integer"),
    ("UpdateCustomerDepositAmountFlag", "integer"), ("AllowQuantityMoreThanParentQuantity", "boolean"),
    ("FilterZeroQuantity", "boolean"), ("FilterZeroQuantityAfterAudit", "boolean"),
    ("WarnGoodsShelfLifeExpirationBeforeAudit", "boolean"), ("IsPrimarySubModule", "boolean"),
    ("ReportModuleNo", "integer"), ("ProcedureAfterSave", "string", 64), ("ProcedureAfterAudit", "string", 64),
    ("ProcedureAfterUnAudit", "string", 64), ("DetailSourceModuleNo", "integer"),
    ("OnlyOneRecordInDetail", "boolean"), ("UnfinishedParentReportModuleNo", "integer"),
    ("MustSelectFromUnfinishedParent", "boolean"), ("UseParentQuantityField", "boolean"), ("IsForeign", "boolean"),
    ("StorageLocationTableName", "string", 64), ("DetailBoxEnabled", "boolean"),
]
FIELD_COLUMNS = [
    ("ModuleNo", "integer"), ("TableNo", "integer"), ("FieldName", "string", 64), ("SerialNo", "integer"),
    ("FieldDataTypeNo", "integer"), ("IsUnique", "boolean"), ("FieldUseTypeNo", "integer"),
    ("FieldCaption", "widestring", 64), ("Hint", "widestring", 255), ("ColumnWidth", "integer"),
    ("ReadOnlyFlag", "boolean"), ("VisibleFlag", "boolean"), ("ReportVisibleFlag", "boolean"),
    ("PrintFlag", "boolean"), ("ColumnFixFlag", "boolean"), ("EditFlag", "boolean"), ("RequiredFlag", "boolean"),
    ("BoldFlag", "boolean"), ("IsMainTableField", "boolean"), ("GroupByFlag", "boolean"), ("SumFlag", "boolean"),
    ("SearchFlag", "boolean"), ("ControlTypeNo", "integer"), ("OperatorTypeNo", "integer"),
    ("FinanceFieldFlag", "boolean"), ("IsTempField", "boolean"), ("OriFieldName", "string", 255),
    ("KeyFieldNameTableAlias", "string", 16), ("KeyFieldName", "string", 64), ("RefModuleNo", "integer"),
    ("SourceModuleNo", "integer"), ("DefaultValue", "widestring", 255),
]
SQL_COLUMNS = [("ModuleNo", "integer"), ("TableNo", "integer"), ("TableName", "string", 4000),
               ("SQLStatement", "memo", 0), ("SQLCondition", "string", 1000), ("Hint", "widestring", 255)]


def fields_json(columns):
    return [{"name": c[0], "kind": c[1], "size": c[2] if len(c) > 2 else 0} for c in columns]


# ---------------------------------------------------------------- fields
class Field:
    """One stored field of a module table, or one template field."""

    def __init__(self, name, cn, en, dt=TEXT, width=100, ctl="Text", op="**ABC**", **kw):
        self.name, self.cn, self.en, self.dt = name, cn, en, dt
        self.a = dict(ColumnWidth=width, ControlTypeNo=CTL_NO.get(ctl, 0) if ctl else 0,
                      OperatorTypeNo=OP_NO.get(op, 0) if op else 0, VisibleFlag=True, ReportVisibleFlag=True,
                      PrintFlag=True, EditFlag=True, SearchFlag=False, RequiredFlag=False, ReadOnlyFlag=False)
        self.use = ""
        self.set(**kw)

    def set(self, **kw):
        for k, v in kw.items():
            if k == "use":
                self.use = v
            elif k == "cn":
                self.cn = v
            elif k == "en":
                self.en = v
            elif k == "dt":
                self.dt = v
            elif k == "ctl":
                self.a["ControlTypeNo"] = CTL_NO[v] if v else 0
            elif k == "op":
                self.a["OperatorTypeNo"] = OP_NO[v] if v else 0
            else:
                self.a[k] = v
        return self

    def copy(self, name=None, **kw):
        f = Field(name or self.name, self.cn, self.en, self.dt)
        f.a = dict(self.a)
        f.use = self.use
        return f.set(**kw)

    def row(self, module_no, table_no, serial):
        r = {"ModuleNo": module_no, "TableNo": table_no, "FieldName": self.name, "SerialNo": serial,
             "FieldDataTypeNo": DT_NO[self.dt] if self.dt else None,
             "FieldUseTypeNo": USE_NO[self.use] if self.use else 0, "FieldCaption": self.cn}
        for col, _kind, *_ in FIELD_COLUMNS:
            if col in self.a:
                r[col] = self.a[col]
        return r

    @property
    def is_lookup(self):
        return bool(self.a.get("RefModuleNo")) and self.a.get("KeyFieldName") not in (None, "", self.name)


def hidden_key(name, cn, en, **kw):
    """An integer key column that the user never types: it is filled by its pick-list field."""
    return Field(name, cn, en, INT, 60, None, None, VisibleFlag=False, ReportVisibleFlag=False, EditFlag=False,
                 PrintFlag=False, **kw)


def _make(name, cn, en, dt, width, ctl, op, kw):
    width = kw.pop("width", width)
    ctl = kw.pop("ctl", ctl)
    op = kw.pop("op", op)
    return Field(name, cn, en, dt, width, ctl, op, **kw)


def flag(name, cn, en, **kw):
    return _make(name, cn, en, BIT, 48, "CheckBox", "=", kw)


def date(name, cn, en, **kw):
    return _make(name, cn, en, DATE, 96, "DateText", "Between", kw)


def number(name, cn, en, dt=INT, **kw):
    return _make(name, cn, en, dt, 80, "IntText" if dt == INT else "Text", "=", kw)


def text(name, cn, en, width=120, **kw):
    return _make(name, cn, en, TEXT, width, "Text", "**ABC**", kw)


def code(name, cn, en, width=100, **kw):
    return _make(name, cn, en, CODE, width, "Text", "**ABC**", kw)

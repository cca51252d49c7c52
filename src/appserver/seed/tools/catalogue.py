"""The module catalogue: every module of the system with its tables, stored fields and document flags.

Numbers: system modules below 10000, business modules from 10000; each business area starts with its
navigation map on a multiple of 1000, and a parent always has a lower number than its sub-modules.
Only the fields particular to a module are listed: the standard fields (keys, codes and names of
base data, document heads and lines) are added from the templates when the metadata is loaded.
"""
from seedlib import (Field, flag, date, number, text, code, hidden_key, INT, BIT, DATE, DATETIME, CODE, TEXT,
                     MONEY, QTY, PRICE, IMAGE, IMG)
from model import MODULES, Module, Ref

# ---------------------------------------------------------------- field library
LIB = {}


def lib(*fields):
    for fl in fields:
        LIB[fl.name] = fl


def f(name, **kw):
    return LIB[name].copy(**kw)


lib(
    text("Address", "地址", "Address", 200),
    code("Telephone", "电话", "Telephone"),
    code("MobilePhone", "手机", "Mobile phone", SearchFlag=True),
    text("ContactPerson", "联系人", "Contact person", 80),
    code("TaxpayerID", "纳税人识别号", "Taxpayer ID", 160),
    code("BankAccountCode", "银行账号", "Bank account number", 160),
    code("UserDatabaseName", "账套", "Account set", 120, use="UserDatabaseName",
         Hint="对方在本系统中的账套，用于供应链交换单据"),
    date("BirthDate", "出生日期", "Birth date"),
    flag("IsBirthDate", "今天生日", "Birthday today", IsTempField=True, ReadOnlyFlag=True, EditFlag=False),
    code("IdentityCardNo", "身份证号码", "Identity card number", 160),
    date("RecruitmentDate", "入职日期", "Recruitment date"),
    text("Responsibility", "职责", "Responsibility", 160),
    flag("SystemFlag", "系统管理员", "System administrator", EditFlag=False),
    flag("CanLoginSystem", "允许登陆系统", "May log in"),
    Field("Password", "登陆密码", "Login password", CODE, 80, "PasswordText", None, VisibleFlag=False,
          ReportVisibleFlag=False, PrintFlag=False),
    flag("CanViewFinanceField", "允许查看财务字段", "May see finance figures"),
    number("BasicSalaryAmount", "基本工资", "Basic salary", MONEY, FinanceFieldFlag=True),
    number("SocialInsuranceAmount", "社会保险", "Social insurance", MONEY, FinanceFieldFlag=True),
    number("PublicAccumulationFundAmount", "住房公积金", "Housing fund", MONEY, FinanceFieldFlag=True),
    number("SaleCommissionRate", "销售提成率(%)", "Sales commission rate (%)", PRICE, FinanceFieldFlag=True),
    code("Unit", "单位", "Unit", 48),
    text("Specification", "规格", "Specification", 120),
    text("Brand", "品牌", "Brand", 80, SearchFlag=True),
    code("Barcode", "条形码", "Barcode", 120, SearchFlag=True),
    number("PurchasePrice", "采购价", "Purchase price", PRICE, FinanceFieldFlag=True),
    number("SalePrice", "销售价", "Sale price", PRICE, use="Price"),
    number("RetailPrice", "零售价", "Retail price", PRICE),
    number("TaxRate", "税率(%)", "Tax rate (%)", PRICE),
    number("MinQuantityLimit", "库存数量下限", "Minimum stock", QTY),
    number("MaxQuantityLimit", "库存数量上限", "Maximum stock", QTY),
    flag("ShelfLifeEnabled", "启用保质期", "Shelf life enabled"),
    number("ShelfLifeDays", "保质期（天）", "Shelf life (days)"),
    flag("UniqueCodeEnabled", "启用唯一码", "Unique codes enabled"),
    flag("PromotionFlag", "促销", "On promotion"),
    number("PromotionDiscountRate", "促销折扣率(%)", "Promotion discount (%)", PRICE),
    number("PricePercentage", "价格百分比(%)", "Price percentage (%)", PRICE),
    number("PromotionPrice", "促销价", "Promotion price", PRICE),
    date("PromotionBeginDate", "促销开始日期", "Promotion start"),
    date("PromotionEndDate", "促销结束日期", "Promotion end"),
    number("PromotionStartQuantity", "促销起始数量", "Promotion from quantity", QTY),
    number("Price", "单价", "Unit price", PRICE, use="Price", FinanceFieldFlag=True),
    number("WasteRate", "损坏率(%)", "Waste rate (%)", PRICE),
    number("Quantity", "数量", "Quantity", QTY, use="Quantity", SumFlag=True),
    number("Amount", "金额", "Amount", MONEY, FinanceFieldFlag=True, SumFlag=True),
    number("ProcessPrice", "工序单价", "Process price", PRICE, FinanceFieldFlag=True),
    number("DiscountRate", "折扣率(%)", "Discount rate (%)", PRICE),
    number("ConsumptionQuantity", "客户消费数量", "Customer purchases (quantity)", QTY, ReadOnlyFlag=True,
           EditFlag=False),
    number("ConsumptionAmount", "客户消费金额", "Customer purchases (amount)", MONEY, ReadOnlyFlag=True,
           EditFlag=False, FinanceFieldFlag=True),
    number("ConsumptionPoints", "客户消费积分", "Customer points", QTY, ReadOnlyFlag=True, EditFlag=False),
    number("DepositAmount", "客户储金金额", "Customer deposit", MONEY, ReadOnlyFlag=True, EditFlag=False),
    Field("ContactDatetime", "联系时间", "Contact time", DATETIME, 130, "DateText", "Between", SearchFlag=True),
    text("ContactContent", "联系内容", "Contact notes", 240),
    Field("NextContactDatetime", "下次联系时间", "Next contact", DATETIME, 130, "DateText", "Between",
          SearchFlag=True),
    flag("NextContactFinishFlag", "下次联系已完成", "Next contact done", SearchFlag=True),
    code("URL", "网址", "Web address", 240),
    code("HtmlSearchID", "搜索框ID", "Search input id", 120),
    code("HtmlSearchButtonID", "搜索按钮ID", "Search button id", 120),
    code("HtmlID", "网页标记", "Page marker", 200),
    code("FieldName", "字段", "Field", 120),
    text("Word", "清除的文字", "Text to remove", 200),
    date("ObtainDate", "购置日期", "Acquired on"),
    number("OriginalAmount", "原值", "Original value", MONEY, FinanceFieldFlag=True),
    number("DepreciationRate", "年折旧率(%)", "Yearly depreciation (%)", PRICE),
    number("HoldDays", "持有天数", "Days held", ReadOnlyFlag=True, EditFlag=False, IsTempField=True),
    number("CurrentAmount", "现值", "Current value", MONEY, ReadOnlyFlag=True, EditFlag=False, IsTempField=True,
           FinanceFieldFlag=True),
    number("OpeningAmount", "期初金额", "Opening balance", MONEY, FinanceFieldFlag=True),
    code("StorageLocationCode", "库位编号", "Storage location code", 100, SearchFlag=True, RequiredFlag=True),
    date("ProductionDate", "生产日期", "Production date", SearchFlag=True),
    date("ExpirationDate", "到期日期", "Expiry date", ReadOnlyFlag=True, EditFlag=False),
    number("ShelfLifeRemainingDays", "剩余保质天数", "Days of shelf life left", ReadOnlyFlag=True, EditFlag=False),
    code("UniqueCode", "唯一码", "Unique code", 140, SearchFlag=True),
    code("SKU", "商品SKU", "SKU", 140, SearchFlag=True),
    number("PrintingCount", "打印份数", "Copies to print", IsTempField=True, EditFlag=False),
    flag("EnabledFlag", "权限", "Allowed"),
    number("SerialNo", "序号", "Position", INT),
    flag("InWarehouseFlag", "在库", "In stock", ReadOnlyFlag=True, EditFlag=False, SearchFlag=True),
    text("SystemParameterValue", "参数值", "Value", 240),
    number("LastDays", "最近天数", "Days looked back", SearchFlag=True, RequiredFlag=True, IsTempField=True),
    number("TransportationDays", "运输天数", "Transport days", SearchFlag=True, RequiredFlag=True,
           IsTempField=True),
    flag("StorageLocationWithLargeQuantityPriority", "数量多的库位优先", "Fullest location first"),
    number("Direction", "方向", "Direction", Hint="1 = 入库，2 = 出库"),
    code("InvoiceCodeHtmlID", "发票代码输入框", "Invoice code input", 120),
    code("InvoiceNoHtmlID", "发票号码输入框", "Invoice number input", 120),
    code("TaxpayerIDHtmlID", "纳税人识别号输入框", "Taxpayer ID input", 120),
    code("PayerHtmlID", "付款方输入框", "Payer input", 120),
    code("InvoiceDateHtmlID", "发票日期输入框", "Invoice date input", 120),
    code("InvoiceAmountHtmlID", "发票金额输入框", "Invoice amount input", 120),
    flag("SetAllHtmlID", "填写全部匹配的输入框", "Fill every matching input"),
    code("IndustryDigit", "行业代码", "Industry digit", 60),
    number("ExchangePoints", "兑换积分", "Points exchanged", QTY, use="CustomerConsumptionPoints", RequiredFlag=True),
    number("ExchangeDepositAmount", "兑换储金金额", "Deposit credited", MONEY, use="CustomerDepositAmount",
           ReadOnlyFlag=True),
    number("DepositPaymentAmount", "储金支付金额", "Paid from deposit", MONEY, use="CustomerDepositAmount"),
    number("BookQuantity", "账面数量", "Book quantity", QTY, ReadOnlyFlag=True, EditFlag=False),
    number("ProfitLossQuantity", "盈亏数量", "Difference", QTY, ReadOnlyFlag=True, EditFlag=False,
           use="InventoryQuantity", SumFlag=True),
    number("BusinessYear", "业务年份", "Business year", RequiredFlag=True, ctl="ComboBox"),
    number("BusinessMonth", "业务月份", "Business month", RequiredFlag=True, ctl="ComboBox"),
    number("SaleWageAmount", "销售提成", "Sales commission", MONEY, FinanceFieldFlag=True),
    number("PieceWageAmount", "计件工资", "Piece wage", MONEY, FinanceFieldFlag=True),
    number("HourlyWageAmount", "计时工资", "Hourly wage", MONEY, FinanceFieldFlag=True),
    number("SubsidyAmount", "补贴", "Allowances", MONEY, FinanceFieldFlag=True),
    number("BonusAmount", "奖金", "Bonus", MONEY, FinanceFieldFlag=True),
    number("OtherAmount", "其它", "Other pay", MONEY, FinanceFieldFlag=True),
    number("DeductionAmount", "扣款", "Deductions", MONEY, FinanceFieldFlag=True),
    number("PreTaxAmount", "税前金额", "Amount before tax", MONEY, use="PreTaxAmount", ReadOnlyFlag=True,
           FinanceFieldFlag=True),
    number("TaxAmount", "税额", "Tax amount", MONEY, use="TaxAmount", ReadOnlyFlag=True, FinanceFieldFlag=True),
    date("DeliveryDate", "交货日期", "Delivery date", SearchFlag=True),
    number("PaidAmount", "已支付金额", "Paid", MONEY, ReadOnlyFlag=True, EditFlag=False, FinanceFieldFlag=True),
    flag("PaymentFinishFlag", "支付完成", "Paid in full", use="PaymentFinishFlag", ReadOnlyFlag=True, EditFlag=False,
         SearchFlag=True),
    Field("Picture", "图片", "Picture", IMAGE, 0, None, None, VisibleFlag=False, ReportVisibleFlag=False,
          PrintFlag=False, EditFlag=False),
    flag("IsAsset", "资产类", "Asset account"),
    text("OperationContent", "操作内容", "What was done", 400, SearchFlag=True),
    Field("OperationDate", "操作时间", "Time", DATETIME, 130, "DateText", "Between", SearchFlag=True),
    text("SuggestionContent", "建议内容", "Suggestion", 400, RequiredFlag=True),
    text("ContactWay", "联系方式", "How to reach you", 160),
    text("LearnChannel", "了解的渠道", "How you found us", 160),
)

GOODS_ITEM = [Ref("frmGoods", with_code=True, required=True), Ref("frmColor"), Ref("frmSize")]
SKU_LOOKUPS = [Ref("frmGoods", with_code=True, editable=False), Ref("frmColor", editable=False),
               Ref("frmSize", editable=False)]


def base(no, code_, cn, en, table, fields=(), sys=False, **props):
    p = dict(CanAdd=True, CanEdit=True, CanDelete=True, RightControlEnabled=not sys, VisibleFlag=True)
    p.update(props)
    return Module(no, code_, cn, en, "BaseData", table=table, fields=fields, **p)


def lookup_table(no, code_, cn, en, table, fields=(), **props):
    """A fixed system list that users read but do not change."""
    props.setdefault("ImageIndex", IMG["category"])
    return base(no, code_, cn, en, table, fields, sys=True, CanAdd=False, CanEdit=False, CanDelete=False, **props)


# The key columns a line stores for the columns the loader looks up on it, by the document's use type
# (materials, processes, accounts and employees bring their own key fields).
LINE_ITEM_KEYS = {
    "Goods": [("GoodsNo", "商品序号", "Goods no"), ("ColorNo", "颜色序号", "Colour no"),
              ("SizeNo", "尺码序号", "Size no")],
    "Invoice": [("InvoiceTypeNo", "发票类型序号", "Invoice type no"),
                ("InvoiceCheckResultTypeNo", "发票验证结果类型序号", "Check result type no")],
}


def line_item_keys(use, detail_fields):
    declared = {getattr(x, "name", None) for x in detail_fields}
    return [hidden_key(name, cn, en) for name, cn, en in LINE_ITEM_KEYS.get(use, []) if name not in declared]


def order(no, code_, cn, en, table, detail, use="Goods", fields=(), detail_fields=(), **props):
    detail_fields = list(detail_fields) + line_item_keys(use, detail_fields)
    p = dict(CanAdd=True, CanEdit=True, CanDelete=True, CanAddDetail=True, CanEditDetail=True,
             CanDeleteDetail=True, CanAudit=True, RequireAudit=True, ModuleAmountEnabled=True,
             FilterZeroQuantity=True, RightControlEnabled=True, VisibleFlag=True, ModuleUseTypeCode=use)
    p.setdefault("ModuleUseTypeRefModuleNo", ITEM_MODULES.get(use, 0))
    p.update(props)
    return Module(no, code_, cn, en, "Order", table=table, detail=detail, fields=fields,
                  detail_fields=detail_fields, **p)


def payment(no, code_, cn, en, parent, table, sign, **props):
    """Money moved for the parent document; it shares the parent's number."""
    if sign and not props.get("IsForeign"):
        mark_paid(parent)
    p = dict(ParentModuleNo=parent, UpdateAccountFlag=sign, ModuleAmountEnabled=True, FilterZeroQuantity=False,
             ReportModuleNo=PAYMENT_REPORT)
    p.update(props)
    return order(no, code_, cn, en, table, table + "Detail", use="Account", **p)


def mark_paid(parent_no):
    """A document that payments move money for keeps what its audited payments paid, and whether that
    covers its goods."""
    parent = next(m for m in MODULES if m.no == parent_no)
    parent.field_items += [f("PaidAmount"), f("PaymentFinishFlag")]


def invoice(no, code_, cn, en, parent, table, **props):
    return order(no, code_, cn, en, table, table + "Detail", use="Invoice", ParentModuleNo=parent,
                 ModuleAmountEnabled=True, FilterZeroQuantity=False, RequireAudit=False, CanAudit=False,
                 ReportModuleNo=INVOICE_REPORT, **props)


def report(no, code_, cn, en, table=None, fields=(), sql=None, **props):
    p = dict(RightControlEnabled=True, VisibleFlag=True)
    p.update(props)
    return Module(no, code_, cn, en, "Report", table=table, fields=fields, sql=sql, **p)


def special(no, code_, cn, en, **props):
    """A window of its own with no table (help, tools)."""
    p = dict(RightControlEnabled=False, VisibleFlag=True)
    p.update(props)
    return Module(no, code_, cn, en, "Report", **p)


def area_map(no, code_, cn, en, short, short_en, **props):
    return Module(no, code_, cn, en, "Map", short=short, short_en=short_en, RightControlEnabled=False,
                  VisibleFlag=True, **props)


# the list that supplies the items of a document's lines, by the document's use type
ITEM_MODULES = {"Goods": 11006, "Material": 12002, "EmployeeManufactureProcess": 10020,
                "EmployeeManufactureDuration": 10005}

# report numbers used before their modules are declared
PAYMENT_REPORT, INVOICE_REPORT, ALL_ORDER_REPORT = 17091, 17092, 18090

# ================================================================ system modules (below 10000)
area_map(1000, "frmMapSystemNavigation", "系统导航", "System navigation", "导航", "Navigation", ImageIndex=IMG["map_navigation"])

MODULE_FIELDS = [
    number("ModuleNo", "模块序号", "Module no", INT, use="PrimaryKey", SearchFlag=True),
    code("ModuleCode", "模块编号", "Module code", 200, use="PrimaryCode", SearchFlag=True),
    text("ModuleName", "模块名称", "Module name", 160, use="PrimaryName", SearchFlag=True),
    text("ModuleShortName", "模块简称", "Short name", 80),
    code("ModuleTypeCode", "模块类型", "Module type", 80, SearchFlag=True),
    code("ModuleUseTypeCode", "模块用途", "Module use", 100, SearchFlag=True),
    number("ParentModuleNo", "上级模块", "Parent module"),
    flag("VisibleFlag", "可见", "Visible"), flag("RightControlEnabled", "权限控制", "Rights checked"),
    flag("CanAdd", "允许新增", "May add"), flag("CanEdit", "允许编辑", "May edit"),
    flag("IsPrimarySubModule", "主下级模块", "Primary sub-module"),
]
ORDER_MODULE_FIELDS = MODULE_FIELDS + [
    flag("CanAddDetail", "允许新增明细", "May add lines"), flag("CanEditDetail", "允许编辑明细", "May edit lines"),
    flag("CanDeleteDetail", "允许删除明细", "May delete lines"), flag("RequireAudit", "需要审核", "Needs audit"),
    number("UpdateInventoryFlag", "库存方向", "Stock direction"), number("UpdateAccountFlag", "资金方向", "Money direction"),
]
for no, c, cn, en, cond, flds in (
        (1001, "frmModule", "模块", "Modules", None, MODULE_FIELDS),
        (1002, "frmEditableModule", "可编辑模块", "Editable modules", "CanAdd=1 or CanEdit=1", MODULE_FIELDS),
        (1003, "frmOrderModule", "单据模块", "Document modules", "ModuleTypeCode='Order'", ORDER_MODULE_FIELDS)):
    lookup_table(no, c, cn, en, "Module", [fl.copy() for fl in flds], cond=cond, ImageIndex=IMG["system_list"],
                 keys=["ModuleNo"], code_field="ModuleCode", name_field="ModuleName")

lookup_table(1010, "frmInterfaceHint", "界面提示", "Interface hints", "InterfaceHint", ImageIndex=IMG["hint"])
lookup_table(1011, "frmControlType", "控件类型", "Control types", "ControlType",
             [number("ImageIndex", "图片序号", "Picture index")], ImageIndex=IMG["system_list"])
lookup_table(1012, "frmArrowType", "箭头类型", "Arrow types", "ArrowType",
             [number("ImageIndex", "图片序号", "Picture index"),
              number("OppositeImageIndex", "反向图片序号", "Reverse picture index")], ImageIndex=IMG["system_list"])
base(1013, "frmModuleMapDetail", "导航图元素", "Map elements", "ModuleMapDetail", [
    number("ModuleNo", "导航图", "Map", INT, use="PrimaryKey", RefModuleNo=1001, KeyFieldName="ModuleNo",
           OriFieldName="ModuleNo", SearchFlag=True),
    number("SerialNo", "序号", "Position", INT, use="PrimaryKey"),
    number("ParentSerialNo", "上级序号", "Parent position"),
    number("ControlTypeNo", "控件类型", "Element kind", RefModuleNo=1011, KeyFieldName="ControlTypeNo",
           OriFieldName="ControlTypeNo"),
    number("ArrowTypeNo", "箭头类型", "Arrow direction", RefModuleNo=1012, KeyFieldName="ArrowTypeNo",
           OriFieldName="ArrowTypeNo"),
    number("SubModuleNo", "模块", "Module", RefModuleNo=1001, KeyFieldName="SubModuleNo", OriFieldName="ModuleNo"),
    number("LeftOffset", "左偏移", "Left offset"), number("TopOffset", "上偏移", "Top offset"),
    number("Width", "宽度", "Width"), number("Height", "高度", "Height"),
    flag("ArrowVisible", "显示箭头", "Arrow shown"), flag("ArrowIsOpposite", "反向箭头", "Arrow reversed"),
    code("ArrowImageIndex", "箭头图片序号", "Arrow picture", 60), code("HotKey", "热键", "Hot key", 48),
], sys=True, keys=["ModuleNo", "SerialNo"], code_field=None, name_field="SerialNo", ImageIndex=IMG["map_element"])
lookup_table(1014, "frmOperation", "操作", "Operations", "Operation", ImageIndex=IMG["system_list"])
base(1015, "frmSystemParameter", "系统参数", "System parameters", "SystemParameter",
     [f("SystemParameterValue", EditFlag=True)], sys=True, CanAdd=False, CanDelete=False, ImageIndex=IMG["parameter"])
base(1016, "frmDeveloperInfo", "开发商信息", "Developer information", "DeveloperInfo", sys=True, CanAdd=False,
     CanDelete=False, ImageIndex=IMG["about"])
lookup_table(1017, "frmProductType", "产品类型", "Product types", "ProductType")
lookup_table(1018, "frmMaterialSourceType", "原材料来源", "Material sources", "MaterialSourceType")
lookup_table(1020, "frmGender", "性别", "Genders", "Gender")
lookup_table(1021, "frmEducationBackground", "学历", "Education levels", "EducationBackground")
lookup_table(1022, "frmWarehouseType", "仓库类型", "Warehouse types", "WarehouseType")
lookup_table(1023, "frmPromotionType", "促销类型", "Promotion types", "PromotionType")
lookup_table(1024, "frmCurrency", "币种", "Currencies", "Currency", [code("CurrencySymbol", "符号", "Symbol", 48)])
lookup_table(1025, "frmInvoiceType", "发票类型", "Invoice types", "InvoiceType")
lookup_table(1026, "frmInvoiceCheckResultType", "发票验证结果类型", "Invoice check results", "InvoiceCheckResultType")
lookup_table(1027, "frmTaxBureauType", "税种", "Tax bureau types", "TaxBureauType",
             [text("TaxBureauTypeShortName", "税种简称", "Short name", 80)])
lookup_table(1028, "frmTaxRegion", "所属地区", "Tax regions", "TaxRegion")
lookup_table(1029, "frmTaxIndustry", "行业", "Tax industries", "TaxIndustry",
             [number("TaxBureauTypeNo", "税种", "Tax bureau type", use="PrimaryKey"),
              f("IndustryDigit", use="PrimaryKey"),
              code("TaxIndustryCode", "行业编号", "Industry code", 60, use="PrimaryCode"),
              text("TaxIndustryName", "行业名称", "Industry name", 160, use="PrimaryName")],
             keys=["TaxBureauTypeNo", "IndustryDigit"], code_field="TaxIndustryCode", name_field="TaxIndustryName")
base(1030, "frmTaxRegionBureau", "税局查询网址", "Tax bureau query pages", "TaxRegionBureau", [
    number("TaxBureauTypeNo", "税种", "Tax bureau type", use="PrimaryKey"),
    number("TaxRegionNo", "所属地区", "Tax region", use="PrimaryKey"),
    text("TaxRegionBureauName", "税局名称", "Bureau", 160, use="PrimaryName"),
    f("URL"), f("InvoiceCodeHtmlID"), f("InvoiceNoHtmlID"), f("TaxpayerIDHtmlID"), f("PayerHtmlID"),
    f("InvoiceDateHtmlID"), f("InvoiceAmountHtmlID"), f("SetAllHtmlID")],
    sys=True, keys=["TaxBureauTypeNo", "TaxRegionNo"], code_field=None, name_field="TaxRegionBureauName",
    ImageIndex=IMG["web"])
base(1031, "frmWarehouseStorageLocationInOutStrategy", "库位出入库策略", "Storage location strategies",
     "WarehouseStorageLocationInOutStrategy", [
         number("WarehouseTypeNo", "仓库类型", "Warehouse type", use="PrimaryKey", RefModuleNo=1022,
                KeyFieldName="WarehouseTypeNo", OriFieldName="WarehouseTypeNo"),
         f("Direction", use="PrimaryKey"), f("StorageLocationWithLargeQuantityPriority")],
     sys=True, keys=["WarehouseTypeNo", "Direction"], code_field=None, name_field="Direction",
     ImageIndex=IMG["storage_location"])

# web extraction configuration and the enterprise records it collects
lookup_table(1040, "frmEnterpriseBusinessType", "企业经营类型", "Enterprise business types", "EnterpriseBusinessType")
lookup_table(1041, "frmEnterpriseType", "企业类型", "Enterprise types", "EnterpriseType")
lookup_table(1042, "frmEnterpriseStatus", "企业状态", "Enterprise states", "EnterpriseStatus")
base(1043, "frmEnterprise", "企业", "Enterprises", "Enterprise", [
    Ref("frmEnterpriseType"), Ref("frmEnterpriseStatus"), Ref("frmEnterpriseBusinessType"),
    text("LegalPerson", "法定代表人", "Legal representative", 80), f("Address"), f("Telephone"),
    date("FoundDate", "成立日期", "Founded on"), text("RegisteredCapital", "注册资本", "Registered capital", 100),
    text("BusinessScope", "经营范围", "Business scope", 300)], sys=True, ImageIndex=IMG["company"])
base(1044, "frmEnterpriseContact", "企业联系人", "Enterprise contacts", "EnterpriseContact", [
    Ref("frmEnterprise", required=True), f("MobilePhone"), f("Telephone")], sys=True, ImageIndex=IMG["contact"])
base(1045, "frmExtractWebData", "提取网页数据", "Web extractions", "ExtractWebData", [
    number("DataModuleNo", "目标模块", "Target module", RefModuleNo=1001, KeyFieldName="DataModuleNo",
           OriFieldName="ModuleNo", RequiredFlag=True),
    f("URL", RequiredFlag=True), f("HtmlSearchID"), f("HtmlSearchButtonID")], sys=True, ImageIndex=IMG["web"])
base(1046, "frmExtractWebDataClearWord", "网页清除文字", "Words removed from pages", "ExtractWebDataClearWord", [
    Ref("frmExtractWebData", required=True), f("Word", RequiredFlag=True)], sys=True, ImageIndex=IMG["web"])
base(1047, "frmExtractWebDataFieldHtmlID", "网页字段标记", "Page markers of fields", "ExtractWebDataFieldHtmlID", [
    Ref("frmExtractWebData", required=True), f("HtmlID", RequiredFlag=True), f("FieldName", RequiredFlag=True)],
    sys=True, ImageIndex=IMG["web"])
base(1048, "frmExtractWebDataEnterprise", "提取企业信息", "Extract enterprise records", "Enterprise", sys=True,
     ImageIndex=IMG["web"])
base(1049, "frmExtractWebDataEnterpriseFromTianYanCha", "从企业信息网站提取", "Extract from enterprise site",
     "Enterprise", sys=True, ImageIndex=IMG["web"])

special(1050, "frmAboutUs", "关于我们", "About us", ImageIndex=IMG["about"])
special(1051, "frmEmployeeLogin", "切换员工", "Change employee", ImageIndex=IMG["change_employee"])
special(1052, "frmTest", "开发测试", "Developer tests", ImageIndex=IMG["system_list"], VisibleFlag=False)
special(1053, "frmSimpleFTP", "文件上传", "File upload", ImageIndex=IMG["upload"], VisibleFlag=False)

# ================================================================ 10000 base data
area_map(10000, "frmMapBaseData", "基础资料导航", "Base data map", "基础资料", "Base data", ImageIndex=IMG["map_base"])
base(10001, "frmCompany", "公司", "Company", "Company", [f("TaxpayerID"), f("Address"), f("Telephone"),
     text("LegalPerson", "法定代表人", "Legal representative", 80), text("BankName", "开户银行", "Bank", 120),
     f("BankAccountCode")], CanDelete=False, ImageIndex=IMG["company"])
base(10002, "frmDepartment", "部门", "Departments", "Department", [f("Telephone")], ImageIndex=IMG["department"])
base(10003, "frmJobPosition", "职位", "Job positions", "JobPosition", ImageIndex=IMG["job_position"])
base(10004, "frmBank", "银行", "Banks", "Bank", ImageIndex=IMG["bank"])
base(10005, "frmEmployee", "员工", "Employees", "Employee", [
    Ref("frmGender"), f("BirthDate"), f("IdentityCardNo"), f("MobilePhone"), Ref("frmDepartment"),
    Ref("frmJobPosition"), f("Responsibility"), Ref("frmEducationBackground"), f("RecruitmentDate"),
    f("SystemFlag"), f("CanLoginSystem"), f("Password"), f("CanViewFinanceField"), Ref("frmBank"),
    f("BankAccountCode"), f("BasicSalaryAmount"), f("SocialInsuranceAmount"), f("PublicAccumulationFundAmount"),
    f("SaleCommissionRate")], ImageIndex=IMG["employee"])
base(10006, "frmEmployeeModuleRight", "员工模块权限", "Employee module rights", "EmployeeModuleRight", [
    Ref("frmEmployee", required=True, key="EmployeeNo", use="PrimaryKey"),
    number("ModuleNo", "模块名称", "Module", use="PrimaryKey", RefModuleNo=1001, KeyFieldName="ModuleNo",
           OriFieldName="ModuleNo"),
    f("EnabledFlag")], keys=["EmployeeNo", "ModuleNo"], code_field=None, name_field="ModuleNo", ImageIndex=IMG["rights"])
base(10007, "frmEmployeeModuleOperationRight", "员工模块操作权限", "Employee operation rights",
     "EmployeeModuleOperationRight", [
         Ref("frmEmployee", required=True, key="EmployeeNo", use="PrimaryKey"),
         number("ModuleNo", "模块名称", "Module", use="PrimaryKey", RefModuleNo=1001, KeyFieldName="ModuleNo",
                OriFieldName="ModuleNo"),
         number("OperationNo", "操作", "Operation", use="PrimaryKey", RefModuleNo=1014, KeyFieldName="OperationNo",
                OriFieldName="OperationNo"),
         f("EnabledFlag")], keys=["EmployeeNo", "ModuleNo", "OperationNo"], code_field=None,
     name_field="OperationNo", ImageIndex=IMG["rights"])
base(10008, "frmUserLanguage", "用户翻译", "User translations", "UserLanguage", [
    number("UserLanguageNo", "序号", "No", use="PrimaryKey", VisibleFlag=False, EditFlag=False),
    text("Chinese", "中文", "Chinese", 240, use="PrimaryCode", IsUnique=True, RequiredFlag=True, SearchFlag=True),
    text("English", "English", "English", 240, use="PrimaryName", SearchFlag=True)],
    keys=["UserLanguageNo"], code_field="Chinese", name_field="English", ImageIndex=IMG["language"])
base(10009, "frmAccount", "账户", "Accounts", "Account", [
    Ref("frmCurrency"), text("BankName", "开户银行", "Bank", 120), f("BankAccountCode"), f("OpeningAmount"),
    f("IsAsset", DefaultValue="1")], ModuleUseTypeCode="Account", ImageIndex=IMG["account"])
base(10010, "frmSupplier", "供应商", "Suppliers", "Supplier", [
    f("ContactPerson"), f("Telephone"), f("MobilePhone"), f("Address"), f("TaxpayerID"), f("BankAccountCode"),
    f("UserDatabaseName")], ImageIndex=IMG["supplier"])
base(10011, "frmCustomerType", "客户类型", "Customer types", "CustomerType", [f("DiscountRate")], ImageIndex=IMG["category"])
base(10012, "frmCustomer", "客户", "Customers", "Customer", [
    Ref("frmCustomerType"), f("ContactPerson"), Ref("frmGender"), f("BirthDate"), f("IsBirthDate"),
    f("MobilePhone"), f("Telephone"), f("Address"), f("TaxpayerID"), f("UserDatabaseName"),
    f("ConsumptionQuantity"), f("ConsumptionAmount"), f("ConsumptionPoints"), f("DepositAmount")], ImageIndex=IMG["customer"])
base(10013, "frmCustomerContact", "客户联系记录", "Customer contacts", "CustomerContact", [
    Ref("frmCustomer", required=True), f("ContactDatetime"), f("ContactContent"), Ref("frmEmployee"),
    f("NextContactDatetime"), f("NextContactFinishFlag")], ImageIndex=IMG["contact"])
base(10014, "frmWarehouse", "仓库", "Warehouses", "Warehouse", [
    Ref("frmWarehouseType", required=True), f("Address"), f("Telephone"), Ref("frmEmployee", cn="负责人",
                                                                                en="Manager")],
    ImageIndex=IMG["warehouse"])
base(10015, "frmMaterialWarehouse", "原材料仓库", "Material warehouses", "MaterialWarehouse",
     [f("Address"), Ref("frmEmployee", cn="负责人", en="Manager")], ImageIndex=IMG["warehouse"])
base(10016, "frmStorageLocation", "库位", "Storage locations", "StorageLocation",
     [Ref("frmWarehouse", required=True)], ImageIndex=IMG["storage_location"])
base(10017, "frmFixedExpense", "固定支出项目", "Fixed expense items", "FixedExpense",
     [f("Amount", SumFlag=False, cn="每月金额", en="Monthly amount")], ImageIndex=IMG["payment"])
base(10018, "frmFixedIncome", "固定收入项目", "Fixed income items", "FixedIncome",
     [f("Amount", SumFlag=False, cn="每月金额", en="Monthly amount")], ImageIndex=IMG["payment"])
base(10019, "frmFixedAsset", "固定资产", "Fixed assets", "FixedAsset", [
    Ref("frmDepartment"), f("ObtainDate", RequiredFlag=True), f("OriginalAmount", RequiredFlag=True),
    f("DepreciationRate"), f("HoldDays"), f("CurrentAmount")], ImageIndex=IMG["fixed_asset"])
base(10020, "frmManufactureProcess", "生产工序", "Manufacture processes", "ManufactureProcess",
     [f("ProcessPrice")], ModuleUseTypeCode="ManufactureProcess", ImageIndex=IMG["process"])
base(10021, "frmUserSuggestion", "用户建议", "Suggestions", "UserSuggestion", [
    f("SuggestionContent"), f("ContactWay"), f("LearnChannel")], RightControlEnabled=False, ImageIndex=IMG["suggestion"])

# ================================================================ 11000 goods
area_map(11000, "frmMapGoods", "商品导航", "Goods map", "商品", "Goods", ImageIndex=IMG["map_goods"])
base(11001, "frmGoodsType", "商品类型", "Goods types", "GoodsType", [
    Ref("frmGoodsType", prefix="Parent", key="ParentGoodsTypeNo", cn="上级类别", en="Parent type",
        names=("GoodsTypeName", None))], ImageIndex=IMG["category"])
base(11002, "frmColor", "颜色", "Colours", "Color", ImageIndex=IMG["colour"])
base(11003, "frmSize", "尺码", "Sizes", "Size", ImageIndex=IMG["size"])
base(11004, "frmSizeType", "尺码类型", "Size types", "SizeType", ImageIndex=IMG["size"])
base(11005, "frmSizeGroup", "尺码组", "Size groups", "SizeGroup", [
    Ref("frmSizeType", required=True, use="PrimaryKey"), Ref("frmSize", required=True, use="PrimaryKey",
                                                              with_code=True),
    f("SerialNo")], keys=["SizeTypeNo", "SizeNo"], code_field=None, name_field="SizeName", ImageIndex=IMG["size"])
GOODS_FIELDS = [
    Ref("frmGoodsType", required=True), Ref("frmSizeType", required=True), f("Unit"), f("Specification"),
    f("Brand"), f("Barcode"), Ref("frmSupplier", cn="默认供应商", en="Default supplier"), f("PurchasePrice"),
    f("SalePrice"), f("RetailPrice"), f("TaxRate"), f("MinQuantityLimit"), f("MaxQuantityLimit"),
    f("ShelfLifeEnabled"), f("ShelfLifeDays"), f("UniqueCodeEnabled"),
]
PROMOTION_FIELDS = [f("PromotionFlag"), Ref("frmPromotionType"), f("PromotionDiscountRate"), f("PricePercentage"),
                    f("PromotionPrice"), f("PromotionBeginDate"), f("PromotionEndDate"), f("PromotionStartQuantity")]
base(11006, "frmGoods", "商品", "Goods", "Goods", GOODS_FIELDS + [
    x.copy(VisibleFlag=False, EditFlag=False) if isinstance(x, Field) else
    Ref(x.module_code, editable=False, search=False) for x in PROMOTION_FIELDS],
    ModuleUseTypeCode="Goods", ImageTableName="GoodsSKUImage", ImageIndex=IMG["goods"])
SKU_FIELDS = [
    Ref("frmGoods", with_code=True, required=True, use="PrimaryKey"),
    Ref("frmColor", with_code=True, required=True, use="PrimaryKey"),
    Ref("frmSize", with_code=True, required=True, use="PrimaryKey"),
    f("SKU", use="PrimaryCode", IsUnique=True, RequiredFlag=True)]
base(11007, "frmGoodsSKU", "商品SKU", "Goods SKUs", "GoodsSKU", SKU_FIELDS, keys=["GoodsNo", "ColorNo", "SizeNo"],
     code_field="SKU", name_field="GoodsName", ImageIndex=IMG["sku"])
base(11008, "frmGoodsSKUPrint", "打印商品SKU", "Print SKU labels", "GoodsSKU", SKU_FIELDS + [f("PrintingCount")],
     keys=["GoodsNo", "ColorNo", "SizeNo"], code_field="SKU", name_field="GoodsName", CanAdd=False,
     CanDelete=False, ImageIndex=IMG["print_label"])
base(11009, "frmGoodsSKUImage", "商品图片", "Goods pictures", "GoodsSKUImage", [
    Ref("frmGoods", with_code=True, required=True, use="PrimaryKey"),
    Ref("frmColor", with_code=True, required=True, use="PrimaryKey"), f("Picture")],
    keys=["GoodsNo", "ColorNo"], code_field="GoodsCode", name_field="GoodsName", ImageIndex=IMG["goods_picture"])
UNIQUE_FIELDS = [f("UniqueCode", use="PrimaryKey", RequiredFlag=True, IsUnique=True)] + GOODS_ITEM + [
    Ref("frmWarehouse", editable=False), f("InWarehouseFlag"), f("ProductionDate")]
base(11010, "frmGoodsUniqueCode", "商品唯一码", "Unique codes", "GoodsUniqueCode", UNIQUE_FIELDS,
     keys=["UniqueCode"], code_field="UniqueCode", name_field="GoodsName", ImageIndex=IMG["unique_code"])
base(11011, "frmGoodsUniqueCodePrint", "打印商品唯一码", "Print unique codes", "GoodsUniqueCode",
     [x.copy() if isinstance(x, Field) else x for x in UNIQUE_FIELDS] + [f("PrintingCount")],
     keys=["UniqueCode"], code_field="UniqueCode", name_field="GoodsName", CanAdd=False, CanDelete=False,
     ImageIndex=IMG["print_label"])
base(11012, "frmGoodsPromotionSetting", "商品促销设置", "Goods promotions", "Goods", [
    Ref("frmGoodsType", editable=False), f("SalePrice", ReadOnlyFlag=True, EditFlag=False, use="")] + [
    x.copy() if isinstance(x, Field) else x for x in PROMOTION_FIELDS],
    CanAdd=False, CanDelete=False, ImageIndex=IMG["promotion"])


def mapping(no, code_, cn, en, table, partner, own, own_names, by_name):
    own_ref = Ref(own, required=True, use="PrimaryKey", with_code=own_names[1] is not None)
    partner_ref = Ref(partner, required=True, use="PrimaryKey")
    fields = [partner_ref, own_ref,
              code(table + "Code", "对方编号", "Partner's code", 120, use="PrimaryCode", SearchFlag=True,
                   RequiredFlag=not by_name),
              text(table + "Name", "对方名称", "Partner's name", 160, use="PrimaryName", SearchFlag=True,
                   RequiredFlag=by_name)]
    base(no, code_, cn, en, table, fields, keys=[partner_ref.prefix + partner[3:] + "No",
                                                  own[3:] + "No"],
         code_field=table + "Code", name_field=table + "Name", ImageIndex=IMG["mapping"])


mapping(11015, "frmSupplierGoodsMapping", "供应商商品映射", "Supplier goods mapping", "SupplierGoodsMapping",
        "frmSupplier", "frmGoods", ("GoodsName", "GoodsCode"), False)
mapping(11016, "frmSupplierColorMapping", "供应商颜色映射", "Supplier colour mapping", "SupplierColorMapping",
        "frmSupplier", "frmColor", ("ColorName", None), True)
mapping(11017, "frmSupplierSizeMapping", "供应商尺码映射", "Supplier size mapping", "SupplierSizeMapping",
        "frmSupplier", "frmSize", ("SizeName", None), True)
mapping(11018, "frmCustomerGoodsMapping", "客户商品映射", "Customer goods mapping", "CustomerGoodsMapping",
        "frmCustomer", "frmGoods", ("GoodsName", "GoodsCode"), False)
mapping(11019, "frmCustomerColorMapping", "客户颜色映射", "Customer colour mapping", "CustomerColorMapping",
        "frmCustomer", "frmColor", ("ColorName", None), True)
mapping(11020, "frmCustomerSizeMapping", "客户尺码映射", "Customer size mapping", "CustomerSizeMapping",
        "frmCustomer", "frmSize", ("SizeName", None), True)

# ================================================================ 12000 materials and manufacturing
area_map(12000, "frmMapManufacture", "生产导航", "Manufacturing map", "生产", "Manufacturing", ImageIndex=IMG["map_manufacture"])
base(12001, "frmMaterialType", "原材料类型", "Material types", "MaterialType", ImageIndex=IMG["category"])
MATERIAL_FIELDS = [
    Ref("frmMaterialType"), number("MaterialSourceTypeNo", "原材料来源序号", "Material source no", INT,
                                   RequiredFlag=True, VisibleFlag=False, EditFlag=False, DefaultValue="1"),
    Ref("frmMaterialSourceType", required=True, key="MaterialSourceTypeNo", search=True),
    Ref("frmSupplier", cn="默认供应商", en="Default supplier"), f("Specification", SearchFlag=True), f("Unit"),
    f("Price"), f("WasteRate"), f("MinQuantityLimit"), f("MaxQuantityLimit")]
# the source key is declared by the reference itself
MATERIAL_FIELDS.pop(1)
base(12002, "frmMaterial", "原材料", "Materials", "Material", MATERIAL_FIELDS, ModuleUseTypeCode="Material",
     ImageIndex=IMG["material"])
for no, c, cn, en, use in ((12003, "frmPurchasedMaterial", "外购原材料", "Purchased materials", "PurchasedMaterial"),
                           (12004, "frmSelfMadeMaterial", "自制原材料", "Self-made materials", "SelfMadeMaterial"),
                           (12005, "frmOutsourcingMaterial", "外协原材料", "Outsourced materials",
                            "OutsourcingMaterial"),
                           (12006, "frmSemiMadeMaterial", "半成品", "Semi-finished materials", "SemiMadeMaterial")):
    base(no, c, cn, en, "Material", ModuleUseTypeCode=use, ImageIndex=IMG["material"])
COMPONENT_HINT = "组成清单：生产一个上级物品需要的原材料数量"
base(12007, "frmSelfMadeMaterialComponent", "自制原材料组成清单", "Self-made material BOM",
     "SelfMadeMaterialComponent", Hint=COMPONENT_HINT, ImageIndex=IMG["bom"])
base(12008, "frmOutsourcingMaterialComponent", "外协原材料组成清单", "Outsourced material BOM",
     "OutsourcingMaterialComponent", Hint=COMPONENT_HINT, ImageIndex=IMG["bom"])
base(12009, "frmGoodsComponent", "商品组成清单", "Goods BOM", "GoodsComponent", Hint=COMPONENT_HINT, ImageIndex=IMG["bom"])
# The process layout shows only the process name; its key column is stored here, and with the owner's
# key it identifies a row (an owner has several processes).
PROCESS_KEY = hidden_key("ManufactureProcessNo", "生产工序序号", "Process no", use="PrimaryKey")
base(12010, "frmSelfMadeMaterialManufactureProcess", "自制原材料生产工序", "Self-made material processes",
     "SelfMadeMaterialManufactureProcess", [PROCESS_KEY], ImageIndex=IMG["process"])
base(12011, "frmOutsourcingMaterialManufactureProcess", "外协原材料生产工序", "Outsourced material processes",
     "OutsourcingMaterialManufactureProcess", [PROCESS_KEY], ImageIndex=IMG["process"])
base(12012, "frmGoodsManufactureProcess", "商品生产工序", "Goods processes", "GoodsManufactureProcess",
     [PROCESS_KEY], ImageIndex=IMG["process"])
mapping(12013, "frmSupplierMaterialMapping", "供应商原材料映射", "Supplier material mapping",
        "SupplierMaterialMapping", "frmSupplier", "frmMaterial", ("MaterialName", "MaterialCode"), False)
base(12014, "frmMaterialInventory", "原材料库存", "Material stock", "MaterialInventory", [
    Ref("frmMaterialWarehouse", required=True, use="PrimaryKey"),
    Ref("frmMaterial", required=True, use="PrimaryKey", with_code=True,
        extra=(("Specification", "规格", "Specification"),)),
    number("Quantity", "库存数量", "Quantity in stock", QTY, use="InventoryQuantity", ReadOnlyFlag=True,
           SumFlag=True)],
    keys=["MaterialWarehouseNo", "MaterialNo"], code_field="MaterialCode", name_field="MaterialName",
    CanAdd=False, CanEdit=False, CanDelete=False, ImageIndex=IMG["stock"])

# manufacturing documents
order(12020, "frmGoodsManufactureOrder", "生产单", "Manufacture orders", "GoodsManufactureOrder",
      "GoodsManufactureOrderDetail", fields=[f("DeliveryDate", cn="完工日期", en="Due date"),
                                             flag("MrpFlag", "已做 MRP 运算", "Planned by MRP", ReadOnlyFlag=True,
                                                  SearchFlag=True)],
      ModuleAmountEnabled=False, ReportModuleNo=12090, ProcedureAfterSave="GoodsManufactureOrderAfterSave",
      ProcedureAfterAudit="GoodsManufactureOrderAfterAudit", ImageIndex=IMG["manufacture"])
order(12021, "frmGoodsManufactureOrderMaterial", "生产单原材料", "Manufacture order materials",
      "GoodsManufactureOrderMaterial", "GoodsManufactureOrderMaterialDetail", use="Material",
      ModuleUseTypeRefModuleNo=12002, ParentModuleNo=12020, ModuleAmountEnabled=False, CanAdd=False,
      RequireAudit=False, CanAudit=False, IsPrimarySubModule=True, ReportModuleNo=12091,
      Hint="生产单保存后由组成清单自动计算", ImageIndex=IMG["material"])
order(12022, "frmGoodsManufactureOrderTakeMaterial", "领取原材料单", "Material requisitions",
      "GoodsManufactureOrderTakeMaterial", "GoodsManufactureOrderTakeMaterialDetail", use="Material",
      ModuleUseTypeRefModuleNo=12002, ParentModuleNo=12021, UpdateInventoryFlag=-1, ModuleAmountEnabled=False,
      UnfinishedParentReportModuleNo=12095, AllowQuantityMoreThanParentQuantity=True, ReportModuleNo=12092,
      ImageIndex=IMG["goods_out"])
order(12023, "frmGoodsManufactureOrderReturnMaterial", "退回原材料单", "Material returns",
      "GoodsManufactureOrderReturnMaterial", "GoodsManufactureOrderReturnMaterialDetail", use="Material",
      ModuleUseTypeRefModuleNo=12002, ParentModuleNo=12022, UpdateInventoryFlag=1, ModuleAmountEnabled=False,
      ReportModuleNo=12092, ImageIndex=IMG["return"])
order(12024, "frmGoodsManufactureInOrder", "生产入库单", "Production receipts", "GoodsManufactureInOrder",
      "GoodsManufactureOrderDetail", ParentModuleNo=12020, PrefFieldName="Finish", UpdateInventoryFlag=1,
      ModuleAmountEnabled=False, UnfinishedParentReportModuleNo=12094, MustSelectFromUnfinishedParent=True,
      ReportModuleNo=12093, CanAddDetail=False, CanDeleteDetail=False, ImageIndex=IMG["goods_in"])
order(12025, "frmMaterialLossOrder", "仓库内原材料报损单", "Material write-offs", "MaterialLossOrder",
      "MaterialLossOrderDetail", use="Material", ModuleUseTypeRefModuleNo=12002, UpdateInventoryFlag=-1,
      ModuleAmountEnabled=False, ReportModuleNo=12092, ImageIndex=IMG["loss"])
order(12026, "frmEmployeeManufactureProcessOrder", "计件工资单", "Piece-work sheets", "EmployeeManufactureProcessOrder",
      "EmployeeManufactureProcessOrderDetail", use="EmployeeManufactureProcess", ReportModuleNo=12096,
      ImageIndex=IMG["payment"])
order(12027, "frmEmployeeManufactureDurationOrder", "计时工资单", "Time sheets", "EmployeeManufactureDurationOrder",
      "EmployeeManufactureDurationOrderDetail", use="EmployeeManufactureDuration", ReportModuleNo=12096,
      ImageIndex=IMG["payment"])
special(12030, "frmMrpOperation", "MRP 运算", "MRP run", ImageIndex=IMG["mrp"], RightControlEnabled=True)
special(12031, "frmMrpOperationHelp", "MRP 运算帮助", "MRP help", ImageIndex=IMG["help"])
report(12032, "frmMrpOperationResult", "MRP 运算结果", "MRP results", "MrpOperationResult", [
    Ref("frmMaterial", with_code=True, editable=False),
    Ref("frmSupplier", editable=False),
    number("GoodsQuantity", "生产数量", "Goods to make", QTY, SumFlag=True),
    number("NeedQuantity", "总需求数", "Total need", QTY, SumFlag=True),
    number("InQuantity", "总已入库数", "Received", QTY, SumFlag=True),
    number("UnfinishedQuantity", "总未完成数", "Still to come", QTY, SumFlag=True),
    number("OverTakeQuantity", "领取原材料单多领取的部分", "Taken beyond need", QTY, SumFlag=True),
    number("LossQuantity", "仓库内原材料报损单", "Written off", QTY, SumFlag=True),
    f("MinQuantityLimit"), f("WasteRate"),
    number("PurchasePlanQuantity", "MRP 运算结果数", "Quantity to buy", QTY, SumFlag=True, BoldFlag=True),
    number("PurchasePlanOrderNo", "采购原材料计划单", "Material purchase plan", INT)], ImageIndex=IMG["report"])

# ================================================================ 13000 purchasing
area_map(13000, "frmMapPurchase", "采购导航", "Purchasing map", "采购", "Purchasing", ImageIndex=IMG["map_purchase"])
SUPPLIER = Ref("frmSupplier", use="SupplierNo", required=True, with_code=True)
order(13001, "frmPurchasePlanOrder", "采购订单", "Purchase orders", "PurchasePlanOrder", "PurchasePlanOrderDetail",
      fields=[SUPPLIER, f("DeliveryDate")], ReportModuleNo=13090, ImageIndex=IMG["order"])
payment(13002, "frmPurchasePlanOrderPayment", "采购订单预付款", "Purchase order prepayments", 13001,
        "PurchasePlanOrderPayment", -1, ImageIndex=IMG["payment"])
order(13003, "frmSupplierSalePlanOrder", "供应商销售订单", "Supplier sales orders", "SupplierSalePlanOrder",
      "SupplierSalePlanOrderDetail", fields=[SUPPLIER], ParentModuleNo=13001, IsForeign=True,
      RequireAudit=False, ReportModuleNo=13091, ImageIndex=IMG["order"])
order(13004, "frmPurchaseOrder", "采购进货单", "Purchase receipts", "PurchaseOrder", "PurchaseOrderDetail",
      fields=[SUPPLIER], ParentModuleNo=13001, UnfinishedParentReportModuleNo=13080, UpdateInventoryFlag=1,
      ReportModuleNo=13092, StorageLocationTableName="InventoryStorageLocation", DetailBoxEnabled=True,
      ImageIndex=IMG["goods_in"])
payment(13005, "frmPurchaseOrderPayment", "采购付款单", "Purchase payments", 13004, "PurchaseOrderPayment", -1,
        IsPrimarySubModule=True, ImageIndex=IMG["payment"])
invoice(13006, "frmPurchaseOrderInvoice", "采购发票", "Purchase invoices", 13004, "PurchaseOrderInvoice",
        ImageIndex=IMG["invoice"])
order(13007, "frmPurchaseReturnOrder", "采购退货单", "Purchase returns", "PurchaseReturnOrder",
      "PurchaseReturnOrderDetail", ParentModuleNo=13004, UpdateInventoryFlag=-1, ReportModuleNo=13093,
      StorageLocationTableName="InventoryStorageLocation", ImageIndex=IMG["return"])
payment(13008, "frmPurchaseReturnOrderPayment", "采购退货收款单", "Purchase refunds", 13007,
        "PurchaseReturnOrderPayment", 1, ImageIndex=IMG["payment"])
order(13009, "frmSupplierSaleOrder", "供应商发货单", "Supplier deliveries", "SupplierSaleOrder",
      "SupplierSaleOrderDetail", fields=[SUPPLIER], ParentModuleNo=13004, IsForeign=True, RequireAudit=False,
      ReportModuleNo=13091, ImageIndex=IMG["goods_in"])
order(13010, "frmPurchaseMaterialPlanOrder", "采购原材料订单", "Material purchase orders",
      "PurchaseMaterialPlanOrder", "PurchaseMaterialPlanOrderDetail", use="Material", ModuleUseTypeRefModuleNo=12002,
      fields=[SUPPLIER, f("DeliveryDate")], ReportModuleNo=13094, ImageIndex=IMG["order"])
payment(13011, "frmPurchaseMaterialPlanOrderPayment", "采购原材料订单预付款", "Material order prepayments", 13010,
        "PurchaseMaterialPlanOrderPayment", -1, ImageIndex=IMG["payment"])
order(13012, "frmSupplierSaleMaterialPlanOrder", "供应商原材料销售订单", "Supplier material sales orders",
      "SupplierSaleMaterialPlanOrder", "SupplierSaleMaterialPlanOrderDetail", use="Material",
      ModuleUseTypeRefModuleNo=12002, fields=[SUPPLIER], ParentModuleNo=13010, IsForeign=True,
      RequireAudit=False, ReportModuleNo=13095, ImageIndex=IMG["order"])
order(13013, "frmPurchaseMaterialOrder", "采购原材料进货单", "Material receipts", "PurchaseMaterialOrder",
      "PurchaseMaterialOrderDetail", use="Material", ModuleUseTypeRefModuleNo=12002, fields=[SUPPLIER],
      ParentModuleNo=13010, UnfinishedParentReportModuleNo=13081, UpdateInventoryFlag=1, ReportModuleNo=13096,
      ImageIndex=IMG["goods_in"])
payment(13014, "frmPurchaseMaterialOrderPayment", "采购原材料付款单", "Material payments", 13013,
        "PurchaseMaterialOrderPayment", -1, IsPrimarySubModule=True, ImageIndex=IMG["payment"])
invoice(13015, "frmPurchaseMaterialOrderInvoice", "采购原材料发票", "Material invoices", 13013,
        "PurchaseMaterialOrderInvoice", ImageIndex=IMG["invoice"])
order(13016, "frmPurchaseMaterialReturnOrder", "采购原材料退货单", "Material returns to supplier",
      "PurchaseMaterialReturnOrder", "PurchaseMaterialReturnOrderDetail", use="Material",
      ModuleUseTypeRefModuleNo=12002, ParentModuleNo=13013, UpdateInventoryFlag=-1, ReportModuleNo=13096,
      ImageIndex=IMG["return"])
payment(13017, "frmPurchaseMaterialReturnOrderPayment", "采购原材料退货收款单", "Material refunds", 13016,
        "PurchaseMaterialReturnOrderPayment", 1, ImageIndex=IMG["payment"])
order(13018, "frmSupplierSaleMaterialOrder", "供应商原材料发货单", "Supplier material deliveries",
      "SupplierSaleMaterialOrder", "SupplierSaleMaterialOrderDetail", use="Material", ModuleUseTypeRefModuleNo=12002,
      fields=[SUPPLIER], ParentModuleNo=13013, IsForeign=True, RequireAudit=False, ReportModuleNo=13095,
      ImageIndex=IMG["goods_in"])

# ================================================================ 14000 sales
area_map(14000, "frmMapSale", "销售导航", "Sales map", "销售", "Sales", ImageIndex=IMG["map_sale"])
CUSTOMER = Ref("frmCustomer", use="CustomerNo", required=True, with_code=True)
order(14001, "frmCustomerPurchasePlanOrder", "客户采购订单", "Customer purchase orders", "CustomerPurchasePlanOrder",
      "CustomerPurchasePlanOrderDetail", fields=[CUSTOMER, number("ProductTypeNo", "产品类型", "Product type",
                                                                  RefModuleNo=1017, KeyFieldName="ProductTypeNo",
                                                                  OriFieldName="ProductTypeNo", ReadOnlyFlag=True)],
      IsForeign=True, RequireAudit=False, ReportModuleNo=14090, ImageIndex=IMG["order"])
payment(14002, "frmCustomerPurchasePlanOrderPayment", "客户采购订单预付款", "Customer order prepayments", 14001,
        "CustomerPurchasePlanOrderPayment", 0, IsForeign=True, RequireAudit=False, ReportModuleNo=14095, ImageIndex=IMG["payment"])
order(14003, "frmSalePlanOrder", "销售订单", "Sales orders", "SalePlanOrder", "SalePlanOrderDetail",
      fields=[CUSTOMER, f("DeliveryDate")], ParentModuleNo=14001, UnfinishedParentReportModuleNo=14080,
      ReportModuleNo=14091, ImageIndex=IMG["order"])
payment(14004, "frmSalePlanOrderPayment", "销售订单预收款", "Sales order deposits", 14003, "SalePlanOrderPayment", 1,
        ImageIndex=IMG["payment"])
order(14005, "frmSaleOrder", "销售出库单", "Sales deliveries", "SaleOrder", "SaleOrderDetail", fields=[CUSTOMER],
      ParentModuleNo=14003, UnfinishedParentReportModuleNo=14081, UpdateInventoryFlag=-1, ReportModuleNo=14092,
      UpdateCustomerConsumptionQuantityFlag=True, UpdateCustomerConsumptionAmountFlag=True,
      WarnGoodsShelfLifeExpirationBeforeAudit=True, StorageLocationTableName="InventoryStorageLocation",
      DetailBoxEnabled=True, ImageIndex=IMG["goods_out"])
payment(14006, "frmSaleOrderPayment", "销售收款单", "Sales receipts", 14005, "SaleOrderPayment", 1,
        IsPrimarySubModule=True, ImageIndex=IMG["payment"])
invoice(14007, "frmSaleOrderInvoice", "销售发票", "Sales invoices", 14005, "SaleOrderInvoice", ImageIndex=IMG["invoice"])
order(14008, "frmSaleReturnOrder", "销售退货单", "Sales returns", "SaleReturnOrder", "SaleReturnOrderDetail",
      ParentModuleNo=14005, UpdateInventoryFlag=1, ReportModuleNo=14093,
      StorageLocationTableName="InventoryStorageLocation", ImageIndex=IMG["return"])
payment(14009, "frmSaleReturnOrderPayment", "销售退货付款单", "Sales refunds", 14008, "SaleReturnOrderPayment", -1,
        ImageIndex=IMG["payment"])
order(14010, "frmCustomerPurchaseOrder", "客户进货单", "Customer receipts", "CustomerPurchaseOrder",
      "CustomerPurchaseOrderDetail", fields=[CUSTOMER], ParentModuleNo=14001, IsForeign=True, RequireAudit=False,
      ReportModuleNo=14090, ImageIndex=IMG["goods_out"])
payment(14011, "frmCustomerPurchaseOrderPayment", "客户付款单", "Customer payments", 14010,
        "CustomerPurchaseOrderPayment", 0, IsForeign=True, RequireAudit=False, ReportModuleNo=14095, ImageIndex=IMG["payment"])
order(14012, "frmCustomerPurchaseReturnOrder", "客户退货单", "Customer returns", "CustomerPurchaseReturnOrder",
      "CustomerPurchaseReturnOrderDetail", ParentModuleNo=14010, IsForeign=True, RequireAudit=False,
      ReportModuleNo=14090, ImageIndex=IMG["return"])
payment(14013, "frmCustomerPurchaseReturnOrderPayment", "客户退货收款单", "Customer refunds received", 14012,
        "CustomerPurchaseReturnOrderPayment", 0, IsForeign=True, RequireAudit=False, ReportModuleNo=14095, ImageIndex=IMG["payment"])
order(14020, "frmCustomerDepositOrder", "客户储值单", "Customer deposits", "CustomerDepositOrder",
      "CustomerDepositOrderDetail", use="Account", fields=[CUSTOMER], UpdateAccountFlag=1,
      UpdateCustomerDepositAmountFlag=1, FilterZeroQuantity=False, ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["payment"])
order(14021, "frmCustomerPointsExchangeDepositOrder", "积分兑换储金单", "Points to deposit", "CustomerPointsExchangeDepositOrder",
      "CustomerPointsExchangeDepositOrderDetail", use="", fields=[CUSTOMER, f("ExchangePoints"),
                                                                  f("ExchangeDepositAmount")],
      UpdateCustomerConsumptionPointsFlag=-1, UpdateCustomerDepositAmountFlag=1, ModuleAmountEnabled=False,
      FilterZeroQuantity=False, CanAddDetail=False, CanEditDetail=False, CanDeleteDetail=False,
      OnlyOneRecordInDetail=True, ReportModuleNo=14094, ImageIndex=IMG["points"])

# ================================================================ 15000 retail
area_map(15000, "frmMapRetail", "零售导航", "Retail map", "零售", "Retail", ImageIndex=IMG["map_retail"])
RETAIL_CUSTOMER = Ref("frmCustomer", use="CustomerNo", with_code=True)
order(15001, "frmRetailOrder", "零售单", "Retail sales", "RetailOrder", "RetailOrderDetail", fields=[RETAIL_CUSTOMER],
      UpdateInventoryFlag=-1, UpdateCustomerConsumptionQuantityFlag=True, UpdateCustomerConsumptionAmountFlag=True,
      UpdateCustomerConsumptionPointsFlag=1, WarnGoodsShelfLifeExpirationBeforeAudit=True, ReportModuleNo=15090,
      ImageIndex=IMG["retail"])
payment(15002, "frmRetailOrderPayment", "零售收款单", "Retail receipts", 15001, "RetailOrderPayment", 1,
        fields=[f("DepositPaymentAmount")], UpdateCustomerDepositAmountFlag=-1, IsPrimarySubModule=True,
        ImageIndex=IMG["payment"])
order(15003, "frmRetailReturnOrder", "零售退货单", "Retail returns", "RetailReturnOrder", "RetailReturnOrderDetail",
      ParentModuleNo=15001, UpdateInventoryFlag=1, UpdateCustomerConsumptionQuantityFlag=True,
      UpdateCustomerConsumptionAmountFlag=True, UpdateCustomerConsumptionPointsFlag=-1, ReportModuleNo=15091,
      ImageIndex=IMG["return"])
payment(15004, "frmRetailReturnOrderPayment", "零售退款单", "Retail refunds", 15003, "RetailReturnOrderPayment", -1,
        ImageIndex=IMG["payment"])

# ================================================================ 16000 inventory
area_map(16000, "frmMapInventory", "库存导航", "Inventory map", "库存", "Inventory", ImageIndex=IMG["map_inventory"])
STOCK_ITEM = [Ref("frmWarehouse", required=True, use="PrimaryKey")] + [
    Ref(c, required=True, use="PrimaryKey", with_code=c == "frmGoods", editable=False)
    for c in ("frmGoods", "frmColor", "frmSize")]
# The stock report copies these fields: it groups by warehouse and by goods.
STOCK_GROUPED = [Ref("frmWarehouse", required=True, use="PrimaryKey", group=True)] + [
    Ref(c, required=True, use="PrimaryKey", with_code=c == "frmGoods", editable=False, group=c == "frmGoods")
    for c in ("frmGoods", "frmColor", "frmSize")]
base(16001, "frmInventory", "库存", "Stock", "Inventory", STOCK_GROUPED + [
    number("Quantity", "库存数量", "Quantity in stock", QTY, use="InventoryQuantity", ReadOnlyFlag=True, SumFlag=True),
    number("Amount", "库存金额", "Stock value", MONEY, ReadOnlyFlag=True, FinanceFieldFlag=True, SumFlag=True)],
    keys=["WarehouseNo", "GoodsNo", "ColorNo", "SizeNo"], code_field="GoodsCode", name_field="GoodsName",
    CanAdd=False, CanEdit=False, CanDelete=False, ImageIndex=IMG["stock"])
base(16002, "frmInventoryStorageLocation", "库位库存", "Stock by location", "InventoryStorageLocation",
     STOCK_ITEM + [f("StorageLocationCode", use="PrimaryKey"),
                   number("Quantity", "库存数量", "Quantity in stock", QTY, use="InventoryQuantity",
                          ReadOnlyFlag=True, SumFlag=True)],
     keys=["WarehouseNo", "GoodsNo", "ColorNo", "SizeNo", "StorageLocationCode"], code_field="StorageLocationCode",
     name_field="GoodsName", CanAdd=False, CanEdit=False, CanDelete=False, ImageIndex=IMG["stock"])
base(16003, "frmInventoryProductionDate", "生产日期库存", "Stock by production date", "InventoryProductionDate",
     STOCK_ITEM + [f("ProductionDate", use="PrimaryKey"), f("ExpirationDate"),
                   number("Quantity", "库存数量", "Quantity in stock", QTY, use="InventoryQuantity",
                          ReadOnlyFlag=True, SumFlag=True)],
     keys=["WarehouseNo", "GoodsNo", "ColorNo", "SizeNo", "ProductionDate"], code_field="GoodsCode",
     name_field="GoodsName", CanAdd=False, CanEdit=False, CanDelete=False, ImageIndex=IMG["stock"])
IN_WAREHOUSE = Ref("frmWarehouse", prefix="In", key="InWarehouseNo", cn="调入仓库", en="Receiving warehouse",
                   required=True)
order(16010, "frmAllocateOutOrder", "调拨出库单", "Transfers out", "AllocateOutOrder", "AllocateOrderDetail",
      fields=[IN_WAREHOUSE], UpdateInventoryFlag=-1, ModuleAmountEnabled=False, ReportModuleNo=16090,
      StorageLocationTableName="InventoryStorageLocation", ImageIndex=IMG["transfer"])
order(16011, "frmAllocateInOrder", "调拨入库单", "Transfers in", "AllocateInOrder", "AllocateOrderDetail",
      fields=[Ref("frmWarehouse", prefix="In", key="InWarehouseNo", cn="调入仓库", en="Receiving warehouse",
                  required=True, use="WarehouseNo")],
      ParentModuleNo=16010, PrefFieldName="Finish", IsPrimarySubModule=True, UpdateInventoryFlag=1,
      ModuleAmountEnabled=False, UnfinishedParentReportModuleNo=16080, MustSelectFromUnfinishedParent=True,
      CanAddDetail=False, CanDeleteDetail=False, StorageLocationTableName="InventoryStorageLocation",
      ImageIndex=IMG["transfer"])
CHECK_LINES = [f("BookQuantity"), f("ProfitLossQuantity")]
order(16012, "frmCheckInventoryOrder", "盘点单", "Stock counts", "CheckInventoryOrder", "CheckInventoryOrderDetail",
      detail_fields=CHECK_LINES, UpdateInventoryFlag=1, ModuleAmountEnabled=False, FilterZeroQuantity=False,
      ReportModuleNo=16091, Hint="保存后计算盈亏数量，审核时按盈亏数量调整库存", ImageIndex=IMG["stock_count"])
order(16013, "frmCheckAllInventoryOrder", "全盘单", "Full stock counts", "CheckAllInventoryOrder",
      "CheckAllInventoryOrderDetail", detail_fields=[x.copy() for x in CHECK_LINES], UpdateInventoryFlag=1,
      ModuleAmountEnabled=False, FilterZeroQuantity=False, ReportModuleNo=16091,
      Hint="未盘到的商品按零数量盘点", ImageIndex=IMG["stock_count"])
order(16014, "frmOtherInOrder", "其它入库单", "Other receipts", "OtherInOrder", "OtherInOrderDetail",
      UpdateInventoryFlag=1, ReportModuleNo=16092, ImageIndex=IMG["goods_in"])
order(16015, "frmOtherOutOrder", "其它出库单", "Other issues", "OtherOutOrder", "OtherOutOrderDetail",
      UpdateInventoryFlag=-1, ReportModuleNo=16092, ImageIndex=IMG["goods_out"])

# ================================================================ 17000 finance
area_map(17000, "frmMapFinance", "财务导航", "Finance map", "财务", "Finance", ImageIndex=IMG["map_finance"])
order(17001, "frmTransferAccountOrder", "账户转账单", "Account transfers", "TransferAccountOrder",
      "TransferAccountOrderDetail", use="Account", UpdateAccountFlag=-1, FilterZeroQuantity=False,
      ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["account_transfer"])
MONTH = [f("BusinessYear"), f("BusinessMonth")]
order(17002, "frmFixedExpenseOrder", "固定支出单", "Monthly fixed expenses", "FixedExpenseOrder",
      "FixedExpenseOrderDetail", use="Account", fields=MONTH,
      detail_fields=[Ref("frmFixedExpense", required=True)], UpdateAccountFlag=-1, FilterZeroQuantity=False,
      ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["payment"])
order(17003, "frmFixedIncomeOrder", "固定收入单", "Monthly fixed income", "FixedIncomeOrder", "FixedIncomeOrderDetail",
      use="Account", fields=[x.copy() for x in MONTH], detail_fields=[Ref("frmFixedIncome", required=True)],
      UpdateAccountFlag=1, FilterZeroQuantity=False, ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["payment"])
SALARY_LINES = [Ref("frmEmployee", required=True), Ref("frmBank", editable=False), f("BankAccountCode"),
                f("BasicSalaryAmount"), f("SaleWageAmount"), f("PieceWageAmount"), f("HourlyWageAmount"),
                f("SocialInsuranceAmount"), f("PublicAccumulationFundAmount"), f("SubsidyAmount"), f("BonusAmount"),
                f("OtherAmount"), f("DeductionAmount"), f("PreTaxAmount"),
                number("TaxRate", "税率(%)", "Tax rate (%)", PRICE, use="TaxRate"), f("TaxAmount")]
order(17004, "frmEmployeeSalaryOrder", "员工工资单", "Payroll", "EmployeeSalaryOrder", "EmployeeSalaryOrderDetail",
      use="Account", fields=[x.copy() for x in MONTH], detail_fields=SALARY_LINES, UpdateAccountFlag=-1,
      FilterZeroQuantity=False, ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["payment"])
order(17005, "frmOtherExpenseOrder", "其它支出单", "Other expenses", "OtherExpenseOrder", "OtherExpenseOrderDetail",
      use="Account", UpdateAccountFlag=-1, FilterZeroQuantity=False, ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["payment"])
order(17006, "frmOtherIncomeOrder", "其它收入单", "Other income", "OtherIncomeOrder", "OtherIncomeOrderDetail",
      use="Account", UpdateAccountFlag=1, FilterZeroQuantity=False, ReportModuleNo=PAYMENT_REPORT, ImageIndex=IMG["payment"])

# ================================================================ 18000 system administration
area_map(18000, "frmMapSystem", "系统管理导航", "Administration map", "系统管理", "Administration", ImageIndex=IMG["map_system"])
# helper tables of the report statements: typed empty columns and one row per tick value
base(18050, "frmTempTable", "空值列表", "Typed null columns", "TempTable",
     [text("nvarchar3072", "文本", "Text", use="PrimaryKey")], VisibleFlag=False, RightControlEnabled=False,
     CanAdd=False, CanEdit=False, CanDelete=False, keys=["nvarchar3072"], code_field=None, name_field="nvarchar3072")
base(18051, "frmTempTableCheckBox", "勾选值", "Tick values", "TempTableCheckBox",
     [number("CheckedFlag", "勾选值", "Tick value", use="PrimaryKey"),
      text("CheckedFlagName", "名称", "Name", use="PrimaryName")], VisibleFlag=False, RightControlEnabled=False,
     CanAdd=False, CanEdit=False, CanDelete=False, keys=["CheckedFlag"], code_field=None, name_field="CheckedFlagName")
report(18001, "frmOperationLog", "操作日志", "Operation log", "OperationLog", [
    Ref("frmEmployee", editable=False), number("ModuleNo", "模块", "Module", RefModuleNo=1001,
                                                KeyFieldName="ModuleNo", OriFieldName="ModuleNo"),
    f("OperationDate"), f("OperationContent")], ImageIndex=IMG["log"])

# ================================================================ reports
# Reports without fields here are composed from the documents they list when the metadata loads.
R = report
R(12090, "frmReportGoodsManufactureOrder", "生产单报表", "Manufacture order report", ImageIndex=IMG["report"])
R(12091, "frmReportGoodsManufactureOrderMaterial", "生产单原材料报表", "Manufacture material report", ImageIndex=IMG["report"])
R(12092, "frmReportMaterialInOutOrder", "原材料出入库报表", "Material movements report", ImageIndex=IMG["report"])
R(12093, "frmReportGoodsManufactureInOrder", "生产入库单报表", "Production receipts report", ImageIndex=IMG["report"])
R(12094, "frmReportUnfinishedGoodsManufactureOrder", "未完成的生产单", "Unfinished manufacture orders",
  VisibleFlag=False, RightControlEnabled=False, ImageIndex=IMG["report"])
R(12095, "frmReportUnfinishedGoodsManufactureOrderMaterial", "未领取的生产单原材料", "Materials not yet taken",
  VisibleFlag=False, RightControlEnabled=False, ImageIndex=IMG["report"])
R(12096, "frmReportEmployeeManufacture", "员工生产报表", "Employee production report", ImageIndex=IMG["report"])

R(13080, "frmReportUnfinishedPurchasePlanOrder", "未完成的采购订单", "Open purchase orders", VisibleFlag=False,
  RightControlEnabled=False, ImageIndex=IMG["report"])
R(13081, "frmReportUnfinishedPurchaseMaterialPlanOrder", "未完成的采购原材料订单", "Open material purchase orders",
  VisibleFlag=False, RightControlEnabled=False, ImageIndex=IMG["report"])
R(13082, "frmReportPurchaseOrderPaymentUnfinished", "采购未付款报表", "Unpaid purchases", ImageIndex=IMG["report"])
R(13083, "frmReportPurchaseMaterialOrderPaymentUnfinished", "采购原材料未付款报表", "Unpaid material purchases",
  "(select a.OrderNo,a.OrderDate,a.SupplierNo,a.AuditFlag,a.SumAmount,IsNull(p.SumAmount,0) as PaidAmount\r\n"
  "  from PurchaseMaterialOrder a left join PurchaseMaterialOrderPayment p on a.OrderNo=p.OrderNo and p.AuditFlag=1\r\n"
  "  where a.AuditFlag=1) a", [
      number("OrderNo", "采购原材料进货单", "Material receipt", INT, SearchFlag=True),
      date("OrderDate", "单据日期", "Date", SearchFlag=True),
      Ref("frmSupplier", editable=False),
      number("SumAmount", "金额", "Amount", MONEY, FinanceFieldFlag=True, SumFlag=True),
      number("PaidAmount", "已支付金额", "Paid", MONEY, FinanceFieldFlag=True, SumFlag=True),
      number("UnPaidAmount", "未支付金额", "Unpaid", MONEY, FinanceFieldFlag=True, SumFlag=True,
             OriFieldName="IsNull(a.SumAmount,0)-a.PaidAmount")],
  cond="IsNull(a.SumAmount,0)<>a.PaidAmount", ImageIndex=IMG["report"])
R(13084, "frmReportPurchaseQuantityDifference", "采购数量差异报表", "Purchase quantity differences", ImageIndex=IMG["report"])
R(13085, "frmReportPurchaseMaterialQuantityDifference", "采购原材料数量差异报表", "Material quantity differences",
  ImageIndex=IMG["report"])
SUGGESTION_FIELDS = [
    flag("CheckedFlag", "选择", "Select", EditFlag=True), f("SKU", SearchFlag=False),
    Ref("frmGoods", with_code=True, editable=False), Ref("frmColor", editable=False), Ref("frmSize", editable=False),
    number("InventoryQuantity", "库存数量", "In stock", QTY, SumFlag=True),
    number("SaleQuantity", "销售数量", "Sold", QTY, SumFlag=True),
    number("SuggestionQuantity", "建议数量", "Suggested", QTY, SumFlag=True, BoldFlag=True, EditFlag=True),
    f("LastDays"), f("TransportationDays")]
SUGGESTION_SQL = ("(select a.WarehouseNo,a.GoodsNo,a.ColorNo,a.SizeNo,u.SKU,q.CheckedFlag,a.Quantity as InventoryQuantity,"
                  "\r\n  a.Quantity as SaleQuantity,a.Quantity as SuggestionQuantity,0 as LastDays,0 as TransportationDays"
                  "\r\n  from Inventory a inner join GoodsSKU u on a.GoodsNo=u.GoodsNo and a.ColorNo=u.ColorNo and a.SizeNo=u.SizeNo"
                  "\r\n  inner join TempTableCheckBox q on q.CheckedFlag=0) a")
R(13086, "frmReportInventoryChangeAndPurchaseSuggestion", "库存变化与采购建议表", "Stock and purchase suggestions",
  SUGGESTION_SQL.replace("a.GoodsNo,a.ColorNo", "g.SupplierNo,a.GoodsNo,a.ColorNo").replace(
      " inner join TempTableCheckBox", " inner join Goods g on a.GoodsNo=g.GoodsNo inner join TempTableCheckBox"),
  [Ref("frmWarehouse", required=True)] + [x.copy() if isinstance(x, Field) else x for x in SUGGESTION_FIELDS] +
  [Ref("frmSupplier", editable=False)], ImageIndex=IMG["report"])
R(13090, "frmReportPurchasePlanOrder", "采购订单报表", "Purchase order report", ImageIndex=IMG["report"])
R(13091, "frmReportSupplierSaleOrder", "供应商单据报表", "Supplier documents report", ImageIndex=IMG["report"])
R(13092, "frmReportPurchaseOrder", "采购进货单报表", "Purchase receipts report", ImageIndex=IMG["report"])
R(13093, "frmReportPurchaseReturnOrder", "采购退货单报表", "Purchase returns report", ImageIndex=IMG["report"])
R(13094, "frmReportPurchaseMaterialPlanOrder", "采购原材料订单报表", "Material purchase order report", ImageIndex=IMG["report"])
R(13095, "frmReportSupplierSaleMaterialOrder", "供应商原材料单据报表", "Supplier material documents report",
  ImageIndex=IMG["report"])
R(13096, "frmReportPurchaseMaterialOrder", "采购原材料进退货报表", "Material receipts and returns report",
  ImageIndex=IMG["report"])

R(14080, "frmReportUnfinishedCustomerPurchasePlanOrder", "未完成的客户采购订单", "Open customer purchase orders",
  VisibleFlag=False, RightControlEnabled=False, ImageIndex=IMG["report"])
R(14081, "frmReportUnfinishedSalePlanOrder", "未完成的销售订单", "Open sales orders", VisibleFlag=False,
  RightControlEnabled=False, ImageIndex=IMG["report"])
R(14082, "frmReportSaleOrderPaymentUnfinished", "销售未收款报表", "Unpaid sales", ImageIndex=IMG["report"])
R(14083, "frmReportCustomerPurchaseQuantityDifference", "客户采购数量差异报表", "Customer quantity differences",
  ImageIndex=IMG["report"])
R(14090, "frmReportCustomerPurchaseOrder", "客户单据报表", "Customer documents report", ImageIndex=IMG["report"])
R(14091, "frmReportSalePlanOrder", "销售订单报表", "Sales order report", ImageIndex=IMG["report"])
R(14092, "frmReportSaleOrder", "销售出库单报表", "Sales deliveries report", ImageIndex=IMG["report"])
R(14093, "frmReportSaleReturnOrder", "销售退货单报表", "Sales returns report", ImageIndex=IMG["report"])
R(14094, "frmReportCustomerPointsExchangeDepositOrder", "积分兑换储金报表", "Points exchange report", ImageIndex=IMG["report"])
R(14095, "frmReportCustomerPayment", "客户付款报表", "Customer payments report", ImageIndex=IMG["report"])

R(15090, "frmReportRetailOrder", "零售单报表", "Retail sales report", ImageIndex=IMG["report"])
R(15091, "frmReportRetailReturnOrder", "零售退货单报表", "Retail returns report", ImageIndex=IMG["report"])

R(16080, "frmReportUnfinishedAllocateOutOrder", "未完成的调拨出库单", "Open transfers", VisibleFlag=False,
  RightControlEnabled=False, ImageIndex=IMG["report"])
R(16081, "frmReportInventory", "库存报表", "Stock report", ImageIndex=IMG["report"])
R(16082, "frmReportWarehouse", "出入库报表", "Stock movements report", ImageIndex=IMG["report"])


def day_number(x):
    """Days since a fixed origin (the Julian day) from year, month and day alone, so that the difference of
    two dates needs nothing beyond the functions every backend knows."""
    a = "(14-month(%s))/12" % x
    y = "(year(%s)+4800-%s)" % (x, a)
    m = "(month(%s)+12*%s-3)" % (x, a)
    return "(day(%s)+(153*%s+2)/5+365*%s+%s/4-%s/100+%s/400)" % (x, m, y, y, y, y)


def stock_report_item(group=False):
    """Warehouse and SKU of a stock report: the names are looked up; with group, the report can sum up by any
    of them."""
    return [Ref("frmWarehouse", group=group), Ref("frmGoods", with_code=True, editable=False, group=group),
            Ref("frmColor", editable=False, group=group), Ref("frmSize", editable=False, group=group)]


R(16083, "frmReportHistoricalInventory", "历史库存报表", "Stock on a past date", "",
  [date("OrderDate", "单据日期", "Date", SearchFlag=True, VisibleFlag=False, IsTempField=True),
   # The statement's rows are one per warehouse and SKU.
   *stock_report_item(group=True),
   number("Quantity", "库存数量", "Quantity in stock", QTY, SumFlag=True),
   number("Amount", "库存金额", "Stock value", MONEY, SumFlag=True, FinanceFieldFlag=True)],
  sql="", ImageIndex=IMG["dated_report"], Hint="语句在加载元数据时按出入库单据生成")
R(16084, "frmReportWarehouseProfit", "仓库利润报表", "Warehouse profit", "",
  [code("OrderYear", "年", "Year", 60, SearchFlag=True, GroupByFlag=True),
   code("OrderQuarter", "季度", "Quarter", 60, GroupByFlag=True),
   code("OrderMonth", "月", "Month", 70, SearchFlag=True, GroupByFlag=True)] +
  stock_report_item(group=True) +
  [number("OffQuantity", "出库数量", "Quantity out", QTY, SumFlag=True),
   number("OffAmount", "出库金额", "Sales value", MONEY, SumFlag=True, FinanceFieldFlag=True),
   number("ToQuantity", "入库数量", "Quantity in", QTY, SumFlag=True),
   number("ToAmount", "入库金额", "Purchase value", MONEY, SumFlag=True, FinanceFieldFlag=True),
   number("ProfitAmount", "利润", "Profit", MONEY, SumFlag=True, FinanceFieldFlag=True, BoldFlag=True)],
  sql="", ImageIndex=IMG["report"], Hint="语句在加载元数据时按出入库单据生成")
R(16085, "frmReportInventoryProductionDate", "库存生产日期表", "Stock by expiry", "InventoryProductionDate a",
  stock_report_item() + [f("ProductionDate"), f("ExpirationDate"),
                         number("ShelfLifeDays", "保质期（天）", "Shelf life (days)", OriFieldName="j2.ShelfLifeDays"),
                         f("ShelfLifeRemainingDays", OriFieldName=day_number("a.ExpirationDate") + "-" + day_number("GetDate()")),
                         number("Quantity", "库存数量", "Quantity in stock", QTY, SumFlag=True)],
  cond="IsNull(a.Quantity,0)<>0", ImageIndex=IMG["dated_report"])
R(16086, "frmReportInventoryChangeAndAllocationSuggestion", "库存变化与调拨建议表", "Stock and transfer suggestions",
  SUGGESTION_SQL.replace("(select a.WarehouseNo,", "(select a.WarehouseNo as OffWarehouseNo,a.WarehouseNo,"), [Ref("frmWarehouse", prefix="Off", key="OffWarehouseNo", cn="调出仓库", en="Supplying warehouse",
                       required=True), Ref("frmWarehouse", cn="调入仓库", en="Receiving warehouse", search=False)] +
  [x.copy() if isinstance(x, Field) else x for x in SUGGESTION_FIELDS], ImageIndex=IMG["report"])
R(16087, "frmReportMaterialInventory", "原材料库存报表", "Material stock report", ImageIndex=IMG["report"])
R(16090, "frmReportAllocateOrder", "调拨单报表", "Transfers report", ImageIndex=IMG["report"])
R(16091, "frmReportCheckInventoryOrder", "盘点单报表", "Stock count report", ImageIndex=IMG["report"])
R(16092, "frmReportOtherInOutOrder", "其它出入库报表", "Other receipts and issues report", ImageIndex=IMG["report"])

STATEMENT_FIELDS = [date("OrderDate", "单据日期", "Date", SearchFlag=True, VisibleFlag=False, IsTempField=True,
                         RequiredFlag=True)]
for side, cn, en in (("Asset", "资产", "Assets"), ("Debt", "负债及所有者权益", "Liabilities and equity")):
    STATEMENT_FIELDS += [
        code(side + "Code", cn + "代码", en + " code", 60, VisibleFlag=False),
        text(side + "Name", cn, en, 200),
        number(side + "RowNo", "行次", "Line", width=48),
        number(side + "BeginningAmount", "期初数", "Beginning", MONEY, FinanceFieldFlag=True),
        number(side + "Amount", "本期发生额", "Movement", MONEY, FinanceFieldFlag=True),
        number(side + "EndingAmount", "期末数", "Ending", MONEY, FinanceFieldFlag=True)]
R(17090, "frmReportStatementOfFinancialPosition", "资产负债表", "Balance sheet",
  "(select tt.nvarchar3072 as AssetCode,tt.nvarchar3072 as AssetName,0 as AssetRowNo,"
  "\r\n  0 as AssetBeginningAmount,0 as AssetAmount,0 as AssetEndingAmount,tt.nvarchar3072 as DebtCode,"
  "\r\n  tt.nvarchar3072 as DebtName,0 as DebtRowNo,0 as DebtBeginningAmount,0 as DebtAmount,0 as DebtEndingAmount,"
  "\r\n  cast(null as datetime) as OrderDate from TempTable tt) a", STATEMENT_FIELDS, ImageIndex=IMG["report"])
R(PAYMENT_REPORT, "frmReportPaymentOrder", "收支报表", "Payments report", ImageIndex=IMG["report"])
R(INVOICE_REPORT, "frmReportInvoiceOrder", "发票报表", "Invoices report", ImageIndex=IMG["report"])
R(ALL_ORDER_REPORT, "frmReportAllOrder", "全部单据报表", "All documents", ImageIndex=IMG["report"])

#!/usr/bin/env python3
"""Writes the seed files from the catalogue: python3 generate.py (run from any folder).

The JSON files it writes are committed; the server loads them, not this script."""
import json
import os
import re

import seedlib as S
from seedlib import Field, flag, date, number, text, code, hidden_key, INT, BIT, DATE, DATETIME, CODE, TEXT, \
    MONEY, QTY, PRICE
import model
from model import BY_CODE, MODULES
import catalogue  # noqa: F401  (declares the modules)
from maps import MAPS, ARROW_TYPES
from hints import HINTS
import demo

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = os.path.dirname(HERE)
CJK = re.compile(r"[\u4e00-\u9fff]")


def no(code_):
    return BY_CODE[code_].no


# ---------------------------------------------------------------- templates
def ref_name(name, cn, en, module_code, key, ori, alias="a", **kw):
    dt, width, ctl = kw.pop("dt", TEXT), kw.pop("width", 100), kw.pop("ctl", "PopUpBox")
    return Field(name, cn, en, dt, width, ctl, "=", RefModuleNo=no(module_code), KeyFieldName=key,
                 OriFieldName=ori, KeyFieldNameTableAlias=alias, SearchFlag=True, **kw)


def ro(fl):
    return fl.set(ReadOnlyFlag=True, EditFlag=False)


ORDER_TEMPLATE = [
    number("OrderNo", "单据编号", "Document number", INT, use="PrimaryKey", width=90, SearchFlag=True,
           ReadOnlyFlag=True, EditFlag=True, BoldFlag=True),
    date("OrderDate", "单据日期", "Date", RequiredFlag=True, SearchFlag=True),
    # Picked by its button from the unfinished parents, never typed.
    number("ParentOrderNo", "上级单据", "Parent document", INT, use="ParentOrderNo", width=90, ctl="PopUpBox",
           SearchFlag=True),
    code("UniqueCode", "唯一码", "Unique code", 140),
    ro(text("ForeignCompanyName", "对方公司", "Partner company", 160)),
    ro(flag("AuditFlag", "审核标志", "Audited", use="AuditFlag", SearchFlag=True)),
    hidden_key("DepartmentNo", "部门序号", "Department no", use="DepartmentNo"),
    ref_name("DepartmentName", "部门名称", "Department", "frmDepartment", "DepartmentNo", "DepartmentName"),
    hidden_key("EmployeeNo", "经手人序号", "Handler no", use="EmployeeNo"),
    ref_name("EmployeeName", "经手人", "Handler", "frmEmployee", "EmployeeNo", "EmployeeName"),
    hidden_key("CreatorNo", "创建人序号", "Creator no", use="CreatorNo"),
    ro(ref_name("CreatorName", "创建人", "Created by", "frmEmployee", "CreatorNo", "EmployeeName")),
    ro(Field("CreateDate", "创建时间", "Created on", DATETIME, 130, "DateText", "Between", use="CreateDate")),
    hidden_key("EditorNo", "编辑员序号", "Editor no", use="EditorNo"),
    ro(ref_name("EditorName", "编辑员", "Editor", "frmEmployee", "EditorNo", "EmployeeName")),
    ro(Field("EditDate", "编辑时间", "Edit time", DATETIME, 130, "DateText", "Between", use="EditDate")),
    hidden_key("AuditorNo", "审核员序号", "Auditor no", use="AuditorNo"),
    ro(ref_name("AuditorName", "审核员", "Auditor", "frmEmployee", "AuditorNo", "EmployeeName")),
    ro(Field("AuditDate", "审核日期", "Audit date", DATETIME, 130, "DateText", "Between", use="AuditDate")),
    hidden_key("WarehouseNo", "仓库序号", "Warehouse no", use="WarehouseNo"),
    ref_name("WarehouseName", "仓库名称", "Warehouse", "frmWarehouse", "WarehouseNo", "WarehouseName",
             RequiredFlag=True),
    text("Remark", "备注", "Remark", 200, use="Remark", SearchFlag=True),
    ro(number("PrintedCount", "已打印", "Times printed", INT, use="PrintedCount")),
    ro(flag("QuantityFinishFlag", "已完成", "Finished", use="QuantityFinishFlag", SearchFlag=True)),
    ro(flag("QuantityAbandonFinishFlag", "放弃完成", "Remainder abandoned", use="QuantityAbandonFinishFlag")),
    ro(code("SKU", "商品SKU", "SKU", 140, RefModuleNo=no("frmGoodsSKU"), KeyFieldName="GoodsNo,ColorNo,SizeNo",
            OriFieldName="SKU", KeyFieldNameTableAlias="b", SearchFlag=True)),
    ro(Field("GoodsCode", "商品编号", "Goods code", CODE, 100, "ComboBox", "=", RefModuleNo=no("frmGoods"),
             KeyFieldName="GoodsNo", OriFieldName="GoodsCode", KeyFieldNameTableAlias="b", SearchFlag=True)),
    ref_name("GoodsName", "商品名称", "Goods name", "frmGoods", "GoodsNo", "GoodsName", "b", RequiredFlag=True),
    ro(ref_name("UniqueCodeEnabled", "启用唯一码", "Unique codes", "frmGoods", "GoodsNo", "UniqueCodeEnabled", "b",
                dt=BIT, ctl="CheckBox", VisibleFlag=False)),
    ref_name("ColorName", "颜色名称", "Colour", "frmColor", "ColorNo", "ColorName", "b", width=80),
    ref_name("SizeName", "尺码名称", "Size", "frmSize", "SizeNo", "SizeName", "b", width=80),
    ro(ref_name("ShelfLifeEnabled", "启用保质期", "Shelf life", "frmGoods", "GoodsNo", "ShelfLifeEnabled", "b",
                dt=BIT, ctl="CheckBox", VisibleFlag=False)),
    ro(ref_name("ShelfLifeDays", "保质期（天）", "Shelf life (days)", "frmGoods", "GoodsNo", "ShelfLifeDays", "b",
                dt=INT, VisibleFlag=False)),
    date("ProductionDate", "生产日期", "Production date"),
    ro(date("ExpirationDate", "到期日期", "Expiry date")),
    ro(flag("ExpirationFlag", "已到期", "Expired", IsTempField=True)),
    code("MaterialCode", "原材料编号", "Material code", 100, SearchFlag=True),
    text("MaterialName", "原材料名称", "Material name", 160, SearchFlag=True),
    hidden_key("ManufactureProcessNo", "生产工序序号", "Process no"),
    ro(Field("ManufactureProcessCode", "生产工序编号", "Process code", CODE, 90, "ComboBox", "=",
             RefModuleNo=no("frmManufactureProcess"), KeyFieldName="ManufactureProcessNo",
             OriFieldName="ManufactureProcessCode", KeyFieldNameTableAlias="b", SearchFlag=True)),
    ref_name("ManufactureProcessName", "生产工序名称", "Process", "frmManufactureProcess", "ManufactureProcessNo",
             "ManufactureProcessName", "b", RequiredFlag=True),
    number("Quantity", "数量", "Quantity", QTY, use="Quantity", SumFlag=True, RequiredFlag=True),
    number("BoxQuantity", "箱子数量", "Boxes", QTY, use="BoxQuantity", SumFlag=True),
    number("QuantityInBox", "箱子内装数", "Quantity per box", QTY, use="QuantityInBox"),
    number("Price", "单价", "Unit price", PRICE, use="Price"),
    number("DiscountRate", "折扣率(%)", "Discount rate (%)", PRICE, use="DiscountRate"),
    number("PricePercentage", "价格百分比(%)", "Price percentage (%)", PRICE),
    flag("PriceIncludeTax", "含税", "Tax included", use="PriceIncludeTax"),
    number("TaxRate", "税率(%)", "Tax rate (%)", PRICE, use="TaxRate"),
    ro(number("PreTaxAmount", "税前金额", "Amount before tax", MONEY, use="PreTaxAmount", SumFlag=True)),
    ro(number("TaxAmount", "税额", "Tax amount", MONEY, use="TaxAmount", SumFlag=True)),
    number("Amount", "金额", "Amount", MONEY, use="Amount", SumFlag=True),
    hidden_key("AccountNo", "账户序号", "Account no", use="AccountNo"),
    ref_name("AccountName", "账户名称", "Account", "frmAccount", "AccountNo", "AccountName", "b", RequiredFlag=True),
    hidden_key("ToAccountNo", "转入账户序号", "Target account no", use="ToAccountNo"),
    ref_name("ToAccountName", "转入账户名称", "Target account name", "frmAccount", "ToAccountNo", "AccountName", "b",
             use="ToAccountName", RequiredFlag=True),
    hidden_key("PaymentHandlerNo", "支付经手人序号", "Payment handler no", use="AccountPaymentHandlerNo"),
    ref_name("PaymentHandlerName", "支付经手人", "Payment handler", "frmEmployee", "PaymentHandlerNo",
             "EmployeeName", "b"),
    Field("PaymentDate", "支付日期", "Payment date", DATETIME, 130, "DateText", "Between", use="AccountPaymentDate"),
    ref_name("InvoiceTypeName", "发票类型", "Invoice type", "frmInvoiceType", "InvoiceTypeNo", "InvoiceTypeName", "b"),
    code("InvoiceCode", "发票代码", "Invoice code", 120, SearchFlag=True, RequiredFlag=True),
    code("InvoiceNo", "发票号码", "Invoice number", 100, SearchFlag=True, RequiredFlag=True),
    number("InvoiceYear", "发票年份", "Invoice year", INT, ReadOnlyFlag=True),
    date("InvoiceDate", "发票日期", "Invoice date", RequiredFlag=True),
    ro(text("TaxBureauTypeName", "税种", "Tax bureau type", 100)),
    ro(text("TaxRegionName", "所属地区", "Tax region", 100)),
    ro(text("TaxIndustryName", "行业", "Industry", 100)),
    ro(ref_name("InvoiceCheckResultTypeName", "发票验证结果类型", "Check result", "frmInvoiceCheckResultType",
                "InvoiceCheckResultTypeNo", "InvoiceCheckResultTypeName", "b")),
    ro(text("InvoiceCheckResult", "发票验证结果内容", "Check result details", 200)),
    ro(text("StorageLocationCodeQuantity", "库位数量", "Storage locations", 160, use="StorageLocationCodeQuantity")),
    ro(number("FinishQuantity", "完成数量", "Finished quantity", QTY, use="FinishQuantity")),
    ro(number("UnFinishQuantity", "未完成数量", "Open quantity", QTY, use="UnFinishQuantity", IsTempField=True)),
    ro(flag("DetailQuantityFinishFlag", "已完成", "Line finished", use="DetailQuantityFinishFlag")),
    text("DetailRemark", "明细备注", "Line remark", 160),
    number("SerialNo", "序号", "Line", INT, VisibleFlag=False, EditFlag=False),
]
DATE_TEXT = "convert(char(10),a.OrderDate,120)"
REPORT_TEMPLATE = [
    flag("CheckedFlag", "选择", "Select", EditFlag=True, PrintFlag=False),
    Field("ModuleName", "模块名称", "Module", TEXT, 120, "ComboBox", "=", RefModuleNo=no("frmModule"),
          KeyFieldName="ModuleNo", OriFieldName="ModuleName", KeyFieldNameTableAlias="a", SearchFlag=True,
          GroupByFlag=True, ReadOnlyFlag=True),
    code("OrderYear", "年", "Year", 60, OriFieldName="Left(%s,4)" % DATE_TEXT, GroupByFlag=True, SearchFlag=True,
         ReadOnlyFlag=True, ctl="ComboBox", op="="),
    code("OrderMonth", "月", "Month", 70, OriFieldName="Left(%s,7)" % DATE_TEXT, GroupByFlag=True,
         ReadOnlyFlag=True),
    code("OrderDay", "日", "Day", 90, OriFieldName=DATE_TEXT, GroupByFlag=True, ReadOnlyFlag=True),
    Field("GoodsTypeCode", "商品类型编号", "Goods type code", CODE, 90, "ComboBox", "=", RefModuleNo=no("frmGoodsType"),
          KeyFieldName="GoodsTypeNo", OriFieldName="GoodsTypeCode", KeyFieldNameTableAlias="g", GroupByFlag=True,
          ReadOnlyFlag=True),
    Field("GoodsTypeName", "商品类型名称", "Goods type", TEXT, 120, "PopUpBox", "=", RefModuleNo=no("frmGoodsType"),
          KeyFieldName="GoodsTypeNo", OriFieldName="GoodsTypeName", KeyFieldNameTableAlias="g", GroupByFlag=True,
          SearchFlag=True, ReadOnlyFlag=True),
    number("StatisticsQuantity", "统计数量", "Net quantity", QTY, SumFlag=True, ReadOnlyFlag=True),
    number("StatisticsAmount", "统计金额", "Net amount", MONEY, SumFlag=True, ReadOnlyFlag=True, FinanceFieldFlag=True),
    number("StatisticsAccountPaymentAmount", "统计支付金额", "Net payments", MONEY, SumFlag=True, ReadOnlyFlag=True,
           FinanceFieldFlag=True),
    number("StatisticsInvoiceAmountField", "统计发票金额", "Net invoiced", MONEY, SumFlag=True, ReadOnlyFlag=True),
    number("ParentOrderNo", "上级单据", "Parent document", INT, use="ParentOrderNo", SearchFlag=True,
           ReadOnlyFlag=True),
    date("OrderDate", "单据日期", "Date", SearchFlag=True, ReadOnlyFlag=True),
    number("OrderNo", "单据编号", "Document number", INT, SearchFlag=True, ReadOnlyFlag=True),
    number("SumAmount", "金额", "Amount", MONEY, use="Amount", SumFlag=True, ReadOnlyFlag=True, FinanceFieldFlag=True),
    number("PlanPaidAmount", "订单已付金额", "Paid on the order", MONEY, use="ParentOrderFinishAmount", SumFlag=True,
           ReadOnlyFlag=True, FinanceFieldFlag=True),
    number("PaidAmount", "已支付金额", "Paid", MONEY, use="AccountPaymentAmount", SumFlag=True, ReadOnlyFlag=True,
           FinanceFieldFlag=True),
    number("UnPaidAmount", "未支付金额", "Unpaid amount", MONEY, use="UnFinishAmount", SumFlag=True, ReadOnlyFlag=True,
           FinanceFieldFlag=True, BoldFlag=True),
    number("QuantityDifference1", "差异数1", "Difference 1", QTY, SumFlag=True, ReadOnlyFlag=True),
    number("QuantityDifference2", "差异数2", "Difference 2", QTY, SumFlag=True, ReadOnlyFlag=True),
    Field("ZeroQuantityFlag", "零数量标志", "Zero quantity", BIT, 60, "ComboBox", "=", OriFieldName="CheckedFlag",
          KeyFieldNameTableAlias="q", SearchFlag=True, ReadOnlyFlag=True),
]


# ---------------------------------------------------------------- rows of the data sets
def module_row(m):
    r = {"ModuleNo": m.no, "ModuleCode": m.code, "ModuleName": m.cn, "ModuleShortName": m.short,
         "ModuleTypeNo": S.MODULE_TYPE_NO[m.type], "ModuleTypeCode": m.type}
    for col, *_ in S.MODULE_COLUMNS:
        if col in m.props:
            r[col] = m.props[col]
    for col in ("ParentModuleNo", "ReportModuleNo", "UnfinishedParentReportModuleNo", "DetailSourceModuleNo",
                "ModuleUseTypeRefModuleNo", "UpdateInventoryFlag", "UpdateAccountFlag", "ImageIndex"):
        r.setdefault(col, 0)
    r.setdefault("ModuleUseTypeCode", "")
    r.setdefault("PrefFieldName", "")
    return r


def field_rows(m):
    rows = []
    for table_no, fields in ((1, m.fields), (2, m.detail_fields)):
        for i, fl in enumerate(fields):
            rows.append(fl.row(m.no, table_no, i + 1))
    return rows


def from_clause(m):
    return m.table if " " in m.table or m.table.startswith("(") else m.table + " a"


def statement(m, fields, joins, table, alias):
    cols = [alias + ".*"]
    for fl in fields:
        ori = fl.a.get("OriFieldName")
        if fl.is_lookup and hasattr(fl, "join_alias"):
            cols.append("%s.%s" % (fl.join_alias, ori) + ("" if ori == fl.name else " as " + fl.name))
        elif ori and not fl.a.get("RefModuleNo") and ori != fl.name:
            cols.append("%s as %s" % (ori, fl.name))
    src = table if " " in table else table + " " + alias
    return "select " + ",".join(cols) + "\r\n from " + src + "".join("\r\n " + j for j in joins)


# ---------------------------------------------------------------- order statements
# The standard fields come from the templates when the metadata loads; the statements join their names here.
MATERIAL_USES = {"Material", "PurchasedMaterial", "SelfMadeMaterial", "OutsourcingMaterial", "SemiMadeMaterial"}
PARTY = {"SupplierNo": ("Supplier", "SupplierNo", ("SupplierCode", "SupplierName")),
         "CustomerNo": ("Customer", "CustomerNo", ("CustomerCode", "CustomerName")),
         "WarehouseNo": ("Warehouse", "WarehouseNo", ("WarehouseName",)),
         "MaterialWarehouseNo": ("MaterialWarehouse", "MaterialWarehouseNo", ("MaterialWarehouseName",))}


def parent_of(m):
    p = m.prop("ParentModuleNo")
    return next((x for x in MODULES if x.no == p), None) if p else None


def is_return(m):
    p = parent_of(m)
    inv = m.prop("UpdateInventoryFlag", 0)
    return bool(p and inv and p.prop("UpdateInventoryFlag", 0) == -inv and
                p.prop("ModuleUseTypeCode") == m.prop("ModuleUseTypeCode") and m.prop("PrefFieldName") != "Finish")


def template_warehouse_key(m):
    """The warehouse column the order template gives a stock-moving document, or None."""
    if not m.prop("UpdateInventoryFlag") or (is_return(m) and not m.prop("UnfinishedParentReportModuleNo")):
        return None
    use = m.prop("ModuleUseTypeCode")
    return "WarehouseNo" if use == "Goods" else "MaterialWarehouseNo" if use in MATERIAL_USES else None


def party_keys(m):
    """Party key columns of a document head: stored ones, the template warehouse, and those copied from the
    parent for payments, invoices and returns."""
    keys = [fl.name for fl in m.fields if fl.use in ("SupplierNo", "CustomerNo") or fl.name in PARTY]
    wh = template_warehouse_key(m)
    if wh and wh not in keys:
        keys.append(wh)
    p = parent_of(m)
    if p and (m.prop("ModuleUseTypeCode") in ("Account", "Invoice") or is_return(m)):
        for k in party_keys(p):
            if k not in keys:
                keys.append(k)
    return keys


def order_master_joins(m):
    stored = {fl.name for fl in m.fields}
    cols, joins = [], []
    for key in party_keys(m):
        if key in stored or key not in PARTY:
            continue
        table, pk, names = PARTY[key]
        alias = "p_" + key
        joins.append("left join %s %s on a.%s=%s.%s" % (table, alias, key, alias, pk))
        cols += ["%s.%s" % (alias, n) for n in names]
    for key, name in (("DepartmentNo", "DepartmentName"), ("EmployeeNo", "EmployeeName"), ("CreatorNo", "CreatorName"),
                      ("EditorNo", "EditorName"), ("AuditorNo", "AuditorName")):
        prefixed = m.prop("PrefFieldName", "") + key
        alias = "e_" + key
        table, pk, col = ("Department", "DepartmentNo", "DepartmentName") if key == "DepartmentNo" else \
            ("Employee", "EmployeeNo", "EmployeeName")
        joins.append("left join %s %s on a.%s=%s.%s" % (table, alias, prefixed, alias, pk))
        cols.append("%s.%s" % (alias, col) + ("" if col == name else " as " + name))
    return cols, joins


def order_detail_joins(m):
    use = m.prop("ModuleUseTypeCode")
    cols, joins = [], []
    if use == "Goods":
        joins += ["left join GoodsSKU u on b.GoodsNo=u.GoodsNo and b.ColorNo=u.ColorNo and b.SizeNo=u.SizeNo",
                  "left join Goods g on b.GoodsNo=g.GoodsNo", "left join Color c on b.ColorNo=c.ColorNo",
                  "left join Size s on b.SizeNo=s.SizeNo"]
        cols += ["u.SKU", "g.GoodsCode", "g.GoodsName", "g.UniqueCodeEnabled", "g.ShelfLifeEnabled", "g.ShelfLifeDays",
                 "c.ColorName", "s.SizeName"]
    elif use in MATERIAL_USES:
        joins += ["left join Material i on b.MaterialNo=i.MaterialNo",
                  "left join MaterialSourceType t on i.MaterialSourceTypeNo=t.MaterialSourceTypeNo"]
        cols += ["i.MaterialCode", "i.MaterialName", "t.MaterialSourceTypeName", "i.Specification", "i.WasteRate"]
    elif use in ("ManufactureProcess", "EmployeeManufactureProcess"):
        joins.append("left join ManufactureProcess p on b.ManufactureProcessNo=p.ManufactureProcessNo")
        cols += ["p.ManufactureProcessCode", "p.ManufactureProcessName"]
    if use in ("EmployeeManufactureProcess", "EmployeeManufactureDuration"):
        q = "ManufactureProcess" if use == "EmployeeManufactureProcess" else "Manufacture"
        joins.append("left join Employee e on b.%sEmployeeNo=e.EmployeeNo" % q)
        cols.append("e.EmployeeName as %sEmployeeName" % q)
    elif use == "Account" and not m.prop("IsForeign"):
        joins += ["left join Account ac on b.AccountNo=ac.AccountNo",
                  "left join Employee h on b.PaymentHandlerNo=h.EmployeeNo"]
        cols += ["ac.AccountName", "h.EmployeeName as PaymentHandlerName"]
        if m.code == "frmTransferAccountOrder":
            joins.append("left join Account ta on b.ToAccountNo=ta.AccountNo")
            cols.append("ta.AccountName as ToAccountName")
    elif use == "Invoice":
        joins += ["left join InvoiceType it on b.InvoiceTypeNo=it.InvoiceTypeNo",
                  "left join InvoiceCheckResultType ir on b.InvoiceCheckResultTypeNo=ir.InvoiceCheckResultTypeNo"]
        cols += ["it.InvoiceTypeName", "ir.InvoiceCheckResultTypeName"]
    return cols, joins


def order_statement(m, table_no):
    if table_no == 1:
        fields, joins, table, alias = m.fields, m.joins1, m.table, "a"
        extra_cols, extra_joins = order_master_joins(m)
    else:
        fields, joins, table, alias = m.detail_fields, m.joins2, m.detail, "b"
        extra_cols, extra_joins = order_detail_joins(m)
    base_text = statement(m, fields, joins, table, alias)
    head, _, rest = base_text.partition("\r\n from ")
    head += "".join("," + c for c in extra_cols)
    return head + "\r\n from " + rest + "".join("\r\n " + j for j in extra_joins)


MATERIAL_SOURCE_CODES = {"frmPurchasedMaterial", "frmSelfMadeMaterial", "frmOutsourcingMaterial",
                         "frmSemiMadeMaterial"}
# base-data modules whose fields the loader builds from their owner (their joins are written here)
COMPOSED_BASE = {
    "frmGoodsComponent": ("Goods", "GoodsNo", "Material", "MaterialNo"),
    "frmSelfMadeMaterialComponent": ("Material", "SelfMadeMaterialNo", "Material", "MaterialNo"),
    "frmOutsourcingMaterialComponent": ("Material", "OutsourcingMaterialNo", "Material", "MaterialNo"),
    "frmGoodsManufactureProcess": ("Goods", "GoodsNo", "ManufactureProcess", "ManufactureProcessNo"),
    "frmSelfMadeMaterialManufactureProcess": ("Material", "MaterialNo", "ManufactureProcess",
                                              "ManufactureProcessNo"),
    "frmOutsourcingMaterialManufactureProcess": ("Material", "MaterialNo", "ManufactureProcess",
                                                 "ManufactureProcessNo"),
}


def composed_base_statement(m):
    owner_table, owner_key, item_table, item_key = COMPOSED_BASE[m.code]
    owner_pk = owner_table + "No"
    owner = "%sCode" % owner_table, "%sName" % owner_table
    prefix = owner_key[:-len(owner_pk)] if owner_key != owner_pk else ""
    cols = ["a.*", "o.%s as %s%s" % (owner[0], prefix, owner[0]), "o.%s as %s%s" % (owner[1], prefix, owner[1])]
    if item_table == "Material":
        cols += ["i.MaterialCode", "i.MaterialName", "s.MaterialSourceTypeName", "p.SupplierName",
                 "i.Specification", "i.Price", "i.WasteRate"]
        extra = ("\r\n left join MaterialSourceType s on i.MaterialSourceTypeNo=s.MaterialSourceTypeNo"
                 "\r\n left join Supplier p on i.SupplierNo=p.SupplierNo")
    else:
        cols += ["i.ManufactureProcessName", "i.ProcessPrice"]
        extra = ""
    return ("select " + ",".join(cols) + "\r\n from " + m.table + " a" +
            "\r\n left join %s o on a.%s=o.%s" % (owner_table, owner_key, owner_pk) +
            "\r\n left join %s i on a.%s=i.%s" % (item_table, item_key, item_key) + extra)


def sql_rows(m):
    if m.type == "Map" or m.table is None or m.code in MATERIAL_SOURCE_CODES:
        return []
    rows = []
    if m.type == "Report":
        if m.sql == "":
            return [{"ModuleNo": m.no, "TableNo": 1, "TableName": "", "SQLStatement": "", "SQLCondition": "",
                     "Hint": m.prop("Hint", "")}]
        st = statement(m, m.fields, m.joins1, from_clause(m), "a")
        return [{"ModuleNo": m.no, "TableNo": 1, "TableName": from_clause(m), "SQLStatement": st,
                 "SQLCondition": m.cond or "", "Hint": ""}]
    if m.code in COMPOSED_BASE:
        st = composed_base_statement(m)
    else:
        st = statement(m, m.fields, m.joins1, m.table, "a")
    if m.type == "Order":
        st = order_statement(m, 1)
    rows.append({"ModuleNo": m.no, "TableNo": 1, "TableName": m.table, "SQLStatement": st,
                 "SQLCondition": m.cond or "", "Hint": ""})
    if m.type == "Order":
        rows.append({"ModuleNo": m.no, "TableNo": 2, "TableName": m.detail,
                     "SQLStatement": order_statement(m, 2), "SQLCondition": "",
                     "Hint": ""})
    return rows


# ---------------------------------------------------------------- account-set base rows
def trio(table, rows, extra=()):
    cols = [(table + "No", "integer"), (table + "Code", "string", 255), (table + "Name", "widestring", 255)]
    cols += list(extra)
    return {"fields": S.fields_json(cols),
            "rows": [dict(zip([c[0] for c in cols], r)) for r in rows]}


def base_tables():
    t = {}
    t["Gender"] = trio("Gender", [(0, "0", "未知"), (1, "1", "男"), (2, "2", "女")])
    t["EducationBackground"] = trio("EducationBackground", [
        (1, "1", "初中"), (2, "2", "高中"), (3, "3", "中专"), (4, "4", "大专"), (5, "5", "本科"), (6, "6", "硕士"),
        (7, "7", "博士")])
    t["WarehouseType"] = trio("WarehouseType", [(1, "1", "仓库"), (2, "2", "门店")])
    t["PromotionType"] = trio("PromotionType", [(0, "0", "无促销"), (10, "10", "折扣"), (20, "20", "特价")])
    t["Currency"] = trio("Currency", [(1, "CNY", "人民币", "¥"), (2, "USD", "美元", "$"), (3, "EUR", "欧元", "€"),
                                      (4, "HKD", "港币", "HK$")], [("CurrencySymbol", "widestring", 8)])
    t["InvoiceType"] = trio("InvoiceType", [(1, "1", "增值税专用发票"), (2, "2", "增值税普通发票"),
                                            (3, "3", "增值税电子普通发票")])
    t["InvoiceCheckResultType"] = trio("InvoiceCheckResultType", [(0, "0", "未查验"), (1, "1", "查验一致"),
                                                                  (2, "2", "查验不一致"), (3, "3", "查无此票")])
    t["TaxBureauType"] = trio("TaxBureauType", [(1, "1", "国家税务局", "国税"), (2, "2", "地方税务局", "地税")],
                              [("TaxBureauTypeShortName", "widestring", 32)])
    t["TaxRegion"] = trio("TaxRegion", [(1100, "1100", "北京市"), (3100, "3100", "上海市"), (4400, "4400", "广东省"),
                                        (3300, "3300", "浙江省"), (3200, "3200", "江苏省")])
    t["TaxIndustry"] = {"fields": S.fields_json([("TaxBureauTypeNo", "integer"), ("IndustryDigit", "string", 1),
                                                 ("TaxIndustryCode", "string", 2), ("TaxIndustryName", "widestring", 64)]),
                        "rows": [{"TaxBureauTypeNo": 1, "IndustryDigit": "1", "TaxIndustryCode": "11",
                                  "TaxIndustryName": "工业"},
                                 {"TaxBureauTypeNo": 1, "IndustryDigit": "2", "TaxIndustryCode": "12",
                                  "TaxIndustryName": "商业"},
                                 {"TaxBureauTypeNo": 1, "IndustryDigit": "3", "TaxIndustryCode": "13",
                                  "TaxIndustryName": "服务业"}]}
    t["Operation"] = trio("Operation", [(1, "add", "新增"), (2, "edit", "编辑"), (3, "delete", "删除"),
                                        (4, "audit", "审核"), (5, "unaudit", "反审核"), (6, "print", "打印"),
                                        (7, "export", "导出"), (8, "import", "导入")])
    t["SystemParameter"] = trio("SystemParameter", [
        (1, "CustomerPointsExchangeDepositOrderRate", "积分兑换储金比例", "100"),
        (2, "PriceIncludeTaxByDefault", "单价默认含税", "1"),
        (3, "DefaultTaxRate", "默认税率(%)", "13"),
        (4, "GoodsTransportationDays", "商品运输天数", "3"),
        (5, "AllowNegativeInventory", "允许负库存", "0")], [("SystemParameterValue", "widestring", 255)])
    t["DeveloperInfo"] = trio("DeveloperInfo", [
        (1, "ApplicationName", "砚川工商业管理系统"), (2, "DeveloperName", "砚川信息科技"), (3, "QQNo", ""),
        (4, "WeChatNo", "")])
    t["WarehouseStorageLocationInOutStrategy"] = {
        "fields": S.fields_json([("WarehouseTypeNo", "integer"), ("Direction", "integer"),
                                 ("StorageLocationWithLargeQuantityPriority", "boolean")]),
        "rows": [{"WarehouseTypeNo": 1, "Direction": 1, "StorageLocationWithLargeQuantityPriority": False},
                 {"WarehouseTypeNo": 1, "Direction": 2, "StorageLocationWithLargeQuantityPriority": True},
                 {"WarehouseTypeNo": 2, "Direction": 1, "StorageLocationWithLargeQuantityPriority": False},
                 {"WarehouseTypeNo": 2, "Direction": 2, "StorageLocationWithLargeQuantityPriority": False}]}
    t["ArrowType"] = {"fields": S.fields_json([("ArrowTypeNo", "integer"), ("ArrowTypeCode", "string", 16),
                                               ("ArrowTypeName", "widestring", 32), ("ImageIndex", "integer"),
                                               ("OppositeImageIndex", "integer")]),
                      "rows": [dict(zip(("ArrowTypeNo", "ArrowTypeCode", "ArrowTypeName", "ImageIndex",
                                         "OppositeImageIndex"), a[:5])) for a in ARROW_TYPES]}
    cols = [("ModuleNo", "integer"), ("SerialNo", "integer"), ("ParentSerialNo", "integer"),
            ("ControlTypeNo", "integer"), ("ArrowTypeNo", "integer"), ("SubModuleNo", "integer"),
            ("LeftOffset", "integer"), ("TopOffset", "integer"), ("Width", "integer"), ("Height", "integer"),
            ("ArrowVisible", "boolean"), ("ArrowIsOpposite", "boolean"), ("ArrowImageIndex", "string", 16),
            ("HotKey", "string", 1)]
    t["ModuleMapDetail"] = {"fields": S.fields_json(cols), "rows": map_rows()}
    return t


SEED_STAMP = "2026-01-01 00:00:00"


def account_set_rows():
    """Rows every new account set starts with: the helper tables of the report statements and the defaults
    that the windows rely on (colour 0 and size type 0 for goods without colours and sizes, one company)."""
    stamp = [("EditDate", "datetime")]

    def rows(table, items, extra=()):
        t = trio(table, [r + (SEED_STAMP,) for r in items], list(extra) + stamp)
        return t

    t = {}
    t["TempTableCheckBox"] = {"fields": S.fields_json([("CheckedFlag", "integer"), ("CheckedFlagName", "widestring", 16)]),
                              "rows": [{"CheckedFlag": 0, "CheckedFlagName": "零数量"},
                                       {"CheckedFlag": 1, "CheckedFlagName": "非零数量"}]}
    t["Company"] = rows("Company", [(1, "1", "我的公司")])
    t["Department"] = rows("Department", [(1, "1", "总部")])
    t["Account"] = rows("Account", [(1, "1", "现金", 1, True)], [("CurrencyNo", "integer"), ("IsAsset", "boolean")])
    t["Warehouse"] = rows("Warehouse", [(1, "1", "主仓库", 1)], [("WarehouseTypeNo", "integer")])
    t["MaterialWarehouse"] = rows("MaterialWarehouse", [(1, "1", "原材料仓库")])
    t["GoodsType"] = rows("GoodsType", [(1, "1", "默认类别")])
    t["MaterialType"] = rows("MaterialType", [(1, "1", "默认类别")])
    t["CustomerType"] = rows("CustomerType", [(1, "1", "普通客户", "100")], [("DiscountRate", "bcd")])
    t["Color"] = rows("Color", [(0, "", "无颜色")])
    t["SizeType"] = rows("SizeType", [(0, "", "均码")])
    t["Size"] = rows("Size", [(0, "", "均码")])
    t["SizeGroup"] = {"fields": S.fields_json([("SizeTypeNo", "integer"), ("SizeNo", "integer"), ("SerialNo", "integer"),
                                               ("EditDate", "datetime")]),
                      "rows": [{"SizeTypeNo": 0, "SizeNo": 0, "SerialNo": 1, "EditDate": SEED_STAMP}]}
    return t


def map_rows():
    arrow_no = {a[1]: a[0] for a in ARROW_TYPES}
    rows = []
    for map_code in sorted(MAPS, key=no):
        for e in MAPS[map_code]:
            serial, parent, arrow, target, hot, opts = e
            rows.append({"ModuleNo": no(map_code), "SerialNo": serial, "ParentSerialNo": parent,
                         "ControlTypeNo": S.CTL_NO[opts.get("kind", "Label")], "ArrowTypeNo": arrow_no[arrow],
                         "SubModuleNo": no(target), "LeftOffset": opts.get("left", 0), "TopOffset": opts.get("top", 0),
                         "Width": opts.get("w", 1), "Height": opts.get("h", 1),
                         "ArrowVisible": parent != 0 and opts.get("arrow", True),
                         "ArrowIsOpposite": opts.get("back", False), "ArrowImageIndex": "", "HotKey": hot})
    return rows


# ---------------------------------------------------------------- languages
def language_rows(tables):
    english = {}

    def add(cn, en):
        if cn and CJK.search(cn):
            english.setdefault(cn, en)

    with open(os.path.join(HERE, "client_texts.tsv"), encoding="utf-8") as fh:
        for line in fh:
            cn, en = line.rstrip("\n").split("\t")
            add(cn, en)
    for m in MODULES:
        add(m.cn, m.en)
        add(m.short, m.short_en)
        add(m.prop("Hint"), HINT_EN.get(m.prop("Hint"), ""))
        add(m.cn + "序号", m.en + " no")
        add(m.cn + "编号", m.en + " code")
        add(m.cn + "名称", m.en + " name")
        for fl in m.fields + m.detail_fields:
            add(fl.cn, fl.en)
            add(fl.a.get("Hint"), HINT_EN.get(fl.a.get("Hint"), ""))
    for fl in ORDER_TEMPLATE + REPORT_TEMPLATE + [f for fs in catalogue.LIB.values() for f in [fs]]:
        add(fl.cn, fl.en)
    for dictionary in (S.FIELD_DATA_TYPES, S.OPERATOR_TYPES, S.PRODUCT_TYPES, S.MATERIAL_SOURCE_TYPES):
        for row in dictionary:
            add(row[2], row[3])
    for row in S.CONTROL_TYPES:
        add(row[2], row[3])
    for cn, en in S.ROLE_NAMES.values():
        add(cn, en)
    for a in ARROW_TYPES:
        add(a[2], a[5])
    for h in HINTS:
        add(h[2], h[3])
    for cn, en in TABLE_TEXTS.items():
        add(cn, en)
    missing = [cn for cn, en in english.items() if not en]
    if missing:
        raise SystemExit("texts without English: " + ", ".join(missing))
    for t in tables.values():
        for r in t["rows"]:
            for v in r.values():
                if isinstance(v, str) and CJK.search(v) and v not in english:
                    raise SystemExit("table text without English: " + v)
    return [{"Chinese": cn, "English": english[cn]} for cn in sorted(english)]


HINT_EN = {
    "组成清单：生产一个上级物品需要的原材料数量": "Bill of materials: the materials needed to make one unit",
    "生产单保存后由组成清单自动计算": "Worked out from the bills of materials when the manufacture order is saved",
    "保存后计算盈亏数量，审核时按盈亏数量调整库存": "Saving works out the differences; auditing books them to stock",
    "未盘到的商品按零数量盘点": "Goods not counted are taken as counted zero",
    "语句在加载元数据时按出入库单据生成": "The statement is composed from the stock documents when metadata loads",
    "对方在本系统中的账套，用于供应链交换单据": "The partner's account set in this system, for exchanging documents",
    "1 = 入库，2 = 出库": "1 = in, 2 = out",
}
TABLE_TEXTS = {
    "未知": "Unknown", "男": "Male", "女": "Female", "初中": "Junior school", "高中": "High school",
    "中专": "Vocational school", "大专": "College", "本科": "Bachelor", "硕士": "Master", "博士": "Doctor",
    "仓库": "Warehouse", "门店": "Shop", "无促销": "No promotion", "折扣": "Discount", "特价": "Special price",
    "人民币": "Renminbi", "美元": "US dollar", "欧元": "Euro", "港币": "Hong Kong dollar",
    "增值税专用发票": "Special VAT invoice", "增值税普通发票": "Ordinary VAT invoice",
    "增值税电子普通发票": "Electronic VAT invoice", "未查验": "Not checked", "查验一致": "Matches",
    "查验不一致": "Does not match", "查无此票": "No such invoice", "国家税务局": "State tax bureau", "国税": "State tax",
    "地方税务局": "Local tax bureau", "地税": "Local tax", "北京市": "Beijing", "上海市": "Shanghai",
    "广东省": "Guangdong", "浙江省": "Zhejiang", "江苏省": "Jiangsu", "工业": "Industry", "商业": "Trade",
    "服务业": "Services", "新增": "New", "编辑": "Edit", "删除": "Delete", "审核": "Audit", "反审核": "Unaudit",
    "打印": "Print", "导出": "Export", "导入": "Import", "积分兑换储金比例": "Points per unit of deposit",
    "单价默认含税": "Prices include tax by default", "默认税率(%)": "Default tax rate (%)",
    "商品运输天数": "Goods transport days", "允许负库存": "Allow negative stock", "砚川工商业管理系统": "Yanchuan Business Management",
    "砚川信息科技": "Yanchuan Information Technology", "零数量": "Zero quantity", "非零数量": "Non-zero quantity",
    "我的公司": "My company", "总部": "Head office", "现金": "Cash", "主仓库": "Main warehouse",
    "原材料仓库": "Material warehouse", "默认类别": "General", "普通客户": "Regular customer", "无颜色": "No colour",
    "均码": "One size",
    # captions the loader makes for documents received from a partner ("外来" + the template caption)
    "外来商品SKU": "Partner's SKU", "外来商品编号": "Partner's goods code", "外来商品名称": "Partner's goods name",
    "外来颜色名称": "Partner's colour", "外来尺码名称": "Partner's size", "外来原材料编号": "Partner's material code",
    "外来原材料名称": "Partner's material name", "外来账户名称": "Partner's account",
    "外来支付经手人": "Partner's payment handler",
}


# ---------------------------------------------------------------- output
def dump(path, columns_json, rows):
    """One row per line so that changes read well in a diff."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    names = [c["name"] for c in columns_json]
    with open(path, "w", encoding="utf-8") as fh:
        fh.write('{"fields":[\n')
        fh.write(",\n".join(json.dumps(c, ensure_ascii=False) for c in columns_json))
        fh.write('\n],"rows":[\n')
        lines = []
        for r in rows:
            ordered = {k: r[k] for k in names if k in r and r[k] is not None}
            lines.append(json.dumps(ordered, ensure_ascii=False, separators=(",", ":")))
        fh.write(",\n".join(lines))
        fh.write("\n]}\n")


KIND_BY_TYPE = {S.INT: "integer", S.BIT: "boolean", S.DATE: "date", S.DATETIME: "datetime",
                S.CODE: "string", S.TEXT: "widestring", S.MONEY: "bcd", S.QTY: "bcd", S.PRICE: "bcd"}


def demo_fields(table_name, columns):
    """Column kinds of a demo file from the stored fields of the module that owns the table."""
    kinds = {"EditDate": ("datetime", 0)}
    owner = next(m for m in MODULES if m.table == table_name and m.no >= 10000)
    standard = {owner.table + "No": S.INT, owner.table + "Code": S.CODE, owner.table + "Name": S.TEXT}
    for col, dt in standard.items():
        kinds[col] = (KIND_BY_TYPE[dt], 255 if dt in (S.CODE, S.TEXT) else 0)
    for fl in owner.fields:
        if fl.dt in KIND_BY_TYPE:
            kinds[fl.name] = (KIND_BY_TYPE[fl.dt], 255 if fl.dt in (S.CODE, S.TEXT) else 0)
    for col in ("SelfMadeMaterialNo", "MaterialNo", "GoodsNo", "ManufactureProcessNo", "SerialNo", "Quantity"):
        kinds.setdefault(col, ("bcd", 0) if col == "Quantity" else ("integer", 0))
    return S.fields_json([(c,) + kinds[c] for c in columns + ["EditDate"]])


def dictionary(name, rows, extra=()):
    cols = [(name + "No", "integer"), (name + "Code", "string", 64), (name + "Name", "widestring", 64)] + list(extra)
    return S.fields_json(cols), [dict(zip([c[0] for c in cols], r)) for r in rows]


def main():
    model.resolve_all()
    MODULES.sort(key=lambda m: m.no)
    tables = base_tables()
    account_set = account_set_rows()
    dump(os.path.join(SEED, "Module.json"), S.fields_json(S.MODULE_COLUMNS), [module_row(m) for m in MODULES])
    dump(os.path.join(SEED, "ModuleSQL.json"), S.fields_json(S.SQL_COLUMNS), [r for m in MODULES for r in sql_rows(m)])
    dump(os.path.join(SEED, "ModuleField.json"), S.fields_json(S.FIELD_COLUMNS),
         [r for m in MODULES for r in field_rows(m)])
    for name, template in (("OrderModuleFieldTemplate", ORDER_TEMPLATE), ("ReportModuleFieldTemplate", REPORT_TEMPLATE)):
        dump(os.path.join(SEED, name + ".json"), S.fields_json(S.FIELD_COLUMNS),
             [fl.row(0, 0, i + 1) for i, fl in enumerate(template)])
    dump(os.path.join(SEED, "SystemLanguage.json"),
         S.fields_json([("Chinese", "widestring", 3072), ("English", "widestring", 3072)]),
         language_rows({**tables, **{"AccountSet/" + k: v for k, v in account_set.items()}}))
    dump(os.path.join(SEED, "FieldDataType.json"), *dictionary("FieldDataType", [t[:3] for t in S.FIELD_DATA_TYPES]))
    dump(os.path.join(SEED, "FieldUseType.json"),
         *dictionary("FieldUseType", [(n, c, S.ROLE_NAMES[c][0]) for n, c in S.FIELD_USE_TYPES]))
    dump(os.path.join(SEED, "ControlType.json"),
         *dictionary("ControlType", [(c[0], c[1], c[2], c[4]) for c in S.CONTROL_TYPES], [("ImageIndex", "integer")]))
    dump(os.path.join(SEED, "OperatorType.json"), *dictionary("OperatorType", [o[:3] for o in S.OPERATOR_TYPES]))
    dump(os.path.join(SEED, "ProductType.json"), *dictionary("ProductType", [p[:3] for p in S.PRODUCT_TYPES]))
    dump(os.path.join(SEED, "MaterialSourceType.json"),
         *dictionary("MaterialSourceType", [p[:3] for p in S.MATERIAL_SOURCE_TYPES]))
    dump(os.path.join(SEED, "InterfaceHint.json"),
         S.fields_json([("InterfaceHintNo", "integer"), ("InterfaceHintCode", "string", 64),
                        ("InterfaceHintName", "widestring", 255)]),
         [{"InterfaceHintNo": h[0], "InterfaceHintCode": h[1], "InterfaceHintName": h[2]} for h in HINTS])
    for name, (columns, rows) in demo.demo_tables().items():
        dump(os.path.join(SEED, "Demo", name + ".json"), demo_fields(name, columns), rows)
    dump(os.path.join(SEED, "Demo", "EmployeeModuleRight.json"),
         S.fields_json([("EmployeeNo", "integer"), ("ModuleNo", "integer"), ("EnabledFlag", "boolean")]),
         [{"EmployeeNo": e, "ModuleNo": m.no, "EnabledFlag": demo.may_open(e, m)}
          for e in sorted(demo.RIGHTS) for m in MODULES
          if m.no >= 10000 and m.prop("RightControlEnabled")])
    dump(os.path.join(SEED, "Demo", "EmployeeModuleOperationRight.json"),
         S.fields_json([("EmployeeNo", "integer"), ("ModuleNo", "integer"), ("OperationNo", "integer"),
                        ("EnabledFlag", "boolean")]),
         demo_operation_rights(tables["Operation"]["rows"]))
    for folder, sets in (("SystemTables", tables), ("AccountSet", account_set)):
        for name, t in sets.items():
            dump(os.path.join(SEED, folder, name + ".json"), t["fields"], t["rows"])


def demo_operation_rights(operations):
    """Each demo employee may do in the modules of their area, and in the base data they change, what the
    module allows; base data they only read they may print and export."""
    allowed_by = {"add": "CanAdd", "edit": "CanEdit", "delete": "CanDelete", "audit": "CanAudit", "unaudit": "CanAudit"}
    rows = []
    for e in sorted(demo.RIGHTS):
        for m in MODULES:
            if m.no < 10000 or not m.prop("RightControlEnabled") or not demo.may_open(e, m):
                continue
            changes = demo.may_change(e, m)
            for op in operations:
                if not changes and op["OperationCode"] not in demo.READ_OPERATIONS:
                    continue
                # The rows the server makes for the module (an unset flag is false there too).
                flag = allowed_by.get(op["OperationCode"])
                if flag is None or m.prop(flag, False):
                    rows.append({"EmployeeNo": e, "ModuleNo": m.no, "OperationNo": op["OperationNo"], "EnabledFlag": True})
    return rows


if __name__ == "__main__":
    main()


# ---------------------------------------------------------------- docs/modules.md
AREA_INTRO = {
    12000: "Materials are bought or made; a manufacture order lists goods to make, its bill of materials gives "
           "the materials, requisitions take them out of the material warehouse and production receipts put the "
           "finished goods into a goods warehouse. The MRP run turns open manufacture orders into material purchase "
           "orders.",
    13000: "A purchase order (plan) is agreed with the supplier; goods arrive on purchase receipts written against "
           "it; faulty goods go back on a purchase return. Payments and invoices hang under the document they "
           "settle. Documents a supplier sends from its own account set arrive as supplier documents.",
    14000: "A customer's purchase order (sent from the customer's account set, or typed in) leads to our sales "
           "order; goods leave on sales deliveries written against the sales order; returns come back on sales "
           "returns. Deposits on orders and receipts on deliveries are payment documents.",
    15000: "The shop sells on retail sales: stock leaves the shop warehouse, the customer's purchases and points "
           "grow, and the payment (cash, card or the customer's deposit) is taken on the retail receipt.",
    16000: "Stock moves between warehouses with a transfer out and its transfer in (the receiving side completes "
           "the transfer line by line). Stock counts book the difference between counted and book quantity.",
    17000: "Money documents move amounts between accounts without goods: transfers, monthly fixed expenses and "
           "income, payroll and other income or expenses.",
}


def sign_text(n, plus, minus):
    return plus if n > 0 else minus if n < 0 else ""


AUDIT_POSTING = [
    "## What auditing writes", "",
    "`ServerAuditOrder` posts a document in one database transaction together with its audit flag, auditor and "
    "audit date; a refusal leaves everything as it was. Unauditing takes back exactly what the audit wrote: "
    "every posting is recorded in the account set's `PostingJournal` (one row per audited document) and "
    "reversed from there.", "",
    "- **Stock.** Each goods line moves its quantity (a stock count: its `ProfitLossQuantity`) in the direction "
    "of the table above, into the warehouse the head names: `Inventory` per warehouse and SKU, "
    "`InventoryProductionDate` per production date when the line has one, `InventoryStorageLocation` per "
    "storage location of the line's pair text (\"CODE:quantity,...\"; not for stock counts, whose pairs are "
    "counted quantities), and the line's unique code in `GoodsUniqueCode` (`WarehouseNo`, `InWarehouseFlag`). "
    "Material lines move `MaterialInventory` per material warehouse. A completing document moves its "
    "`FinishQuantity` into its own warehouse (a transfer in: the receiving warehouse).",
    "- **Stock value: moving average.** `Inventory` keeps `Quantity` and `Amount` (the value) and no cost "
    "price, so the cost is the moving average `Amount / Quantity`: a receipt with a price adds its lines' "
    "amount before tax (else the amount); everything else, returns included, moves the quantity at the row's "
    "average. The amount each audit moved is journalled, so an unaudit restores the value exactly even after "
    "later receipts changed the average. `InventoryProductionDate`, `InventoryStorageLocation` and "
    "`MaterialInventory` have no value column.",
    "- **Refusals.** `NoEnoughInventory` when a stock row would go below zero (the var parameter "
    "`strKeyFieldValue` lists the lines as \"SKU【…】\", one a line) unless the system parameter "
    "`AllowNegativeInventory` is 1; `GoodsWithoutProductionDate` for goods with a shelf life and no "
    "production date (the lines likewise); `UniqueCodeAlreadyInWarehouseSoCanNotTakeInto`, "
    "`UniqueCodeNotInWarehouseSoCanNotTakeOut` and `UniqueCodeUsedByAnotherOrder` (an earlier open document "
    "of the same module carries the code) with the code in `strKeyFieldValue`; `OrderHint_ParentNotAudited` "
    "for a document whose parent is not audited; `OrderHint_AlreadyAudited` / `OrderHint_NotAudited`.",
    "- **Money.** Payment and money documents add each line's amount to its account (in +, out −; a "
    "transfer also adds it to the receiving account) in `AccountBalance` (`AccountNo`, `Amount`: the movements "
    "since the account's `OpeningAmount`). A payment shares its number with the document it pays; every "
    "document that payments follow keeps `PaidAmount` (what its audited payments paid: their lines, and the "
    "customer's deposit a retail receipt takes) and `PaymentFinishFlag` (paid something and at least the "
    "amount of its lines; returns and the order's deposits are not netted in). More money received on a "
    "document is a further line of its payment, written while the payment is unaudited. A payment beyond "
    "the goods is not refused here (the client checks it before save and audit); the unpaid figure is the "
    "lines' amount less `PaidAmount`.",
    "- **Customer figures** (`Customer`): purchases (`ConsumptionQuantity`, `ConsumptionAmount`: the "
    "quantities and amounts of goods going out to the customer, back in on a return), points "
    "(`ConsumptionPoints`: the goods' amount, or the points the head names) and deposit (`DepositAmount`: "
    "the head's deposit figure, else the payment lines) as the columns of the table above say.",
    "- **Parent follow-up.** A document written against a parent (`ParentOrderNo`) adds its line quantities "
    "to the parent's lines of the same item (`FinishQuantity`, filling open quantities in line order, the rest "
    "on the last); then every parent line gets `DetailQuantityFinishFlag` (finished ≥ quantity) and the head "
    "`QuantityFinishFlag` (all lines finished, or `QuantityAbandonFinishFlag` set through "
    "`UpdateQuantityAbandonFinishFlag`). A completing document shares its parent's lines: they count as "
    "finished only while it is audited.",
    "- **Unaudit is refused** while an audited child document or payment exists "
    "(`OrderHint_HasAuditedSubOrder`, the child's module and number in the var parameters) or while a later "
    "document depends on the movement (stock would go below zero, a unique code moved on: "
    "`OrderHint_UsedByAnotherOrder` with the later document's module and number).",
    "- **Bad input** (an unknown order, a module that is not an audited document, a number that is not a "
    "positive whole number, a warehouse, goods, material, account or customer that does not exist) is refused "
    "as EBadRequest with nothing written; the auditor must be the logged-in employee.", ""]


def modules_markdown():
    by_no = {m.no: m for m in MODULES}
    out = ["# Documents and how they follow each other", "",
           "Generated by `src/appserver/seed/tools/generate.py` from the module catalogue; edit the catalogue, not "
           "this file.", "",
           "Every business document is a module of type *Order*. A document **follows** another when it is written "
           "against it (its parent): a receipt against a purchase order, a payment against a receipt. "
           "**Audit** is the moment a document takes effect: only then are stock, money and customer figures "
           "moved, and unauditing takes the movement back. Documents marked *needs audit* do nothing until they "
           "are audited and are counted on the map badges while they wait.", "",
           "Columns: *stock* is what auditing does to the warehouse named on the document (in = +, out = −); "
           "*money* what it does to the accounts on its lines; *customer* the customer figures it changes. "
           "A *completing* document (prefix Finish) fills in its parent's open lines; a *return* reverses its "
           "parent's stock movement; *pick from* is the list of open parent documents offered when a document is "
           "written against a parent.", "",
           "Every document has lines. A line is identified by its document's number and its position "
           "(`OrderNo`, `SerialNo`), so a document holds any number of lines. A goods line stores the goods, "
           "colour and size numbers (`GoodsNo`, `ColorNo`, `SizeNo`; SKU, codes and names are looked up from "
           "them), a material line the material number, an invoice line the invoice type and check-result "
           "numbers.", ""]
    areas = sorted({m.no // 1000 * 1000 for m in MODULES if m.type == "Order"})
    for area in areas:
        area_map_module = by_no.get(area)
        out.append("## %s (%s)" % (area_map_module.en.replace(" map", ""), area_map_module.short))
        out.append("")
        if area in AREA_INTRO:
            out += [AREA_INTRO[area], ""]
        out.append("| Document | Module | Follows | Kind | Stock | Money | Customer | Needs audit | Pick from | Report |")
        out.append("|---|---|---|---|---|---|---|---|---|---|")
        for m in MODULES:
            if m.type != "Order" or m.no // 1000 * 1000 != area:
                continue
            p = parent_of(m)
            kind = []
            if m.prop("PrefFieldName") == "Finish":
                kind.append("completing")
            if is_return(m):
                kind.append("return")
            if m.prop("UpdateAccountFlag"):
                kind.append("payment" if p else "money")
            if m.prop("ModuleUseTypeCode") == "Invoice":
                kind.append("invoice")
            if m.prop("IsForeign"):
                kind.append("from partner")
            stock = m.prop("UpdateInventoryFlag", 0)
            items = "materials" if m.prop("ModuleUseTypeCode") in MATERIAL_USES else "goods"
            customer = []
            if m.prop("UpdateCustomerConsumptionAmountFlag"):
                customer.append("purchases %s" % ("−" if is_return(m) else "+"))
            pts = m.prop("UpdateCustomerConsumptionPointsFlag", 0)
            if pts:
                customer.append("points %s" % sign_text(pts, "+", "−"))
            dep = m.prop("UpdateCustomerDepositAmountFlag", 0)
            if dep:
                customer.append("deposit %s" % sign_text(dep, "+", "−"))
            picker = by_no.get(m.prop("UnfinishedParentReportModuleNo"))
            report_module = by_no.get(m.prop("ReportModuleNo"))
            out.append("| %s %s | `%s` | %s | %s | %s | %s | %s | %s | %s | %s |" % (
                m.cn, m.en, m.code, ("%s" % p.en) if p else "", ", ".join(kind),
                sign_text(stock, items + " in +", items + " out −"),
                sign_text(m.prop("UpdateAccountFlag", 0), "received +", "paid −"), ", ".join(customer),
                "yes" if m.prop("RequireAudit") else "", picker.en if picker else "",
                report_module.en if report_module else ""))
        out.append("")
    out += AUDIT_POSTING
    out += ["## Where to find things", "",
            "Each area has a navigation map (the menu of the main window); its elements open these modules:", "",
            "| Map | Modules |", "|---|---|"]
    for map_code in sorted(MAPS, key=no):
        m = BY_CODE[map_code]
        targets = [BY_CODE[e[3]] for e in MAPS[map_code]]
        out.append("| %s %s | %s |" % (m.cn, m.en, ", ".join("%s %s" % (t.cn, t.en) for t in targets)))
    return "\n".join(out) + "\n"


def write_docs():
    path = os.path.join(SEED, "..", "..", "..", "docs", "modules.md")
    with open(os.path.normpath(path), "w", encoding="utf-8") as fh:
        fh.write(modules_markdown())


if __name__ == "__main__":
    write_docs()

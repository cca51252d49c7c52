"""The demo account set ("Demo_Test"): a small clothing trader with a shop, a workshop and three employees.
Its rows are loaded on top of the rows every account set starts with (AccountSet/)."""
import itertools

STAMP = "2026-01-01 00:00:00"


def table(columns, rows):
    return columns, [dict(zip(columns, r), EditDate=STAMP) for r in rows]


def demo_tables():
    t = {}
    t["Company"] = table(["CompanyNo", "CompanyCode", "CompanyName", "TaxpayerID", "Address", "Telephone"],
                         [(1, "1", "砚川服饰有限公司", "91330100MA2DEMO01X", "杭州市西湖区文三路 88 号", "0571-88880000")])
    t["Department"] = table(["DepartmentNo", "DepartmentCode", "DepartmentName"],
                            [(1, "1", "总部"), (2, "2", "采购部"), (3, "3", "销售部"), (4, "4", "仓储部"),
                             (5, "5", "生产部")])
    t["JobPosition"] = table(["JobPositionNo", "JobPositionCode", "JobPositionName"],
                             [(1, "1", "店员"), (2, "2", "仓管员"), (3, "3", "会计")])
    # Ordinary employees log in with the server's initial password until they change it.
    t["Employee"] = table(
        ["EmployeeNo", "EmployeeCode", "EmployeeName", "DepartmentNo", "JobPositionNo", "GenderNo", "CanLoginSystem",
         "SystemFlag", "CanViewFinanceField", "RecruitmentDate", "MobilePhone"],
        [(2, "sales", "张伟", 3, 1, 1, True, False, False, "2024-03-01", "13800000001"),
         (3, "stock", "李娜", 4, 2, 2, True, False, False, "2024-05-15", "13800000002"),
         (4, "finance", "王强", 1, 3, 1, True, False, True, "2023-09-01", "13800000003")])
    t["Warehouse"] = table(["WarehouseNo", "WarehouseCode", "WarehouseName", "WarehouseTypeNo", "Address"],
                           [(1, "1", "主仓库", 1, "杭州市余杭区仓前街道 1 号"), (2, "2", "城东门店", 2, "杭州市上城区"),
                            (3, "3", "城西门店", 2, "杭州市西湖区")])
    t["StorageLocation"] = table(["StorageLocationNo", "StorageLocationCode", "StorageLocationName", "WarehouseNo"],
                                 [(i, "A-01-%02d" % i, "A 区 1 排 %d 层" % i, 1) for i in range(1, 5)])
    t["Account"] = table(["AccountNo", "AccountCode", "AccountName", "CurrencyNo", "IsAsset", "BankName", "BankAccountCode"],
                         [(1, "1", "现金", 1, True, None, None), (2, "2", "银行存款", 1, True, "工商银行", "6222020000000001"),
                          (3, "3", "微信收款", 1, True, None, None)])
    t["Supplier"] = table(["SupplierNo", "SupplierCode", "SupplierName", "ContactPerson", "MobilePhone"],
                          [(1, "S001", "绍兴纺织面料厂", "陈经理", "13900000001"), (2, "S002", "义乌辅料商行", "刘老板", "13900000002"),
                           (3, "S003", "广州成衣批发", "赵小姐", "13900000003")])
    t["CustomerType"] = table(["CustomerTypeNo", "CustomerTypeCode", "CustomerTypeName", "DiscountRate"],
                              [(1, "1", "普通客户", "100"), (2, "2", "会员", "95"), (3, "3", "批发客户", "85")])
    t["Customer"] = table(["CustomerNo", "CustomerCode", "CustomerName", "CustomerTypeNo", "GenderNo", "BirthDate",
                           "MobilePhone"],
                          [(1, "C001", "杭州优衣服饰店", 3, 0, None, "13700000001"),
                           (2, "C002", "周敏", 2, 2, "1990-02-28", "13700000002"),
                           (3, "C003", "吴磊", 2, 1, "1988-07-16", "13700000003"),
                           (4, "C004", "散客", 1, 0, None, None)])
    t["GoodsType"] = table(["GoodsTypeNo", "GoodsTypeCode", "GoodsTypeName", "ParentGoodsTypeNo"],
                           [(1, "1", "默认类别", None), (2, "2", "上衣", 1), (3, "3", "裤子", 1), (4, "4", "配饰", 1)])
    colors = [(1, "RED", "红色"), (2, "BLK", "黑色"), (3, "WHT", "白色")]
    sizes = [(1, "S", "S"), (2, "M", "M"), (3, "L", "L"), (4, "XL", "XL")]
    t["Color"] = table(["ColorNo", "ColorCode", "ColorName"], colors)
    t["Size"] = table(["SizeNo", "SizeCode", "SizeName"], sizes)
    t["SizeType"] = table(["SizeTypeNo", "SizeTypeCode", "SizeTypeName"], [(1, "1", "服装尺码")])
    t["SizeGroup"] = table(["SizeTypeNo", "SizeNo", "SerialNo"], [(1, s[0], s[0]) for s in sizes])
    goods = [(1, "T001", "纯棉T恤", 2, 1, "件", 25, 59, 79, 3, 1, [1, 2, 3]),
             (2, "J001", "直筒牛仔裤", 3, 1, "条", 60, 129, 169, 3, 1, [2]),
             (3, "A001", "羊毛围巾", 4, 0, "条", 40, 99, 129, 2, 2, [0])]
    t["Goods"] = table(["GoodsNo", "GoodsCode", "GoodsName", "GoodsTypeNo", "SizeTypeNo", "Unit", "PurchasePrice",
                        "SalePrice", "RetailPrice", "SupplierNo", "MinQuantityLimit", "MaxQuantityLimit", "TaxRate"],
                       [(g[0], g[1], g[2], g[3], g[4], g[5], str(g[6]), str(g[7]), str(g[8]), g[9], "10", "500", "13")
                        for g in goods])
    color_code = {c[0]: c[1] for c in colors}
    color_code[0] = ""
    sku_rows = []
    for g in goods:
        size_list = sizes if g[4] == 1 else [(0, "", "均码")]
        for c, s in itertools.product(g[11], size_list):
            sku = g[1] + ("-" + color_code[c] if color_code[c] else "") + ("-" + s[1] if s[1] else "")
            sku_rows.append((g[0], c, s[0], sku))
    t["GoodsSKU"] = table(["GoodsNo", "ColorNo", "SizeNo", "SKU"], sku_rows)
    t["MaterialType"] = table(["MaterialTypeNo", "MaterialTypeCode", "MaterialTypeName"],
                              [(1, "1", "默认类别"), (2, "2", "面料"), (3, "3", "辅料")])
    t["Material"] = table(["MaterialNo", "MaterialCode", "MaterialName", "MaterialTypeNo", "MaterialSourceTypeNo",
                           "SupplierNo", "Unit", "Specification", "Price", "WasteRate", "MinQuantityLimit"],
                          [(1, "M001", "布", 2, 1, 1, "米", "纯棉 150cm 幅宽", "12", "10", "9"),
                           (2, "M002", "拉链", 3, 1, 2, "条", "金属 18cm", "1.5", "0", "60"),
                           (3, "M003", "纽扣", 3, 1, 2, "个", "树脂 12mm", "0.2", "1", "180"),
                           (4, "M004", "裁片", 1, 2, None, "套", "T恤裁片", "15", "2", "0")])
    t["GoodsComponent"] = table(["GoodsNo", "MaterialNo", "Quantity"],
                                [(1, 4, "1"), (1, 3, "3"), (2, 1, "1.5"), (2, 2, "1"), (2, 3, "1")])
    t["SelfMadeMaterialComponent"] = table(["SelfMadeMaterialNo", "MaterialNo", "Quantity"], [(4, 1, "1.2")])
    t["ManufactureProcess"] = table(["ManufactureProcessNo", "ManufactureProcessCode", "ManufactureProcessName",
                                     "ProcessPrice"], [(1, "P01", "裁剪", "1.5"), (2, "P02", "缝制", "4"),
                                                       (3, "P03", "整烫", "1")])
    t["GoodsManufactureProcess"] = table(["GoodsNo", "ManufactureProcessNo", "SerialNo", "Quantity"],
                                         [(1, 1, 1, "1"), (1, 2, 2, "1"), (1, 3, 3, "1"), (2, 1, 1, "1"), (2, 2, 2, "1")])
    return t


# Which areas each ordinary employee may open (module number ranges), by employee number.
RIGHTS = {2: [(14000, 16000)], 3: [(11000, 12000), (16000, 17000)], 4: [(13000, 14000), (17000, 18000)]}

# The base data outside its areas that each one's documents use: module code -> may change it (else only
# read, print and export it).
BASE_DATA = {
    2: {"frmCustomerType": True, "frmCustomer": True, "frmCustomerContact": True, "frmGoods": False, "frmGoodsSKU": False},
    3: {"frmWarehouse": True, "frmStorageLocation": True},
    4: {"frmSupplier": True, "frmGoods": False, "frmGoodsSKU": False},
}

# Operations on base data that is only read.
READ_OPERATIONS = ("print", "export")


def in_areas(employee, module):
    return any(lo <= module.no < hi for lo, hi in RIGHTS[employee])


def may_open(employee, module):
    return in_areas(employee, module) or module.code in BASE_DATA[employee]


def may_change(employee, module):
    return in_areas(employee, module) or BASE_DATA[employee].get(module.code, False)

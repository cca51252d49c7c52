/*
 * Builds the shared inputs of the map tests: a catalog with fixed numbers, and a helper that fills
 * a MapDetailRow of the purchase map from a few values.
 */
#pragma once
// A small catalog of modules, control types and arrow types shared by the map tests.
#include "reports/MapLayout.h"

namespace maptest {

// Keys into the catalog's control-type, arrow-type and module tables, which the detail rows store
// as numbers.
inline constexpr int Label = 1, Button = 2, Image = 3, Shape = 4;
inline constexpr int Right = 1, Down = 2, Left = 3, NoArrow = 9;
inline constexpr int PurchaseMap = 2000, PurchaseOrder = 10001, Supplier = 10002, Customer = 10003, Goods = 10004;

inline reports::MapCatalog catalog()
{
    reports::MapCatalog c;
    c.controlTypeCodes = {{Label, "Label"}, {Button, "Button"}, {Image, "Image"}, {Shape, "Shape"}};
    // Left's opposite picture "x" is not a number, which the arrow tests use to get picture -1;
    // NoArrow has no pictures.
    c.arrowTypes = {{Right, {"Right", "36", "32"}}, {Down, {"Down", "204", "200"}}, {Left, {"Left", "32", "x"}},
                    {NoArrow, {"None", "", ""}}};
    c.modules = {
        {1, "frmMapSystemNavigation", "系统导航", 196, false, true},
        {PurchaseMap, "frmMapPurchase", "采购管理", 120, false, true},
        {PurchaseOrder, "frmPurchaseOrder", "采购订单", 84, true, true},
        {Supplier, "frmSupplier", "供应商", 96, false, true},
        {Customer, "frmCustomer", "客户", 100, false, true},
        {Goods, "frmGoods", "商品", 0, false, true},
        {3001, "frmAboutUs", "关于我们", 184, false, true},
        {3002, "frmUserSuggestion", "意见建议", 248, false, true},
    };
    return c;
}

// Rows default to one cell by one and belong to the purchase map; every other field keeps
// MapDetailRow's default unless a test sets it.
inline reports::MapDetailRow row(int serialNo, int parentSerialNo, int controlType, int arrowType, int subModuleNo,
                                 int width = 1, int height = 1)
{
    reports::MapDetailRow r;
    r.ModuleNo = PurchaseMap;
    r.SerialNo = serialNo;
    r.ParentSerialNo = parentSerialNo;
    r.ControlTypeNo = controlType;
    r.ArrowTypeNo = arrowType;
    r.SubModuleNo = subModuleNo;
    r.Width = width;
    r.Height = height;
    return r;
}

} // namespace maptest

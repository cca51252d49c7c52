// The seed files: they load, their numbers and references hold together, and the codes the client relies on
// are present.
#include "SeedFixture.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QRect>
#include <QRegularExpression>
#include <QSet>

using seedtest::Row;
using seedtest::Seed;

namespace {

const QString kModule = QStringLiteral("Module");
const QString kField = QStringLiteral("ModuleField");

// Collects one numeric column of every row in a set; duplicates collapse, and a set that does not
// exist gives an empty result because rows() returns an empty vector.
QSet<int> numbersOf(const QString &set, const QString &column)
{
    QSet<int> out;
    for (const Row &row : Seed::instance().rows(set))
        out.insert(row.number(column));
    return out;
}

// Same as numbersOf for a text column, used to compare code lists as sets regardless of row order.
QSet<QString> codesOf(const QString &set, const QString &column)
{
    QSet<QString> out;
    for (const Row &row : Seed::instance().rows(set))
        out.insert(row[column]);
    return out;
}

// Label for failure messages: module rows carry a ModuleCode and show it, while field rows have
// none and show ModuleNo.FieldName, for example 10010.Quantity.
QString describe(const Row &row)
{
    return row[QStringLiteral("ModuleCode")].isEmpty()
               ? row[QStringLiteral("ModuleNo")] + QLatin1Char('.') + row[QStringLiteral("FieldName")]
               : row[QStringLiteral("ModuleCode")];
}

} // namespace

TEST(SeedFiles, EveryFileLoads)
{
    const Seed &seed = Seed::instance();
    // loadErrors holds one line per file that failed to open, parse or convert, so they are all
    // printed together.
    EXPECT_TRUE(seed.loadErrors.isEmpty()) << seed.loadErrors.join(QLatin1Char('\n')).toStdString();
    // Set names are paths relative to the seed folder without the .json suffix, so files in
    // subfolders appear as Folder/Name.
    for (const QString name : {"Module", "ModuleSQL", "ModuleField", "OrderModuleFieldTemplate",
                               "ReportModuleFieldTemplate", "SystemLanguage", "FieldDataType", "FieldUseType",
                               "ControlType", "OperatorType", "ProductType", "MaterialSourceType", "InterfaceHint",
                               "SystemTables/ModuleMapDetail", "SystemTables/ArrowType", "SystemTables/Operation",
                               "SystemTables/SystemParameter", "AccountSet/TempTableCheckBox", "AccountSet/Color"})
        EXPECT_TRUE(seed.sets.count(name)) << name.toStdString();
    // TempTableCheckBox must hold exactly two rows.
    EXPECT_EQ(seed.rows(QStringLiteral("AccountSet/TempTableCheckBox")).size(), 2u);
}

TEST(SeedModules, AscendingUniqueAndInTheirRanges)
{
    const auto &modules = Seed::instance().rows(kModule);
    ASSERT_GT(modules.size(), 200u);
    // Starting at 0 also requires the first module number to be positive, since each number must
    // exceed the one before it.
    int previous = 0;
    QSet<QString> codes;
    for (const Row &m : modules) {
        const int no = m.number(QStringLiteral("ModuleNo"));
        const QString code = m[QStringLiteral("ModuleCode")];
        EXPECT_GT(no, previous) << code.toStdString();
        previous = no;
        EXPECT_FALSE(codes.contains(code)) << code.toStdString();
        codes.insert(code);
        EXPECT_TRUE(code.startsWith(QStringLiteral("frm"))) << code.toStdString();
        const int parent = m.number(QStringLiteral("ParentModuleNo"));
        // A parent of 0 means a top-level module; any other parent must carry a smaller number, so
        // it appears earlier in the file.
        if (parent) {
            EXPECT_LT(parent, no) << "parent after sub-module: " << code.toStdString();
        }
        const QString type = m[QStringLiteral("ModuleTypeCode")];
        EXPECT_TRUE(QStringList({"BaseData", "Order", "Report", "Map"}).contains(type)) << code.toStdString();
        // Map modules sit on a round thousand, such as 12000, which is the number the area check
        // below groups by.
        if (type == QStringLiteral("Map")) {
            EXPECT_EQ(no % 1000, 0) << "maps open an area: " << code.toStdString();
        }
        // Document modules are numbered at or above 10000, the range this file treats as
        // account-set business modules.
        if (type == QStringLiteral("Order")) {
            EXPECT_GE(no, 10000) << "documents belong to account sets: " << code.toStdString();
        }
        EXPECT_FALSE(m[QStringLiteral("ModuleName")].isEmpty()) << code.toStdString();
    }
}

// Groups every module numbered 10000 or above by its thousand and requires the set of thousands
// holding a map to equal the set of all thousands used. For example, 12000 (Map), 12010 and 12020
// give area 12 with map 12, while a lone 13010 would add area 13 with no map and fail. Sets cannot
// count, so this proves at least one map per area.
TEST(SeedModules, EveryTopLevelMapIsOneArea)
{
    // Each business thousand has exactly one map, on its round number.
    QSet<int> areas, maps;
    for (const Row &m : Seed::instance().rows(kModule)) {
        const int no = m.number(QStringLiteral("ModuleNo"));
        if (no < 10000)
            continue;
        areas.insert(no / 1000);
        if (m[QStringLiteral("ModuleTypeCode")] == QStringLiteral("Map"))
            maps.insert(no / 1000);
    }
    EXPECT_EQ(areas, maps);
}

TEST(SeedReferences, ModuleNumbersNamedByModulesExist)
{
    const Seed &seed = Seed::instance();
    // Each listed column holds a module number, where 0 means no reference; any other value must
    // name an existing module.
    for (const Row &m : seed.rows(kModule))
        for (const QString column : {"ParentModuleNo", "ReportModuleNo", "UnfinishedParentReportModuleNo",
                                     "DetailSourceModuleNo", "ModuleUseTypeRefModuleNo"}) {
            const int no = m.number(column);
            if (no) {
                EXPECT_NE(seed.module(no), nullptr) << describe(m).toStdString() << "." << column.toStdString();
            }
        }
}

// Only ModuleField rows are checked for an owning module, unique keys and a TableNo of 1 or 2;
// rows of all three sets are checked for RefModuleNo targets.
TEST(SeedReferences, FieldsBelongToModulesAndReferToModules)
{
    const Seed &seed = Seed::instance();
    QSet<QString> keys;
    for (const QString set : {"ModuleField", "OrderModuleFieldTemplate", "ReportModuleFieldTemplate"})
        for (const Row &f : seed.rows(set)) {
            const int moduleNo = f.number(QStringLiteral("ModuleNo"));
            if (set == kField) {
                EXPECT_NE(seed.module(moduleNo), nullptr) << describe(f).toStdString();
                // The field name is lowercased, so names differing only in case, such as
                // 10010,1,Quantity and 10010,1,quantity, count as duplicates.
                const QString key = f[QStringLiteral("ModuleNo")] + QLatin1Char(',') + f[QStringLiteral("TableNo")] +
                                    QLatin1Char(',') + f[QStringLiteral("FieldName")].toLower();
                EXPECT_FALSE(keys.contains(key)) << "duplicate field " << key.toStdString();
                keys.insert(key);
                EXPECT_TRUE(f.number(QStringLiteral("TableNo")) == 1 || f.number(QStringLiteral("TableNo")) == 2);
            }
            const int ref = f.number(QStringLiteral("RefModuleNo"));
            // A field that refers to another module must also name the key field it joins on.
            if (ref) {
                EXPECT_NE(seed.module(ref), nullptr) << set.toStdString() << " " << describe(f).toStdString();
                EXPECT_FALSE(f[QStringLiteral("KeyFieldName")].isEmpty()) << describe(f).toStdString();
            }
        }
}

// Walks ModuleField rows and closes the previous module and table key whenever the key changes;
// meeting a closed key again fails. For keys A, A, B, A: the change to B closes A, so the final A
// fails. The first change closes the empty starting key, which no real key equals because each
// contains a comma.
TEST(SeedReferences, FieldsOfOneTableAreContiguous)
{
    // The loader walks a module table as one run of rows.
    QSet<QString> closed;
    QString current;
    for (const Row &f : Seed::instance().rows(kField)) {
        const QString key = f[QStringLiteral("ModuleNo")] + QLatin1Char(',') + f[QStringLiteral("TableNo")];
        if (key == current)
            continue;
        EXPECT_FALSE(closed.contains(key)) << key.toStdString();
        closed.insert(current);
        current = key;
    }
}

TEST(SeedReferences, ReferencedLookupColumnsExistInTheReferencedModule)
{
    // A looked-up column of a base-data module must be a stored column there (or one the loader adds:
    // the standard key, code and name).
    const Seed &seed = Seed::instance();
    // Stored columns of each module's first table only, keyed by module number.
    QHash<int, QSet<QString>> columns;
    for (const Row &f : seed.rows(kField))
        if (f.number(QStringLiteral("TableNo")) == 1)
            columns[f.number(QStringLiteral("ModuleNo"))].insert(f[QStringLiteral("FieldName")]);
    for (const Row &f : seed.rows(kField)) {
        const int ref = f.number(QStringLiteral("RefModuleNo"));
        // A RefModuleNo of 0 or an unknown number yields nullptr and is skipped, as are targets
        // that are not BaseData modules.
        const Row *target = seed.module(ref);
        if (!target || target->text.value(QStringLiteral("ModuleTypeCode")) != QStringLiteral("BaseData"))
            continue;
        const QString ori = f[QStringLiteral("OriFieldName")];
        // The loader's standard names derive from the target's first table name, for example Goods
        // gives GoodsNo, GoodsCode and GoodsName.
        const QString table = seed.tableName(ref, 1);
        const QStringList standard = {table + QStringLiteral("No"), table + QStringLiteral("Code"),
                                      table + QStringLiteral("Name")};
        EXPECT_TRUE(columns[ref].contains(ori) || standard.contains(ori))
            << describe(f).toStdString() << " -> " << (*target)[QStringLiteral("ModuleCode")].toStdString() << "."
            << ori.toStdString();
    }
}

TEST(SeedDictionaries, HoldTheCodesTheClientNamesAndTheFieldsUse)
{
    const Seed &seed = Seed::instance();
    const QSet<QString> dataTypes = codesOf(QStringLiteral("FieldDataType"), QStringLiteral("FieldDataTypeCode"));
    for (const QString code : {"int", "bit", "date", "datetime", "varchar(255)", "nvarchar(3072)"})
        EXPECT_TRUE(dataTypes.contains(code)) << code.toStdString();
    const QSet<QString> useTypes = codesOf(QStringLiteral("FieldUseType"), QStringLiteral("FieldUseTypeCode"));
    // Exactly 52 distinct use-type codes; a duplicated code would collapse in the set and lower
    // the count.
    EXPECT_EQ(useTypes.size(), 52);
    for (const QString code : {"PrimaryKey", "ToAccountName", "PrimaryCode", "StorageLocationCodeQuantity",
                               "DetailLinkToMaster", "AccountPaymentAmount", "InvoiceAmount"})
        EXPECT_TRUE(useTypes.contains(code)) << code.toStdString();
    const QSet<QString> controls = codesOf(QStringLiteral("ControlType"), QStringLiteral("ControlTypeCode"));
    for (const QString code : {"Text", "IntText", "DateText", "PasswordText", "CheckBox", "RadioButton", "ComboBox",
                               "PopUpBox", "Label", "Button", "Image", "Shape"})
        EXPECT_TRUE(controls.contains(code)) << code.toStdString();
    // Maps each operator code to its number so that Between can be pinned to 60 below.
    QHash<QString, int> operators;
    for (const Row &row : seed.rows(QStringLiteral("OperatorType")))
        operators.insert(row[QStringLiteral("OperatorTypeCode")], row.number(QStringLiteral("OperatorTypeNo")));
    for (const QString code : {"**ABC**", "ABC****", "****ABC", "=", "<", "<="})
        EXPECT_TRUE(operators.contains(code)) << code.toStdString();
    EXPECT_EQ(operators.value(QStringLiteral("Between")), 60);
    EXPECT_EQ(codesOf(QStringLiteral("ProductType"), QStringLiteral("ProductTypeCode")),
              QSet<QString>({"Goods", "Material"}));
    EXPECT_EQ(codesOf(QStringLiteral("MaterialSourceType"), QStringLiteral("MaterialSourceTypeCode")),
              QSet<QString>({"Purchase", "SelfMade", "Outsourcing"}));
    EXPECT_EQ(codesOf(QStringLiteral("SystemTables/Operation"), QStringLiteral("OperationCode")),
              QSet<QString>({"add", "edit", "delete", "audit", "unaudit", "print", "export", "import"}));

    // Number sets used to check every field row's dictionary references further down.
    const QSet<int> dataTypeNos = numbersOf(QStringLiteral("FieldDataType"), QStringLiteral("FieldDataTypeNo"));
    const QSet<int> useTypeNos = numbersOf(QStringLiteral("FieldUseType"), QStringLiteral("FieldUseTypeNo"));
    const QSet<int> controlNos = numbersOf(QStringLiteral("ControlType"), QStringLiteral("ControlTypeNo"));
    const QSet<int> operatorNos = numbersOf(QStringLiteral("OperatorType"), QStringLiteral("OperatorTypeNo"));
    for (const QString set : {"ModuleField", "OrderModuleFieldTemplate", "ReportModuleFieldTemplate"})
        for (const Row &f : seed.rows(set)) {
            const std::string what = set.toStdString() + " " + describe(f).toStdString();
            // The data type is required, so 0 fails here unless a data type numbered 0 exists; use
            // type, control type and operator may be 0, meaning none.
            EXPECT_TRUE(dataTypeNos.contains(f.number(QStringLiteral("FieldDataTypeNo")))) << what;
            const int use = f.number(QStringLiteral("FieldUseTypeNo"));
            EXPECT_TRUE(use == 0 || useTypeNos.contains(use)) << what;
            const int control = f.number(QStringLiteral("ControlTypeNo"));
            EXPECT_TRUE(control == 0 || controlNos.contains(control)) << what;
            const int op = f.number(QStringLiteral("OperatorTypeNo"));
            EXPECT_TRUE(op == 0 || operatorNos.contains(op)) << what;
        }
}

TEST(SeedTemplates, HoldEveryPlainNameTheLoaderAdds)
{
    // Every plain field name the loader adds to documents must exist in the order template; extra
    // template names are allowed.
    const QSet<QString> order = codesOf(QStringLiteral("OrderModuleFieldTemplate"), QStringLiteral("FieldName"));
    for (const QString name :
         {"OrderNo", "OrderDate", "ParentOrderNo", "UniqueCode", "ForeignCompanyName", "AuditFlag", "DepartmentNo",
          "DepartmentName", "EmployeeNo", "EmployeeName", "CreatorNo", "CreatorName", "CreateDate", "EditorNo",
          "EditorName", "EditDate", "AuditorNo", "AuditorName", "AuditDate", "Remark", "PrintedCount",
          "QuantityFinishFlag", "QuantityAbandonFinishFlag", "SKU", "GoodsCode", "GoodsName", "UniqueCodeEnabled",
          "ColorName", "SizeName", "ShelfLifeEnabled", "ShelfLifeDays", "ProductionDate", "ExpirationDate",
          "ExpirationFlag", "ManufactureProcessNo", "ManufactureProcessCode", "ManufactureProcessName", "Quantity",
          "BoxQuantity", "QuantityInBox", "Price", "DiscountRate", "PricePercentage", "PriceIncludeTax", "TaxRate",
          "PreTaxAmount", "TaxAmount", "Amount", "AccountNo", "AccountName", "PaymentHandlerNo", "PaymentHandlerName",
          "PaymentDate", "InvoiceTypeName", "InvoiceCode", "InvoiceNo", "InvoiceYear", "InvoiceDate",
          "TaxBureauTypeName", "TaxRegionName", "TaxIndustryName", "InvoiceCheckResultTypeName",
          "InvoiceCheckResult", "StorageLocationCodeQuantity", "FinishQuantity", "UnFinishQuantity",
          "DetailQuantityFinishFlag", "DetailRemark", "SerialNo"})
        EXPECT_TRUE(order.contains(name)) << name.toStdString();
    const QSet<QString> report = codesOf(QStringLiteral("ReportModuleFieldTemplate"), QStringLiteral("FieldName"));
    for (const QString name : {"CheckedFlag", "ModuleName", "OrderYear", "OrderMonth", "OrderDay", "GoodsTypeCode",
                               "GoodsTypeName", "StatisticsQuantity", "StatisticsAmount",
                               "StatisticsAccountPaymentAmount", "StatisticsInvoiceAmountField", "ParentOrderNo",
                               "OrderDate", "OrderNo", "SumAmount", "PlanPaidAmount", "PaidAmount", "UnPaidAmount"})
        EXPECT_TRUE(report.contains(name)) << name.toStdString();
}

TEST(SeedHints, EveryCodeTheClientLooksUpIsThereOnce)
{
    QSet<QString> codes;
    QSet<int> numbers;
    // Hint codes and numbers must each be unique, numbers positive and names non-empty.
    for (const Row &h : Seed::instance().rows(QStringLiteral("InterfaceHint"))) {
        EXPECT_FALSE(codes.contains(h[QStringLiteral("InterfaceHintCode")]));
        EXPECT_FALSE(numbers.contains(h.number(QStringLiteral("InterfaceHintNo"))));
        EXPECT_GT(h.number(QStringLiteral("InterfaceHintNo")), 0);
        EXPECT_FALSE(h[QStringLiteral("InterfaceHintName")].isEmpty());
        codes.insert(h[QStringLiteral("InterfaceHintCode")]);
        numbers.insert(h.number(QStringLiteral("InterfaceHintNo")));
    }
    for (const QString code : {"NetworkConnectionError", "NoEnoughInventory", "GoodsWithoutProductionDate",
                               "UniqueCodeUsedByAnotherOrder", "UniqueCodeAlreadyInWarehouseSoCanNotTakeInto",
                               "UniqueCodeNotInWarehouseSoCanNotTakeOut", "OrderHint_UsedByAnotherOrder",
                               "SaveHint_UseByAnotherRecord", "SaveHint_EditByOthers",
                               "SaveHint_ParentTypeCanNotBeSubTypeOfItself"})
        EXPECT_TRUE(codes.contains(code)) << code.toStdString();
    // The hint module's first table must be InterfaceHint, the table these hint rows fill.
    const Row *hintModule = Seed::instance().moduleByCode(QStringLiteral("frmInterfaceHint"));
    ASSERT_NE(hintModule, nullptr);
    EXPECT_EQ(Seed::instance().tableName(hintModule->number(QStringLiteral("ModuleNo")), 1),
              QStringLiteral("InterfaceHint"));
}

TEST(SeedMaps, RowsFormTreesOfExistingModules)
{
    const Seed &seed = Seed::instance();
    const QSet<int> arrows = numbersOf(QStringLiteral("SystemTables/ArrowType"), QStringLiteral("ArrowTypeNo"));
    const QSet<int> controls = numbersOf(QStringLiteral("ControlType"), QStringLiteral("ControlTypeNo"));
    QHash<int, QSet<int>> seen;
    int currentMap = 0;
    QSet<int> finishedMaps;
    // Rows are read in file order: a change of ModuleNo closes the previous map, so each map's
    // rows must form one run; the first change closes 0, which no map uses.
    for (const Row &r : seed.rows(QStringLiteral("SystemTables/ModuleMapDetail"))) {
        const int map = r.number(QStringLiteral("ModuleNo"));
        if (map != currentMap) {
            EXPECT_FALSE(finishedMaps.contains(map)) << "rows of one map must be contiguous";
            finishedMaps.insert(currentMap);
            currentMap = map;
        }
        const Row *mapModule = seed.module(map);
        ASSERT_NE(mapModule, nullptr);
        EXPECT_EQ((*mapModule)[QStringLiteral("ModuleTypeCode")], QStringLiteral("Map"));
        EXPECT_NE(seed.module(r.number(QStringLiteral("SubModuleNo"))), nullptr);
        // A parent serial must already have been seen in the same map, so parents come before
        // children and each map's elements form trees rooted at ParentSerialNo 0.
        const int parent = r.number(QStringLiteral("ParentSerialNo"));
        EXPECT_TRUE(parent == 0 || seen[map].contains(parent)) << "map " << map << " element "
                                                               << r.number(QStringLiteral("SerialNo"));
        // Arrow and control types must exist in their dictionaries; 0 is accepted only if a type
        // numbered 0 does.
        EXPECT_TRUE(arrows.contains(r.number(QStringLiteral("ArrowTypeNo"))));
        EXPECT_TRUE(controls.contains(r.number(QStringLiteral("ControlTypeNo"))));
        seen[map].insert(r.number(QStringLiteral("SerialNo")));
    }
    for (const Row &m : seed.rows(kModule))
        if (m[QStringLiteral("ModuleTypeCode")] == QStringLiteral("Map")) {
            // seen[...] creates an empty entry for a map with no rows, so such a map fails with
            // size 0; every map needs at least five elements.
            EXPECT_GE(seen[m.number(QStringLiteral("ModuleNo"))].size(), 5) << describe(m).toStdString();
        }
}

TEST(SeedLanguage, EveryShownTextHasAnEnglishRow)
{
    const Seed &seed = Seed::instance();
    // Matches any character in the CJK Unified Ideographs block U+4E00 to U+9FFF; text without one
    // needs no English row.
    static const QRegularExpression cjk(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // seed.english maps the exact source text to its English form, so a missing row and an empty
    // translation both fail.
    auto check = [&](const QString &text, const std::string &where) {
        if (text.contains(cjk)) {
            EXPECT_FALSE(seed.english.value(text).isEmpty()) << where << ": " << text.toStdString();
        }
    };
    for (const Row &m : seed.rows(kModule)) {
        check(m[QStringLiteral("ModuleName")], describe(m).toStdString());
        check(m[QStringLiteral("ModuleShortName")], describe(m).toStdString());
        check(m[QStringLiteral("Hint")], describe(m).toStdString());
    }
    for (const QString set : {"ModuleField", "OrderModuleFieldTemplate", "ReportModuleFieldTemplate"})
        for (const Row &f : seed.rows(set)) {
            check(f[QStringLiteral("FieldCaption")], describe(f).toStdString());
            check(f[QStringLiteral("Hint")], describe(f).toStdString());
        }
    for (const Row &h : seed.rows(QStringLiteral("InterfaceHint")))
        check(h[QStringLiteral("InterfaceHintName")], h[QStringLiteral("InterfaceHintCode")].toStdString());
    // Beyond modules, fields and hints, every text column is checked in sets inside a folder or
    // named like a dictionary ending in Type.
    for (const auto &[name, rows] : seed.sets)
        // Demo rows are a company's own data, not texts of the system.
        if (!name.startsWith(QStringLiteral("Demo/")) &&
            (name.contains(QLatin1Char('/')) || name.endsWith(QStringLiteral("Type"))))
            for (const Row &r : rows)
                for (auto it = r.text.cbegin(); it != r.text.cend(); ++it)
                    check(it.value(), name.toStdString());
    EXPECT_EQ(seed.english.value(QStringLiteral("砚川工商业管理系统")), QStringLiteral("Yanchuan Business Management"));
}

TEST(SeedTables, RowFilesFillTablesOfTheirModules)
{
    // SystemTables/<Table> fills a system module's table; AccountSet/<Table> and the demo account set's
    // Demo/<Table> fill business modules' tables.
    const Seed &seed = Seed::instance();
    QHash<QString, int> ownerOfTable;
    // Owner module of each first table by table name; if two modules named the same table, the
    // later ModuleSQL row wins.
    for (const Row &sql : seed.rows(QStringLiteral("ModuleSQL")))
        if (sql.number(QStringLiteral("TableNo")) == 1)
            ownerOfTable.insert(sql[QStringLiteral("TableName")], sql.number(QStringLiteral("ModuleNo")));
    int files = 0;
    for (const auto &[name, rows] : seed.sets) {
        const bool system = name.startsWith(QStringLiteral("SystemTables/"));
        if (!system && !name.startsWith(QStringLiteral("AccountSet/")) && !name.startsWith(QStringLiteral("Demo/")))
            continue;
        ++files;
        // The table is everything after the first slash, for example SystemTables/Operation fills
        // the table Operation.
        const QString table = name.section(QLatin1Char('/'), 1);
        ASSERT_TRUE(ownerOfTable.contains(table)) << name.toStdString() << " fills no module's table";
        const int owner = ownerOfTable.value(table);
        // System row files must fill modules numbered below 10000, while AccountSet and Demo files
        // must fill modules at 10000 or above.
        EXPECT_EQ(owner < 10000, system) << name.toStdString();
        EXPECT_FALSE(rows.empty()) << name.toStdString();
    }
    // At least 40 row files must be found, so an empty or moved seed folder fails even though the
    // loop checks nothing.
    EXPECT_GE(files, 40);
}

TEST(SeedMaps, ElementsDoNotOverlapAndHotKeysAreDistinct)
{
    // Element positions as the map window lays them out: each element is offset from its parent by its direction.
    const Seed &seed = Seed::instance();
    // Each arrow direction moves an element one grid step from its parent: 112 pixels straight, or
    // 80 on both axes diagonally; an unknown arrow code gets no offset.
    static const QHash<QString, QPoint> offset = {
        {"Left", {-112, 0}}, {"LeftUp", {-80, -80}}, {"LeftDown", {-80, 80}}, {"Up", {0, -112}},
        {"Right", {112, 0}}, {"RightUp", {80, -80}}, {"RightDown", {80, 80}}, {"Down", {0, 112}}};
    QHash<int, QString> arrowCode;
    for (const Row &a : seed.rows(QStringLiteral("SystemTables/ArrowType")))
        arrowCode.insert(a.number(QStringLiteral("ArrowTypeNo")), a[QStringLiteral("ArrowTypeCode")]);
    QHash<int, QHash<int, QRect>> placed;   // map -> serial -> rectangle
    QHash<int, QSet<QString>> hotKeys;
    for (const Row &r : seed.rows(QStringLiteral("SystemTables/ModuleMapDetail"))) {
        const int map = r.number(QStringLiteral("ModuleNo"));
        const int parent = r.number(QStringLiteral("ParentSerialNo"));
        // Root elements start at (512, 256); a child starts at its parent's top-left, which must
        // already be placed because parents precede children.
        const QPoint origin = parent ? placed[map].value(parent).topLeft() : QPoint(512, 256);
        const QPoint at = origin + offset.value(arrowCode.value(r.number(QStringLiteral("ArrowTypeNo")))) +
                          QPoint(r.number(QStringLiteral("LeftOffset")), r.number(QStringLiteral("TopOffset")));
        // Sizes below 2 cells get the single-element size of 88 by 80; larger ones span whole
        // 112-pixel cells less a 32-pixel gap, for example Width 2 gives 2 * 112 - 32 = 192.
        const int w = r.number(QStringLiteral("Width")) < 2 ? 88 : r.number(QStringLiteral("Width")) * 112 - 32;
        const int h = r.number(QStringLiteral("Height")) < 2 ? 80 : r.number(QStringLiteral("Height")) * 112 - 32;
        const QRect rect(at, QSize(w, h));
        // Each new rectangle is tested against every element already placed on the same map, so
        // every pair is checked once.
        for (auto it = placed[map].cbegin(); it != placed[map].cend(); ++it) {
            EXPECT_FALSE(rect.intersects(it.value()))
                << "map " << map << ": element " << r.number(QStringLiteral("SerialNo")) << " covers element "
                << it.key();
        }
        placed[map].insert(r.number(QStringLiteral("SerialNo")), rect);
        const QString key = r[QStringLiteral("HotKey")];
        // An empty HotKey is also a key here, so at most one element per map can have none.
        EXPECT_FALSE(hotKeys[map].contains(key)) << "map " << map << " uses the hot key " << key.toStdString() << " twice";
        hotKeys[map].insert(key);
    }
}

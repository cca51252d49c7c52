// Building the stores for a catalogue of 300 modules with 40 fields each, against reading every cell of the
// same field rows once (the least any build must do); Translate per call against one raw hash probe.
#include "metadata/Language.h"
#include "metadata/LoadModuleData.h"

#include <QHash>
#include <benchmark/benchmark.h>

using namespace metadata;

namespace {

// With 300 modules and 40 fields each, the catalogue's ModuleField set holds 300 × 40 = 12 000
// rows. Index thresholds in catalogue() split the modules into 100 base-data, 150 order and 50
// report modules.
constexpr int ModuleCount = 300;
constexpr int FieldsPerModule = 40;

// Builds a two-column lookup set with fields "<name>No" and "<name>Code", and numbers the codes
// from 1 in list order. For example, FieldDataType "int" gets 1 and "bit" gets 2. Fields must be
// added before createDataSet. Rows are appended unlogged, so the set starts without pending
// changes.
void dictionary(SystemDataSets &sets, const QString &name, const QStringList &codes)
{
    core::DataSet &set = *sets.get(name);
    set.addField(name + QStringLiteral("No"), core::FieldKind::Integer);
    set.addField(name + QStringLiteral("Code"), core::FieldKind::WideString);
    set.createDataSet();
    for (int i = 0; i < codes.size(); ++i)
        set.appendRowUnlogged({i + 1, codes[i]});
}

// The order of these 14 columns is the order in which fieldRow pushes its values, so the two lists
// have to change together.
const char *const FieldColumns[] = {"ModuleNo", "TableNo", "FieldName", "FieldDataTypeNo", "FieldUseTypeNo",
                                    "FieldCaption", "VisibleFlag", "EditFlag", "SearchFlag", "SumFlag",
                                    "ControlTypeNo", "OperatorTypeNo", "KeyFieldName", "RefModuleNo"};

// Without the module columns, ModuleNo and TableNo are dropped, which leaves the 12 columns that
// fieldRow(false, ...) fills. The kind comes from the name. FieldName, KeyFieldName and
// FieldCaption are wide strings, the four "...Flag" columns are booleans and every other column is
// an integer.
void fieldColumns(core::DataSet &set, bool withModule)
{
    for (const char *column : FieldColumns) {
        const QString name = QString::fromLatin1(column);
        if (!withModule && (name == QLatin1String("ModuleNo") || name == QLatin1String("TableNo")))
            continue;
        const bool text = name.endsWith(QLatin1String("Name")) || name == QLatin1String("FieldCaption");
        const bool flag = name.endsWith(QLatin1String("Flag"));
        set.addField(name, text ? core::FieldKind::WideString : flag ? core::FieldKind::Boolean : core::FieldKind::Integer);
    }
    set.createDataSet();
}

// Values follow FieldColumns: data type 1 ("int" in FieldDataType), the given use type, "<name>
// caption", the visible, edit and search flags all true, the given sum flag, control and operator
// type 1, an empty key field name and ref module 0.
std::vector<core::Value> fieldRow(bool withModule, int module, int table, const QString &name, int useType, bool sum)
{
    std::vector<core::Value> row;
    if (withModule) {
        row.push_back(module);
        row.push_back(table);
    }
    for (core::Value v : {core::Value(name), core::Value(1), core::Value(useType), core::Value(name + QStringLiteral(" caption")),
                          core::Value(true), core::Value(true), core::Value(true), core::Value(sum), core::Value(1),
                          core::Value(1), core::Value(QString()), core::Value(0)})
        row.push_back(v);
    return row;
}

// 100 base-data modules, 150 order modules (20 master + 20 detail fields), 50 reports with stored fields.
SystemDataSets catalogue()
{
    SystemDataSets sets;
    dictionary(sets, QStringLiteral("FieldDataType"), {"int", "bit", "datetime", "varchar(255)", "nvarchar(3072)"});
    // Use-type numbers follow this list. The templates and modules below rely on 1 = PrimaryKey, 2
    // = PrimaryCode and 4 = Quantity.
    dictionary(sets, QStringLiteral("FieldUseType"), {"PrimaryKey", "PrimaryCode", "PrimaryName", "Quantity", "Amount",
                                                      "AuditFlag", "DepartmentNo", "EmployeeNo", "Remark"});
    dictionary(sets, QStringLiteral("ControlType"), {"Text", "ComboBox", "PopUpBox", "CheckBox"});
    dictionary(sets, QStringLiteral("OperatorType"), {"**ABC**", "="});
    dictionary(sets, QStringLiteral("ProductType"), {"Goods"});
    dictionary(sets, QStringLiteral("MaterialSourceType"), {"Purchase", "SelfMade", "Outsourcing"});

    // The order template gets 30 rows in the 12-column layout. OrderNo is marked as primary key
    // (1) and Quantity as Quantity (4), and only Quantity and Amount carry the sum flag.
    core::DataSet &templ = *sets.get(QStringLiteral("OrderModuleFieldTemplate"));
    fieldColumns(templ, false);
    for (const char *name : {"OrderNo", "OrderDate", "SerialNo", "DepartmentNo", "DepartmentName", "EmployeeNo",
                             "EmployeeName", "CreatorNo", "CreatorName", "CreateDate", "EditorNo", "EditorName",
                             "EditDate", "AuditFlag", "AuditorNo", "AuditorName", "AuditDate", "Remark", "PrintedCount",
                             "SKU", "GoodsCode", "GoodsName", "ColorName", "SizeName", "Quantity", "Price",
                             "DiscountRate", "PricePercentage", "Amount", "DetailRemark"})
        templ.appendRowUnlogged(fieldRow(false, 0, 0, QString::fromLatin1(name),
                                         QByteArray(name) == "OrderNo" ? 1 : QByteArray(name) == "Quantity" ? 4 : 0,
                                         QByteArray(name) == "Quantity" || QByteArray(name) == "Amount"));
    // The report template gets its columns but no rows.
    fieldColumns(*sets.get(QStringLiteral("ReportModuleFieldTemplate")), false);

    core::DataSet &modules = *sets.get(QStringLiteral("Module"));
    // The integer test runs first. ModuleNo, ParentModuleNo and UpdateInventoryFlag are therefore
    // integers, ModuleAmountEnabled and CanEditDetail are booleans, and the code, name and type
    // columns are wide strings.
    for (const char *column : {"ModuleNo", "ModuleCode", "ModuleName", "ModuleTypeCode", "ModuleUseTypeCode",
                               "ParentModuleNo", "UpdateInventoryFlag", "ModuleAmountEnabled", "CanEditDetail"})
        modules.addField(QString::fromLatin1(column), QByteArray(column).endsWith("No") || QByteArray(column).endsWith("Flag")
                                                          ? core::FieldKind::Integer
                                                          : QByteArray(column).startsWith("Can") || QByteArray(column).endsWith("Enabled")
                                                                ? core::FieldKind::Boolean
                                                                : core::FieldKind::WideString);
    modules.createDataSet();
    core::DataSet &sql = *sets.get(QStringLiteral("ModuleSQL"));
    for (const char *column : {"ModuleNo", "TableNo", "TableName", "SQLStatement", "SQLCondition", "Hint"})
        sql.addField(QString::fromLatin1(column), QByteArray(column).endsWith("No") ? core::FieldKind::Integer : core::FieldKind::WideString);
    sql.createDataSet();
    core::DataSet &fields = *sets.get(QStringLiteral("ModuleField"));
    fieldColumns(fields, true);

    for (int i = 0; i < ModuleCount; ++i) {
        // Module numbers run from 10000 to 10299, one per index.
        const int no = 10000 + i;
        const QString table = QStringLiteral("Table%1").arg(i);
        const QString type = i < 100 ? QStringLiteral("BaseData") : i < 250 ? QStringLiteral("Order") : QStringLiteral("Report");
        // Only order modules whose index leaves remainder 1 when divided by 3 get a parent, namely
        // the module just before them. For example, i = 103 gets parent 10102.
        const int parent = (type == QLatin1String("Order") && i % 3 == 1) ? no - 1 : 0;
        // UpdateInventoryFlag is 1 for order modules without a parent, -1 for those with one, and
        // 0 for every other module.
        modules.appendRowUnlogged({no, QStringLiteral("frm") + table, table, type, QStringLiteral("Goods"), parent,
                                   type == QLatin1String("Order") ? (parent ? -1 : 1) : 0, true, true});
        // Each module gets a table-1 statement row. Order modules also get a table-2 row named
        // "<table>Detail" with an empty statement.
        sql.appendRowUnlogged({no, 1, table, QStringLiteral("select * from ") + table, QString(), QString()});
        if (type == QLatin1String("Order"))
            sql.appendRowUnlogged({no, 2, table + QStringLiteral("Detail"), QString(), QString(), QString()});
        for (int f = 0; f < FieldsPerModule; ++f) {
            // In order modules, fields 20 to 39 belong to table 2 and fields 0 to 19 to table 1.
            // Every other module keeps all 40 fields in table 1.
            const int tableNo = type == QLatin1String("Order") && f >= FieldsPerModule / 2 ? 2 : 1;
            // Only base-data modules mark fields 0 and 1 as primary key and primary code. Every
            // other field gets use type 0.
            const int useType = type == QLatin1String("BaseData") && f == 0 ? 1 : type == QLatin1String("BaseData") && f == 1 ? 2 : 0;
            // The sum flag is set on fields 0, 7, 14, 21, 28 and 35, which makes six per module.
            fields.appendRowUnlogged(fieldRow(true, no, tableNo, QStringLiteral("Field%1").arg(f), useType, f % 7 == 0));
        }
    }
    return sets;
}

// The catalogue is built on the first call and reused afterwards. Each benchmark calls this before
// its timing loop, so the building is never timed.
const SystemDataSets &sharedCatalogue()
{
    static const SystemDataSets sets = catalogue();
    return sets;
}

// This pass copies all 12 000 × 14 = 168 000 cells once per iteration, which is the least any
// build has to read.
void BM_ReadFieldRowsBaseline(benchmark::State &state)
{
    const core::DataSet &fields = *sharedCatalogue().get(QStringLiteral("ModuleField"));
    for (auto _ : state) {
        // The outer vector is sized up front. Each row's vector grows by push_back, as any
        // row-by-row copy would.
        std::vector<std::vector<core::Value>> rows(size_t(fields.recordCount()));
        for (int r = 0; r < fields.recordCount(); ++r)
            for (int c = 0; c < fields.fieldCount(); ++c)
                rows[size_t(r)].push_back(fields.valueAt(r, c));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ReadFieldRowsBaseline)->Unit(benchmark::kMillisecond);

// A fresh ModuleStores is built in each iteration, so every build starts from empty stores.
void BM_BuildModuleStores(benchmark::State &state)
{
    const SystemDataSets &sets = sharedCatalogue();
    for (auto _ : state) {
        ModuleStores stores;
        BuildModuleStores(stores, sets);
        // The field count is passed to DoNotOptimize so that the build's result is observed.
        benchmark::DoNotOptimize(stores.FieldCount());
    }
}
BENCHMARK(BM_BuildModuleStores)->Unit(benchmark::kMillisecond);

// The table holds 20 000 generated entries plus "保存" → "Save". It is loaded once, on the first
// call, outside the timed loops.
LanguageTable &languageTable()
{
    static LanguageTable table = [] {
        core::DataSet rows;
        rows.addField(QStringLiteral("Chinese"), core::FieldKind::WideString);
        rows.addField(QStringLiteral("English"), core::FieldKind::WideString);
        rows.createDataSet();
        for (int i = 0; i < 20000; ++i)
            rows.appendRowUnlogged({QStringLiteral("词语%1").arg(i), QStringLiteral("word %1").arg(i)});
        rows.appendRowUnlogged({QStringLiteral("保存"), QStringLiteral("Save")});
        LanguageTable t;
        t.load(rows);
        return t;
    }();
    return table;
}

// Holds the same 20 000 pairs as the language table, so the probe costs only the hash lookup.
void BM_RawHashProbeBaseline(benchmark::State &state)
{
    QHash<QString, QString> hash;
    for (int i = 0; i < 20000; ++i)
        hash.insert(QStringLiteral("词语%1").arg(i), QStringLiteral("word %1").arg(i));
    // This key was inserted (i = 12345), so every probe is a hit.
    const QString key = QStringLiteral("词语12345");
    for (auto _ : state)
        benchmark::DoNotOptimize(hash.value(key));
}
BENCHMARK(BM_RawHashProbeBaseline);

void BM_TranslateKnownText(benchmark::State &state)
{
    const LanguageTable &t = languageTable();
    const QString text = QStringLiteral("词语12345");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.translateTo(text, 1));
}
BENCHMARK(BM_TranslateKnownText);

// This exact text is not one of the rows. Only "保存" without " (F6)" is.
void BM_TranslateHotKeyCaption(benchmark::State &state)
{
    const LanguageTable &t = languageTable();
    const QString text = QStringLiteral("保存 (F6)");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.translateTo(text, 1));
}
BENCHMARK(BM_TranslateHotKeyCaption);

// This text matches none of the loaded rows.
void BM_TranslateUnknownText(benchmark::State &state)
{
    const LanguageTable &t = languageTable();
    const QString text = QStringLiteral("没有这个词的翻译");
    for (auto _ : state)
        benchmark::DoNotOptimize(t.translateTo(text, 1));
}
BENCHMARK(BM_TranslateUnknownText);

} // namespace

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();

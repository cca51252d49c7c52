// The base-data list over 100 000 goods with the module's cache warm: opening the list (its search, the copy
// of the cache, the reference names, the type tree and the grid's first paint) and one keystroke in the search
// panel, each against a plain loop over the same rows in the same run. The ratios are printed at the end.
#include "StoreBuilder.h"

#include "core/DataSet.h"
#include "forms/DataGrid.h"
#include "forms/FormEnvironment.h"
#include "masterdata/uBaseData.h"
#include "metadata/ModuleStores.h"
#include "server/BaseDataCaches.h"

#include "support/RatioReporter.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int Rows = 100000;
constexpr int GoodsTypeModuleNo = 11001;
constexpr int GoodsModuleNo = 11002;

// Holds everything the benchmarks share. Members are built in declaration order, so stores must
// come first, because the builder and the caches take it at construction.
struct Fixture {
    metadata::ModuleStores stores;
    sqltest::StoreBuilder build{stores};
    server::BaseDataCaches caches{stores};
    forms::FormEnvironment env;

    Fixture()
    {
        // A goods-type module whose key, code and name fields are the ones the goods rows
        // reference below.
        build.module(GoodsTypeModuleNo, QStringLiteral("frmGoodsType"), QStringLiteral("BaseData"), [](auto &m) {
            m.PrimaryKeyField = m.FirstPrimaryKeyField = QStringLiteral("GoodsTypeNo");
            m.PrimaryCodeField = QStringLiteral("GoodsTypeCode");
            m.PrimaryNameField = QStringLiteral("GoodsTypeName");
        });
        build.field(GoodsTypeModuleNo, 1, QStringLiteral("GoodsTypeCode"));
        build.field(GoodsTypeModuleNo, 1, QStringLiteral("GoodsTypeName"));
        // The goods module names the goods-type module as its parent, which ties each goods row to
        // a type through GoodsTypeNo.
        build.module(GoodsModuleNo, QStringLiteral("frmGoods"), QStringLiteral("BaseData"), [](auto &m) {
            m.PrimaryKeyField = m.FirstPrimaryKeyField = QStringLiteral("GoodsNo");
            m.PrimaryCodeField = QStringLiteral("GoodsCode");
            m.PrimaryNameField = QStringLiteral("GoodsName");
            m.ParentModuleNo = GoodsTypeModuleNo;
            m.ParentTableName = QStringLiteral("GoodsType");
        });
        // The two search fields differ only in their operator: codes match at the start, names
        // anywhere. SearchFlag puts both in the search panel.
        build.field(GoodsModuleNo, 1, QStringLiteral("GoodsCode"), [](auto &f) {
            f.ControlTypeNo = 1;
            f.OperatorTypeNo = sqltest::OpStartsWith;
            f.SearchFlag = true;
        });
        build.field(GoodsModuleNo, 1, QStringLiteral("GoodsName"), [](auto &f) {
            f.ControlTypeNo = 1;
            f.OperatorTypeNo = sqltest::OpContains;
            f.SearchFlag = true;
        });
        // Reference fields: each resolves through GoodsTypeNo in the goods-type module, taking the
        // field named by OriFieldName.
        build.field(GoodsModuleNo, 1, QStringLiteral("GoodsTypeName"), [](auto &f) {
            f.RefModuleNo = GoodsTypeModuleNo;
            f.KeyFieldName = QStringLiteral("GoodsTypeNo");
            f.OriFieldName = QStringLiteral("GoodsTypeName");
        });
        build.field(GoodsModuleNo, 1, QStringLiteral("GoodsTypeCode"), [](auto &f) {
            f.RefModuleNo = GoodsTypeModuleNo;
            f.KeyFieldName = QStringLiteral("GoodsTypeNo");
            f.OriFieldName = QStringLiteral("GoodsTypeCode");
        });
        build.field(GoodsModuleNo, 1, QStringLiteral("RetailPrice"));
        build.field(GoodsModuleNo, 1, QStringLiteral("Barcode"));
        // The environment points at the same stores and caches, so a list opened from it reads the
        // cache filled below.
        env.modules = &stores;
        env.caches = &caches;
        env.employee.systemAdministrator = true;

        // The type cache is filled directly with six rows numbered 1 to 6, each with its number as
        // text for its code.
        core::DataSet &types = caches.PointToBaseData(QStringLiteral("frmGoodsType"))->dtsDetailSource;
        types.addField(QStringLiteral("GoodsTypeNo"), core::FieldKind::Integer);
        types.addField(QStringLiteral("GoodsTypeCode"), core::FieldKind::String, 10);
        types.addField(QStringLiteral("GoodsTypeName"), core::FieldKind::WideString, 40);
        types.createDataSet();
        const QString typeNames[] = {QStringLiteral("茶具"), QStringLiteral("瓷器"), QStringLiteral("玻璃"),
                                     QStringLiteral("竹木"), QStringLiteral("陶土"), QStringLiteral("金属")};
        for (int t = 0; t < 6; ++t)
            types.appendRowUnlogged({t + 1, QString::number(t + 1), typeNames[t]});

        // No EditDate: the warm cache is never asked for again.
        core::DataSet &goods = caches.PointToBaseData(QStringLiteral("frmGoods"))->dtsDetailSource;
        // The column order here must match the order of the values in each appended row below.
        goods.addField(QStringLiteral("GoodsNo"), core::FieldKind::Integer);
        goods.addField(QStringLiteral("GoodsCode"), core::FieldKind::String, 20);
        goods.addField(QStringLiteral("GoodsName"), core::FieldKind::WideString, 60);
        goods.addField(QStringLiteral("GoodsTypeNo"), core::FieldKind::Integer);
        goods.addField(QStringLiteral("GoodsTypeName"), core::FieldKind::WideString, 40);
        goods.addField(QStringLiteral("GoodsTypeCode"), core::FieldKind::String, 10);
        goods.addField(QStringLiteral("RetailPrice"), core::FieldKind::Float);
        goods.addField(QStringLiteral("Barcode"), core::FieldKind::String, 20);
        goods.createDataSet();
        // The fixed seed gives the same rows in every run. A braced list evaluates its items left
        // to right, so the rng() draws inside each row also happen in a fixed order.
        std::mt19937 rng(605);
        const QString names[] = {QStringLiteral("青花瓷茶杯"), QStringLiteral("紫砂壶"), QStringLiteral("竹制茶盘"),
                                 QStringLiteral("Tea towel"), QStringLiteral("白瓷碗"), QStringLiteral("玻璃杯")};
        for (int i = 0; i < Rows; ++i) {
            const int type = int(rng() % 6);
            // Worked row: for i = 0 the code is "G000001". A drawn type of 2 stores GoodsTypeNo 3,
            // the name typeNames[2] and the code "3". The price rng() % 100000 / 100.0 falls
            // between 0.00 and 999.99, and the barcode is 6900000000000 plus up to 99 999 999.
            goods.appendRowUnlogged({i + 1, QStringLiteral("G%1").arg(i + 1, 6, 10, QLatin1Char('0')),
                                     names[rng() % 6] + QString::number(rng() % 5000), type + 1, typeNames[type],
                                     QString::number(type + 1), double(rng() % 100000) / 100.0,
                                     QString::number(6900000000000LL + rng() % 100000000)});
        }
    }
};

// Built once, on first use, and never freed. Every benchmark calls this before its timed loop, so
// building 100 000 rows is never timed.
Fixture &fixture()
{
    static Fixture *f = new Fixture;
    return *f;
}

// The open list of the keystroke benchmarks.
masterdata::TfrmBaseData &openList()
{
    // One list shown once at 1200 by 800 and reused, so the keystroke benchmark times the filter
    // alone and not the opening.
    static masterdata::TfrmBaseData *list = [] {
        auto *form = new masterdata::TfrmBaseData(fixture().env, QStringLiteral("frmGoods"));
        form->resize(1200, 800);
        form->show();
        return form;
    }();
    return *list;
}

// Reads every value of every row, as a window that copied the rows would.
void BM_LoopOverRows(benchmark::State &state)
{
    const core::DataSet &goods = *fixture().caches.GetBaseDataSet(QStringLiteral("frmGoods"));
    for (auto _ : state) {
        // Summing the lengths keeps every toString result in use, so no conversion can be skipped.
        qsizetype characters = 0;
        for (int row = 0; row < goods.recordCount(); ++row)
            for (int column = 0; column < goods.fieldCount(); ++column)
                characters += goods.valueAt(row, column).toString().size();
        benchmark::DoNotOptimize(characters);
    }
}

// Each iteration builds, sizes and shows a fresh list from the warm cache, then destroys it when
// the iteration ends.
void BM_OpenList(benchmark::State &state)
{
    for (auto _ : state) {
        masterdata::TfrmBaseData list(fixture().env, QStringLiteral("frmGoods"));
        list.resize(1200, 800);
        list.show();
        // grab renders the widget, which forces the first paint inside the timed region.
        benchmark::DoNotOptimize(list.grab());   // the first paint
        benchmark::DoNotOptimize(list.dtsDetail->recordCount());
    }
}

// The plain test of one keystroke: every name against the typed text.
void BM_LoopFilter(benchmark::State &state)
{
    const core::DataSet &goods = *fixture().caches.GetBaseDataSet(QStringLiteral("frmGoods"));
    // The column is looked up by name once, outside the timed loop.
    const int name = goods.fieldByName(QStringLiteral("GoodsName")).index();
    int turn = 0;
    for (auto _ : state) {
        // The two texts alternate, so each iteration's text differs from the one before it. The
        // same alternation is used in BM_SearchKeystroke.
        const QString typed = turn++ % 2 ? QStringLiteral("茶杯1") : QStringLiteral("茶杯12");
        int matches = 0;
        for (int row = 0; row < goods.recordCount(); ++row)
            matches += goods.valueAt(row, name).toString().contains(typed, Qt::CaseInsensitive);
        benchmark::DoNotOptimize(matches);
    }
}

void BM_SearchKeystroke(benchmark::State &state)
{
    masterdata::TfrmBaseData &list = openList();
    // The search panel's editor is found by its object name, so an editor with that name must
    // exist in pnlSearch.
    auto *edit = list.pnlSearch->findChild<QLineEdit *>(QStringLiteral("dynamicGoodsName"));
    int turn = 0;
    for (auto _ : state) {
        edit->setText(turn++ % 2 ? QStringLiteral("茶杯1") : QStringLiteral("茶杯12"));
        // The filter is applied by an explicit call after the text is set.
        list.FilterRecords(edit);
        benchmark::DoNotOptimize(list.dtsDetail->recordCount());
    }
}

BENCHMARK(BM_LoopOverRows)->Unit(benchmark::kMillisecond);
// Capped at 5 iterations because each one builds and paints a whole form over 100 000 rows.
BENCHMARK(BM_OpenList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoopFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, so that forms show and paint without a
    // display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio divides a form benchmark by its plain loop. The names given must match the
    // registered benchmark names.
    reporter.printRatio("open the list (100 000 goods)", "BM_OpenList", "BM_LoopOverRows");
    reporter.printRatio("one keystroke of search", "BM_SearchKeystroke", "BM_LoopFilter");
    benchmark::Shutdown();
    return 0;
}

// The order window over one purchase receipt of 500 lines, against a server in-process with the demo account
// set, each step as a ratio against the plain data-set work underneath it in the same run:
//   - opening the document (head, lines, reference names, handlers, states) vs fetching the two packets;
//   - every line's discount and amounts after the head's customer changed vs a loop setting the amounts;
//   - saving after every line changed (checks, sums, number, both deltas, log, reopen) vs building the
//     lines' delta and sending it.
// Times are the client thread's CPU time (the server works in its own threads, in both runs alike).
//
// Release build (-O3, NDEBUG; the distribution's benchmark library reports itself as a debug build, which
// touches only its own bookkeeping), shared 2-core machine, load average 10-12, client thread CPU time:
//                                          before                          after
//   open a 500-line document               1.9-3.0 ms vs 0.50-0.67 ms      1.05-1.4 ms vs 0.54-0.64 ms
//                                          x = 3.9-4.5                     x = 1.8-2.4
//   amounts after a head discount change   26 ms vs 28 ms, x = 0.9 (*)     25 ms vs 35 ms, x = 0.7
//   save a 500-line document               16.9 ms vs 12.9 ms, x = 1.3     17.3 ms vs 14.1 ms, x = 1.2
// (*) before, the window's lines never recomputed amounts: the amount columns were looked up while the
//     lines were still closed; now they are looked up whenever the lines open.
//
// Profile of opening (valgrind --tool=callgrind, collecting inside BM_OpenDocument, inclusive instructions):
//   before: DataGrid::applyPresentation 59% (QFontMetrics::horizontalAdvance of every column title, on each
//           of the several model resets of one open: 56%), DataSetModel::closeReset 50%,
//           DataSet::loadPacket 39%, SetFinanceColumnMask 20%, FieldBinder::refresh 10%
//   after:  DataSet::loadPacket 67% (the same decoding the baseline does), FieldBinder::refresh 15%
//           (the head's controls), notifyReset 12%, afterLinesOpen 11%
// The titles' widths are measured once per font and title; the lines' grid hears one reset per open.
#include "support/RatioReporter.h"
#include "ShellServer.h"

#include "core/DataSet.h"
#include "forms/MessageDialog.h"
#include "metadata/ModuleStores.h"
#include "orders/OrderLineEntry.h"
#include "orders/OrderOptions.h"
#include "orders/uBaseOrder.h"
#include "server/BaseDataCaches.h"
#include "server/ModuleData.h"
#include "server/RemoteCalls.h"
#include "shell/ClientEnvironment.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int Lines = 500;
const QString Receipt = QStringLiteral("frmPurchaseOrder");

struct Fixture {
    ShellServer server{QStringLiteral("Admin-605")};
    QTemporaryDir dataDir;
    shell::ClientEnvironment environment;
    forms::ScopedMessageResponder quiet{[](const forms::MessageRequest &) { return forms::MessageAnswer{true, {}, false}; }};
    std::unique_ptr<orders::TfrmBaseOrder> form;
    QString orderNo;
    int moduleNo = 0;

    Fixture()
    {
        if (!server.createAccountSet(QStringLiteral("bench_test")).isEmpty() ||
            !ShellServer::openInEnvironment(environment, QStringLiteral("bench_test"), dataDir.path()).isEmpty())
            throw std::runtime_error("no demo account set");
        const QString admin = environment.caches().FindBaseDataKeyByCode(QStringLiteral("frmEmployee"), QStringLiteral("admin"));
        server::ServerEmployeeLogin(admin.toInt(), QString());
        environment.loggedIn(admin.toInt());
        environment.setSoftwareDataPath(dataDir.path() + QLatin1Char('/'));
        moduleNo = environment.modules()->GetModuleNoByCode(Receipt);
        form = std::make_unique<orders::TfrmBaseOrder>(environment.formEnvironment(), Receipt);
        form->InitForm();
        for (QCheckBox *option : form->optionsPanel->findChildren<QCheckBox *>())
            option->setChecked(false);
        form->btnAddClick();
        core::DataSet &head = form->dtsMain;
        for (const char *column : {"SupplierNo", "WarehouseNo"})
            head.fieldByName(QString::fromLatin1(column)).setValue(core::Value(qint64(1)));
        head.fieldByName(QStringLiteral("SupplierName")).setValue(core::Value(QStringLiteral("demo")));
        head.fieldByName(QStringLiteral("WarehouseName")).setValue(core::Value(QStringLiteral("demo")));
        for (int i = 0; i < Lines; ++i) {
            form->btnAddNewRowClick();
            core::DataSet &d = form->dtsDetail;
            d.fieldByName(QStringLiteral("GoodsNo")).setValue(core::Value(qint64(1)));
            d.fieldByName(QStringLiteral("ColorNo")).setValue(core::Value(qint64(1)));
            d.fieldByName(QStringLiteral("SizeNo")).setValue(core::Value(qint64(1)));
            d.fieldByName(QStringLiteral("GoodsName")).setValue(core::Value(QStringLiteral("demo")));
            d.fieldByName(QStringLiteral("Quantity")).setValue(core::Value(double(i % 7 + 1)));
            d.fieldByName(QStringLiteral("Price")).setValue(core::Value(12.5));
            d.post();
        }
        form->btnSaveClick();
        orderNo = form->KeyFieldValue;
        if (orderNo.isEmpty() || form->dtsDetail.recordCount() != Lines)
            throw std::runtime_error("the 500-line receipt was not saved");
    }
};

// Made on first use, ended before the application object goes.
std::unique_ptr<Fixture> theFixture;
Fixture &fixture()
{
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

void BM_OpenDocument(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.form->OpenOrderNo(f.orderNo));
}

void BM_FetchPackets(benchmark::State &state)
{
    Fixture &f = fixture();
    const metadata::TModuleClass &module = *f.environment.modules()->GetModuleProperty(f.moduleNo);
    for (auto _ : state) {
        core::DataSet head, lines;
        server::GetModuleData(head, {.kind = sql::ModuleRequestKind::SqlData, .moduleNo = f.moduleNo, .tableNo = 1,
                                     .condition = QStringLiteral("a.OrderNo='") + f.orderNo + QLatin1Char('\'')});
        server::GetModuleData(lines, {.kind = sql::ModuleRequestKind::SqlData, .moduleNo = f.moduleNo, .tableNo = 2,
                                      .condition = QStringLiteral("b.") + module.DetailTableRefKeyField + QLatin1Char('=') + f.orderNo});
        benchmark::DoNotOptimize(lines.recordCount());
    }
}

void BM_RecomputeAfterHeadDiscount(benchmark::State &state)
{
    Fixture &f = fixture();
    f.form->OpenOrderNo(f.orderNo);
    f.form->btnEditClick();
    for (auto _ : state)
        f.form->entryLine->lines().HeadCustomerChanged();
    f.form->btnCancelClick();
}

void BM_LoopSettingAmounts(benchmark::State &state)
{
    Fixture &f = fixture();
    f.form->OpenOrderNo(f.orderNo);
    core::DataSet &lines = f.form->dtsDetail;
    core::Field &quantity = lines.fieldByName(QStringLiteral("Quantity"));
    core::Field &price = lines.fieldByName(QStringLiteral("Price"));
    core::Field &discount = lines.fieldByName(QStringLiteral("DiscountRate"));
    core::Field &amount = lines.fieldByName(QStringLiteral("Amount"));
    for (auto _ : state) {
        for (lines.first(); !lines.eof(); lines.next()) {
            lines.edit();
            discount.setValue(core::Value(core::Currency::fromInteger(100)));
            amount.setValue(core::Value(core::Currency::fromDouble(quantity.asFloat() * price.asFloat()).roundedToCents()));
            lines.post();
        }
    }
    lines.cancelUpdates();
}

// Every line's quantity changes, so both runs send a 500-row delta.
void changeEveryLine(core::DataSet &lines, int round)
{
    core::Field &quantity = lines.fieldByName(QStringLiteral("Quantity"));
    for (lines.first(); !lines.eof(); lines.next()) {
        lines.edit();
        quantity.setValue(core::Value(double(round % 5 + 1)));
        lines.post();
    }
}

void BM_SaveDocument(benchmark::State &state)
{
    Fixture &f = fixture();
    f.form->OpenOrderNo(f.orderNo);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.form->btnEditClick();
        changeEveryLine(f.form->dtsDetail, ++round);
        state.ResumeTiming();
        f.form->btnSaveClick();
    }
}

void BM_BuildAndSendDelta(benchmark::State &state)
{
    Fixture &f = fixture();
    f.form->OpenOrderNo(f.orderNo);
    core::DataSet &lines = f.form->dtsDetail;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changeEveryLine(lines, ++round);
        state.ResumeTiming();
        server::ServerApplyUpdates(lines, f.moduleNo, 2);
        lines.mergeChangeLog();
    }
}

BENCHMARK(BM_FetchPackets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoopSettingAmounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecomputeAfterHeadDiscount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndSendDelta)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("open a 500-line document", "BM_OpenDocument", "BM_FetchPackets");
    reporter.printRatio("amounts after a head discount change", "BM_RecomputeAfterHeadDiscount", "BM_LoopSettingAmounts");
    reporter.printRatio("save a 500-line document", "BM_SaveDocument", "BM_BuildAndSendDelta");
    std::fflush(stdout);
    theFixture.reset();
    benchmark::Shutdown();
    return 0;
}

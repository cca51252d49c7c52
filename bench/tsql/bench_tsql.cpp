// The cost of going through the T-SQL parser, measured against SQLite compiling the resulting text in
// the same run (sqlite3_prepare_v2 on the same statement): parsing and writing a large report statement,
// and composing one client request (condition, group-by) over a cached parsed statement. Ratios at the end.

#include "Fixture.h"

#include "appserver/tsql/Guard.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using tsqltest::fixtureOptions;

// One in-memory database, opened on first use and kept for the whole run. The fixture tables are
// created in it because sqlite3_prepare_v2 needs the tables and columns that a statement names.
sqlite3* database() {
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    sqlite3_open(":memory:", &d);
    for (const QString& sql : tsqltest::fixtureSql(tsql::Dialect::SQLite)) sqlite3_exec(d, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// Gives the text of the statement shape with this name, or an empty string if no shape matches.
QString shape(const char* name) {
  for (const tsqltest::Shape& s : tsqltest::statementShapes()) {
    if (QString(name) == s.name) return s.text;
  }
  return QString();
}

// Looked up once, so the time spent finding the shape is left out of every measurement.
const QString& reportText() {
  static const QString text = shape("warehouse profit");
  return text;
}

// A client request that uses a date range, an in-list, IsNull, and a like with a national literal,
// then groups by two columns and sums two fields.
tsql::ModuleRequest request() {
  tsql::ModuleRequest r;
  r.condition = " and a.OrderDate>='2024-01-01 00:00:00' and a.OrderDate<='2024-12-31 23:59:59' and b.GoodsNo in (1, 2, 3)"
                " and IsNull(b.QuantityFinishFlag,0)=0 and a.Remark like N'%急%'";
  r.groupBy = "WarehouseNo,GoodsNo";
  r.sumFields = {"Quantity", "Amount"};
  return r;
}

const QString kModuleStatement =
    "select a.OrderNo, a.OrderDate, a.WarehouseNo, b.GoodsNo, b.Quantity, b.Amount from PurchaseOrder a"
    " left join PurchaseOrderDetail b on a.OrderNo=b.OrderNo where a.AuditFlag=1";

// Each iteration compiles and finalizes the same text, so only SQLite's compiling is timed. A
// failed prepare leaves stmt null, and finalizing a null statement does nothing.
void prepare(benchmark::State& state, const QByteArray& sql) {
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(database(), sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) state.SkipWithError("prepare failed");
    sqlite3_finalize(stmt);
  }
}

// The text is parsed and written once outside the loop, so this baseline times only SQLite's
// prepare of the parser's output.
void BM_SqlitePrepareReport(benchmark::State& state) {
  tsql::ParsedQuery parsed = tsql::parseStatement(reportText());
  prepare(state, tsql::writeQuery(*parsed.query, fixtureOptions(tsql::Dialect::SQLite)).text.toUtf8());
}

// Parse and write both run inside the loop. DoNotOptimize keeps the written text from being
// dropped as unused.
void BM_ParseAndWriteReport(benchmark::State& state) {
  for (auto _ : state) {
    tsql::ParsedQuery parsed = tsql::parseStatement(reportText());
    benchmark::DoNotOptimize(tsql::writeQuery(*parsed.query, fixtureOptions(tsql::Dialect::SQLite)).text);
  }
}

// This is set up the same way as BM_ComposeRequest: the parse and the column lookup stay outside
// the timed loop. The ratio therefore compares composing one request with SQLite compiling its
// result.
void BM_SqlitePrepareRequest(benchmark::State& state) {
  tsql::ParsedQuery parsed = tsql::parseStatement(kModuleStatement);
  tsql::StatementColumns columns = tsql::statementColumns(*parsed.query, tsqltest::fixtureTableColumns);
  prepare(state, tsql::composeModuleQuery(*parsed.query, request(), columns, fixtureOptions(tsql::Dialect::SQLite)).text.toUtf8());
}

void BM_ComposeRequest(benchmark::State& state) {
  tsql::ParsedQuery parsed = tsql::parseStatement(kModuleStatement);
  tsql::StatementColumns columns = tsql::statementColumns(*parsed.query, tsqltest::fixtureTableColumns);
  tsql::ModuleRequest r = request();
  tsql::WriteOptions options = fixtureOptions(tsql::Dialect::SQLite);
  for (auto _ : state) benchmark::DoNotOptimize(tsql::composeModuleQuery(*parsed.query, r, columns, options).text);
}

BENCHMARK(BM_SqlitePrepareReport);
BENCHMARK(BM_ParseAndWriteReport);
BENCHMARK(BM_SqlitePrepareRequest);
BENCHMARK(BM_ComposeRequest);

// Keeps the adjusted real time of each run under its full benchmark name. A later run with the
// same name overwrites an earlier one.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void printRatios() const {
    auto ratio = [this](const char* what, const char* baseline) {
      auto a = times_.find(what);
      auto b = times_.find(baseline);
      // A pair is printed only when both benchmarks ran and the baseline time is above zero. The
      // quotient is measured over baseline, so 2.00 means the T-SQL path took twice as long.
      if (a != times_.end() && b != times_.end() && b->second > 0) std::printf("%s / %s = %.2f\n", what, baseline, a->second / b->second);
    };
    ratio("BM_ParseAndWriteReport", "BM_SqlitePrepareReport");
    ratio("BM_ComposeRequest", "BM_SqlitePrepareRequest");
  }

private:
  std::map<std::string, double> times_;
};

}  // namespace

// The reporter is passed in so that the ratios can be printed after all benchmarks have finished.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatios();
  benchmark::Shutdown();
  return 0;
}

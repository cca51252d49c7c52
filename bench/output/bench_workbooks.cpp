// Workbook throughput on a 100 000-row grid of 20 columns: the grid export against libxlsxwriter writing the same
// cells directly, and reading the exported sheet back against a bare pass (unzip, parse, visit every cell's value)
// over the same package. The ratios are printed at the end.
#include "support/RatioReporter.h"

#include "output/GridExport.h"
#include "output/SheetReader.h"
#include "output/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <random>
#include <xlsxwriter.h>

namespace {

// The grid holds 100 000 × 20 = 2 000 000 data cells, and a caption row comes on top of them.
constexpr int Rows = 100000;
constexpr int Columns = 20;

// The grid is built once on the first call and then shared by every benchmark. Because the
// generator seed is fixed, each run gets the same cells.
const output::GridData &grid()
{
    static output::GridData *data = [] {
        auto *g = new output::GridData;
        g->sheetTitle = QStringLiteral("商品");
        using F = output::ColumnFormat;
        // Per-column formats: 6 Text, 4 Integer, 4 Money, 3 Number, 2 Date and 1 DateTime column.
        const F formats[Columns] = {F::Text,   F::Text,   F::Integer, F::Money,   F::Money, F::Number, F::Date,
                                    F::DateTime, F::Text, F::Integer, F::Money,   F::Number, F::Text,  F::Text,
                                    F::Integer, F::Money, F::Date,    F::Number,  F::Text,  F::Integer};
        for (int c = 0; c < Columns; ++c)
            g->columns.append({QStringLiteral("列%1").arg(c + 1), formats[c], 80});
        // The value lambda captures this shared pointer by value, which keeps the row storage
        // alive as long as the grid.
        auto rows = std::make_shared<std::vector<std::vector<core::Value>>>(Rows);
        std::mt19937 rng(605);
        const QString names[] = {QStringLiteral("青花瓷茶杯"), QStringLiteral("紫砂壶"), QStringLiteral("Tea towel"),
                                 QStringLiteral("竹制茶盘")};
        for (int r = 0; r < Rows; ++r) {
            auto &row = (*rows)[size_t(r)];
            for (int c = 0; c < Columns; ++c) {
                switch (formats[c]) {
                // Text cells are one of four names followed by the row index mod 1000. For
                // example, row 1234 ends in "234".
                case F::Text: row.emplace_back(names[rng() % 4] + QString::number(r % 1000)); break;
                case F::Integer: row.emplace_back(qint64(rng() % 100000)); break;
                // Money values are whole cents from 0.00 to 9999.99. Number values are multiples
                // of 1/8 below 125.
                case F::Money: row.emplace_back(double(rng() % 1000000) / 100.0); break;
                case F::Number: row.emplace_back(double(rng() % 1000) / 8.0); break;
                // Date values fall within 365 days from 2024-01-01. The default branch serves the
                // DateTime column, at a random hour and minute 30.
                case F::Date: row.emplace_back(QDate(2024, 1, 1).addDays(rng() % 365)); break;
                default: row.emplace_back(QDateTime(QDate(2024, 1, 1).addDays(rng() % 365), QTime(rng() % 24, 30))); break;
                }
            }
        }
        g->rowCount = Rows;
        g->value = [rows](int r, int c) { return (*rows)[size_t(r)][size_t(c)]; };
        return g;
    }();
    return *data;
}

QString benchFile(const char *name) { return QDir::temp().filePath(QString::fromLatin1(name)); }

// Calling grid() first keeps its construction out of the timed loop. A non-empty return means the
// export failed.
void BM_ExportGrid(benchmark::State &state)
{
    grid();
    for (auto _ : state)
        if (!output::WriteGridToXlsx(grid(), benchFile("yc_bench_export.xlsx")).isEmpty())
            state.SkipWithError("export failed");
}

// The same cells written straight through libxlsxwriter, texts converted the same way.
void BM_LibxlsxwriterBaseline(benchmark::State &state)
{
    const output::GridData &g = grid();
    const QByteArray path = QFile::encodeName(benchFile("yc_bench_baseline.xlsx"));
    for (auto _ : state) {
        lxw_workbook_options options{};
        // In constant-memory mode libxlsxwriter flushes each row as it goes, so cells must be
        // written row by row in ascending order. The loops keep that order: the captions come
        // first in row 0, then data rows 1 to 100 000.
        options.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(path.constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *money = workbook_add_format(wb);
        // The default branch below writes the Integer, Money and Number columns alike with this
        // "0.00" format.
        format_set_num_format(money, "0.00");
        lxw_format *date = workbook_add_format(wb);
        // Date and DateTime cells share this date-only format. Their seconds are written as 0.
        format_set_num_format(date, "yyyy-mm-dd");
        for (int c = 0; c < Columns; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), g.columns[c].caption.toUtf8().constData(), nullptr);
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Columns; ++c) {
                const core::Value v = g.value(r, c);
                switch (g.columns[c].format) {
                case output::ColumnFormat::Text:
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                    break;
                case output::ColumnFormat::Date:
                case output::ColumnFormat::DateTime: {
                    const QDateTime dt = v.toDateTime();
                    lxw_datetime x{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(),
                                   dt.time().minute(), 0};
                    worksheet_write_datetime(ws, lxw_row_t(r + 1), lxw_col_t(c), &x, date);
                    break;
                }
                default: worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.toDouble(), money); break;
                }
            }
        }
        // Closing the workbook writes the file. Each iteration rewrites the same path.
        workbook_close(wb);
    }
}

// Both read benchmarks share this single export, done once per process. Its result is not checked
// here, so a failed export shows up as BM_ReadSheet's row-count error.
void ensureExported()
{
    static const bool done = output::WriteGridToXlsx(grid(), benchFile("yc_bench_read.xlsx")).isEmpty();
    (void)done;
}

void BM_ReadSheet(benchmark::State &state)
{
    ensureExported();
    for (auto _ : state) {
        const output::SheetReadResult read = output::ReadWorkbookSheet(benchFile("yc_bench_read.xlsx"));
        // The expected count is Rows + 1 because the caption row is read back as well.
        if (read.table.rows.size() != Rows + 1)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read.table.rows.data());
    }
}

// Unzips the sheet and shared strings, parses both and reads every cell's value text into a table of texts.
void BM_BareXmlBaseline(benchmark::State &state)
{
    ensureExported();
    // The package is loaded into memory once, so the timed loop covers only unzipping, parsing and
    // visiting the cells.
    QFile file(benchFile("yc_bench_read.xlsx"));
    file.open(QIODevice::ReadOnly);
    const QByteArray package = file.readAll();
    for (auto _ : state) {
        output::Internal::ZipReader zip;
        zip.open(package);
        QByteArray sheet, strings;
        QString error;
        zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), sheet, error);
        zip.read(QStringLiteral("xl/sharedStrings.xml"), strings, error);
        pugi::xml_document sst, doc;
        // load_buffer_inplace parses inside the byte arrays' own memory and modifies it. sheet and
        // strings are declared before the documents, so they outlive them.
        sst.load_buffer_inplace(strings.data(), size_t(strings.size()));
        doc.load_buffer_inplace(sheet.data(), size_t(sheet.size()));
        QStringList shared;
        for (pugi::xml_node si : sst.child("sst").children("si"))
            shared.append(QString::fromUtf8(si.child_value("t")));
        QList<QStringList> rows;
        // Only the raw "v" text is collected. Shared-string cells keep their index and are not
        // looked up in the shared list.
        for (pugi::xml_node row : doc.child("worksheet").child("sheetData").children("row")) {
            QStringList cells;
            for (pugi::xml_node c : row.children("c"))
                cells.append(QString::fromUtf8(c.child_value("v")));
            rows.append(cells);
        }
        benchmark::DoNotOptimize(rows.data());
        benchmark::DoNotOptimize(shared.data());
    }
}

// Each benchmark runs a fixed number of iterations: 2 for the exports, 3 for the reads.
BENCHMARK(BM_ExportGrid)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LibxlsxwriterBaseline)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ReadSheet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareXmlBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// RatioReporter collects the results of every run. The ratios are printed after all benchmarks
// finish, and then the temporary workbooks are removed.
int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchsupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("export grid vs libxlsxwriter", "BM_ExportGrid", "BM_LibxlsxwriterBaseline");
    reporter.printRatio("read sheet vs bare XML pass", "BM_ReadSheet", "BM_BareXmlBaseline");
    for (const char *name : {"yc_bench_export.xlsx", "yc_bench_baseline.xlsx", "yc_bench_read.xlsx"})
        QFile::remove(benchFile(name));
    benchmark::Shutdown();
    return 0;
}

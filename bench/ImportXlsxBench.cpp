// The import of a 100,000-row workbook as an Import press does it: the workbook read once, the
// measuring pass, and every row written as a marker through the set writer, up to the swap.
// Also the reading of a 65,536-row .xls workbook, through the converter.
#include "ImportBench.h"
#include "Usage.h"
#include "import/SetWriter.h"
#include "import/SpreadsheetImport.h"
#include "import/SpreadsheetReader.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <string>

namespace {

constexpr int kRows = 100000;

// Cable numbers, terminals and a copies column, saved with shared strings as spreadsheet
// programs save them.
QString makeWorkbook(const QTemporaryDir &dir, int rows = kRows)
{
    const QString path = dir.filePath(QStringLiteral("rows%1.xlsx").arg(rows));
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Cables");
    for (int i = 0; i < rows; ++i) {
        const auto row = lxw_row_t(i);
        worksheet_write_string(ws, row, 0, ("CBL-" + std::to_string(1000 + i)).c_str(), nullptr);
        worksheet_write_string(ws, row, 1, ("TB" + std::to_string(i % 97) + "-" + std::to_string(i % 24)).c_str(), nullptr);
        worksheet_write_number(ws, row, 2, 1 + i % 3, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
    return path;
}

void ImportWorkbook100000(benchmark::State &state)
{
    QTemporaryDir dir;
    import::SpreadsheetHandOver h;
    h.path = makeWorkbook(dir);
    h.copies = QStringLiteral("C");
    h.exclude = QStringLiteral("0");
    h.lineSlots = {QStringLiteral("A"), QStringLiteral("B"), QString(), QString(), QString()};
    h.lines = QStringLiteral("2");
    h.consecutive = QStringLiteral("0");
    h.sheets = {QStringLiteral("Cables")};
    const importbench::Measuring m;
    const common::SetHeader header = importbench::setHeader(2);
    qint64 markers = 0;
    for (auto _ : state) {
        auto reader = import::SpreadsheetReader::open(h.path);
        const auto sheets = import::chosenSheets(*reader, h);
        const import::LineFit fit = m.fit(import::measureCells(sheets, h, m.width).widest);
        import::SetWriter writer(dir.filePath("bench.I00"), dir.filePath("bench.M00"), header, false);
        import::ExcelImport(sheets, h, fit, writer, [](qint64) { return true; });
        writer.commit();
        markers = writer.markerCount();
    }
    if (markers != kRows)
        state.SkipWithError("not every row became a marker");
    state.counters["markers"] = double(markers);
}

void ReadWorkbook100000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeWorkbook(dir);
    for (auto _ : state) {
        auto reader = import::SpreadsheetReader::open(path);
        benchmark::DoNotOptimize(reader->sheet(QStringLiteral("Cables"))->usedRows());
    }
}

// The most rows an .xls worksheet holds. The .xls is made by a detached converter, which is
// never this process's child, so the children's peak memory is that of the reading alone; a
// child's peak also counts this process's size when it was started, so run this benchmark
// alone (--benchmark_filter=xls) for the converter's own figure.
void ReadXls65536(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString xlsx = makeWorkbook(dir, 65536);
    const QString xls = dir.filePath(QStringLiteral("rows.xls"));
    if (!QProcess::startDetached(QStringLiteral("ssconvert"),
                                 {QStringLiteral("--export-type=Gnumeric_Excel:excel_biff8"), xlsx, xls})) {
        state.SkipWithError("ssconvert cannot be started");
        return;
    }
    // It writes under another name and renames when done.
    for (int waited = 0; !QFile::exists(xls); waited += 100) {
        if (waited > 120000) {
            state.SkipWithError("ssconvert wrote no .xls");
            return;
        }
        QThread::msleep(100);
    }
    const long selfBefore = bench::peakKb(RUSAGE_SELF);
    const double cpuBefore = bench::cpuSeconds(RUSAGE_CHILDREN);
    int rows = 0;
    for (auto _ : state) {
        auto reader = import::SpreadsheetReader::open(xls);
        rows = reader->sheet(QStringLiteral("Cables"))->usedRows();
    }
    if (rows != 65536)
        state.SkipWithError("not every row was read");
    state.counters["converter CPU s"] = (bench::cpuSeconds(RUSAGE_CHILDREN) - cpuBefore) / double(state.iterations());
    state.counters["converter peak MB"] = double(bench::peakKb(RUSAGE_CHILDREN)) / 1024;
    state.counters["program peak MB"] = double(bench::peakKb(RUSAGE_SELF)) / 1024;
    state.counters["program growth MB"] = double(bench::peakKb(RUSAGE_SELF) - selfBefore) / 1024;
}

} // namespace

BENCHMARK(ImportWorkbook100000)
    ->Name("bench_import_xlsx: 100,000 rows x 3 columns into a set (2 lines and copies, product 68, point 10, Arial)")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ReadWorkbook100000)->Name("read the 100,000-row workbook")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadXls65536)
    ->Name("read a 65,536-row .xls workbook (3 columns) through ssconvert")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int main(int argc, char **argv) { return importbench::runBenchmarks(argc, argv); }

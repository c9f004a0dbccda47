// The import of a 100,000-row workbook as an Import press does it: the workbook read once,
// the measuring pass, and every row turned into a marker.
#include "import/SpreadsheetImport.h"
#include "import/SpreadsheetReader.h"
#include "platform/TextMeasure.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <string>

namespace {

constexpr int kRows = 100000;

// Cable numbers, terminals and a copies column, saved with shared strings as spreadsheet
// programs save them.
QString makeWorkbook(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("rows.xlsx");
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Cables");
    for (int i = 0; i < kRows; ++i) {
        const auto row = lxw_row_t(i);
        worksheet_write_string(ws, row, 0, ("CBL-" + std::to_string(1000 + i)).c_str(), nullptr);
        worksheet_write_string(ws, row, 1, ("TB" + std::to_string(i % 97) + "-" + std::to_string(i % 24)).c_str(), nullptr);
        worksheet_write_number(ws, row, 2, 1 + i % 3, nullptr);
    }
    if (workbook_close(wb) != LXW_NO_ERROR)
        std::abort();
    return path;
}

import::SpreadsheetHandOver handOver(const QString &path)
{
    import::SpreadsheetHandOver h;
    h.copies = QStringLiteral("C");
    h.exclude = QStringLiteral("0");
    h.lineSlots = {QStringLiteral("A"), QStringLiteral("B"), QString(), QString(), QString()};
    h.lines = QStringLiteral("2");
    h.consecutive = QStringLiteral("0");
    h.sheets = {QStringLiteral("Cables")};
    h.path = path;
    return h;
}

void ImportWorkbook100000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeWorkbook(dir);
    const import::SpreadsheetHandOver h = handOver(path);
    const platform::PrinterTextMeasure measure(QStringLiteral(PELK_PROGRAM_DIR), {QStringLiteral("Arial"), 10, false, 0});
    const import::TextWidth width = [&measure](const QString &t) { return measure.widthTwips(t); };
    qint64 markers = 0;
    for (auto _ : state) {
        markers = 0;
        // An Import press reads the workbook once for its measuring pass and its markers.
        auto reader = import::SpreadsheetReader::open(path);
        const auto sheets = import::chosenSheets(*reader, h);
        const import::Measurement m = import::measureCells(sheets, h, width);
        benchmark::DoNotOptimize(m.widest);
        import::forEachMarker(sheets, h, 2, [&](const import::SheetMarker &marker) { markers += marker.copies > 0; });
    }
    if (markers != kRows)
        state.SkipWithError("not every row became a marker");
    state.counters["rows"] = double(markers);
}

void ReadWorkbook100000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = makeWorkbook(dir);
    for (auto _ : state) {
        auto reader = import::SpreadsheetReader::open(path);
        const import::Worksheet *sheet = reader->sheet(QStringLiteral("Cables"));
        benchmark::DoNotOptimize(sheet->usedRows());
    }
}

} // namespace

BENCHMARK(ImportWorkbook100000)->Name("bench_import_xlsx: 100,000 rows x 3 columns into markers")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadWorkbook100000)->Name("read a 100,000-row workbook")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts for the measuring pass
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

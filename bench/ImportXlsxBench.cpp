// The import of a 100,000-row workbook as an Import press does it: the workbook read once, the
// measuring pass, and every row written as a marker through the set writer, up to the swap.
#include "common/SetRecords.h"
#include "import/SetWriter.h"
#include "import/SpreadsheetImport.h"
#include "import/SpreadsheetReader.h"
#include "import/TextLayouts.h"
#include "platform/TextMeasure.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <string>

namespace {

constexpr int kRows = 100000;
constexpr int kProduct68Width = 2150;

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
    const platform::PrinterTextMeasure measure(QStringLiteral(PELK_PROGRAM_DIR), {QStringLiteral("Arial"), 10, false, 0});
    const import::WidthFn width = [&measure](const QString &t) { return measure.widthTwips(t); };
    common::SetHeader header;
    header.SetNme = QStringLiteral("bench");
    header.SetProd = 68;
    header.SetPoint = 10;
    header.SetJust = QStringLiteral("2");
    header.SetLines = 2;
    header.SetFont = QStringLiteral("Arial");
    header.SetStamp = common::kCurrentSetStamp;
    import::LineFit fit;
    fit.width = width;
    fit.labelWidth = kProduct68Width;
    qint64 markers = 0;
    for (auto _ : state) {
        auto reader = import::SpreadsheetReader::open(h.path);
        const auto sheets = import::chosenSheets(*reader, h);
        fit.allFit = import::measureCells(sheets, h, width).widest <= kProduct68Width;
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

} // namespace

BENCHMARK(ImportWorkbook100000)
    ->Name("bench_import_xlsx: 100,000 rows x 3 columns into a set (2 lines and copies, product 68, point 10, Arial)")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(ReadWorkbook100000)->Name("read the 100,000-row workbook")->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts for the measuring pass
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The import of a delimited text file as the run does it: the measuring pass, then the reader
// writing the set through the set writer, up to the swap.
#include "ImportBench.h"
#include "import/LineReader.h"
#include "import/SetWriter.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 100000;

// Each row holds a cable number, a terminal, a quoted panel and a copies value from 1 to 3, and
// ends in CRLF. For i=100 the row is CBL-1100,TB3-4,"Panel 4",2.
QByteArray delimitedFile()
{
    QByteArray out;
    // About 40 bytes a row, reserved up front so the appends don't keep growing the buffer.
    out.reserve(kRows * 40);
    for (int i = 0; i < kRows; ++i)
        out += "CBL-" + QByteArray::number(1000 + i) + ",TB" + QByteArray::number(i % 97) + "-" +
               QByteArray::number(i % 24) + ",\"Panel " + QByteArray::number(i % 12) + "\"," +
               QByteArray::number(1 + i % 3) + "\r\n";
    return out;
}

void ImportDelimited100000(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("rows.csv");
    {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(delimitedFile());
    }
    const importbench::Measuring m;
    import::TextLayout layout;
    layout.type = import::kDelimited;
    layout.lines = 3;
    layout.linesMode = true;
    layout.copiesField = true;
    const common::SetHeader h = importbench::setHeader(3);
    qint64 markers = 0;
    // Each iteration reads the file twice: once to find the widest text for the fit, then again to
    // write the markers with that fit.
    for (auto _ : state) {
        import::LineReader measureReader(file);
        const import::LineFit fit = m.fit(import::measureText(layout, measureReader, m.width));
        import::SetWriter writer(dir.filePath("bench.I00"), dir.filePath("bench.M00"), h, false);
        import::LineReader reader(file);
        import::readText(layout, reader, writer, fit, {});
        writer.commit();
        markers = writer.markerCount();
    }
    // Only the last iteration's count is kept and reported.
    state.counters["markers"] = static_cast<double>(markers);
}

} // namespace

BENCHMARK(ImportDelimited100000)
    ->Name("import 100,000 delimited rows (3 fields and copies, Lines mode, product 68, point 10, Arial)")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// runBenchmarks sets the offscreen platform and creates the QGuiApplication that measuring needs
// before any benchmark runs.
int main(int argc, char **argv) { return importbench::runBenchmarks(argc, argv); }

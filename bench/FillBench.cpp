// The global fill of a 100,000-marker set of one line to four lines beside reading the set and
// writing the bytes of the filled set through plain buffered I/O.
#include "BenchSets.h"

#include "common/Database.h"
#include "common/MessageTable.h"
#include "common/SetRecords.h"
#include "setops/GlobalOps.h"
#include "sets/SetFiles.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMarkers = 100000;
constexpr int kNewLines = 4;

// A set of its own: the fill makes it four lines a marker, so each run starts from the bytes
// as generated.
bench::GeneratedSet &theSet()
{
    static bench::GeneratedSet s(kMarkers, 1);
    return s;
}

// The fill ends with its completion box; any other box means the run went wrong.
class FillUi : public bench::BenchUi {
public:
    QString done;
    using UiServices::messageBox;
    int messageBox(const common::MessageBoxSpec &request) override
    {
        if (!done.isEmpty() && request.text == done)
            return common::vbOK;
        return BenchUi::messageBox(request);
    }
};

void Fill_pelk(benchmark::State &state)
{
    FillUi ui;
    common::AppState st(ui);
    st.AppDir = QStringLiteral(PELK_PROGRAM_DIR "/");
    common::OpenLanguageFile(st, QStringLiteral("eng"));
    ui.done = common::LangMsg(st, 373);
    common::db::Database db;
    db.Open(st.AppDir + QLatin1String(common::db::Database::FileName));
    auto rsProd = db.OpenRecordset(QStringLiteral("tblProd"));
    auto rsStyle = db.OpenRecordset(QStringLiteral("tblStyle"));
    // The set's own paths, as the Global window hands them; label entry's open set stays empty.
    const sets::SetPaths files{theSet().idxPath(), theSet().mrkPath()};
    for (auto _ : state) {
        state.PauseTiming();
        theSet().restoreWhole();
        const sets::SetAsSeen seen = sets::seeSet(files);
        const common::SetHeader h = sets::readSetHeader(files.IdxPath);
        state.ResumeTiming();
        const bool done = setops::ExpandFill(st, seen, *rsProd, *rsStyle, h);
        state.PauseTiming();
        if (!done || sets::readSetHeader(files.IdxPath).SetLines != kNewLines)
            state.SkipWithError("the fill failed or gave another line count");
        state.ResumeTiming();
    }
}

// Reads both files and writes the index and every line kNewLines times.
void fillThrough(const bench::GeneratedSet &s, bool sync)
{
    std::vector<char> buf(1 << 16);
    auto copy = [&](const QString &from, const QString &to, int times) {
        std::FILE *in = std::fopen(QFile::encodeName(from).constData(), "rb");
        std::FILE *out = std::fopen(QFile::encodeName(to).constData(), "wb");
        if (!in || !out)
            std::abort();
        std::vector<char> rec(common::kMarkerLineLength);
        if (times == 1) {
            size_t n;
            while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
                std::fwrite(buf.data(), 1, n, out);
        } else {
            while (std::fread(rec.data(), 1, rec.size(), in) == rec.size())
                for (int t = 0; t < times; ++t)
                    std::fwrite(rec.data(), 1, rec.size(), out);
        }
        std::fflush(out);
        if (sync)
            ::fsync(fileno(out));
        std::fclose(in);
        std::fclose(out);
    };
    copy(s.idxPath(), s.idxPath() + ".copy", 1);
    copy(s.mrkPath(), s.mrkPath() + ".copy", kNewLines);
}

void Fill_plain(benchmark::State &state, bool sync)
{
    const bench::GeneratedSet &s = theSet();
    s.restoreWhole();
    for (auto _ : state)
        fillThrough(s, sync);
    QFile::remove(s.idxPath() + ".copy");
    QFile::remove(s.mrkPath() + ".copy");
}

} // namespace

BENCHMARK(Fill_pelk)->Name("fill 100,000 markers to 4 lines/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fill_plain, plain, false)->Name("fill 100,000 markers to 4 lines/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Fill_plain, synced, true)
    ->Name("fill 100,000 markers to 4 lines/plain+sync")
    ->Unit(benchmark::kMillisecond);

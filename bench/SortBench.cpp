// The set sort on a 100,000-marker set of 3 lines beside reading and writing the same bytes
// through plain buffered I/O.
#include "BenchSets.h"

#include "common/MessageTable.h"
#include "setops/SortSet.h"

#include <QFile>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMarkers = 100000;
constexpr int kLines = 3;

// A set of its own: a sort leaves it in another order, so each run starts from the bytes as
// generated.
bench::GeneratedSet &theSet()
{
    static bench::GeneratedSet s(kMarkers, kLines);
    return s;
}

void SortSet_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    st.AppDir = QStringLiteral(PELK_PROGRAM_DIR "/");
    common::OpenLanguageFile(st, QStringLiteral("eng"));
    for (auto _ : state) {
        state.PauseTiming();
        theSet().restoreWhole();
        // The restored bytes reach the disk before the clock runs: the sort's own syncs must
        // not pay for writing them back.
        ::sync();
        state.ResumeTiming();
        if (!setops::SortMarkerSet(st, theSet().idxPath()))
            state.SkipWithError("the sort failed");
    }
}

void copyThrough(const QString &from, const QString &to, bool sync)
{
    std::FILE *in = std::fopen(QFile::encodeName(from).constData(), "rb");
    std::FILE *out = std::fopen(QFile::encodeName(to).constData(), "wb");
    if (!in || !out)
        std::abort();
    std::vector<char> buf(1 << 16);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        std::fwrite(buf.data(), 1, n, out);
    std::fflush(out);
    if (sync)
        ::fsync(fileno(out));
    std::fclose(in);
    std::fclose(out);
}

void SortSet_plain(benchmark::State &state, bool sync)
{
    const bench::GeneratedSet &s = theSet();
    s.restoreWhole();
    const QString idxCopy = s.idxPath() + ".copy", mrkCopy = s.mrkPath() + ".copy";
    for (auto _ : state) {
        copyThrough(s.idxPath(), idxCopy, sync);
        copyThrough(s.mrkPath(), mrkCopy, sync);
    }
    QFile::remove(idxCopy);
    QFile::remove(mrkCopy);
}

} // namespace

BENCHMARK(SortSet_pelk)->Name("sort 100,000 markers/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortSet_plain, plain, false)->Name("sort 100,000 markers/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortSet_plain, synced, true)->Name("sort 100,000 markers/plain+sync")->Unit(benchmark::kMillisecond);

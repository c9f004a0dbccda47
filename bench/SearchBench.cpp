// The search of the Search dialog through the shared 100,000-marker set, finding nothing, beside
// reading the same two files whole through stdio's buffers.
#include "BenchSets.h"

#include "sets/SetFiles.h"
#include "tools/MarkerSearch.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace {

void SearchNothing_pelk(benchmark::State &state, bool caseSensitive)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    bench::standardSet().openInto(st);
    // Texts as an operator searches for them, in no marker of the set.
    const tools::LineMatcher matcher(QStringLiteral("W100001-2 TB"), caseSensitive);
    const tools::OpenSet set{st.SetIdxFile, st.SetMrkFile, st.LabLines};
    for (auto _ : state) {
        if (tools::findMarker(set, matcher, 1, st.MrkCount))
            state.SkipWithError("found a marker");
    }
    sets::closeSetFiles(st);
}

void ReadBothFiles_plain(benchmark::State &state)
{
    std::vector<char> buf(1 << 16);
    for (auto _ : state) {
        for (const QString &path : {bench::standardSet().idxPath(), bench::standardSet().mrkPath()}) {
            std::FILE *f = bench::openOrDie(path, "rb");
            while (const size_t n = std::fread(buf.data(), 1, buf.size(), f))
                benchmark::DoNotOptimize(n);
            std::fclose(f);
        }
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK_CAPTURE(SearchNothing_pelk, upper, false)
    ->Name("search, nothing found/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBothFiles_plain)->Name("search, nothing found/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SearchNothing_pelk, exact, true)
    ->Name("search, exact, nothing found/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBothFiles_plain)->Name("search, exact, nothing found/plain")->Unit(benchmark::kMillisecond);

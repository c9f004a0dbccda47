// The search of the Search dialog through the shared 100,000-marker set, finding nothing, beside
// reading the same two files whole through stdio's buffers. Then Search/Replace's Global over that
// set rewriting every marker, beside reading both files and writing the marker file back whole.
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

// Each run turns a text of every line into another and the next turns it back: the same writes each time.
void ReplaceEveryMarker_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    bench::standardSet().openInto(st);
    const tools::OpenSet set{st.SetIdxFile, st.SetMrkFile, st.LabLines};
    bool there = true;
    for (auto _ : state) {
        const tools::ReplaceAllOutcome out =
            tools::replaceInAllMarkers(set, there ? QStringLiteral("TB") : QStringLiteral("TQ"),
                                       there ? QStringLiteral("TQ") : QStringLiteral("TB"), st.MrkCount);
        if (out.failure || out.notFit > 0)
            state.SkipWithError("the replacement failed");
        there = !there;
    }
    sets::closeSetFiles(st);
    bench::standardSet().restoreWhole();
}

void ReadBothWriteMarkers_plain(benchmark::State &state)
{
    std::vector<char> buf(1 << 16);
    const QString mrk = bench::standardSet().mrkPath();
    for (auto _ : state) {
        std::FILE *idx = bench::openOrDie(bench::standardSet().idxPath(), "rb");
        while (const size_t n = std::fread(buf.data(), 1, buf.size(), idx))
            benchmark::DoNotOptimize(n);
        std::fclose(idx);
        std::FILE *f = bench::openOrDie(mrk, "r+b");
        for (long at = 0;; at += long(buf.size())) {
            std::fseek(f, at, SEEK_SET);
            const size_t n = std::fread(buf.data(), 1, buf.size(), f);
            if (n == 0)
                break;
            std::fseek(f, at, SEEK_SET);
            std::fwrite(buf.data(), 1, n, f);
        }
        std::fclose(f);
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
BENCHMARK(ReplaceEveryMarker_pelk)->Name("Global replace, 100,000 markers/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadBothWriteMarkers_plain)->Name("Global replace, 100,000 markers/plain")->Unit(benchmark::kMillisecond);

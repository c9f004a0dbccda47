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
struct SortedSet {
    SortedSet() : set(kMarkers, kLines)
    {
        idxBytes = read(set.idxPath());
        mrkBytes = read(set.mrkPath());
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            std::abort();
        return f.readAll();
    }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    void restore() const
    {
        write(set.idxPath(), idxBytes);
        write(set.mrkPath(), mrkBytes);
    }
    bench::GeneratedSet set;
    QByteArray idxBytes, mrkBytes;
};

SortedSet &theSet()
{
    static SortedSet s;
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
        theSet().restore();
        state.ResumeTiming();
        if (!setops::SortMarkerSet(st, theSet().set.idxPath()))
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
    const SortedSet &s = theSet();
    s.restore();
    const QString idxCopy = s.set.idxPath() + ".copy", mrkCopy = s.set.mrkPath() + ".copy";
    for (auto _ : state) {
        copyThrough(s.set.idxPath(), idxCopy, sync);
        copyThrough(s.set.mrkPath(), mrkCopy, sync);
    }
    QFile::remove(idxCopy);
    QFile::remove(mrkCopy);
}

} // namespace

BENCHMARK(SortSet_pelk)->Name("sort 100,000 markers/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortSet_plain, plain, false)->Name("sort 100,000 markers/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SortSet_plain, synced, true)->Name("sort 100,000 markers/plain+sync")->Unit(benchmark::kMillisecond);

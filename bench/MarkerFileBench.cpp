// Which marker file a set takes, asked as batch printing asks it (twice for each of 200 sets) in
// a data folder of 20,000 files, beside one plain listing of that folder: the "plain" row.
#include "sets/MarkerFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <dirent.h>

namespace {

constexpr int kFolderSets = 10000; // an index and a marker file each
constexpr int kAskedSets = 200;

struct BigFolder {
    QTemporaryDir dir;
    QStringList asked;
    BigFolder()
    {
        for (int k = 0; k < kFolderSets; ++k) {
            const QString base = dir.filePath(QStringLiteral("W%1").arg(k, 5, 10, QLatin1Char('0')));
            for (const QString &path : {base + QStringLiteral(".i00"), base + QStringLiteral(".m00")})
                if (!QFile(path).open(QIODevice::WriteOnly))
                    std::abort();
            if (k % (kFolderSets / kAskedSets) == 0)
                asked.append(base + QStringLiteral(".i00"));
        }
    }
};

BigFolder &bigFolder()
{
    static BigFolder f;
    return f;
}

void MarkerFileOf_pelk(benchmark::State &state)
{
    const BigFolder &f = bigFolder();
    for (auto _ : state)
        for (int pass = 0; pass < 2; ++pass)
            for (const QString &idx : f.asked)
                if (!sets::markerFileOf(idx).found())
                    state.SkipWithError("a marker file was not found");
}

void ListFolder_plain(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(bigFolder().dir.path());
    for (auto _ : state) {
        DIR *d = ::opendir(folder.constData());
        int n = 0;
        while (const dirent *e = ::readdir(d))
            n += e->d_name[0] != '.';
        ::closedir(d);
        benchmark::DoNotOptimize(n);
    }
}

} // namespace

BENCHMARK(MarkerFileOf_pelk)
    ->Name("marker file, 400 asks in 20,000 files/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListFolder_plain)
    ->Name("marker file, 400 asks in 20,000 files/plain")
    ->Unit(benchmark::kMillisecond);

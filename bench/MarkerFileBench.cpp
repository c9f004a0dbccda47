// Which marker file a set takes, asked as batch printing asks it (twice for each of 200 sets) in
// a data folder of 20,000 files, beside one plain listing of that folder: the "plain" row. Asked
// of sets that have the marker file of their own spelling, and of sets whose marker file is
// spelled in another case of the name, which the folder's listing finds.
// Then a new set made in that folder as the Set Entry screen makes it: its name looked up when
// the name box is left, then the set locked, checked again and made at Accept; beside three
// plain listings of the folder, what making a set cost before its checks under the lock.
// Then a set renamed in that folder as the Rename/Copy window places it (the question's lookup,
// which finishes a change of the target cut short, then the set placed under the locks), beside seven
// plain listings: what a rename listed before its check under the lock.
// Then Delete Folder's pass over what changes cut short left (finishSwapsInFolder) in a folder of
// 2,000 sets, with one temporary left and without it, and in a folder of 20,000 sets with 1,000 left,
// each beside one plain listing of the folder.
#include "BenchSets.h"

#include "common/AppState.h"
#include "setmgmt/SetMgmtFiles.h"
#include "sets/MarkerFile.h"
#include "sets/SetEntryLogic.h"
#include "sets/SetFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <dirent.h>

namespace {

constexpr int kFolderSets = 10000; // an index and a marker file each
constexpr int kAskedSets = 200;

struct BigFolder {
    QTemporaryDir dir;
    QStringList asked, askedOtherCase;
    BigFolder()
    {
        constexpr int every = kFolderSets / kAskedSets;
        for (int k = 0; k < kFolderSets; ++k) {
            const QString number = QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0'));
            const QString index = dir.filePath(QStringLiteral("W") + number + QStringLiteral(".i00"));
            const QString marker = dir.filePath((k % every == every / 2 ? QStringLiteral("w") : QStringLiteral("W")) +
                                                number + QStringLiteral(".m00"));
            for (const QString &path : {index, marker})
                if (!QFile(path).open(QIODevice::WriteOnly))
                    std::abort();
            if (k % every == 0)
                asked.append(index);
            else if (k % every == every / 2)
                askedOtherCase.append(index);
        }
    }
};

BigFolder &bigFolder()
{
    static BigFolder f;
    return f;
}

void askTwice(benchmark::State &state, const QStringList &asked)
{
    for (auto _ : state)
        for (int pass = 0; pass < 2; ++pass)
            for (const QString &idx : asked)
                if (!sets::markerFileOf(idx).found())
                    state.SkipWithError("a marker file was not found");
}

void MarkerFileOf_pelk(benchmark::State &state) { askTwice(state, bigFolder().asked); }

void MarkerFileOfOtherCase_pelk(benchmark::State &state) { askTwice(state, bigFolder().askedOtherCase); }

void listFolder(const QByteArray &folder)
{
    DIR *d = ::opendir(folder.constData());
    int n = 0;
    while (const dirent *e = ::readdir(d))
        n += e->d_name[0] != '.';
    ::closedir(d);
    benchmark::DoNotOptimize(n);
}

void ListFolder_plain(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(bigFolder().dir.path());
    for (auto _ : state)
        listFolder(folder);
}

void NewSet_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    const QString folder = bigFolder().dir.path();
    common::SetHeader header;
    header.SetProd = 68;
    header.SetPoint = 10;
    header.SetLines = 2;
    header.SetJust = QStringLiteral("1");
    header.SetFont = QStringLiteral("Arial");
    header.SetStamp = common::kCurrentSetStamp;
    for (auto _ : state) {
        const sets::SetLookup found = sets::lookupSet(folder, QStringLiteral("NEWSET"));
        if (found.outcome != sets::SetLookup::Outcome::NewSet)
            state.SkipWithError("the new set's name was taken");
        const sets::SetPaths files{found.idxPath, found.mrkPath};
        sets::openSetFilesWritingHeader(st, files, header, {sets::SetMaking::Kind::New, sets::seeSet(files)});
        state.PauseTiming();
        sets::closeSetFiles(st);
        QFile::remove(files.IdxPath);
        QFile::remove(files.MrkPath);
        state.ResumeTiming();
    }
}

void ThreeListings_plain(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(bigFolder().dir.path());
    for (auto _ : state)
        for (int k = 0; k < 3; ++k)
            listFolder(folder);
}

void Rename_pelk(benchmark::State &state)
{
    const QString folder = bigFolder().dir.path() + QLatin1Char('/');
    const QString from = folder + QStringLiteral("RENAME.i00"), to = folder + QStringLiteral("RENAMED.i00");
    // Two markers of one line; placing copies the bytes as they are.
    const QByteArray idxBytes((common::kHeaderIndexRecords + 2) * common::kMarkerIndexLength, 'i');
    const QByteArray mrkBytes(2 * common::kMarkerLineLength, 'm');
    for (const auto &[path, bytes] : {std::pair{from, idxBytes}, std::pair{sets::markerPathFor(from), mrkBytes}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            std::abort();
    }
    for (auto _ : state) {
        const setmgmt::PlacingTarget target = setmgmt::targetOfPlacing(to);
        if (!target.replaced.isEmpty())
            state.SkipWithError("the new name was taken");
        setmgmt::placeSetPair(from, to, setmgmt::Placing::Move, &target.seen);
        state.PauseTiming();
        if (!QFile::rename(to, from) || !QFile::rename(sets::markerPathFor(to), sets::markerPathFor(from)))
            std::abort();
        state.ResumeTiming();
    }
    QFile::remove(from);
    QFile::remove(sets::markerPathFor(from));
}

void SevenListings_plain(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(bigFolder().dir.path());
    for (auto _ : state)
        for (int k = 0; k < 7; ++k)
            listFolder(folder);
}

constexpr int kDeletedFolderSets = 2000;

// Sets of empty files, named prefix00000 on.
bool makeEmptySets(const QTemporaryDir &dir, const QString &prefix, int count)
{
    for (int k = 0; k < count; ++k)
        for (const char *kind : {".i00", ".m00"})
            if (!QFile(dir.filePath(prefix + QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0')) + QLatin1String(kind)))
                     .open(QIODevice::WriteOnly))
                std::abort();
    return true;
}

QTemporaryDir &deletedFolder()
{
    static QTemporaryDir dir;
    static const bool made = makeEmptySets(dir, QStringLiteral("D"), kDeletedFolderSets);
    (void)made;
    return dir;
}

// A temporary of one set's index, as a rewrite killed before its swap leaves it; the pass removes it.
void FinishLeftovers_pelk(benchmark::State &state, bool leftover)
{
    const QString folder = deletedFolder().path();
    const QString temporary = deletedFolder().filePath(QStringLiteral("D01000.i00.AbC123.pelk-tmp"));
    for (auto _ : state) {
        if (leftover) {
            state.PauseTiming();
            if (!QFile(temporary).open(QIODevice::WriteOnly))
                std::abort();
            state.ResumeTiming();
        }
        if (!setmgmt::finishSwapsInFolder(folder).isEmpty())
            state.SkipWithError("a notice came");
        if (QFile::exists(temporary))
            state.SkipWithError("the temporary stayed");
    }
}

void ListDeletedFolder_plain(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(deletedFolder().path());
    for (auto _ : state)
        listFolder(folder);
}

constexpr int kManyLeftSets = 20000;
constexpr int kManyLeftovers = 1000;

QTemporaryDir &manyLeftFolder()
{
    static QTemporaryDir dir;
    static const bool made = makeEmptySets(dir, QStringLiteral("E"), kManyLeftSets);
    (void)made;
    return dir;
}

// A temporary of the index or of the marker file of every 20th set; the pass removes them all.
void FinishManyLeftovers_pelk(benchmark::State &state)
{
    const QString folder = manyLeftFolder().path();
    QStringList temporaries;
    for (int k = 0; k < kManyLeftovers; ++k) {
        const QString set = QStringLiteral("E%1").arg(k * (kManyLeftSets / kManyLeftovers), 5, 10, QLatin1Char('0'));
        temporaries.append(manyLeftFolder().filePath(
            set + QLatin1String(k % 2 ? ".m00.XyZ789.pelk-tmp" : ".i00.AbC123.pelk-tmp")));
    }
    for (auto _ : state) {
        state.PauseTiming();
        for (const QString &t : temporaries)
            if (!QFile(t).open(QIODevice::WriteOnly))
                std::abort();
        state.ResumeTiming();
        if (!setmgmt::finishSwapsInFolder(folder).isEmpty())
            state.SkipWithError("a notice came");
        state.PauseTiming();
        if (std::any_of(temporaries.begin(), temporaries.end(), [](const QString &t) { return QFile::exists(t); }))
            state.SkipWithError("a temporary stayed");
        state.ResumeTiming();
    }
}

void ListManyLeftFolder_plain(benchmark::State &state)
{
    const QByteArray folder = QFile::encodeName(manyLeftFolder().path());
    for (auto _ : state)
        listFolder(folder);
}

} // namespace

BENCHMARK(MarkerFileOf_pelk)
    ->Name("marker file, 400 asks in 20,000 files/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListFolder_plain)
    ->Name("marker file, 400 asks in 20,000 files/plain")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(MarkerFileOfOtherCase_pelk)
    ->Name("marker file in another case, 400 asks/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListFolder_plain)
    ->Name("marker file in another case, 400 asks/plain")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(NewSet_pelk)->Name("new set made in 20,000 files/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK(ThreeListings_plain)->Name("new set made in 20,000 files/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(Rename_pelk)->Name("set renamed in 20,000 files/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK(SevenListings_plain)->Name("set renamed in 20,000 files/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FinishLeftovers_pelk, one, true)
    ->Name("Delete Folder, 2,000 sets, 1 left/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListDeletedFolder_plain)->Name("Delete Folder, 2,000 sets, 1 left/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FinishLeftovers_pelk, none, false)
    ->Name("Delete Folder, 2,000 sets, none/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListDeletedFolder_plain)->Name("Delete Folder, 2,000 sets, none/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(FinishManyLeftovers_pelk)
    ->Name("Delete Folder, 20,000 sets, 1,000 left/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ListManyLeftFolder_plain)
    ->Name("Delete Folder, 20,000 sets, 1,000 left/plain")
    ->Unit(benchmark::kMillisecond);

// Set-file operations on a 100,000-marker set beside the same bytes through plain buffered
// I/O. The program's side keeps its guarantees (whole writes, synced swaps); the plain side
// only moves the bytes.
#include "BenchReport.h"
#include "BenchSets.h"

#include "common/SetRecords.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "sets/SetRepair.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMarkers = bench::kStandardMarkers;
constexpr int kLines = bench::kStandardLines;
constexpr int kAppended = 10000;

// Every benchmark here works on the one shared set and puts it back as generated when it has
// changed it, so each iteration starts from the same files.
bench::GeneratedSet &theSet() { return bench::standardSet(); }

using bench::openOrDie;

// The marker-file bytes of one marker: each of its kLines generated lines padded to kLineWidth,
// encoded as a line record, the records joined in line order.
QByteArray lineRecords(int marker)
{
    QByteArray out;
    for (const QString &line : bench::markerText(marker, kLines))
        out += common::MarkerLineRecord{line.leftJustified(common::kLineWidth)}.encode();
    return out;
}

// Copies in to out through stdio's buffers, leaving out `skip` records of 38 bytes after the
// first `keep` and putting `insert` in their place.
void copyIndex(std::FILE *in, std::FILE *out, long keep, long skip, const QByteArray &insert)
{
    std::vector<char> buf(1 << 16);
    // Counted in bytes so that the first loop stops exactly after `keep` whole records, never
    // reading past them into the ones to be skipped.
    long left = keep * common::kMarkerIndexLength;
    while (left > 0) {
        const size_t n = std::fread(buf.data(), 1, std::min<long>(left, long(buf.size())), in);
        std::fwrite(buf.data(), 1, n, out);
        left -= long(n);
    }
    // The inserted bytes go at the record boundary, before the skipped records are passed over; an
    // empty `insert` writes nothing and `skip` 0 drops nothing, so copyIndex(in, out, k, 0, {}) is
    // a plain copy.
    std::fwrite(insert.constData(), 1, insert.size(), out);
    // The skipped records are jumped over, not read, and the rest of the file is then copied to
    // its end.
    std::fseek(in, skip * common::kMarkerIndexLength, SEEK_CUR);
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
        std::fwrite(buf.data(), 1, n, out);
}

// Outside the timed part: the set back as generated and open again in label entry.
void restoreOpen(benchmark::State &state, common::AppState &st)
{
    // Closing, restoring and reopening are kept out of the time; the files must be closed before
    // restore() replaces them.
    state.PauseTiming();
    sets::closeSetFiles(st);
    theSet().restore();
    sets::openSetFiles(st);
    // The restored set holds kMarkers markers again, whatever the timed operation left in
    // MrkCount.
    st.MrkCount = kMarkers;
    state.ResumeTiming();
}

void OpenAndShowFirst_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    theSet().openInto(st);
    // Closed at once so that each iteration times the open itself.
    sets::closeSetFiles(st);
    for (auto _ : state) {
        sets::openSetFiles(st);
        // The count comes from the open index on every iteration, as an open must find it.
        st.MrkCount = sets::markersInOpenIndex(st);
        sets::MarkerStore store(st, 1, 1);
        int mode = 0;
        qint32 first = 1;
        store.ShowMarker(first, mode, st.LabLines);
        // Keeps the shown text alive so the work of showing it is not optimised away.
        benchmark::DoNotOptimize(store.display().txtLab);
        sets::closeSetFiles(st);
    }
}

void OpenAndShowFirst_plain(benchmark::State &state)
{
    for (auto _ : state) {
        std::FILE *idx = openOrDie(theSet().idxPath(), "r+b");
        std::FILE *mrk = openOrDie(theSet().mrkPath(), "r+b");
        char header[common::kSetHeaderLength], rec[common::kMarkerIndexLength],
            lines[kLines * common::kMarkerLineLength];
        // Seeking to the end and taking the position matches the program's reading of the index
        // size; marker 1's lines are the first bytes of the marker file.
        std::fseek(idx, 0, SEEK_END);
        benchmark::DoNotOptimize(std::ftell(idx));
        std::fseek(idx, 0, SEEK_SET);
        benchmark::DoNotOptimize(std::fread(header, sizeof header, 1, idx));
        benchmark::DoNotOptimize(std::fread(rec, sizeof rec, 1, idx));
        benchmark::DoNotOptimize(std::fread(lines, sizeof lines, 1, mrk));
        std::fclose(idx);
        std::fclose(mrk);
    }
}

void Append10000_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    theSet().openInto(st);
    // The records are encoded before the loop, so only the appending is timed.
    std::vector<QByteArray> records;
    for (int k = 1; k <= kAppended; ++k)
        records.push_back(lineRecords(kMarkers + k));
    // The record counts before any append: each iteration truncates back to them, so every run
    // appends to the same kMarkers markers.
    const qint64 idxRecords = st.SetIdxFile.recordCount(), mrkRecords = st.SetMrkFile.recordCount();
    for (auto _ : state) {
        // The appender is made per iteration and committed after its last record; truncation comes
        // only after the commit.
        sets::MarkerAppender appender(st.SetIdxFile, st.SetMrkFile);
        for (const QByteArray &r : records) {
            common::MarkerIndexRecord rec;
            rec.MrkCopies = 1;
            rec.MrkFlags = QStringLiteral("      ");
            appender.append(r, rec);
        }
        appender.commit();
        state.PauseTiming();
        st.SetIdxFile.truncate(idxRecords);
        st.SetMrkFile.truncate(mrkRecords);
        state.ResumeTiming();
    }
    sets::closeSetFiles(st);
}

// What label entry does for each marker typed: one StoreMarker, which appends the marker and
// shows the next with `slotCount` preview slots filled from the markers before it.
void Store10000_pelk(benchmark::State &state, int across, int slotCount)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    theSet().openInto(st);
    std::vector<QStringList> texts;
    for (int k = 1; k <= kAppended; ++k)
        texts.push_back(bench::markerText(kMarkers + k, kLines));
    const qint64 idxRecords = st.SetIdxFile.recordCount(), mrkRecords = st.SetMrkFile.recordCount();
    for (auto _ : state) {
        // The previous iteration's stores were truncated away, so the count goes back to kMarkers
        // before a store is built on it.
        st.MrkCount = kMarkers;
        sets::MarkerStore store(st, across, slotCount);
        // Showing marker kMarkers + 1 in NewMarker mode shows the blank marker after the last, so
        // each StoreMarker appends.
        int mode = sets::NewMarker;
        qint32 next = kMarkers + 1;
        store.ShowMarker(next, mode, st.LabLines);
        for (const QStringList &text : texts) {
            // Each stored text is put in the display first, as if typed.
            store.display().txtLab = text;
            // A failed store ends the iteration; later stores would run on a set in an unknown
            // state.
            if (!store.StoreMarker(mode).stored) {
                state.SkipWithError("store failed");
                break;
            }
        }
        state.PauseTiming();
        st.SetIdxFile.truncate(idxRecords);
        st.SetMrkFile.truncate(mrkRecords);
        state.ResumeTiming();
    }
    sets::closeSetFiles(st);
}

// The same records through stdio record by record, as a program without a bulk path would hand
// them over; with flushEach, each marker also goes to the system as it is stored, as a program
// that stores markers as they are typed must.
void Append10000_plain(benchmark::State &state, bool flushEach)
{
    QByteArray lines, index;
    for (int k = 1; k <= kAppended; ++k) {
        lines += lineRecords(kMarkers + k);
        common::MarkerIndexRecord rec;
        rec.MrkFirst = (kMarkers + k - 1) * kLines + 1;
        rec.MrkCopies = 1;
        rec.MrkFlags = QStringLiteral("      ");
        index += rec.encode();
    }
    // Sizes in bytes, taken before any append, for ::truncate to cut back to.
    const qint64 idxSize = QFile(theSet().idxPath()).size(), mrkSize = QFile(theSet().mrkPath()).size();
    for (auto _ : state) {
        std::FILE *mrk = openOrDie(theSet().mrkPath(), "ab");
        std::FILE *idx = openOrDie(theSet().idxPath(), "ab");
        for (int k = 0; k < kAppended; ++k) {
            // Marker k's lines start k × kLines × kMarkerLineLength bytes into `lines`; its index
            // record starts k × kMarkerIndexLength bytes into `index`.
            std::fwrite(lines.constData() + qint64(k) * kLines * common::kMarkerLineLength, 1,
                        kLines * common::kMarkerLineLength, mrk);
            // fflush hands each marker's bytes to the system as soon as they are written instead
            // of when stdio's buffer fills; it does not sync them to disk.
            if (flushEach)
                std::fflush(mrk);
            std::fwrite(index.constData() + qint64(k) * common::kMarkerIndexLength, 1, common::kMarkerIndexLength,
                        idx);
            if (flushEach)
                std::fflush(idx);
        }
        std::fclose(mrk);
        std::fclose(idx);
        state.PauseTiming();
        // A failed truncate aborts, since every later iteration would otherwise measure a larger
        // set.
        if (::truncate(QFile::encodeName(theSet().idxPath()).constData(), idxSize) != 0 ||
            ::truncate(QFile::encodeName(theSet().mrkPath()).constData(), mrkSize) != 0)
            std::abort();
        state.ResumeTiming();
    }
}

void InsertAtMarker1_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    theSet().openInto(st);
    const qint64 mrkRecords = st.SetMrkFile.recordCount();
    for (auto _ : state) {
        sets::MarkerStore store(st, 1, 1);
        store.display().txtLab = bench::markerText(0, kLines);
        // The insert goes before marker 1, with one copy.
        store.display().lblNxtLab = QStringLiteral("1");
        store.display().lblNcopies = QStringLiteral("1");
        int mode = sets::InsertMarker;
        if (!store.StoreMarker(mode).stored)
            state.SkipWithError("insert failed");
        restoreOpen(state, st);
        // After restoreOpen the marker file must hold as many records as before the insert;
        // anything else means the restore failed.
        if (st.SetMrkFile.recordCount() != mrkRecords)
            std::abort();
    }
    sets::closeSetFiles(st);
}

// Puts a folder's entries on the disk.
void syncPath(const QString &path)
{
    // O_DIRECTORY makes the open fail on anything but a folder; syncing the folder makes the
    // rename's entry durable.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0 || ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

// The index rewritten beside itself and renamed in, marker 1's record dropped (skip 1) or a
// record put before it, synced as the program syncs when asked.
void rewriteIndex(long skip, const QByteArray &insert, bool sync)
{
    // The new index is written beside the old one in the same folder, so the rename stays on one
    // file system and replaces it in one step.
    const QString tmp = theSet().idxPath() + QStringLiteral(".plain");
    std::FILE *in = openOrDie(theSet().idxPath(), "rb");
    std::FILE *out = openOrDie(tmp, "wb");
    // The header records are always kept; the insert or the skip applies to the first marker
    // record after them.
    copyIndex(in, out, common::kHeaderIndexRecords, skip, insert);
    std::fclose(in);
    // Flushed before the fsync, which sees only what stdio has handed to the system.
    std::fflush(out);
    if (sync)
        ::fsync(::fileno(out));
    std::fclose(out);
    std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(theSet().idxPath()).constData());
    if (sync)
        syncPath(theSet().folder());
}

void InsertAtMarker1_plain(benchmark::State &state, bool sync)
{
    const QByteArray lines = lineRecords(0);
    common::MarkerIndexRecord rec;
    rec.MrkFirst = kMarkers * kLines + 1;
    rec.MrkCopies = 1;
    rec.MrkFlags = QStringLiteral("      ");
    const QByteArray inserted = rec.encode();
    for (auto _ : state) {
        // The lines are appended first, then the index is rewritten with the new record ahead of
        // marker 1's.
        std::FILE *mrk = openOrDie(theSet().mrkPath(), "ab");
        std::fwrite(lines.constData(), 1, lines.size(), mrk);
        std::fclose(mrk);
        rewriteIndex(0, inserted, sync);
        state.PauseTiming();
        theSet().restore();
        state.ResumeTiming();
    }
}

void DeleteMarker1_pelk(benchmark::State &state)
{
    bench::BenchUi ui;
    common::AppState st(ui);
    theSet().openInto(st);
    for (auto _ : state) {
        sets::MarkerStore store(st, 1, 1);
        int mode = 0;
        qint32 first = 1;
        store.ShowMarker(first, mode, st.LabLines);
        if (!store.Delete(mode))
            state.SkipWithError("delete failed");
        restoreOpen(state, st);
    }
    sets::closeSetFiles(st);
}

void DeleteMarker1_plain(benchmark::State &state, bool sync)
{
    // Zero bytes covering one marker's lines, written over marker 1's lines at the start of the
    // marker file.
    const QByteArray blank(kLines * common::kMarkerLineLength, '\0');
    for (auto _ : state) {
        rewriteIndex(1, {}, sync);
        std::FILE *mrk = openOrDie(theSet().mrkPath(), "r+b");
        std::fwrite(blank.constData(), 1, blank.size(), mrk);
        std::fclose(mrk);
        state.PauseTiming();
        theSet().restore();
        state.ResumeTiming();
    }
}

// Memory, not time: a delete on a 200 MB index (every record pointing at the same lines, so
// that the marker file stays small). Run it alone (--benchmark_filter=200) for a peak that is
// its own.
void DeleteOn200MBIndex(benchmark::State &state)
{
    // 200,000,000 bytes in whole records: with 38-byte records, 5,263,157 of them.
    constexpr qint64 kRecords = 200LL * 1000 * 1000 / common::kMarkerIndexLength;
    QTemporaryDir dir;
    const QString idx = dir.filePath(QStringLiteral("LARGE.i00")), mrk = sets::markerPathFor(idx);
    {
        // The one-marker set only supplies the files to copy; the scope ends it before the index
        // is grown.
        bench::GeneratedSet small(1, kLines);
        QFile::copy(small.idxPath(), idx);
        QFile::copy(small.mrkPath(), mrk);
    }
    {
        common::RecordFile f(idx, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        QByteArray first;
        // The first record after the header records, that of marker 1, is read to be repeated.
        f.read(common::kHeaderIndexRecords + 1, first);
        common::RecordAppender a(f);
        // Starting at 1 because marker 1's record is already there: the index ends with kRecords
        // marker records, all pointing at the same lines.
        for (qint64 k = 1; k < kRecords; ++k)
            a.append(first);
        // Flushed before the file goes out of scope, so the set opened next sees every record.
        a.flush();
    }
    bench::BenchUi ui;
    common::AppState st(ui);
    bench::openSetInto(st, idx, kLines);
    // ru_maxrss is the process's peak resident size in kB; the growth between the two readings is
    // the delete's share, unless an earlier benchmark already raised the peak.
    rusage before;
    ::getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        sets::MarkerStore store(st, 1, 1);
        int mode = 0;
        qint32 first = 1;
        store.ShowMarker(first, mode, st.LabLines);
        if (!store.Delete(mode))
            state.SkipWithError("delete failed");
    }
    rusage after;
    ::getrusage(RUSAGE_SELF, &after);
    state.counters["peak_rss_MB"] = double(after.ru_maxrss) / 1024;
    state.counters["peak_growth_MB"] = double(after.ru_maxrss - before.ru_maxrss) / 1024;
    sets::closeSetFiles(st);
}

// A 2 GiB index of dead entries past one live marker, as a damaged disk leaves it (sparse:
// the file costs no room).
void RepairSparse2GiB(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString idx = dir.filePath(QStringLiteral("SPARSE.i00")), mrk = sets::markerPathFor(idx);
    bench::BenchUi ui;
    common::AppState st(ui);
    for (auto _ : state) {
        // Rebuilding the damaged set is kept out of the time; only the repair is measured.
        state.PauseTiming();
        QFile::remove(idx);
        QFile::remove(mrk);
        {
            bench::GeneratedSet small(1, kLines);
            QFile::copy(small.idxPath(), idx);
            QFile::copy(small.mrkPath(), mrk);
        }
        // 2 GiB rounded down to whole records: with 38-byte records, 56,512,727 of them,
        // 2,147,483,626 bytes.
        const qint64 bytes = (qint64(2) << 30) / common::kMarkerIndexLength * common::kMarkerIndexLength;
        // Extending with truncate leaves a hole that reads back as zeros: dead entries that take
        // no disk room.
        if (::truncate(QFile::encodeName(idx).constData(), bytes) != 0)
            std::abort();
        state.ResumeTiming();
        if (!sets::RepairSetFiles(st, idx, mrk))
            state.SkipWithError("repair failed");
    }
}

} // namespace

// A single iteration, as these two build large files and are measured for memory and one repair.
BENCHMARK(RepairSparse2GiB)->Name("repair a 2 GiB sparse index")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteOn200MBIndex)->Name("delete on a 200 MB index")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndShowFirst_pelk)->Name("open and show marker 1/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndShowFirst_plain)->Name("open and show marker 1/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Store10000_pelk, one, 1, 1)->Name("10,000 stores, 1 slot/pelk")->Unit(benchmark::kMillisecond);
// The same flushed plain append backs both store rows, since the slot count only changes the
// program's side.
BENCHMARK_CAPTURE(Append10000_plain, flushed, true)->Name("10,000 stores, 1 slot/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Store10000_pelk, twelve, 4, 12)
    ->Name("10,000 stores, 12 slots/pelk")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Append10000_plain, flushed, true)
    ->Name("10,000 stores, 12 slots/plain")
    ->Unit(benchmark::kMillisecond);
// No operation appends a batch like this (label entry stores marker by marker); the row shows
// the appender alone.
BENCHMARK(Append10000_pelk)->Name("one batch of 10,000/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Append10000_plain, batch, false)->Name("one batch of 10,000/plain")->Unit(benchmark::kMillisecond);
BENCHMARK(InsertAtMarker1_pelk)->Name("insert at marker 1/pelk")->Unit(benchmark::kMillisecond);
// Each plain insert and delete runs twice, unsynced and with the file and folder synced, beside
// the one program row.
BENCHMARK_CAPTURE(InsertAtMarker1_plain, plain, false)->Name("insert at marker 1/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InsertAtMarker1_plain, synced, true)
    ->Name("insert at marker 1/plain+sync")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DeleteMarker1_pelk)->Name("delete marker 1/pelk")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeleteMarker1_plain, plain, false)->Name("delete marker 1/plain")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DeleteMarker1_plain, synced, true)->Name("delete marker 1/plain+sync")->Unit(benchmark::kMillisecond);

// The runs and their report are left to bench::runAndReport.
int main(int argc, char **argv) { return bench::runAndReport(argc, argv); }

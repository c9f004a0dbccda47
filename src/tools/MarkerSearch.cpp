/*
 * Searches and replaces text across an open set's markers, reading the marker file's line records
 * a chunk of markers at a time through MarkerChunks. Each chunk's records are blank-padded before
 * a LineMatcher scans them, so every line is seen at its full width. A record index r inside a
 * chunk is the chunk's marker r / lines, which is how hits become marker numbers. Replace-all
 * first lists a chunk's holding markers, then rewrites each of them under one write lock spanning
 * their line records.
 */
#include "tools/MarkerSearch.h"

#include "sets/MarkerChunks.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"

#include <limits>
#include <new>

namespace tools {

namespace {

// Runs over the markers first to last, a chunk at a time with the chunk's lines padded; work
// gets the chunk and returns false to stop.
template <typename Work>
void forEachChunk(const OpenSet &set, qint32 first, qint32 last, Work work)
{
    // With fewer than one line per marker nothing is read, so the callers' divisions by set.lines
    // never see zero.
    if (set.lines < 1)
        return;
    sets::MarkerChunks chunks(set.index, set.markers, set.lines, first, last);
    while (chunks.next()) {
        QByteArray &lines = chunks.lineRecords();
        // Padding happens in place, so the callback already gets full-width lines; a record with a
        // bad length word throws here and ends the walk.
        padLineRecords(lines.data(), qsizetype(chunks.size()) * set.lines, set.markers.recordLength() - 2);
        if (!work(chunks))
            return;
    }
}

} // namespace

std::optional<qint32> findMarker(const OpenSet &set, const LineMatcher &matcher, qint32 first, qint32 last)
{
    std::optional<qint32> found;
    forEachChunk(set, first, last, [&](sets::MarkerChunks &chunk) {
        const qsizetype r =
            matcher.firstHolding(chunk.lineRecords().constData(), qsizetype(chunk.size()) * set.lines);
        if (r >= 0)
            found = chunk.firstMarker() + static_cast<qint32>(r / set.lines);
        return !found;
    });
    return found;
}

QByteArray readMarkerLines(const OpenSet &set, const common::MarkerIndexRecord &rec, qint32 marker)
{
    sets::checkMarkerLines(rec, marker, set.lines, set.markers.recordCount());
    QByteArray lines;
    // A short read is reported as a damaged marker, under the number the caller passed.
    if (set.markers.readMany(rec.MrkFirst, set.lines, lines) != set.lines)
        throw sets::damagedMarker(marker);
    padLineRecords(lines.data(), set.lines, set.markers.recordLength() - 2);
    return lines;
}

int replaceInMarker(const OpenSet &set, qint32 mrkFirst, const QByteArray &lineRecords, const QString &search,
                    const QString &replacement, bool *wrote)
{
    const int length = set.markers.recordLength();
    QByteArray written = lineRecords;
    bool changed = false;
    int notFit = 0;
    for (int i = 0; i < set.lines; ++i) {
        // Each line is decoded from the untouched input, while every change goes to the copy that
        // is written.
        const QString line = common::MarkerLineRecord::decode(lineRecords.mid(qsizetype(i) * length, length)).Text;
        const LineReplacement r = replaceInLine(line, search, replacement, length - 2);
        if (r.change == LineReplacement::Replaced) {
            written.replace(qsizetype(i) * length, length, common::MarkerLineRecord{r.line}.encode(length));
            changed = true;
        } else if (r.change == LineReplacement::DoesNotFit) {
            ++notFit;
        }
    }
    // One write, so that a marker's lines are all replaced or none.
    if (changed) {
        set.markers.writeMany(mrkFirst, written);
        if (wrote)
            *wrote = true;
    }
    return notFit;
}

ReplaceAllOutcome replaceInAllMarkers(const OpenSet &set, const QString &search, const QString &replacement,
                                      qint32 count)
{
    ReplaceAllOutcome out;
    const LineMatcher matcher(search, true, set.markers.recordLength() - 2);
    const qsizetype length = set.markers.recordLength();
    try {
        forEachChunk(set, 1, count, [&](sets::MarkerChunks &chunk) {
            const QByteArray &lines = chunk.lineRecords();
            const qsizetype total = qsizetype(chunk.size()) * set.lines;
            // Only the markers holding the text are worked on, each once.
            QList<qint32> holding;
            qint64 low = std::numeric_limits<qint64>::max(), high = 0;
            for (qsizetype from = 0; from < total;) {
                const qsizetype r = matcher.firstHolding(lines.constData() + from * length, total - from);
                if (r < 0)
                    break;
                // r counts from `from`, so adding it back gives the record within the chunk, and
                // dividing by lines gives the marker. Moving `from` to the next marker's first
                // record keeps a marker with several holding lines from being listed twice.
                const qint32 i = static_cast<qint32>((from + r) / set.lines);
                holding.append(i);
                low = qMin<qint64>(low, chunk.mrkFirst(i));
                // low and high bound the line records of all holding markers: with 4 lines and
                // MrkFirst values 100 and 140, the lock covers records 100 to 143, which is 44
                // records.
                high = qMax<qint64>(high, qint64(chunk.mrkFirst(i)) + set.lines);
                from = qsizetype(i + 1) * set.lines;
            }
            if (holding.isEmpty())
                return true;
            // One lock over the chunk's writes, not one for each marker's.
            const common::RecordWriteLock writing(set.markers, low, high - low);
            for (const qint32 i : holding) {
                // This marker's own slice of the already padded chunk buffer, lines × record
                // length bytes.
                const QByteArray own = lines.mid(qsizetype(i) * set.lines * length, set.lines * length);
                bool wrote = false;
                out.notFit += replaceInMarker(set, chunk.mrkFirst(i), own, search, replacement, &wrote);
                out.replaced += wrote;
            }
            return true;
        });
    } catch (const common::PelkError &e) {
        out.failure = e;
    } catch (const std::bad_alloc &) {
        out.failure = common::PelkError(common::ErrOutOfMemory);
    }
    return out;
}

} // namespace tools

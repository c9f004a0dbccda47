/*
 * Reads a set's markers a chunk at a time, so that each marker's index record and its line records
 * come from one state of that marker. next() reads up to kChunkMarkers index records in one read
 * and fetches their lines through readLines. It then reads the records again, and any marker whose
 * record changed is read alone by settle. tellDeleted then checks each marker against the set as
 * it now stands. readMarkerSettled is the single-marker retry loop that settle uses.
 */
#include "sets/MarkerChunks.h"

#include "sets/SetFiles.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace sets {

// A negative line count counts as zero, and a first marker below 1 starts at marker 1.
MarkerChunks::MarkerChunks(common::RecordFile &index, common::RecordFile &markers, int lines, qint32 first, qint32 last)
    : m_index(index), m_markers(markers), m_linesEach(qMax(lines, 0)), m_next(qMax(first, 1)), m_last(last)
{
}

qint32 MarkerChunks::mrkFirst(qint32 i) const
{
    // MrkFirst is the first four bytes of record i, little-endian, read without decoding the whole
    // record.
    return qFromLittleEndian<qint32>(m_records.constData() + qsizetype(i) * common::kMarkerIndexLength);
}

common::MarkerIndexRecord MarkerChunks::record(qint32 i) const
{
    return common::MarkerIndexRecord::decode(
        m_records.mid(qsizetype(i) * common::kMarkerIndexLength, common::kMarkerIndexLength));
}

bool MarkerChunks::next()
{
    m_count = 0;
    if (m_next > m_last)
        return false;
    // For example, with m_next 4097 and m_last 5000, this reads 904 records.
    const qint64 wanted = qMin<qint64>(kChunkMarkers, m_last - m_next + 1);
    const qint64 got = m_index.readMany(m_next + common::kHeaderIndexRecords, wanted, m_records);
    if (got <= 0)
        return false;
    m_first = static_cast<qint32>(m_next);
    m_count = static_cast<qint32>(got);
    m_next += got;
    // A short read means the index file ends sooner than expected, so m_last shrinks and the next
    // call returns false.
    if (got < wanted)
        m_last = m_next - 1;
    // The records are read again once the lines are: a marker whose record stayed the same
    // between the two has the lines of that record. Label entry in another program may alter a
    // marker meanwhile, and its record then tells.
    QByteArray again;
    try {
        readLines(m_markers.recordCount());
    } catch (const common::PelkError &) {
        // If the records still match, the lines really lie outside the file and the error stands.
        // Otherwise a marker changed mid-read, so every marker is read alone.
        if (m_index.readMany(m_first + common::kHeaderIndexRecords, m_count, again) == m_count && again == m_records)
            throw;
        // readLines may have thrown with m_lines cleared or part-sized, so this makes room for
        // each settle to copy into.
        m_lines.resize(qsizetype(m_count) * m_linesEach * m_markers.recordLength());
        for (qint32 i = 0; i < m_count; ++i)
            settle(i);
        return tellDeleted();
    }
    if (m_index.readMany(m_first + common::kHeaderIndexRecords, m_count, again) == m_count && again == m_records)
        return tellDeleted();
    const qsizetype length = common::kMarkerIndexLength;
    // A re-read that came back short counts as a changed record for the markers it misses.
    for (qint32 i = 0; i < m_count; ++i)
        if (again.size() < (i + 1) * length ||
            std::memcmp(again.constData() + i * length, m_records.constData() + i * length, size_t(length)) != 0)
            settle(i);
    return tellDeleted();
}

bool MarkerChunks::tellDeleted()
{
    // Without locked reads, m_deleted stays empty and deleted() reports false for every marker.
    if (!m_index.readsLocked())
        return true;
    m_deleted.assign(size_t(m_count), false);
    // Asked once the chunk's lines are read: until a new index took the set's name, the records
    // read again after them vouch for them.
    if (!m_deletes.swapped())
        return true;
    const qsizetype bytes = qsizetype(m_linesEach) * m_markers.recordLength();
    QByteArray record, lines;
    for (qint32 i = 0; i < m_count; ++i) {
        char *recordAt = m_records.data() + qsizetype(i) * common::kMarkerIndexLength;
        char *linesAt = m_lines.data() + i * bytes;
        record = QByteArray(recordAt, common::kMarkerIndexLength);
        lines = QByteArray(linesAt, bytes);
        // readAsNow may rewrite record and lines to the set's current state; false means the
        // marker is gone.
        if (!m_deletes.readAsNow(record, lines, m_linesEach)) {
            m_deleted[size_t(i)] = true;
            continue;
        }
        std::memcpy(recordAt, record.constData(), common::kMarkerIndexLength);
        std::memcpy(linesAt, lines.constData(), size_t(bytes));
    }
    return true;
}

void MarkerChunks::readLines(qint64 lineRecordCount)
{
    const qint64 L = m_linesEach;
    const int length = m_markers.recordLength();
    bool inOrder = true;
    qint64 low = 0, high = 0;
    for (qint32 i = 0; i < m_count; ++i) {
        const qint64 f = mrkFirst(i);
        // With L=3 and 100 line records, f=98 is accepted (records 98..100) but f=99 throws.
        if (f < 1 || f + L - 1 > lineRecordCount)
            throw damagedMarker(m_first + i);
        // In order means each marker's lines follow the previous marker's directly, e.g. f = 1, 4,
        // 7 with L=3.
        inOrder = inOrder && (i == 0 || f == mrkFirst(i - 1) + L);
        low = i == 0 ? f : qMin(low, f);
        // high is one past the last line record any marker uses.
        high = i == 0 ? f + L : qMax(high, f + L);
    }
    m_lines.clear();
    if (L == 0)
        return;
    const qint64 needed = m_count * L;
    if (inOrder) {
        if (m_markers.readMany(mrkFirst(0), needed, m_lines) != needed)
            throw damagedMarker(m_first);
        return;
    }
    m_lines.resize(needed * length);
    // Lines near each other come from one read of their stretch, as after a few moves.
    const bool stretch = high - low <= 4 * needed;
    if (stretch && m_markers.readMany(low, high - low, m_stretch) != high - low)
        throw damagedMarker(m_first);
    QByteArray one;
    for (qint32 i = 0; i < m_count; ++i) {
        char *to = m_lines.data() + qsizetype(i) * L * length;
        if (stretch) {
            // Each marker's lines sit at its own offset from low within the stretch.
            std::memcpy(to, m_stretch.constData() + (mrkFirst(i) - low) * length, static_cast<size_t>(L * length));
        } else {
            if (m_markers.readMany(mrkFirst(i), L, one) != L)
                throw damagedMarker(m_first + i);
            std::memcpy(to, one.constData(), static_cast<size_t>(L * length));
        }
    }
}

void MarkerChunks::settle(qint32 i)
{
    const qint64 L = m_linesEach;
    QByteArray record, lines;
    readMarkerSettled(m_index, m_markers, qint64(m_first) + i, m_linesEach, record, lines);
    std::memcpy(m_records.data() + qsizetype(i) * common::kMarkerIndexLength, record.constData(),
                common::kMarkerIndexLength);
    if (L > 0)
        std::memcpy(m_lines.data() + qsizetype(i) * L * m_markers.recordLength(), lines.constData(),
                    size_t(L * m_markers.recordLength()));
}

void readMarkerSettled(common::RecordFile &index, common::RecordFile &markers, qint64 marker, int lines,
                       QByteArray &record, QByteArray &lineRecords)
{
    const qint64 recordNo = marker + common::kHeaderIndexRecords;
    QByteArray after;
    for (int attempt = 0; attempt < kMarkerReadTries; ++attempt) {
        if (!index.read(recordNo, record))
            throw damagedMarker(marker);
        const qint64 f = qFromLittleEndian<qint32>(record.constData());
        // A bad range is only trusted as damage once the record is seen unchanged around the read.
        const bool inFile = f >= 1 && f + lines - 1 <= markers.recordCount() &&
                            (lines == 0 || markers.readMany(f, lines, lineRecords) == lines);
        index.read(recordNo, after);
        // The record moved during the line read, so the lines may belong to another state: read
        // again.
        if (record != after)
            continue;
        if (!inFile)
            throw damagedMarker(marker);
        return;
    }
    throw markerChangingWhileRead(marker);
}

} // namespace sets

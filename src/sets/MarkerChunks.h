#pragma once

#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/SetSnapshot.h"

#include <QByteArray>

namespace sets {

// Readings of a marker, or of a chunk of them, whose record keeps changing before a reader that
// takes no lock gives up on it.
constexpr int kMarkerReadTries = 100;

// Reads marker `marker` alone: its record, then its `lines` line records, then its record again,
// until both readings of the record agree, so that the lines are that record's even while label
// entry in another program alters the marker. Raises damagedMarker when a record that stays
// points outside the marker file, markerChangingWhileRead when the readings never agree.
void readMarkerSettled(common::RecordFile &index, common::RecordFile &markers, qint64 marker, int lines,
                       QByteArray &record, QByteArray &lineRecords);

// Reads markers of a set in order, many at a time: their index records in one read, and their
// lines in one read when they lie in order in the marker file (as they are stored), otherwise in
// one read of the stretch that holds them or, for lines far apart, one read a marker.
class MarkerChunks {
public:
    static constexpr qint32 kChunkMarkers = 4096;

    // Markers first to last of the index file; each has `lines` line records.
    MarkerChunks(common::RecordFile &index, common::RecordFile &markers, int lines, qint32 first, qint32 last);

    // Reads the next markers; false past the last one (or the end of the index file). Each
    // marker's record and lines are of one state of it, whatever label entry alters meanwhile.
    // Raises PelkError; 59 naming a marker whose lines lie outside the marker file.
    bool next();

    // The chunk: its first marker's number, and its markers.
    qint32 firstMarker() const { return m_first; }
    qint32 size() const { return m_count; }
    qint32 mrkFirst(qint32 i) const;
    common::MarkerIndexRecord record(qint32 i) const;
    // The chunk's line records, `lines` a marker, in the order of its markers.
    QByteArray &lineRecords() { return m_lines; }

    // Whether the marker was deleted by label entry in another program while the set was read:
    // to be left out. Files whose reads are locked are read without the set's lock (SetSnapshot):
    // once label entry has swapped in a new index, each marker of theirs is read as the set now
    // holds it (DeletedMeanwhile).
    bool deleted(qint32 i) const { return !m_deleted.empty() && m_deleted[size_t(i)]; }

private:
    void readLines(qint64 lineRecordCount);
    // Reads marker i of the chunk alone, its record before and after its lines, until both
    // readings of the record agree.
    void settle(qint32 i);
    // Marks the chunk's markers deleted meanwhile, once its lines and records are read.
    bool tellDeleted();

    common::RecordFile &m_index;
    common::RecordFile &m_markers;
    int m_linesEach;
    qint64 m_next, m_last;
    qint32 m_first = 0, m_count = 0;
    QByteArray m_records, m_lines, m_stretch;
    DeletedMeanwhile m_deletes{m_index, m_markers};
    std::vector<bool> m_deleted;
};

} // namespace sets

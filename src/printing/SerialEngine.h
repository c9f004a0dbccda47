#pragma once

#include "sets/SerialFields.h"
#include "sets/SetSnapshot.h"

#include <QList>
#include <QStringList>
#include <array>
#include <functional>

#include "common/SetRecords.h"

namespace common {
class RecordFile;
}

namespace printing {

using SerialGroups = std::array<sets::SerialGroup, sets::kMaxSerialFields>;

// The serial fields of one marker at print time: the runs in scan order (SerFlds; their
// number is SerCount) and the level table, whose entry (level - 1, occurrence) holds the
// number (1..3) of that field; 0 where there is none. A run whose group is not in use
// (level 0 or outside 1..3) keeps its group but stays plain text.
struct SerialScan {
    QList<sets::SerialField> SerFlds;
    std::array<std::array<qint16, 3>, 3> LevTbl{};
    qint16 LevelsUsed = 0;

    int SerCount() const { return static_cast<int>(SerFlds.size()); }
};

SerialScan FindSerialFields(const QStringList &lines, const sets::SerialPlaceholders &ph, const SerialGroups &groups);

// The text of a field at step k (from 1) of its level: From + (k - 1) x Inc, or down from To
// with Print Backwards. Numbers get at most six leading zeros up to the run's width; a
// letter past "Z" (or below "a" going down) skips the six codes between them.
QString serialText(const sets::SerialField &field, const sets::SerialGroup &group, int k, bool backwards);

// The current step (from 1) of each level.
using LevelSteps = std::array<int, 3>;

// Writes field f at the steps of its level into `out`, which holds the line as the levels
// outside f's level (and the fields of its level before it) left it. The run lies at its
// scanned column plus the blanks that the loaded line begins with, moved by the change of
// length that the fields of outer levels, and those of its own level before it, made to
// its left on that line.
void SubstSerialAt(QStringList &out, const QStringList &LoadLine, const SerialScan &scan, const SerialGroups &groups,
                   int f, const LevelSteps &k, bool backwards);

// SubstSerial, SubstSerial2, SubstSerial3: level-1 field f into Lev1Line, level-2 into
// Lev2Line, level-3 into PrtLine.
void SubstSerial(QStringList &Lev1Line, const QStringList &LoadLine, const SerialScan &scan,
                 const SerialGroups &groups, int f, int k1, bool backwards);
inline void SubstSerial2(QStringList &Lev2Line, const QStringList &LoadLine, const SerialScan &scan,
                         const SerialGroups &groups, int f, const LevelSteps &k, bool backwards)
{
    SubstSerialAt(Lev2Line, LoadLine, scan, groups, f, k, backwards);
}
inline void SubstSerial3(QStringList &PrtLine, const QStringList &LoadLine, const SerialScan &scan,
                         const SerialGroups &groups, int f, const LevelSteps &k, bool backwards)
{
    SubstSerialAt(PrtLine, LoadLine, scan, groups, f, k, backwards);
}

// LevelLoops: every label of a marker with serial fields, level 3 varying fastest. Before
// each label `cancelled` is asked; `output` prints PrtLine (cut to 122 characters) with the
// marker's copies and answers false when the run must end. True when the loops stopped.
bool LevelLoops(const QStringList &LoadLine, const SerialScan &scan, const SerialGroups &groups, bool backwards,
                const std::function<bool()> &cancelled, const std::function<bool(const QStringList &PrtLine)> &output);

// The labels one copy of a marker yields: the product of the print counts of each level's
// first field, 1 for a level without one.
qint64 markerLabels(const SerialScan &scan, const SerialGroups &groups);

// What the counting pass reads besides the set files.
struct CountRequest {
    qint32 RunFrom = 0, RunTo = 0;
    qint32 RunCopies = 1;
    bool oddEven = false; // OddEvnOn is 1
    int oddEvenChoice = 0; // optodd: 0 both, 1 odd, 2 even
    qint32 VarCopies = 1;
    int LabLines = 0;
    sets::SerialPlaceholders placeholders;
};

// The odd/even filter: true when the marker is left out.
bool skipMarker(qint32 marker, int oddEvenChoice);

// One marker as the runs read it: its index record and its lines as stored. A marker whose
// lines lie outside the marker file raises PelkError 59 naming it.
struct StoredMarker {
    common::MarkerIndexRecord rec;
    QStringList lines;
    // Deleted by label entry in another program while the set was read: to be left out.
    bool deleted = false;
};
StoredMarker readStoredMarker(common::RecordFile &idx, common::RecordFile &mrk, qint64 marker, int LabLines);

// The markers of one pass of a run, read as readStoredMarker reads them, through blocks of
// records in either direction: a pass over many markers costs a few reads in place of three
// calls a marker. The block of records in hand is read once more after each block of lines, so
// that a marker that label entry in another program alters meanwhile is read as it was or as it
// is, never its new record with its old lines: one whose record differs is read again alone.
class MarkerReader {
public:
    MarkerReader(common::RecordFile &idx, common::RecordFile &mrk, int LabLines, qint64 blockRecords = 512);
    // For a run over label entry's own set, whose lock this program holds and which nothing
    // alters during the run: each marker's record is then read once.
    void takeAsHeld() { m_recheck = false; }
    // The marker's index record alone.
    common::MarkerIndexRecord index(qint64 marker);
    StoredMarker read(qint64 marker);

private:
    struct Block {
        qint64 first = 0, count = 0;
        QByteArray bytes;
    };
    const char *indexRecord(qint64 marker);
    // Whether the marker's record, as read again since its lines were, is still `record`.
    bool recordStands(qint64 marker, const char *record);
    // Reads the marker alone (sets::readMarkerSettled).
    StoredMarker settle(qint64 marker);
    // The marker read from the opened index as `record` and `lines`, read again as the set now
    // holds it once label entry has swapped in a new index (sets::DeletedMeanwhile).
    StoredMarker asNow(QByteArray record, QByteArray lines);
    StoredMarker decoded(const QByteArray &record, const QByteArray &lines) const;
    // Records k to k + n - 1 of the file, or null when the file does not hold them all.
    const char *records(common::RecordFile &file, Block &block, qint64 k, qint64 n);

    common::RecordFile &m_idx, &m_mrk;
    int m_lines;
    qint64 m_blockRecords;
    qint64 m_lineRecords = -1;
    bool m_recheck = true;
    sets::DeletedMeanwhile m_deletes;
    Block m_idxBlock, m_mrkBlock;
    // The index block's records read again, after the m_checkedAfter-th read of lines.
    Block m_checkBlock;
    qint64 m_linesReads = 0, m_checkedAfter = -1;
    // Whether a new index had taken the set's name when the check block was last read.
    bool m_swappedAtCheck = false;
};

// CountLabels: the labels a run of markers RunFrom..RunTo prints, read from the set's
// index file (file 1) and marker file (file 2), label entry's own held set.
qint64 CountLabels(common::RecordFile &idx, common::RecordFile &mrk, const CountRequest &r);

} // namespace printing

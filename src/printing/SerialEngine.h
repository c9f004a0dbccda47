#pragma once

#include "sets/SerialFields.h"

#include <QList>
#include <QStringList>
#include <array>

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

// SubstSerial: writes level-1 field f at step k1 into Lev1Line. The run lies at its scanned
// column plus the blanks that the loaded line begins with, moved by the change of length
// of the level-1 fields before it on that line.
void SubstSerial(QStringList &Lev1Line, const QStringList &LoadLine, const SerialScan &scan,
                 const SerialGroups &groups, int f, int k1, bool backwards);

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

// CountLabels: the labels a run of markers RunFrom..RunTo prints, read from the set's
// index file (file 1) and marker file (file 2).
qint64 CountLabels(common::RecordFile &idx, common::RecordFile &mrk, const CountRequest &r);

} // namespace printing

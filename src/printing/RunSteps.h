#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace printing {

// The markers of one pass over the range, in print order: From..To, or To down to From
// with Print Backwards (RevRange).
struct MarkerPass {
    qint32 RunFrom = 0, RunTo = 0;
    qint16 MrkStep = 1;
    qint64 count() const { return (qint64(RunTo) - RunFrom) * MrkStep + 1; }
    qint32 at(qint64 i) const { return static_cast<qint32>(RunFrom + i * MrkStep); }
};
MarkerPass RevRange(qint32 from, qint32 to, bool backwards);

// SideRange: the lines of the side being printed; side 2 only for a double-sided set.
struct SideLinesRange {
    int SideFirst = 0, SideLast = 0;
};
SideLinesRange SideRange(bool doubleSided, bool side2, int SideLines);

// LoadMarkerLines: a sideways set keeps its lines as stored, an upright one trims them.
QStringList LoadMarkerLines(const QStringList &stored, bool sideways);

// AcrossBlk: the lines of one row of labels across, by column.
struct AcrossBlock {
    std::vector<QStringList> columns; // CurAcross columns of LabLines lines
    void reset(int across, int lines) { columns.assign(static_cast<size_t>(std::max(across, 1)), QStringList(lines)); }
    void clearLines(int first, int last)
    {
        for (QStringList &c : columns)
            for (int i = first; i <= last && i < c.size(); ++i)
                c[i].clear();
    }
};
// PlaceAcross: puts the label's lines into column `column` (from 1), or its mirror on side 2.
void PlaceAcross(AcrossBlock &blk, const QStringList &PrtLine, int column, bool side2);

// CheckMaxlines: Fill While Printing repeats the lines when more than LabLines repeats fit
// the label; otherwise the fill is off for the run. A sideways set measures the label's width.
struct FillPlan {
    bool FillOn = false;
    int FillReps = 1;
};
FillPlan CheckMaxlines(bool fillOn, int labHt, int labWdth, bool sideways, int linPinch, int LabLines);

} // namespace printing

/*
 * Stateless helpers for a run: marker order, the line range of a side, line trimming, placement of
 * a label into its column, and the fill check.
 */
#include "printing/RunSteps.h"

#include <algorithm>

namespace printing {

MarkerPass RevRange(qint32 from, qint32 to, bool backwards)
{
    // Example: RevRange(3, 7, true) runs 7 down to 3 with count (3 − 7) × −1 + 1 = 5.
    return backwards ? MarkerPass{to, from, -1} : MarkerPass{from, to, 1};
}

SideLinesRange SideRange(bool doubleSided, bool side2, int SideLines)
{
    if (!doubleSided || !side2)
        return {0, SideLines - 1};
    return {SideLines, 2 * SideLines - 1};
}

QStringList LoadMarkerLines(const QStringList &stored, bool sideways)
{
    if (sideways)
        return stored;
    QStringList out;
    out.reserve(stored.size());
    for (const QString &line : stored)
        out.append(line.trimmed());
    return out;
}

void PlaceAcross(AcrossBlock &blk, const QStringList &PrtLine, int column, bool side2)
{
    const int across = static_cast<int>(blk.columns.size());
    // Side 2 mirrors the column: with 3 across, column 1 fills column 3. Columns out of range are
    // ignored. Lines beyond PrtLine come in empty.
    const int used = side2 ? across - column + 1 : column;
    if (used < 1 || used > across)
        return;
    QStringList &c = blk.columns[static_cast<size_t>(used - 1)];
    for (int i = 0; i < c.size(); ++i)
        c[i] = PrtLine.value(i);
}

FillPlan CheckMaxlines(bool fillOn, int labHt, int labWdth, bool sideways, int linPinch, int LabLines)
{
    if (!fillOn || linPinch <= 0 || LabLines <= 0)
        return {};
    // Example: labHt 1440 and linPinch 120 fit 12 lines. With LabLines 3 that is 4 repeats, which
    // is more than 3, so fill is on with 4.
    const int fit = (sideways ? labWdth : labHt) / linPinch;
    const int repeats = fit / LabLines;
    if (repeats > LabLines)
        return {true, repeats};
    return {};
}

} // namespace printing

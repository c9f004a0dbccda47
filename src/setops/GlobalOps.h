#pragma once

#include "setops/GlobalRules.h"
#include "setops/RewriteSet.h"
#include "sets/SetFiles.h"

#include <QString>

namespace common {
struct AppState;
namespace db {
class Recordset;
}
} // namespace common

namespace setops {

// The lines a fill gives each side: the lines that fit the set's label at its point code, or
// the message that refuses the fill (89 no product, 93 no point code, 88 no line fits).
struct FillLines {
    int message = 0;
    qint16 lines = 0;
};
FillLines fillLinesFor(common::db::Recordset &rsProd, common::db::Recordset &rsStyle, qint16 product,
                       const QString &pointText, bool landscape);

// Each side of each marker gets newLines lines from its own stored lines, trimmed and padded,
// its last one repeated.
MarkerStep fillStep(int storedLines, int newLines, bool doubleSided);

// Each marker followed by its mirrored twin; lines is a marker's lines over both sides.
MarkerStep mirrorStep(int lines, const MirrorSettings &settings, const QString &setJust);

// The fill of a set whose header shows the given product, point code and line count, its files
// as seen when that header was read: refused before the files are touched when no line count
// can be had; message 373 when it completes. Raises sets::SetChangedMeanwhile, nothing written,
// when the set is no longer as seen (see RewriteSet).
bool ExpandFill(common::AppState &st, const sets::SetAsSeen &seen, common::db::Recordset &rsProd,
                common::db::Recordset &rsStyle, const common::SetHeader &shown);

// The mirror of the set, as ExpandFill takes it; does nothing when the double-sided setting is
// on. Message 373 when it completes.
bool GlobMirror(common::AppState &st, const sets::SetAsSeen &seen, const MirrorSettings &settings,
                const common::SetHeader &shown);

} // namespace setops

/*
 * Whole-set operations that rewrite a marker file through RewriteSet. One fills each side to as
 * many lines as fit the label; the other adds a mirrored twin after each record. fillLinesFor
 * finds the product and style and counts the lines, and ExpandFill writes that count into the
 * header and runs fillStep. Both pass the set as seen and show message 373 when the rewrite is
 * done.
 */
#include "setops/GlobalOps.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "setops/ChangeSetRules.h"
#include "sets/PointRules.h"

#include <cstring>

namespace setops {

FillLines fillLinesFor(common::db::Recordset &rsProd, common::db::Recordset &rsStyle, qint16 product,
                       const QString &pointText, bool landscape)
{
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    rsProd.Seek(QStringLiteral("="), product);
    // Returns message 89 for an unknown product, 93 for an unknown point style and 88 when no line
    // fits; otherwise the line count.
    if (rsProd.NoMatch())
        return {89, 0};
    const auto style = sets::getstyle(rsStyle, pointText);
    if (!style)
        return {93, 0};
    const qint16 n = linesThatFit(rsProd, *style, landscape);
    if (n <= 0)
        return {88, 0};
    return {0, n};
}

MarkerStep fillStep(int storedLines, int newLines, bool doubleSided)
{
    const int sides = doubleSided ? 2 : 1;
    return [=](RewriteFiles &files) {
        // At least one line per side is copied, so there is a last line to repeat. Example: stored
        // 3, new 5 copies three lines and repeats the third twice; stored 5, new 3 copies three
        // and adds none.
        const int copied = qMax(1, qMin(storedLines, newLines));
        QByteArray lines;
        lines.reserve(qsizetype(qMax(newLines, copied)) * sides * common::kMarkerLineLength);
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            const QByteArrayView rec = files.indexRecord(k);
            const QByteArrayView old = files.lines(RewriteFiles::firstLineOf(rec), storedLines * sides);
            lines.resize(0);
            for (int side = 0; side < sides; ++side) {
                for (int j = 0; j < copied; ++j)
                    RewriteFiles::appendTrimmedLine(
                        old.sliced(qsizetype(side * storedLines + j) * common::kMarkerLineLength, common::kMarkerLineLength),
                        lines);
                char last[common::kMarkerLineLength];
                // The last line written for this side is copied out, then appended once for each
                // missing line.
                std::memcpy(last, lines.constData() + lines.size() - sizeof last, sizeof last);
                for (int j = copied; j < newLines; ++j)
                    lines.append(last, sizeof last);
            }
            files.appendLines(lines);
            files.writeIndex(rec);
        }
        return true;
    };
}

MarkerStep mirrorStep(int lines, const MirrorSettings &settings, const QString &setJust)
{
    return [=](RewriteFiles &files) {
        // Each record is written back unchanged and then followed by its twin, so the rewritten
        // set has two records for each old one.
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            const common::MarkerIndexRecord rec = files.readIndex(k);
            const QByteArray old = files.readLines(rec.MrkFirst, lines);
            QStringList trimmed;
            QByteArray twin;
            for (int j = 0; j < lines; ++j) {
                trimmed << RewriteFiles::lineText(old.sliced(qsizetype(j) * common::kMarkerLineLength,
                                                          common::kMarkerLineLength))
                               .trimmed();
                // The twin line is mirrored from the trimmed line, then justified by the set's
                // stored code.
                const QString mirrored = MirrorLine(trimmed.last(), settings.separator, settings.blankRule);
                twin += common::MarkerLineRecord{justifyTwin(mirrored, setJust)}.encode();
            }
            files.appendLines(old);
            files.writeIndex(rec);
            files.appendLines(twin);
            files.writeIndex(twinIndexRecord(rec, trimmed, settings.separator, settings.blankRule));
        }
        return true;
    };
}

bool ExpandFill(common::AppState &st, const sets::SetAsSeen &seen, common::db::Recordset &rsProd,
                common::db::Recordset &rsStyle, const common::SetHeader &shown)
{
    const FillLines n =
        fillLinesFor(rsProd, rsStyle, shown.SetProd, sets::singleText(shown.SetPoint), shown.SetLand == -1);
    if (n.message) {
        st.ui.messageBox(common::LangMsg(st, n.message));
        return false;
    }
    const bool done = RewriteSet(
        st, seen.files.IdxPath, seen.files.MrkPath,
        [&](common::SetHeader &h) {
            h.SetLines = n.lines;
            return true;
        },
        fillStep(shown.SetLines, n.lines, shown.SetDbl == -1), &seen);
    if (done)
        st.ui.messageBox(common::LangMsg(st, 373));
    return done;
}

bool GlobMirror(common::AppState &st, const sets::SetAsSeen &seen, const MirrorSettings &settings,
                const common::SetHeader &shown)
{
    if (settings.doubleSidedOff)
        return false;
    // Mirroring takes both sides together: 4 lines double-sided gives 8 lines per record.
    const int lines = shown.SetLines * (shown.SetDbl == -1 ? 2 : 1);
    const bool done = RewriteSet(
        st, seen.files.IdxPath, seen.files.MrkPath, [](common::SetHeader &) { return true; },
        mirrorStep(lines, settings, shown.SetJust), &seen);
    if (done)
        st.ui.messageBox(common::LangMsg(st, 373));
    return done;
}

} // namespace setops

#include "setops/GlobalOps.h"

#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "setops/ChangeSetRules.h"
#include "sets/PointRules.h"

namespace setops {

FillLines fillLinesFor(common::db::Recordset &rsProd, common::db::Recordset &rsStyle, qint16 product,
                       const QString &pointText, bool landscape)
{
    rsProd.setIndex(QStringLiteral("ProdIdx"));
    rsProd.Seek(QStringLiteral("="), product);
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
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            const common::MarkerIndexRecord rec = files.readIndex(k);
            const QByteArray old = files.readLines(rec.MrkFirst, storedLines * sides);
            QByteArray lines;
            lines.reserve(qsizetype(newLines) * sides * common::kMarkerLineLength);
            for (int side = 0; side < sides; ++side) {
                QByteArray last;
                const int copied = qMax(1, qMin(storedLines, newLines));
                for (int j = 0; j < copied; ++j) {
                    const qsizetype at = qsizetype(side * storedLines + j) * common::kMarkerLineLength;
                    last = RewriteFiles::lineRecord(RewriteFiles::lineText(old.mid(at, common::kMarkerLineLength)));
                    lines += last;
                }
                for (int j = copied; j < newLines; ++j)
                    lines += last;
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
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            const common::MarkerIndexRecord rec = files.readIndex(k);
            const QByteArray old = files.readLines(rec.MrkFirst, lines);
            QStringList trimmed;
            QByteArray twin;
            for (int j = 0; j < lines; ++j) {
                trimmed << RewriteFiles::lineText(old.mid(qsizetype(j) * common::kMarkerLineLength,
                                                          common::kMarkerLineLength))
                               .trimmed();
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

bool ExpandFill(common::AppState &st, common::db::Recordset &rsProd, common::db::Recordset &rsStyle,
                const common::SetHeader &shown)
{
    const FillLines n =
        fillLinesFor(rsProd, rsStyle, shown.SetProd, sets::singleText(shown.SetPoint), shown.SetLand == -1);
    if (n.message) {
        st.ui.messageBox(common::LangMsg(st, n.message));
        return false;
    }
    st.MaxLines = n.lines;
    st.LineWdth = common::kLineWidth;
    const bool done = RewriteSet(
        st, st.IdxPath, st.MrkPath,
        [&](common::SetHeader &h) {
            h.SetLines = n.lines;
            return true;
        },
        fillStep(shown.SetLines, n.lines, shown.SetDbl == -1));
    if (done)
        st.ui.messageBox(common::LangMsg(st, 373));
    return done;
}

bool GlobMirror(common::AppState &st, const MirrorSettings &settings, const common::SetHeader &shown)
{
    if (settings.doubleSidedOff)
        return false;
    st.LineWdth = common::kLineWidth;
    const int lines = shown.SetLines * (shown.SetDbl == -1 ? 2 : 1);
    const bool done = RewriteSet(
        st, st.IdxPath, st.MrkPath, [](common::SetHeader &) { return true; },
        mirrorStep(lines, settings, shown.SetJust));
    if (done)
        st.ui.messageBox(common::LangMsg(st, 373));
    return done;
}

} // namespace setops

/*
 * Rules for changing a set's header: product texts, how many lines fit the label, the check of a
 * typed line count, the copy of edited fields into the header, and the marker step that gives each
 * marker a new line count.
 */
#include "setops/ChangeSetRules.h"

#include "common/Database.h"
#include "sets/SetEntryLogic.h"

namespace setops {

using common::db::Recordset;

QString productListText(const Recordset &rsProd, quint8 metric)
{
    return sets::productRowText(rsProd, metric != 0 ? QStringLiteral("Desc_2m") : QStringLiteral("Desc_2"));
}

QString storedProductText(const Recordset &rsProd) { return sets::productRowText(rsProd, QStringLiteral("Desc_2")); }

qint16 linesThatFit(const Recordset &rsProd, const sets::StyleRow &style, bool landscape)
{
    const int dim = rsProd.value(landscape ? QStringLiteral("LabWdth") : QStringLiteral("LabHt")).toInt();
    return sets::clampedCapacity(sets::lineCapacity(dim, style.LinPinch));
}

LinesVerdict checkNewLines(const QString &linesText, qint16 maxLines)
{
    // The value is compared before rounding: with maxLines 10, a value of 10.2 gives 88, while
    // zero or a negative gives 87.
    const double v = sets::numberOfText(linesText);
    if (v <= 0 || sets::toWholeNumber(v) == 0)
        return {87, 0};
    if (v > maxLines)
        return {88, 0};
    return {0, sets::toWholeNumber(v)};
}

void applyHeaderChange(common::SetHeader &h, const HeaderChange &c)
{
    h.SetNme = c.name;
    h.SetDsc = c.description;
    h.SetProd = c.product;
    h.SetPoint = c.point;
    if (c.justification >= 0)
        h.SetJust = QString::number(c.justification);
    h.SetLines = c.lines;
    h.SetFont = c.font.left(20);
}

MarkerStep changeLinesStep(int storedLines, int newLines, bool doubleSided)
{
    const int sides = doubleSided ? 2 : 1;
    return [=](RewriteFiles &files) {
        const QByteArray blank = RewriteFiles::lineRecord(QString());
        QByteArray lines;
        for (qint32 k = 1; k <= files.oldCount(); ++k) {
            const QByteArrayView rec = files.indexRecord(k);
            const QByteArrayView old = files.lines(RewriteFiles::firstLineOf(rec), storedLines * sides);
            lines.resize(0);
            for (int side = 0; side < sides; ++side) {
                for (int j = 0; j < qMin(storedLines, newLines); ++j) {
                    const qsizetype at = qsizetype(side * storedLines + j) * common::kMarkerLineLength;
                    RewriteFiles::appendTrimmedLine(old.sliced(at, common::kMarkerLineLength), lines);
                }
                for (int j = storedLines; j < newLines; ++j)
                    lines += blank;
            }
            files.appendLines(lines);
            files.writeIndex(rec);
        }
        return true;
    };
}

} // namespace setops

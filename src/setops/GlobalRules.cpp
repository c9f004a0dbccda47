/*
 * Mirrors a marker's text lines and carries their serial groups over to the mirrored twin.
 * mirrorSources alone decides the new character order. MirrorLine builds the text from that order,
 * and twinIndexRecord uses the same positions to trace each serial field of the twin back to the
 * field of the original it came from. justifyTwin then fits a mirrored line to the line width by
 * the set's justification code.
 */
#include "setops/GlobalRules.h"

#include "sets/SerialFields.h"

#include <tuple>

namespace setops {

// A null first character counts as empty, so a blank settings field also gives "/".
QChar mirrorSeparator(const QString &setting)
{
    return setting.isEmpty() || setting.at(0) == QChar() ? QLatin1Char('/') : setting.at(0);
}

QList<int> mirrorSources(const QString &text, QChar separator, bool blankRule)
{
    QList<int> src;
    src.reserve(text.size());
    auto take = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i)
            src.append(static_cast<int>(i));
    };
    const qsizetype first = text.indexOf(separator);
    // With no separator, or a single one that ends the line, the text keeps its order.
    if (first < 0 || first == text.size() - 1) {
        take(0, text.size());
        return src;
    }
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // Under the blank rule the text up to and including the first run of blanks stays in front,
    // and the parts either side of the separator swap: "AB CD/EF" gives "AB " + "EF" + "/" + "CD",
    // that is "AB EF/CD". q is the first separator, since the run of blanks ends at or before it.
    if (blankRule && blank >= 0 && blank < first) {
        qsizetype headEnd = blank;
        while (headEnd < text.size() && text.at(headEnd) == QLatin1Char(' '))
            ++headEnd;
        const qsizetype q = text.indexOf(separator, headEnd);
        take(0, headEnd);
        take(q + 1, text.size());
        take(q, q + 1);
        take(headEnd, q);
        return src;
    }
    QList<qsizetype> seps;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text.at(i) == separator)
            seps.append(i);
    qsizetype end = text.size();
    // Otherwise the separated parts come in reverse order with the separators kept between them:
    // "A/B/C" gives "C/B/A".
    for (qsizetype s = seps.size() - 1; s >= 0; --s) {
        take(seps[s] + 1, end);
        take(seps[s], seps[s] + 1);
        end = seps[s];
    }
    take(0, end);
    return src;
}

QString MirrorLine(const QString &text, QChar separator, bool blankRule)
{
    QString out;
    out.reserve(text.size());
    for (int i : mirrorSources(text, separator, blankRule))
        out.append(text.at(i));
    return out;
}

QString justifyTwin(const QString &mirrored, const QString &setJust)
{
    const QString m = mirrored.left(common::kLineWidth);
    const QString code = setJust.left(1);
    if (code == QLatin1String("0"))
        return m.leftJustified(common::kLineWidth);
    if (code == QLatin1String("1"))
        return m.rightJustified(common::kLineWidth);
    // Any code other than "0" (left) and "1" (right) centres the line.
    const qsizetype free = common::kLineWidth - m.size();
    // Under 2 free places the line stays left-justified; with 5 free places centring puts 2 blanks
    // in front.
    if (free < 2)
        return m.leftJustified(common::kLineWidth);
    return (QString(free / 2, QLatin1Char(' ')) + m).leftJustified(common::kLineWidth);
}

common::MarkerIndexRecord twinIndexRecord(const common::MarkerIndexRecord &rec, const QStringList &trimmedLines,
                                          QChar separator, bool blankRule)
{
    // The mirror's scan knows only the fixed placeholders.
    const sets::SerialPlaceholders fixed;
    const QList<sets::SerialField> fields = sets::CountSerFields(trimmedLines, fixed);
    QStringList twinLines;
    QList<QList<int>> sources;
    for (const QString &line : trimmedLines) {
        sources.append(mirrorSources(line, separator, blankRule));
        twinLines.append(MirrorLine(line, separator, blankRule));
    }
    const QList<sets::SerialField> twinFields = sets::CountSerFields(twinLines, fixed);

    const auto groups = sets::serialGroups(rec);
    auto newGroups = groups;
    for (qsizetype t = 0; t < twinFields.size(); ++t) {
        const sets::SerialField &tf = twinFields[t];
        const QString &twin = twinLines[tf.line];
        qsizetype lead = 0;
        while (lead < twin.size() && twin.at(lead).isSpace())
            ++lead;
        // The twin field's start is read as 1-based and counted from the twin line's first
        // non-blank. Adding the skipped blanks gives an index into the twin, which sources maps
        // back to a 1-based position in the original line.
        const int origin = sources[tf.line][lead + tf.start - 1] + 1;
        sets::SerialGroup g; // a run past the third had no group
        // Original field r holds group r, in the order serialGroups gives the groups.
        for (qsizetype r = 0; r < fields.size(); ++r)
            if (fields[r].line == tf.line && fields[r].start == origin)
                g = groups[static_cast<size_t>(r)];
        newGroups[static_cast<size_t>(t)] = g;
    }
    // Only the three serial groups change; every other field of rec is kept.
    common::MarkerIndexRecord out = rec;
    std::tie(out.Ser1Frm, out.Ser1To, out.Ser1Inc, out.Ser1Lev) =
        std::tuple(newGroups[0].From, newGroups[0].To, newGroups[0].Inc, newGroups[0].Lev);
    std::tie(out.Ser2Frm, out.Ser2To, out.Ser2Inc, out.Ser2Lev) =
        std::tuple(newGroups[1].From, newGroups[1].To, newGroups[1].Inc, newGroups[1].Lev);
    std::tie(out.Ser3Frm, out.Ser3To, out.Ser3Inc, out.Ser3Lev) =
        std::tuple(newGroups[2].From, newGroups[2].To, newGroups[2].Inc, newGroups[2].Lev);
    return out;
}

} // namespace setops

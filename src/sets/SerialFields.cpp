/*
 * Finds the serial placeholder runs in a marker's lines and turns an index record's three serial
 * groups into print counts and summary texts. CountSerFields scans each trimmed line for runs of
 * the numeric or alpha placeholder and stops at three. Each summary walks the groups from
 * serialGroups and the fields from the scan with the same index, so group k is shown as numbers or
 * characters according to the type of run k. A summary stops at the first group whose level is not
 * 1 to 3, or when the fields run out.
 */
#include "sets/SerialFields.h"

#include "common/Cp1252.h"

#include <cmath>

namespace sets {

QList<SerialField> CountSerFields(const QStringList &lines, const SerialPlaceholders &ph)
{
    QList<SerialField> fields;
    // A null placeholder never equals a character, so an empty setting switches that field type
    // off instead of matching anything.
    auto isPlaceholder = [](QChar c, QChar ph) { return !ph.isNull() && c == ph; };
    for (int i = 0; i < lines.size(); ++i) {
        // Columns are counted in the trimmed line, so leading blanks never shift a field's start.
        const QString text = lines[i].trimmed();
        int pos = 0;
        while (pos < text.size()) {
            const QChar c = text.at(pos);
            // The alpha placeholder wins a tie, so equal settings make every run alpha.
            const bool alpha = isPlaceholder(c, ph.alpha);
            if (!alpha && !isPlaceholder(c, ph.numeric)) {
                ++pos;
                continue;
            }
            SerialField f;
            f.type = alpha ? kSerialAlpha : kSerialNumeric;
            f.line = i;
            // Start is counted from 1: in "AB$$$C" the run begins at index 2, so start is 3.
            f.start = pos + 1;
            // A run lasts only while the same character repeats, so "$$!!" gives a numeric run of
            // width 2 followed by an alpha run of width 2.
            while (pos < text.size() && text.at(pos) == c)
                ++pos;
            // pos has moved past the run. In "AB$$$C" it stops at 5, so the width is 5 + 1 - 3 =
            // 3.
            f.width = pos + 1 - f.start;
            fields.append(f);
            // Scanning stops at the third run, so runs further on, even on later lines, are never
            // reported.
            if (fields.size() == kMaxSerialFields)
                return fields;
        }
    }
    return fields;
}

std::array<SerialGroup, kMaxSerialFields> serialGroups(const common::MarkerIndexRecord &r)
{
    return {SerialGroup{r.Ser1Frm, r.Ser1To, r.Ser1Inc, r.Ser1Lev}, SerialGroup{r.Ser2Frm, r.Ser2To, r.Ser2Inc, r.Ser2Lev},
            SerialGroup{r.Ser3Frm, r.Ser3To, r.Ser3Inc, r.Ser3Lev}};
}

int serialPrintCount(const SerialGroup &g, int type)
{
    // A step of 0 cannot come from the serialisation dialog; such a record counts as by 1.
    const int inc = g.Inc == 0 ? 1 : g.Inc;
    constexpr int firstSmall = 97; // "a"; the six codes below it down to "Z" are never values
    // For an alphabetic field rising from 65 to 100 by 1, the span is 35. It crosses 97, so 6 is
    // taken off and the count is floor(30 / 1) = 30. Falling from 100 to 65 by -1 gives -35 + 6 =
    // -29, and floor(-30 / -1) = 30 as well.
    int span = g.To - g.From;
    if (type != kSerialNumeric) {
        if (inc > 0 && g.From < firstSmall && g.To >= firstSmall)
            span -= 6;
        else if (inc < 0 && g.To < firstSmall && g.From >= firstSmall)
            span += 6;
    }
    // The division is done in double and floored. From 1 to 10 by 2 gives floor(11 / 2) = 5, while
    // from 5 to 1 by 1 gives floor(-3 / 1) = -3, which the next line turns into 0.
    const double steps = std::floor(static_cast<double>(span + inc) / inc);
    return steps < 0 ? 0 : static_cast<int>(steps);
}

QString copiesText(qint32 copies, const SummaryWords &w) { return QString::number(copies) + QLatin1Char(' ') + w.CapCopies; }

QString serialValueText(qint16 v, bool numeric)
{
    // Numeric fields, and codes outside 32 to 255, show as digits. Any other code is read as a
    // single Windows-1252 byte and shown as its character.
    if (numeric || v < 32 || v > 255)
        return QString::number(v);
    return common::decodeCp1252(QByteArray(1, static_cast<char>(v)));
}

namespace {


// "(1 - 10 by 1 Lev: 1)"
QString groupPart(const SerialGroup &g, bool numeric, const SummaryWords &w)
{
    return QStringLiteral("(%1 - %2 by %3 %4 %5)")
        .arg(serialValueText(g.From, numeric), serialValueText(g.To, numeric), QString::number(g.Inc), w.CapLev,
             QString::number(g.Lev));
}

// The groups the summaries show: those in use, in order, up to the first that is not, and
// only as far as the lines hold runs for them.
QList<QString> shownGroupParts(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields,
                               const SummaryWords &w)
{
    QList<QString> parts;
    const auto groups = serialGroups(rec);
    // Both bounds apply: a group in use that has no matching run in the lines is not shown.
    for (int g = 0; g < fields.size() && g < kMaxSerialFields; ++g) {
        if (!groups[g].inUse())
            break;
        parts.append(groupPart(groups[g], fields[g].type == kSerialNumeric, w));
    }
    return parts;
}

} // namespace

GridSummary gridSerSummary(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields,
                           const SummaryWords &w)
{
    // lblNcopies holds only the digits of the copy count. lblNxtCop starts with the same count
    // plus the copies caption.
    GridSummary s{copiesText(rec.MrkCopies, w), QString::number(rec.MrkCopies)};
    const QList<QString> parts = shownGroupParts(rec, fields, w);
    for (int i = 0; i < parts.size(); ++i)
        s.lblNxtCop += (i == 0 ? QStringLiteral(" ") : QStringLiteral(" / ")) + parts[i];
    return s;
}

SlotSummary slotSerSummary(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields, int curAcross,
                           const SummaryWords &w)
{
    SlotSummary s{copiesText(rec.MrkCopies, w), QString()};
    const QList<QString> parts = shownGroupParts(rec, fields, w);
    // When curAcross is not 1, the condition fails at i == 1, so only the first group is shown.
    for (int i = 0; i < parts.size() && (i == 0 || curAcross == 1); ++i)
        s.lblLabSer += (i == 0 ? QString() : QStringLiteral(" / ")) + parts[i];
    return s;
}

QString SerDetailText(const common::MarkerIndexRecord &rec, const QList<SerialField> &fields, const SummaryWords &w)
{
    constexpr int kDetailWidth = 150;
    QString text;
    const auto groups = serialGroups(rec);
    for (int k = 0; k < fields.size() && k < kMaxSerialFields; ++k) {
        const SerialGroup &g = groups[k];
        if (!g.inUse())
            break;
        const bool numeric = fields[k].type == kSerialNumeric;
        // Separators differ by position and type: an alphabetic second group is preceded by two
        // spaces before the dash, while a numeric second group and any third group get one space.
        if (k == 0)
            text += QStringLiteral("Ser #1(");
        else if (k == 1 && !numeric)
            text += QStringLiteral(" -  Ser #2(");
        else
            text += QStringLiteral(" - Ser #%1(").arg(k + 1);
        text += QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8)")
                    .arg(w.CapFrm, serialValueText(g.From, numeric), w.CapTo, serialValueText(g.To, numeric), w.CapInc,
                         QString::number(g.Inc), w.CapLev, QString::number(g.Lev));
    }
    // leftJustified pads shorter text with blanks up to 150 characters. Longer text is left whole,
    // because truncation is off by default.
    return text.leftJustified(kDetailWidth, QLatin1Char(' '));
}

} // namespace sets

/*
 * Turns the serialisation dialog's four text boxes per row into serial groups and decides whether
 * they stand. The box rules for keys and for leaving a box work on text alone, and groupOf turns a
 * row into numbers. serAccept and serCancel walk up to three rows through the same steps in the
 * same order: settle the increment, look for empty boxes and an out-of-range level, check order
 * and step with checkRow, then compare levels and counts with the rows before. Both walks change
 * the rows they are given, so the caller puts them back into the boxes, and writeSerialGroups then
 * copies groups into the index record.
 */
#include "tools/SerRules.h"

#include "common/Numbers.h"

#include <cstdlib>

namespace tools {

namespace {

bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Any value other than From, To and Inc, Lev included, falls through to the level box.
QString &boxText(SerRow &row, SerBox box)
{
    switch (box) {
    case SerBox::From:
        return row.From;
    case SerBox::To:
        return row.To;
    case SerBox::Inc:
        return row.Inc;
    case SerBox::Lev:
        break;
    }
    return row.Lev;
}

// Boxes are tried in From, To, Inc, Lev order, so a row with several empty boxes reports the
// leftmost one.
std::optional<SerBox> firstEmpty(SerRow &row)
{
    for (SerBox b : {SerBox::From, SerBox::To, SerBox::Inc, SerBox::Lev})
        if (boxText(row, b).isEmpty())
            return b;
    return std::nullopt;
}

bool levelInMap(qint16 lev) { return lev >= 1 && lev <= 3; }

// The order check, the count and the increment check of one row's group.
struct RowCheck {
    int message = 0; // 0 when the row passes
    SerBox focus = SerBox::From;
    int count = 0;
};
// Precondition: Inc is not 0, since the else branch divides by -Inc. The count is the number of
// values stepped through, span / step + 1 in integers: From 1, To 10, Inc 3 gives (9 + 3) / 3 = 4
// (1, 4, 7, 10). A step wider than the span plus one is refused but keeps its count: From 1, To 2,
// Inc 5 gives count 1, and 5 > 2 gives 217.
RowCheck checkRow(const sets::SerialGroup &g)
{
    RowCheck r;
    if (g.Inc > 0) {
        if (g.To < g.From)
            return {214, SerBox::From, 0};
        r.count = (g.To - g.From + g.Inc) / g.Inc;
        if (g.Inc > g.To - g.From + 1)
            return {217, SerBox::Inc, r.count};
    } else {
        if (g.From < g.To)
            return {215, SerBox::From, 0};
        // The falling series mirrors the rising one: From 10, To 1, Inc -3 gives (9 + 3) / 3 = 4
        // (10, 7, 4, 1).
        r.count = (g.From - g.To - g.Inc) / -g.Inc;
        if (-g.Inc > g.From - g.To + 1)
            return {217, SerBox::Inc, r.count};
    }
    return r;
}

// Rows 1 and 2 against the rows before them: the allowed level sequences, and equal counts
// for rows that share a level.
bool levelRulesHold(int i, const std::array<int, 3> &lev, const std::array<int, 3> &cnt)
{
    // Row 1: a level-1 first row may be followed by level 1 or 2, and any other first level must
    // drop by exactly one. So 3 then 2 passes and 3 then 3 fails, and equal levels must also give
    // equal counts.
    if (i == 1) {
        const bool ok = lev[0] == 1 ? (lev[1] == 1 || lev[1] == 2) : lev[1] == lev[0] - 1;
        return ok && (lev[0] != lev[1] || cnt[0] == cnt[1]);
    }
    // Row 2: a level-1 middle row allows only 1, 1, 1; otherwise the third level is one above or
    // below the middle. So 1, 2, 1 and 1, 2, 3 pass, but 2, 1, 2 fails. When the third row returns
    // to row 0's level, as in 1, 2, 1, its count must match row 0's.
    const bool ok = lev[1] == 1 ? (lev[0] == 1 && lev[2] == 1) : (lev[2] == lev[1] + 1 || lev[2] == lev[1] - 1);
    if (!ok)
        return false;
    if (lev[2] == lev[0])
        return cnt[0] == cnt[2];
    if (lev[2] == lev[1])
        return cnt[1] == cnt[2];
    return true;
}

// An increment that reads as 0 would divide by zero: it becomes "1" as leaving its box does.
void settleIncrement(SerRow &row)
{
    // An empty increment is left empty so that firstEmpty still reports it instead of it silently
    // becoming "1".
    if (!row.Inc.isEmpty())
        row.Inc = incLeft(row.Inc);
}

} // namespace

bool fromToKeyAllowed(int c, int type)
{
    // Control codes, backspace among them, always pass whatever the field's type.
    if (c < 32)
        return true;
    if (type == sets::kSerialNumeric)
        return isDigit(c);
    // Letter fields take only the ASCII letters A to Z and a to z.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Among control codes only 8, backspace, passes here, and the minus sign is let through in any
// position.
bool incKeyAllowed(int c) { return isDigit(c) || c == '-' || c == 8; }

QString fromToLeft(const QString &text, int type)
{
    if (!text.isEmpty())
        return text;
    return type == sets::kSerialNumeric ? QStringLiteral("1") : QStringLiteral("A");
}

// Any text whose whole-number value is 0 becomes "1", so a step of 0 never survives leaving the
// box.
QString incLeft(const QString &text) { return text.isEmpty() || common::wholeNumberOf<qint16>(text) == 0 ? QStringLiteral("1") : text; }

bool levLeft(QString &text)
{
    // Empty is filled and accepted. A non-empty value is only tested, never rewritten, so an
    // out-of-range level stays in the box for the caller to refuse.
    if (text.isEmpty()) {
        text = QStringLiteral("1");
        return true;
    }
    return levelInMap(common::wholeNumberOf<qint16>(text));
}

void resetRow(SerRow &row)
{
    // The defaults make From equal To with step 1, so a reset row passes checkRow with a count of
    // 1.
    row.From = row.To = row.numeric() ? QStringLiteral("1") : QStringLiteral("A");
    row.Inc = row.Lev = QStringLiteral("1");
}

sets::SerialGroup groupOf(const SerRow &row)
{
    sets::SerialGroup g;
    if (row.numeric()) {
        g.From = common::wholeNumberOf<qint16>(row.From);
        g.To = common::wholeNumberOf<qint16>(row.To);
    } else {
        // A letter row uses its first character's code, and an empty box gives 0.
        g.From = row.From.isEmpty() ? 0 : static_cast<qint16>(row.From.at(0).unicode());
        g.To = row.To.isEmpty() ? 0 : static_cast<qint16>(row.To.at(0).unicode());
    }
    // Inc and Lev are read as numbers for either field type.
    g.Inc = common::wholeNumberOf<qint16>(row.Inc);
    g.Lev = common::wholeNumberOf<qint16>(row.Lev);
    return g;
}

int serDialogCount(const sets::SerialGroup &g)
{
    // Unlike checkRow, this ignores direction: From 7, To 10, Inc 2 gives 3 / 2 + 1 = 2, and From
    // 10, To 7, Inc 2 also gives 2, though checkRow would refuse that order.
    return g.Inc == 0 ? 0 : std::abs(g.To - g.From) / std::abs(static_cast<int>(g.Inc)) + 1;
}

SerAcceptResult serAccept(QList<SerRow> &rows)
{
    SerAcceptResult out;
    // Indexed directly by level 1 to 3; slot 0 is never set.
    std::array<bool, 4> levelSeen{};
    std::array<int, 3> lev{}, cnt{};
    // Index of the row that broke the level rules, or -1 while none has.
    int broke = -1;
    for (int i = 0; i < rows.size() && i < 3; ++i) {
        SerRow &row = rows[i];
        settleIncrement(row);
        if (const auto empty = firstEmpty(row)) {
            // The first refusal ends the walk, and out.passed keeps the rows before it.
            out.refusal = SerAcceptResult::Refusal{216, i, *empty};
            return out;
        }
        const sets::SerialGroup g = groupOf(row);
        if (!levelInMap(g.Lev)) {
            out.refusal = SerAcceptResult::Refusal{211, i, SerBox::Lev};
            return out;
        }
        const RowCheck c = checkRow(g);
        if (c.message) {
            out.refusal = SerAcceptResult::Refusal{c.message, i, c.focus};
            return out;
        }
        lev[i] = g.Lev;
        cnt[i] = c.count;
        // A row that breaks the level rules is not appended. The loop breaks instead of returning,
        // so the level-1 check below still runs.
        if (i > 0 && !levelRulesHold(i, lev, cnt)) {
            broke = i;
            break;
        }
        levelSeen[g.Lev] = true;
        out.passed.append(g);
    }
    // A missing level 1 outranks a broken sequence. With levels 3, 3 the walk breaks at row 1, and
    // only row 0 passed without level 1, so 212 is reported rather than 216. An empty list also
    // gives 212.
    if (!levelSeen[1])
        out.refusal = SerAcceptResult::Refusal{212, 0, std::nullopt};
    else if (broke >= 0)
        out.refusal = SerAcceptResult::Refusal{216, broke, SerBox::Lev};
    return out;
}

QList<sets::SerialGroup> serCancel(QList<SerRow> &rows)
{
    QList<sets::SerialGroup> groups;
    std::array<int, 3> lev{}, cnt{};
    for (int i = 0; i < rows.size() && i < 3; ++i) {
        SerRow &row = rows[i];
        settleIncrement(row);
        // A row with an empty box or an out-of-range level is reset before checkRow, so the check
        // then sees the defaults.
        if (firstEmpty(row) || !levelInMap(groupOf(row).Lev))
            resetRow(row);
        // An order that fails records the count 0; a step too large keeps its count.
        const RowCheck c = checkRow(groupOf(row));
        if (c.message)
            resetRow(row);
        // The level is read after any reset above, so a row reset there records level 1.
        lev[i] = groupOf(row).Lev;
        cnt[i] = c.count;
        // A reset here keeps the recorded level and count for the rows after it.
        if (i > 0 && !levelRulesHold(i, lev, cnt))
            resetRow(row);
        // Every walked row, reset or not, adds one group.
        groups.append(groupOf(row));
    }
    return groups;
}

QString serSummary(qint32 copies, const QList<SerRow> &rows, const sets::SummaryWords &w)
{
    QString s = sets::copiesText(copies, w);
    // Every row in the list is written, not only the first three.
    for (int n = 1; n <= rows.size(); ++n) {
        const SerRow &r = rows[n - 1];
        s += QStringLiteral(" - #%1(%2 %3 %4 %5 %6 %7 %8 %9)")
                 .arg(QString::number(n), w.CapFrm, r.From, w.CapTo, r.To, w.CapInc, r.Inc, w.CapLev, r.Lev);
    }
    return s;
}

void writeSerialGroups(common::MarkerIndexRecord &rec, const QList<sets::SerialGroup> &groups, bool zeroRest)
{
    std::array<qint16 *, 12> words{&rec.Ser1Frm, &rec.Ser1To, &rec.Ser1Inc, &rec.Ser1Lev,
                                   &rec.Ser2Frm, &rec.Ser2To, &rec.Ser2Inc, &rec.Ser2Lev,
                                   &rec.Ser3Frm, &rec.Ser3To, &rec.Ser3Inc, &rec.Ser3Lev};
    for (int i = 0; i < 3; ++i) {
        // Without zeroRest, the groups past the list keep their stored values.
        if (i >= groups.size() && !zeroRest)
            break;
        // Past the end of the list, value() gives a default-constructed group, which is what
        // zeroRest writes.
        const sets::SerialGroup g = groups.value(i);
        *words[4 * i] = g.From;
        *words[4 * i + 1] = g.To;
        *words[4 * i + 2] = g.Inc;
        *words[4 * i + 3] = g.Lev;
    }
}

} // namespace tools

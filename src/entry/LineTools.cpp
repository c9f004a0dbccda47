/*
 * Runs the label-entry line tools over a copy of the grid's line texts. Each tool reads the
 * previous marker's preview captions (through previousLine) or other grid lines, writes through
 * setLine, and returns a ToolNext that tells the window where the focus goes. Tools that fill one
 * line move curLine on with advanceFrom. Tools that fill the whole marker set curLine to the last
 * line and ask for Accept. The grid's size is taken as the marker's line count everywhere, so the
 * caller passes one entry per grid line.
 */
#include "entry/LineTools.h"

#include "sets/MarkerStore.h"

namespace entry {

namespace {

// Only ASCII digits and letters count, so a line ending in a digit or letter of another script
// does not qualify for +1 at end.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }
bool isLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// Pads the list with empty lines up to index i, so a write past its end still lands, and cuts
// longer text at kGridLineMax.
void setLine(QStringList &grid, int i, const QString &text)
{
    while (grid.size() <= i)
        grid.append(QString());
    grid[i] = text.left(kGridLineMax);
}

int lineCount(const QStringList &grid) { return static_cast<int>(grid.size()); }

} // namespace

QString previousLine(const QString &caption)
{
    QString w = caption.trimmed();
    if (w.contains(QLatin1String("&&")))
        w = sets::StringReset(w);
    return w.trimmed();
}

// With labLines 4, curLine 3 gives Accept and stays 3, while curLine 2 becomes 3 with FocusNext.
ToolNext advanceFrom(qint16 &curLine, int labLines)
{
    if (curLine >= labLines - 1)
        return ToolNext::Accept;
    ++curLine;
    return ToolNext::FocusNext;
}

// Numeric mode advances up to nine trailing digits and keeps their width. "AB0099" gives "AB0100",
// and "999" grows to "1000", so the length check below is needed. Alpha mode steps the last
// letter: "A1c" gives "A1d". A final Z or z has no carry and gives none.
std::optional<QString> plusOneAtEnd(const QString &s, bool alpha)
{
    if (s.isEmpty())
        return std::nullopt;
    QString head, next;
    if (!alpha) {
        qsizetype start = s.size();
        while (start > 0 && s.size() - start < 9 && isDigit(s.at(start - 1)))
            --start;
        if (start == s.size())
            return std::nullopt;
        const QString digits = s.mid(start);
        head = s.left(start);
        // Nine digits at most, so the value and its successor fit 32 bits.
        next = QString::number(digits.toInt() + 1).rightJustified(digits.size(), QLatin1Char('0'));
    } else {
        // back() is safe here because empty input returned above.
        const QChar c = s.back();
        if (!isLetter(c) || c == QLatin1Char('Z') || c == QLatin1Char('z'))
            return std::nullopt;
        head = s.chopped(1);
        next = QChar(c.unicode() + 1);
    }
    // A carry that would push the line past its limit leaves it alone rather than cut it.
    if (head.size() + next.size() > kGridLineMax)
        return std::nullopt;
    return head + next;
}

// The source is the previous marker's line at curLine. When it cannot be advanced, the focus stays
// on the current line (except in the case described below).
ToolNext AddOneAtEnd(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions, bool alpha)
{
    const QString s = previousLine(prevCaptions.value(curLine));
    if (s.isEmpty())
        return ToolNext::Nothing;
    const std::optional<QString> line = plusOneAtEnd(s, alpha);
    if (!line) {
        // A full line that ends in no digit keeps the focus where it is.
        const bool noDigit = !alpha && !isDigit(s.back());
        return noDigit && s.size() == kGridLineMax ? ToolNext::Nothing : ToolNext::FocusCurrent;
    }
    setLine(grid, curLine, *line);
    // The grid's size serves as the line count, so the last grid line leads to Accept.
    return advanceFrom(curLine, lineCount(grid));
}

// Only a truly empty caption stops the tool. A caption of blanks passes, writes an empty line and
// moves on.
ToolNext DupLine(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions)
{
    const QString caption = prevCaptions.value(curLine);
    if (caption.isEmpty())
        return ToolNext::Nothing;
    setLine(grid, curLine, previousLine(caption));
    return advanceFrom(curLine, lineCount(grid));
}

// Copies every line, blank ones included. Captions missing from the list give empty lines.
ToolNext DupLab(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions)
{
    const int n = lineCount(grid);
    for (int j = 0; j < n; ++j)
        setLine(grid, j, previousLine(prevCaptions.value(j)));
    curLine = static_cast<qint16>(n - 1);
    return ToolNext::Accept;
}

ToolNext DupRev(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions, bool wholeMarker)
{
    const int n = lineCount(grid);
    if (wholeMarker) {
        for (int j = 0; j < n; ++j)
            setLine(grid, n - 1 - j, previousLine(prevCaptions.value(j)));
    } else {
        if (n < 3)
            return ToolNext::Nothing;
        for (int j = 0; j < n; ++j) {
            const int target = j == 1 ? 2 : j == 2 ? 1 : j;
            setLine(grid, target, previousLine(prevCaptions.value(j)));
        }
    }
    curLine = static_cast<qint16>(n - 1);
    return ToolNext::Accept;
}

ToolNext Fill(QStringList &grid, qint16 &curLine)
{
    const QString p = curLine > 0 ? grid.value(curLine - 1) : QString();
    if (p.isEmpty())
        return ToolNext::FocusFirst;
    const int n = lineCount(grid);
    for (int i = curLine; i < n; ++i)
        setLine(grid, i, p);
    curLine = static_cast<qint16>(n - 1);
    return ToolNext::Accept;
}

// Doubles each non-blank line, with as many blanks between the copies as keep it within the
// printable width W. Leading blanks are dropped first. A line whose doubled text is already too
// wide keeps its text, leading blanks included. k grows until one more blank would exceed W.
ToolNext AddRight(QStringList &grid, qint16 &curLine, int lineTwips, const std::function<int(const QString &)> &widthTwips)
{
    const int W = lineTwips - 101;
    const int n = lineCount(grid);
    for (int i = 0; i < n; ++i) {
        if (grid[i].trimmed().isEmpty())
            continue;
        QString t = grid[i];
        while (t.startsWith(QLatin1Char(' ')))
            t.remove(0, 1);
        if (widthTwips(t + t) > W)
            continue;
        // The grid line's limit also bounds the blanks, whatever a blank measures.
        const int maxBlanks = kGridLineMax - 2 * static_cast<int>(t.size());
        if (maxBlanks < 0)
            continue;
        int k = 0;
        while (k < maxBlanks && widthTwips(t + QString(k + 1, QLatin1Char(' ')) + t) <= W)
            ++k;
        setLine(grid, i, t + QString(k, QLatin1Char(' ')) + t);
    }
    curLine = static_cast<qint16>(n - 1);
    return ToolNext::Accept;
}

// Any index other than 0 to 2 selects the fourth constant. curLine does not move, and the caret
// goes behind the appended text.
ToolNext AppendConstant(QStringList &grid, qint16 curLine, const common::SetHeader &hdr, int index)
{
    if (hdr.SetCon1.trimmed().isEmpty())
        return ToolNext::Nothing;
    const QString &constant = index == 0 ? hdr.SetCon1 : index == 1 ? hdr.SetCon2 : index == 2 ? hdr.SetCon3 : hdr.SetCon4;
    setLine(grid, curLine, grid.value(curLine) + constant.trimmed());
    return ToolNext::FocusCurrentAtEnd;
}

// Without the blank mode, every separator splits the text and the fields are reversed: "A/B/C"
// gives "C/B/A". With it, and a blank before the first separator, the text up to and through that
// run of blanks stays, and the rest swaps around its first separator: "12 AB/CD" gives "12 CD/AB".
std::optional<QString> mirrorText(const QString &s, QChar sep, bool withBlank)
{
    const qsizetype p = s.indexOf(sep);
    if (p < 0 || p == s.size() - 1)
        return std::nullopt;
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (withBlank && blank >= 0 && blank < p) {
        qsizetype end = blank;
        while (end < s.size() && s.at(end) == QLatin1Char(' '))
            ++end;
        const QString head = s.left(end);
        const QString r = s.mid(end);
        const qsizetype q = r.indexOf(sep);
        if (q < 0)
            return std::nullopt;
        return head + r.mid(q + 1) + sep + r.left(q);
    }
    QStringList fields = s.split(sep);
    std::reverse(fields.begin(), fields.end());
    return fields.join(sep);
}

ToolNext MirrorLine(QStringList &grid, qint16 &curLine, const QStringList &prevCaptions, const MirrorSettings &m)
{
    const int n = lineCount(grid);
    QString s;
    if (m.doubleSided) {
        // A side-2 line mirrors the line at the same place of side 1; side 1 has no source.
        const int perSide = n / 2;
        if (curLine >= perSide)
            s = grid.value(curLine - perSide).trimmed();
    } else {
        s = previousLine(prevCaptions.value(curLine));
    }
    const std::optional<QString> mirrored = mirrorText(s, m.separator, m.withBlank);
    if (!mirrored)
        return ToolNext::FocusCurrent;
    setLine(grid, curLine, *mirrored);
    return advanceFrom(curLine, n);
}

} // namespace entry

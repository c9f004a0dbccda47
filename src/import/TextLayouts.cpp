/*
 * Turns the lines of a text file into markers, each a list of stored lines with a copy count,
 * following a TextLayout. readText picks one reader per import type. Each reader pulls lines from
 * a LineReader, cuts them into fields (straight lines, delimited rows in Lines or Marker mode, or
 * type 8's five comma fields), fits every line with LineFit and hands each marker to a
 * MarkerWriter. Progress is asked before each marker or row, and a false answer stops the read.
 * measureText runs the same parsing to find the widest printed line, and ReadImpFil pre-scans a
 * delimited file for its field count and longest field.
 */
#include "import/TextLayouts.h"

#include "common/Numbers.h"
#include "common/SetRecords.h"
#include "import/LineReader.h"
#include "import/SetWriter.h"

#include <cmath>
#include <limits>
#include <vector>

namespace import {

namespace {

// A row of a delimited file taken apart: the markers it gives, each with its stored lines
// (the first `visible` of which print), and the copies of every marker of the row.
struct DelimitedRow {
    QList<QStringList> markers;
    int visible = 0;
    qint32 copies = 1;
};

// Takes the next field off the front of a delimited row.
class FieldCursor {
public:
    FieldCursor(const QString &row, QChar delim) : m_row(row), m_delim(delim) {}
    bool delimiterLeft() const { return m_row.indexOf(m_delim, m_pos) >= 0; }
    // Call only while delimiterLeft() is true: the field runs to the next delimiter, and the
    // cursor moves past it.
    QString take()
    {
        const qsizetype at = m_row.indexOf(m_delim, m_pos);
        const QString field = m_row.mid(m_pos, at - m_pos);
        m_pos = at + 1;
        return field;
    }
    QString rest() const { return m_row.mid(m_pos); }
    // Moves to the end, so no delimiter is left and rest() is empty; any slot read after this
    // comes out empty.
    void clear() { m_pos = m_row.size(); }

private:
    const QString &m_row;
    QChar m_delim;
    qsizetype m_pos = 0;
};

// Lines mode, with or without scores: line l of marker k is field (l - 1) x markers + k.
DelimitedRow parseLinesRow(const TextLayout &layout, const QString &row)
{
    const int markers = layout.scores + 1;
    const int lines = layout.lines + (layout.copiesField ? 1 : 0);
    DelimitedRow out;
    out.visible = layout.lines;
    out.markers = QList<QStringList>(markers);
    FieldCursor cursor(row, layout.delim);
    qint32 copies = 0;
    for (int l = 0; l < lines; ++l) {
        for (int k = 0; k < markers; ++k) {
            QString field;
            if (cursor.delimiterLeft()) {
                field = delimitedField(cursor.take());
            } else if (layout.copiesField) {
                copies = std::max(copies, copiesOf(cursor.rest()));
                cursor.clear();
            } else {
                // Without a copies field the text after the last delimiter fills this slot; fields
                // beyond the last slot are never read.
                field = delimitedField(cursor.rest());
                cursor.clear();
            }
            out.markers[k].append(field);
        }
    }
    // copies starts at 0 and only grows by max, so it is never negative; 0 (none found, or a count
    // of 0) means one copy.
    out.copies = copies == 0 ? 1 : copies;
    return out;
}

DelimitedRow parseMarkerRow(const TextLayout &layout, const QString &row)
{
    // Each of the first n fields is a one-line marker. Example: markerFields 4 with copies gives n
    // 3; the row a,b,c,2 gives markers a, b, c with copies 2, and the row a,2 gives a and two
    // empty markers with copies 2. An n of 0 or less gives no markers.
    const int n = layout.markerFields - (layout.copiesField ? 1 : 0);
    DelimitedRow out;
    out.visible = 1;
    QString copiesSlot;
    FieldCursor cursor(row, layout.delim);
    for (int i = 1; i <= n; ++i) {
        QString slot;
        if (cursor.delimiterLeft()) {
            slot = cursor.take();
            // After the nth field everything left, later delimiters included, is the copies text.
            if (i == n)
                copiesSlot = trimBlanks(cursor.rest());
        } else if (layout.copiesField) {
            copiesSlot = trimBlanks(cursor.rest());
            cursor.clear();
            // The remaining slots, this one included, are filled empty, so the row always gives n
            // markers.
            for (; i <= n; ++i)
                out.markers.append(QStringList{QString()});
            break;
        } else {
            slot = trimBlanks(cursor.rest());
            cursor.clear();
        }
        out.markers.append(QStringList{delimitedField(slot)});
    }
    const qint32 copies = layout.copiesField ? copiesOf(copiesSlot) : 1;
    // Zero and negative counts give one copy.
    out.copies = copies < 1 ? 1 : copies;
    return out;
}

DelimitedRow parseDelimitedRow(const TextLayout &layout, const QString &row)
{
    return layout.linesMode ? parseLinesRow(layout, row) : parseMarkerRow(layout, row);
}

// Types 1 and 3: one stored line and its copies from a text line.
QString straightLine(int type, const QString &line, qint32 *copies)
{
    // Type 3 splits only a line longer than 78 characters: the first 78 are the text and the next
    // four the copies, passed on as read, zero or negative included.
    if (type != kStraight && line.size() > 78) {
        if (copies)
            *copies = copiesOf(line.mid(78, 4));
        return trimBlanks(line.left(78));
    }
    if (copies)
        *copies = 1;
    return trimBlanks(line);
}

// The largest n from 0 to most for which line(n) prints no wider than the label; printed
// widths grow with the text.
template <typename Line>
qsizetype mostThatFits(qsizetype most, const LineFit &fit, const Line &line)
{
    qsizetype lo = 0, hi = most;
    while (lo < hi) {
        // Rounding mid up makes lo = mid always advance. Example: most 10, with texts fitting up
        // to 6, tries 5 (fits), 8, 6 (fits), 7 and returns 6. n = 0 is never measured, so 0 comes
        // back even when nothing fits.
        const qsizetype mid = lo + (hi - lo + 1) / 2;
        if (fit.width(line(mid)) <= fit.labelWidth)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// The longest prefix (or suffix) of text that prints no wider than the label.
QString cutToWidth(const QString &text, const LineFit &fit)
{
    // cutLeft keeps the end of the text, dropping characters from its start.
    auto piece = [&](qsizetype n) { return fit.cutLeft ? text.right(n) : text.left(n); };
    return piece(mostThatFits(text.size(), fit, piece));
}

// Widths of the texts met lately. Rows repeat their texts (terminals, panels), and a table of
// fixed size finds them again cheaply and keeps memory flat whatever the file holds; a text
// that lost its slot is only measured again.
class WidthCache {
public:
    explicit WidthCache(const WidthFn &width) : m_width(width), m_slots(kSlots) {}
    qint32 operator()(const QString &text)
    {
        // kSlots is a power of two, so the mask picks a slot; another text hashing to the same
        // slot replaces it.
        Slot &slot = m_slots[qHash(text) & (kSlots - 1)];
        if (!slot.used || slot.text != text) {
            slot.text = text;
            slot.width = static_cast<qint32>(m_width(text));
            slot.used = true;
        }
        return slot.width;
    }

private:
    static constexpr size_t kSlots = 4096;
    struct Slot {
        QString text;
        qint32 width = 0;
        bool used = false;
    };
    const WidthFn &m_width;
    std::vector<Slot> m_slots;
};

} // namespace

QString trimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b) == QLatin1Char(' '))
        ++b;
    while (e > b && text.at(e - 1) == QLatin1Char(' '))
        --e;
    return (b == 0 && e == text.size()) ? text : text.mid(b, e - b);
}

QString delimitedField(const QString &field)
{
    QString f = trimBlanks(field);
    // size >= 2 keeps a lone quote, which is both first and last character, from being stripped.
    if (f.size() >= 2 && f.front() == QLatin1Char('"') && f.back() == QLatin1Char('"'))
        f = trimBlanks(f.mid(1, f.size() - 2));
    return f;
}

qint32 copiesOf(const QString &text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\n'));
    const double v = std::nearbyint(common::leadingNumber(digits));
    // The negated test also sends a NaN to the minimum.
    if (!(v >= std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    if (v > std::numeric_limits<qint32>::max())
        return std::numeric_limits<qint32>::max();
    return static_cast<qint32>(v);
}

QString LineFit::fitStored(const QString &line) const
{
    if (line.size() <= 122)
        return line;
    return keepEnd ? line.right(122) : line.left(122);
}

QString LineFit::fit(const QString &line) const
{
    // A cut may end at a blank inside the line; that blank would shift a justified line.
    QString text = trimBlanks(common::blankControls(line));
    if (!allFit && !text.isEmpty() && width(text) > labelWidth)
        text = trimBlanks(cutToWidth(text, *this));
    return text.size() > 122 ? trimBlanks(fitStored(text)) : text;
}

PreScan ReadImpFil(LineReader &reader, QChar delim)
{
    PreScan scan;
    QString line;
    while (reader.next(line)) {
        int count = 0;
        // Splits on every delimiter, quoted or not, and an empty line counts as one field. Quotes
        // come off without trimming again, so blanks inside them count toward the length.
        for (const QString &piece : line.split(delim)) {
            QString f = trimBlanks(common::blankControls(piece));
            if (f.size() >= 2 && f.front() == QLatin1Char('"') && f.back() == QLatin1Char('"'))
                f = f.mid(1, f.size() - 2);
            scan.longest = std::max(scan.longest, static_cast<int>(std::min<qsizetype>(f.size(), 32767)));
            ++count;
        }
        scan.fields = std::max(scan.fields, std::min(count, 32767));
    }
    return scan;
}

qint32 measureText(const TextLayout &layout, LineReader &reader, const WidthFn &width)
{
    qint32 widest = 0;
    WidthCache cached(width);
    // Measures what LineFit::fit starts from (controls blanked, blanks trimmed); empty texts are
    // skipped.
    auto measure = [&](const QString &field) {
        const QString text = trimBlanks(common::blankControls(field));
        if (!text.isEmpty())
            widest = std::max(widest, cached(text));
    };
    QString line;
    while (reader.next(line)) {
        // Other types drain the reader without measuring and return 0.
        if (layout.type == kStraight || layout.type == kColumns78) {
            measure(straightLine(layout.type, line, nullptr));
        } else if (layout.type == kDelimited) {
            const DelimitedRow row = parseDelimitedRow(layout, line);
            // Only the first visible lines of a marker print, so a copies slot is not measured.
            for (const QStringList &m : row.markers)
                for (int j = 0; j < row.visible && j < m.size(); ++j)
                    measure(m.at(j));
        }
    }
    return widest;
}

bool AscStraight(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                 const Progress &progress)
{
    qint64 shown = 0;
    QString line;
    for (;;) {
        // Progress hears 1, 2, … before each marker, plus one extra call when the file ends right
        // after a full marker.
        if (progress && !progress(++shown))
            return false;
        QStringList records;
        qint32 copies = 1;
        // Each marker takes layout.lines text lines, and its copies come from the group's last
        // line. A layout of 0 lines or fewer writes nothing.
        while (records.size() < layout.lines && reader.next(line))
            records.append(fit.fit(straightLine(layout.type, line, &copies)));
        if (records.isEmpty())
            return true;
        out.writeMarker(records, copies);
        // A short group means the file ended: it is written, then reading stops.
        if (records.size() < layout.lines)
            return true;
    }
}

namespace {
bool readDelimited(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                   const Progress &progress)
{
    qint64 written = 0;
    QString line;
    while (reader.next(line)) {
        // With one marker per row the number is that of the marker about to be written; otherwise
        // it is the count written so far.
        if (progress && !progress(layout.linesMode && layout.scores == 0 ? written + 1 : written))
            return false;
        const DelimitedRow row = parseDelimitedRow(layout, line);
        for (const QStringList &m : row.markers) {
            QStringList records;
            records.reserve(m.size());
            for (const QString &field : m)
                records.append(fit.fit(field));
            out.writeMarker(records, row.copies);
            ++written;
        }
    }
    return true;
}
} // namespace

bool AscDelLines(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                 const Progress &progress)
{
    // Each reader sets its own mode on a copy, so it works whatever the caller's layout says.
    TextLayout l = layout;
    l.linesMode = true;
    l.scores = 0;
    return readDelimited(l, reader, out, fit, progress);
}

bool AscDelScores(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                  const Progress &progress)
{
    TextLayout l = layout;
    l.linesMode = true;
    return readDelimited(l, reader, out, fit, progress);
}

bool AscDelMarker(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                  const Progress &progress)
{
    TextLayout l = layout;
    l.linesMode = false;
    return readDelimited(l, reader, out, fit, progress);
}

QString spreadFields(const QString &first, const QString &second, const LineFit &fit)
{
    // Blanks after the first field alone would only be stored, never seen.
    if (second.isEmpty())
        return first;
    if (fit.width(first) + fit.width(second) > fit.labelWidth) {
        // As many leading characters of the second as still fit.
        return first + second.left(mostThatFits(second.size(), fit, [&](qsizetype n) { return first + second.left(n); }));
    }
    // The blanks between grow while the whole line still fits.
    auto line = [&](qsizetype n) { return first + QString(n, QLatin1Char(' ')) + second; };
    // The count of blanks is searched from 0 up to the label width, with a negative label width
    // taken as 0.
    return line(mostThatFits(std::max<qsizetype>(fit.labelWidth, 0), fit, line));
}

bool AsciiOther(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
                const Progress &progress)
{
    qint64 shown = 0;
    QString line;
    LineFit rightCut = fit;
    rightCut.cutLeft = false;
    while (reader.next(line)) {
        if (progress && !progress(++shown))
            return false;
        // Only five comma fields are kept, and short rows are padded with empty ones.
        QStringList fields = common::blankControls(line).split(QLatin1Char(','));
        fields = fields.mid(0, 5);
        while (fields.size() < 5)
            fields.append(QString());
        for (QString &f : fields)
            f = trimBlanks(f);
        QStringList records;
        // The first line spreads fields one and two, the second line fields three and four. Every
        // later line takes the fifth field, cut from its end when it is too wide, whatever the
        // fit's cutLeft says.
        for (int i = 0; i < layout.lines; ++i) {
            QString text;
            if (i == 0)
                text = spreadFields(fields[0], fields[1], fit);
            else if (i == 1)
                text = spreadFields(fields[2], fields[3], fit);
            else
                text = fields[4].isEmpty() || fit.width(fields[4]) <= fit.labelWidth ? fields[4]
                                                                                     : cutToWidth(fields[4], rightCut);
            // Only the 122-character cap applies here; the width cuts were made above.
            records.append(fit.fitStored(text));
        }
        out.writeMarker(records, 1);
    }
    return true;
}

bool readText(const TextLayout &layout, LineReader &reader, MarkerWriter &out, const LineFit &fit,
              const Progress &progress)
{
    switch (layout.type) {
    case kStraight:
    case kColumns78:
        return AscStraight(layout, reader, out, fit, progress);
    case kDelimited:
        if (!layout.linesMode)
            return AscDelMarker(layout, reader, out, fit, progress);
        return layout.scores == 0 ? AscDelLines(layout, reader, out, fit, progress)
                                  : AscDelScores(layout, reader, out, fit, progress);
    case kOtherComma:
        return AsciiOther(layout, reader, out, fit, progress);
    // Every other type reads nothing and reports success.
    default:
        return true;
    }
}

} // namespace import

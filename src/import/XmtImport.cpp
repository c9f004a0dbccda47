/*
 * Reads a marker file in which each line's first character gives its type: '8' opens a set, '7'
 * opens a row with its copies, '6' carries text and '5' ends the file. XmtPreScan measures every
 * set in one pass and passes over '9' and '0' lines. DsplXmt turns a set's header line and that
 * scan into its facts. XmtFile then walks the file again, calling findFirstSet once and then
 * XmtImport once for each set. XmtProducts keeps names with their product numbers.
 */
#include "import/XmtImport.h"

#include "import/SetWriter.h"
#include "sets/PointRules.h"

#include <algorithm>

namespace import {

namespace {

// An empty line's code is a blank, which no type uses.
QChar codeOf(const QString &line) { return line.isEmpty() ? QLatin1Char(' ') : line.front(); }

bool endsRow(const QString &line)
{
    const QChar c = codeOf(line);
    return c == QLatin1Char('7') || c == QLatin1Char('8') || c == QLatin1Char('5');
}

// Lines of these types keep their first 122 characters; nothing is measured.
QString storedLine(const QString &text)
{
    LineFit fit;
    fit.allFit = true;
    return fit.fit(text);
}

} // namespace

XmtScan XmtPreScan(LineReader &reader)
{
    XmtScan scan;
    QString line;
    qint64 b = 0;
    int s = 0, c = 0;
    auto closeRow = [&] {
        // A set's row height is the largest number of '6' lines in any of its rows: rows of 3, 5
        // and 2 give 5.
        if (scan.rowLines[s] < c)
            scan.rowLines[s] = c;
    };
    while (reader.next(line)) {
        ++b;
        const QChar code = codeOf(line);
        if (code == QLatin1Char('5'))
            break;
        if (code == QLatin1Char('8')) {
            closeRow();
            // The first '8' moves to index 1, so index 0 holds whatever came before any set, and
            // set n is measured at index n.
            ++s;
            scan.rowLines.append(0);
            scan.longest.append(0);
            c = 0;
        } else if (code == QLatin1Char('7')) {
            closeRow();
            c = 0;
        } else if (code == QLatin1Char('6')) {
            ++c;
            // Leading blanks count: only trailing ones go.
            QString t = line.mid(1);
            while (t.endsWith(QLatin1Char(' ')))
                t.chop(1);
            // Measured without the type character and trailing blanks, capped at 32767: "6  AB  "
            // gives 4.
            scan.longest[s] = std::max(scan.longest[s], static_cast<int>(std::min<qsizetype>(t.size(), 32767)));
        } else if (code != QLatin1Char('9') && code != QLatin1Char('0') && b != 1) {
            scan.result = XmtScan::Result::Refused;
            scan.badCode = code;
            scan.badLine = b;
            return scan;
        }
    }
    closeRow();
    scan.result = s > 0 ? XmtScan::Result::Sets : XmtScan::Result::Empty;
    return scan;
}

int xmtAcross(const QString &name)
{
    static const char *const patterns[] = {"NR1", "NO1", "-S"};
    for (const char *pattern : patterns) {
        const qsizetype at = name.indexOf(QLatin1String(pattern));
        if (at < 0)
            continue;
        // Zero-based: the character two or three places after the pattern's first.
        const qsizetype digit = at + (name.contains(QLatin1String("-S")) ? 2 : 3);
        // "ABNR12" finds NR1 at 2 and the digit '2' at 5, giving 3 across; with no digit there the
        // set is one across.
        if (digit < name.size() && name.at(digit) >= QLatin1Char('0') && name.at(digit) <= QLatin1Char('9'))
            return name.at(digit).digitValue() + 1;
        return 1;
    }
    return 1;
}

XmtSetFacts DsplXmt(const QString &header, const XmtScan &scan, int setNo)
{
    XmtSetFacts f;
    f.name = header.mid(1, 20);
    // The header holds the name in characters 1 to 20, the characters per inch in 22 and 23, and a
    // 'D' at 24 for double.
    f.cpi = sets::toWholeNumber(sets::numberOfText(header.mid(22, 2)));
    const bool known = setNo >= 0 && setNo < scan.rowLines.size();
    f.lines = known ? scan.rowLines[setNo] : 0;
    f.longest = known ? scan.longest[setNo] : 0;
    f.across = xmtAcross(f.name);
    // Lines per marker: 6 lines across 3 give 2, and 5 across 2 give 2; the 0.001 keeps a quotient
    // computed just below a whole number from dropping a line.
    f.lines = static_cast<int>(f.lines / static_cast<double>(f.across) + 0.001);
    f.dbl = header.mid(24, 1) == QLatin1String("D");
    return f;
}

XmtFile::XmtFile(const QString &path) : m_reader(std::make_unique<LineReader>(path)) {}

XmtFile::XmtFile(const QByteArray &bytes) : m_reader(std::make_unique<LineReader>(bytes)) {}

bool XmtFile::nextLine()
{
    // Once ended it stays ended, with m_line empty, until findFirstSet rewinds.
    if (m_ended)
        return false;
    if (!m_reader->next(m_line)) {
        m_ended = true;
        m_line.clear();
        return false;
    }
    return true;
}

bool XmtFile::findFirstSet()
{
    m_reader->rewind();
    m_ended = false;
    // Leaves m_line on the first '8', which XmtImport takes as its starting point.
    while (nextLine()) {
        const QChar code = codeOf(m_line);
        if (code == QLatin1Char('8'))
            return true;
        if (code == QLatin1Char('5'))
            return false;
    }
    return false;
}

// Starts from the set's '8' line in m_line and leaves m_line on the line that ended the set, so
// the next call begins with the following set's head. A set with no rows writes nothing and
// returns true.
bool XmtFile::XmtImport(int across, MarkerWriter &out, const Progress &progress)
{
    across = std::max(across, 1);
    const int lines = out.labLines();
    // The set's head: lines up to its first row.
    for (;;) {
        if (!nextLine())
            return true;
        if (endsRow(m_line))
            break;
    }
    if (codeOf(m_line) != QLatin1Char('7'))
        return true;
    qint64 e = 1;
    for (;;) {
        const qint32 copies = copiesOf(m_line.mid(1, 4));
        QList<QStringList> row(across, QStringList());
        bool rowEnded = false;
        for (int i = 1; !rowEnded; ++i) {
            for (int j = 0; j < across; ++j) {
                if (!nextLine() || endsRow(m_line)) {
                    rowEnded = true;
                    break;
                }
                if (i <= lines)
                    row[j].append(storedLine(m_line.mid(1)));
            }
        }
        for (int j = 0; j < across; ++j) {
            // Every marker of the row is written, empty ones too, each with the row's copies.
            // progress gets the running 1-based marker count, and a false from it stops the import
            // with false.
            if (progress && !progress(e))
                return false;
            out.writeMarker(row[j], copies);
            ++e;
        }
        if (m_ended || codeOf(m_line) != QLatin1Char('7'))
            return true;
    }
}

std::optional<qint16> XmtProducts::find(const QString &name) const
{
    // Names are stored cut or padded to 20 characters ("AB" is stored with 18 trailing blanks).
    // find compares them exactly and returns the first match.
    for (const auto &[stored, product] : m_names)
        if (stored == name)
            return product;
    return std::nullopt;
}

void XmtProducts::remember(const QString &name, qint16 product)
{
    if (!find(name))
        m_names.append({name.leftJustified(20, QLatin1Char(' '), true), product});
}

} // namespace import

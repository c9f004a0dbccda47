/*
 * Reads two foreign marker file formats and passes each marker's lines to a MarkerWriter.
 * VornDatabase pairs an index file of 10-byte records with a companion file of 46-byte records.
 * The first 20 companion records are a directory of set descriptions. DsplVorn finds the next
 * set-mark record in the index and describes that set. VornImport then writes the set DsplVorn
 * last found, using m_markPos and m_across, so the two must be called in that order. Other2File
 * reads a flat file with two leading 77-byte blocks, the second holding the header, followed by
 * fixed-length line records. Every out-of-range offset or count throws IllegalImportFile through
 * refuse.
 */
#include "import/ForeignDatabases.h"

#include "common/Cp1252.h"
#include "common/Paths.h"
#include "import/SetWriter.h"
#include "sets/PointRules.h"

#include <QFileInfo>
#include <QSet>
#include <cmath>

namespace import {

using common::RecordFile;
using common::RecordReader;

namespace {

constexpr int kIndexLength = 10;
constexpr int kCompanionLength = 46;
constexpr int kDirectoryRecords = 20;
constexpr qint16 kSetMark = 30000;
constexpr int kBlock = 77;
const QChar kSep(kVornSeparator);

[[noreturn]] void refuse(const char *why) { throw IllegalImportFile(why); }

QString storedLine(const QString &text)
{
    LineFit fit;
    fit.allFit = true;
    return fit.fit(text);
}

// Always exactly two characters. Example: 5 gives "5 " and 123 gives "12".
QString leftIn2(int v) { return QString::number(v).leftJustified(2, QLatin1Char(' '), true); }

void dropLeadingSeparators(QString &text)
{
    qsizetype n = 0;
    while (n < text.size() && text.at(n) == kSep)
        ++n;
    text.remove(0, n);
}

// Int(v / 250) of a value known not to be negative.
qint64 skipped(qint16 v) { return v / 250; }

} // namespace

// Swaps the last three characters of the file name for "Set" and looks for that file in the same
// folder. Names shorter than three characters give an empty path.
QString vornCompanionPath(const QString &indexPath)
{
    const QFileInfo info(indexPath);
    const QString name = info.fileName();
    if (name.size() < 3)
        return {};
    return common::paths::findExisting(info.path(), name.left(name.size() - 3) + QStringLiteral("Set"));
}

// A run of separators counts once, because the separators after each cut are dropped. A remainder
// that trims to a lone separator ends the count. Example: "A", sep, sep, "B" gives 2.
int vornAcross(QString text)
{
    int n = 1;
    while (text.contains(kSep)) {
        if (trimBlanks(text) == QString(kSep))
            break;
        text = text.mid(text.indexOf(kSep) + 1);
        dropLeadingSeparators(text);
        ++n;
    }
    return n;
}

// Segments are numbered from 1. If i goes past the last segment, the last one reached is returned.
QString vornSegment(QString text, int i)
{
    for (int s = 1; s < i; ++s) {
        const qsizetype at = text.indexOf(kSep);
        if (at < 0)
            break;
        text = text.mid(at + 1);
        dropLeadingSeparators(text);
    }
    if (!trimBlanks(text).isEmpty() && text.contains(kSep))
        text = text.left(text.indexOf(kSep));
    return storedLine(text);
}

// Directory entries lay out kind (2 characters), description (30), cpi (2), lines (2) and flags
// (8). DsplVorn slices these positions back out. The first companion read that fails ends the
// scan. m_setCount is one less than the highest entry kept, so it is -1 when none is kept.
VornDatabase::VornDatabase(const QString &indexPath, const QString &companionPath)
    : m_index(indexPath, kIndexLength, RecordFile::Mode::Read),
      m_companion(companionPath, kCompanionLength, RecordFile::Mode::Read)
{
    m_indexCount = m_index.recordCount();
    m_companionCount = m_companion.recordCount();
    QByteArray rec;
    int last = 0;
    for (int n = 1; n <= kDirectoryRecords && m_companion.read(n, rec); ++n) {
        RecordReader r(rec);
        const qint16 kind = r.int16();
        const QString description = r.text(30);
        const qint16 cpi = r.int16();
        const qint16 lines = r.int16();
        const QString flags = r.text(8);
        if (kind > 3 || trimBlanks(description).isEmpty())
            continue;
        m_dir[n] = leftIn2(kind) + description + leftIn2(cpi) + leftIn2(lines) + flags;
        last = n;
    }
    m_setCount = last - 1;
}

QString VornDatabase::directoryEntry(int n) const { return n >= 1 && n <= kDirectoryRecords ? m_dir[n] : QString(); }

VornDatabase::IndexRecord VornDatabase::indexRecord(qint64 k)
{
    QByteArray rec;
    if (k < 1 || !m_index.read(k, rec))
        refuse("an index record outside the index file");
    RecordReader r(rec);
    IndexRecord out;
    out.first = r.int16();
    out.second = r.int16();
    out.third = r.int16();
    return out;
}

void VornDatabase::checkCompanion(qint64 k) const
{
    if (k < 1 || k > m_companionCount)
        refuse("a companion record outside the companion file");
}

// The range is checked before reading, so a record number past the file is refused rather than
// read.
VornDatabase::TextRecord VornDatabase::textRecord(qint64 k)
{
    checkCompanion(k);
    QByteArray rec;
    if (!m_companion.read(k, rec))
        refuse("a companion record outside the companion file");
    RecordReader r(rec);
    TextRecord out;
    out.lineNo = r.int16();
    out.text = r.text(36);
    out.copies = r.int16();
    return out;
}

// Adds one extra record for every full 250 in v. Example: p 5 and v 500 give 5 + 500 + 2 = 507.
qint64 VornDatabase::indexTarget(qint64 p, qint16 v) const
{
    if (v < 0)
        refuse("a negative index");
    const qint64 k = p + v + skipped(v);
    if (k < 1 || k > m_indexCount)
        refuse("an index past the index file");
    return k;
}

// Follows each row's third field to the next row until a row's third field is zero. The visited
// set and the cap at the index size refuse chains that loop. Every row must point at a companion
// record in range.
QList<VornDatabase::IndexRecord> VornDatabase::rows(qint64 p, qint16 v)
{
    QList<IndexRecord> out;
    QSet<qint64> visited;
    for (;;) {
        const qint64 k = indexTarget(p, v);
        if (visited.contains(k) || out.size() >= m_indexCount)
            refuse("a row chain that loops");
        visited.insert(k);
        const IndexRecord row = indexRecord(k);
        if (row.second == 0 && !out.isEmpty())
            refuse("a row without a companion record");
        checkCompanion(row.second);
        out.append(row);
        if (row.third == 0)
            return out;
        v = row.third;
    }
}

// Passing setNo 1 restarts the scan from the top. A set whose directory entry lacks "X" at
// position 37 is skipped: m_scanPos moves past it and false is returned without reaching the end,
// so the caller can call again.
bool VornDatabase::DsplVorn(int setNo, VornSetFacts &facts)
{
    if (setNo == 1) {
        m_scanPos = 1;
        m_atEnd = false;
    }
    if (m_atEnd)
        return false;
    qint64 mark = 0;
    for (qint64 k = std::max<qint64>(m_scanPos, 1); k <= m_indexCount; ++k) {
        if (indexRecord(k).first == kSetMark) {
            mark = k;
            break;
        }
    }
    if (mark == 0) {
        m_atEnd = true;
        return false;
    }
    // The mark record's second field holds the set's directory number. The record right after the
    // mark is the set header.
    const qint16 d = indexRecord(mark).second;
    const qint64 p = mark + 1;
    const IndexRecord h = indexRecord(p);
    if (h.first < 0 || h.second < 0 || h.third < 0)
        refuse("a negative value in a set header record");
    m_markPos = mark;
    const QString entry = d >= 1 && d <= kDirectoryRecords ? m_dir[d] : QString();
    if (entry.isEmpty() || entry.mid(37, 1) != QLatin1String("X")) {
        m_scanPos = p + skipped(h.second);
        return false;
    }
    const IndexRecord first = indexRecord(indexTarget(p, h.third));
    if (first.second == 0) {
        m_scanPos = p + skipped(h.third);
        return false;
    }
    m_across = vornAcross(textRecord(first.second).text);

    // The set's lines per marker come from characters 34 and 35 of its directory entry.
    const int lines = sets::toWholeNumber(sets::numberOfText(entry.mid(34, 2)));
    int longest = 0;
    for (const IndexRecord &row : rows(p, h.third)) {
        // Finds the longest trimmed segment in the first lines records of every row.
        for (qint64 k = row.second; k < qint64(row.second) + lines && k <= m_companionCount; ++k) {
            for (const QString &segment : textRecord(k).text.split(kSep, Qt::SkipEmptyParts))
                longest = std::max(longest, static_cast<int>(trimBlanks(segment).size()));
        }
    }
    facts = VornSetFacts{};
    facts.description = entry.mid(2, 30);
    facts.cpi = entry.mid(32, 2);
    facts.lines = entry.mid(34, 2);
    facts.fileLines = lines;
    facts.across = m_across;
    facts.longest = longest;
    // The double flag is a "Y" in either case at position 36.
    facts.dbl = entry.mid(36, 1).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    return true;
}

bool VornDatabase::VornImport(MarkerWriter &out, const Progress &progress)
{
    const qint64 p = m_markPos + 1;
    const IndexRecord h = indexRecord(p);
    if (h.first < 0 || h.second < 0 || h.third < 0)
        refuse("a negative value in a set header record");
    // Moves the scan past the whole set, using the header's first field as well. DsplVorn's skip
    // path uses only the second.
    m_scanPos = p + h.first + skipped(h.second);
    const int lines = out.labLines();
    qint64 shown = 0;
    for (const IndexRecord &row : rows(p, h.third)) {
        QList<TextRecord> texts;
        qint16 previous = 0;
        // A marker's lines end at labLines, at the end of the file, or where the line number
        // drops.
        for (qint64 k = row.second; k < qint64(row.second) + lines && k <= m_companionCount; ++k) {
            const TextRecord t = textRecord(k);
            if (t.lineNo < previous)
                break;
            previous = t.lineNo;
            texts.append(t);
        }
        const qint16 copies = textRecord(row.second).copies;
        // Each row becomes m_across markers, one for each segment column. All of them take the
        // copy count of the row's first text record.
        for (int i = 1; i <= m_across; ++i) {
            // A progress callback that returns false cancels the import.
            if (progress && !progress(++shown))
                return false;
            QStringList records;
            for (const TextRecord &t : texts)
                records.append(vornSegment(t.text, i));
            out.writeMarker(records, copies);
        }
    }
    return true;
}

// The file is opened with 1-byte records so positions are byte offsets. The header is the second
// 77-byte block, bytes 78 to 154. Its fields are read by 1-based column: the name at 1 to 15, the
// line count at 17, the line length at 22, lpi at 68 and cpi at 72.
Other2File::Other2File(const QString &path) : m_file(path, 1, RecordFile::Mode::Read)
{
    m_size = m_file.byteSize();
    QByteArray header;
    if (m_size < 2 * kBlock || m_file.readMany(kBlock + 1, kBlock, header) != kBlock)
        refuse("a file shorter than its two leading blocks");
    const QString h = common::decodeCp1252(header);
    auto number = [&h](int from, int width) { return std::nearbyint(sets::numberOfText(h.mid(from - 1, width))); };
    name = h.mid(0, 15);
    const double l = number(17, 5), m = number(22, 5);
    lpi = h.mid(67, 4);
    cpi = h.mid(71, 5);
    if (!(l >= 0 && l <= 32767))
        refuse("a line count out of range");
    if (!(m >= 1 && m <= static_cast<double>(m_size)))
        refuse("a line length out of range");
    lines = static_cast<int>(l);
    maxLength = static_cast<int>(m);
}

bool Other2File::Other2Import(MarkerWriter &out, const Progress &progress)
{
    const int lines = out.labLines();
    // Each line record is the line length plus one byte. Example: maxLength 40 reads 41 bytes and
    // keeps the first 40.
    const qint64 recordBytes = qint64(maxLength) + 1;
    // Data starts right after the two blocks, at byte 155.
    qint64 pos = 2 * kBlock + 1;
    qint64 shown = 0;
    QByteArray buf;
    while (pos <= m_size) {
        if (progress && !progress(++shown))
            return false;
        QStringList records;
        for (int i = 0; i < lines && pos <= m_size; ++i) {
            if (m_file.readMany(pos, recordBytes, buf) < recordBytes)
                return true; // the file ends inside this marker's line record
            pos += recordBytes;
            // NUL bytes are dropped before the line is decoded.
            records.append(storedLine(common::decodeCp1252(buf.left(maxLength).replace('\0', QByteArray()))));
        }
        out.writeMarker(records, 1);
        ++pos; // the separator, which the last marker may lack
    }
    return true;
}

} // namespace import

/*
 * Expands a marker's label lines into the labels its serial fields produce, and counts them.
 * FindSerialFields finds the serial fields and files their numbers by level in LevTbl. LevelLoops
 * nests one loop per level, writes each level's fields into a copy of the outer level's lines
 * through SubstSerialAt and serialText, and hands each finished set of lines to output.
 * MarkerReader reads a marker's index record and its line records through cached blocks, comparing
 * or rereading when the cache may be older than the file. CountLabels combines it with
 * markerLabels to total a range.
 */
#include "printing/SerialEngine.h"

#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "sets/MarkerChunks.h"
#include "sets/SetFiles.h"

#include <QtEndian>
#include <cstring>

namespace printing {

using sets::SerialField;
using sets::SerialGroup;

SerialScan FindSerialFields(const QStringList &lines, const sets::SerialPlaceholders &ph, const SerialGroups &groups)
{
    SerialScan scan;
    // Groups are indexed by field in the scan's order. A field whose group is not in use gets no
    // level.
    scan.SerFlds = sets::CountSerFields(lines, ph);
    for (int f = 0; f < scan.SerCount(); ++f) {
        const SerialGroup &g = groups[static_cast<size_t>(f)];
        if (!g.inUse())
            continue;
        // Lev counts from 1 and picks row Lev − 1. Each field's number, from 1, goes into the
        // row's first zero slot. Example: fields 1 and 3 at level 1 and field 2 at level 2 give
        // rows {1,3} and {2}, with LevelsUsed 2.
        auto &row = scan.LevTbl[static_cast<size_t>(g.Lev - 1)];
        size_t o = 0;
        while (row[o] != 0)
            ++o;
        if (o == 0)
            ++scan.LevelsUsed;
        row[o] = static_cast<qint16>(f + 1);
    }
    return scan;
}

QString serialText(const SerialField &field, const SerialGroup &group, int k, bool backwards)
{
    // k counts from 1. Example: From 5, To 9, Inc 2 backwards with k = 2 gives 9 − 2 = 7.
    const qint64 start = backwards ? group.To : group.From;
    const qint64 step = backwards ? -qint64(group.Inc) : qint64(group.Inc);
    qint64 value = start + (qint64(k) - 1) * step;
    if (field.type == sets::kSerialNumeric) {
        const QString digits = QString::number(static_cast<qint32>(value));
        // Numbers are zero-padded to the field width, at most six zeros: width 4 and value 7 give
        // "0007". A number as wide as the field or wider comes back unpadded.
        if (digits.size() >= field.width)
            return digits;
        return QString(std::min<qsizetype>(field.width - digits.size(), 6), QLatin1Char('0')) + digits;
    }
    // The six codes between "Z" and "a" are never letters of a field.
    constexpr qint64 afterZ = 91, firstSmall = 97;
    // Example: From 'X' (88) stepping 1 with k = 4 reaches 91 and becomes 97, 'a'. Backwards from
    // 'b' (98) with k = 3 reaches 96 and becomes 90, 'Z'. The result is clamped to one 16-bit
    // character.
    if (step > 0 && start < afterZ && value >= afterZ)
        value += 6;
    else if (step < 0 && start >= firstSmall && value < firstSmall)
        value -= 6;
    return QString(QChar(static_cast<char16_t>(std::clamp<qint64>(value, 0, 0xFFFF))));
}

namespace {

int leadingBlanks(const QString &s)
{
    int n = 0;
    while (n < s.size() && s.at(n) == QLatin1Char(' '))
        ++n;
    return n;
}

} // namespace

void SubstSerialAt(QStringList &out, const QStringList &LoadLine, const SerialScan &scan, const SerialGroups &groups,
                   int f, const LevelSteps &k, bool backwards)
{
    const SerialField &field = scan.SerFlds[f];
    const int level = groups[static_cast<size_t>(f)].Lev;
    const auto text = [&](int g) {
        const SerialGroup &group = groups[static_cast<size_t>(g)];
        return serialText(scan.SerFlds[g], group, k[static_cast<size_t>(group.Lev - 1)], backwards);
    };
    // field.start counts from 1, and the stored line's leading blanks are added to it.
    qsizetype pos = field.start - 1 + leadingBlanks(LoadLine.value(field.line));
    // Each earlier-written field on the same line left of this one shifts it by its growth. A
    // width-2 field already replaced by "100" moves this one right by one.
    for (int g = 0; g < scan.SerCount(); ++g) {
        const SerialField &before = scan.SerFlds[g];
        const SerialGroup &group = groups[static_cast<size_t>(g)];
        // Written already: fields of outer levels, and those of this level scanned before it.
        const bool written = group.inUse() && (group.Lev < level || (group.Lev == level && g < f));
        if (g != f && written && before.line == field.line && before.start < field.start)
            pos += text(g).size() - before.width;
    }
    QString &line = out[field.line];
    // The new text replaces exactly field.width characters at pos, so the line grows or shrinks
    // with it.
    line = line.left(pos) + text(f) + line.mid(pos + field.width);
}

void SubstSerial(QStringList &Lev1Line, const QStringList &LoadLine, const SerialScan &scan, const SerialGroups &groups,
                 int f, int k1, bool backwards)
{
    // Only level 1 steps here; levels 2 and 3 stay at their first value.
    SubstSerialAt(Lev1Line, LoadLine, scan, groups, f, {k1, 1, 1}, backwards);
}

namespace {

int levelSteps(const SerialScan &scan, const SerialGroups &groups, int level)
{
    // A level with no fields has one step. Otherwise the count comes from the level's first field
    // alone.
    const qint16 first = scan.LevTbl[static_cast<size_t>(level)][0];
    return first == 0 ? 1 : sets::serialPrintCount(groups[static_cast<size_t>(first - 1)], scan.SerFlds[first - 1].type);
}

} // namespace

bool LevelLoops(const QStringList &LoadLine, const SerialScan &scan, const SerialGroups &groups, bool backwards,
                const std::function<bool()> &cancelled, const std::function<bool(const QStringList &PrtLine)> &output)
{
    const int c1 = levelSteps(scan, groups, 0), c2 = levelSteps(scan, groups, 1), c3 = levelSteps(scan, groups, 2);
    const auto writeLevel = [&](QStringList &lines, int level, const LevelSteps &k) {
        for (qint16 number : scan.LevTbl[static_cast<size_t>(level)]) {
            if (number == 0)
                break;
            SubstSerialAt(lines, LoadLine, scan, groups, number - 1, k, backwards);
        }
    };
    LevelSteps k{1, 1, 1};
    // Each level starts from a copy of the outer level's lines, so an inner step's writes never
    // reach the next outer step. Output runs c1 × c2 × c3 times.
    for (k[0] = 1; k[0] <= c1; ++k[0]) {
        QStringList Lev1Line = LoadLine;
        writeLevel(Lev1Line, 0, k);
        for (k[1] = 1; k[1] <= c2; ++k[1]) {
            QStringList Lev2Line = Lev1Line;
            writeLevel(Lev2Line, 1, k);
            for (k[2] = 1; k[2] <= c3; ++k[2]) {
                QStringList PrtLine = Lev2Line;
                writeLevel(PrtLine, 2, k);
                // Truncation comes after substitution, since grown numbers can push a line past
                // kLineWidth.
                for (QString &line : PrtLine)
                    line.truncate(common::kLineWidth);
                // True means stopped, by cancel or by output returning false. False means every
                // label was handed out. Cancel is checked before each output.
                if (cancelled() || !output(PrtLine))
                    return true;
            }
        }
    }
    return false;
}

qint64 markerLabels(const SerialScan &scan, const SerialGroups &groups)
{
    // Example: used levels counting 3 and 4 give 12. A marker without serial fields gives 1.
    qint64 labels = 1;
    for (const auto &row : scan.LevTbl)
        if (row[0] != 0) {
            const int f = row[0] - 1;
            labels *= sets::serialPrintCount(groups[static_cast<size_t>(f)], scan.SerFlds[f].type);
        }
    return labels;
}

bool skipMarker(qint32 marker, int oddEvenChoice)
{
    // Choice 1 skips even markers, 2 skips odd ones, and any other value keeps all. A negative odd
    // marker's remainder is −1, not 0, so it counts as odd.
    const bool even = marker % 2 == 0;
    return (oddEvenChoice == 1 && even) || (oddEvenChoice == 2 && !even);
}

StoredMarker readStoredMarker(common::RecordFile &idx, common::RecordFile &mrk, qint64 marker, int LabLines)
{
    // A fresh reader with one-record blocks serves this one read.
    return MarkerReader(idx, mrk, LabLines, 1).read(marker);
}

MarkerReader::MarkerReader(common::RecordFile &idx, common::RecordFile &mrk, int LabLines, qint64 blockRecords)
    : m_idx(idx), m_mrk(mrk), m_lines(LabLines), m_blockRecords(std::max<qint64>(blockRecords, 1)), m_deletes(idx, mrk)
{
}

const char *MarkerReader::records(common::RecordFile &file, Block &block, qint64 k, qint64 n)
{
    // A hit needs records k to k + n − 1 inside the cached block. Otherwise max(n, blockRecords)
    // records are read. Example: blockRecords 50 and a block at 100 asked for k = 90 reads from
    // max(1, 41) = 41, ending at 90. Going forward a read starts at k.
    if (k >= block.first && k + n <= block.first + block.count)
        return block.bytes.constData() + (k - block.first) * file.recordLength();
    // A pass going backwards reads the block that ends at the records asked for.
    const qint64 wanted = std::max(n, m_blockRecords);
    const qint64 first = k < block.first ? std::max<qint64>(1, k + n - wanted) : k;
    block.count = file.readMany(first, wanted, block.bytes);
    block.first = first;
    // Only reads of line records are counted, which recordStands uses to know when to compare
    // again.
    if (&block == &m_mrkBlock)
        ++m_linesReads;
    // Null when the file ends before the records asked for.
    if (k + n > block.first + block.count)
        return nullptr;
    return block.bytes.constData() + (k - block.first) * file.recordLength();
}

const char *MarkerReader::indexRecord(qint64 marker)
{
    const qint64 before = m_idxBlock.first;
    // Index records follow kHeaderIndexRecords header records, so marker m is record m +
    // kHeaderIndexRecords.
    const char *index = records(m_idx, m_idxBlock, marker + common::kHeaderIndexRecords, 1);
    // Lines read before these records could be older than they are.
    if (m_idxBlock.first != before || !index)
        m_mrkBlock = {};
    // An index record that cannot be read throws damagedMarker.
    if (!index)
        throw sets::damagedMarker(marker);
    return index;
}

common::MarkerIndexRecord MarkerReader::index(qint64 marker)
{
    return common::MarkerIndexRecord::decode(QByteArray::fromRawData(indexRecord(marker), m_idx.recordLength()));
}

bool MarkerReader::recordStands(qint64 marker, const char *record)
{
    const qint64 k = marker + common::kHeaderIndexRecords;
    const int length = m_idx.recordLength();
    // The whole block again, once after each read of lines, serves every marker whose lines that
    // read brought: the comparison is with a reading made after them.
    const Block &check = m_checkBlock;
    // After a new lines read, or for a record outside the check block, the check block rereads the
    // range the index cache holds. It also notes whether the delete swap had happened by then. A
    // record outside even the new range counts as changed.
    if (m_checkedAfter != m_linesReads || k < check.first || k >= check.first + check.count) {
        m_checkBlock.first = m_idxBlock.first;
        m_checkBlock.count = m_idx.readMany(m_idxBlock.first, m_idxBlock.count, m_checkBlock.bytes);
        m_checkedAfter = m_linesReads;
        m_swappedAtCheck = m_deletes.swapped();
        if (k < check.first || k >= check.first + check.count)
            return false;
    }
    // The record stands when its bytes equal the later reading.
    return std::memcmp(check.bytes.constData() + (k - check.first) * length, record, size_t(length)) == 0;
}

StoredMarker MarkerReader::read(qint64 marker)
{
    const char *first = indexRecord(marker);
    if (m_lineRecords < 0)
        m_lineRecords = m_mrk.recordCount();
    // The record's first four bytes, little-endian, number its first line record. Lines are read
    // only when all LabLines of them lie within the file's record count, taken once.
    const qint32 mrkFirst = qFromLittleEndian<qint32>(first);
    const char *lines = nullptr;
    if (mrkFirst >= 1 && static_cast<qint64>(mrkFirst) + m_lines - 1 <= m_lineRecords)
        lines = records(m_mrk, m_mrkBlock, mrkFirst, m_lines);
    // Unchanged once its lines are read, the record has those lines. Label entry in another
    // program may alter the marker meanwhile.
    if (!lines || (m_recheck && !recordStands(marker, first)))
        return settle(marker);
    // Copies go to asNow; otherwise the decode reads straight from the cached bytes through
    // fromRawData.
    const qsizetype bytes = qsizetype(m_lines) * m_mrk.recordLength();
    if (m_recheck && m_swappedAtCheck)
        return asNow(QByteArray(first, m_idx.recordLength()), QByteArray(lines, bytes));
    return decoded(QByteArray::fromRawData(first, m_idx.recordLength()), QByteArray::fromRawData(lines, bytes));
}

StoredMarker MarkerReader::settle(qint64 marker)
{
    // What was read ahead may be of an older state.
    m_idxBlock = {};
    m_mrkBlock = {};
    m_checkBlock = {};
    QByteArray record, lines;
    // The settled read goes straight to the files, and the line count is refreshed from it.
    sets::readMarkerSettled(m_idx, m_mrk, marker, m_lines, record, lines);
    m_lineRecords = m_mrk.recordCount();
    if (m_recheck && m_deletes.swapped())
        return asNow(record, lines);
    return decoded(record, lines);
}

StoredMarker MarkerReader::asNow(QByteArray record, QByteArray lines)
{
    // A marker that readAsNow cannot give lines comes back deleted, with its index record and no
    // lines.
    if (!m_deletes.readAsNow(record, lines, m_lines)) {
        StoredMarker m = decoded(record, {});
        m.deleted = true;
        return m;
    }
    return decoded(record, lines);
}

StoredMarker MarkerReader::decoded(const QByteArray &record, const QByteArray &lines) const
{
    StoredMarker m;
    m.rec = common::MarkerIndexRecord::decode(record);
    const int length = m_mrk.recordLength();
    // Only whole records are decoded; a trailing part of a record is ignored.
    for (qsizetype at = 0; at + length <= lines.size(); at += length)
        m.lines.append(common::MarkerLineRecord::decode(QByteArray::fromRawData(lines.constData() + at, length)).Text);
    return m;
}

qint64 CountLabels(common::RecordFile &idx, common::RecordFile &mrk, const CountRequest &r)
{
    qint64 total = 0;
    MarkerReader reader(idx, mrk, r.LabLines);
    reader.takeAsHeld();
    for (qint64 m = r.RunFrom; m <= r.RunTo; ++m) {
        // Odd/even skipping applies only when oddEven is set.
        if (r.oddEven && skipMarker(static_cast<qint32>(m), r.oddEvenChoice))
            continue;
        const StoredMarker marker = reader.read(m);
        const SerialGroups groups = sets::serialGroups(marker.rec);
        const SerialScan scan = FindSerialFields(marker.lines, r.placeholders, groups);
        // MrkCopies above 1 overrides VarCopies. Example: 3 copies of 12 labels add 36, and the
        // total is then multiplied by RunCopies.
        const qint64 copies = marker.rec.MrkCopies > 1 ? marker.rec.MrkCopies : r.VarCopies;
        total += copies * markerLabels(scan, groups);
    }
    return total * r.RunCopies;
}

} // namespace printing

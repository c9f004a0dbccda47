#include "common/Errors.h"
#include "common/RecordFile.h"
#include "common/SetRecords.h"
#include "printing/SerialEngine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace printing;
using sets::SerialGroup;

namespace {

SerialGroups groups(std::initializer_list<SerialGroup> g)
{
    SerialGroups out{};
    size_t i = 0;
    for (const SerialGroup &x : g)
        out[i++] = x;
    return out;
}

// The lines of level-1 step k: every level-1 field written in table order.
QStringList level1(const QStringList &lines, const SerialGroups &g, int k, bool backwards = false)
{
    const SerialScan scan = FindSerialFields(lines, {}, g);
    QStringList out = lines;
    for (qint16 number : scan.LevTbl[0])
        if (number != 0)
            SubstSerial(out, lines, scan, g, number - 1, k, backwards);
    return out;
}

// Every label LevelLoops hands out, stopping after `stopAfter` of them.
QStringList loopLabels(const QStringList &lines, const SerialGroups &g, int stopAfter, bool *stopped)
{
    const SerialScan scan = FindSerialFields(lines, {}, g);
    QStringList out;
    *stopped = LevelLoops(
        lines, scan, g, false, [&] { return out.size() >= stopAfter; },
        [&](const QStringList &PrtLine) {
            out << PrtLine.join('|');
            return true;
        });
    return out;
}

TEST(SerialEngineTest, LevelLoopsVaryTheInnermostFastestAndStopOnCancel)
{
    // A level-2 field left of a level-1 field that outgrows its run, and a level 3 after both.
    const SerialGroups g = groups({{1, 2, 1, 2}, {99, 100, 1, 1}, {'A', 'B', 1, 3}});
    bool stopped = true;
    EXPECT_EQ(loopLabels({"$-$$!"}, g, 100, &stopped),
              QStringList({"1-99A", "1-99B", "2-99A", "2-99B", "1-100A", "1-100B", "2-100A", "2-100B"}));
    EXPECT_FALSE(stopped);
    EXPECT_EQ(loopLabels({"$-$$!"}, g, 3, &stopped).size(), 3);
    EXPECT_TRUE(stopped);
}

TEST(SerialEngineTest, ScanFillsTheFieldAndLevelTables)
{
    const SerialGroups g = groups({{7, 20, 1, 1}, {'C', 'Z', 1, 1}, {1, 5, 1, 2}});
    const SerialScan scan = FindSerialFields({"AB$$$-!", "   $$ plain", "!"}, {}, g);
    ASSERT_EQ(scan.SerCount(), 3);
    EXPECT_EQ(scan.SerFlds[0].type, sets::kSerialNumeric);
    EXPECT_EQ(scan.SerFlds[0].start, 3);
    EXPECT_EQ(scan.SerFlds[0].width, 3);
    EXPECT_EQ(scan.SerFlds[1].type, sets::kSerialAlpha);
    EXPECT_EQ(scan.SerFlds[1].start, 7);
    // Counted in the trimmed line; a fourth run stays plain text.
    EXPECT_EQ(scan.SerFlds[2].line, 1);
    EXPECT_EQ(scan.SerFlds[2].start, 1);
    EXPECT_EQ(scan.LevTbl[0], (std::array<qint16, 3>{1, 2, 0}));
    EXPECT_EQ(scan.LevTbl[1], (std::array<qint16, 3>{3, 0, 0}));
    EXPECT_EQ(scan.LevelsUsed, 2);
    EXPECT_EQ(level1({"AB$$$-!", "   $$ plain", "!"}, g, 1)[0], "AB007-C");
}

TEST(SerialEngineTest, RunsWithoutALevelStayPlainText)
{
    const QStringList lines{"N$$-!"};
    for (qint16 lev : {0, 4, -1}) {
        const SerialGroups g = groups({{1, 9, 1, lev}, {'A', 'C', 1, lev}});
        const SerialScan scan = FindSerialFields(lines, {}, g);
        EXPECT_EQ(scan.SerCount(), 2);
        EXPECT_EQ(scan.LevelsUsed, 0);
        EXPECT_EQ(markerLabels(scan, g), 1);
        EXPECT_EQ(level1(lines, g, 1), lines);
    }
}

TEST(SerialEngineTest, LevelOneValues)
{
    struct Case {
        const char *line;
        SerialGroups g;
        int k;
        bool backwards;
        const char *printed;
    } cases[] = {
        {"AB$$$-!", groups({{7, 20, 1, 1}, {'C', 'Z', 1, 1}}), 1, false, "AB007-C"},
        // A value wider than its run moves the later field of the line.
        {"$$-$", groups({{1234, 1300, 1, 1}, {5, 9, 1, 1}}), 1, false, "1234-5"},
        {"$$-$", groups({{1234, 1300, 1, 1}, {5, 9, 1, 1}}), 3, false, "1236-7"},
        // At most six zeros.
        {"$$$$$$$$$", groups({{5, 9, 1, 1}}), 1, false, "0000005"},
        {"x$$$y", groups({{1, 120, 1, 1}}), 100, false, "x100y"},
        // A shorter value moves what follows to the left; a later field still lands.
        {"!!!-$", groups({{'A', 'C', 1, 1}, {1, 3, 1, 1}}), 2, false, "B-2"},
        // The letters skip the six codes between "Z" and "a".
        {"!", groups({{'X', 'c', 1, 1}}), 4, false, "a"},
        {"!", groups({{'X', 'c', 1, 1}}), 6, false, "c"},
        {"!", groups({{'X', 'c', 1, 1}}), 1, true, "c"},
        {"!", groups({{'X', 'c', 1, 1}}), 4, true, "Z"},
        {"!", groups({{'c', 'A', -1, 1}}), 4, false, "Z"},
        {"!", groups({{'c', 'A', -1, 1}}), 29, false, "A"},
        // Each field its own value: the gap moves the letter only.
        {"!$", groups({{'X', 'c', 1, 1}, {1, 6, 1, 1}}), 4, false, "a4"},
        {"$$", groups({{1, 10, 4, 1}}), 3, false, "09"},
        {"$$", groups({{1, 10, 4, 1}}), 3, true, "02"},
        {"$", groups({{-5, 5, 1, 1}}), 1, false, "-5"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(level1({c.line}, c.g, c.k, c.backwards)[0], QString::fromLatin1(c.printed))
            << c.line << " step " << c.k;
}

TEST(SerialEngineTest, SidewaysLinesKeepTheirLeadingBlanks)
{
    const SerialGroups g = groups({{42, 50, 1, 1}});
    const QStringList stored{"   ID $$   "};
    EXPECT_EQ(level1(stored, g, 1)[0], "   ID 42   ");
}

// A set of markers with the given lines and serial groups, as the count reads it.
class CountTest : public ::testing::Test {
protected:
    struct Marker {
        QStringList lines;
        SerialGroups g{};
        qint32 copies = 1;
    };

    void write(const QList<Marker> &markers, int lines)
    {
        idx.open(dir.filePath("s.i01"), common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        mrk.open(dir.filePath("s.m01"), common::kMarkerLineLength, common::RecordFile::Mode::ReadWrite);
        idx.writeMany(1, QByteArray(common::kSetHeaderLength, '\0')); // the header's place
        for (int k = 0; k < markers.size(); ++k) {
            const Marker &m = markers[k];
            common::MarkerIndexRecord r;
            r.MrkFirst = k * lines + 1;
            r.MrkCopies = m.copies;
            r.Ser1Frm = m.g[0].From, r.Ser1To = m.g[0].To, r.Ser1Inc = m.g[0].Inc, r.Ser1Lev = m.g[0].Lev;
            r.Ser2Frm = m.g[1].From, r.Ser2To = m.g[1].To, r.Ser2Inc = m.g[1].Inc, r.Ser2Lev = m.g[1].Lev;
            r.Ser3Frm = m.g[2].From, r.Ser3To = m.g[2].To, r.Ser3Inc = m.g[2].Inc, r.Ser3Lev = m.g[2].Lev;
            r.MrkFlags = "      ";
            idx.write(k + 1 + common::kHeaderIndexRecords, r.encode());
            for (int i = 0; i < lines; ++i)
                mrk.write(r.MrkFirst + i, common::MarkerLineRecord{m.lines.value(i).leftJustified(122)}.encode());
        }
    }
    qint64 count(qint32 from, qint32 to, qint32 varCopies = 1, qint32 runCopies = 1, int oddEven = -1, int lines = 1)
    {
        CountRequest r;
        r.RunFrom = from;
        r.RunTo = to;
        r.VarCopies = varCopies;
        r.RunCopies = runCopies;
        r.oddEven = oddEven >= 0;
        r.oddEvenChoice = std::max(oddEven, 0);
        r.LabLines = lines;
        return CountLabels(idx, mrk, r);
    }

    QTemporaryDir dir;
    common::RecordFile idx, mrk;
};

TEST_F(CountTest, LabelsOfEachMarker)
{
    write({
              {{"!"}, groups({{'X', 'c', 1, 1}})},                                     // 1: 6
              {{"!"}, groups({{'c', 'A', -1, 1}})},                                    // 2: 29
              {{"$$ !"}, groups({{1, 10, 1, 1}, {'A', 'J', 1, 1}})},                   // 3: 10, not 100
              {{"$$ !"}, groups({{1, 10, 1, 0}, {'A', 'J', 1, 0}})},                   // 4: plain text
              {{"$$"}, groups({{1, 10, 0, 1}})},                                       // 5: step 0 as 1
              {{"$-!"}, groups({{1, 3, 1, 1}, {'A', 'B', 1, 2}})},                     // 6: 3 x 2
              {{"!-$"}, groups({{'A', 'B', 1, 3}, {1, 3, 1, 1}})},                     // 7: no level 2
              {{"plain"}, {}, 4},                                                      // 8: own copies
              {{"$"}, groups({{1, 3, 1, 1}}), 2},                                      // 9: 3 x 2
              {{"$$$"}, groups({{10, 1, 1, 1}})},                                      // 10: none
          },
          1);
    const qint64 each[] = {6, 29, 10, 1, 10, 6, 6, 4, 6, 0};
    for (int m = 1; m <= 10; ++m)
        EXPECT_EQ(count(m, m), each[m - 1]) << "marker " << m;
    EXPECT_EQ(count(1, 10), 78);
    // Variable copies stand for markers without their own; run copies multiply the lot.
    EXPECT_EQ(count(4, 4, 3, 2), 6);
    EXPECT_EQ(count(8, 8, 3, 2), 8);
    EXPECT_EQ(count(5, 4), 0);
    // Odd only, then even only.
    EXPECT_EQ(count(1, 4, 1, 1, 1), 6 + 10);
    EXPECT_EQ(count(1, 4, 1, 1, 2), 29 + 1);
    EXPECT_EQ(count(1, 4, 1, 1, 0), 46);
}

TEST_F(CountTest, FieldsOnEitherSideOfADoubleSidedMarkerCount)
{
    write({{{"side one", "$$"}, groups({{1, 12, 1, 1}})}}, 2);
    EXPECT_EQ(count(1, 1, 1, 1, -1, 2), 12);
}

} // namespace

// What a read raised: the error's description, "" for none.
template <class Read>
QString failure(Read read)
{
    try {
        read();
    } catch (const common::PelkError &e) {
        return e.description();
    }
    return {};
}

// The block reader of a pass hands out what the marker-by-marker read does, in any order,
// across the edges of its blocks (two records here), and fails where it fails.
TEST_F(CountTest, PassReaderReadsAsTheSingleRead)
{
    QList<Marker> markers;
    for (int k = 1; k <= 7; ++k)
        markers.append({{QString("m%1 a").arg(k), QString("m%1 b").arg(k)}});
    write(markers, 2);
    const auto pointAt = [&](qint64 marker, qint32 first) {
        QByteArray bytes;
        idx.read(marker + common::kHeaderIndexRecords, bytes);
        common::MarkerIndexRecord r = common::MarkerIndexRecord::decode(bytes);
        r.MrkFirst = first;
        idx.write(marker + common::kHeaderIndexRecords, r.encode());
    };
    // Marker 6 took over the lines of marker 1, as an edit may leave a set.
    pointAt(6, 1);
    MarkerReader reader(idx, mrk, 2, 2);
    for (qint64 m : {1, 2, 3, 7, 6, 5, 4, 4, 2, 6}) {
        const StoredMarker got = reader.read(m), want = readStoredMarker(idx, mrk, m, 2);
        EXPECT_EQ(got.lines, want.lines) << "marker " << m;
        EXPECT_EQ(got.rec.MrkFirst, want.rec.MrkFirst) << "marker " << m;
        EXPECT_EQ(reader.index(m).MrkFirst, want.rec.MrkFirst) << "marker " << m;
    }
    EXPECT_EQ(reader.read(6).lines.value(1).trimmed(), "m1 b");

    // Past the index, and lines past the end of the marker file.
    pointAt(7, 14);
    MarkerReader fresh(idx, mrk, 2, 2);
    for (qint64 m : {8, 7}) {
        const QString want = failure([&] { readStoredMarker(idx, mrk, m, 2); });
        EXPECT_FALSE(want.isEmpty()) << "marker " << m;
        EXPECT_EQ(failure([&] { fresh.read(m); }), want) << "marker " << m;
    }
}

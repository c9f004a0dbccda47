/*
 * Exercises RewriteSet, which rebuilds a set's index and marker files through two caller steps.
 * One step may edit the header; the other reads old markers through RewriteFiles and appends new
 * lines and index records. The fixture's index holds a 190-byte header and 38-byte marker records,
 * and its marker file holds 124-byte line records, so outcomes are checked byte by byte. The tests
 * cover deleted markers, empty sets, damaged or oversized indexes, leftover aside files, a set
 * open in label entry, steps that stop, and a fault injected at every file step of the swap.
 */
#include "SetOpsFixture.h"

#include "common/FileFaults.h"
#include "common/Errors.h"
#include "setops/RewriteSet.h"
#include "support/FileFaultScope.h"

#include <QFile>
#include <QtEndian>
#include <unistd.h>

using namespace setops;
using namespace testing_support;

namespace {

// Copies every marker as it stands, in order.
bool copyMarkers(RewriteFiles &files, int labLines)
{
    for (qint32 k = 1; k <= files.oldCount(); ++k) {
        const common::MarkerIndexRecord rec = files.readIndex(k);
        files.appendLines(files.readLines(rec.MrkFirst, labLines));
        files.writeIndex(rec);
    }
    return true;
}

// Header step that changes nothing and lets the rewrite go on; returning false stops it, as the
// stop test shows.
bool keepHeader(common::SetHeader &) { return true; }

class RewriteSetTest : public SetOpsTest {
protected:
    void SetUp() override
    {
        SetOpsTest::SetUp();
        idx = data("ABC.i00");
        mrk = data("ABC.m00");
    }
    // Callers pass the lines a marker holds, for example four for a double-sided set of two lines
    // a side.
    bool rewrite(int labLines)
    {
        return RewriteSet(st, idx, mrk, keepHeader, [labLines](RewriteFiles &f) { return copyMarkers(f, labLines); });
    }
    // Markers 1 and 3 of a double-sided set of two lines a side, with a dead gap between them
    // where label entry deleted marker 2; SetCon and the stamp hold values no writer makes.
    void writeSetWithGap()
    {
        common::SetHeader h = fixtureHeader(2, true);
        h.SetCon1 = "Const one";
        h.SetCon4 = "Four";
        h.SetStamp = 31000;
        writeFixtureSet(idx, h,
                        {{{"1a", "1b", "1c", "1d"}, 2, "S     ", 3},
                         {{"2a", "2b", "2c", "2d"}},
                         {{"3a", "3b", "3c", "3d"}, 5}});
        const QByteArray bytes = fileBytes(idx);
        QFile out(idx);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes.left(190 + 38) + bytes.mid(190 + 2 * 38));
    }

    QString idx, mrk;
};

} // namespace

TEST_F(RewriteSetTest, DeletedMarkersLinesGoAndUnchangedHeaderBytesStay)
{
    writeSetWithGap();
    // The 190 header bytes, unusual SetCon and stamp included, must come back identical when the
    // header step changes nothing.
    const QByteArray header = fileBytes(idx).left(190);
    ASSERT_TRUE(rewrite(4));

    EXPECT_EQ(fileBytes(idx).left(190), header);
    ASSERT_EQ(markerCountOf(idx), 2);
    EXPECT_EQ(indexRecordAt(idx, 1).MrkFirst, 1);
    EXPECT_EQ(indexRecordAt(idx, 2).MrkFirst, 5);
    EXPECT_EQ(QFile(mrk).size(), 8 * 124);
    EXPECT_EQ(markerLines(idx, 1), QStringList({"1a", "1b", "1c", "1d"}));
    EXPECT_EQ(markerLines(idx, 2), QStringList({"3a", "3b", "3c", "3d"}));
    EXPECT_EQ(indexRecordAt(idx, 1).MrkFlags, "S     ");
    EXPECT_EQ(indexRecordAt(idx, 1).Ser1Lev, 3);
    EXPECT_EQ(indexRecordAt(idx, 2).MrkCopies, 5);
    // No aside, journal or temporary file may remain beside the set.
    EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
}

TEST_F(RewriteSetTest, EmptySetGetsItsHeaderBackAndAnEmptyMarkerFile)
{
    writeFixtureSet(idx, fixtureHeader(3), {});
    const QByteArray before = fileBytes(idx);
    // A set with no markers is the header alone.
    ASSERT_EQ(before.size(), 190);
    ASSERT_TRUE(RewriteSet(st, idx, mrk, keepHeader, [](RewriteFiles &f) {
        EXPECT_EQ(f.oldCount(), 0);
        return true;
    }));
    EXPECT_EQ(fileBytes(idx), before);
    EXPECT_TRUE(QFile::exists(mrk));
    EXPECT_EQ(QFile(mrk).size(), 0);
}

TEST_F(RewriteSetTest, LinesPastTheEndReadEmptyAndALineBeforeTheFirstRollsBack)
{
    writeFixtureSet(idx, fixtureHeader(2), {{{"one", "two"}}});
    ASSERT_TRUE(RewriteSet(st, idx, mrk, keepHeader, [](RewriteFiles &f) {
        const QByteArray lines = f.readLines(2, 3);
        EXPECT_EQ(RewriteFiles::lineText(lines.left(124)).trimmed(), "two");
        EXPECT_EQ(RewriteFiles::lineText(lines.mid(124, 124)).trimmed(), "");
        EXPECT_EQ(lines.size(), 3 * 124);
        return copyMarkers(f, 2);
    }));

    // A damaged record whose lines start at 0.
    {
        // With 38-byte records the 190-byte header spans records 1 to 5, so record 6 is marker 1's
        // index entry.
        common::RecordFile i(idx, 38, common::RecordFile::Mode::ReadWrite);
        common::MarkerIndexRecord r = indexRecordAt(idx, 1);
        r.MrkFirst = 0;
        i.write(6, r.encode());
    }
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    ui.answer();
    // A first line of 0 lies before the marker file's first line. The rewrite gives up with one
    // Error 63 box and leaves both files as they were.
    EXPECT_FALSE(rewrite(2));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 63")) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
}

TEST(RewriteFilesLines, StoredLinesTrimAsTheirTextTrims)
{
    // Builds a raw line record: a little-endian 16-bit length, then 122 bytes of text padded with
    // '#'. The padding would show if bytes past the stored length leaked into the result.
    auto stored = [](int length, const QByteArray &text) {
        QByteArray rec(2, '\0');
        qToLittleEndian<qint16>(qint16(length), rec.data());
        return rec + text.leftJustified(122, '#');
    };
    const QByteArray records[] = {
        RewriteFiles::lineRecord("  W12  "),
        RewriteFiles::lineRecord(""),
        stored(0, ""),
        stored(5, " \tA\xa0" "B"),
        stored(9, "\xa0\x85\x81 x\xe9  \t"),
        stored(122, QByteArray(122, 'Z')),
        stored(122, QByteArray(100, ' ') + "tail"),
    };
    // Whatever the stored length, blanks, tabs or high bytes, appending the trimmed line must
    // equal rebuilding a record from the line's text, after what out already held.
    for (const QByteArray &rec : records) {
        QByteArray out("kept");
        RewriteFiles::appendTrimmedLine(rec, out);
        EXPECT_EQ(out, "kept" + RewriteFiles::lineRecord(RewriteFiles::lineText(rec))) << rec.toHex().data();
    }
    // Lengths below 0 or above the 122-byte text field are refused with PelkError.
    for (const int bad : {-1, 123}) {
        QByteArray out;
        EXPECT_THROW(RewriteFiles::appendTrimmedLine(stored(bad, ""), out), common::PelkError) << bad;
    }
}

TEST_F(RewriteSetTest, AStepThatStopsLeavesTheSetWithoutAnErrorBox)
{
    writeFixtureSet(idx, fixtureHeader(1), {{{"x"}}});
    const QByteArray before = fileBytes(idx);
    // A header step that returns false stops the rewrite, even after changing the header in
    // memory.
    EXPECT_FALSE(RewriteSet(st, idx, mrk, [](common::SetHeader &h) {
        h.SetLines = 9;
        return false;
    }, [](RewriteFiles &) { return true; }));
    // A marker step that returns false also discards the line it appended.
    EXPECT_FALSE(RewriteSet(st, idx, mrk, keepHeader, [](RewriteFiles &f) {
        f.appendLine(RewriteFiles::lineRecord("new"));
        return false;
    }));
    // A stop asked for by a step is no error, so no box appears.
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(fileBytes(idx), before);
    EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
}

TEST_F(RewriteSetTest, ALeftoverAsideFileStopsEveryVersionAndStays)
{
    writeFixtureSet(idx, fixtureHeader(1), {{{"x"}}});
    writeFixtureSet(data("ABC.i01"), fixtureHeader(1), {{{"y"}}});
    {
        QFile aside(data("ABC.IMP"));
        ASSERT_TRUE(aside.open(QIODevice::WriteOnly));
        aside.write("only copy");
    }
    const QByteArray i00 = fileBytes(idx), i01 = fileBytes(data("ABC.i01"));
    // Two answers are queued, one for each refused rewrite.
    ui.answer().answer();
    // ABC.IMP beside the set blocks version 00 and version 01 alike. The aside file keeps its
    // content and neither index changes.
    EXPECT_FALSE(rewrite(1));
    EXPECT_FALSE(RewriteSet(st, data("ABC.i01"), data("ABC.m01"), keepHeader,
                            [](RewriteFiles &f) { return copyMarkers(f, 1); }));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.contains(data("ABC.IMP"))) << ui.boxes[1].text.toStdString();
    EXPECT_EQ(fileBytes(data("ABC.IMP")), "only copy");
    EXPECT_EQ(fileBytes(idx), i00);
    EXPECT_EQ(fileBytes(data("ABC.i01")), i01);

    // The marker's aside file, in another letter case, stops it too.
    QFile::remove(data("ABC.IMP"));
    // The marker file's aside name still matches, although its letter case differs.
    QFile(data("ABC.i01")).copy(data("abc.mmp"));
    ui.answer();
    EXPECT_FALSE(rewrite(1));
    EXPECT_TRUE(ui.boxes[2].text.contains(data("abc.mmp")));
    EXPECT_TRUE(QFile::exists(data("abc.mmp")));
}

TEST_F(RewriteSetTest, AnIndexTooLongToCountItsMarkersIsRefusedAsDamaged)
{
    writeSetWithGap();
    // The index is made sparse at 2^40 bytes. At 38 bytes a record, (2^40 - 190) / 38 is about
    // 2.9e10 markers, past what a qint32 count holds.
    ASSERT_EQ(::truncate(QFile::encodeName(idx).constData(), qint64(1) << 40), 0); // sparse
    const QByteArray mrkBefore = fileBytes(mrk);
    ui.answer();
    EXPECT_FALSE(rewrite(4));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_TRUE(ui.boxes.back().text.startsWith("Error 59 = The set ABC.i00 is damaged ("))
        << ui.boxes.back().text.toStdString();
    // The refusal neither shrinks the index nor touches the marker file.
    EXPECT_EQ(QFile(idx).size(), qint64(1) << 40);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
}

// Also while a failed Save has label entry's files closed, its lock kept.
TEST_F(RewriteSetTest, TheSetOpenInLabelEntryIsRefused)
{
    writeFixtureSet(idx, fixtureHeader(1), {{{"x"}}});
    const QByteArray before = fileBytes(idx);
    // Runs once with label entry's files open and once with them closed. Closing the files alone
    // must not make the set look free.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "its files closed" : "its files open");
        sets::openSetFiles(st, {idx, mrk});
        if (closed) {
            st.SetIdxFile.close();
            st.SetMrkFile.close();
        }
        ui.boxes.clear();
        ui.answer();
        // The index path is given with a "./" step, so the check goes by the file a path names,
        // not its spelling.
        EXPECT_FALSE(RewriteSet(st, f.path("data/./ABC.i00"), mrk, keepHeader, [](RewriteFiles &) { return true; }));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.startsWith("This set is open in label entry")) << ui.boxes[0].text.toStdString();
        EXPECT_EQ(fileBytes(idx), before);
        // Drops unused queued answers, so the next round starts with none.
        ui.boxAnswers.clear();
        sets::closeSetFiles(st);
    }
}

// Every file step of a rewrite of a three-marker double-sided set fails in turn, once: up to the
// swap's journal the set stays as it was, with the error box; after it the swap is finished and
// the new set complete (a failing removal of the journal included).
TEST_F(RewriteSetTest, EachFailingFileStepLeavesTheOldSetOrACompleteNewOne)
{
    const QList<FixtureMarker> markers = {{{"1a", "1b", "1c", "1d"}, 2, "S     ", 3},
                                          {{"2a", "2b", "2c", "2d"}},
                                          {{"3a", "3b", "3c", "3d"}, 7}};
    // The rewrite gives the lines new text, so a finished swap shows.
    auto step = [](RewriteFiles &f) {
        for (qint32 k = 1; k <= f.oldCount(); ++k) {
            const common::MarkerIndexRecord rec = f.readIndex(k);
            const QByteArray lines = f.readLines(rec.MrkFirst, 4);
            for (int j = 0; j < 4; ++j)
                f.appendLine(RewriteFiles::lineRecord(RewriteFiles::lineText(lines.mid(j * 124, 124)) + "!"));
            f.writeIndex(rec);
        }
        return true;
    };
    writeFixtureSet(idx, fixtureHeader(2, true), markers);
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);

    struct Step {
        common::FileStep step;
        QString path;
    };
    QList<Step> steps;
    {
        // A clean run first records every file step except reads, in order, to learn how many
        // steps there are and where the journal rename falls.
        FileFaultScope record([&](common::FileStep s, const QString &p) {
            if (s != common::FileStep::Read)
                steps.append({s, p});
        });
        ASSERT_TRUE(RewriteSet(st, idx, mrk, keepHeader, step));
    }
    const QByteArray idxAfter = fileBytes(idx), mrkAfter = fileBytes(mrk);
    // The journal is the rename to a .pelk-swap name. Steps up to and including it must leave the
    // old set; later ones must leave the new set.
    qsizetype journal = -1;
    for (qsizetype i = 0; i < steps.size(); ++i)
        if (steps[i].step == common::FileStep::Rename && steps[i].path.endsWith(".pelk-swap"))
            journal = i;
    ASSERT_GE(journal, 0);
    int opens = 0, writes = 0, syncs = 0, renames = 0, deletes = 0;
    for (const Step &s : steps) {
        opens += s.step == common::FileStep::Open;
        writes += s.step == common::FileStep::Write;
        syncs += s.step == common::FileStep::Sync;
        renames += s.step == common::FileStep::Rename;
        deletes += s.step == common::FileStep::Delete;
    }
    EXPECT_GE(opens, 4);
    EXPECT_GE(writes, 3);
    EXPECT_GE(syncs, 3);
    EXPECT_EQ(renames, 3); // the journal, then the two files
    EXPECT_EQ(deletes, 1); // the journal

    for (qsizetype fail = 0; fail < steps.size(); ++fail) {
        SCOPED_TRACE(QString("step %1 of %2 on %3").arg(fail).arg(int(steps[fail].step)).arg(steps[fail].path).toStdString());
        writeFixtureSet(idx, fixtureHeader(2, true), markers);
        ui.boxes.clear();
        // A fault at or before the journal rename leaves the old set and one Error 57 box. Any
        // later fault must still end with the new set and no box.
        const bool beforeSwap = fail <= journal;
        if (beforeSwap)
            ui.answer();
        qsizetype at = 0;
        bool result;
        {
            FileFaultScope faults([&](common::FileStep s, const QString &) {
                // Only non-read steps are counted, as in the recording, so fail indexes the same
                // list. The fault fires once and later steps run normally.
                if (s != common::FileStep::Read && at++ == fail)
                    throw common::PelkError(common::ErrDeviceIO);
            });
            result = RewriteSet(st, idx, mrk, keepHeader, step);
        }
        EXPECT_EQ(result, !beforeSwap);
        EXPECT_EQ(ui.boxes.size(), beforeSwap ? 1u : 0u);
        if (beforeSwap && !ui.boxes.empty())
            EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 57"));
        EXPECT_EQ(fileBytes(idx), beforeSwap ? idxBefore : idxAfter);
        EXPECT_EQ(fileBytes(mrk), beforeSwap ? mrkBefore : mrkAfter);
        EXPECT_EQ(dataFiles(), QStringList({"ABC.i00", "ABC.m00"}));
    }
}

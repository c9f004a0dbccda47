/*
 * Exercises MarkerStore against a set written by writeFixtureSet in a temporary program folder,
 * with the files opened through openSetFiles as label entry takes them over. Tests drive the store
 * through ShowMarker, the display's text and copy fields, and StoreMarker, Insert, Delete, Save,
 * ClearSelections or ShowSerDetail. mode is passed by reference, and the store sets it to
 * NewMarker, AlterMarker or InsertMarker. FileFaultScope makes chosen file steps throw, so a
 * failed step can be shown to leave both files byte for byte as before. closeSetFiles, in TearDown
 * and before any second openSet, releases the set.
 */
#include "common/AppState.h"
#include "common/MessageTable.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "MarkerSetFixture.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace sets;
using namespace testing_support;
using common::vbYes;

namespace {

class MarkerStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.installInto(st);
        // Access level 1 by default; one test raises it to 3 to reach the NotAllowed refusal.
        st.AccessLevel = 1;
    }
    void TearDown() override { closeSetFiles(st); }

    // Opens a set of `lines` lines per marker with the given markers, as label entry takes
    // it over, showing the first new marker.
    void openSet(const QList<FixtureMarker> &markers, int across = 1, int slotCount = 1, qint16 lines = 2)
    {
        idx = f.path("data/PANEL.i00");
        mrk = markerPathFor(idx);
        writeFixtureSet(idx, fixtureHeader(lines), markers);
        // The paths, line count and width go into the AppState before openSetFiles, which opens
        // the set from it.
        st.IdxPath = idx;
        st.MrkPath = mrk;
        st.LabLines = lines;
        st.LineWdth = common::kLineWidth;
        openSetFiles(st);
        // The count comes from the markers just written, for example 3 for numbered(3).
        st.MrkCount = static_cast<qint32>(markers.size());
        store = std::make_unique<MarkerStore>(st, across, slotCount);
        // One past the last marker, so the grid opens on a new marker: 3 markers show number 4 and
        // an empty set shows 1.
        qint32 n = st.MrkCount + 1;
        store->ShowMarker(n, mode, st.LabLines);
    }
    void show(qint32 n) { store->ShowMarker(n, mode, st.LabLines); }
    // Typing into the grid is assigning its lines.
    void type(const QStringList &lines) { store->display().txtLab = lines; }
    // Makes every write to a file other than the marker file fail, as a full disk would.
    void failIndexWrites()
    {
        // Only writes fail; reads pass, and so do writes to the marker file. Index writes and any
        // other file the store writes therefore hit ErrDiskFull.
        faults.set([this](common::FileStep step, const QString &path) {
            if (step == common::FileStep::Write && path != mrk)
                throw common::PelkError(common::ErrDiskFull);
        });
    }
    // Compared after failures to show that no extra file is left in the folder.
    QStringList folderEntries() const { return QDir(f.path("data")).entryList(QDir::Files); }

    // Declared first, so it is destroyed last, after store, st and f.
    FileFaultScope faults;
    TestProgramFolder f;
    ScriptedUi ui;
    // ui is declared before st, which is built with it.
    common::AppState st{ui};
    std::unique_ptr<MarkerStore> store;
    QString idx, mrk;
    int mode = -1;
};

QList<FixtureMarker> numbered(int n)
{
    QList<FixtureMarker> m;
    for (int k = 1; k <= n; ++k)
        m.append({{QStringLiteral("M%1").arg(k), QStringLiteral("line 2 of %1").arg(k)}});
    return m;
}

} // namespace

TEST_F(MarkerStoreTest, AppendingToAnEmptySetWritesMarkerOneAndMovesOn)
{
    openSet({});
    EXPECT_EQ(mode, NewMarker);
    st.MrkIdx.MrkFlags = "S     "; // left over from a marker shown before
    // The first line has blanks around it; the second is shorter than the width.
    type({"   A&B  ", " x"});
    const StoreOutcome out = store->StoreMarker(mode);

    ASSERT_TRUE(out.stored);
    EXPECT_EQ(st.MrkCount, 1);
    EXPECT_EQ(st.CurMrk, 1);
    const auto rec = indexRecordAt(idx, 1);
    EXPECT_EQ(rec.MrkFirst, 1);
    EXPECT_EQ(rec.MrkCopies, 1);
    EXPECT_EQ(rec.MrkFlags, "      ");
    // Six 38-byte records: marker k goes at record k+6 when written, so the sixth record is marker
    // 1.
    EXPECT_EQ(QFile(idx).size(), 6 * 38);
    int length = 0;
    EXPECT_EQ(lineAt(mrk, 1, &length), "A&B");
    // The length word shows the line stored padded to the full 122-character width.
    EXPECT_EQ(length, 122);
    EXPECT_EQ(lineAt(mrk, 2), "x");

    const MarkerDisplay &d = store->display();
    // After the store, the grid has moved on to marker 2, a new one with empty lines and one copy.
    EXPECT_EQ(d.lblNxtLab, "2");
    EXPECT_EQ(d.lblTotLab, "1 Markers");
    EXPECT_EQ(d.lblNxtCop, "1 Copies");
    EXPECT_EQ(d.txtLab, QStringList({"", ""}));
    EXPECT_EQ(mode, NewMarker);
    ASSERT_TRUE(out.scroll);
    EXPECT_EQ(*out.scroll, std::make_pair(2, 1));
    // The preview shows the stored marker with "&" doubled for its label; the grid does not.
    EXPECT_EQ(d.previews[0].lblLab, QStringList({"A&&B", "x"}));
    // Showing a stored marker switches the mode to AlterMarker.
    show(1);
    EXPECT_EQ(store->display().txtLab, QStringList({"A&B", "x"}));
    EXPECT_EQ(mode, AlterMarker);
}

TEST_F(MarkerStoreTest, PastedControlCharactersAreStoredAsBlanks)
{
    openSet({});
    // Tab, line feed, carriage return, NUL, 0x1F and 0x01 each become a blank. The first line
    // stores " a b c d e ", and lineAt trims it.
    type({QString::fromLatin1("\ta\tb\nc\rd") + QChar(0) + "e\x1F", "x\x01"});
    ASSERT_TRUE(store->StoreMarker(mode).stored);
    EXPECT_EQ(lineAt(mrk, 1), "a b c d e") << "no line break or box inside a stored line";
    EXPECT_EQ(lineAt(mrk, 2), "x");
}

TEST_F(MarkerStoreTest, PreviewSlotsShowTheMarkersBeforeInTheirColumns)
{
    openSet(numbered(7), 3, 6);
    // Slot s sits in column 2 - s % 3, so listed right to left per row.
    struct Case {
        qint32 shown;
        std::vector<QString> numbers; // slots 0..5
    } cases[] = {
        {5, {"", "", "4", "3", "2", "1"}},
        {7, {"6", "5", "4", "3", "2", "1"}},
        {1, {"", "", "", "", "", ""}},
        {8, {"", "", "7", "6", "5", "4"}},
    };
    for (const Case &c : cases) {
        show(c.shown);
        std::vector<QString> got;
        for (const PreviewSlot &s : store->display().previews)
            got.push_back(s.lblLabNo);
        EXPECT_EQ(got, c.numbers) << "showing " << c.shown;
    }
    // Slot 2 holds marker 4's lines and copies; blank slot 0 still holds one empty string per set
    // line.
    show(5);
    EXPECT_EQ(store->display().previews[2].lblLab, QStringList({"M4", "line 2 of 4"}));
    EXPECT_EQ(store->display().previews[2].lblLabCop, "1 Copies");
    EXPECT_EQ(store->display().previews[0].lblLab, QStringList({"", ""}));
}

TEST_F(MarkerStoreTest, AlterRewritesTheMarkersOwnLines)
{
    openSet(numbered(3));
    // Marker 2 begins at line (2-1)*2+1 = 3 with two lines per marker.
    show(2);
    store->display().lblNcopies = "4";
    type({"changed", ""});
    ASSERT_TRUE(store->StoreMarker(mode).stored);
    EXPECT_EQ(indexRecordAt(idx, 2).MrkFirst, 3);
    EXPECT_EQ(indexRecordAt(idx, 2).MrkCopies, 4);
    EXPECT_EQ(lineAt(mrk, 3), "changed");
    // Still six line records, because three markers of two lines each are rewritten in place.
    EXPECT_EQ(QFile(mrk).size(), 6 * 124);
    EXPECT_EQ(store->display().lblNxtLab, "3");
    EXPECT_EQ(st.MrkCount, 3);
}

TEST_F(MarkerStoreTest, InsertBeforeMarkerOneMakesItMarkerOne)
{
    openSet(numbered(3));
    show(1);
    ui.answer(vbYes);
    // Insert asks with No as the default (button 2), and with Yes it leaves the grid in
    // InsertMarker.
    ASSERT_EQ(store->Insert(mode), InsertOutcome::Ready);
    EXPECT_EQ(ui.boxes.back().text, "Insert Label No. 1");
    EXPECT_EQ(ui.boxes.back().defaultButton, 2);
    EXPECT_EQ(mode, InsertMarker);
    type({"new first", ""});
    ASSERT_TRUE(store->StoreMarker(mode).stored);

    EXPECT_EQ(st.MrkCount, 4);
    EXPECT_EQ(markerCountOf(idx), 4);
    EXPECT_EQ(indexRecordAt(idx, 1).MrkFirst, 7); // appended lines, right after the header
    EXPECT_EQ(lineAt(mrk, 7), "new first");
    EXPECT_EQ(indexRecordAt(idx, 2).MrkFirst, 1); // the old marker 1
    // Old marker 3 is now marker 4 and keeps its lines from 5.
    EXPECT_EQ(indexRecordAt(idx, 4).MrkFirst, 5);
    // The grid moves to the marker after the insert point.
    EXPECT_EQ(store->display().lblNxtLab, "2");
    EXPECT_EQ(store->display().txtLab.first(), "M1");
    EXPECT_TRUE(folderEntries() == QStringList({"PANEL.i00", "PANEL.m00"}));
}

TEST_F(MarkerStoreTest, InsertIsRefusedOnANewMarkerAndSilentOnOneMarker)
{
    openSet(numbered(2));
    ui.answer();
    EXPECT_EQ(store->Insert(mode), InsertOutcome::Illegal);
    EXPECT_EQ(ui.boxes.back().text, "Illegal Insert");
    // On a new marker, Insert refuses with a box and leaves the mode as it was.
    EXPECT_EQ(mode, NewMarker);

    // The first set is released before openSet writes and opens the next one.
    closeSetFiles(st);
    openSet(numbered(1));
    show(1);
    const size_t boxes = ui.boxes.size();
    // With one marker, Insert refuses without a box.
    EXPECT_EQ(store->Insert(mode), InsertOutcome::TooFewMarkers);
    EXPECT_EQ(ui.boxes.size(), boxes);
    EXPECT_EQ(mode, AlterMarker);

    // A bottom-level operator on a standard set is stopped first.
    st.AccessLevel = 3;
    store->NotQuickSet = -1;
    ui.answer();
    EXPECT_EQ(store->Insert(mode), InsertOutcome::NotAllowed);
    EXPECT_EQ(ui.beeps, 1);
}

TEST_F(MarkerStoreTest, FailedInsertLeavesTheSetAsItWas)
{
    openSet(numbered(3));
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    show(2);
    ui.answer(vbYes);
    ASSERT_EQ(store->Insert(mode), InsertOutcome::Ready);
    type({"typed", "kept"});
    failIndexWrites();
    ui.answer();
    EXPECT_FALSE(store->StoreMarker(mode).stored);

    // The store reports the disk error in a box rather than throwing.
    EXPECT_TRUE(ui.boxes.back().text.startsWith("Error 61"));
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(st.MrkCount, 3);
    EXPECT_EQ(store->display().txtLab, QStringList({"typed", "kept"}));
    // Typed lines and mode stay, so the operator can repeat the insert.
    EXPECT_EQ(mode, InsertMarker);
    EXPECT_TRUE(folderEntries() == QStringList({"PANEL.i00", "PANEL.m00"}));

    // The set stays usable: the same insert goes through once the disk is back.
    faults.clear();
    ASSERT_TRUE(store->StoreMarker(mode).stored);
    EXPECT_EQ(indexRecordAt(idx, 2).MrkFirst, 7);
    EXPECT_EQ(lineAt(mrk, 8), "kept");
}

TEST_F(MarkerStoreTest, FailedAppendCountsNothing)
{
    openSet(numbered(2));
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    type({"lost?", ""});
    failIndexWrites();
    ui.answer();
    EXPECT_FALSE(store->StoreMarker(mode).stored);
    EXPECT_EQ(st.MrkCount, 2);
    // CurMrk stays on marker 2, the last stored.
    EXPECT_EQ(st.CurMrk, 2);
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    // The typed text stays in the grid.
    EXPECT_EQ(store->display().txtLab.first(), "lost?");
}

TEST_F(MarkerStoreTest, DeletingTheLastMarkerLeavesANewMarkerOfTheSameNumber)
{
    openSet(numbered(3));
    show(3);
    ui.answer(vbYes);
    // Yes answers the delete question for marker 3.
    ASSERT_TRUE(store->Delete(mode));
    EXPECT_EQ(ui.boxes.back().text, "Delete Label No. 3");
    EXPECT_EQ(st.MrkCount, 2);
    EXPECT_EQ(markerCountOf(idx), 2);
    EXPECT_EQ(mode, NewMarker);
    EXPECT_EQ(store->display().lblNxtLab, "3");
    EXPECT_EQ(store->display().lblTotLab, "2 Markers");
    // Its lines stay in the file, blanked.
    EXPECT_EQ(QFile(mrk).size(), 6 * 124);
    int length = -1;
    lineAt(mrk, 5, &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(lineAt(mrk, 3), "M2");
}

TEST_F(MarkerStoreTest, DeleteThatCannotRebuildTheIndexKeepsTheMarkerAndItsLines)
{
    openSet(numbered(3));
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    show(2);
    failIndexWrites();
    // Yes to the question, then one reply for the error box.
    ui.answer(vbYes).answer();
    EXPECT_FALSE(store->Delete(mode));
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(st.MrkCount, 3);

    // No answer, or a new marker in the grid: nothing happens.
    faults.clear();
    // Answering No deletes nothing.
    ui.answer(common::vbNo);
    EXPECT_FALSE(store->Delete(mode));
    // Showing 4, a new marker, makes Delete refuse.
    show(4);
    EXPECT_FALSE(store->Delete(mode));
    EXPECT_EQ(fileBytes(idx), idxBefore);
}

TEST_F(MarkerStoreTest, SaveSaysSavedOnlyWhenTheFilesAreBack)
{
    openSet(numbered(1));
    ui.answer();
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(ui.boxes.back().text, "File has been saved....");
    // After the save both set files are open again.
    EXPECT_TRUE(st.SetIdxFile.isOpen() && st.SetMrkFile.isOpen());

    // The marker file has gone from under the set.
    QFile::remove(mrk);
    ui.answer();
    EXPECT_FALSE(store->Save());
    // Saving with the marker file gone reports an error box and returns false.
    EXPECT_TRUE(ui.boxes.back().text.startsWith("Error 53"));
    // The failed save does not recreate the missing file.
    EXPECT_FALSE(QFile::exists(mrk));
}

TEST_F(MarkerStoreTest, ClearSelectionsBlanksOnlySelectedMarkers)
{
    auto markers = numbered(3);
    markers[0].flags = "S     ";
    markers[2].flags = "SX    ";
    markers[1].flags = "X     ";
    openSet(markers);
    store->ClearSelections();
    // A flag string starting with S is blanked in full, so "SX" clears too; "X" alone is kept.
    EXPECT_EQ(indexRecordAt(idx, 1).MrkFlags, "      ");
    EXPECT_EQ(indexRecordAt(idx, 2).MrkFlags, "X     ");
    EXPECT_EQ(indexRecordAt(idx, 3).MrkFlags, "      ");
}

// Every step of a clear failed in turn: the selections all go or all stay, for a few markers
// (one write in place) and for a span too long for one (the index swapped in).
TEST_F(MarkerStoreTest, ClearSelectionsIsAllOrNothing)
{
    // 3 markers fit one write in place, and 300 need the index swapped in.
    for (const int last : {3, 300}) {
        auto markers = numbered(last);
        markers[0].flags = "S     ";
        markers[last - 1].flags = "S     ";
        markers[1].flags = "X     ";
        // Reads the flags of markers 1, 2 and the last from disk.
        auto flags = [&] {
            QStringList out;
            for (int k : {1, 2, last})
                out.append(indexRecordAt(idx, k).MrkFlags);
            return out;
        };
        const QStringList selected{"S     ", "X     ", "S     "}, cleared{"      ", "X     ", "      "};
        int steps = 0;
        openSet(markers);
        // A first, fault-free pass counts the non-read steps, so each later round can fail exactly
        // one of them.
        faults.set([&](common::FileStep s, const QString &) { steps += s != common::FileStep::Read; });
        store->ClearSelections();
        faults.clear();
        ASSERT_EQ(flags(), cleared) << last;
        ASSERT_GT(steps, 0);
        closeSetFiles(st);
        // Round failAt makes the failAt-th non-read step throw ErrDiskFull, from the first step to
        // the last.
        for (int failAt = 1; failAt <= steps; ++failAt) {
            openSet(markers);
            const QByteArray idxBefore = fileBytes(idx);
            int step = 0;
            faults.set([&](common::FileStep s, const QString &) {
                if (s != common::FileStep::Read && ++step == failAt)
                    throw common::PelkError(common::ErrDiskFull);
            });
            // Replies for any error boxes the failure raises.
            ui.answer().answer();
            store->ClearSelections();
            faults.clear();
            // Drops unused replies, so the next round starts with none queued.
            ui.boxAnswers.clear();
            closeSetFiles(st);
            // Closes the set and runs recovery on it, and only then checks the result.
            recoverSet(idx);
            const QStringList now = flags();
            EXPECT_TRUE(now == selected || now == cleared) << last << " markers, step " << failAt << ": "
                                                          << now.join('|').toStdString();
            // When the selections stayed, the index must be byte-identical, not merely have the
            // same flags.
            if (now == selected)
                EXPECT_EQ(fileBytes(idx), idxBefore) << last << " markers, step " << failAt;
            EXPECT_EQ(folderEntries(), QStringList({"PANEL.i00", "PANEL.m00"}));
        }
    }
}

TEST_F(MarkerStoreTest, SerialDetailOfASlotLeavesTheGridRecordAlone)
{
    auto markers = numbered(2);
    // A serial marker: "$$" in its first line, with serial group 1 at level 1.
    markers[0].lines = QStringList{"A$$", ""};
    markers[0].ser1Lev = 1;
    openSet(markers, 1, 1);
    // Showing marker 2 puts marker 1 in preview slot 0.
    show(2);
    st.MrkIdx.MrkCopies = 9; // the grid's pending record
    // The caption put before the start value in the detail text.
    st.CapFrm = "Frm:";
    const auto detail = store->ShowSerDetail(0);
    ASSERT_TRUE(detail);
    EXPECT_TRUE(detail->startsWith("Ser #1(Frm: 0"));
    EXPECT_TRUE(store->display().lblDisplaySerVisible);
    EXPECT_EQ(st.MrkIdx.MrkCopies, 9);
    // The slot's own serial line shows marker 1's group: 0 to 0 by 0 at level 1.
    EXPECT_EQ(store->display().previews[0].lblLabSer, "(0 - 0 by 0 Lev: 1)");
}

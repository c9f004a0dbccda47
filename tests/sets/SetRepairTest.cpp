#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "sets/Conversion.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"
#include "sets/SetRepair.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "MarkerSetFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

using namespace sets;
using namespace testing_support;
using common::vbYes;

namespace {

class SetRepairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        ASSERT_TRUE(QDir().mkpath(f.path("data")));
        st.AppDir = f.dir();
        st.CurDataDir = f.path("data");
        st.SetFileStamp = common::kCurrentSetStamp;
        idx = f.path("data/PANEL.i15");
        mrk = f.path("data/PANEL.m15");
    }
    void TearDown() override { closeSetFiles(st); }

    // Five markers of two lines; marker 2 selected with a serial level and 3 copies.
    void writeFiveMarkers()
    {
        QList<FixtureMarker> m;
        for (int k = 1; k <= 5; ++k)
            m.append({{QStringLiteral("M%1a").arg(k), QStringLiteral("M%1b").arg(k)}});
        m[1].flags = "S     ";
        m[1].copies = 3;
        m[1].ser1Lev = 2;
        writeFixtureSet(idx, fixtureHeader(2), m);
    }
    void setMrkFirst(qint64 marker, qint32 first)
    {
        common::RecordFile i(idx, 38, common::RecordFile::Mode::ReadWrite);
        common::MarkerIndexRecord r = indexRecordAt(idx, marker);
        r.MrkFirst = first;
        i.write(marker + 5, r.encode());
    }
    QStringList firstLines()
    {
        QStringList out;
        for (qint64 k = 1; k <= markerCountOf(idx); ++k)
            out << lineAt(mrk, indexRecordAt(idx, k).MrkFirst);
        return out;
    }
    QStringList folderEntries() const { return QDir(f.path("data")).entryList(QDir::Files); }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QString idx, mrk;
};

} // namespace

TEST_F(SetRepairTest, DeadEntryIsDroppedAndTheRestNumberedOnCompactly)
{
    writeFiveMarkers();
    setMrkFirst(3, 0);
    const QByteArray header = fileBytes(idx).left(190);
    ASSERT_TRUE(RepairSetFiles(st, idx, mrk));

    EXPECT_EQ(markerCountOf(idx), 4);
    EXPECT_EQ(firstLines(), QStringList({"M1a", "M2a", "M4a", "M5a"}));
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(indexRecordAt(idx, k).MrkFirst, 2 * k - 1);
    EXPECT_EQ(lineAt(mrk, 6), "M4b");
    EXPECT_EQ(QFile(mrk).size(), 8 * 124);
    const auto kept = indexRecordAt(idx, 2);
    EXPECT_EQ(kept.MrkFlags, "S     ");
    EXPECT_EQ(kept.MrkCopies, 3);
    EXPECT_EQ(kept.Ser1Lev, 2);
    EXPECT_EQ(fileBytes(idx).left(190), header);
    EXPECT_EQ(folderEntries(), QStringList({"PANEL.i15", "PANEL.m15"}));
}

TEST_F(SetRepairTest, MarkersFromTheFirstUnreadableOneAreDropped)
{
    writeFiveMarkers();
    {
        common::RecordFile m(mrk, 124, common::RecordFile::Mode::ReadWrite);
        m.write(10, QByteArray("\xf4\x01", 2)); // marker 5's second line: length 500
    }
    ASSERT_TRUE(RepairSetFiles(st, idx, mrk));
    EXPECT_EQ(firstLines(), QStringList({"M1a", "M2a", "M3a", "M4a"}));

    // An index record pointing before the file's first record ends the count there too.
    writeFiveMarkers();
    setMrkFirst(2, -4);
    ASSERT_TRUE(RepairSetFiles(st, idx, mrk));
    EXPECT_EQ(firstLines(), QStringList({"M1a"}));
}

// A large index of dead entries, as a damaged disk leaves it, with live markers beyond the first
// blocks read and a damaged one further on: what is kept does not depend on where blocks end,
// the walk reports its way through, and the operator can stop it with the set untouched.
TEST_F(SetRepairTest, ALargeSparseIndexIsWalkedInBlocksWithProgressAndCanBeCancelled)
{
    writeFiveMarkers();
    const QByteArray five = fileBytes(idx);
    auto recordOf = [&](int marker) { return five.mid((marker + 4) * 38, 38); };
    {
        QFile i(idx);
        ASSERT_TRUE(i.open(QIODevice::ReadWrite));
        const qint64 live = (5 + 20000) * 38, damaged = (5 + 35000) * 38;
        ASSERT_TRUE(i.resize(qint64(5 + 40000) * 38)); // sparse: dead entries after marker 5
        i.seek(live - 38);
        i.write(recordOf(3)); // marker 20000: marker 3's lines again
        common::MarkerIndexRecord bad = indexRecordAt(idx, 1);
        bad.MrkFirst = 1000; // past the marker file: the first unreadable one
        i.seek(damaged - 38);
        i.write(bad.encode());
        i.seek(damaged);
        i.write(recordOf(4)); // dropped with everything after the damaged one
    }
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);

    QList<std::pair<qint64, qint64>> heard;
    ASSERT_FALSE(RepairSetFiles(st, idx, mrk, [&](qint64 done, qint64 total) {
        heard.append({done, total});
        return heard.size() < 3;
    }));
    ASSERT_EQ(heard.size(), 3);
    EXPECT_EQ(heard[0], std::make_pair(qint64(0), qint64(40000)));
    EXPECT_GT(heard[2].first, heard[1].first);
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(folderEntries(), QStringList({"PANEL.i15", "PANEL.m15"}));

    heard.clear();
    ASSERT_TRUE(RepairSetFiles(st, idx, mrk, [&](qint64 done, qint64 total) {
        heard.append({done, total});
        return true;
    }));
    EXPECT_GE(heard.size(), 3);
    EXPECT_EQ(firstLines(), QStringList({"M1a", "M2a", "M3a", "M4a", "M5a", "M3a"}));
    EXPECT_EQ(indexRecordAt(idx, 6).MrkFirst, 11);
    EXPECT_EQ(lineAt(mrk, 12), "M3b");
}

TEST_F(SetRepairTest, RepairCommandAsksForEachSetUntilCancelled)
{
    registerSetWindows(st.windows);
    writeFiveMarkers();
    setMrkFirst(3, 0);
    const QByteArray before = fileBytes(idx);
    ui.fileAnswers = {idx, idx, ""};
    ui.answer(common::vbNo).answer(vbYes).answer();
    st.windows.show(st, "RepairFileDialog");

    ASSERT_EQ(ui.fileDialogs.size(), 3u);
    EXPECT_EQ(ui.fileDialogs[0].title, "Repair Label file");
    EXPECT_EQ(ui.fileDialogs[0].initialDir, st.CurDataDir);
    EXPECT_EQ(ui.boxes[0].text, "Do you want to repair " + idx);
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);
    EXPECT_EQ(ui.boxes[2].text, "File repair is complete.");
    EXPECT_NE(fileBytes(idx), before);
    EXPECT_EQ(markerCountOf(idx), 4);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(st.windows.loaded("RepairFileDialog"), nullptr);
}

// Converted here, or by another program while the notice is up: then it is not converted again as
// if still old, and the operator, told, is asked for a set again.
TEST_F(SetRepairTest, OldLayoutSetIsConvertedBeforeItIsRepaired)
{
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd"), rsStyle = db.OpenRecordset("tblStyle");
    ScriptedUi otherUi;
    common::AppState other{otherUi};
    other.SetFileStamp = common::kCurrentSetStamp;
    const QString notice =
        "This is an older version of the data file, the system will now convert it to a newer format.";
    for (const bool meanwhile : {false, true}) {
        SCOPED_TRACE(meanwhile ? "converted meanwhile" : "converted here");
        // An old set of one marker: 192-byte header, 32-byte index records, 17-character lines
        // (point 10 on product 68's 2150-twip width).
        QFile::remove(idx);
        QFile::remove(mrk);
        common::SetHeader h = fixtureHeader(1);
        {
            common::RecordFile i(idx, 32, common::RecordFile::Mode::ReadWrite);
            const QByteArray head = h.encode().left(188) + QByteArray(4, '\0');
            for (int k = 0; k < 6; ++k)
                i.write(k + 1, head.mid(k * 32, 32));
            common::MarkerIndexRecord r;
            r.MrkFirst = 1;
            r.MrkCopies = 2;
            i.write(7, r.encode().left(32));
            common::RecordFile m(mrk, 19, common::RecordFile::Mode::ReadWrite);
            m.write(1, common::MarkerLineRecord{"OLD LINE"}.encode(19));
        }
        ui.boxes.clear();
        ui.onBox = [&](const ScriptedUi::Box &box) {
            if (meanwhile && box.text == notice && readSetHeader(idx).SetStamp != common::kCurrentSetStamp)
                ASSERT_TRUE(ConvertRecords(other, idx, *rsProd, *rsStyle));
        };
        ui.fileAnswers = {idx, ""};
        ui.answer(vbYes).answer().answer();
        RepairFileDialog(st);
        ui.onBox = nullptr;

        ASSERT_EQ(ui.boxes.size(), 3u);
        EXPECT_EQ(ui.boxes[1].text, notice);
        EXPECT_EQ(ui.boxes[2].text, meanwhile ? "The set's file PANEL.i15 was changed by another window or program "
                                                "since it was shown. Nothing was written."
                                              : "File repair is complete.");
        EXPECT_TRUE(ui.fileAnswers.empty());
        EXPECT_EQ(readSetHeader(idx).SetStamp, common::kCurrentSetStamp);
        EXPECT_EQ(lineAt(mrk, 1), "OLD LINE");
        EXPECT_EQ(indexRecordAt(idx, 1).MrkCopies, 2);
        EXPECT_EQ(folderEntries(), QStringList({"PANEL.i15", "PANEL.m15"}));
    }
}

// A journal left by an interrupted change stops a repair as it stops the other whole-set
// rewrites: the box names it, and the set and the journal stay.
TEST_F(SetRepairTest, ALeftoverJournalIsNamedAndTheSetStays)
{
    writeFiveMarkers();
    const QString journal = f.path("data/PANEL.i15.pelk-swap");
    {
        QFile j(journal);
        ASSERT_TRUE(j.open(QIODevice::WriteOnly));
        j.write("not a journal of ours\n");
    }
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    ui.answer();
    EXPECT_FALSE(RepairSetFiles(st, idx, mrk));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 58 = The file PANEL.i15.pelk-swap was left by an interrupted "
                                            "change of this set."))
        << ui.boxes[0].text.toStdString();
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(fileBytes(journal), "not a journal of ours\n");
    EXPECT_EQ(folderEntries(), QStringList({"PANEL.i15", "PANEL.i15.pelk-swap", "PANEL.m15"}));
}

TEST_F(SetRepairTest, TheSetOpenInLabelEntryIsRefused)
{
    writeFiveMarkers();
    st.IdxPath = idx;
    st.MrkPath = mrk;
    openSetFiles(st);
    const QByteArray before = fileBytes(idx);
    ui.fileAnswers = {idx, ""};
    ui.answer(vbYes).answer();
    RepairFileDialog(st);
    EXPECT_TRUE(ui.boxes[1].text.startsWith("This set is open in label entry"));
    EXPECT_EQ(fileBytes(idx), before);
}

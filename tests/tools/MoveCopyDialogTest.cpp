/*
 * Tests the dialog that moves or copies a run of markers within an open label set, opened from
 * label entry's Move and Copy menu items. Each test opens a set through the fixture, fills the
 * From, To and Move-to boxes and queues answers for the message boxes through ui. It then checks
 * the order read back from the stored first lines, the index and marker file bytes, the marker
 * shown and the return word. FileFaultScope fails file steps one by one to check that a failed
 * step leaves both files and the dialog as they were.
 */
#include "support/FileFaultScope.h"
#include "tools/ToolsFixture.h"
#include "tools/movecopy.h"

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QRadioButton>

using namespace testing_support;
using common::vbNo;
using common::vbYes;
using tools::movecopy;

namespace {

class MoveCopyDialogTest : public ToolsFixture {
protected:
    // Label entry on a set of markers "M1" to "Mn", two lines each.
    void openMarkers(int n)
    {
        QList<QStringList> markers;
        for (int k = 1; k <= n; ++k)
            markers.append({QStringLiteral("M%1").arg(k), QStringLiteral("second %1").arg(k)});
        ASSERT_TRUE(openSet(markers, 2));
    }
    movecopy *openDialog(bool copy)
    {
        // Both menu items open the same dialog, found loaded under "movecopy"; the test checks
        // that its second option button is set only when Copy opened it.
        return openFrom<movecopy>(copy ? labEnt->MnuSetCop : labEnt->MnuSetMov, "movecopy");
    }
    static void fill(movecopy *dlg, const QString &from, const QString &to, const QString &moveTo)
    {
        dlg->txtFrom->setText(from);
        dlg->txtTo->setText(to);
        dlg->txtMovto->setText(moveTo);
    }
    QStringList order() const
    {
        // Drops the leading "M" of each first line, so markers read back as M1, M4, M5 give "1",
        // "4", "5", the form the cases use.
        QStringList out;
        for (const QString &line : storedFirstLines())
            out.append(line.mid(1));
        return out;
    }
    // Lists files only, so anything a move or copy left behind in the data folder would show up
    // next to the set's two files.
    QStringList setFiles() const { return QDir(f.path("data")).entryList(QDir::Files); }
};

} // namespace

TEST_F(MoveCopyDialogTest, MovesAndCopies)
{
    struct Case {
        bool copy;
        int markers;
        const char *from, *to, *moveTo;
        QStringList order;
        QString shown;
    };
    // The marker shown is one past the Move-to number, but no further than the new marker after
    // the last: moving 2-3 to 9 among 8 markers shows 9, and copying 1-1 to 5 among 4 gives 5
    // markers and shows 6. A Move-to inside the run or just past it, as 3-5 to 6, leaves the order
    // unchanged.
    const Case cases[] = {
        {false, 8, "2", "3", "6", {"1", "4", "5", "2", "3", "6", "7", "8"}, "7"},
        {false, 8, "5", "6", "2", {"1", "5", "6", "2", "3", "4", "7", "8"}, "3"},
        {false, 8, "3", "5", "6", {"1", "2", "3", "4", "5", "6", "7", "8"}, "7"},
        {false, 8, "4", "6", "5", {"1", "2", "3", "4", "5", "6", "7", "8"}, "6"},
        {false, 8, "2", "3", "9", {"1", "4", "5", "6", "7", "8", "2", "3"}, "9"},
        {true, 4, "2", "3", "1", {"2", "3", "1", "2", "3", "4"}, "2"},
        {true, 4, "1", "1", "5", {"1", "2", "3", "4", "1"}, "6"},
    };
    for (const Case &c : cases) {
        const std::string name = std::string(c.copy ? "Copy " : "Move ") + c.from + "-" + c.to + " to " + c.moveTo;
        openMarkers(c.markers);
        const QByteArray mrkBefore = fileBytes(st.MrkPath);
        // Number of line records in the marker file before the run; copies are appended after
        // these.
        const qint64 lineRecords = mrkBefore.size() / common::kMarkerLineLength;
        QPointer<movecopy> dlg = openDialog(c.copy);
        EXPECT_EQ(dlg->OptMvcp[1]->isChecked(), c.copy) << name;
        fill(dlg, c.from, c.to, c.moveTo);
        // Yes for the confirmation question that OK asks before changing anything.
        ui.answer(vbYes);
        dlg->cmdOk->click();
        ASSERT_EQ(ui.boxes.size(), 1u) << name;
        const QString word = c.copy ? "Copy" : "Move";
        EXPECT_EQ(ui.boxes[0].text, word + " Markers " + c.from + " - " + c.to + " To: " + c.moveTo + "?");
        EXPECT_EQ(ui.boxes[0].defaultButton, 2);
        ui.boxes.clear();

        EXPECT_EQ(order(), c.order) << name;
        EXPECT_EQ(st.MrkCount, c.order.size()) << name;
        // The dialog deletes itself after a run that went through; the shown marker is read only
        // once it has gone.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
        EXPECT_EQ(shown(), c.shown) << name;
        EXPECT_EQ(returnWord(), "") << name;
        EXPECT_EQ(setFiles(), QStringList({"PANEL.i00", "PANEL.m00"})) << name;
        if (!c.copy) {
            // A move only reorders index records, so the marker file must stay the same byte for
            // byte.
            EXPECT_EQ(fileBytes(st.MrkPath), mrkBefore) << name;
            continue;
        }
        // Each copy has line records of its own, appended to the marker file.
        const qint64 copies = c.order.size() - c.markers;
        EXPECT_EQ(fileBytes(st.MrkPath).size(), mrkBefore.size() + copies * 2 * common::kMarkerLineLength) << name;
        EXPECT_EQ(fileBytes(st.MrkPath).left(mrkBefore.size()), mrkBefore) << name;
        // Copy i sits at index position b+i and starts 2i line records past the old end: copying
        // 2-3 to 1 among 4 markers with L records before puts the first copy at position 1
        // starting at L+1 and the second at position 2 starting at L+3, their second lines being
        // "second 2" and "second 3".
        const qint32 b = QString(c.moveTo).toInt();
        for (qint64 i = 0; i < copies; ++i) {
            const common::MarkerIndexRecord copy = indexRecordAt(st.IdxPath, b + i);
            EXPECT_EQ(copy.MrkFirst, lineRecords + 1 + 2 * i) << name;
            EXPECT_EQ(lineAt(st.MrkPath, copy.MrkFirst + 1), QStringLiteral("second %1").arg(c.order[b + i - 1]));
        }
    }
}

TEST_F(MoveCopyDialogTest, RefusalsKeepTheSetAndFocusTheirBox)
{
    openMarkers(8);
    // Kept to show that no refusal, No answer or cancel rewrites the index.
    const QByteArray idxBefore = fileBytes(st.IdxPath);
    QPointer<movecopy> dlg = openDialog(false);
    EXPECT_EQ(dlg->windowTitle(), "Move/Copy Markers");
    EXPECT_EQ(dlg->HelpContextID, 54);

    // Digits only; a box left below 1, or empty, holds 1.
    ASSERT_TRUE(dlg->txtFrom->hasFocus());
    // Only digits are taken, so "a" and "-" are dropped.
    QTest::keyClicks(dlg->txtFrom, "0a-");
    EXPECT_EQ(dlg->txtFrom->text(), "0");
    QTest::keyClick(dlg->txtFrom, Qt::Key_Tab);
    EXPECT_EQ(dlg->txtFrom->text(), "1");
    QTest::keyClick(dlg->txtTo, Qt::Key_Tab);
    EXPECT_EQ(dlg->txtTo->text(), "1");

    struct Case {
        const char *from, *to, *moveTo;
        const char *message;
        QLineEdit *movecopy::*focus;
    };
    // With 8 markers Move-to may run from 1 to 9, one past the last, so 10 is refused; a blank To
    // counts as illegal just as an empty From does.
    const Case cases[] = {
        {"", "3", "4", "Illegal From or To", &movecopy::txtFrom},
        {"2", " ", "4", "Illegal From or To", &movecopy::txtFrom},
        {"2", "3", "", "You must have a place to move to markers to", &movecopy::txtMovto},
        {"9", "9", "4", "From must be between 1 and total markers", &movecopy::txtFrom},
        {"3", "2", "4", "To must be between from and total markers", &movecopy::txtTo},
        {"2", "9", "4", "To must be between from and total markers", &movecopy::txtTo},
        {"2", "3", "10", "Illegal Move to number", &movecopy::txtMovto},
    };
    for (const Case &c : cases) {
        fill(dlg, c.from, c.to, c.moveTo);
        ui.answer();
        dlg->cmdOk->click();
        EXPECT_EQ(boxTexts().back(), c.message) << c.from << "-" << c.to << " to " << c.moveTo;
        // focus names the box that must hold the focus after the refusal, reached through the
        // dialog pointer.
        EXPECT_TRUE((dlg.data()->*c.focus)->hasFocus()) << c.message;
    }
    // No to the question: the dialog stays and nothing changes.
    fill(dlg, "2", "3", "6");
    ui.answer(vbNo);
    dlg->cmdOk->click();
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(fileBytes(st.IdxPath), idxBefore);

    // Escape cancels without touching the return word.
    labEnt->lblReturn->setText("Global");
    // Escape pressed in a box, not on a button, still closes the dialog.
    QTest::keyClick(dlg->txtTo, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(returnWord(), "Global");
    EXPECT_EQ(fileBytes(st.IdxPath), idxBefore);
}

TEST_F(MoveCopyDialogTest, TurningToAnotherWindowCancels)
{
    openMarkers(3);
    QPointer<movecopy> dlg = openDialog(true);
    fill(dlg, "1", "2", "4");
    // Activating label entry closes the dialog without copying, so the index still counts 3
    // markers.
    labEnt->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(markerCountOf(st.IdxPath), 3);
}

TEST_F(MoveCopyDialogTest, AFailedStepLeavesBothFilesAsTheyWereAndOpen)
{
    for (const bool copy : {false, true}) {
        openMarkers(8);
        const QByteArray idxBefore = fileBytes(st.IdxPath), mrkBefore = fileBytes(st.MrkPath);
        QPointer<movecopy> dlg = openDialog(copy);
        fill(dlg, "2", "3", copy ? "1" : "6");
        // Each file step up to the one that swaps the new index in fails in turn; every run
        // before the last is refused whole.
        int failAt = 0;
        for (;; ++failAt) {
            int steps = 0;
            bool failed = false, swapped = false;
            // Reads are never failed, and once a step has failed or the rename onto the index has
            // gone through, later steps pass untouched.
            FileFaultScope faults([&](common::FileStep step, const QString &path) {
                if (failed || swapped || step == common::FileStep::Read)
                    return;
                const bool swap = step == common::FileStep::Rename && path == st.IdxPath;
                // Counts this run's non-read steps and fails the one numbered failAt; the index
                // rename can itself be that step, since swapped is set only after it passes.
                if (steps++ == failAt) {
                    failed = true;
                    throw common::PelkError(common::ErrDiskFull);
                }
                swapped = swap;
            });
            ui.boxes.clear();
            // Yes for the question, then an answer for the error box a failed step shows.
            ui.answer(vbYes).answer();
            dlg->cmdOk->click();
            faults.clear();
            if (!failed) {
                // The run that went through showed no error box, so its unused second answer is
                // dropped before the next pass.
                ui.boxAnswers.clear();
                break;
            }
            const std::string run = (copy ? "Copy, step " : "Move, step ") + std::to_string(failAt);
            // The question and then the error box, nothing more.
            ASSERT_EQ(ui.boxes.size(), 2u) << run;
            EXPECT_TRUE(ui.boxes[1].text.startsWith("Error 61")) << run;
            EXPECT_EQ(fileBytes(st.IdxPath), idxBefore) << run;
            EXPECT_EQ(fileBytes(st.MrkPath), mrkBefore) << run;
            EXPECT_TRUE(st.SetIdxFile.isOpen() && st.SetMrkFile.isOpen()) << run;
            // Nothing the failed step created may remain in the data folder.
            EXPECT_EQ(setFiles(), QStringList({"PANEL.i00", "PANEL.m00"})) << run;
            EXPECT_TRUE(dlg && dlg->isVisible()) << run;
            EXPECT_EQ(returnWord(), "") << run;
            EXPECT_EQ(shown(), "9") << run;
        }
        // Open, write and sync of the new index and the swap; a Copy first writes its lines.
        EXPECT_GE(failAt, copy ? 5 : 4);
        EXPECT_EQ(order(), copy ? QStringList({"2", "3", "1", "2", "3", "4", "5", "6", "7", "8"})
                                : QStringList({"1", "4", "5", "2", "3", "6", "7", "8"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    }
}

TEST_F(MoveCopyDialogTest, GuardedMenuItemsRefuseABottomLevelUserOutsideTheQuickSet)
{
    openMarkers(2);
    // At access level 3 each guarded item beeps once, shows the access message and loads no
    // dialog.
    st.AccessLevel = 3;
    for (QAction *item : {labEnt->MnuSetRep, labEnt->MnuSetMov, labEnt->MnuSetCop}) {
        ui.answer();
        const int beeps = ui.beeps;
        item->trigger();
        EXPECT_EQ(ui.beeps - beeps, 1) << item->objectName().toStdString();
        EXPECT_EQ(boxTexts().back(), "Improper level of access - please consult system administrator");
    }
    EXPECT_FALSE(st.windows.loaded("frmreplc"));
    EXPECT_FALSE(st.windows.loaded("movecopy"));
    // Search changes nothing and needs no level.
    labEnt->MnuSetSer->trigger();
    QWidget *search = st.windows.loaded("frmsrch");
    EXPECT_TRUE(search && search->isVisible());
}

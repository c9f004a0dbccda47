#include "support/FileFaultScope.h"
#include "tools/ToolsFixture.h"
#include "tools/frmreplc.h"
#include "tools/frmsrch.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>

using namespace testing_support;
using tools::frmreplc;
using tools::frmsrch;

namespace {

class SearchDialogsTest : public ToolsFixture {
protected:
    frmsrch *openSearch() { return openFrom<frmsrch>(labEnt->MnuSetSer, "frmsrch"); }
    frmreplc *openReplace() { return openFrom<frmreplc>(labEnt->MnuSetRep, "frmreplc"); }

    // Presses Search and waits for label entry to hand the focus back to the dialog's button.
    void search(frmsrch *dlg)
    {
        dlg->cmdSrch->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdSrch->hasFocus()); }));
    }
    // Types the search and replacement texts as the operator does, leaving each box with Tab.
    static void typeTexts(frmreplc *dlg, const QString &search, const QString &replacement)
    {
        dlg->txtSrchFor->setFocus();
        QTest::keyClicks(dlg->txtSrchFor, search);
        QTest::keyClick(dlg->txtSrchFor, Qt::Key_Tab);
        QTest::keyClicks(dlg->txtReplace, replacement);
        QTest::keyClick(dlg->txtReplace, Qt::Key_Tab);
    }
};

} // namespace

TEST_F(SearchDialogsTest, SearchesFromMarkerOneThenOnAfterTheMarkerShown)
{
    ASSERT_TRUE(openSet({{"W1", "x"}, {"AB-2", "x"}, {"W3", "x"}, {"ab ab", "ab"}, {"W5", "AB"}}, 2));
    ASSERT_EQ(shown(), "6");
    QPointer<frmsrch> dlg = openSearch();
    EXPECT_EQ(dlg->windowTitle(), "Search");
    EXPECT_EQ(dlg->HelpContextID, 56);
    EXPECT_FALSE(dlg->chkCase->isChecked());

    // Blanks around the text are ignored; Enter searches what was just typed.
    QTest::keyClicks(dlg->txtSrchFor, "  ab ");
    QTest::keyClick(dlg->txtSrchFor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdSrch->hasFocus()); }));
    EXPECT_EQ(shown(), "2");
    EXPECT_EQ(grid(), QStringList({"AB-2", "x"}));
    EXPECT_EQ(st.CurMrk, 1);
    EXPECT_EQ(returnWord(), "Search");

    // Two lines of marker 4 hold it, one of them twice: marker 4 once, then marker 5.
    search(dlg);
    EXPECT_EQ(shown(), "4");
    search(dlg);
    EXPECT_EQ(shown(), "5");

    // Past the last marker: "Search completed", the new marker after the last, and again.
    for (int i = 0; i < 2; ++i) {
        ui.answer();
        search(dlg);
        EXPECT_EQ(boxTexts().back(), "Search completed");
        EXPECT_EQ(shown(), "6");
        EXPECT_EQ(grid(), QStringList({"", ""}));
    }
    EXPECT_EQ(ui.boxes.size(), 2u);
    // Editing resumes once the dialog is cancelled; its word goes with it.
    QTest::keyClick(dlg->cmdSrch, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(returnWord(), "");
}

TEST_F(SearchDialogsTest, EmptyAndOneMarkerSets)
{
    ASSERT_TRUE(openSet({}));
    QPointer<frmsrch> dlg = openSearch();
    dlg->txtSrchFor->setText("A");
    ui.answer();
    search(dlg);
    EXPECT_EQ(boxTexts(), QStringList({"Search completed"}));
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(st.CurMrk, 0);
    labEnt->close(); // closes the dialog too
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg && !labEnt); }));

    ASSERT_TRUE(openSet({{"ONLY ONE"}}));
    dlg = openSearch();
    dlg->txtSrchFor->setText("one");
    search(dlg);
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(grid(), QStringList({"ONLY ONE"}));
    ui.answer();
    search(dlg);
    EXPECT_EQ(boxTexts().back(), "Search completed");
    EXPECT_EQ(shown(), "2");

    // An empty text is refused and counts as the first search.
    dlg->txtSrchFor->setText("   ");
    ui.answer();
    dlg->cmdSrch->click();
    EXPECT_EQ(boxTexts().back(), "You must have something to search for");
    EXPECT_TRUE(dlg->txtSrchFor->hasFocus());
}

TEST_F(SearchDialogsTest, SecondSideIsSearchedAndMarkerOneCanBeFoundAgainAfterAFailure)
{
    ASSERT_TRUE(openSet({{"F1", "B1"}, {"F2", "BACK"}}, 1, true));
    QPointer<frmsrch> dlg = openSearch();
    dlg->chkCase->setChecked(true);
    dlg->txtSrchFor->setText("B1");
    search(dlg);
    EXPECT_EQ(shown(), "1");

    ui.answer();
    search(dlg);
    EXPECT_EQ(boxTexts().back(), "Search unsuccessful");
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(st.CurMrk, 0);
    // The next search starts at marker 1 again.
    search(dlg);
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(ui.boxes.size(), 1u);

    // Letter case counts while checked.
    dlg->txtSrchFor->setText("back");
    ui.answer();
    search(dlg);
    EXPECT_EQ(boxTexts().back(), "Search unsuccessful");
    dlg->chkCase->setChecked(false);
    search(dlg);
    EXPECT_EQ(shown(), "2");
    EXPECT_EQ(grid(), QStringList({"F2", "BACK"}));
}

TEST_F(SearchDialogsTest, TheCloseBoxClearsTheReturnWordAndTypingResumes)
{
    ASSERT_TRUE(openSet({{"A1"}, {"B2"}}));
    QPointer<frmsrch> dlg = openSearch();
    dlg->txtSrchFor->setText("B");
    search(dlg);
    ASSERT_EQ(returnWord(), "Search");

    dlg->close(); // as the window's close box does
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(returnWord(), "");
    labEnt->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(labEnt->isActiveWindow()); }));
    labEnt->txtLab[0]->setFocus();
    QTest::keyClicks(labEnt->txtLab[0], "-X");
    EXPECT_EQ(grid(), QStringList({"B2-X"}));
}

TEST_F(SearchDialogsTest, AReadFailureClosesTheDialogAndLabelEntryKeepsItsMarker)
{
    ASSERT_TRUE(openSet({{"A1"}, {"B2"}, {"C3"}}));
    labEnt->txtLab[0]->setText("typed");
    // Marker 2 now points past the marker file.
    common::MarkerIndexRecord rec = indexRecordAt(st.IdxPath, 2);
    rec.MrkFirst = 999;
    common::RecordFile(st.IdxPath, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite)
        .write(2 + common::kHeaderIndexRecords, rec.encode());

    for (const bool replaceDialog : {false, true}) {
        QPointer<QWidget> dlg;
        if (replaceDialog) {
            auto *r = openReplace();
            typeTexts(r, "Z", "Y");
            ui.answer();
            r->cmdSrch->click();
            dlg = r;
        } else {
            auto *s = openSearch();
            s->txtSrchFor->setText("Z");
            ui.answer();
            s->cmdSrch->click();
            dlg = s;
        }
        EXPECT_TRUE(boxTexts().back().startsWith("Error 59")) << boxTexts().back().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
        EXPECT_EQ(returnWord(), "");
        EXPECT_EQ(shown(), "4");
        EXPECT_EQ(grid(), QStringList({"typed"}));
    }
}

TEST_F(SearchDialogsTest, ReplaceInTheMarkerFound)
{
    ASSERT_TRUE(openSet({{"ab", "AB"}, {"AB CD AB", "  X AB"}, {"x AB", "AB "}}, 2));
    const QString mrk = st.MrkPath;
    QPointer<frmreplc> dlg = openReplace();
    EXPECT_EQ(dlg->windowTitle(), "Search and Replace");
    EXPECT_EQ(dlg->HelpContextID, 57);
    EXPECT_FALSE(dlg->cmdCon->isVisible());

    // Exact as to case; a text ending in a blank finds a line ending in AB.
    typeTexts(dlg, "AB ", "Q");
    dlg->cmdSrch->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdReplace->hasFocus()); }));
    EXPECT_EQ(returnWord(), "Srch/Replc");
    EXPECT_EQ(shown(), "1");
    // The blank comes from the padding only: the line is left as it is.
    dlg->cmdReplace->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdSrch->hasFocus()); }));
    EXPECT_EQ(returnWord(), "Replc/Srch");
    EXPECT_EQ(lineAt(mrk, 2), "AB");

    // Blanks kept: "AB" with no blank; the first occurrence of each line, leading blanks lost.
    dlg->txtSrchFor->setFocus();
    dlg->txtSrchFor->setText("AB");
    QTest::keyClick(dlg->txtSrchFor, Qt::Key_Tab);
    dlg->cmdSrch->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdReplace->hasFocus()); }));
    EXPECT_EQ(shown(), "2");
    dlg->cmdReplace->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdSrch->hasFocus()); }));
    EXPECT_EQ(lineAt(mrk, 3), "Q CD AB");
    EXPECT_EQ(lineAt(mrk, 4), "X Q");
    EXPECT_EQ(shown(), "2");
    EXPECT_EQ(grid(), QStringList({"Q CD AB", "X Q"}));
    EXPECT_TRUE(ui.boxes.empty());

    // A second Replace in a row closes the dialog without a word.
    dlg->cmdReplace->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(returnWord(), "");
    EXPECT_EQ(lineAt(mrk, 5), "x AB");
}

TEST_F(SearchDialogsTest, ReplaceShowsWhenALineDoesNotFit)
{
    const QString full = QString(119, 'x') + "A";
    ASSERT_TRUE(openSet({{full, "A"}}, 2));
    QPointer<frmreplc> dlg = openReplace();
    typeTexts(dlg, "A", "ABCD");
    dlg->cmdSrch->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdReplace->hasFocus()); }));
    ui.answer();
    dlg->cmdReplace->click();
    EXPECT_EQ(boxTexts(), QStringList({"One or more lines not replace, do to size"}));
    EXPECT_EQ(lineAt(st.MrkPath, 1), full);
    EXPECT_EQ(lineAt(st.MrkPath, 2), "ABCD");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->cmdSrch->hasFocus()); }));
    EXPECT_EQ(returnWord(), "Replc/Srch");

    // A search that finds nothing closes the dialog; label entry keeps what it shows.
    labEnt->txtLab[1]->setText("edited");
    ui.answer();
    dlg->cmdSrch->click();
    EXPECT_EQ(boxTexts().back(), "Search completed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(returnWord(), "");
    EXPECT_EQ(grid(), QStringList({full, "edited"}));
}

TEST_F(SearchDialogsTest, ReplacementOverAllMarkers)
{
    const QString longA = QString(120, 'x') + "AB"; // 124 characters once replaced
    ASSERT_TRUE(openSet({{"AB 1"}, {longA}, {"W3"}, {longA}, {"AB AB"}}));
    QPointer<frmreplc> dlg = openReplace();
    typeTexts(dlg, "AB", "ABCD");
    dlg->chkGlobal->click();
    EXPECT_TRUE(dlg->cmdCon->isVisible());
    EXPECT_FALSE(dlg->cmdSrch->isVisible());
    EXPECT_FALSE(dlg->cmdReplace->isEnabled());

    ui.answer().answer();
    dlg->cmdCon->click();
    EXPECT_EQ(boxTexts(), QStringList({"One or more lines not replace, do to size", "Search & Replace completed"}));
    EXPECT_EQ(storedFirstLines(), QStringList({"ABCD 1", longA, "W3", longA, "ABCD AB"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(shown(), "6");
    EXPECT_EQ(grid(), QStringList({""}));
    EXPECT_EQ(returnWord(), "");

    // No occurrence anywhere: only the completion, and the new marker after the last.
    labEnt->showMarker(2);
    const QByteArray before = fileBytes(st.MrkPath);
    dlg = openReplace();
    typeTexts(dlg, "nowhere", "x");
    dlg->chkGlobal->click();
    ui.answer();
    dlg->cmdCon->click();
    EXPECT_EQ(boxTexts().back(), "Search & Replace completed");
    EXPECT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(fileBytes(st.MrkPath), before);
    EXPECT_EQ(shown(), "6");
}

TEST_F(SearchDialogsTest, AFailedWriteStopsTheReplacementWhereItFailed)
{
    ASSERT_TRUE(openSet({{"A1"}, {"A2"}, {"A3"}}));
    labEnt->showMarker(1);
    QPointer<frmreplc> dlg = openReplace();
    typeTexts(dlg, "A", "Z");
    dlg->chkGlobal->click();
    int writes = 0;
    FileFaultScope faults([&](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Write && path == st.MrkPath && ++writes == 2)
            throw common::PelkError(common::ErrDiskFull);
    });
    ui.answer();
    dlg->cmdCon->click();
    faults.clear();
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(boxTexts().back(),
              "The text was replaced in 1 marker; the replacement stopped there and the rest were not changed: "
              "Error 61 = Disk full");
    EXPECT_EQ(storedFirstLines(), QStringList({"Z1", "A2", "A3"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(returnWord(), "");
    // Label entry stays on marker 1, read again with its new line.
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(grid(), QStringList({"Z1"}));
}

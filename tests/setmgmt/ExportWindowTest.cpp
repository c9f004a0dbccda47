/*
 * Tests the export window, which copies a chosen set's marker lines from the data folder into a
 * ".TXT" file in the export folder. The set SetUp builds a source folder and an export folder and
 * names them in the settings and the AppState. It also checks that the window's two panes show
 * them. accept clicks a set, queues message-box answers in the order the boxes will appear, and
 * clicks Accept. The tests then check the box texts, the exact CRLF bytes written, and that no
 * temporary file is left in the export folder. They also cover version collisions, missing codes,
 * missing or short marker files, and failed writes.
 */
#include "setmgmt/frmExport.h"

#include "SetMgmtFixture.h"
#include "support/FileFaultScope.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

using namespace testing_support;
using setmgmt::frmExport;

namespace {

class ExportWindowTest : public SetMgmtTest {
protected:
    void SetUp() override
    {
        SetMgmtTest::SetUp();
        src = dir("data/SETS");
        out = dir("export");
        // The DexpPth setting is where the export window takes its destination folder from.
        f.writeSettings({{"DexpPth", out}});
        st.CurDataDir = src;
    }

    frmExport *openExport()
    {
        auto *w = open<frmExport>("frmExport");
        EXPECT_EQ(w->source->dirPath(), src);
        EXPECT_EQ(w->dest->dirPath(), out);
        return w;
    }

    // Accept on the clicked set, answering the confirmation (and the overwrite question) with Yes.
    void accept(frmExport *w, const QString &file, std::initializer_list<int> answers)
    {
        ASSERT_TRUE(w->source->clickFile(file));
        for (int a : answers)
            ui.answer(a);
        w->cmdAccept->click();
        // Every queued answer must have been used; any answer left over means a box that was
        // expected did not appear.
        EXPECT_TRUE(ui.boxAnswers.empty());
    }

    QString src, out;
};

TEST_F(ExportWindowTest, ExportsEveryLineOfADoubleSidedSetSideOneFirst)
{
    // Two markers of four lines each, double-sided. Export trims the blanks from each line and
    // writes side one before side two. The empty second marker still gives four CRLF lines, so 8
    // lines in all.
    makeSet(src, "PANEL.i00", {{{"  L1", "L2 ", "R1", "R2"}}, {{"", "", "", ""}}}, 2, true);
    frmExport *w = openExport();
    accept(w, "PANEL.i00", {common::vbYes, common::vbOK});
    // The confirmation names the source without its extension and the target with ".TXT".
    EXPECT_EQ(boxTexts().first(), msg(301) + " " + src + "/PANEL " + msg(209) + " " + out + "/PANEL.TXT?");
    EXPECT_EQ(ui.boxes.front().defaultButton, 2);
    EXPECT_EQ(boxTexts().last(), msg(596));
    EXPECT_EQ(fileBytes(at(out, "PANEL.TXT")), QByteArray("L1\r\nL2\r\nR1\r\nR2\r\n\r\n\r\n\r\n\r\n"));
    // Exporting makes the exported set the current set.
    EXPECT_EQ(st.CurSetName, "PANEL.i00");
    EXPECT_TRUE(temporaries(out).isEmpty());
}

// Label entry here holds the set, beside which stands a swap journal that recovery leaves alone:
// its lock is no other program's, also while a failed Save has its files closed, and the set is
// exported as it stands, as it is when no one holds it.
TEST_F(ExportWindowTest, TheSetLabelEntryHoldsBesideAJournalLeftAloneIsExported)
{
    makeSet(src, "PANEL.i00", {{{"L1"}}});
    writeBytes(at(src, "PANEL.i00.pelk-swap"), "copied from the old machine\n");
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "its files closed" : "its files open");
        // Opening the set beside the journal shows one notice, answered here. This is why accept
        // below queues a third answer.
        ui.answer(); // the journal's notice as label entry opens the set
        sets::openSetFiles(st, {at(src, "PANEL.i00"), at(src, "PANEL.m00")});
        if (closed) {
            st.SetIdxFile.close();
            st.SetMrkFile.close();
        }
        // Label entry's lock is held during export in both passes, including when the files are
        // closed.
        ASSERT_TRUE(st.SetLock.isLocked());
        ui.boxes.clear();
        QFile::remove(at(out, "PANEL.TXT"));
        frmExport *w = openExport();
        // The journal's notice, then the completion.
        accept(w, "PANEL.i00", {common::vbYes, common::vbOK, common::vbOK});
        EXPECT_EQ(boxTexts().last(), msg(596)) << boxTexts().join(" | ").toStdString();
        EXPECT_TRUE(boxTexts().join(" | ").contains("PANEL.i00.pelk-swap")) << boxTexts().join(" | ").toStdString();
        EXPECT_EQ(fileBytes(at(out, "PANEL.TXT")), QByteArray("L1\r\n"));
        ui.boxAnswers.clear();
        sets::closeSetFiles(st);
        w->close();
        // Deleted windows are destroyed here so that the next pass opens a new export window.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ExportWindowTest, AnEmptySetGivesAnEmptyFileAndTheCompletionMessage)
{
    // A set with no markers still writes the file, at 0 bytes.
    makeSet(src, "EMPTY.I42", {}, 3);
    frmExport *w = openExport();
    accept(w, "EMPTY.I42", {common::vbYes, common::vbOK});
    EXPECT_EQ(boxTexts().last(), msg(596));
    ASSERT_TRUE(QFile::exists(at(out, "EMPTY.TXT")));
    EXPECT_EQ(QFile(at(out, "EMPTY.TXT")).size(), 0);
}

TEST_F(ExportWindowTest, TwoVersionsShareOneFileAndNoToTheOverwriteKeepsIt)
{
    makeSet(src, "A.i00", {{{"zero"}}});
    makeSet(src, "A.i01", {{{"one"}}});
    frmExport *w = openExport();
    accept(w, "A.i00", {common::vbYes, common::vbOK});
    const QByteArray first = fileBytes(at(out, "A.TXT"));
    EXPECT_EQ(first, QByteArray("zero\r\n"));

    ui.boxes.clear();
    // A.i00 and A.i01 both export to A.TXT, so the second one asks to overwrite. Answering No
    // reports the file as kept and leaves its bytes alone.
    accept(w, "A.i01", {common::vbYes, common::vbNo});
    EXPECT_EQ(boxTexts().last(), out + "/A.TXT " + msg(297));
    EXPECT_EQ(fileBytes(at(out, "A.TXT")), first);
    // After No, focus goes back to the set list.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->filMoveSet->hasFocus(); }));

    accept(w, "A.i01", {common::vbYes, common::vbYes, common::vbOK});
    EXPECT_EQ(fileBytes(at(out, "A.TXT")), QByteArray("one\r\n"));
}

TEST_F(ExportWindowTest, AMissingProductOrPointCodeWritesNoFile)
{
    struct Case {
        qint16 prod;
        float point;
        int message;
    } cases[] = {{9999, 10, 298}, {68, 12.34f, 299}};
    frmExport *w = openExport();
    for (const Case &c : cases) {
        makeSet(src, "BAD.i00", {{{"x"}}}, 1, false, c.prod, c.point);
        // The set is written again in each pass, so the list is refreshed before it is clicked.
        w->source->refresh();
        ui.boxes.clear();
        accept(w, "BAD.i00", {common::vbYes, common::vbOK});
        EXPECT_EQ(boxTexts().last(), msg(c.message));
        EXPECT_FALSE(QFile::exists(at(out, "BAD.TXT")));
    }
}

TEST_F(ExportWindowTest, AcceptExportsTheSelectedSetNotTheOneClickedLast)
{
    makeSet(src, "CLICKED.i00", {{{"clicked"}}}, 1, false, 9999);
    makeSet(src, "CHOSEN.i00", {{{"chosen"}}});
    frmExport *w = openExport();
    ASSERT_TRUE(w->source->clickFile("CLICKED.i00"));
    {
        // Chosen without a click reaching the window.
        const QSignalBlocker block(w->filMoveSet);
        // The signal blocker keeps this selection from reaching the window. Accept must still
        // export the list's current item.
        w->filMoveSet->setCurrentItem(w->filMoveSet->findItems("CHOSEN.i00", Qt::MatchExactly).first());
    }
    ui.answer(common::vbYes).answer(common::vbOK);
    w->cmdAccept->click();
    EXPECT_EQ(boxTexts().last(), msg(596));
    EXPECT_EQ(fileBytes(at(out, "CHOSEN.TXT")), QByteArray("chosen\r\n"));
    EXPECT_FALSE(QFile::exists(at(out, "CLICKED.TXT")));
}

// Import writes "S.I00" with "S.M00"; a set copied in may mix the cases. Each exports its own
// lines, and an index whose own marker file is missing never takes another set's.
TEST_F(ExportWindowTest, TheMarkerFileOfTheIndexsOwnSpellingIsExported)
{
    struct Case {
        const char *index, *marker;
    } cases[] = {{"S.I00", "S.M00"}, {"S.I00", "S.m00"}, {"S.i00", "S.M00"}};
    frmExport *w = openExport();
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.index, c.marker).toStdString());
        for (const QString &e : entries(src))
            QFile::remove(at(src, e));
        QFile::remove(at(out, "S.TXT"));
        // Each pass leaves only the one index and its marker file, under the case's spelling.
        writeFixtureSet(at(src, c.index), fixtureHeader(1), {{{QString("lines of ") + c.marker}}}, at(src, c.marker));
        w->source->refresh();
        ui.boxes.clear();
        accept(w, c.index, {common::vbYes, common::vbOK});
        EXPECT_EQ(boxTexts().last(), msg(596));
        EXPECT_EQ(fileBytes(at(out, "S.TXT")), QByteArray("lines of ") + c.marker + "\r\n");
    }

    makeSet(src, "t.i00", {{{"the other set"}}});
    makeSet(src, "T.I00", {{{"own"}}});
    // t.i00's marker file stays present. T.I00 must fail with error 53 rather than pick up the
    // other spelling's lines.
    ASSERT_TRUE(QFile::remove(at(src, "T.m00")));
    w->source->refresh();
    ui.boxes.clear();
    accept(w, "T.I00", {common::vbYes, common::vbOK});
    EXPECT_TRUE(boxTexts().last().startsWith("Error 53")) << boxTexts().last().toStdString();
    EXPECT_FALSE(QFile::exists(at(out, "T.TXT")));
}

TEST_F(ExportWindowTest, AFailedWriteKeepsTheOldExportAndLeavesNoTemporary)
{
    makeSet(src, "W.i00", {{{"new text"}}});
    writeBytes(at(out, "W.TXT"), "old export\r\n");
    frmExport *w = openExport();
    // The fault throws disk-full only when writing a path that contains "W.TXT.", meaning the
    // temporary beside the target, not W.TXT itself.
    FileFaultScope faults([](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Write && path.contains("W.TXT."))
            throw common::PelkError(common::ErrDiskFull);
    });
    accept(w, "W.i00", {common::vbYes, common::vbYes, common::vbOK});
    // The fault is cleared before the checks so that reading the results is not affected.
    faults.clear();
    EXPECT_TRUE(boxTexts().last().startsWith("Error 61")) << boxTexts().last().toStdString();
    EXPECT_FALSE(boxTexts().contains(msg(596)));
    EXPECT_EQ(fileBytes(at(out, "W.TXT")), QByteArray("old export\r\n"));
    EXPECT_TRUE(temporaries(out).isEmpty()) << temporaries(out).join(' ').toStdString();
}

// A marker file one line record short: marker 3's second line is not in the set.
TEST_F(ExportWindowTest, AMarkerWhoseLinesAreNotInTheSetIsRefusedAndKeepsTheOldExport)
{
    makeSet(src, "CUT.i00", {{{"1a", "1b"}}, {{"2a", "2b"}}, {{"3a", "3b"}}}, 2);
    // Three markers of two lines need six line records. Cutting the file to five drops marker 3's
    // second line.
    ASSERT_TRUE(QFile::resize(at(src, "CUT.m00"), 5 * common::kMarkerLineLength));
    writeBytes(at(out, "CUT.TXT"), "old export\r\n");
    frmExport *w = openExport();
    accept(w, "CUT.i00", {common::vbYes, common::vbYes, common::vbOK});
    EXPECT_EQ(boxTexts().last(), "Error 59 = Marker 3 is damaged: its lines are not in the set.");
    EXPECT_FALSE(boxTexts().contains(msg(596)));
    EXPECT_EQ(fileBytes(at(out, "CUT.TXT")), QByteArray("old export\r\n"));
    EXPECT_TRUE(temporaries(out).isEmpty()) << temporaries(out).join(' ').toStdString();
}

TEST_F(ExportWindowTest, AcceptWithoutASetRefusesAndEscapeOrTheMainWindowCloses)
{
    frmExport *w = openExport();
    ui.answer();
    w->cmdAccept->click();
    // With no set chosen, Accept shows only message 295.
    EXPECT_EQ(boxTexts(), QStringList{msg(295)});
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(waitClosed(w));

    w = openExport();
    // Activating the main window also closes the export window.
    main.activateWindow();
    EXPECT_TRUE(waitClosed(w));
}

} // namespace

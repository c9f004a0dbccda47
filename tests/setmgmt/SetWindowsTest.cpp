/*
 * Drives the move/copy, rename/copy and delete-set windows through their buttons against real
 * files. ScriptedUi answers each message box from a queue and records its text. FileFaultScope
 * throws a chosen error at a given file step and path. The tests check that a failing write or
 * delete leaves the old files and no temporaries, and that the message names the file.
 * LabelEntryHoldTest takes the state's set lock through sets::openSetFiles. It checks that every
 * command touching that set, whether closed or named in another letter case, ends with
 * kOpenInLabelEntry and leaves both folders unchanged.
 */
#include "setmgmt/FolderWindows.h"
#include "setmgmt/frmMoveSet.h"
#include "setmgmt/frmRenme.h"
#include "setmgmt/frmSetDel.h"
#include "setmgmt/SetMgmtFiles.h"

#include "SetMgmtFixture.h"
#include "support/FileFaultScope.h"
#include "sets/SetFiles.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace testing_support;
using namespace setmgmt;

namespace {

class MoveSetTest : public SetMgmtTest {
protected:
    // FROM is the current data folder; openMove then redirects the window's destination from the
    // program folder to TO.
    void SetUp() override
    {
        SetMgmtTest::SetUp();
        from = dir("data/FROM");
        to = dir("data/TO");
        st.CurDataDir = from;
    }
    frmMoveSet *openMove()
    {
        auto *w = open<frmMoveSet>("frmMoveSet");
        // The destination starts at the program folder with no trailing separator, checked before
        // it is changed.
        EXPECT_EQ(w->dest->dirPath(), common::paths::withoutTrailingSep(st.AppDir));
        EXPECT_TRUE(w->dest->setDirPath(to));
        return w;
    }
    // Zero-padded two-digit names, e.g. 3 gives S03.i00, so the sorted list order matches the
    // numbers.
    static QString name(int i) { return QString("S%1.i00").arg(i, 2, 10, QChar('0')); }
    QString from, to;
};

TEST_F(MoveSetTest, CancelAtTheThirdExistingSetKeepsTheRest)
{
    QStringList names;
    for (int i = 1; i <= 5; ++i) {
        names << name(i);
        makeSet(from, name(i), {{{"new"}}});
        makeSet(to, name(i), {{{"old"}}});
    }
    frmMoveSet *w = openMove();
    select(w->source, names);
    // The first Yes confirms the run, the next two overwrite S01 and S02, and Cancel at S03 stops
    // it, so S03 to S05 keep their old markers.
    ui.answer(common::vbYes).answer(common::vbYes).answer(common::vbYes).answer(common::vbCancel);
    w->cmdAccept->click();
    EXPECT_EQ(boxTexts()[1], msg(294) + " S01.i00");
    EXPECT_EQ(ui.boxes[1].buttons, common::MsgButtons::YesNoCancel);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(lineAt(sets::markerPathFor(at(to, name(i))), 1), i <= 2 ? "new" : "old") << i;
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->dirFromSet->hasFocus(); }));
}

TEST_F(MoveSetTest, NoPassesOverOneSetOnly)
{
    for (int i = 1; i <= 3; ++i)
        makeSet(from, name(i), {{{"new"}}});
    makeSet(to, name(2), {{{"old"}}});
    frmMoveSet *w = openMove();
    select(w->source, {name(1), name(2), name(3)});
    // Yes confirms the run; No answers the only existing set, S02, and skips just that one while
    // S01 and S03 still go across.
    ui.answer(common::vbYes).answer(common::vbNo);
    w->cmdAccept->click();
    EXPECT_EQ(lineAt(at(to, "S01.m00"), 1), "new");
    EXPECT_EQ(lineAt(at(to, "S02.m00"), 1), "old");
    EXPECT_EQ(lineAt(at(to, "S03.m00"), 1), "new");
}

TEST_F(MoveSetTest, TwelveSelectedTenNamedAllMovedAndTheSourceListEmpties)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        names << name(i);
        makeSet(from, name(i));
    }
    frmMoveSet *w = openMove();
    // OptMove makes this a move, so the source files must go.
    w->OptMove->setChecked(true);
    select(w->source, names);
    ui.answer(common::vbYes);
    w->cmdAccept->click();
    QString named;
    for (int i = 1; i <= 10; ++i)
        named += "  " + name(i);
    EXPECT_EQ(boxTexts(), QStringList{msg(184) + named});
    EXPECT_EQ(w->filMoveSet->count(), 0);
    EXPECT_TRUE(QDir(from).entryList(QDir::Files).isEmpty());
    // 24 files: an index and a marker file for each of the 12 sets.
    EXPECT_EQ(QDir(to).entryList(QDir::Files).size(), 24);
}

TEST_F(MoveSetTest, TheSameFolderThroughASymlinkIsRefused)
{
    makeSet(from, name(1));
    // The link differs from FROM as a string but resolves to it, and the move is still refused
    // with message 282.
    ASSERT_TRUE(QFile::link(from, f.path("link")));
    frmMoveSet *w = openMove();
    ASSERT_TRUE(w->dest->setDirPath(f.path("link")));
    select(w->source, {name(1)});
    ui.answer();
    w->cmdAccept->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(282)});
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->DirtoSet->hasFocus(); }));
}

TEST_F(MoveSetTest, AFailingMarkerCopyLeavesSourceAndTargetAndTheRunGoesOn)
{
    makeSet(from, name(1), {{{"new"}}});
    makeSet(from, name(2), {{{"new"}}});
    makeSet(to, name(1), {{{"old"}}});
    const QByteArray oldIdx = fileBytes(at(to, name(1)));
    frmMoveSet *w = openMove();
    w->OptMove->setChecked(true);
    select(w->source, {name(1), name(2)});
    // Only writes to a path containing S01.m00. fail; the trailing dot matches a temporary beside
    // the target marker file, not the marker file itself.
    FileFaultScope faults([](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Write && path.contains("S01.m00."))
            throw common::PelkError(common::ErrDiskFull);
    });
    // Yes to start, Yes to overwrite S01, then OK for the error box that names S01.m00.
    ui.answer(common::vbYes).answer(common::vbYes).answer(common::vbOK);
    w->cmdAccept->click();
    faults.clear();
    EXPECT_TRUE(boxTexts()[2].contains("S01.m00")) << boxTexts()[2].toStdString();
    // S01 is as before on both sides: the target index is unchanged byte for byte, the target
    // markers are old, and the source pair is kept even though this is a move.
    EXPECT_EQ(fileBytes(at(to, name(1))), oldIdx);
    EXPECT_EQ(lineAt(at(to, "S01.m00"), 1), "old");
    EXPECT_TRUE(QFile::exists(at(from, name(1))) && QFile::exists(at(from, "S01.m00")));
    // S02 was still moved after S01 failed, so one failure does not end the run.
    EXPECT_FALSE(QFile::exists(at(from, name(2))));
    EXPECT_EQ(lineAt(at(to, "S02.m00"), 1), "new");
    EXPECT_TRUE(temporaries(to).isEmpty());
}

TEST_F(MoveSetTest, AcceptBeforeAnyClickIsRefused)
{
    makeSet(from, name(1));
    frmMoveSet *w = openMove();
    // No file was clicked in the picker, so accept refuses with message 254 alone.
    ui.answer();
    w->cmdAccept->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(254)});
}

// ---- Rename and copy

class RenameTest : public SetMgmtTest {
protected:
    // A single set ABC.I07 whose marker line is abc, in folder R, made current.
    void SetUp() override
    {
        SetMgmtTest::SetUp();
        folder = dir("data/R");
        st.CurDataDir = folder;
        makeSet(folder, "ABC.I07", {{{"abc"}}});
    }
    frmRenme *openRename(int option = 0)
    {
        // The preset OptreCopy(option) picks rename (0) or copy (1). The set is clicked, so
        // lblCurset shows its name without the extension.
        auto *w = open<frmRenme>("frmRenme", {{QString("OptreCopy(%1)").arg(option), true}});
        EXPECT_TRUE(w->picker->clickFile("ABC.I07"));
        EXPECT_EQ(w->lblCurset->text(), "ABC");
        return w;
    }
    QStringList files() const { return QDir(folder).entryList(QDir::Files); }
    QString folder;
};

TEST_F(RenameTest, RenameMovesBothFilesAndCopyKeepsBothPairs)
{
    frmRenme *w = openRename(0);
    // The question quotes the name as typed, blanks included, yet the files come out as XYZ, so
    // the name is trimmed for the file names.
    w->txtNme->setText(" XYZ ");
    ui.answer(common::vbYes);
    w->cmdAccpt->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(359) + " " + folder + "/ABC " + msg(366) + " " + folder + "/ XYZ ?"});
    EXPECT_EQ(files(), QStringList({"XYZ.I07", "XYZ.m07"}));
    EXPECT_EQ(lineAt(at(folder, "XYZ.m07"), 1), "abc");
    // After success the name box and the current-set label are both empty, so another run needs a
    // new click.
    EXPECT_TRUE(w->txtNme->text().isEmpty());
    EXPECT_TRUE(w->lblCurset->text().isEmpty());

    // The second pass copies the renamed set, so XYZ.I07 must be clicked again after the label was
    // cleared.
    w->OptreCopy[1]->setChecked(true);
    ASSERT_TRUE(w->picker->clickFile("XYZ.I07"));
    w->txtNme->setText("COPY");
    ui.answer(common::vbYes);
    w->cmdAccpt->click();
    EXPECT_EQ(files(), QStringList({"COPY.I07", "COPY.m07", "XYZ.I07", "XYZ.m07"}));
}

TEST_F(RenameTest, TheSameNameOrABadNameTouchesNothing)
{
    frmRenme *w = openRename();
    const QStringList before = files();
    // abc and '  ABC  ' equal the current name once case and blanks are ignored: no box, and focus
    // returns to the name box.
    for (const char *same : {"abc", "  ABC  "}) {
        w->txtNme->setText(same);
        w->cmdAccpt->click();
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->txtNme->hasFocus(); }));
    }
    // Names with a path part, a tab, .. or a backslash get message 365 and leave the files as they
    // were.
    for (const QString bad : {"../x", "a/b", "a\tb", "..", "a\\b"}) {
        ui.boxes.clear();
        w->txtNme->setText(bad);
        ui.answer();
        w->cmdAccpt->click();
        EXPECT_EQ(boxTexts(), QStringList{msg(365)}) << bad.toStdString();
        EXPECT_EQ(files(), before);
    }
    // No folder was made beside R by a name such as ../x.
    EXPECT_EQ(entries(f.path("data")), QStringList{"R"});
}

TEST_F(RenameTest, TheOverwriteQuestionNamesALoneMarkerFile)
{
    // A marker file XYZ.m07 with no index beside it: its presence alone brings the overwrite
    // question, which names it.
    writeBytes(at(folder, "XYZ.m07"), "stray");
    frmRenme *w = openRename();
    w->txtNme->setText("XYZ");
    // Yes to the rename, No to overwriting XYZ.m07, so the stray bytes and ABC.I07 both stay.
    ui.answer(common::vbYes).answer(common::vbNo);
    w->cmdAccpt->click();
    EXPECT_EQ(boxTexts()[1], msg(294) + " XYZ.m07");
    EXPECT_EQ(fileBytes(at(folder, "XYZ.m07")), QByteArray("stray"));
    EXPECT_TRUE(QFile::exists(at(folder, "ABC.I07")));
}

TEST_F(RenameTest, AFailingMarkerStepKeepsTheOldPairAndSays365)
{
    frmRenme *w = openRename();
    w->txtNme->setText("XYZ");
    // Only the write of a temporary of XYZ.m07 fails, matched by the XYZ.m07. prefix.
    FileFaultScope faults([](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Write && path.contains("XYZ.m07."))
            throw common::PelkError(common::ErrDiskFull);
    });
    ui.answer(common::vbYes).answer(common::vbOK);
    w->cmdAccpt->click();
    faults.clear();
    // The old pair stays and the typed name is kept, so the user can retry.
    EXPECT_EQ(boxTexts().last(), msg(365));
    EXPECT_EQ(files(), QStringList({"ABC.I07", "ABC.m07"}));
    EXPECT_EQ(w->txtNme->text(), "XYZ");
}

// Refused for a reason it names, the rename says that reason, not only 365.
TEST_F(RenameTest, ASetWhoseMarkerFileCannotBeToldIsRefusedByName)
{
    // The markers now sit in abc.M07, with a copy in Abc.m07: two candidates differing only in
    // case, so the rename refuses and names both.
    ASSERT_TRUE(QFile::rename(at(folder, "ABC.m07"), at(folder, "abc.M07")));
    ASSERT_TRUE(QFile::copy(at(folder, "abc.M07"), at(folder, "Abc.m07")));
    frmRenme *w = openRename();
    w->txtNme->setText("XYZ");
    ui.answer(common::vbYes).answer(common::vbOK);
    w->cmdAccpt->click();
    EXPECT_EQ(boxTexts().last(), "Pelk cannot tell which file holds the markers of ABC.I07: Abc.m07 or abc.M07. "
                                 "Rename or move the one that is not this set's, then try again.");
    QStringList left = files();
    left.sort();
    EXPECT_EQ(left, QStringList({"ABC.I07", "Abc.m07", "abc.M07"}));
}

// A swap journal beside the set that recovery leaves alone (not ours as written) is named in
// its own words, never taken for another program holding the set: this program's own lock, the
// rename's or label entry's, is no other program.
TEST_F(RenameTest, AJournalLeftAloneBesideTheSetIsNamedNotTakenForAnotherProgram)
{
    writeBytes(at(folder, "ABC.I07.pelk-swap"), "copied from the old machine\n");
    const QStringList before = {"ABC.I07", "ABC.I07.pelk-swap", "ABC.m07"};
    // Two runs against the foreign journal. The plain rename gets the journal's message and
    // changes nothing. The copy, made while label entry holds the set, gets no box after the
    // question and adds COPY.I07 and COPY.m07.
    const struct {
        const char *name;
        int option;
        bool heldByLabelEntry;
        QString told; // after the question
        QStringList files;
    } cases[] = {
        {"rename", 0, false,
         "The file ABC.I07.pelk-swap was left by an interrupted change of this set. Move it, and the files it "
         "names, out of the folder, then try again.",
         before},
        {"copy of the set label entry holds", 1, true, {}, before + QStringList{"COPY.I07", "COPY.m07"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.heldByLabelEntry) {
            // Opening the set shows the journal notice, answered first, and takes the state's set
            // lock.
            ui.answer(); // the journal's notice as the set opens
            sets::openSetFiles(st, {at(folder, "ABC.I07"), at(folder, "ABC.m07")});
            ASSERT_TRUE(st.SetLock.isLocked());
        }
        frmRenme *w = openRename(c.option);
        // Boxes are cleared after the set opens, so box 0 is the rename question and mid(1) is
        // whatever followed it.
        ui.boxes.clear();
        w->txtNme->setText("COPY");
        ui.answer(common::vbYes);
        // Only the rename case expects a second box to answer.
        if (!c.told.isEmpty())
            ui.answer();
        w->cmdAccpt->click();
        const QStringList told = boxTexts().mid(1);
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList() : QStringList{c.told}) << told.join(" | ").toStdString();
        QStringList now = files();
        now.sort();
        EXPECT_EQ(now, c.files);
        // Each case ends with the set closed and the window destroyed, so the next case opens
        // everything fresh.
        sets::closeSetFiles(st);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RenameTest, AnOldMarkerFileThatStaysIsToldAndTheSetIsRenamed)
{
    frmRenme *w = openRename();
    w->txtNme->setText("XYZ");
    FileFaultScope faults([](common::FileStep step, const QString &path) {
        // Only the delete of the old ABC.m07 fails. The rename has already happened, so the box
        // reports it with an exclamation icon, and the name box is cleared as on success.
        if (step == common::FileStep::Delete && path.endsWith("/ABC.m07"))
            throw common::PelkError(common::ErrPermissionDenied);
    });
    ui.answer(common::vbYes).answer(common::vbOK);
    w->cmdAccpt->click();
    faults.clear();
    EXPECT_EQ(boxTexts().last(), "The set ABC.I07 was renamed to XYZ.I07. Its marker file ABC.m07 could not be "
                                 "removed (Permission denied); it is removed the next time a set of that name is used.");
    EXPECT_EQ(ui.boxes.back().icon, common::MsgIcon::Exclamation);
    EXPECT_EQ(lineAt(at(folder, "XYZ.m07"), 1), "abc");
    EXPECT_FALSE(QFile::exists(at(folder, "ABC.I07")));
    EXPECT_TRUE(w->txtNme->text().isEmpty());
}

// A set deleted under the new name but for its marker file: that file goes, unasked about,
// before the set takes the name.
TEST_F(RenameTest, TheMarkerFileOfASetDeletedHalfWayIsNoSetToAskAbout)
{
    makeSet(folder, "XYZ.I07", {{{"deleted"}}});
    {
        FileFaultScope faults([](common::FileStep step, const QString &path) {
            // deleteSetPair removes XYZ.I07 while the delete of XYZ.m07 fails, leaving a lone
            // marker file and a non-empty report.
            if (step == common::FileStep::Delete && path.endsWith("/XYZ.m07"))
                throw common::PelkError(common::ErrPermissionDenied);
        });
        EXPECT_FALSE(deleteSetPair(at(folder, "XYZ.I07")).isEmpty());
    }
    ASSERT_TRUE(QFile::exists(at(folder, "XYZ.m07")));
    frmRenme *w = openRename();
    w->txtNme->setText("XYZ");
    // One answer only: the rename must not ask about XYZ.m07, whose old line 'deleted' gives way
    // to abc.
    ui.answer(common::vbYes);
    w->cmdAccpt->click();
    EXPECT_EQ(boxTexts().size(), 1) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(files(), QStringList({"XYZ.I07", "XYZ.m07"}));
    EXPECT_EQ(lineAt(at(folder, "XYZ.m07"), 1), "abc");
}

TEST_F(RenameTest, TheSetOpenInLabelEntryIsNotRenamed)
{
    // Holding ABC.I07 open as the state's index file, with record length 38, makes the rename
    // refuse with kOpenInLabelEntry.
    st.SetIdxFile.open(at(folder, "ABC.I07"), 38, common::RecordFile::Mode::ReadWrite);
    frmRenme *w = openRename();
    w->txtNme->setText("XYZ");
    ui.answer(common::vbYes).answer(common::vbOK);
    w->cmdAccpt->click();
    EXPECT_EQ(boxTexts().last(), kOpenInLabelEntry);
    EXPECT_EQ(files(), QStringList({"ABC.I07", "ABC.m07"}));
    st.SetIdxFile.close();
}

// ---- Delete sets

class SetDelTest : public SetMgmtTest {
protected:
    void SetUp() override
    {
        SetMgmtTest::SetUp();
        folder = dir("data/D");
        st.CurDataDir = folder;
    }
    QString folder;
};

TEST_F(SetDelTest, DeletesBothFilesOfEachChosenSetOnly)
{
    // ABC.i05 and ABC.i04 share a base name, and NOMRK loses its marker file, so deletion must
    // work from the index alone.
    makeSet(folder, "ABC.i05");
    makeSet(folder, "ABC.i04");
    makeSet(folder, "NOMRK.i00");
    QFile::remove(at(folder, "NOMRK.m00"));
    auto *w = open<frmSetDel>("frmSetDel");
    select(w->picker, {"ABC.i05", "NOMRK.i00"});
    ui.answer(common::vbYes);
    w->cmdDel->click();
    // The confirmation names each chosen set after two spaces.
    EXPECT_EQ(boxTexts(), QStringList{msg(379) + "  ABC.i05  NOMRK.i00"});
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"ABC.i04", "ABC.m04"}));
    // The set-name label falls back to message 62 with nothing after it, and one set is left in
    // the list.
    EXPECT_EQ(w->lblSetNme->text(), msg(62) + " ");
    EXPECT_EQ(w->filGetSet->count(), 1);
}

TEST_F(SetDelTest, TwelveChosenAreAllDeletedByTheDeleteKey)
{
    QStringList names;
    for (int i = 1; i <= 12; ++i) {
        names << QString("S%1.i00").arg(i, 2, 10, QChar('0'));
        makeSet(folder, names.last());
    }
    auto *w = open<frmSetDel>("frmSetDel");
    select(w->picker, names);
    ui.answer(common::vbYes);
    w->filGetSet->setFocus();
    // The Delete key on the focused list does the same as cmdDel.
    QTest::keyClick(w->filGetSet, Qt::Key_Delete);
    // The confirmation names only ten sets, yet all twelve are deleted.
    EXPECT_EQ(boxTexts().first().count("  S"), 10);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(SetDelTest, AnUnknownProductShows89AndTheNextPreviewWorks)
{
    // BAD has product 9999, GOOD has three lines, and neither has markers.
    makeSet(folder, "BAD.i00", {}, 1, false, 9999);
    makeSet(folder, "GOOD.i00", {}, 3);
    auto *w = open<frmSetDel>("frmSetDel");
    // One answer, for message 89, shown when BAD is previewed.
    ui.answer();
    ASSERT_TRUE(w->picker->clickFile("BAD.i00"));
    EXPECT_EQ(boxTexts(), QStringList{msg(89)});
    EXPECT_EQ(w->lblSetNme->text(), msg(62) + " BAD");
    ASSERT_TRUE(w->picker->clickFile("GOOD.i00"));
    // GOOD's preview still fills in afterwards: product 68 after message 64, ending with message
    // 66 and its 3 lines.
    EXPECT_TRUE(w->lblsetprod->text().startsWith(msg(64) + " 68 - ")) << w->lblsetprod->text().toStdString();
    EXPECT_TRUE(w->lblsetprod->text().endsWith(msg(66) + " 3"));
}

TEST_F(SetDelTest, AFailureNamesTheFileAndTheOtherSetsAreStillDeleted)
{
    makeSet(folder, "A.i00");
    makeSet(folder, "B.i00");
    // A.i00 is held open as the state's index file, so its deletion is refused.
    st.SetIdxFile.open(at(folder, "A.i00"), 38, common::RecordFile::Mode::ReadWrite);
    makeSet(folder, "C.i00");
    auto *w = open<frmSetDel>("frmSetDel");
    select(w->picker, {"A.i00", "B.i00", "C.i00"});
    FileFaultScope faults([](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Delete && path.endsWith("B.m00"))
            throw common::PelkError(common::ErrPermissionDenied);
    });
    // Yes to delete, then one answer each for A's refusal and for B's marker failure.
    ui.answer(common::vbYes).answer().answer();
    w->cmdDel->click();
    faults.clear();
    st.SetIdxFile.close();
    EXPECT_EQ(boxTexts()[1], kOpenInLabelEntry + " A.i00");
    // B went with its index file; its marker file waits, with the note of its removal, for the
    // next use of the name.
    EXPECT_TRUE(boxTexts()[2].startsWith("The set B.i00 was deleted. Its marker file B.m00 could not be removed"))
        << boxTexts()[2].toStdString();
    // A stays. B's index is left as B.i00.pelk-gone beside its marker file, and C is gone
    // entirely.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"A.i00", "A.m00", "B.i00.pelk-gone", "B.m00"}));
}

// ---- Label entry's own hold

// Label entry holds U.i00: its files closed after a failed Save with its lock kept, or open while
// a command names the set in another letter case (one set, one lock). Each command that would
// take that lock names label entry's hold, never another program, and changes nothing.
class LabelEntryHoldTest : public SetMgmtTest {
protected:
    // U.i00 and u.i00 in H differ only in case, and FROM has its own u.i00 to move or copy in.
    void SetUp() override
    {
        SetMgmtTest::SetUp();
        folder = dir("data/H");
        from = dir("data/FROM");
        makeSet(folder, "U.i00", {{{"held"}}});
        makeSet(folder, "u.i00", {{{"other case"}}});
        makeSet(from, "u.i00", {{{"from"}}});
    }
    void TearDown() override
    {
        // Closes any set a failing case left open before the base fixture closes the windows.
        sets::closeSetFiles(st);
        SetMgmtTest::TearDown();
    }
    QString folder, from;
};

TEST_F(LabelEntryHoldTest, EachCommandNamesLabelEntrysHold)
{
    enum class Command { Rename, DeleteSet, MoveOut, MoveIn, CopyIn, DeleteFolder };
    const struct {
        const char *name;
        Command command;
        bool closed;   // the held set's files closed, its lock kept
        QString named; // the set the command acts on
    } cases[] = {
        {"rename of the closed set", Command::Rename, true, "U.i00"},
        {"delete of the closed set", Command::DeleteSet, true, "U.i00"},
        {"move of the closed set", Command::MoveOut, true, "U.i00"},
        {"delete of the closed set's folder", Command::DeleteFolder, true, {}},
        {"rename in another case", Command::Rename, false, "u.i00"},
        {"delete in another case", Command::DeleteSet, false, "u.i00"},
        {"move in another case", Command::MoveOut, false, "u.i00"},
        {"move into its folder in another case", Command::MoveIn, false, "u.i00"},
        {"copy into its folder in another case", Command::CopyIn, false, "u.i00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens U.i00 again, taking the lock; the closed cases then close both files but
        // keep the lock.
        sets::openSetFiles(st, {at(folder, "U.i00"), at(folder, "U.m00")});
        if (c.closed) {
            st.SetIdxFile.close();
            st.SetMrkFile.close();
        }
        ASSERT_TRUE(st.SetLock.isLocked());
        const QStringList before = entries(folder), fromBefore = entries(from);
        ui.boxes.clear();
        // Rename and folder delete expect the bare message; set delete and the move commands add
        // the set's name.
        QString told = kOpenInLabelEntry;
        switch (c.command) {
        case Command::Rename: {
            st.CurDataDir = folder;
            auto *w = open<frmRenme>("frmRenme", {{"OptreCopy(0)", true}});
            ASSERT_TRUE(w->picker->clickFile(c.named));
            w->txtNme->setText("X");
            ui.answer(common::vbYes).answer();
            w->cmdAccpt->click();
            w->close();
            break;
        }
        case Command::DeleteSet: {
            st.CurDataDir = folder;
            auto *w = open<frmSetDel>("frmSetDel");
            select(w->picker, {c.named});
            ui.answer(common::vbYes).answer();
            w->cmdDel->click();
            told += " " + c.named;
            w->close();
            break;
        }
        case Command::MoveOut:
        case Command::MoveIn:
        case Command::CopyIn: {
            // MoveIn and CopyIn run from FROM into H; MoveOut goes from H to the data folder.
            const bool in = c.command != Command::MoveOut;
            st.CurDataDir = in ? from : folder;
            auto *w = open<frmMoveSet>("frmMoveSet");
            ASSERT_TRUE(w->dest->setDirPath(in ? folder : f.path("data")));
            (c.command == Command::CopyIn ? w->OptCopy : w->OptMove)->setChecked(true);
            select(w->source, {c.named});
            ui.answer(common::vbYes);
            if (in)
                ui.answer(common::vbYes); // U.i00 stands under the name
            ui.answer();
            w->cmdAccept->click();
            told += " " + c.named;
            w->close();
            break;
        }
        case Command::DeleteFolder: {
            st.CurDataDir = from;
            // FrmDir, with lblChng set to Delete and pointed at H, must refuse because H holds the
            // locked set.
            auto *w = open<FrmDir>("FrmDir", {{"lblChng", "Delete"}});
            ASSERT_TRUE(w->picker->setDirPath(folder));
            ui.answer();
            w->cmdOk->click();
            w->close();
            break;
        }
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Compared as std::string so a failure prints both texts, with every box joined after
        // them.
        EXPECT_EQ(boxTexts().last().toStdString(), told.toStdString()) << boxTexts().join(" | ").toStdString();
        EXPECT_EQ(entries(folder), before);
        EXPECT_EQ(entries(from), fromBefore);
        // Unused answers are dropped so they cannot answer the next case's boxes.
        ui.boxAnswers.clear();
        sets::closeSetFiles(st);
    }
}

} // namespace

/*
 * Drives the create-folder window (FrmADir) and the change-or-delete folder window (FrmDir)
 * through their widgets, with a scripted UI that takes queued answers in order, one per message
 * box, and records each box's text, icon and default button. Each test opens a window through the
 * fixture, points its picker or label at a folder, queues answers in the order the boxes will
 * come, clicks OK, and then checks the box texts, the disk and the data-folder fields of st.
 * FileFaultScope hooks and a lock held through common::FileLock make file steps fail, or make
 * files appear part-way through, so that failures and other programs' runs happen at chosen
 * moments.
 */
#include "setmgmt/FolderWindows.h"

#include "SetMgmtFixture.h"
#include "common/FileLock.h"
#include "setmgmt/SetMgmtFiles.h"
#include "sets/SetFiles.h"
#include "support/FileFaultScope.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace testing_support;
using namespace setmgmt;

namespace {

class CreateFolderTest : public SetMgmtTest {
protected:
    QString prog() const { return common::paths::withoutTrailingSep(st.AppDir); }
    // Checks that the window opens showing the program folder before it picks the parent; EXPECT
    // rather than ASSERT lets a failed pick still return the window for the caller's checks.
    FrmADir *openCreate(const QString &in)
    {
        auto *w = open<FrmADir>("FrmADir");
        EXPECT_EQ(w->lblCurDir->text(), prog());
        EXPECT_TRUE(w->picker->setDirPath(in));
        return w;
    }
};

TEST_F(CreateFolderTest, YesMakesTheFolderTheCurrentAndConfiguredDataFolder)
{
    const QString parent = dir("sets");
    FrmADir *w = openCreate(parent);
    // The trailing blanks are dropped, so the question names parent/NEW and the folder made is
    // NEW.
    w->txtDirNme->setText("NEW  ");
    ui.answer(common::vbYes);
    w->cmdOk->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(269) + " " + parent + "/NEW"});
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);
    EXPECT_TRUE(QFileInfo(parent + "/NEW").isDir());
    EXPECT_EQ(st.CurDataDir, parent + "/NEW");
    EXPECT_EQ(st.CfgDataDir, parent + "/NEW");
    EXPECT_TRUE(waitClosed(w));
}

// A name part may be 25 characters but not 26, and this holds after a backslash too: "ab\" plus 25
// characters, 28 in all, is made under the existing ab.
TEST_F(CreateFolderTest, NameRulesAndTheFolderAboveMustExist)
{
    const QString parent = dir("sets");
    dir("sets/ab");
    FrmADir *w = openCreate(parent);
    struct Case {
        QString typed;
        int message; // 267 refused by name, 270 refused by the system, 0 made
    } cases[] = {
        {QString(25, 'a'), 0},         {QString(26, 'b'), 267}, {"ab\\" + QString(25, 'c'), 0},
        {"ab\\" + QString(26, 'd'), 267}, {"   ", 267},          {"..", 267},
        {"missing\\x", 270},
    };
    for (const Case &c : cases) {
        ui.boxes.clear();
        w->txtDirNme->setText(c.typed);
        // A made name gets No to its question, which makes nothing and closes the window; a system
        // refusal needs Yes to the question and then an answer to the error box; a name refusal
        // shows only its one box.
        if (c.message == 0)
            ui.answer(common::vbNo);
        else if (c.message == 270)
            ui.answer(common::vbYes).answer();
        else
            ui.answer();
        w->cmdOk->click();
        if (c.message) {
            EXPECT_EQ(boxTexts().last(), msg(c.message)) << c.typed.toStdString();
            EXPECT_TRUE(w->isVisible());
            // Focus comes back to the name field through the event loop, so the test waits for it.
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->txtDirNme->hasFocus(); }));
        } else {
            // A backslash in the typed name shows as a forward slash in the question's path.
            EXPECT_EQ(boxTexts(), QStringList{msg(269) + " " + parent + "/" + QString(c.typed).replace('\\', '/')});
            // No closes the window; open it again for the next name.
            EXPECT_TRUE(waitClosed(w));
            w = openCreate(parent);
        }
    }
    // Only the folder made beforehand is left: each made name was answered No, and missing\x
    // failed because missing does not exist.
    EXPECT_EQ(entries(parent), QStringList{"ab"});
    EXPECT_EQ(st.CfgDataDir, f.path("data"));
}

// A folder or a file that already has the name gets message 268, and one answer closes the window.
TEST_F(CreateFolderTest, AnExistingFolderOrFileSays268AndCloses)
{
    const QString parent = dir("sets");
    dir("sets/THERE");
    writeBytes(parent + "/FILE", "x");
    for (const char *name : {"THERE", "FILE"}) {
        FrmADir *w = openCreate(parent);
        w->txtDirNme->setText(name);
        ui.answer();
        w->cmdOk->click();
        EXPECT_EQ(boxTexts().last(), msg(268));
        EXPECT_TRUE(waitClosed(w));
    }
}

// The parent "/" joins to "/NEW" with the leading blanks gone, while elsewhere a name keeps its
// leading blanks.
TEST_F(CreateFolderTest, AtTheRootTheNameLosesItsLeadingBlanks)
{
    FrmADir *w = openCreate("/");
    w->txtDirNme->setText("  NEW");
    ui.answer(common::vbNo);
    w->cmdOk->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(269) + " /NEW"});
}

// Return in the name field closes the window with no box to answer, so nothing is made.
TEST_F(CreateFolderTest, EnterClosesWithoutMakingAnything)
{
    const QString parent = dir("sets");
    FrmADir *w = openCreate(parent);
    w->txtDirNme->setText("NEW");
    w->txtDirNme->setFocus();
    QTest::keyClick(w->txtDirNme, Qt::Key_Return);
    EXPECT_TRUE(waitClosed(w));
    EXPECT_TRUE(entries(parent).isEmpty());
}

// ---- Change or delete a data folder

class FolderMaintenanceTest : public SetMgmtTest {
protected:
    QString prog() const { return common::paths::withoutTrailingSep(st.AppDir); }
    FrmDir *openDir(const QString &mode)
    {
        // The lblChng word sets the mode: "Delete" deletes, and any other word changes the folder.
        auto *w = open<FrmDir>("FrmDir", {{"lblChng", mode}});
        return w;
    }
    // Deletes folder P as the operator does: open it, Delete, answer the warning and the question.
    FrmDir *deleteFolder(const QString &P, int answer = common::vbYes)
    {
        // Both the picker and lblFile are set to P; the first queued answer takes the warning
        // (284), and the second takes the question (280 with P).
        FrmDir *w = openDir("Delete");
        EXPECT_TRUE(w->picker->setDirPath(P));
        w->lblFile->setText(P);
        ui.answer().answer(answer);
        w->cmdOk->click();
        return w;
    }
};

// Index and marker names with digits, the pelk-tmp temporaries of runs cut short, and an empty
// folder all go; a bad extension or a stray file is refused with 278 before any warning; a
// subfolder lets the set files go but gets 277 after Yes.
TEST_F(FolderMaintenanceTest, WhatAFolderHoldsDecidesWhetherItGoes)
{
    struct Case {
        QStringList files;
        bool subfolder;
        int refusal; // 0: deleted after the beeps, the warning and Yes
    } cases[] = {
        {{"ABC.i00", "ABC.m00", "XYZ.I12", "XYZ.M12"}, false, 0},
        // Temporaries of a change cut short before its swap go with their set.
        {{"ABC.i00", "ABC.m00", "ABC.i00.Ab34Cd.pelk-tmp", "ABC.m00.Xy12Zw.pelk-tmp"}, false, 0},
        // So do those of a new set cut short before its journal, which left no index.
        {{"NEW.i00.Ab34Cd.pelk-tmp", "NEW.m00.Xy12Zw.pelk-tmp", "NEW.i00.pelk-swap.Qr56St.pelk-tmp"}, false, 0},
        {{}, false, 0},
        {{"ABC.i45", "ABC.m45"}, false, 278},
        {{"ABC.I0X"}, false, 278},
        {{"ABC.TXT", "ABC.i00"}, false, 278},
        {{"ABC.i00", "ABC.m00"}, true, 277},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(n);
        // Each case gets its own folder old0, old1 and so on, and the trace shows the same number.
        const QString P = dir(QString("old%1").arg(n++));
        for (const QString &file : c.files)
            writeBytes(P + "/" + file, "x");
        if (c.subfolder) {
            ASSERT_TRUE(QDir().mkpath(P + "/sub"));
        }
        ui.boxes.clear();
        ui.beeps = 0;
        FrmDir *w = openDir("Delete");
        ASSERT_TRUE(w->picker->setDirPath(P));
        // A 278 refusal comes before the warning, so it takes one answer; otherwise the warning
        // and Yes are queued, plus one more answer for the 277 box.
        if (c.refusal == 278) {
            ui.answer();
        } else {
            ui.answer().answer(common::vbYes);
            if (c.refusal)
                ui.answer();
        }
        w->cmdOk->click();
        if (c.refusal == 278) {
            EXPECT_EQ(boxTexts(), QStringList{msg(278)});
            // A refused folder loses no file.
            EXPECT_EQ(entries(P).size(), c.files.size());
            continue;
        }
        // Three beeps come before the warning, which shows the exclamation icon.
        EXPECT_EQ(ui.beeps, 3);
        EXPECT_EQ(boxTexts().mid(0, 2), QStringList({msg(284), msg(280) + " " + P}));
        EXPECT_EQ(ui.boxes[0].icon, common::MsgIcon::Exclamation);
        if (c.refusal == 277) {
            EXPECT_EQ(boxTexts().last(), msg(277));
            EXPECT_EQ(entries(P), QStringList{"sub"});
        } else {
            EXPECT_FALSE(QFileInfo::exists(P));
        }
        // After a deletion, or a 277, the label goes back to the program folder and the window
        // stays open, so the test closes it itself.
        EXPECT_EQ(w->lblFile->text(), prog());
        EXPECT_TRUE(w->isVisible());
        w->close();
    }
}

// A set deleted but for its marker file: the note of its removal finishes it, and the folder
// goes like any other.
TEST_F(FolderMaintenanceTest, ASetDeletedHalfWayGoesWithItsFolder)
{
    const QString P = dir("half");
    makeSet(P, "ABC.i00");
    {
        // The marker's delete fails, so deleteSetPair returns its notice and leaves the index
        // renamed to ABC.i00.pelk-gone beside ABC.m00.
        FileFaultScope faults([](common::FileStep step, const QString &path) {
            if (step == common::FileStep::Delete && path.endsWith("/ABC.m00"))
                throw common::PelkError(common::ErrPermissionDenied);
        });
        EXPECT_FALSE(deleteSetPair(P + "/ABC.i00").isEmpty());
    }
    ASSERT_EQ(QDir(P).entryList(QDir::Files), QStringList({"ABC.i00.pelk-gone", "ABC.m00"}));
    deleteFolder(P);
    // The half-deleted set adds no box: the folder goes with only the warning and the question.
    EXPECT_EQ(boxTexts(), QStringList({msg(284), msg(280) + " " + P}));
    EXPECT_FALSE(QFileInfo::exists(P));
}

// Another program's set, or one it is making under a name the folder does not show yet, keeps
// every file of the folder; once let go, the folder goes. A temporary of its run says so before
// the question: the folder holds nothing but set files otherwise.
TEST_F(FolderMaintenanceTest, ASetHeldByAnotherProgramKeepsTheFolderWhole)
{
    const QString P = dir("shared");
    // The lock on xyz.I00 is named with the folder's spelling, XYZ.i00; NEW.i00, which has no
    // files, is named by its folder. With a temporary present, the refusal comes before the
    // warning, so it is the only box.
    const struct {
        QString held;
        QString named;
        QString temporary; // of the other program's run, gone when the run ends
    } cases[] = {
        {"xyz.I00", "The set XYZ.i00 is in use by another program.", {}},
        {"NEW.i00", "A set in the folder " + P + " is in use by another program.", {}},
        {"NEW.i00", "A set in the folder " + P + " is in use by another program.", "NEW.m00.Ab34Cd.pelk-tmp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.held + " " + c.temporary).toStdString());
        // The last deletion of each case removed P, so the folder and its two sets are made again.
        ASSERT_TRUE(QDir().mkpath(P));
        makeSet(P, "ABC.i00");
        makeSet(P, "XYZ.i00");
        common::FileLock other;
        ASSERT_TRUE(sets::tryLockSet(other, P + "/" + c.held));
        if (!c.temporary.isEmpty())
            writeBytes(P + "/" + c.temporary, "x");
        const QStringList before = QDir(P).entryList(QDir::Files | QDir::Hidden);
        ui.boxes.clear();
        FrmDir *w = openDir("Delete");
        ASSERT_TRUE(w->picker->setDirPath(P));
        if (c.temporary.isEmpty())
            ui.answer().answer(common::vbYes);
        // This answer takes the refusal box in every case.
        ui.answer();
        w->cmdOk->click();
        if (c.temporary.isEmpty()) {
            ASSERT_EQ(boxTexts().size(), 3);
            EXPECT_EQ(boxTexts().mid(0, 2), QStringList({msg(284), msg(280) + " " + P}));
        } else {
            ASSERT_EQ(boxTexts().size(), 1);
        }
        EXPECT_TRUE(boxTexts().last().endsWith(c.named)) << boxTexts().last().toStdString();
        // Even hidden files are compared, so the refusal took nothing, lock files included.
        EXPECT_EQ(QDir(P).entryList(QDir::Files | QDir::Hidden), before);
        w->close();

        other.release();
        if (!c.temporary.isEmpty())
            ASSERT_TRUE(QFile::remove(P + "/" + c.temporary));
        ui.boxes.clear();
        deleteFolder(P);
        EXPECT_EQ(boxTexts(), QStringList({msg(284), msg(280) + " " + P}));
        EXPECT_FALSE(QFileInfo::exists(P));
    }
}

// Another program makes sets after the folder was judged and before its locks are taken: one over
// a loose marker file the folder held, one afresh. Each goes whole with the folder.
TEST_F(FolderMaintenanceTest, ASetMadeBeforeTheLocksAreTakenGoesWhole)
{
    const QString P = dir("busy");
    makeSet(P, "ABC.i00");
    writeBytes(P + "/LOOSE.m00", "x");
    bool made = false;
    FileFaultScope faults([&](common::FileStep step, const QString &path) {
        // The hook runs once, when the lock of ABC.i00 is opened; it pairs the loose marker with a
        // new index and makes NEW.i00, and the folder must still go whole.
        if (made || step != common::FileStep::Open || path != sets::setLockPath(P + "/ABC.i00"))
            return;
        made = true;
        writeBytes(P + "/LOOSE.i00", "x");
        makeSet(P, "NEW.i00");
    });
    deleteFolder(P);
    EXPECT_TRUE(made);
    EXPECT_EQ(boxTexts(), QStringList({msg(284), msg(280) + " " + P}));
    EXPECT_FALSE(QFileInfo::exists(P)) << entries(P).join(' ').toStdString();
}

TEST_F(FolderMaintenanceTest, TheProgramAndDataFoldersAreRefusedHoweverSpelled)
{
    const QString current = dir("cur"), configured = dir("cfg");
    st.CurDataDir = current;
    st.CfgDataDir = configured;
    // Links, trailing separators and a change of case all reach the same folders: 278 for the
    // program folder, 279 for the fixture's data folder, and 283 for the current or configured
    // data folder.
    ASSERT_TRUE(QFile::link(prog(), f.path("cur/prog")));
    ASSERT_TRUE(QFile::link(f.path("data"), f.path("cur/dat")));
    ASSERT_TRUE(QFile::link(current, f.path("data/c")));
    ASSERT_TRUE(QFile::link(configured, f.path("data/g")));
    struct Case {
        QString P;
        int message;
    } cases[] = {
        {prog() + "/", 278},        {prog(), 278}, {f.path("cur/prog"), 278}, {f.path("cur/prog/"), 278},
        {f.path("data"), 279},    {f.path("data/"), 279},       {f.path("cur/dat"), 279},  {f.path("DATA"), 279},
        {current, 283},           {current + "/", 283},         {f.path("data/c"), 283},   {configured, 283},
        {f.path("data/g/"), 283},
    };
    FrmDir *w = openDir("Delete");
    for (const Case &c : cases) {
        ui.boxes.clear();
        // The label is set without the picker, so the spelling is taken as typed.
        w->lblFile->setText(c.P);
        ui.answer();
        w->cmdOk->click();
        EXPECT_EQ(boxTexts(), QStringList{msg(c.message)}) << c.P.toStdString();
    }
    EXPECT_TRUE(QFileInfo(current).isDir() && QFileInfo(configured).isDir() && QFileInfo(f.path("data")).isDir());
}

TEST_F(FolderMaintenanceTest, AFileMadeWhileTheQuestionIsUpSurvives)
{
    const QString P = dir("old");
    writeBytes(P + "/ABC.i00", "x");
    // The file is written while the question box is up, so after Yes the stray notes.txt stops the
    // removal with 277 and is kept, while ABC.i00 goes.
    ui.onBox = [&](const ScriptedUi::Box &box) {
        if (box.text.startsWith(msg(280)))
            writeBytes(P + "/notes.txt", "keep me");
    };
    FrmDir *w = openDir("Delete");
    ASSERT_TRUE(w->picker->setDirPath(P));
    ui.answer().answer(common::vbYes).answer();
    w->cmdOk->click();
    // The hook is cleared so that no later box writes the file again.
    ui.onBox = nullptr;
    EXPECT_EQ(boxTexts().last(), msg(277));
    EXPECT_EQ(entries(P), QStringList{"notes.txt"});
}

TEST_F(FolderMaintenanceTest, DeleteNeedsTheTopLevelAndNoClosesTheWindow)
{
    const QString P = dir("old");
    // At access level 2, message 538 comes before any warning and the folder stays; level 1 may go
    // on.
    st.AccessLevel = 2;
    FrmDir *w = openDir("Delete");
    w->lblFile->setText(P);
    ui.answer();
    w->cmdOk->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(538)});
    EXPECT_TRUE(QFileInfo(P).isDir());
    st.AccessLevel = 1;
    w->close();

    // No to the question closes the window and keeps the folder.
    w = deleteFolder(P, common::vbNo);
    EXPECT_TRUE(waitClosed(w));
    EXPECT_TRUE(QFileInfo(P).isDir());
}

TEST_F(FolderMaintenanceTest, ChangeTakesTheFolderAndShowsItAtOnce)
{
    const QString B = dir("SETS/B");
    main.setWindowTitle("before");
    // Any word but Delete changes.
    for (const char *mode : {"Change", "Chnage"}) {
        // Both fields are reset each time, because the first pass moved them to B.
        st.CurDataDir = st.CfgDataDir = f.path("data");
        FrmDir *w = openDir(mode);
        // In change mode, OK shows message 274, and the label starts at the current data folder.
        EXPECT_EQ(w->cmdOk->text(), msg(274));
        EXPECT_EQ(w->lblFile->text(), f.path("data"));
        ASSERT_TRUE(w->picker->setDirPath(B));
        w->cmdOk->click();
        EXPECT_EQ(st.CurDataDir, B);
        EXPECT_EQ(st.CfgDataDir, B);
        // The main title is message 1, then the folder, then ")".
        EXPECT_EQ(main.windowTitle(), msg(1) + B + ")");
        EXPECT_TRUE(waitClosed(w));
    }
}

TEST_F(FolderMaintenanceTest, CancelOrEscapeKeepsBothDataFolders)
{
    const QString B = dir("SETS/B");
    for (bool escape : {false, true}) {
        // cmdDel cancels here; whether it is cancel or Escape, both fields end at the folder they
        // held when the window opened, even over the change to CurDataDir made while it was open.
        FrmDir *w = openDir("Change");
        ASSERT_TRUE(w->picker->setDirPath(B));
        st.CurDataDir = B; // a set window working meanwhile
        if (escape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->cmdDel->click();
        EXPECT_TRUE(waitClosed(w));
        EXPECT_EQ(st.CurDataDir, f.path("data"));
        EXPECT_EQ(st.CfgDataDir, f.path("data"));
    }
}

} // namespace

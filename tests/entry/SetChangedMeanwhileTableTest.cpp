// A window that asked about a set or showed it, and writes only when the operator answers or
// presses, finds the set changed meanwhile by another program or another window: it writes
// nothing, says so, and asks again about what stands now.
#include "batchprint/BatchPrintFixture.h"
#include "batchprint/TextListing.h"
#include "common/MessageTable.h"
#include "entry/frmRngDel.h"
#include "import/SetWriter.h"
#include "import/frmImport.h"
#include "platform/PrinterFonts.h"
#include "sets/FolderPicker.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setmgmt/SetMgmtWindows.h"
#include "setmgmt/frmMoveSet.h"
#include "setmgmt/frmRenme.h"
#include "setmgmt/frmSetDel.h"
#include "setops/ChangeSetRules.h"
#include "setops/SortSet.h"
#include "setops/frmGlobal.h"
#include "setops/frmSetChg.h"
#include "sets/SetEntry.h"
#include "sets/frmAskSet.h"
#include "sets/MarkerStore.h"
#include "sets/SetSnapshot.h"
#include "sets/frmsethd.h"
#include "support/FileFaultScope.h"
#include "support/WindowSteps.h"
#include "tools/MarkerSearch.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// The window step that asked about S or showed it.
enum class Step {
    SetEntryShowsTheHeader, // a new set's name that exists, answered "show the set's header"
    SetEntryOpen,           // the Open Set chooser's Open
    Import,                 // the import's question as the name box is left, answered Yes
    Rename,                 // Rename/Copy renaming ABC to S, the question about S answered Yes
    Copy,                   // Rename/Copy copying ABC to S, the same
    Move,                   // Move/Copy moving FROM/S onto S, the same
};

// What changes S between that question or showing and the write.
enum class Change {
    AnotherProgramImports,
    DeleteSetThenImport,
    RenameOfTOntoTheName,
    ChangeFileOfTheLines, // in the same program
    SortOfS,
};

struct StepRow {
    const char *name;
    Step step;
};
struct ChangeRow {
    const char *name;
    Change change;
    // What Set Entry shows of S afterwards.
    const char *description;
    const char *lines;
};

const StepRow kSteps[] = {
    {"SetEntryShowingTheHeader", Step::SetEntryShowsTheHeader},
    {"SetEntryOpen", Step::SetEntryOpen},
    {"Import", Step::Import},
    {"Rename", Step::Rename},
    {"Copy", Step::Copy},
    {"Move", Step::Move},
};
const ChangeRow kChanges[] = {
    {"AnotherProgramImportsS", Change::AnotherProgramImports, "Imported", "2"},
    {"DeleteSetThenAnImportOfS", Change::DeleteSetThenImport, "Imported", "2"},
    {"RenameOfTOntoS", Change::RenameOfTOntoTheName, "Renamed onto", "1"},
    {"ChangeFileToTwoLines", Change::ChangeFileOfTheLines, "Stored", "2"},
};

using Row = std::tuple<StepRow, ChangeRow>;

// A failing row prints by its name.
void PrintTo(const StepRow &row, std::ostream *os) { *os << row.name; }
void PrintTo(const ChangeRow &row, std::ostream *os) { *os << row.name; }

common::SetHeader headerOf(const char *description, qint16 lines)
{
    common::SetHeader h = fixtureHeader(lines);
    h.SetDsc = description;
    return h;
}

// The data folder: S (3 lines, 2 markers), T (1 line) that a rename puts onto S, ABC to rename
// or copy to S, and in FROM another S to move onto it.
class SetChangedMeanwhileFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(c.f.path("in")));
        ASSERT_TRUE(QDir().mkpath(data("FROM")));
        c.f.copyShipped(platform::kResidentFontsFile);
        c.f.writeSettings({{"DimpPth", c.f.path("in")}, {"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"},
                           {"DJust", 0}, {"OpenImport", 0}, {"OverwriteFile", 1}});
        c.st.AccessLevel = 1;
        c.st.SetFileStamp = common::kCurrentSetStamp;
        c.st.OpenLabelEntry = [this](const common::LabelEntryHandOver &) { ++handOvers; };
        setmgmt::registerSetMgmtWindows(c.st.windows);
        setops::registerSetOpsWindows(c.st.windows);
        writeFixtureSet(data("S.I00"), headerOf("Stored", 3), {{{"S1-1", "S1-2", "S1-3"}}, {{"S2-1", "S2-2", "S2-3"}}});
        writeFixtureSet(data("T.I00"), headerOf("Renamed onto", 1), {{{"T1"}}});
        writeFixtureSet(data("ABC.I00"), headerOf("Source", 1), {{{"ABC1"}}});
        writeFixtureSet(data("FROM/S.I00"), headerOf("Moved", 1), {{{"FROM1"}}});
    }
    void TearDown() override
    {
        c.ui.onBox = nullptr;
        closeEveryWindow();
        sets::closeSetFiles(c.st);
    }

    QString data(const QString &name) const { return c.f.path("data/" + name); }
    QString msg(int n) { return common::LangMsg(c.st, n); }

    // Every file under the data folder but the lock file: its inode and md5, by path.
    std::map<std::string, std::string> filesNow() const
    {
        std::map<std::string, std::string> out;
        const QDir root(c.f.path("data"));
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName() == ".pelk-locks")
                continue;
            struct stat sb {};
            EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &sb), 0);
            out[root.relativeFilePath(path).toStdString()] =
                std::to_string(sb.st_ino) + ' ' +
                QCryptographicHash::hash(fileBytes(path), QCryptographicHash::Md5).toHex().toStdString();
        }
        return out;
    }
    // The files of S in the data folder, or every other file.
    static std::map<std::string, std::string> only(const std::map<std::string, std::string> &files, bool ofS)
    {
        std::map<std::string, std::string> out;
        for (const auto &[name, id] : files) {
            const QString n = QString::fromStdString(name);
            if ((!n.contains('/') && n.section('.', 0, 0).compare("S", Qt::CaseInsensitive) == 0) == ofS)
                out[name] = id;
        }
        return out;
    }

    void importS()
    {
        import::SetWriter w(data("S.I00"), sets::markerPathFor(data("S.I00")), headerOf("Imported", 2), false);
        w.writeMarker({"IMP1-1", "IMP1-2"}, 1);
        w.writeMarker({"IMP2-1", "IMP2-2"}, 1);
        w.commit();
    }

    // The change, then what the folder holds after it.
    void change(Change how)
    {
        try {
            switch (how) {
            case Change::AnotherProgramImports:
                importS();
                break;
            case Change::DeleteSetThenImport:
                EXPECT_EQ(setmgmt::deleteSetPair(data("S.I00")), QString());
                importS();
                break;
            case Change::RenameOfTOntoTheName:
                EXPECT_EQ(setmgmt::placeSetPair(data("T.I00"), data("S.I00"), setmgmt::Placing::Move), QString());
                break;
            case Change::ChangeFileOfTheLines:
                EXPECT_TRUE(setops::RewriteSet(
                    c.st, data("S.I00"), sets::markerPathFor(data("S.I00")),
                    [](common::SetHeader &h) {
                        h.SetLines = 2;
                        return true;
                    },
                    setops::changeLinesStep(3, 2, false)));
                break;
            case Change::SortOfS:
                EXPECT_TRUE(setops::SortMarkerSet(c.st, data("S.I00")));
                break;
            }
        } catch (const common::PelkError &e) {
            ADD_FAILURE() << "the change failed: " << e.description().toStdString();
        }
        afterChange = filesNow();
    }

    // The change runs as the first question about S shows, before it is answered.
    void changeAtTheQuestion(Change how, int question = 294)
    {
        c.ui.onBox = [this, how, question](const ScriptedUi::Box &box) {
            if (afterChange.empty() && box.text.startsWith(msg(question)))
                change(how);
        };
    }

    // Set Entry with S's header shown; the change comes before Accept.
    void showHeaderThenAccept(Step step, Change how)
    {
        if (step == Step::SetEntryOpen) {
            screen = sets::ShowSetEntryOpen(c.st, c.f.path("data"), "S.I00");
            ASSERT_TRUE(screen && waitActive(screen));
        } else {
            screen = sets::ShowSetEntryNew(c.st);
            ASSERT_TRUE(screen && waitActive(screen));
            screen->txtsetNme->setFocus(Qt::OtherFocusReason);
            QTest::keyClicks(screen->txtsetNme, "S");
            QTest::keyClick(screen->txtsetNme, Qt::Key_Tab);
            QPointer<sets::frmAskSet> ask;
            ASSERT_TRUE(QTest::qWaitFor([&] {
                ask = screen ? screen->findChild<sets::frmAskSet *>() : nullptr;
                return ask && ask->isActiveWindow();
            }));
            ask->Optset[1]->setChecked(true); // show the set's header
            ask->cmdOk->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ask && screen && screen->isActiveWindow(); }));
        }
        ASSERT_EQ(screen->txtLines->text(), "3");
        change(how);
        c.ui.answer();
        screen->cmdAccept->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.ui.boxes.empty() || handOvers > 0; }));
    }

    // The import's dialog for a text file, its name box left after S is typed in it.
    void importIntoS(Change how)
    {
        {
            QFile in(c.f.path("in/s.txt"));
            ASSERT_TRUE(in.open(QIODevice::WriteOnly));
            in.write("new 1\r\n");
        }
        import::ImportRequest r;
        r.path = c.f.path("in/s.txt");
        r.type = import::kStraight;
        r.caption = "Import";
        auto *d = new import::frmImport(c.st, r);
        importDialog = d;
        d->show();
        d->txtLines->setText("1");
        d->txtsetNme->setText("S");
        d->txtsetNme->setFocus();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([d] { return d->isActiveWindow() && QApplication::focusWidget() == d->txtsetNme; }));
        changeAtTheQuestion(how);
        // Yes presses Import itself.
        c.ui.answer(common::vbYes).answer().answer(common::vbNo);
        QTest::keyClick(d->txtsetNme, Qt::Key_Tab);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.ui.boxAnswers.empty() || !importDialog || !importDialog->isVisible(); }));
    }

    void renameOrCopy(bool rename, Change how)
    {
        c.st.CurDataDir = c.f.path("data");
        auto *w = qobject_cast<setmgmt::frmRenme *>(
            c.st.windows.show(c.st, "frmRenme", {{QString("OptreCopy(%1)").arg(rename ? 0 : 1), true}}));
        ASSERT_TRUE(w && waitActive(w));
        ASSERT_TRUE(w->picker->clickFile("ABC.I00"));
        w->txtNme->setText("S");
        changeAtTheQuestion(how);
        c.ui.answer(common::vbYes).answer(common::vbYes).answer().answer(common::vbNo);
        w->cmdAccpt->click();
    }

    void move(Change how)
    {
        c.st.CurDataDir = data("FROM");
        auto *w = qobject_cast<setmgmt::frmMoveSet *>(c.st.windows.show(c.st, "frmMoveSet"));
        ASSERT_TRUE(w && waitActive(w));
        ASSERT_TRUE(w->dest->setDirPath(c.f.path("data")));
        w->OptMove->setChecked(true);
        ASSERT_TRUE(w->source->clickFile("S.I00"));
        changeAtTheQuestion(how);
        c.ui.answer(common::vbYes).answer(common::vbYes).answer().answer(common::vbNo);
        w->cmdAccept->click();
    }

    QStringList boxTexts() const
    {
        QStringList t;
        for (const auto &b : c.ui.boxes)
            t << b.text;
        return t;
    }

    // The windows that show S and write it at a button, each shown on S of the data folder.
    QPointer<setops::frmSetChg> showChangeFile()
    {
        c.st.CfgDataDir = c.st.CurDataDir = c.f.path("data");
        QPointer<setops::frmSetChg> w = qobject_cast<setops::frmSetChg *>(
            c.st.windows.show(c.st, "frmSetChg", {{"txtsetNme", "S"}, {"lblDNme", "S"}, {"lblfilName", "S.I00"}}));
        EXPECT_TRUE(w && waitActive(w));
        return w;
    }
    QPointer<setops::frmGlobal> showGlobal(bool fill)
    {
        c.st.CfgDataDir = c.st.CurDataDir = c.f.path("data");
        QPointer<setops::frmGlobal> w = qobject_cast<setops::frmGlobal *>(c.st.windows.show(
            c.st, "frmGlobal", {{"lblDNme", "S"}, {"lblfilName", "S.I00"}, {"lblGlobal", fill ? "Global" : "Mirror"}}));
        EXPECT_TRUE(w && waitActive(w));
        return w;
    }
    QPointer<setmgmt::frmSetDel> showDeleteSetOfS()
    {
        c.st.CfgDataDir = c.st.CurDataDir = c.f.path("data");
        QPointer<setmgmt::frmSetDel> w = qobject_cast<setmgmt::frmSetDel *>(c.st.windows.show(c.st, "frmSetDel"));
        EXPECT_TRUE(w && waitActive(w));
        EXPECT_TRUE(w && w->picker->clickFile("S.I00"));
        return w;
    }

    // S open in label entry of `other`.
    void openInLabelEntry(common::AppState &other)
    {
        other.IdxPath = data("S.I00");
        other.MrkPath = sets::markerPathFor(other.IdxPath);
        other.LabLines = 2;
        other.LineWdth = common::kLineWidth;
        sets::openSetFiles(other);
        other.MrkCount = sets::markersInOpenIndex(other);
    }
    // Label entry of the program `other` shows marker n of S (two lines) and acts on it; whether
    // the act went through.
    bool inLabelEntry(common::AppState &other, qint32 n, const std::function<bool(sets::MarkerStore &, int &)> &act)
    {
        openInLabelEntry(other);
        sets::MarkerStore store(other, 1, 1);
        int mode = -1;
        store.ShowMarker(n, mode, 2);
        const bool done = act(store, mode);
        sets::closeSetFiles(other);
        return done;
    }
    // It stores the marker with this text, and these copies where given.
    bool alterInLabelEntry(common::AppState &other, qint32 n, const QStringList &text, const QString &copies = {})
    {
        return inLabelEntry(other, n, [&](sets::MarkerStore &store, int &mode) {
            store.display().txtLab = text;
            if (!copies.isEmpty())
                store.display().lblNcopies = copies;
            return store.StoreMarker(mode).stored;
        });
    }
    // It deletes the marker, its question answered by ui.
    bool deleteInLabelEntry(common::AppState &other, ScriptedUi &ui, qint32 n)
    {
        return inLabelEntry(other, n, [&](sets::MarkerStore &store, int &mode) {
            ui.answer(common::vbYes);
            return store.Delete(mode);
        });
    }

    // Search/Replace's Global over every marker of S, as label entry holding S runs it.
    bool replaceEverywhere(common::AppState &other, const QString &search, const QString &replacement)
    {
        other.IdxPath = data("S.I00");
        other.MrkPath = sets::markerPathFor(other.IdxPath);
        other.LabLines = 2;
        other.LineWdth = common::kLineWidth;
        sets::openSetFiles(other);
        const tools::ReplaceAllOutcome out = tools::replaceInAllMarkers(
            {other.SetIdxFile, other.SetMrkFile, 2}, search, replacement, sets::markersInOpenIndex(other));
        sets::closeSetFiles(other);
        return !out.failure && out.notFit == 0;
    }

    BatchPrintSetup c;
    int handOvers = 0;
    std::map<std::string, std::string> afterChange;
    QPointer<sets::frmsethd> screen;
    QPointer<import::frmImport> importDialog;
};

class SetChangedMeanwhileTest : public SetChangedMeanwhileFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(SetChangedMeanwhileTest, NothingIsWrittenAndTheWindowAsksAgainAboutWhatStandsNow)
{
    const auto &[step, how] = GetParam();
    switch (step.step) {
    case Step::SetEntryShowsTheHeader:
    case Step::SetEntryOpen:
        showHeaderThenAccept(step.step, how.change);
        break;
    case Step::Import:
        importIntoS(how.change);
        break;
    case Step::Rename:
    case Step::Copy:
        renameOrCopy(step.step == Step::Rename, how.change);
        break;
    case Step::Move:
        move(how.change);
        break;
    }
    ASSERT_FALSE(afterChange.empty()) << "the change never ran";
    const auto now = filesNow();
    EXPECT_EQ(only(now, true), only(afterChange, true)) << "S is as the change left it";
    EXPECT_EQ(only(now, false), only(afterChange, false)) << "every other set keeps every byte";

    const QString changed =
        "The set's file S.I00 was changed by another window or program since it was shown. Nothing was written.";
    const QString question = msg(294) + " S.I00";
    auto shown = [&](qsizetype from) { return boxTexts().mid(from).join('\n').toStdString(); };
    switch (step.step) {
    case Step::SetEntryShowsTheHeader:
    case Step::SetEntryOpen:
        EXPECT_EQ(shown(0), changed.toStdString());
        EXPECT_EQ(handOvers, 0) << "label entry was handed the set";
        // The header of S as it is now, in place of the one shown before.
        EXPECT_TRUE(screen && screen->isVisible()) << "the screen closed";
        if (screen) {
            EXPECT_EQ(screen->txtSetDsc->text().toStdString(), how.description);
            EXPECT_EQ(screen->txtLines->text().toStdString(), how.lines);
        }
        break;
    case Step::Import:
        EXPECT_EQ(shown(0), QStringList({msg(294), changed, msg(294)}).join('\n').toStdString());
        EXPECT_TRUE(importDialog && importDialog->isVisible()) << "the dialog stays for another name";
        break;
    case Step::Rename:
    case Step::Copy:
    case Step::Move:
        // After the command's own confirmation.
        EXPECT_EQ(shown(1), QStringList({question, changed, question}).join('\n').toStdString());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EachStepAndChange, SetChangedMeanwhileTest,
                         ::testing::Combine(::testing::ValuesIn(kSteps), ::testing::ValuesIn(kChanges)),
                         [](const ::testing::TestParamInfo<Row> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A window that read S's header and shows it, and writes S at its button.
enum class Writer { ChangeFile, GlobalFill, GlobalMirror, DeleteSet };
struct WriterRow {
    const char *name;
    Writer writer;
};
const WriterRow kWriters[] = {
    {"ChangeFile", Writer::ChangeFile},
    {"GlobalFill", Writer::GlobalFill},
    {"GlobalMirror", Writer::GlobalMirror},
    {"DeleteSet", Writer::DeleteSet},
};
void PrintTo(const WriterRow &row, std::ostream *os) { *os << row.name; }

using WriterCase = std::tuple<WriterRow, ChangeRow>;

class ShownSetWriterTest : public SetChangedMeanwhileFixture, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(ShownSetWriterTest, NothingIsWrittenAndTheWindowShowsTheSetAsItNowStands)
{
    const auto &[writer, how] = GetParam();
    const bool fill = writer.writer == Writer::GlobalFill;
    // Global fill takes a set of one line a side, and no other.
    if (fill)
        writeFixtureSet(data("S.I00"), headerOf("Stored", 1), {{{"S1"}}, {{"S2"}}});
    const bool fits = !fill || std::string(how.lines) == "1";
    QPointer<setops::frmSetChg> changeFile;
    QPointer<setops::frmGlobal> global;
    QPointer<setmgmt::frmSetDel> del;
    switch (writer.writer) {
    case Writer::ChangeFile:
        changeFile = showChangeFile();
        ASSERT_TRUE(changeFile);
        ASSERT_EQ(changeFile->txtLines->text(), "3");
        changeFile->txtLines->setText("4");
        change(how.change);
        c.ui.answer();
        changeFile->cmdAccept->click();
        break;
    case Writer::GlobalFill:
    case Writer::GlobalMirror:
        global = showGlobal(fill);
        ASSERT_TRUE(global);
        change(how.change);
        c.ui.answer();
        if (!fits)
            c.ui.answer();
        global->cmdAccept->click();
        break;
    case Writer::DeleteSet:
        del = showDeleteSetOfS();
        ASSERT_TRUE(del);
        ASSERT_EQ(del->lblDesc->text().trimmed(), msg(63) + " Stored");
        changeAtTheQuestion(how.change, 379);
        c.ui.answer(common::vbYes).answer();
        del->cmdDel->click();
        break;
    }
    ASSERT_FALSE(afterChange.empty()) << "the change never ran";
    const auto now = filesNow();
    EXPECT_EQ(only(now, true), only(afterChange, true)) << "S is as the change left it";
    EXPECT_EQ(only(now, false), only(afterChange, false)) << "every other set keeps every byte";

    QStringList said;
    if (del)
        said << msg(379) + "  S.I00";
    said << "The set's file S.I00 was changed by another window or program since it was shown. Nothing was written.";
    // A set that no longer fits global fill: the window says why, as its chooser would.
    if (!fits)
        said << msg(368);
    EXPECT_EQ(boxTexts().join('\n').toStdString(), said.join('\n').toStdString());

    // S as it is now, in place of what was shown before.
    const std::string description = how.description;
    const std::string lines = how.lines;
    switch (writer.writer) {
    case Writer::ChangeFile:
        ASSERT_TRUE(changeFile && changeFile->isVisible()) << "the window closed";
        EXPECT_EQ(changeFile->lblDDesc->text().trimmed().toStdString(), description);
        EXPECT_EQ(changeFile->txtSetDsc->text().toStdString(), description);
        EXPECT_EQ(changeFile->lblDLine->text().toStdString(), lines);
        EXPECT_EQ(changeFile->txtLines->text().toStdString(), lines);
        break;
    case Writer::GlobalFill:
    case Writer::GlobalMirror:
        if (!fits) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !global || !global->isVisible(); })) << "the window stays";
            break;
        }
        ASSERT_TRUE(global && global->isVisible()) << "the window closed";
        EXPECT_EQ(global->lblDDesc->text().trimmed().toStdString(), description);
        EXPECT_EQ(global->lblDLine->text().toStdString(), lines);
        break;
    case Writer::DeleteSet:
        ASSERT_TRUE(del && del->filGetSet->currentItem());
        EXPECT_EQ(del->filGetSet->currentItem()->text(), "S.I00");
        EXPECT_EQ(del->lblDesc->text().trimmed().toStdString(), (msg(63) + " ").toStdString() + description);
        EXPECT_TRUE(del->lblsetprod->text().endsWith(msg(66) + " " + how.lines)) << del->lblsetprod->text().toStdString();
        break;
    }
}

// The changes by another program, and a rename.
INSTANTIATE_TEST_SUITE_P(EachWriterAndChange, ShownSetWriterTest,
                         ::testing::Combine(::testing::ValuesIn(kWriters),
                                            ::testing::Values(kChanges[0], kChanges[1], kChanges[2])),
                         [](const ::testing::TestParamInfo<WriterCase> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// When the batch print reads S while another program changes it.
enum class Moment {
    HeldWhileCounting,      // the change started as the run first opened S, held between its renames
    AtThePrompt,            // the whole change, while the counted labels are asked about
    AsThePrinterIsSetUp,    // the whole change, once the run has taken S in hand to print it
    HeldAsThePrinterIsSetUp // the change started then, held between its renames while S prints
};
struct MomentRow {
    const char *name;
    Moment moment;
};
const MomentRow kMoments[] = {
    {"HeldWhileCounting", Moment::HeldWhileCounting},
    {"AtThePrompt", Moment::AtThePrompt},
    {"AsThePrinterIsSetUp", Moment::AsThePrinterIsSetUp},
    {"HeldAsThePrinterIsSetUp", Moment::HeldAsThePrinterIsSetUp},
};
void PrintTo(const MomentRow &row, std::ostream *os) { *os << row.name; }

using ReadCase = std::tuple<ChangeRow, MomentRow>;

class BatchReadTest : public SetChangedMeanwhileFixture, public ::testing::WithParamInterface<ReadCase> {
protected:
    // Prints S alone from the print selection screen; the lines put on paper, in order.
    QStringList printS(const std::function<void()> &arm = {})
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!c.dlg)
            EXPECT_TRUE(c.open());
        c.dlg->cmdClear->click();
        EXPECT_EQ(c.add("S.I00"), "");
        if (arm)
            arm();
        c.trace.clear();
        c.ui.answer().answer();
        c.print();
        c.ui.boxAnswers.clear();
        QStringList printed;
        for (const QString &t : std::as_const(c.trace))
            if (t.startsWith("Office:print ") && t.size() > 13)
                printed << t.mid(13);
        return printed;
    }

    // The change in a child process that holds it between its two renames of S's files, until
    // released. The child runs under the hook of this process, which hands its steps to step().
    struct HeldChange {
        pid_t child = -1;
        bool inChild = false;
        int renames = 0;
        int ready[2] = {-1, -1}, go[2] = {-1, -1};
        QStringList namesOfS;

        void step(common::FileStep s, const QString &path)
        {
            if (s == common::FileStep::Rename && namesOfS.contains(path) && ++renames == 2) {
                char b = 'h';
                (void)!::write(ready[1], &b, 1);
                (void)!::read(go[0], &b, 1);
            }
        }
    };
    void startHeld(Change how, HeldChange &held)
    {
        ASSERT_EQ(::pipe(held.ready), 0);
        ASSERT_EQ(::pipe(held.go), 0);
        held.namesOfS = {data("S.I00"), sets::markerPathFor(data("S.I00"))};
        held.child = ::fork();
        ASSERT_GE(held.child, 0);
        if (held.child == 0) {
            held.inChild = true;
            change(how);
            ::_exit(0);
        }
        ::close(held.ready[1]);
        char b = 0;
        EXPECT_EQ(::read(held.ready[0], &b, 1), 1) << "the change ended before its second rename";
        ::close(held.ready[0]);
    }
    void release(HeldChange &held)
    {
        if (held.child <= 0)
            return;
        char b = 'g';
        EXPECT_EQ(::write(held.go[1], &b, 1), 1);
        int status = 0;
        EXPECT_EQ(::waitpid(held.child, &status, 0), held.child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::close(held.go[0]);
        ::close(held.go[1]);
    }

    FileFaultScope faults;
};

// Whatever another program does to S while a batch run reads and prints it, S prints as the one
// state the run counted, or not at all, with words that name it.
TEST_P(BatchReadTest, ASetPrintsAsTheStateCountedOrNotAtAll)
{
    const auto &[how, when] = GetParam();
    // Unsorted, with copies that tell the markers' records apart; T of the same shape.
    writeFixtureSet(data("S.I00"), headerOf("Stored", 3), {{{"Z-1", "Z-2", "Z-3"}, 3}, {{"A-1", "A-2", "A-3"}, 1}});
    writeFixtureSet(data("T.I00"), headerOf("Renamed onto", 3), {{{"T1-1", "T1-2", "T1-3"}, 1}, {{"T2-1", "T2-2", "T2-3"}, 2}});
    const QStringList before = printS();
    ASSERT_FALSE(before.isEmpty());

    HeldChange held;
    bool changed = false;
    const size_t boxesBefore = c.ui.boxes.size();
    const QStringList during = printS([&] {
        switch (when.moment) {
        case Moment::HeldWhileCounting:
            faults.set([&](common::FileStep step, const QString &path) {
                if (held.inChild)
                    return held.step(step, path);
                if (!changed && step == common::FileStep::Open && path == data("S.I00")) {
                    changed = true;
                    startHeld(how.change, held);
                }
            });
            break;
        case Moment::AtThePrompt:
            c.ui.onBox = [&](const ScriptedUi::Box &box) {
                if (!changed && box.text.startsWith(msg(239))) {
                    changed = true;
                    change(how.change);
                }
            };
            break;
        case Moment::AsThePrinterIsSetUp:
        case Moment::HeldAsThePrinterIsSetUp: {
            const bool hold = when.moment == Moment::HeldAsThePrinterIsSetUp;
            faults.set([&](common::FileStep step, const QString &path) {
                if (held.inChild)
                    held.step(step, path);
            });
            auto choose = c.st.PrinterObjectFor;
            c.st.PrinterObjectFor = [&, hold, choose](const QString &queue) {
                if (!std::exchange(changed, true)) {
                    if (hold)
                        startHeld(how.change, held);
                    else
                        change(how.change);
                }
                return choose(queue);
            };
            break;
        }
        }
    });
    faults.clear();
    c.ui.onBox = nullptr;
    release(held);
    ASSERT_TRUE(changed);
    const QStringList said = boxTexts().mid(static_cast<qsizetype>(boxesBefore));

    if (during != before) {
        EXPECT_EQ(during, QStringList()) << "printed neither as counted nor not at all: "
                                         << during.join('|').toStdString();
        EXPECT_TRUE(said.join('\n').contains("S.I00")) << said.join('\n').toStdString();
    }
    const QStringList after = printS();
    EXPECT_NE(after, before) << "the change changed nothing printed";
    EXPECT_FALSE(after.isEmpty());
}

const ChangeRow kBatchChanges[] = {
    {"AnotherProgramImportsS", Change::AnotherProgramImports, "Imported", "2"},
    {"SortOfS", Change::SortOfS, "Stored", "3"},
    {"RenameOfTOntoS", Change::RenameOfTOntoTheName, "Renamed onto", "1"},
};

INSTANTIATE_TEST_SUITE_P(EachChangeAndMoment, BatchReadTest,
                         ::testing::Combine(::testing::ValuesIn(kBatchChanges), ::testing::ValuesIn(kMoments)),
                         [](const ::testing::TestParamInfo<ReadCase> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// Label entry in another program alters a marker while a batch run prints its set: the marker
// prints with its text and copies of one state. Its record is read ahead with many others.
TEST_F(SetChangedMeanwhileFixture, AMarkerAlteredDuringABatchRunPrintsAsItWasOrAsItIs)
{
    QList<FixtureMarker> markers;
    for (int k = 1; k <= 300; ++k)
        markers.append({{QString("M%1-1").arg(k), QString("M%1-2").arg(k)}, 1});
    writeFixtureSet(data("S.I00"), headerOf("Stored", 2), markers);
    ASSERT_TRUE(c.open());
    ASSERT_EQ(c.add("S.I00"), "");

    ScriptedUi otherUi;
    common::AppState other{otherUi};
    bool altered = false;
    c.st.PrinterObjectFor("Office");
    c.recorders["Office"]->onPrint = [&] {
        if (std::exchange(altered, true))
            return;
        alterInLabelEntry(other, 300, {"NEW-1", "NEW-2"}, "2");
    };
    c.trace.clear();
    c.print();
    c.recorders["Office"]->onPrint = nullptr;
    ASSERT_TRUE(altered);
    const qsizetype oldText = c.trace.count("Office:print M300-1"), newText = c.trace.count("Office:print NEW-1");
    EXPECT_TRUE((oldText == 1 && newText == 0) || (oldText == 0 && newText == 2))
        << oldText << " labels of the old text, " << newText << " of the new";
    EXPECT_EQ(c.trace.count("Office:print M299-1"), 1);
}

// The reader of a whole set that reads S while label entry in another program changes the text
// of its marker 2, or its Search/Replace's Global rewrites every marker's text (M to N) under one
// lock for the block; the lines it gives each marker, in order. A Copy gives those of the copy it
// made.
enum class WholeSetReader { BatchRun, PrintTextOnly, Export, Copy };
// GlobalBesideAHeldLine: another reader holds the last line of Global's block longer than a writer
// waits for it. DeleteThenAlter: the deletes below, then another marker's text and copies stored;
// DeleteTheLast: the set's last marker deleted alone; SortOfTheSet: another program sorts the set
// instead, which puts a new index and a new marker file in place. DeleteAlterThenSort and
// DeleteAlterThenImport: the Delete and the alteration, then, once label entry lets go, another
// program sorts or imports the set. DeleteAlterOneStatFailing: the Delete and the alteration, the
// reader's first look-up of the marker file's name after them failing once. SortOfABlankMarker: the
// sort, of a set one of whose markers is stored blank.
enum class TextEdit {
    OneMarker,
    GlobalReplace,
    GlobalBesideAHeldLine,
    DeleteThenAlter,
    DeleteTheLast,
    SortOfTheSet,
    DeleteAlterThenSort,
    DeleteAlterThenImport,
    DeleteAlterOneStatFailing,
    SortOfABlankMarker,
};
struct WholeSetReaderRow {
    const char *name;
    WholeSetReader reader;
    TextEdit edit = TextEdit::OneMarker;
};
const WholeSetReaderRow kWholeSetReaders[] = {
    {"BatchRun", WholeSetReader::BatchRun},
    {"PrintTextOnly", WholeSetReader::PrintTextOnly},
    {"Export", WholeSetReader::Export},
    {"Copy", WholeSetReader::Copy},
    {"BatchRunDuringGlobalReplace", WholeSetReader::BatchRun, TextEdit::GlobalReplace},
    {"ExportDuringGlobalReplace", WholeSetReader::Export, TextEdit::GlobalReplace},
    {"ExportDuringGlobalReplaceBesideAHeldLine", WholeSetReader::Export, TextEdit::GlobalBesideAHeldLine},
};
void PrintTo(const WholeSetReaderRow &row, std::ostream *os) { *os << row.name; }

class TextEditDuringAReadTest : public SetChangedMeanwhileFixture,
                                public ::testing::WithParamInterface<WholeSetReaderRow> {
protected:
    QStringList readS(WholeSetReader reader)
    {
        QStringList lines;
        switch (reader) {
        case WholeSetReader::BatchRun:
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!c.dlg)
                EXPECT_TRUE(c.open());
            c.dlg->cmdClear->click();
            EXPECT_EQ(c.add("S.I00"), "");
            c.trace.clear();
            c.ui.answer().answer();
            if (midRead) {
                c.st.PrinterObjectFor("Office");
                c.recorders["Office"]->onPrint = [this] { runMidRead(); };
            }
            c.print();
            if (c.recorders.count("Office"))
                c.recorders["Office"]->onPrint = nullptr;
            c.ui.boxAnswers.clear();
            for (const QString &t : std::as_const(c.trace))
                if (t.startsWith("Office:print "))
                    lines << t.mid(13);
            break;
        case WholeSetReader::PrintTextOnly: {
            sets::MarkerFileOf marker;
            const auto set = sets::SetSnapshot::open(data("S.I00"), marker);
            EXPECT_TRUE(set);
            if (!set)
                break;
            RecordingPrinter printer("Office");
            batchprint::ListingPrinter listing(printer);
            batchprint::listSet(listing, set->index(), set->markers(), 2, qint32(set->markerCount()), {}, [this](qint32) {
                runMidRead();
                return true;
            });
            for (const auto &o : printer.outputs)
                if (o.op == "print")
                    lines << o.text;
            break;
        }
        case WholeSetReader::Export:
        case WholeSetReader::Copy: {
            QString read = data("S.I00");
            if (reader == WholeSetReader::Copy) {
                read = data("C.I00");
                EXPECT_EQ(setmgmt::placeSetPair(data("S.I00"), read, setmgmt::Placing::Copy), QString());
            }
            {
                // The first chunk written out.
                std::optional<FileFaultScope> writes;
                if (midRead)
                    writes.emplace([this](common::FileStep step, const QString &path) {
                        if (step == common::FileStep::Write && path.startsWith(c.f.path("S.TXT")))
                            runMidRead();
                    });
                setmgmt::exportSetText(read, 2, c.f.path("S.TXT"));
            }
            lines = QString::fromLatin1(fileBytes(c.f.path("S.TXT"))).split("\r\n");
            if (!lines.isEmpty() && lines.last().isEmpty())
                lines.removeLast();
            break;
        }
        }
        return lines;
    }

    // Run once as the reader has put out its first marker.
    std::function<void()> midRead;
    void runMidRead()
    {
        if (const auto run = std::exchange(midRead, nullptr))
            run();
    }
};

// Label entry in another program changes a marker's text alone, its record as it was, while a
// reader that takes no lock reads the set: the write is held once its first line is on file, as
// a write under way may leave it, until the reader waits for it. The reader gives the marker as
// it was or as it is, never a line of each, and label entry stores.
TEST_P(TextEditDuringAReadTest, TheMarkerIsReadAsItWasOrAsItIs)
{
    writeFixtureSet(data("S.I00"), headerOf("Stored", 2), {{{"M1-1", "M1-2"}}, {{"M2-1", "M2-2"}}, {{"M3-1", "M3-2"}}});
    const QString mrkPath = sets::markerPathFor(data("S.I00"));
    const qint64 lineAt = (indexRecordAt(data("S.I00"), 2).MrkFirst - 1) * common::kMarkerLineLength;
    // Global's write of marker 2 is held, that of marker 1 done before it.
    const bool global = GetParam().edit != TextEdit::OneMarker;
    const int holder = ::open(QFile::encodeName(mrkPath).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    if (GetParam().edit == TextEdit::GlobalBesideAHeldLine) {
        struct flock fl = {};
        fl.l_type = F_RDLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = 5 * common::kMarkerLineLength;
        fl.l_len = common::kMarkerLineLength;
        ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &fl), 0);
    }
    const QString newText = global ? "N2-" : "NEW-";
    const QStringList newLines = {newText + "1", newText + "2"};

    int ready[2] = {-1, -1}, go[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool held = false;
        int writes = 0;
        common::setFileFaultHook([&](common::FileStep step, const QString &path) {
            if (held || step != common::FileStep::Write || path != mrkPath || (global && ++writes < 2))
                return;
            held = true;
            const QByteArray first = common::MarkerLineRecord{newLines[0].leftJustified(common::kLineWidth)}.encode(
                common::kLineWidth + 2);
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY);
            char b = 'h';
            if (fd < 0 || ::pwrite(fd, first.constData(), size_t(first.size()), lineAt) != first.size() ||
                ::write(ready[1], &b, 1) != 1 || ::read(go[0], &b, 1) != 1)
                ::_exit(3);
            ::close(fd);
        });
        ScriptedUi otherUi;
        common::AppState other{otherUi};
        const bool stored = global ? replaceEverywhere(other, "M", "N") : alterInLabelEntry(other, 2, newLines);
        ::_exit(held && stored ? 0 : 1);
    }
    ::close(ready[1]);
    char b = 0;
    ASSERT_EQ(::read(ready[0], &b, 1), 1) << "label entry stored without writing the lines";
    ::close(ready[0]);

    bool waited = false;
    const auto release = [&] {
        if (std::exchange(waited, true))
            return;
        char g = 'g';
        EXPECT_EQ(::write(go[1], &g, 1), 1);
    };
    QStringList lines;
    {
        FileFaultScope faults([&](common::FileStep step, const QString &path) {
            if (step == common::FileStep::Wait && path == mrkPath)
                release();
        });
        lines = readS(GetParam().reader);
    }
    const bool readerWaited = waited;
    release();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(go[0]);
    ::close(go[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "label entry did not store";
    ::close(holder);

    lines.removeIf([&](const QString &l) { return !l.startsWith("M2-") && !l.startsWith(newText); });
    EXPECT_TRUE(lines == QStringList({"M2-1", "M2-2"}) || lines == newLines) << lines.join('|').toStdString();
    EXPECT_TRUE(readerWaited) << "the read did not wait for the write under way";
    EXPECT_EQ(readS(GetParam().reader).filter(newText), newLines) << "the edit is not stored";
}

INSTANTIATE_TEST_SUITE_P(EachReader, TextEditDuringAReadTest, ::testing::ValuesIn(kWholeSetReaders),
                         [](const ::testing::TestParamInfo<WholeSetReaderRow> &info) { return std::string(info.param.name); });

// Label entry in another program alters or deletes marker 2 of S while a Copy of S has read S's
// index and not yet its marker file, the Copy held there. Label entry stores without waiting for
// the Copy. The copy is of one state of S, or is refused by name and nothing is made: never the
// old record with the new lines, nor a deleted marker's lines blanked under the old index.
enum class EditDuringACopy { TextAndCopies, Delete };
struct EditDuringACopyRow {
    const char *name;
    EditDuringACopy edit;
    bool atEveryTry; // label entry stores again each time the Copy is made again: it is refused
    // Label entry stores the same again and again, on a file system that keeps whole seconds,
    // for far longer than the Copy may take: the Copy ends while it still stores.
    bool allTheWhile = false;
};
const EditDuringACopyRow kEditsDuringACopy[] = {
    {"TextAndCopiesOfMarker2", EditDuringACopy::TextAndCopies, false},
    {"DeleteOfMarker2", EditDuringACopy::Delete, false},
    {"TextAndCopiesAtEveryTry", EditDuringACopy::TextAndCopies, true},
    {"TextAndCopiesAllTheWhileInWholeSeconds", EditDuringACopy::TextAndCopies, false, true},
};
void PrintTo(const EditDuringACopyRow &row, std::ostream *os) { *os << row.name; }

class EditDuringACopyTest : public SetChangedMeanwhileFixture, public ::testing::WithParamInterface<EditDuringACopyRow> {};

TEST_P(EditDuringACopyTest, TheCopyIsOfOneStateAndLabelEntryStoresAtOnce)
{
    const EditDuringACopyRow &row = GetParam();
    writeFixtureSet(data("S.I00"), headerOf("Stored", 2),
                    {{{"M1-1", "M1-2"}, 1}, {{"M2-1", "M2-2"}, 1}, {{"M3-1", "M3-2"}, 1}});
    const QString sIdx = data("S.I00"), sMrk = sets::markerPathFor(sIdx), cIdx = data("C.I00");
    const std::pair<QByteArray, QByteArray> before{fileBytes(sIdx), fileBytes(sMrk)};

    // The Copy is held at its first write of a new index of C while label entry, in a child
    // process under the same hook, stores; each child's exit: 0 stored, 1 not, 2 stored after a wait.
    // One storing all the while tells of its first store through `stored` and stops once `stop`
    // is closed.
    bool inChild = false, waited = false;
    QString heldAt;
    QList<int> exits;
    QString refused;
    int stored[2] = {-1, -1}, stop[2] = {-1, -1};
    pid_t writer = 0;
    const auto exitOf = [](int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; };
    {
        FileFaultScope faults([&](common::FileStep step, const QString &path) {
            if (inChild) {
                waited = waited || step == common::FileStep::Wait;
                return;
            }
            if (step != common::FileStep::Write || !path.startsWith(cIdx + '.') || path == heldAt ||
                (!heldAt.isEmpty() && !row.atEveryTry))
                return;
            heldAt = path;
            ASSERT_TRUE(!row.allTheWhile || (::pipe(stored) == 0 && ::pipe(stop) == 0));
            const pid_t child = ::fork();
            if (child == 0) {
                inChild = true;
                ScriptedUi otherUi;
                common::AppState other{otherUi};
                const QString text = QString("NEW%1-").arg(exits.size() + 1);
                if (row.allTheWhile)
                    ::close(stop[1]);
                const QDeadlineTimer farLonger(std::chrono::seconds(60));
                for (char once = 1;; once = 0) {
                    const bool done = row.edit == EditDuringACopy::Delete
                                          ? deleteInLabelEntry(other, otherUi, 2)
                                          : alterInLabelEntry(other, 2, {text + "1", text + "2"},
                                                              QString::number(exits.size() + 5));
                    if (!done || !row.allTheWhile)
                        ::_exit(!done ? 1 : waited ? 2 : 0);
                    if (once && ::write(stored[1], &once, 1) != 1)
                        ::_exit(1);
                    // Stored again and again, it may meet one read of the Copy and wait that out.
                    pollfd stopped{stop[0], POLLIN, 0};
                    if (::poll(&stopped, 1, 2) != 0 || farLonger.hasExpired())
                        ::_exit(0);
                }
            }
            if (row.allTheWhile) {
                writer = child;
                ::close(stored[1]);
                ::close(stop[0]);
                char once = 0;
                EXPECT_EQ(::read(stored[0], &once, 1), 1) << "label entry did not store";
                return;
            }
            int status = -1;
            EXPECT_EQ(::waitpid(child, &status, 0), child);
            exits << exitOf(status);
        });
        common::setIdentityMarks({true, true, !row.allTheWhile});
        try {
            EXPECT_EQ(setmgmt::placeSetPair(sIdx, cIdx, setmgmt::Placing::Copy), QString());
        } catch (const common::PelkError &e) {
            refused = e.description();
        }
        common::setIdentityMarks({});
    }
    if (writer > 0) {
        int status = -1;
        pid_t ended = ::waitpid(writer, &status, WNOHANG);
        EXPECT_EQ(ended, 0) << "the Copy waited for label entry to stop storing";
        ::close(stop[1]);
        if (ended == 0)
            ended = ::waitpid(writer, &status, 0);
        EXPECT_EQ(ended, writer);
        exits << exitOf(status);
        ::close(stored[0]);
    }
    ASSERT_FALSE(exits.isEmpty()) << "the Copy wrote nothing";
    for (const int exit : std::as_const(exits))
        EXPECT_EQ(exit, 0) << (exit == 2 ? "label entry waited for the Copy" : "label entry did not store");

    const std::pair<QByteArray, QByteArray> after{fileBytes(sIdx), fileBytes(sMrk)};
    ASSERT_NE(after, before) << "the edit changed nothing";
    if (row.atEveryTry || !refused.isEmpty()) {
        EXPECT_EQ(refused, sets::setChangingWhileRead(sIdx).description());
        EXPECT_EQ(QDir(c.f.path("data")).entryList({"C.*"}, QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    const std::pair<QByteArray, QByteArray> copied{fileBytes(cIdx), fileBytes(sets::markerPathFor(cIdx))};
    setmgmt::exportSetText(cIdx, 2, c.f.path("C.TXT"));
    EXPECT_TRUE(copied == before || copied == after)
        << "the copy is of neither state: " << fileBytes(c.f.path("C.TXT")).replace("\r\n", "|").toStdString();
}

INSTANTIATE_TEST_SUITE_P(EachEdit, EditDuringACopyTest, ::testing::ValuesIn(kEditsDuringACopy),
                         [](const ::testing::TestParamInfo<EditDuringACopyRow> &info) { return std::string(info.param.name); });

// Label entry in another program deletes markers of S while a reader that takes no lock reads the
// set, once the reader has put out its first marker: marker 4150 through Delete, then the markers
// first 4161 and 4162 through Range Delete; or, in one row, the last marker alone. Each swaps in a
// new index and then blanks the deleted lines in place, past the reader's first read of lines. The
// reader gives each deleted marker as it was or leaves it out, never blank, and the others as
// stored. Where label entry then alters
// marker 4180 (29 copies) to G999 with 15 copies, in place in the marker file the old index still
// names, the reader gives it with its new text and its new copies, also when its first look-up of the
// marker file's name after them fails once. Where another program sorts S instead, no one writes
// the files the reader opened any more: it reads on in them to the end, a marker stored blank
// among them too. Where the sort or an import comes after the Delete and the alteration, the reader
// gives the altered marker of one store or stops with the changed-meanwhile words, never its new
// text with its old copies.
class DeleteDuringAReadTest : public TextEditDuringAReadTest {
protected:
    static constexpr const char *kChangedMeanwhile = "was being changed by another window or program while it was read";
    // The read, or the changed-meanwhile words it stopped with instead.
    QStringList readSOrStop(WholeSetReader reader, QString &stopped)
    {
        QStringList lines;
        const size_t boxesBefore = c.ui.boxes.size();
        try {
            lines = readS(reader);
        } catch (const common::PelkError &e) {
            stopped = e.description();
        }
        for (size_t i = boxesBefore; i < c.ui.boxes.size(); ++i)
            if (c.ui.boxes[i].text.contains(kChangedMeanwhile))
                stopped += c.ui.boxes[i].text;
        return lines;
    }
};

TEST_P(DeleteDuringAReadTest, ADeletedMarkerIsReadAsItWasOrLeftOutNeverBlank)
{
    const TextEdit edit = GetParam().edit;
    const bool lastAlone = edit == TextEdit::DeleteTheLast;
    const bool blankOne = edit == TextEdit::SortOfABlankMarker;
    const bool sort = edit == TextEdit::SortOfTheSet || blankOne;
    // After label entry's changes, the other program replaces the set whole.
    const bool replaced = edit == TextEdit::DeleteAlterThenSort || edit == TextEdit::DeleteAlterThenImport;
    const bool statFails = edit == TextEdit::DeleteAlterOneStatFailing;
    // Marker 2 is read before label entry deletes it: the reader comes to no blanked lines after.
    const QList<int> deleted = sort                    ? QList<int>{}
                               : lastAlone             ? QList<int>{4200}
                               : replaced || statFails ? QList<int>{2}
                                                       : QList<int>{4150, 4161, 4162};
    const bool alter = edit == TextEdit::DeleteThenAlter || replaced || statFails;
    constexpr int kAltered = 4180, kBlank = 4190;
    QList<FixtureMarker> markers;
    QStringList kept;
    for (int k = 1; k <= 4200; ++k) {
        const QStringList text = {QString("M%1-1").arg(k), QString("M%1-2").arg(k)};
        markers.append({blankOne && k == kBlank ? QStringList{"", ""} : text, alter && k == kAltered ? 29 : 1});
        if (!deleted.contains(k) && !(alter && k == kAltered) && !(blankOne && k == kBlank))
            kept << text;
    }
    writeFixtureSet(data("S.I00"), headerOf("Stored", 2), markers);
    // The blank marker as it is given with no change under way.
    QStringList alone;
    if (blankOne) {
        alone = readS(GetParam().reader);
        ASSERT_GT(alone.count(QString()) + alone.count(" "), 0) << "the blank marker was not put out";
    }
    const QString mrkPath = sets::markerPathFor(data("S.I00"));
    FileFaultScope faults;
    midRead = [this, alter, lastAlone, sort, deleted, statFails, mrkPath, &faults] {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            common::setFileFaultHook({});
            if (sort)
                ::_exit(setops::SortMarkerSet(c.st, data("S.I00")) ? 0 : 1);
            ScriptedUi otherUi;
            common::AppState other{otherUi};
            openInLabelEntry(other);
            bool done = false;
            if (lastAlone) {
                done = entry::deleteMarkerRange(other, 4200, 4200);
            } else {
                sets::MarkerStore store(other, 1, 1);
                int mode = -1;
                qint32 n = deleted.first();
                store.ShowMarker(n, mode, 2);
                otherUi.answer(common::vbYes);
                done = store.Delete(mode) && (deleted.size() == 1 || entry::deleteMarkerRange(other, 4160, 4161));
            }
            sets::closeSetFiles(other);
            // Numbered after those deleted before it.
            if (done && alter)
                done = alterInLabelEntry(other, kAltered - int(deleted.size()), {"G999-1", "G999-2"}, "15");
            try {
                if (done && GetParam().edit == TextEdit::DeleteAlterThenSort)
                    done = setops::SortMarkerSet(c.st, data("S.I00"));
                else if (done && GetParam().edit == TextEdit::DeleteAlterThenImport)
                    importS();
            } catch (const common::PelkError &) {
                done = false;
            }
            ::_exit(done ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (sort ? "the other program did not sort" : "label entry did not delete");
        // The reader's next look-up of the marker file's name fails, once.
        if (statFails)
            faults.set([mrkPath, failed = false](common::FileStep step, const QString &path) mutable {
                if (step == common::FileStep::Stat && path == mrkPath && !std::exchange(failed, true))
                    throw common::PelkError(common::ErrDeviceIO);
            });
    };
    QString stopped;
    QStringList lines = readSOrStop(GetParam().reader, stopped);
    faults.clear();
    EXPECT_FALSE(midRead) << "the reader put out no marker";
    if (blankOne) {
        EXPECT_TRUE(stopped.isEmpty()) << stopped.toStdString();
        EXPECT_EQ(lines, alone);
        return;
    }
    const int oldText = int(lines.count("M4180-1"));
    if (replaced) {
        // Neither the opened files nor the set as it now stands are of one state: a stop, with the
        // changed-meanwhile words, is as right as the marker of either store.
        const int newText = int(lines.count("G999-1"));
        EXPECT_TRUE(newText == 0 || oldText == 0) << "both texts of the marker put out";
        if (GetParam().reader == WholeSetReader::BatchRun) {
            EXPECT_TRUE(newText == 0 || newText == 15) << newText << " labels of the new text";
            EXPECT_TRUE(oldText == 0 || oldText == 29) << oldText << " labels of the old text";
        }
        if (!stopped.isEmpty()) {
            EXPECT_TRUE(stopped.contains(kChangedMeanwhile)) << stopped.toStdString();
            return;
        }
    }
    EXPECT_TRUE(stopped.isEmpty()) << stopped.toStdString();
    EXPECT_EQ(lines.count(QString()), 0) << "blank lines put out";
    // Given as it was before the Delete.
    const bool asBefore = replaced && oldText > 0;
    if (asBefore)
        lines.removeIf([](const QString &l) { return l.startsWith("M4180-"); });
    if (alter && !asBefore && GetParam().reader == WholeSetReader::BatchRun) {
        EXPECT_EQ(c.trace.count("Office:print G999-1"), 15);
    } else if (alter && !asBefore) {
        // The listing's summary of the marker follows its lines.
        const qsizetype at = lines.indexOf("G999-2");
        ASSERT_GE(at, 0);
        ASSERT_LT(at + 1, lines.size());
        EXPECT_EQ(lines[at + 1].trimmed().toStdString(), "15");
    }
    lines.removeIf([](const QString &l) { return !l.startsWith('M'); });
    for (const int k : deleted) {
        const QStringList text = {QString("M%1-1").arg(k), QString("M%1-2").arg(k)};
        const qsizetype at = lines.indexOf(text[0]);
        if (at < 0)
            continue;
        EXPECT_EQ(lines.mid(at, 2), text);
        lines.remove(at, 2);
    }
    EXPECT_EQ(lines, kept);
    if (GetParam().reader == WholeSetReader::BatchRun) {
        // The count held the labels left out, the last among them in one row.
        const qsizetype end = c.trace.indexOf(QRegularExpression("^Office:endDoc"));
        ASSERT_GT(end, 0);
        EXPECT_FALSE(c.trace[end - 1].startsWith("Office:newPage")) << "an empty page ends the document";
    }
}

INSTANTIATE_TEST_SUITE_P(EachReader, DeleteDuringAReadTest,
                         ::testing::Values(kWholeSetReaders[0], kWholeSetReaders[1], kWholeSetReaders[2],
                                           WholeSetReaderRow{"BatchRunAlteredAfterTheDelete", WholeSetReader::BatchRun,
                                                             TextEdit::DeleteThenAlter},
                                           WholeSetReaderRow{"PrintTextOnlyAlteredAfterTheDelete",
                                                             WholeSetReader::PrintTextOnly, TextEdit::DeleteThenAlter},
                                           WholeSetReaderRow{"BatchRunTheLastMarkerAlone", WholeSetReader::BatchRun,
                                                             TextEdit::DeleteTheLast},
                                           WholeSetReaderRow{"BatchRunWhileAnotherProgramSorts",
                                                             WholeSetReader::BatchRun, TextEdit::SortOfTheSet},
                                           WholeSetReaderRow{"PrintTextOnlyWhileAnotherProgramSorts",
                                                             WholeSetReader::PrintTextOnly, TextEdit::SortOfTheSet},
                                           WholeSetReaderRow{"BatchRunAlteredAfterTheDeleteThenSorted",
                                                             WholeSetReader::BatchRun, TextEdit::DeleteAlterThenSort},
                                           WholeSetReaderRow{"PrintTextOnlyAlteredAfterTheDeleteThenSorted",
                                                             WholeSetReader::PrintTextOnly, TextEdit::DeleteAlterThenSort},
                                           WholeSetReaderRow{"BatchRunAlteredAfterTheDeleteThenImported",
                                                             WholeSetReader::BatchRun, TextEdit::DeleteAlterThenImport},
                                           WholeSetReaderRow{"PrintTextOnlyAlteredAfterTheDeleteThenImported",
                                                             WholeSetReader::PrintTextOnly,
                                                             TextEdit::DeleteAlterThenImport},
                                           WholeSetReaderRow{"BatchRunAlteredAfterTheDeleteOneLookUpFailing",
                                                             WholeSetReader::BatchRun,
                                                             TextEdit::DeleteAlterOneStatFailing},
                                           WholeSetReaderRow{"BatchRunWhileAnotherProgramSortsABlankMarker",
                                                             WholeSetReader::BatchRun, TextEdit::SortOfABlankMarker},
                                           WholeSetReaderRow{"PrintTextOnlyWhileAnotherProgramSortsABlankMarker",
                                                             WholeSetReader::PrintTextOnly,
                                                             TextEdit::SortOfABlankMarker}),
                         [](const ::testing::TestParamInfo<WholeSetReaderRow> &info) { return std::string(info.param.name); });

// A swap journal that recovery leaves alone is no change under way: the set prints as it stands,
// and the operator is told of the journal. So it is while label entry here holds the set with its
// files closed after a failed Save: its lock is no other program's.
TEST_F(SetChangedMeanwhileFixture, ASetBesideAJournalLeftAlonePrintsAsItStands)
{
    {
        QFile journal(data("S.I00.pelk-swap"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("copied from the old machine\n");
    }
    for (const bool heldClosed : {false, true}) {
        SCOPED_TRACE(heldClosed ? "held by label entry, its files closed" : "held by no one");
        if (heldClosed) {
            c.ui.answer(); // the journal's notice as label entry opens the set
            sets::openSetFiles(c.st, {data("S.I00"), sets::markerPathFor(data("S.I00"))});
            c.st.SetIdxFile.close();
            c.st.SetMrkFile.close();
        }
        c.ui.boxes.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!c.dlg)
            ASSERT_TRUE(c.open());
        c.dlg->cmdClear->click();
        const QString added = c.add("S.I00");
        EXPECT_TRUE(added.contains("S.I00.pelk-swap")) << added.toStdString();
        ASSERT_EQ(c.entries().size(), 1);
        c.trace.clear();
        c.ui.answer();
        c.print();
        c.ui.boxAnswers.clear();
        EXPECT_TRUE(c.trace.contains("Office:print S2-3")) << c.trace.join('\n').toStdString();
        EXPECT_TRUE(boxTexts().join('\n').contains("S.I00.pelk-swap")) << boxTexts().join('\n').toStdString();
        sets::closeSetFiles(c.st);
    }
}

// A Copy takes no lock of its source: another program may import over it or sort it while it is
// copied. The copy is of one state of the source, or, while the source keeps changing, is refused
// by name and nothing is made.
enum class CopyWindow { RenameCopy, MoveCopy };
struct CopyWindowRow {
    const char *name;
    CopyWindow window;
};
const CopyWindowRow kCopyWindows[] = {{"RenameCopy", CopyWindow::RenameCopy}, {"MoveCopy", CopyWindow::MoveCopy}};
void PrintTo(const CopyWindowRow &row, std::ostream *os) { *os << row.name; }
struct SourceChangeRow {
    const char *name;
    Change change;
    bool keepsChanging;
};
const SourceChangeRow kSourceChanges[] = {
    {"AnotherProgramImportsS", Change::AnotherProgramImports, false},
    {"SortOfS", Change::SortOfS, false},
    {"SKeepsBeingImported", Change::AnotherProgramImports, true},
};
void PrintTo(const SourceChangeRow &row, std::ostream *os) { *os << row.name; }

using CopyCase = std::tuple<CopyWindowRow, SourceChangeRow>;

class CopyOfAChangingSetTest : public SetChangedMeanwhileFixture, public ::testing::WithParamInterface<CopyCase> {
protected:
    FileFaultScope faults;
};

TEST_P(CopyOfAChangingSetTest, TheCopyIsOfOneStateOrNothingIsMade)
{
    const auto &[window, how] = GetParam();
    // Unsorted, with copies that tell the markers' records apart.
    writeFixtureSet(data("S.I00"), headerOf("Stored", 3), {{{"Z-1", "Z-2", "Z-3"}, 3}, {{"A-1", "A-2", "A-3"}, 1}});
    const QString sIdx = data("S.I00"), sMrk = sets::markerPathFor(sIdx);
    const std::pair<QByteArray, QByteArray> before{fileBytes(sIdx), fileBytes(sMrk)};
    const QString toFolder = window.window == CopyWindow::RenameCopy ? c.f.path("data") : data("TO");
    ASSERT_TRUE(QDir().mkpath(toFolder));
    const QString copyIdx = toFolder + (window.window == CopyWindow::RenameCopy ? "/C.I00" : "/S.I00");

    // The source changes as its marker file is opened to be copied, once its index was opened.
    bool changing = false;
    int changes = 0;
    faults.set([&](common::FileStep step, const QString &path) {
        if (changing || step != common::FileStep::Open || path != sMrk || (!how.keepsChanging && changes > 0))
            return;
        changing = true;
        ++changes;
        change(how.change);
        changing = false;
    });
    c.st.CurDataDir = c.f.path("data");
    if (window.window == CopyWindow::RenameCopy) {
        auto *w = qobject_cast<setmgmt::frmRenme *>(c.st.windows.show(c.st, "frmRenme", {{"OptreCopy(1)", true}}));
        ASSERT_TRUE(w && waitActive(w));
        ASSERT_TRUE(w->picker->clickFile("S.I00"));
        w->txtNme->setText("C");
        c.ui.answer(common::vbYes).answer();
        w->cmdAccpt->click();
    } else {
        auto *w = qobject_cast<setmgmt::frmMoveSet *>(c.st.windows.show(c.st, "frmMoveSet"));
        ASSERT_TRUE(w && waitActive(w));
        ASSERT_TRUE(w->dest->setDirPath(toFolder));
        w->OptCopy->setChecked(true);
        ASSERT_TRUE(w->source->clickFile("S.I00"));
        c.ui.answer(common::vbYes).answer();
        w->cmdAccept->click();
    }
    faults.clear();
    c.ui.boxAnswers.clear();
    ASSERT_GT(changes, 0) << "the source never changed";
    const QString said = boxTexts().mid(1).join('\n');
    const QStringList made = QDir(toFolder).entryList(QDir::Files);

    if (how.keepsChanging) {
        EXPECT_GT(changes, 1);
        EXPECT_TRUE(said.contains("The set S.I00 was being changed by another window or program while it was read"))
            << said.toStdString();
        EXPECT_FALSE(QFile::exists(copyIdx)) << made.join(' ').toStdString();
        EXPECT_FALSE(made.join(' ').contains(".pelk-")) << made.join(' ').toStdString();
        return;
    }
    EXPECT_EQ(said, QString()) << "the copy was refused";
    ASSERT_TRUE(QFile::exists(copyIdx)) << made.join(' ').toStdString();
    const std::pair<QByteArray, QByteArray> copied{fileBytes(copyIdx), fileBytes(sets::markerPathFor(copyIdx))};
    const std::pair<QByteArray, QByteArray> after{fileBytes(sIdx), fileBytes(sMrk)};
    ASSERT_NE(after, before) << "the change changed nothing";
    EXPECT_TRUE(copied == before || copied == after) << "the copy is of neither state: " << copied.first.size()
                                                     << " index bytes, " << copied.second.size() << " marker bytes";
}

INSTANTIATE_TEST_SUITE_P(EachWindowAndChange, CopyOfAChangingSetTest,
                         ::testing::Combine(::testing::ValuesIn(kCopyWindows), ::testing::ValuesIn(kSourceChanges)),
                         [](const ::testing::TestParamInfo<CopyCase> &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// A change of S killed between its two renames: its new index is in, its marker file still a
// temporary beside its journal. A window then shows S, and this program's own recovery finishes
// that change at the window's button: that is no other program's change, and the button writes.
using CutCase = std::tuple<WriterRow, ChangeRow>;

class CutSwapWriterTest : public SetChangedMeanwhileFixture, public ::testing::WithParamInterface<CutCase> {
protected:
    // The change in a child process, killed at its second rename onto S's names.
    void cutBetweenRenames(Change how)
    {
        const QStringList namesOfS = {data("S.I00"), sets::markerPathFor(data("S.I00"))};
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int renames = 0;
            common::setFileFaultHook([&](common::FileStep step, const QString &path) {
                if (step == common::FileStep::Rename && namesOfS.contains(path) && ++renames == 2)
                    ::raise(SIGKILL);
            });
            change(how);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the change was not cut";
        ASSERT_TRUE(QFile::exists(data("S.I00.pelk-swap")));
    }
};

TEST_P(CutSwapWriterTest, ThisProgramsOwnRecoveryIsNoChangeOfTheSetShown)
{
    const auto &[writer, how] = GetParam();
    // Unsorted, so that a sort changes it; global fill takes a set of one line a side.
    if (writer.writer == Writer::GlobalFill)
        writeFixtureSet(data("S.I00"), headerOf("Stored", 1), {{{"Z1"}, 3}, {{"A1"}, 1}});
    else
        writeFixtureSet(data("S.I00"), headerOf("Stored", 3), {{{"Z-1", "Z-2", "Z-3"}, 3}, {{"A-1", "A-2", "A-3"}, 1}});
    cutBetweenRenames(how.change);
    const QByteArray shownIndex = sets::fileIdentity(data("S.I00"));

    for (int i = 0; i < 4; ++i)
        c.ui.answer(common::vbYes);
    switch (writer.writer) {
    case Writer::ChangeFile: {
        const QPointer<setops::frmSetChg> changeFile = showChangeFile();
        ASSERT_TRUE(changeFile);
        changeFile->txtSetDsc->setText("Changed");
        changeFile->cmdAccept->click();
        break;
    }
    case Writer::GlobalFill:
    case Writer::GlobalMirror: {
        const QPointer<setops::frmGlobal> global = showGlobal(writer.writer == Writer::GlobalFill);
        ASSERT_TRUE(global);
        global->cmdAccept->click();
        break;
    }
    case Writer::DeleteSet: {
        const QPointer<setmgmt::frmSetDel> del = showDeleteSetOfS();
        ASSERT_TRUE(del);
        del->cmdDel->click();
        break;
    }
    }
    const QString said = boxTexts().join('\n');
    EXPECT_FALSE(said.contains("was changed by another window or program")) << said.toStdString();
    EXPECT_FALSE(QFile::exists(data("S.I00.pelk-swap")));
    if (writer.writer == Writer::DeleteSet)
        EXPECT_FALSE(QFile::exists(data("S.I00"))) << "not deleted: " << said.toStdString();
    else
        EXPECT_NE(sets::fileIdentity(data("S.I00")), shownIndex) << "nothing written: " << said.toStdString();
    c.ui.boxAnswers.clear();
}

INSTANTIATE_TEST_SUITE_P(
    EachWriterAndCutChange, CutSwapWriterTest,
    ::testing::Values(CutCase{kWriters[0], kChanges[0]}, CutCase{kWriters[0], kChanges[2]},
                      CutCase{kWriters[0], kChanges[3]}, CutCase{kWriters[0], kBatchChanges[1]},
                      CutCase{kWriters[1], kChanges[2]}, CutCase{kWriters[2], kChanges[0]},
                      CutCase{kWriters[2], kBatchChanges[1]}, CutCase{kWriters[3], kChanges[0]},
                      CutCase{kWriters[3], kChanges[2]}, CutCase{kWriters[3], kBatchChanges[1]}),
    [](const ::testing::TestParamInfo<CutCase> &info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

} // namespace

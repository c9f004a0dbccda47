// Each command run again and again with one more of its reads failing, the first, then the
// second, and so on until a run fails none; a file whose read failed fails every read after it,
// as a bad sector does. Every run ends as the run without a fault does, or with one box and the
// files as they were, or as the command leaves them when the read that failed came after its
// work, for what the window shows next; label entry never shows a marker the set does not hold.
#include "common/SharedRoutines.h"
#include "entry/RealLabelEntry.h"
#include "entry/frmLabEnt.h"
#include "import/frmImp.h"
#include "import/frmImport.h"
#include "platform/PrinterFonts.h"
#include "setmgmt/SetMgmtFiles.h"
#include "setops/SortSet.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetEntry.h"
#include "sets/frmsethd.h"
#include "support/FakePrinters.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"
#include "tools/ToolWindows.h"
#include "tools/frmsrch.h"
#include "tools/movecopy.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace testing_support;

namespace {

// What a run leaves: the bytes of the data and export folders' files, the boxes it showed, and
// what label entry shows, its preview of the markers apart.
struct Outcome {
    std::map<QString, QByteArray> files;
    QStringList boxes;
    QString window;
    QStringList preview;
};

struct Command {
    const char *name;
    // Brings the program to where the command starts, with no fault.
    std::function<void()> prepare;
    std::function<void()> run;
    // The command finishes a change of the set cut short before its own work: the files as that
    // leaves them count as the files as they were.
    bool finishesACutChange = false;
    // An outcome of a fault that is neither of the above and is sound all the same.
    std::function<bool(const Outcome &before, const Outcome &clean, const Outcome &now)> known = {};
};

class FailedReadTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(f.path("out")));
        ASSERT_TRUE(QDir().mkpath(f.path("in")));
        QFile text(f.path("in/a.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("N1\r\nN2\r\nN3\r\nN4\r\n");
        text.close();
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        f.writeSettings({{"DProd", 68}, {"DPoint", 10}, {"DFont", "Arial"}, {"OpenImport", 0}});
        st.setPrinterSystem(std::make_unique<FakePrinters>());
        st.AccessLevel = 1;
        st.SetFileStamp = common::kCurrentSetStamp;
        entry::registerEntryWindows(st);
        import::registerImportWindows(st.windows);
        tools::registerToolWindows(st.windows);
        st.windows.registerWindow("frmGetSet", [](common::AppState &) {
            auto *w = new QWidget;
            w->setAttribute(Qt::WA_DeleteOnClose);
            return w;
        });
        idx = f.path("data/S.i00");
        writeFixtureSet(idx, fixtureHeader(2), {{{"C1", "C2"}}, {{"A1", "A2"}, 3}, {{"B1", "B2"}}});
        fixture = {{idx, fileBytes(idx)}, {sets::markerPathFor(idx), fileBytes(sets::markerPathFor(idx))}};
    }
    void TearDown() override { reset(); }

    void reset()
    {
        closeEveryWindow();
        sets::closeSetFiles(st);
        w = nullptr;
        for (const QString &folder : {f.path("data"), f.path("out")})
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                QFile::remove(folder + '/' + name);
        writeFiles(fixture);
    }

    // The Open Set chooser's Open, then Set Entry's Accept.
    void openFromSetEntry()
    {
        QPointer<sets::frmsethd> setEntry = sets::ShowSetEntryOpen(st, f.path("data"), "S.i00");
        if (setEntry && QTest::qWaitForWindowActive(setEntry))
            setEntry->cmdAccept->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = qobject_cast<entry::frmLabEnt *>(st.windows.loaded("frmLabEnt"));
    }
    // S as a sort leaves it when the program ends between the swap's renames of the index file
    // and of the marker file: the sort runs in a child process, killed there.
    void cutSortShort()
    {
        const QString mrk = sets::markerPathFor(idx);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            common::setFileFaultHook([&](common::FileStep step, const QString &path) {
                if (step == common::FileStep::Rename && path == mrk)
                    ::raise(SIGKILL);
            });
            setops::SortMarkerSet(st, idx);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(QFile::exists(idx + ".pelk-swap"));
    }
    void writeFiles(const std::map<QString, QByteArray> &files)
    {
        for (const auto &[path, bytes] : files) {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(out.write(bytes), bytes.size());
        }
    }

    void openEntry()
    {
        st.CurSetName = "S";
        st.IdxPath = idx;
        w = openLabelEntry(st, f.databasePath());
        ASSERT_TRUE(w);
    }
    void openOnMarker2()
    {
        openEntry();
        w->AlterLab(1);
        ASSERT_EQ(w->lblNxtLab->text(), "2");
    }
    void accept(const QString &word)
    {
        for (size_t i = 0; i < w->txtLab.size(); ++i)
            w->txtLab[i]->setText(QStringLiteral("%1-%2").arg(word).arg(i + 1));
        w->cmdOk->click();
    }
    // A tool dialog of label entry, opened from its menu; null when it did not open.
    template <typename T>
    T *openTool(QAction *item, const char *name)
    {
        item->trigger();
        auto *dlg = qobject_cast<T *>(st.windows.loaded(name));
        return dlg && QTest::qWaitForWindowActive(dlg) ? dlg : nullptr;
    }
    // A command below the windows: its error shown as its window shows it.
    void showingError(const std::function<void()> &work)
    {
        try {
            work();
        } catch (const common::PelkError &e) {
            common::ShowErrorBox(st, e);
        }
    }

    std::vector<Command> commands()
    {
        return {
            {"OpenInLabelEntry", [] {}, [this] { openFromSetEntry(); }},
            {"OpenASetWhoseSortWasCutShort", [this] { cutSortShort(); }, [this] { openFromSetEntry(); }, true},
            {"StoreANewMarker", [this] { openEntry(); }, [this] { accept("NEW"); }},
            {"ShowMarker2", [this] { openEntry(); }, [this] { w->AlterLab(1); }},
            {"StoreMarker2Altered", [this] { openOnMarker2(); }, [this] { accept("ALT"); }},
            {"Delete", [this] { openOnMarker2(); }, [this] { w->MnuSetDel->trigger(); },
             // The dead lines' blanking that fails once the index is rebuilt leaves the marker
             // deleted and its lines as they were, in one box that says so.
             false,
             [this](const Outcome &, const Outcome &clean, const Outcome &now) {
                 return now.files.at(idx) == clean.files.at(idx) &&
                        now.boxes.filter("was deleted, but its lines could not be cleared").size() == 1 &&
                        now.boxes.size() == clean.boxes.size() + 1;
             }},
            {"Insert", [this] { openOnMarker2(); },
             [this] {
                 w->MnuSetIns->trigger();
                 if (w->EntryMode == 2)
                     accept("INS");
             }},
            {"Search", [this] { openEntry(); },
             [this] {
                 QPointer<tools::frmsrch> dlg = openTool<tools::frmsrch>(w->MnuSetSer, "frmsrch");
                 ASSERT_TRUE(dlg);
                 dlg->txtSrchFor->setText("B1");
                 dlg->cmdSrch->click();
                 ASSERT_TRUE(QTest::qWaitFor([&] { return !dlg || dlg->cmdSrch->hasFocus(); }));
             }},
            {"MoveMarkers", [this] { openEntry(); },
             [this] {
                 tools::movecopy *dlg = openTool<tools::movecopy>(w->MnuSetMov, "movecopy");
                 ASSERT_TRUE(dlg);
                 dlg->txtFrom->setText("1");
                 dlg->txtTo->setText("1");
                 dlg->txtMovto->setText("3");
                 dlg->cmdOk->click();
             }},
            {"ImportATextFile", [] {},
             [this] {
                 import::ImportRequest r;
                 r.path = f.path("in/a.txt");
                 r.caption = "Import";
                 auto *d = new import::frmImport(st, r);
                 d->setAttribute(Qt::WA_DeleteOnClose);
                 d->show();
                 d->txtsetNme->setText("N");
                 d->txtLines->setText("2");
                 d->cmdImp_Click();
             }},
            {"Sort", [] {}, [this] { setops::SortMarkerSet(st, idx); }},
            {"Export", [] {},
             [this] { showingError([this] { setmgmt::exportSetText(idx, 2, f.path("out/S.TXT")); }); }},
            {"Copy", [] {},
             [this] {
                 showingError([this] { setmgmt::placeSetPair(idx, f.path("data/T.i00"), setmgmt::Placing::Copy); });
             }},
            {"Rename", [] {},
             [this] {
                 showingError([this] { setmgmt::placeSetPair(idx, f.path("data/T.i00"), setmgmt::Placing::Move); });
             }},
            {"ExportASetWhoseSortWasCutShort", [this] { cutSortShort(); },
             [this] { showingError([this] { setmgmt::exportSetText(idx, 2, f.path("out/S.TXT")); }); }, true},
        };
    }

    Outcome outcome(size_t boxesFrom) const
    {
        Outcome o;
        for (const QString &folder : {f.path("data"), f.path("out")})
            for (const QString &name : QDir(folder).entryList(QDir::Files))
                o.files[folder + '/' + name] = fileBytes(folder + '/' + name);
        for (size_t i = boxesFrom; i < ui.boxes.size(); ++i)
            o.boxes.append(ui.boxes[i].text);
        if (w && w->isVisible()) {
            for (const QLabel *l : w->lblLab)
                o.preview.append(l->text());
            o.window = QStringList({w->lblTotLab->text(), w->lblNxtLab->text(), gridOf(*w).join('|'),
                                    QString::number(w->EntryMode), o.preview.join('|')})
                           .join(", ");
        }
        return o;
    }

    // Runs the command from where it starts, answering every box Yes; whether the Nth read
    // (counted from 1; 0 for none) was reached and failed, and the outcomes before and after.
    bool runFailingRead(const Command &c, int failAt, Outcome &before, Outcome &after)
    {
        reset();
        c.prepare();
        if (::testing::Test::HasFatalFailure())
            return false;
        const size_t from = ui.boxes.size();
        before = outcome(from);
        int reads = 0;
        QString failing;
        faults.set([&](common::FileStep step, const QString &path) {
            // The message table's failed read gives blank words by design; a printer list's is
            // the program's one error box wherever it is read, shown by a row of its own.
            if (step != common::FileStep::Read || path == st.Lang.path() ||
                QFileInfo(path).fileName() == platform::kResidentFontsFile)
                return;
            // A file whose read failed fails again, as a bad sector does.
            if (++reads == failAt || path == failing) {
                failing = path;
                failedPath = QFileInfo(path).fileName();
                throw common::PelkError(common::ErrDeviceIO);
            }
        });
        for (int i = 0; i < 8; ++i)
            ui.answer(common::vbYes);
        c.run();
        faults.clear();
        ui.boxAnswers.clear();
        after = outcome(from);
        readsMade = reads;
        return failAt > 0 && reads >= failAt;
    }

    FileFaultScope faults;
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QPointer<entry::frmLabEnt> w;
    QString idx, failedPath;
    int readsMade = 0;
    std::map<QString, QByteArray> fixture;
};

class EachReadFailedInTurn : public FailedReadTable, public ::testing::WithParamInterface<const char *> {};

TEST_P(EachReadFailedInTurn, EndsAsWithoutFaultOrInOneBoxChangingNothing)
{
    for (const Command &c : commands()) {
        if (QByteArray(c.name) != GetParam())
            continue;
        Outcome before, clean;
        runFailingRead(c, 0, before, clean);
        ASSERT_FALSE(HasFatalFailure()) << c.name;
        ASSERT_GT(readsMade, 0) << c.name;
        // The command does something, so that a run that changes nothing is told from it.
        ASSERT_TRUE(clean.files != before.files || clean.window != before.window || !clean.boxes.isEmpty()) << c.name;
        std::map<QString, QByteArray> finished;
        if (c.finishesACutChange) {
            reset();
            c.prepare();
            ASSERT_NO_THROW(sets::recoverSetIfFree(idx));
            finished = outcome(ui.boxes.size()).files;
        }
        for (int n = 1;; ++n) {
            Outcome now;
            const bool failed = runFailingRead(c, n, before, now);
            ASSERT_FALSE(HasFatalFailure()) << c.name;
            if (!failed) {
                EXPECT_EQ(now.files, clean.files) << c.name;
                break;
            }
            const std::string where = std::string(c.name) + ", read " + std::to_string(n) + " of " +
                                      failedPath.toStdString() + " fails";
            if (now.files == clean.files && now.boxes == clean.boxes && now.window == clean.window)
                continue;
            if (c.known && c.known(before, clean, now))
                continue;
            QStringList errors;
            for (const QString &text : now.boxes)
                if (!clean.boxes.contains(text))
                    errors.append(text);
            EXPECT_EQ(errors.size(), 1) << where << ": " << now.boxes.join(" / ").toStdString();
            // Done whole and then a read for the display failed, or nothing done.
            const bool whole = now.files == clean.files,
                       unchanged = now.files == before.files || (c.finishesACutChange && now.files == finished);
            EXPECT_TRUE(whole || unchanged)
                << where << ": the files are neither as they were nor as the command leaves them";
            // Label entry shows no marker the set does not hold: what it shows before or after
            // the command, or nothing where a read failed.
            for (qsizetype i = 0; i < now.preview.size(); ++i)
                EXPECT_TRUE(now.preview[i].isEmpty() || now.preview[i] == clean.preview.value(i) ||
                            now.preview[i] == before.preview.value(i))
                    << where << ": label entry shows " << now.preview.join('|').toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, EachReadFailedInTurn,
                         ::testing::Values("OpenInLabelEntry", "OpenASetWhoseSortWasCutShort", "StoreANewMarker",
                                           "ShowMarker2", "StoreMarker2Altered", "Delete", "Insert", "Search",
                                           "MoveMarkers", "ImportATextFile", "Sort", "Export",
                                           "ExportASetWhoseSortWasCutShort", "Copy", "Rename"),
                         [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace

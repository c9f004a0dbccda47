// What one window does while another works: label entry's dialogs go when a newer label entry
// takes over, a print run stays on the printer it began on, and an error in a handler is shown
// and the program goes on.
#include "batchprint/BatchPrintFixture.h"
#include "common/Application.h"
#include "entry/EntryDialogs.h"
#include "entry/RealLabelEntry.h"
#include "entry/frmLabEnt.h"
#include "entry/frmRngDel.h"
#include "platform/PrinterFonts.h"
#include "printing/frmLabprt.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"
#include "sets/StoredMarkers.h"
#include "sets/frmsethd.h"
#include "support/FileFaultScope.h"
#include "support/WindowSteps.h"
#include "tools/ToolWindows.h"
#include "tools/frmSer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <optional>
#include <gtest/gtest.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define PELK_LSAN 1
#else
#define PELK_LSAN 0
#endif

using namespace testing_support;

namespace {

enum class Step {
    LabelPrintingOpenThenHandOver,      // Label Printing of A open, then B opened into label entry
    BatchRunThenLabelPrintingActivated, // after label 2 of R, Label Printing of B is clicked on
    BatchRunThenSetOpened,              // after label 2 of R, B is opened to type in it
    PrintWithTheSetFilesGone,           // label entry's Print once its set's files are closed
    BatchRunThenCatalogueHeld,          // after label 1 of B, another program holds the database
    BatchRunThenLabelPrintingPrints,    // Label Printing of B, activated during a run, prints after it
    AlignmentRefusedByThePrinter,       // Label Printing of A's alignment test, its printer takes no jobs
    DragWhileTheSetIsClosed,            // on A's marker 1, a Save fails and the thumb is dragged
    RangeDeleteThatLeavesTheSetClosed,  // on R's marker 3, marker 1 goes and the index is not opened again
    SerialisationDoneWhileTheSetIsClosed, // a Save fails, then a marker with a serial field is accepted
    DragWhileAMarkerFileReadFails,      // on A's marker 1, the thumb is dragged while A.M00 cannot be read
    AcceptWhileAMarkerFileReadFails,    // marker 1 of A is altered, and A.M00 cannot be read once it is stored
};

struct Row {
    const char *name;
    Step step;
};

void PrintTo(const Row &row, std::ostream *os) { *os << row.name; }

// The program's error box shows in the test's state for the life of the scope.
class ErrorBoxes {
public:
    explicit ErrorBoxes(common::AppState &st) { app()->showErrorsIn(&st); }
    ~ErrorBoxes() { app()->showErrorsIn(nullptr); }

private:
    static common::Application *app() { return static_cast<common::Application *>(QCoreApplication::instance()); }
};

// Another program's hold on the database file: while it lasts, every other connection's read
// fails at once with "database is locked", as it would after its busy timeout.
class CatalogueHold {
public:
    explicit CatalogueHold(const QString &path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
    }
    ~CatalogueHold()
    {
        release();
        QSqlDatabase::database(kName, false).close();
        QSqlDatabase::removeDatabase(kName);
    }
    void take()
    {
        for (const QString &name : QSqlDatabase::connectionNames())
            if (name != kName)
                QSqlQuery(QSqlDatabase::database(name, false)).exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        m_held = QSqlQuery(QSqlDatabase::database(kName, false)).exec(QStringLiteral("BEGIN EXCLUSIVE"));
        EXPECT_TRUE(m_held);
    }
    void release()
    {
        if (std::exchange(m_held, false))
            QSqlQuery(QSqlDatabase::database(kName, false)).exec(QStringLiteral("ROLLBACK"));
    }

private:
    static constexpr const char *kName = "another-program";
    bool m_held = false;
};

// While it lasts, every read of the file open at `path` fails as on a failing disk: each descriptor
// on it is pointed at a folder, which the system refuses to read. The file stays open as it was.
class FailingReads {
public:
    explicit FailingReads(const QString &path)
    {
        const QString target = QFileInfo(path).canonicalFilePath();
        // All are found before any is copied: a copy may take a number listed a moment before.
        QList<int> open;
        for (const QFileInfo &fd : QDir("/proc/self/fd").entryInfoList(QDir::AllEntries | QDir::System))
            if (fd.symLinkTarget() == target)
                open.append(fd.fileName().toInt());
        const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        for (const int fd : open) {
            m_saved.append({fd, ::dup(fd)});
            EXPECT_GE(::dup2(folder, fd), 0);
        }
        ::close(folder);
        EXPECT_FALSE(m_saved.isEmpty()) << "no descriptor open on " << path.toStdString();
    }
    ~FailingReads()
    {
        for (const auto &[fd, saved] : m_saved) {
            ::dup2(saved, fd);
            ::close(saved);
        }
    }
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;

private:
    QList<std::pair<int, int>> m_saved; // each descriptor and its copy
};

// Leaks of allocations made in the scope go unreported.
struct UnwoundLeaks {
#if PELK_LSAN
    UnwoundLeaks() { __lsan_disable(); }
    ~UnwoundLeaks() { __lsan_enable(); }
#endif
};

// Product 68 prints on "Office", the default printer; product 34 on "Therm". A (68) is label
// entry's set, B (34) another, R (68) the one the print selection screen prints, 4 labels.
class WindowStepTable : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        c.f.copyShipped(platform::kResidentFontsFile);
        c.st.AccessLevel = 1;
        c.st.SetFileStamp = common::kCurrentSetStamp;
        c.assign(1, 34, "Therm");
        entry::registerEntryWindows(c.st);
        entry::registerEntryDialogs(c.st.windows);
        printing::registerWindows(c.st);
        c.writeSet("A.I00", 68, {{{"A1-1", "A1-2"}}, {{"A2-1", "A2-2"}}, {{"A3-1", "A3-2"}}}, false, 2);
        c.writeSet("B.I00", 34, {{{"B1"}}, {{"B2"}}, {{"B3"}}});
        c.writeSet("R.I00", 68, {{{"R1"}}, {{"R2"}}, {{"R3"}}, {{"R4"}}});
    }
    void TearDown() override
    {
        closeEveryWindow();
        sets::closeSetFiles(c.st);
    }

    void openLabelEntryOn(const QString &set)
    {
        c.st.CurSetName = set;
        c.st.IdxPath = c.f.path("data/" + set + ".I00");
        w = openLabelEntry(c.st, c.f.databasePath());
        ASSERT_TRUE(w);
    }

    // Label entry's Print: its Label Printing window, active.
    QPointer<QWidget> openLabelPrinting()
    {
        w->CmdPrint->click();
        QPointer<QWidget> labprt = c.st.windows.loaded("frmLabprt");
        EXPECT_TRUE(labprt && waitActive(labprt));
        return labprt;
    }

    // The File Entry Screen on B, as Open File shows it.
    QPointer<sets::frmsethd> setEntryOnB()
    {
        QPointer<sets::frmsethd> screen = sets::ShowSetEntryOpen(c.st, c.f.path("data"), "B.I00");
        EXPECT_TRUE(screen && waitActive(screen));
        return screen;
    }

    // Label entry is on B.
    bool labelEntryOnB()
    {
        return QTest::qWaitFor([&] {
            auto *now = qobject_cast<entry::frmLabEnt *>(c.st.windows.loaded("frmLabEnt"));
            return now && now->isVisible() && c.st.CurSetName == "B";
        });
    }

    // `then` runs once the run has put label n on paper; each marker has one line.
    void afterLabel(int n, const std::function<void()> &then)
    {
        c.st.PrinterObjectFor = [this, base = c.st.PrinterObjectFor, n, then](const QString &queue) {
            auto p = base(queue);
            std::static_pointer_cast<TracePrinter>(p)->onPrint = [this, n, then] {
                if (++printed == n)
                    then();
            };
            return p;
        };
    }

    // Prints R from the print selection screen; `afterLabel2` runs once label 2 is on paper.
    void printRAnd(const std::function<void()> &afterLabel2)
    {
        ASSERT_TRUE(c.open() && waitActive(c.dlg));
        ASSERT_EQ(c.add("R.I00"), "");
        afterLabel(2, afterLabel2);
        EXPECT_EQ(c.print(), "Labels to print - Default = 4");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !c.dlg || !c.dlg->isVisible(); })) << "the run ends as a finished run";
    }

    // Every label of R on Office, though Therm was made current before label 3, and Office's
    // document ended.
    void expectROnOfficeAndEnded()
    {
        EXPECT_EQ(c.pieces("Office").toStdString(), "R1|R2|R3|R4") << c.trace.join('\n').toStdString();
        EXPECT_TRUE(c.trace.contains("Office:print R3 (current Therm)")) << c.trace.join('\n').toStdString();
        EXPECT_EQ(c.pieces("Therm").toStdString(), "");
        const auto ended = std::find_if(c.trace.begin(), c.trace.end(),
                                        [](const QString &t) { return t.startsWith("Office:endDoc"); });
        EXPECT_NE(ended, c.trace.end()) << c.trace.join('\n').toStdString();
    }

    // A click on the control, sent to its window.
    static void clickThroughWindow(QWidget *control)
    {
        // What the event delivery held when an error unwound through it stays behind, a few
        // hundred bytes for each error shown.
        const UnwoundLeaks unwound;
        QTest::mouseClick(control->window()->windowHandle(), Qt::LeftButton, {},
                          control->mapTo(control->window(), control->rect().center()));
    }

    // Once the set's files are back, X1, X2 ... is typed and accepted: it lands in the marker label
    // entry shows, and every other marker keeps its lines.
    void acceptLandsInTheMarkerShown(const Markers &before, const QString &index)
    {
        w->txtLab[0]->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->txtLab[0]->hasFocus(); }));
        const qsizetype shown = w->lblNxtLab->text().toInt();
        ASSERT_GE(shown, 1);
        QStringList typed;
        for (size_t i = 0; i < w->txtLab.size(); ++i)
            typed.append(QStringLiteral("X%1").arg(i + 1));
        Markers expected = before;
        if (shown <= before.size()) {
            EXPECT_EQ(gridOf(*w), before[shown - 1].lines) << "the grid shows marker " << shown;
            expected[shown - 1].lines = typed;
        } else {
            EXPECT_EQ(gridOf(*w), QStringList(typed.size(), QString())) << "the grid shows a new marker";
            expected.append(Marker{typed});
        }
        for (size_t i = 0; i < w->txtLab.size(); ++i)
            w->txtLab[i]->setText(typed[static_cast<qsizetype>(i)]);
        w->cmdOk->click();
        EXPECT_EQ(readMarkers(index), expected);
    }

    BatchPrintSetup c;
    QPointer<entry::frmLabEnt> w;
    int printed = 0;
};

TEST_P(WindowStepTable, WindowStep)
{
    switch (GetParam().step) {
    case Step::LabelPrintingOpenThenHandOver: {
        openLabelEntryOn("A");
        const QPointer<QWidget> labprt = openLabelPrinting();
        ASSERT_TRUE(labprt);
        QPointer<sets::frmsethd> screen = setEntryOnB();
        ASSERT_TRUE(screen);
        screen->cmdAccept->click();
        ASSERT_TRUE(labelEntryOnB());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !labprt || !labprt->isVisible(); }))
            << "Label Printing of A is still open over B";
        return;
    }
    case Step::BatchRunThenLabelPrintingActivated: {
        openLabelEntryOn("B");
        const QPointer<QWidget> labprt = openLabelPrinting();
        ASSERT_TRUE(labprt);
        printRAnd([labprt] {
            if (labprt)
                labprt->activateWindow();
        });
        return expectROnOfficeAndEnded();
    }
    case Step::BatchRunThenSetOpened: {
        QPointer<sets::frmsethd> screen = setEntryOnB();
        ASSERT_TRUE(screen);
        printRAnd([screen] {
            if (screen)
                QMetaObject::invokeMethod(screen->cmdAccept, &QPushButton::click, Qt::QueuedConnection);
        });
        EXPECT_TRUE(labelEntryOnB());
        return expectROnOfficeAndEnded();
    }
    case Step::PrintWithTheSetFilesGone: {
        openLabelEntryOn("A");
        const ErrorBoxes boxes(c.st);
        sets::closeSetFiles(c.st);
        // Twice, through the window as the window system sends the clicks: the program is still
        // there to take the second.
        for (int i = 1; i <= 2; ++i) {
            c.ui.answer();
            clickThroughWindow(w->CmdPrint);
            ASSERT_EQ(c.ui.boxes.size(), static_cast<size_t>(i));
            // Label entry tries its files again first, and says that its set is closed.
            const QString said = c.ui.boxes.back().text;
            EXPECT_TRUE(said.startsWith("The set A.I00 is closed") && said.contains("Error 52 = Bad file name or number"))
                << said.toStdString();
            EXPECT_TRUE(w && w->isVisible());
        }
        EXPECT_FALSE(c.st.windows.loaded("frmLabprt"));
        // The next click lands where it is made.
        clickThroughWindow(w->txtLab[1]);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w->txtLab[1]->hasFocus(); }));
        return;
    }
    case Step::BatchRunThenCatalogueHeld: {
        const ErrorBoxes boxes(c.st);
        ASSERT_TRUE(c.open() && waitActive(c.dlg));
        ASSERT_EQ(c.add("R.I00"), "");
        ASSERT_EQ(c.add("B.I00"), "");
        // B's group on Therm prints first; R's set is read once B is on paper.
        CatalogueHold hold(c.f.databasePath());
        afterLabel(1, [&hold] { hold.take(); });
        c.ui.answer().answer();
        clickThroughWindow(c.dlg->cmdprint);
        ASSERT_TRUE(c.dlg);
        ASSERT_EQ(c.ui.boxes.size(), 2u);
        EXPECT_EQ(c.ui.boxes.back().text.toStdString(), "Error 3260 = database is locked");
        const QString trace = c.trace.join('\n');
        EXPECT_TRUE(trace.contains("Therm:print B1") && trace.contains("Therm:killDoc")) << trace.toStdString();
        EXPECT_FALSE(trace.contains("endDoc") || trace.contains("Office:print")) << trace.toStdString();
        EXPECT_TRUE(c.dlg->cmdprint->isEnabled() && c.dlg->cmdAdd->isEnabled());

        // Once the database is free, the whole list prints and the screen goes as after a run.
        hold.release();
        c.trace.clear();
        EXPECT_FALSE(c.print().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !c.dlg || !c.dlg->isVisible(); }));
        const QString again = c.trace.join('\n');
        for (const char *step : {"Therm:print B3", "Therm:endDoc", "Office:print R4", "Office:endDoc"})
            EXPECT_TRUE(again.contains(step)) << step << '\n' << again.toStdString();
        return;
    }
    case Step::BatchRunThenLabelPrintingPrints: {
        openLabelEntryOn("B");
        const QPointer<printing::frmLabprt> labprt = qobject_cast<printing::frmLabprt *>(openLabelPrinting().data());
        ASSERT_TRUE(labprt);
        ASSERT_TRUE(labprt->lblFont->text().startsWith("Therm - "));
        printRAnd([labprt] {
            if (labprt)
                labprt->activateWindow();
        });
        // Ok with no window activated since the run: B's labels go where the window says.
        c.ui.answer();
        labprt->cmdOk->click();
        EXPECT_TRUE(labprt->lblFont->text().startsWith("Therm - "));
        EXPECT_EQ(c.pieces("Therm").toStdString(), "B1|B2|B3") << c.trace.join('\n').toStdString();
        EXPECT_EQ(c.pieces("Office").toStdString(), "R1|R2|R3|R4");
        return;
    }
    case Step::AlignmentRefusedByThePrinter: {
        openLabelEntryOn("A");
        const QPointer<printing::frmLabprt> labprt = qobject_cast<printing::frmLabprt *>(openLabelPrinting().data());
        ASSERT_TRUE(labprt);
        const QString refusal = "The printer Office refused the document: Destination \"Office\" is not accepting jobs.";
        c.st.PrinterObjectFor = [this, base = c.st.PrinterObjectFor, refusal](const QString &queue) {
            auto p = base(queue);
            std::static_pointer_cast<TracePrinter>(p)->refusal = refusal;
            return p;
        };
        c.ui.answer();
        labprt->cmdAlgn->click();
        ASSERT_TRUE(labprt);
        ASSERT_EQ(c.ui.boxes.size(), 1u);
        EXPECT_EQ(c.ui.boxes[0].text, "Error 482 = " + refusal);
        EXPECT_TRUE(c.trace.endsWith("Office:killDoc")) << c.trace.join('\n').toStdString();
        EXPECT_TRUE(labprt->cmdOk->isEnabled() && labprt->cmdAlgn->isEnabled() && labprt->framLab->isEnabled());
        EXPECT_TRUE(w && w->txtLab[0]->isEnabled());

        // The queue takes jobs again: Ok prints every label, none left out for the failed test.
        c.recorders["Office"]->refusal.clear();
        c.trace.clear();
        c.ui.answer(common::vbOK);
        labprt->cmdOk->click();
        EXPECT_EQ(c.trace.filter(":print A").join(' ').toStdString(),
                  "Office:print A1-1 Office:print A1-2 Office:print A2-1 Office:print A2-2 Office:print A3-1 "
                  "Office:print A3-2");
        EXPECT_TRUE(c.trace.endsWith("Office:endDoc")) << c.trace.join('\n').toStdString();

        labprt->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !labprt || !labprt->isVisible(); }));
        return;
    }
    case Step::DragWhileTheSetIsClosed: {
        openLabelEntryOn("A");
        const QString index = c.f.path("data/A.I00"), aside = c.f.path("A.I00");
        const Markers before = readMarkers(index);
        w->VscrLab->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->VscrLab->hasFocus(); }));
        w->VscrLab->setValue(0);
        ASSERT_EQ(gridOf(*w), before[0].lines);
        // The index is moved away: Save cannot open it again, and the set is closed.
        ASSERT_TRUE(QFile::rename(index, aside));
        c.ui.answer();
        w->MnuSetSave->trigger();
        ASSERT_EQ(c.ui.boxes.back().text.toStdString(), "Error 53 = File not found");

        // The thumb dragged to marker 3: one box says the set is closed.
        const size_t boxes = c.ui.boxes.size();
        c.ui.answer();
        w->VscrLab->setSliderDown(true);
        w->VscrLab->setSliderPosition(2);
        w->VscrLab->setSliderDown(false);
        ASSERT_EQ(c.ui.boxes.size(), boxes + 1);
        const QString said = c.ui.boxes.back().text;
        EXPECT_TRUE(said.startsWith("The set A.I00 is closed")) << said.toStdString();

        ASSERT_TRUE(QFile::rename(aside, index));
        return acceptLandsInTheMarkerShown(before, index);
    }
    case Step::RangeDeleteThatLeavesTheSetClosed: {
        openLabelEntryOn("R");
        const QString index = c.f.path("data/R.I00");
        Markers before = readMarkers(index);
        w->showMarker(3);
        ASSERT_EQ(gridOf(*w), before[2].lines);
        w->MnusetRange->trigger();
        QPointer<entry::frmRngDel> d = qobject_cast<entry::frmRngDel *>(c.st.windows.loaded("frmRngDel"));
        ASSERT_TRUE(d && waitActive(d));
        d->txtDelFrm->setText("1");
        d->txtDelTo->setText("1");
        // The new index is in place, and opening it again fails.
        bool swapped = false;
        FileFaultScope faults([&](common::FileStep step, const QString &path) {
            if (step == common::FileStep::Rename)
                swapped = true;
            else if (swapped && step == common::FileStep::Open && path == index)
                throw common::PelkError(common::ErrDeviceIO);
        });
        // The question, the failed opening, and the marker after the deleted one, unread.
        c.ui.answer(common::vbYes).answer().answer();
        d->cmdDel->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !d || !d->isVisible(); }));
        ASSERT_TRUE(swapped);
        ASSERT_FALSE(c.st.SetIdxFile.isOpen());

        faults.clear();
        before.removeFirst();
        return acceptLandsInTheMarkerShown(before, index);
    }
    case Step::SerialisationDoneWhileTheSetIsClosed: {
        openLabelEntryOn("A");
        tools::registerToolWindows(c.st.windows);
        c.st.SetSer = [this](qint16 n, const std::array<qint16, 3> &types, int mode) -> QWidget * {
            return tools::SetSer(c.st, n, types, mode);
        };
        const QString index = c.f.path("data/A.I00"), aside = c.f.path("A.I00");
        const QByteArray indexBytes = fileBytes(index), markerBytes = fileBytes(c.f.path("data/A.M00"));
        ASSERT_TRUE(QFile::rename(index, aside));
        c.ui.answer();
        w->MnuSetSave->trigger();
        ASSERT_EQ(c.ui.boxes.back().text.toStdString(), "Error 53 = File not found");

        w->txtLab[0]->setText("S-$$");
        w->txtLab[1]->setText("plain");
        w->cmdOk->click();
        QPointer<tools::frmSer> ser = qobject_cast<tools::frmSer *>(c.st.windows.loaded("frmSer"));
        ASSERT_TRUE(ser && waitActive(ser));
        ser->txtFrom[0]->setText("1");
        ser->txtTo[0]->setText("3");
        ser->txtInc[0]->setText("1");
        ser->txtLev[0]->setText("1");
        const size_t boxes = c.ui.boxes.size();
        c.ui.answer();
        ser->cmdAccept->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ser || !ser->isVisible(); }));
        // Done stores nothing into the closed set, and says so.
        ASSERT_EQ(c.ui.boxes.size(), boxes + 1);
        const QString said = c.ui.boxes.back().text;
        EXPECT_TRUE(said.startsWith("The set A.I00 is closed")) << said.toStdString();
        EXPECT_EQ(gridOf(*w), QStringList({"S-$$", "plain"}));
        ASSERT_TRUE(QFile::rename(aside, index));
        EXPECT_EQ(fileBytes(index), indexBytes);
        EXPECT_EQ(fileBytes(c.f.path("data/A.M00")), markerBytes);
        return;
    }
    case Step::DragWhileAMarkerFileReadFails: {
        openLabelEntryOn("A");
        const QString index = c.f.path("data/A.I00");
        const Markers before = readMarkers(index);
        w->VscrLab->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->VscrLab->hasFocus(); }));
        w->VscrLab->setValue(0);
        ASSERT_EQ(gridOf(*w), before[0].lines);
        {
            const FailingReads failing(c.st.MrkPath);
            c.ui.answer();
            w->VscrLab->setSliderDown(true);
            w->VscrLab->setSliderPosition(2);
            w->VscrLab->setSliderDown(false);
            EXPECT_EQ(c.ui.boxes.size(), 1u);
        }
        // Marker 3 was never shown to alter: Accept stores marker 1 as it was, and marker 3 keeps
        // its lines.
        EXPECT_EQ(w->lblNxtLab->text(), "1");
        EXPECT_EQ(gridOf(*w), before[0].lines);
        w->txtLab[0]->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->txtLab[0]->hasFocus(); }));
        w->cmdOk->click();
        EXPECT_EQ(readMarkers(index), before);
        return;
    }
    case Step::AcceptWhileAMarkerFileReadFails: {
        openLabelEntryOn("A");
        const QString index = c.f.path("data/A.I00");
        Markers expected = readMarkers(index);
        w->showMarker(1);
        expected[0].lines = QStringList({"X1", "X2"});
        w->txtLab[0]->setText("X1");
        w->txtLab[1]->setText("X2");
        // The marker's record is the last write of the store: from then on A.M00 cannot be read.
        std::optional<FailingReads> failing;
        FileFaultScope faults([&](common::FileStep step, const QString &path) {
            if (step == common::FileStep::Write && path == index && !failing)
                failing.emplace(c.st.MrkPath);
        });
        c.ui.answer();
        w->cmdOk->click();
        ASSERT_TRUE(failing);
        EXPECT_EQ(c.ui.boxes.size(), 1u);
        faults.clear();
        failing.reset();
        // Label entry stays on the marker it stored, as typed; marker 2 was never shown to alter.
        EXPECT_EQ(w->lblNxtLab->text(), "1");
        EXPECT_EQ(gridOf(*w), expected[0].lines);
        EXPECT_EQ(readMarkers(index), expected);
        w->cmdOk->click();
        EXPECT_EQ(w->lblNxtLab->text(), "2");
        w->cmdOk->click();
        EXPECT_EQ(readMarkers(index), expected);
        return;
    }
    }
}

const Row kRows[] = {
    {"LabelPrintingOpenThenAHandOverClosesIt", Step::LabelPrintingOpenThenHandOver},
    {"BatchRunStaysOnItsPrinterWhenLabelPrintingIsActivated", Step::BatchRunThenLabelPrintingActivated},
    {"BatchRunStaysOnItsPrinterWhenASetIsOpened", Step::BatchRunThenSetOpened},
    {"AnErrorInPrintIsShownAndTheProgramGoesOn", Step::PrintWithTheSetFilesGone},
    {"AnErrorThatEndsABatchRunKillsItsDocumentAndFreesTheScreen", Step::BatchRunThenCatalogueHeld},
    {"LabelPrintingPrintsOnItsOwnPrinterAfterABatchRun", Step::BatchRunThenLabelPrintingPrints},
    {"AnAlignmentTestThePrinterRefusesIsOneBoxAndFreesTheWindows", Step::AlignmentRefusedByThePrinter},
    {"ADragOverAClosedSetSaysSoAndTheNextAcceptStoresIntoTheMarkerShown", Step::DragWhileTheSetIsClosed},
    {"ARangeDeleteThatLeavesTheSetClosedLeavesNoMarkerToOverwrite", Step::RangeDeleteThatLeavesTheSetClosed},
    {"SerialisationDoneOverAClosedSetSaysSo", Step::SerialisationDoneWhileTheSetIsClosed},
    {"AMarkerWhoseLinesCouldNotBeReadIsNeverShownToAlter", Step::DragWhileAMarkerFileReadFails},
    {"AnAcceptWhoseNextMarkerCannotBeReadStaysOnTheMarkerItStored", Step::AcceptWhileAMarkerFileReadFails},
};

INSTANTIATE_TEST_SUITE_P(Steps, WindowStepTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

} // namespace

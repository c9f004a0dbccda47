/*
 * Drives the frmprtst listing screen through its own widgets, against a fake printer system and a
 * HookedPrinter that records every print and document call. The fixture registers the listing and
 * shell screens, and answers every printer-object request with the one shared printer while
 * logging the queue name. It seeds IdxPath and LabLines so tests can see that listing leaves label
 * entry's state alone. Tests cover captions and file filtering, a normal listing, refusals,
 * damaged or failing reads, cancel or close while printing, and the printer set-up dialog.
 */
#include "batchprint/frmprtst.h"

#include "common/AppState.h"
#include "common/MessageTable.h"
#include "sets/FolderPicker.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "shell/PrtSetup.h"
#include "shell/ShellWindows.h"
#include "support/FakePrinters.h"
#include "support/FileFaultScope.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using batchprint::frmprtst;
using namespace testing_support;

namespace {

// A printer that lets the test act once a given text is printed.
class HookedPrinter : public RecordingPrinter {
public:
    using RecordingPrinter::RecordingPrinter;
    void print(const QString &text, bool continueLine = false) override
    {
        // The text is recorded before the hook runs, so the hook can act on output already logged.
        RecordingPrinter::print(text, continueLine);
        if (onPrint)
            onPrint(text);
    }
    std::function<void(const QString &)> onPrint;
};

class ListingWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.installInto(st);
        st.setPrinterSystem(std::make_unique<FakePrinters>(
            QList<platform::PrinterInfo>{{"Label_Printer", "USB001"}, {"Office_Laser", "LPT1:"}}, "Office_Laser"));
        // Each request gets the current printer pointer. Looping tests replace that pointer before
        // opening the screen, so every case starts with empty outputs.
        st.PrinterObjectFor = [this](const QString &queue) {
            queues << queue;
            return printer;
        };
        batchprint::registerListingWindow(st.windows);
        shell::registerShellWindows(st.windows);
        // Values only label entry would hold. The listing must leave them as they are.
        st.IdxPath = "held by label entry.i00";
        st.LabLines = 4;
    }
    void TearDown() override
    {
        for (const char *name : {"frmprtst", "PrtSetup"})
            if (QWidget *w = st.windows.loaded(name))
                w->close();
        // Delivers pending deferred deletes, so screens scheduled for deletion when they close are
        // destroyed before the fixture is.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString msg(int n) { return common::LangMsg(st, n); }
    QString data(const QString &name) const { return st.CurDataDir + "/" + name; }
    void makeSet(const QString &name, const QList<FixtureMarker> &markers, qint16 lines = 1, qint16 prod = 68,
                 float point = 10)
    {
        common::SetHeader h = fixtureHeader(lines);
        h.SetProd = prod;
        h.SetPoint = point;
        writeFixtureSet(data(name), h, markers);
    }

    frmprtst *open()
    {
        auto *w = qobject_cast<frmprtst *>(st.windows.show(st, "frmprtst"));
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w));
        return w;
    }
    // Print on the clicked set; the screen closes afterwards.
    void print(frmprtst *w, const QString &name)
    {
        // The pointer clears itself if the screen is deleted as it closes, so the wait below works
        // either way.
        QPointer<frmprtst> alive(w);
        ASSERT_TRUE(w->picker->clickFile(name));
        w->cmdPrint->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }));
    }
    QStringList texts() const
    {
        QStringList t;
        // Only printed text. Document calls such as endDoc and killDoc are kept apart in ops().
        for (const auto &o : printer->outputs)
            if (o.op == "print")
                t << o.text;
        return t;
    }
    QStringList ops() const
    {
        QStringList t;
        for (const auto &o : printer->outputs)
            if (o.op != "print")
                t << o.op;
        return t;
    }
    QStringList boxTexts() const
    {
        QStringList t;
        for (const auto &b : ui.boxes)
            t << b.text;
        return t;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    std::shared_ptr<HookedPrinter> printer = std::make_shared<HookedPrinter>("Office_Laser");
    QStringList queues;
};

TEST_F(ListingWindowTest, OpensOnTheDataFolderWithItsCaptionsAndThePrinterWithItsPort)
{
    makeSet("A.i00", {{{"a"}}});
    makeSet("B.I29", {{{"b"}}});
    makeSet("C.i30", {{{"c"}}});
    makeSet("D.i99", {{{"d"}}});
    frmprtst *w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), msg(253));
    EXPECT_EQ(w->lblFile->text(), msg(246));
    EXPECT_EQ(w->lblDir->text(), msg(247));
    EXPECT_EQ(w->lblDrive->text(), msg(308));
    EXPECT_EQ(w->cmdPrint->text(), msg(349));
    EXPECT_EQ(w->cmdCan->text(), msg(249));
    EXPECT_EQ(w->cmdSetup->text(), msg(351));
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_EQ(w->lblFont->text(), "Office_Laser LPT1:");
    EXPECT_EQ(w->lblLabel->text(), st.CurDataDir);
    EXPECT_EQ(w->property("helpContext").toInt(), 45);

    // Versions 30 and later are not offered.
    QStringList listed;
    for (int i = 0; i < w->filGetSet->count(); ++i)
        listed << w->filGetSet->item(i)->text();
    // The extension's case is not considered: .i00 and .I29 are offered, while .i30 and .i99 are
    // not.
    EXPECT_EQ(listed, (QStringList{"A.i00", "B.I29"}));

    ASSERT_TRUE(w->picker->clickFile("B.I29"));
    EXPECT_EQ(w->lblLabel->text(), data("B.I29"));
    st.printers().setCurrentPrinter("Label_Printer");
    // Activating the screen again reads the current printer afresh.
    w->Form_Activate();
    EXPECT_EQ(w->lblFont->text(), "Label_Printer USB001");
}

TEST_F(ListingWindowTest, PrintListsTheSetOnTheCurrentPrinterAndCloses)
{
    makeSet("PANEL.i00",
            {{{"W-$$", "FIRST"}, 3, "      ", 0, {{1, 10, 1, 1}}}, {{"W-2", "SECOND"}}, {{"ROW !", ""}, 1, "      ", 0, {{65, 67, 1, 1}}}},
            2);
    frmprtst *w = open();
    print(w, "PANEL.i00");
    EXPECT_TRUE(ui.boxes.empty()) << boxTexts().join(" | ").toStdString();
    EXPECT_EQ(queues, QStringList{"Office_Laser"});
    // Two empty lines start the listing. Each marker's lines are followed by its summary, when it
    // has copies or groups, and then a blank. A one-copy marker gets no "Copies" prefix, and the
    // letter group 65..67 shows as A to C.
    EXPECT_EQ(texts(), (QStringList{"", "", "W-$$", "FIRST", "3 Copies - #1(Frm: 1 To: 10 Inc: 1 Lev: 1)", " ", "W-2",
                                    "SECOND", " ", "ROW !", "", " - #1(Frm: A To: C Inc: 1 Lev: 1)", " "}));
    EXPECT_EQ(ops(), QStringList{"endDoc"});
    // Letter, 12240 × 15840 twips.
    EXPECT_EQ(printer->width(), 12240);
    EXPECT_EQ(printer->height(), 15840);
    // The set open in label entry keeps its shared state.
    EXPECT_EQ(st.IdxPath, "held by label entry.i00");
    EXPECT_EQ(st.LabLines, 4);
}

TEST_F(ListingWindowTest, PrintWithoutAChosenFileSaysSoAndStays)
{
    makeSet("A.i00", {{{"a"}}});
    frmprtst *w = open();
    // Dismisses the box saying no file is chosen.
    ui.answer();
    w->cmdPrint->click();
    EXPECT_EQ(boxTexts(), QStringList{msg(354)});
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(printer->outputs.empty());
}

TEST_F(ListingWindowTest, RefusalsShowTheirMessagesPrintNothingAndClose)
{
    struct Case {
        const char *what;
        std::function<void()> prepare;
        std::function<QStringList()> messages;
    } cases[] = {
        {"marker file missing", [&] { QFile::remove(data("S.m00")); },
         [&] { return QStringList{msg(91) + " " + data("S.m00")}; }},
        {"product missing", [&] { makeSet("S.i00", {{{"a"}}}, 1, 999); }, [&] { return QStringList{msg(89)}; }},
        {"point code missing", [&] { makeSet("S.i00", {{{"a"}}}, 1, 68, 3.4f); }, [&] { return QStringList{msg(93)}; }},
        {"no Letter paper", [&] { printer->applyWidth = [](int) { return 5040; }; },
         [&] {
             // A printer that will not take the Letter width produces three boxes, one after
             // another.
             return QStringList{msg(604) + " - 380", msg(605) + " - Invalid property value", msg(471)};
         }},
        {"no markers", [&] { makeSet("S.i00", {}); }, [] { return QStringList{}; }},
        {"older layout",
         [&] {
             common::SetHeader h = sets::readSetHeader(data("S.i00"));
             h.SetStamp = 0;
             sets::writeSetHeader(data("S.i00"), h);
         },
         [&] {
             return QStringList{"The set S.i00 is of the older layout. It is converted when it is opened in Set Entry; "
                                "print it after that."};
         }},
    };
    for (const Case &c : cases) {
        printer = std::make_shared<HookedPrinter>("Office_Laser");
        ui.boxes.clear();
        makeSet("S.i00", {{{"a"}}});
        c.prepare();
        frmprtst *w = open();
        // One answer is queued for each box the case expects.
        for (qsizetype i = 0; i < c.messages().size(); ++i)
            ui.answer();
        print(w, "S.i00");
        EXPECT_EQ(boxTexts(), c.messages()) << c.what;
        EXPECT_TRUE(texts().isEmpty()) << c.what;
        EXPECT_TRUE(ops().isEmpty()) << c.what;
    }
}

TEST_F(ListingWindowTest, ADamagedSetShowsItsErrorAndDiscardsTheDocument)
{
    makeSet("S.i00", {{{"a"}}, {{"b"}}});
    {
        // The set's second marker is damaged by pointing its first marker record to 500, so the
        // listing fails when it reaches that marker.
        common::RecordFile idx(data("S.i00"), common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        common::MarkerIndexRecord r = indexRecordAt(data("S.i00"), 2);
        r.MrkFirst = 500;
        // Index records are counted after the header records, so marker 2 is written at 2 +
        // kHeaderIndexRecords.
        idx.write(2 + common::kHeaderIndexRecords, r.encode());
    }
    frmprtst *w = open();
    ui.answer();
    print(w, "S.i00");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 59 = ")) << ui.boxes[0].text.toStdString();
    EXPECT_EQ(ops(), QStringList{"killDoc"});
}

// The set listed again and again with one more of its reads failing, until a run fails none: each
// hands over the listing the run without a fault hands over, or discards it and shows one box.
TEST_F(ListingWindowTest, EachReadFailedInTurnListsAsWithoutFaultOrDiscardsWithOneBox)
{
    makeSet("S.i00", {{{"W-$$", "A"}, 3, "      ", 0, {{1, 10, 1, 1}}}, {{"W-2", "B"}}, {{"W-3", "C"}}}, 2);
    QStringList clean;
    // failAt 0 injects no fault and records the clean listing. Each later pass fails the failAt-th
    // read, and any later read of the same file.
    for (int failAt = 0;; ++failAt) {
        printer = std::make_shared<HookedPrinter>("Office_Laser");
        frmprtst *w = open();
        ASSERT_TRUE(w);
        const size_t from = ui.boxes.size();
        int reads = 0;
        QString failing;
        FileFaultScope faults([&](common::FileStep step, const QString &path) {
            // Only reads are failed, and never reads of the language file, so messages can still
            // be looked up.
            if (step != common::FileStep::Read || path == st.Lang.path())
                return;
            // A file whose read failed fails again, as a bad sector does.
            if (++reads == failAt || path == failing) {
                failing = path;
                throw common::PelkError(common::ErrDeviceIO);
            }
        });
        // Up to three boxes can be dismissed.
        for (int i = 0; i < 3; ++i)
            ui.answer();
        print(w, "S.i00");
        // Faults are cleared before the checks, so later reads succeed.
        faults.clear();
        ui.boxAnswers.clear();
        const QStringList boxes = boxTexts().mid(qsizetype(from));
        if (failAt == 0) {
            clean = texts();
            ASSERT_GT(reads, 0);
            ASSERT_TRUE(boxes.isEmpty()) << boxes.join(" | ").toStdString();
            ASSERT_EQ(ops(), QStringList{"endDoc"});
            continue;
        }
        // The failAt-th read never happened, so no fault fired. The listing must match the clean
        // one, and every read has been tried.
        if (reads < failAt) {
            EXPECT_EQ(texts(), clean);
            break;
        }
        const std::string where = "read " + std::to_string(failAt) + " fails";
        // A failure that left the listing unchanged and ended normally is accepted.
        if (boxes.isEmpty() && texts() == clean && ops() == QStringList{"endDoc"})
            continue;
        // Otherwise the document is discarded, with exactly one box.
        EXPECT_EQ(boxes.size(), 1) << where << ": " << boxes.join(" | ").toStdString();
        EXPECT_FALSE(ops().contains("endDoc")) << where << ": " << ops().join(' ').toStdString();
    }
}

TEST_F(ListingWindowTest, CancelWhileListingStopsAndDiscardsTheDocument)
{
    QList<FixtureMarker> markers;
    for (int k = 1; k <= 6; ++k)
        markers.append({{QString("M%1").arg(k)}});
    makeSet("LONG.i00", markers);
    frmprtst *w = open();
    QPointer<frmprtst> alive(w);
    printer->onPrint = [&](const QString &text) {
        // Pressed while the listing lets window events run.
        if (text == "M2")
            QTimer::singleShot(0, w->cmdCan, &QPushButton::click);
    };
    print(w, "LONG.i00");
    EXPECT_FALSE(alive && alive->isVisible());
    // The cancel runs after M2, and no later marker is printed.
    EXPECT_FALSE(texts().contains("M3"));
    // A cancelled listing discards its document instead of ending it.
    EXPECT_EQ(ops(), QStringList{"killDoc"});
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ListingWindowTest, ClosingTheScreenWhileListingStopsTheListingFirst)
{
    makeSet("LONG.i00", {{{"M1"}}, {{"M2"}}, {{"M3"}}});
    frmprtst *w = open();
    printer->onPrint = [&](const QString &text) {
        if (text == "M1")
            QTimer::singleShot(0, w, &QWidget::close);
    };
    print(w, "LONG.i00");
    // The close stops the listing after M1's separator.
    EXPECT_EQ(texts(), (QStringList{"", "", "M1", " "}));
    EXPECT_EQ(ops(), QStringList{"killDoc"});
}

TEST_F(ListingWindowTest, EscapeClosesTheIdleScreen)
{
    frmprtst *w = open();
    QPointer<frmprtst> alive(w);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !alive || !alive->isVisible(); }));
    EXPECT_TRUE(printer->outputs.empty());
}

TEST_F(ListingWindowTest, PrinterSetupOpensTheDefaultPrinterDialogWithNoCaller)
{
    frmprtst *w = open();
    w->cmdSetup->click();
    auto *dlg = qobject_cast<shell::PrtSetup *>(st.windows.loaded("PrtSetup"));
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    // Opened from the listing screen, the dialog names no caller.
    EXPECT_EQ(dlg->lblFrom->text(), "");
    dlg->cmdCancel->click();
    // Cancelling the dialog leaves the current printer as it was.
    EXPECT_EQ(st.printers().currentPrinter(), "Office_Laser");
    EXPECT_TRUE(w->isVisible());
}

// Label entry here holds PANEL with its files closed after a failed Save, its lock kept; beside
// PANEL stands a swap journal that recovery leaves alone. That lock is no other program's: the set
// is listed as it stands, with the journal named.
TEST_F(ListingWindowTest, TheSetLabelEntryHoldsClosedBesideAJournalLeftAloneIsListed)
{
    makeSet("PANEL.i00", {{{"W-1"}}});
    {
        // A journal beside the set's index file, which opening leaves in place.
        QFile journal(data("PANEL.i00.pelk-swap"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("copied from the old machine\n");
    }
    st.LineWdth = common::kLineWidth;
    ui.answer(); // the journal's notice as label entry opens the set
    // Opens the set as label entry does, taking its lock, then closes both files while keeping the
    // lock.
    sets::openSetFiles(st, {data("PANEL.i00"), data("PANEL.m00")});
    st.SetIdxFile.close();
    st.SetMrkFile.close();
    ASSERT_TRUE(st.SetLock.isLocked());
    ui.boxes.clear();
    frmprtst *w = open();
    // Dismisses the notice that names the journal.
    ui.answer();
    print(w, "PANEL.i00");
    ui.boxAnswers.clear();
    EXPECT_TRUE(boxTexts().join(" | ").contains("PANEL.i00.pelk-swap")) << boxTexts().join(" | ").toStdString();
    // The set's own lock is not reported as held by another program.
    EXPECT_FALSE(boxTexts().join(" | ").contains("another program")) << boxTexts().join(" | ").toStdString();
    EXPECT_TRUE(texts().contains("W-1")) << texts().join(" | ").toStdString();
    // Releases the lock taken above.
    sets::closeSetFiles(st);
}

} // namespace

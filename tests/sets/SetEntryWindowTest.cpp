/*
 * Drives the set-entry window through ShowSetEntryNew, ShowSetEntryOpen and ShowSetEntryQuick, and
 * checks what it shows, refuses, writes to disk and hands to label entry. The fixture builds a
 * program folder with its database and resident fonts file, installs it into an AppState bound to
 * a ScriptedUi, and gives that state a printer system listing two printers. Message boxes go
 * through the ScriptedUi: a test queues an answer with ui.answer before the action that should
 * raise one, then reads the texts shown from ui.boxes. Label entry is the OpenLabelEntry callback,
 * which records one Received per hand-over, and the window sits in a QPointer so a test can wait
 * for its deletion. The second fixture adds helpers for settings and product rows, prebuilt sets,
 * and focus moves and list picks made as an operator would make them.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "common/FileLock.h"
#include "common/MessageTable.h"
#include "common/RecordFile.h"
#include "platform/PrinterFonts.h"
#include "platform/TextMeasure.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"
#include "sets/frmAskSet.h"
#include "sets/frmsethd.h"
#include "support/WindowSteps.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace sets;
using testing_support::ScriptedUi;
using testing_support::fileBytes;

namespace {

// Printer system with a fixed list, Label on usb and Office on lan, and Office as the system
// default; SetUp installs it and then names Label as printer 0, and the first test expects Label
// to be the current printer after Accept.
class FakePrinters : public platform::PrinterSystem {
public:
    std::optional<QList<platform::PrinterInfo>> printers() override
    {
        return QList<platform::PrinterInfo>{{"Label", "usb"}, {"Office", "lan"}};
    }
    QString systemDefaultPrinter() override { return "Office"; }
};

// What label entry was handed, read while the hand-over lasts.
struct Received {
    // The hand-over as the callback received it; the recordset values it points at are read into
    // prodCode and pointSiz below while the callback runs.
    common::LabelEntryHandOver handOver;
    int prodCode = 0;
    float pointSiz = 0;
    // Whether each set file was open at the moment of the hand-over, together with its record
    // length (38 for the index and 124 for the markers in the tests).
    bool idxOpen = false;
    bool mrkOpen = false;
    int idxRecordLength = 0;
    int mrkRecordLength = 0;
};

class SetEntryWindowTest : public ::testing::Test {
protected:
    // Order matters: the database and the resident fonts file must exist in the folder before
    // installInto points the state at it, and the printer system must be set before a printer name
    // is chosen.
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped(platform::kResidentFontsFile);
        f.installInto(st);
        // Headers written by the window carry this stamp; a set whose header holds another stamp
        // (0 in OpenModeNeverShowsASetStillInTheOlderLayout) is refused when it is opened.
        st.SetFileStamp = common::kCurrentSetStamp;
        st.setPrinterSystem(std::make_unique<FakePrinters>());
        st.PrinterNames[0] = "Label";
        // Captures this, so it reads st and appends to received; tests that press Accept wait for
        // received to become non-empty, and a refused Accept leaves it empty.
        st.OpenLabelEntry = [this](const common::LabelEntryHandOver &h) {
            Received r;
            r.handOver = h;
            r.prodCode = h.rsProd->value("ProdCode").toInt();
            r.pointSiz = h.rsStyle->value("PointSiz").toFloat();
            r.idxOpen = st.SetIdxFile.isOpen();
            r.mrkOpen = st.SetMrkFile.isOpen();
            r.idxRecordLength = st.SetIdxFile.recordLength();
            r.mrkRecordLength = st.SetMrkFile.recordLength();
            received.push_back(r);
        };
    }
    // Runs even after a failed assertion, so a test that stops early still closes its window and
    // releases its set files.
    void TearDown() override
    {
        // w is a QPointer, null once the window has been deleted, so a window that already closed
        // itself is skipped.
        if (w)
            w->close();
        // Processes pending deleteLater calls now, so closed windows are destroyed before the set
        // files they may refer to are closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sets::closeSetFiles(st);
    }

    // Every set file the tests make or expect lives under the folder's data directory; for example
    // data("PANEL.i00") is that folder's PANEL.i00.
    QString data(const QString &name) const { return f.path("data/" + name); }

    // A set with a header (product 68, point 10, 3 lines) and `markers` index records.
    void makeSet(const QString &idxName, const QString &mrkName, int markers = 0)
    {
        // SetDsc and SetCon1 carry blanks so that tests can see where the window trims them: a new
        // set's "show existing" answer shows "Stored panel" and "TB-", while open mode keeps "
        // TB-".
        common::SetHeader h;
        h.SetDsc = "  Stored panel  ";
        h.SetProd = 68;
        h.SetPoint = 10;
        h.SetJust = "1";
        h.SetLines = 3;
        h.SetFont = "Arial";
        h.SetCon1 = "  TB-";
        h.SetStamp = common::kCurrentSetStamp;
        writeSetHeader(data(idxName), h);
        common::RecordFile idx(data(idxName), common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        for (int k = 1; k <= markers; ++k) {
            common::MarkerIndexRecord m;
            m.MrkFirst = 3 * k - 2;
            m.MrkCopies = 1;
            idx.write(k + 5, m.encode());
        }
        // An empty mrkName leaves the set without a marker file, which the index-without-marker
        // tests need; otherwise an empty marker file is created beside the index.
        if (!mrkName.isEmpty()) {
            QFile m(data(mrkName));
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        }
    }

    // Keeps the window in the QPointer and fails the test at once if the Show call returned null
    // or the window never became active.
    void open(frmsethd *window)
    {
        w = window;
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Leaves the name box as the Tab key does.
    void leaveName()
    {
        // Focus is placed first so that the Tab press leaves the name box through its focus-out
        // checks, as an operator's Tab would.
        w->txtsetNme->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->txtsetNme, Qt::Key_Tab);
        // Settled once the set-exists question, when asked, has the activation.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Settled when the window has gone, no question exists, the question is hidden, or the
            // question has the activation and so is ready for answer.
            frmAskSet *ask = askDialog();
            return !w || !ask || !ask->isVisible() || ask->isActiveWindow();
        }));
    }

    // The set-exists question is looked for as a child of the window; with the window already
    // deleted there is none to find.
    frmAskSet *askDialog() const { return w ? w->findChild<frmAskSet *>() : nullptr; }

    // Option indexes into Optset; in the tests 0 goes back to the name, 1 shows the existing set's
    // header and 2 takes the next version, for which SetChoice becomes 6.
    void answer(int option)
    {
        frmAskSet *ask = askDialog();
        ASSERT_TRUE(ask && ask->isVisible());
        // The QPointer turns null when the dialog is deleted, so the wait ends only after the
        // dialog is gone and the window has the activation back.
        QPointer<frmAskSet> asked(ask);
        ask->Optset[option]->setChecked(true);
        ask->cmdOk->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !asked && w && w->isActiveWindow(); }));
    }

    testing_support::TestProgramFolder f;
    ScriptedUi ui;
    // Members are built in declaration order, so ui must stay declared above st, which keeps a
    // reference to it from construction.
    common::AppState st{ui};
    QPointer<frmsethd> w;
    std::vector<Received> received;
};

} // namespace

TEST_F(SetEntryWindowTest, NewSetAcceptWritesTheHeaderOpensBothFilesAndHandsTheSetOver)
{
    // A new set opens with the focus in the name box and with product 68 and point 10 filled in,
    // as the database in the folder provides.
    open(ShowSetEntryNew(st));
    EXPECT_EQ(QApplication::focusWidget(), w->txtsetNme);
    EXPECT_EQ(w->txtProd->text(), "68");
    EXPECT_EQ(w->txtStyle->text(), "10");
    EXPECT_EQ(w->comStyle->currentText(), "10 - 10 Point");
    // At 12 characters an inch one character is 1440 / 12 = 120 twips, and 2150 / 120 = 17.9,
    // shown as 17.
    EXPECT_EQ(w->lblNochr->text(), " Aprx.  17 Chrs. ") << "2150 twips at 12 characters an inch";

    // The name box drops the characters /, : and *, so "PA/NE:L*" becomes "PANEL".
    QTest::keyClicks(w->txtsetNme, "PA/NE:L*");
    EXPECT_EQ(w->txtsetNme->text(), "PANEL");
    w->txtSetDsc->setText("Panel 7");
    w->txtLines->setText("3");
    w->chkDbls->setChecked(true);
    w->OptJust[0]->setChecked(true);
    w->txtCon[0]->setText("TB-");
    w->txtCon[2]->setText("X");
    leaveName();
    // Leaving the name picks version 00 and sets the form's paths, yet neither the shared state
    // nor the disk changes until Accept.
    EXPECT_EQ(w->lblfilName->text(), "PANEL.i00");
    EXPECT_EQ(w->form().files().IdxPath, data("PANEL.i00"));
    EXPECT_TRUE(st.IdxPath.isEmpty()) << "label entry's set is not the screen's before Accept";
    EXPECT_FALSE(QFile::exists(data("PANEL.i00"))) << "leaving the name creates nothing";

    // The hand-over goes to the callback; the wait covers a hand-over that happens after the click
    // returns.
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }));
    ASSERT_EQ(received.size(), 1u);
    const Received &r = received[0];
    EXPECT_EQ(r.handOver.Kind, "S");
    EXPECT_FALSE(r.handOver.HideSave);
    // Only constant 1 becomes a caption: the blank second constant ends the constants, so the "X"
    // typed into the third is not handed over.
    EXPECT_EQ(r.handOver.ConstantCaptions, QStringList({"(&1)TB-"}));
    EXPECT_EQ(r.handOver.FontName, "Arial");
    EXPECT_EQ(r.prodCode, 68);
    EXPECT_EQ(r.pointSiz, 10.0f);
    // Both files are already open when label entry receives the set, with their record lengths of
    // 38 and 124 bytes.
    EXPECT_TRUE(r.idxOpen && r.mrkOpen);
    EXPECT_EQ(r.idxRecordLength, 38);
    EXPECT_EQ(r.mrkRecordLength, 124);

    // 190 bytes is the header alone, five 38-byte records, since a new set has no marker index
    // records yet.
    EXPECT_EQ(QFileInfo(data("PANEL.i00")).size(), 190);
    EXPECT_TRUE(QFile::exists(data("PANEL.m00")));
    const common::SetHeader h = readSetHeader(data("PANEL.i00"));
    // The name field of the header is written as 25 blanks; the typed name reaches the state as
    // CurSetName instead.
    EXPECT_EQ(h.SetNme, QString(25, ' '));
    EXPECT_EQ(common::rtrimmed(h.SetDsc), "Panel 7");
    // OptJust[0] is written as "0", and the ticked double-sided box as -1.
    EXPECT_EQ(h.SetJust, "0");
    EXPECT_EQ(h.SetLines, 3);
    EXPECT_EQ(h.SetDbl, -1);
    EXPECT_EQ(h.SetStamp, 32149);
    EXPECT_EQ(st.CurSetName, "PANEL");
    // Three lines on each of the two sides of a double-sided label give 6.
    EXPECT_EQ(st.LabLines, 6) << "double sided";
    EXPECT_EQ(st.LineWdth, 122);
    EXPECT_EQ(w->form().MaxLines, 4);
    EXPECT_EQ(st.printers().currentPrinter(), "Label");
    // Accept closes the window on its own, and the QPointer turns null once the window is deleted.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; })) << "Accept closes the window";
    EXPECT_EQ(st.ExistingSet, 0);
}

TEST_F(SetEntryWindowTest, AcceptRefusalsShowTheirMessageAndPutTheFocusOnTheField)
{
    // With both name and product empty, only one box appears and it concerns the name, so the name
    // is checked first.
    open(ShowSetEntryNew(st));
    // Empty name and empty product: only the name is reported.
    w->txtProd->clear();
    ui.answer();
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Illegal File Id");
    EXPECT_EQ(w->focusWidget(), w->txtsetNme);

    // Each refusal: its message, the field's text afterwards, and the focus on that field.
    struct Case {
        QLineEdit *changed;
        const char *typed;
        const char *message;
        QLineEdit *after;
        const char *afterText;
        QWidget *focus;
    };
    // A valid name and line count make each case below fail only on the field it changes, and each
    // refusal restores its field before the next case runs.
    w->txtsetNme->setText("PANEL");
    w->txtLines->setText("3");
    // Product 99 goes back to 68, 9 lines go back to the largest count allowed, 4, and a blank
    // font goes back to Arial, with the focus sent to the font list rather than the font box.
    const Case cases[] = {
        {w->txtProd, "99", "Product code not found", w->txtProd, "68", w->txtProd},
        {w->txtLines, "9", "Too many lines for the Product and Point Size selected", w->txtLines, "4", w->txtLines},
        {w->txtFont, "  ", "The font does not exist for selected printer", w->txtFont, "Arial", w->ComFont},
    };
    for (const Case &c : cases) {
        c.changed->setText(c.typed);
        ui.answer();
        w->cmdAccept->click();
        EXPECT_EQ(ui.boxes.back().text, c.message);
        EXPECT_EQ(c.after->text(), c.afterText) << c.message;
        EXPECT_EQ(w->focusWidget(), c.focus) << c.message;
    }
    EXPECT_TRUE(received.empty());
    // Refused Accepts create no file at all: the data folder stays empty.
    EXPECT_TRUE(QDir(f.path("data")).isEmpty());
}

TEST_F(SetEntryWindowTest, ExistingNameAsksAndEachAnswerActs)
{
    // Versions 00 and 07 exist, so the next free version is 08; PANEL.IDT stands beside them and
    // must not change that choice.
    makeSet("PANEL.i00", "PANEL.m00");
    makeSet("PANEL.i07", "PANEL.m07");
    QFile(data("PANEL.IDT")).open(QIODevice::WriteOnly);
    open(ShowSetEntryNew(st));

    w->txtsetNme->setText("PANEL");
    leaveName();
    ASSERT_TRUE(askDialog());
    // The question opens with its first option ticked and the title "Set Choice".
    EXPECT_TRUE(askDialog()->Optset[0]->isChecked());
    EXPECT_EQ(askDialog()->windowTitle(), "Set Choice");

    // Accept while the question is open writes nothing.
    w->cmdAccept->click();
    EXPECT_TRUE(received.empty());

    // "2": back to the name; leaving it unchanged asks again.
    answer(0);
    // Going back to the name also empties and disables cmdsetask, and leaving the same name again
    // asks the same question.
    EXPECT_EQ(w->focusWidget(), w->txtsetNme);
    EXPECT_EQ(w->cmdsetask->text(), "");
    EXPECT_FALSE(w->cmdsetask->isEnabled());
    leaveName();
    ASSERT_TRUE(askDialog());

    // "6": the next version, past the leftover temporary.
    answer(2);
    // Version 08 follows the highest existing version 07, and ExistingSet 0 marks a new set rather
    // than the stored one.
    EXPECT_EQ(w->SetChoice, 6);
    EXPECT_EQ(w->lblfilName->text(), "PANEL.i08");
    EXPECT_EQ(w->form().files().IdxPath, data("PANEL.i08"));
    EXPECT_EQ(w->form().files().MrkPath, data("PANEL.m08"));
    EXPECT_EQ(w->form().ExistingSet, 0);

    // "7": the first set found is shown, its boxes still open for change.
    w->txtsetNme->setText("panel");
    leaveName();
    answer(1);
    EXPECT_EQ(w->lblfilName->text(), "panel.i00");
    EXPECT_EQ(w->txtSetDsc->text(), "Stored panel");
    EXPECT_EQ(w->txtCon[0]->text(), "TB-");
    // makeSet stores SetJust "1", which shows as OptJust[1]; ExistingSet -1 marks that the stored
    // header is shown.
    EXPECT_TRUE(w->OptJust[1]->isChecked());
    EXPECT_TRUE(w->txtsetNme->isEnabled());
    EXPECT_EQ(w->form().ExistingSet, -1);
    EXPECT_EQ(w->focusWidget(), w->cmdAccept);
}

// Label entry holds PANEL, beside which stands a swap journal that recovery leaves alone: looking
// up the name says what the journal is, not that another program holds the set, and asks about
// the set as about any that exists.
TEST_F(SetEntryWindowTest, TheNameOfTheSetLabelEntryHoldsIsLookedUpUnderItsLock)
{
    // The journal beside the index has arbitrary content, so only its name tells what it is.
    makeSet("PANEL.i00", "PANEL.m00");
    {
        QFile journal(data("PANEL.i00.pelk-swap"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write("copied from the old machine\n");
    }
    st.LineWdth = common::kLineWidth;
    // Its files open, then closed with the lock kept, as a failed Save leaves them.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "its files closed" : "its files open");
        ui.answer(); // the notice as label entry opens it
        sets::openSetFiles(st, {data("PANEL.i00"), data("PANEL.m00")});
        if (closed) {
            st.SetIdxFile.close();
            st.SetMrkFile.close();
        }
        // Earlier boxes are cleared so that the count below holds only what leaving the name
        // showed.
        ui.boxes.clear();
        open(ShowSetEntryNew(st));
        w->txtsetNme->setText("PANEL");
        ui.answer();
        leaveName();
        // Exactly one box, about the journal, and the set-exists question still follows: the lock
        // held by this program's own label entry does not count as another program's.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_TRUE(ui.boxes[0].text.startsWith("The file PANEL.i00.pelk-swap was left by an interrupted change"))
            << ui.boxes[0].text.toStdString();
        EXPECT_TRUE(askDialog());
        // Each pass releases the set files and destroys the window, so the second pass starts from
        // the same folder.
        sets::closeSetFiles(st);
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    }
}

// A marker file left without its index (kept by a Delete Set that could not tell whose it was,
// or after an import answered No) is taken by a new set of its name only when the operator says
// so, and then none of its old lines stay under the new set.
TEST_F(SetEntryWindowTest, ANewSetBesideALooseMarkerFileAsksBeforeTakingIt)
{
    // "S" checks the loose file when the name is left; "s" skips leaving the name and lets Accept
    // find the file under its other-case name.
    const struct {
        const char *typed;
        bool leavesTheName; // else Accept is pressed with the name still in its box
        const char *index;  // what Yes makes
    } cases[] = {
        {"S", true, "S.i00"},
        {"s", false, "s.i00"}, // the one file of the name in another letter case
    };
    // Ten 124-byte marker records of 'x', 1240 bytes, so it can be seen whether the old lines
    // survive.
    const QByteArray old(10 * 124, 'x');
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The data folder, hidden files included, is emptied at the start of each pass, so the
        // second case does not see the first case's set.
        for (const QString &name : QDir(f.path("data")).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(data(name));
        received.clear();
        QFile loose(data("S.m00"));
        ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
        loose.write(old);
        loose.close();
        open(ShowSetEntryNew(st));
        w->txtsetNme->setText(c.typed);
        w->txtLines->setText("2");
        // Queues the answer, triggers the check by leaving the name or pressing Accept, and
        // expects exactly one box naming the file as it is on disk, S.m00, even when "s" was
        // typed.
        auto ask = [&](int answer) {
            ui.boxes.clear();
            ui.answer(answer);
            if (c.leavesTheName)
                leaveName();
            else
                w->cmdAccept->click();
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text, "File already exists in destination directory, Overwrite? S.m00");
        };

        // No keeps everything: focus back in the name, no hand-over, no index made and the marker
        // bytes unchanged.
        ask(common::vbNo);
        EXPECT_EQ(w->focusWidget(), w->txtsetNme) << "back to the name";
        EXPECT_TRUE(received.empty());
        EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files), QStringList{"S.m00"}) << "no index made";
        QFile kept(data("S.m00"));
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), old);

        // After Yes on leaving the name Accept is still needed; the count of one box shows that
        // Accept does not ask a second time.
        ask(common::vbYes);
        if (c.leavesTheName)
            w->cmdAccept->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }));
        EXPECT_EQ(ui.boxes.size(), 1u) << "asked once";
        // The index takes the typed case (S.i00 or s.i00) while the marker path keeps the existing
        // S.m00.
        EXPECT_EQ(st.IdxPath, data(c.index));
        EXPECT_EQ(st.MrkPath, data("S.m00"));
        // Yes empties the marker file to 0 bytes, and the new index is the 190-byte header.
        EXPECT_EQ(QFileInfo(data("S.m00")).size(), 0) << "none of the old lines stay";
        EXPECT_EQ(QFileInfo(data(c.index)).size(), 190);
        sets::closeSetFiles(st);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    }

    // Where the file cannot be told, the name is refused as every command refuses it.
    for (const char *name : {"WIRES.M00", "wires.M00"})
        QFile(data(name)).open(QIODevice::WriteOnly);
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("Wires");
    ui.boxes.clear();
    ui.answer();
    w->cmdAccept->click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Pelk cannot tell which file holds the markers of Wires.i00: WIRES.M00 or "
                                            "wires.M00."))
        << ui.boxes[0].text.toStdString();
    EXPECT_EQ(w->focusWidget(), w->txtsetNme);
    EXPECT_FALSE(QFile::exists(data("Wires.i00")));
}

TEST_F(SetEntryWindowTest, NextVersionStopsWhereTheOpenSetChooserStops)
{
    // Version 29 exists, so asking for the next version shows a box mentioning 29 and the form's
    // paths keep naming LAST.i29.
    makeSet("LAST.i29", "LAST.m29");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("LAST");
    leaveName();
    ui.answer();
    answer(2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("29"));
    EXPECT_EQ(w->form().files().IdxPath, data("LAST.i29")) << "the paths still name the existing set";
    // With the version refused, Accept reopens the set-exists question instead of writing into the
    // existing set.
    w->cmdAccept->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return askDialog() && askDialog()->isVisible(); }));
    EXPECT_TRUE(received.empty()) << "Accept asks again instead of writing into LAST.i29";
    EXPECT_TRUE(askDialog());
}

TEST_F(SetEntryWindowTest, IndexWithoutMarkerFileClosesTheWindow)
{
    // An index with no marker file beside it: leaving the name reports the error and the window
    // closes itself.
    makeSet("ORPHAN.i00", "");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("ORPHAN");
    ui.answer();
    leaveName();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Error in index file open - Please check files");
}

TEST_F(SetEntryWindowTest, OpenModeShowsTheHeaderAndAcceptKeepsTheMarkers)
{
    // Version 03 with two markers, to show that open mode finds a set by its file name and not by
    // a fixed version.
    makeSet("PANEL.i03", "PANEL.m03", 2);
    open(ShowSetEntryOpen(st, f.path("data"), "PANEL.i03"));
    EXPECT_EQ(w->txtSetDsc->text(), "Stored panel");
    EXPECT_EQ(w->txtLines->text(), "3");
    // Open mode shows constant 1 with its leading blanks, "  TB-", where the show-existing answer
    // trims it.
    EXPECT_EQ(w->txtCon[0]->text(), "  TB-");
    // The name, font and lines boxes are disabled in open mode, and the focus starts on Accept.
    EXPECT_FALSE(w->txtsetNme->isEnabled());
    EXPECT_FALSE(w->txtFont->isEnabled());
    EXPECT_FALSE(w->txtLines->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->cmdAccept);
    EXPECT_EQ(w->form().ExistingSet, -1);

    w->cmdAccept->click();
    // No wait is needed here: in open mode the hand-over has happened by the time click returns.
    ASSERT_EQ(received.size(), 1u);
    // 190 + 2 × 38 = 266 bytes: the header is rewritten in place and both marker index records
    // stay.
    EXPECT_EQ(QFileInfo(data("PANEL.i03")).size(), 190 + 2 * 38) << "the markers stay";
    EXPECT_EQ(common::rtrimmed(readSetHeader(data("PANEL.i03")).SetDsc), "Stored panel");
    EXPECT_EQ(received[0].handOver.ConstantCaptions, QStringList({"(&1)  TB-"}));
}

TEST_F(SetEntryWindowTest, OpenModeWithoutTheMarkerFileSaysWhichFileIsMissing)
{
    makeSet("PANEL.i00", "");
    ui.answer();
    // Assigned directly rather than through open(), since the window closes on its own and never
    // stays active.
    w = ShowSetEntryOpen(st, f.path("data"), "PANEL.i00");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; })) << "the window closes";
    ASSERT_EQ(ui.boxes.size(), 1u);
    // The message names the marker file that is missing, PANEL.m00, derived from the index name.
    EXPECT_EQ(ui.boxes[0].text, "Could not find file - PANEL.m00");
    EXPECT_EQ(st.ExistingSet, 0);
}

TEST_F(SetEntryWindowTest, OpenModeTakesTheSetsWholeNameFromItsFile)
{
    // Made elsewhere: longer than a name typed here may be.
    const QString name = "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234";
    makeSet(name + ".i00", name + ".m00", 1);
    open(ShowSetEntryOpen(st, f.path("data"), name + ".i00"));
    EXPECT_EQ(w->txtsetNme->text(), name);
    EXPECT_EQ(w->txtSetDsc->text(), "Stored panel");
    w->cmdAccept->click();
    ASSERT_EQ(received.size(), 1u) << (ui.boxes.empty() ? "" : ui.boxes[0].text.toStdString());
    EXPECT_EQ(st.CurSetName, name);
    EXPECT_EQ(st.IdxPath, data(name + ".i00"));
    EXPECT_EQ(st.MrkPath, data(name + ".m00"));
    // 190 + 38 = 228 bytes: the header and the one marker index record survive Accept.
    EXPECT_EQ(QFileInfo(data(name + ".i00")).size(), 190 + 38) << "the marker stays";
}

TEST_F(SetEntryWindowTest, OpenModeNeverShowsASetStillInTheOlderLayout)
{
    makeSet("OLD.i00", "OLD.m00", 1);
    common::SetHeader h = readSetHeader(data("OLD.i00"));
    // A stamp of 0 marks the header as the older layout; the bytes are captured afterwards to show
    // that the refusal writes nothing.
    h.SetStamp = 0;
    writeSetHeader(data("OLD.i00"), h);
    const QByteArray before = [&] { QFile f(data("OLD.i00")); return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(); }();
    ui.answer();
    w = ShowSetEntryOpen(st, f.path("data"), "OLD.i00");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; })) << "the window closes";
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error 59")) << ui.boxes[0].text.toStdString();
    EXPECT_TRUE(received.empty());
    QFile after(data("OLD.i00"));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    after.close();

    // Nor does the "show the existing header" answer for a new set of that name.
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("OLD");
    leaveName();
    // The answer is queued before answer(1) because showing the stored header raises the error
    // box.
    ui.answer();
    answer(1);
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.startsWith("Error 59")) << ui.boxes[1].text.toStdString();
    // After the refusal the form does not take the stored set as shown: ExistingSet is not -1 and
    // the description stays empty.
    EXPECT_NE(w->form().ExistingSet, -1);
    EXPECT_TRUE(w->txtSetDsc->text().isEmpty()) << "nothing misread is shown";
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
}

TEST_F(SetEntryWindowTest, FailedAcceptNeverDeletesAnExistingSetsIndexFile)
{
    makeSet("PANEL.i00", "PANEL.m00", 1);
    open(ShowSetEntryOpen(st, f.path("data"), "PANEL.i00"));
    // The marker file cannot be opened once the header is written (its first open is the check
    // for a file that may only be read).
    int markerOpens = 0;
    // Throws on the second open of PANEL.m00, counted by markerOpens, so the check open passes and
    // the open after the header write fails.
    testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Open && path.endsWith("PANEL.m00") && ++markerOpens == 2)
            throw common::PelkError(common::ErrPathFileAccess);
    });
    ui.answer();
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.boxes.empty(); }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error "));
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(st.SetIdxFile.isOpen());
    // 228 bytes, header plus one marker record: the failure leaves the existing index in place,
    // and the index is left closed.
    EXPECT_EQ(QFileInfo(data("PANEL.i00")).size(), 190 + 38);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; })) << "the window closes";
}

TEST_F(SetEntryWindowTest, FailedOpeningRemovesOnlyTheNewIndexFile)
{
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("NEW");
    w->txtLines->setText("2");
    leaveName();
    // A directory named NEW.m00, made after the name was left, makes opening the marker file fail
    // at Accept.
    ASSERT_TRUE(QDir().mkdir(data("NEW.m00")));
    ui.answer();
    w->cmdAccept->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ui.boxes.empty(); })) << "the failure is reported";
    EXPECT_TRUE(received.empty());
    // The index Accept created is removed again, while the directory standing in the marker's
    // place is left as it was.
    EXPECT_FALSE(QFile::exists(data("NEW.i00")));
    EXPECT_TRUE(QFileInfo(data("NEW.m00")).isDir()) << "nothing else is touched";
}

TEST_F(SetEntryWindowTest, QuickSetStartsInTheProductBoxAndItsFilesGoAtExit)
{
    // Quick set files with three markers left behind; opening a quick set removes them before the
    // window shows.
    makeSet("quick---.i00", "quick---.m00", 3);
    open(ShowSetEntryQuick(st));
    EXPECT_EQ(w->txtsetNme->text(), "quick---");
    EXPECT_EQ(w->txtSetDsc->text(), "File will not be saved upon exit");
    // A quick set has its name and description filled in, so the focus starts in the product box.
    EXPECT_EQ(w->focusWidget(), w->txtProd);
    EXPECT_EQ(w->SetKind, "Q");
    EXPECT_FALSE(QFile::exists(data("quick---.i00"))) << "a leftover quick set goes first";
    EXPECT_FALSE(QFile::exists(data("quick---.m00")));

    // Files that exist under the quick paths at Exit are removed.
    makeSet("quick---.i00", "quick---.m00");
    w->CmdCancel->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));

    EXPECT_FALSE(QFile::exists(data("quick---.i00")));
    EXPECT_FALSE(QFile::exists(data("quick---.m00")));
}

// Yes to replacing a loose marker file holds at Accept only while the folder is as it was when
// asked: when another program has made a set on the file or put another file there meanwhile,
// nothing is written and the operator is asked again.
TEST_F(SetEntryWindowTest, YesToALooseMarkerFileHoldsOnlyWhileItIsStillThatFile)
{
    // Ten records of 'x' for the file Yes was given for, and four of 'o' for a different file put
    // in its place.
    const QByteArray old(10 * 124, 'x'), other(4 * 124, 'o');
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile::remove(data(name));
        QFile file(data(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    const struct {
        const char *name;
        std::function<void()> meanwhile;
        bool asks294; // else the question about an existing set
    } cases[] = {
        {"an import of S takes the file", [&] { makeSet("S.I00", {}, 2); }, false},
        {"another S.m00 stands there", [&] { write("S.m00", other); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : QDir(f.path("data")).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(data(name));
        received.clear();
        // Yes is given when the name is left; after that, meanwhile changes the folder before
        // Accept is pressed.
        write("S.m00", old);
        open(ShowSetEntryNew(st));
        w->txtsetNme->setText("S");
        w->txtLines->setText("2");
        ui.boxes.clear();
        ui.answer(common::vbYes);
        leaveName();
        ASSERT_EQ(ui.boxes.size(), 1u);

        c.meanwhile();
        // The bytes of each file are recorded before Accept, to prove afterwards that Accept
        // changed none of them.
        QMap<QString, QByteArray> before;
        for (const QString &name : QDir(f.path("data")).entryList(QDir::Files))
            before[name] = fileBytes(data(name));
        ui.boxes.clear();
        // A replaced file raises the overwrite question again, answered No here; a set made on the
        // file opens the set-exists question instead.
        if (c.asks294)
            ui.answer(common::vbNo);
        w->cmdAccept->click();
        if (c.asks294) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text, "File already exists in destination directory, Overwrite? S.m00");
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return askDialog() && askDialog()->isVisible(); }));
        }
        EXPECT_TRUE(received.empty());
        QMap<QString, QByteArray> after;
        for (const QString &name : QDir(f.path("data")).entryList(QDir::Files))
            after[name] = fileBytes(data(name));
        EXPECT_EQ(after, before) << "nothing written";
        w->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    }
}

// A new version of an existing set asks before it takes a marker file standing without its index.
TEST_F(SetEntryWindowTest, AddingTheNextVersionAsksBeforeTakingALooseMarkerFile)
{
    // S.i00 exists with one marker, and S.m01, the file the next version would use, stands without
    // an index, holding 20 records of 'y'.
    makeSet("S.i00", "S.m00", 1);
    const QByteArray old(20 * 124, 'y');
    QFile loose(data("S.m01"));
    ASSERT_TRUE(loose.open(QIODevice::WriteOnly));
    loose.write(old);
    loose.close();
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("S");
    w->txtLines->setText("2");
    leaveName();
    // Each pass answers the set-exists question with next version; the No pass leaves the question
    // reopened by Accept, which the Yes pass then answers.
    for (const int said : {common::vbNo, common::vbYes}) {
        SCOPED_TRACE(said == common::vbYes ? "Yes" : "No");
        ui.boxes.clear();
        ui.answer(said);
        answer(2);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "File already exists in destination directory, Overwrite? S.m01");
        w->cmdAccept->click();
        if (said == common::vbNo) {
            EXPECT_FALSE(QFile::exists(data("S.i01")));
            EXPECT_EQ(fileBytes(data("S.m01")), old);
            EXPECT_TRUE(received.empty());
            // Accept with the paths unanswered asks about the existing set again.
            ASSERT_TRUE(QTest::qWaitFor([&] { return askDialog() && askDialog()->isActiveWindow(); }));
        }
    }
    // Yes empties S.m01 to 0 bytes and writes S.i01 as the 190-byte header.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }));
    EXPECT_EQ(st.IdxPath, data("S.i01"));
    EXPECT_EQ(st.MrkPath, data("S.m01"));
    EXPECT_EQ(QFileInfo(data("S.i01")).size(), 190);
    EXPECT_EQ(QFileInfo(data("S.m01")).size(), 0) << "none of the old lines stay";
    sets::closeSetFiles(st);
}

// Another program in the same folder has its quick set open: neither starting a quick set here,
// nor its refusal, nor Exit takes those files.
TEST_F(SetEntryWindowTest, AQuickSetAnotherProgramHoldsStaysItsOwnAndOursStartsAfresh)
{
    makeSet("quick---.i00", "quick---.m00", 3);
    const auto sizes = [&] {
        return QList<qint64>{QFileInfo(data("quick---.i00")).size(), QFileInfo(data("quick---.m00")).size()};
    };
    const QList<qint64> before = sizes();
    ASSERT_TRUE(QFileInfo::exists(data("quick---.m00")));
    // A lock taken on the quick index through tryLockSet counts as another program holding the
    // quick set.
    common::FileLock other;
    ASSERT_TRUE(sets::tryLockSet(other, data("quick---.i00")));

    // While the lock is held, opening a quick set leaves those files at their sizes and Accept is
    // refused with a box saying the set is in use, after which the window closes.
    open(ShowSetEntryQuick(st));
    EXPECT_EQ(sizes(), before);
    w->txtLines->setText("2");
    ui.answer();
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.boxes.empty(); }));
    EXPECT_TRUE(ui.boxes.back().text.contains("in use by another program")) << ui.boxes.back().text.toStdString();
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));

    // Exit while the other program holds the lock removes nothing either.
    open(ShowSetEntryQuick(st));
    w->CmdCancel->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));
    EXPECT_EQ(sizes(), before);

    // The other program goes, and its lock with it, between our start and our Accept: what it
    // left is not ours, and the quick set starts empty.
    open(ShowSetEntryQuick(st));
    EXPECT_EQ(sizes(), before);
    // The lock is released after the window opened but before Accept, so Accept starts the quick
    // set empty: 190 bytes of header and an empty marker file.
    other.release();
    w->txtLines->setText("2");
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }));
    EXPECT_EQ(sizes(), (QList<qint64>{190, 0}));
    sets::closeSetFiles(st);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w; }));

    // Held by this program's own label entry, the quick set starts afresh as ever.
    st.IdxPath = data("quick---.i00");
    st.MrkPath = data("quick---.m00");
    sets::openSetFiles(st);
    open(ShowSetEntryQuick(st));
    EXPECT_FALSE(QFile::exists(data("quick---.i00")));
    EXPECT_FALSE(QFile::exists(data("quick---.m00")));
}

TEST_F(SetEntryWindowTest, QuickSetAcceptHidesSaveAndExitOfAStandardSetDeletesNothing)
{
    open(ShowSetEntryQuick(st));
    w->txtLines->setText("2");
    w->cmdAccept->click();
    ASSERT_EQ(received.size(), 1u);
    // A quick set reaches label entry with kind "Q" and with Save hidden.
    EXPECT_EQ(received[0].handOver.Kind, "Q");
    EXPECT_TRUE(received[0].handOver.HideSave);
    EXPECT_TRUE(QFile::exists(data("quick---.i00")));

    makeSet("KEEP.i00", "KEEP.m00");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("KEEP");
    leaveName();
    // KEEP is shown as an existing set, then Escape exits; Exit of a standard set deletes neither
    // of its files.
    answer(1);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; }));

    EXPECT_TRUE(QFile::exists(data("KEEP.i00")));
    EXPECT_TRUE(QFile::exists(data("KEEP.m00")));
}

TEST_F(SetEntryWindowTest, PressingExitAndReleasingElsewhereChangesNothing)
{
    makeSet("PANEL.i00", "PANEL.m00");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("PANEL");
    QTest::mousePress(w->CmdCancel, Qt::LeftButton);
    EXPECT_EQ(w->form().ExistingSet, -1) << "the leave checks hold back while Exit is pressed";
    // Released at (-20, -20), outside the button, so the press gives no click and Exit does not
    // run.
    QTest::mouseRelease(w->CmdCancel, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(w->form().ExistingSet, 0);
    ASSERT_TRUE(w);
    // The window is still open and leaving the name still asks about PANEL.
    leaveName();
    EXPECT_TRUE(askDialog()) << "the name is still checked";
}

TEST_F(SetEntryWindowTest, EscapeOnAnOpenListClosesTheListAndTheNextEscapeExits)
{
    open(ShowSetEntryNew(st));
    QTest::keyClicks(w->txtsetNme, "PANEL");
    // The helper checks that Escape on the open product list closes only the list; the typed name
    // survives.
    ASSERT_TRUE(testing_support::escapeClosesTheListOnly(w->comProd));
    EXPECT_EQ(w->txtsetNme->text(), "PANEL");

    QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w; })) << "the next Escape is Exit";
    EXPECT_TRUE(QDir(f.path("data")).isEmpty());
}

// ---- field behaviour ----

namespace {

class SetEntryFieldsTest : public SetEntryWindowTest {
protected:
    // The settings row (key 1) with these columns; other columns stay empty.
    void writeSettings(const QList<QPair<QString, QVariant>> &columns) { f.writeSettings(columns); }
    // Writes one column of product code's row, for instance LabHt of 68 or Active of 5.
    void setProduct(int code, const QString &column, const QVariant &value)
    {
        f.writeProduct(static_cast<qint16>(code), {{column, value}});
    }
    // A set of one line per marker side with these lines, one marker each.
    void makeSetOf(const QString &name, qint16 prod, float point, qint16 lines, const QStringList &markerLines)
    {
        // SetJust "2" and Arial, with the product, point and line count given; marker k starts at
        // line k × lines + 1, and its index record is k + 6 since records 1 to 5 hold the header.
        common::SetHeader h;
        h.SetProd = prod;
        h.SetPoint = point;
        h.SetJust = "2";
        h.SetLines = lines;
        h.SetFont = "Arial";
        h.SetStamp = common::kCurrentSetStamp;
        writeSetHeader(data(name + ".i00"), h);
        common::RecordFile idx(data(name + ".i00"), common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        common::RecordFile mrk(data(name + ".m00"), common::kMarkerLineLength, common::RecordFile::Mode::ReadWrite);
        for (int k = 0; k < markerLines.size(); ++k) {
            common::MarkerIndexRecord m;
            m.MrkFirst = k * lines + 1;
            m.MrkCopies = 1;
            idx.write(k + 6, m.encode());
            for (int j = 0; j < lines; ++j)
                mrk.write(m.MrkFirst + j, common::MarkerLineRecord{j == 0 ? markerLines[k] : QString()}.encode());
        }
    }
    void closeWindow()
    {
        if (w)
            w->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    }
    // The operator leaves one field for another.
    void move(QWidget *from, QWidget *to)
    {
        from->setFocus(Qt::OtherFocusReason);
        to->setFocus(Qt::TabFocusReason);
    }
    // The operator picks a row of a list.
    void choose(QComboBox *list, const QString &row)
    {
        // setCurrentIndex alone does not emit activated, which only user interaction emits in Qt,
        // so the signal is emitted by hand as a click on the row would.
        list->setFocus(Qt::MouseFocusReason);
        const int i = list->findText(row);
        ASSERT_GE(i, 0) << row.toStdString();
        list->setCurrentIndex(i);
        emit list->activated(i);
    }
    QStringList rows(QComboBox *list) const
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }
};

} // namespace

// Without a settings row: Arial, the third justification, the feature frame hidden, product 68 and
// point 10.
TEST_F(SetEntryFieldsTest, WithoutASettingsRowTheBuiltInValuesStand)
{
    open(ShowSetEntryNew(st));
    EXPECT_EQ(w->txtFont->text(), "Arial");
    EXPECT_EQ(w->ComFont->currentText(), "Arial");
    EXPECT_TRUE(w->ComFont->findText("Courier 10cpi") >= 0);
    EXPECT_TRUE(w->OptJust[2]->isChecked());
    EXPECT_FALSE(w->FrameFeature->isVisible());
    EXPECT_EQ(w->comProd->currentText(), "WMK-T1507-1 - 1.50 x 0.75 in Thermal 1-Up = 68");
    const QStringList list = rows(w->comProd);
    // Rows are ordered by part number here, and the inactive WMK-D1513-2 is left out of the list.
    EXPECT_EQ(list.first(), "WMK-D1003-1 - 1.00 x 0.375 in DM 1-Up = 10") << "ordered by part number";
    EXPECT_EQ(list.filter("WMK-D1513-2").size(), 0) << "inactive products are not offered";
    EXPECT_EQ(w->comStyle->currentText(), "10 - 10 Point");
}

TEST_F(SetEntryFieldsTest, SettingsChooseTheOrderTheDescriptionsAndTheFeatures)
{
    struct Case {
        int sort, metric, dbl, land;
        const char *firstRow;
        bool frame, dblShown, landShown;
    };
    // Sort 1 orders by product code, putting code 5 first; metric 1 shows centimetres (1.00 x
    // 0.375 in becomes 2.54 x 0.95) and metric 2 or 7 shows millimetres rounded (25 x 10).
    const Case cases[] = {
        {1, 0, 0, 0, "WMK-T1005-1 - 1.00 x 0.50 in Thermal 1-Up = 5", false, false, false},
        {0, 1, 1, 0, "WMK-D1003-1 - 2.54 x 0.95 cm DM 1-Up = 10", true, true, false},
        {2, 2, 0, 1, "WMK-D1003-1 - 25 x 10 mm DM 1-Up = 10", true, false, true},
        {2, 7, 1, 1, "WMK-D1003-1 - 25 x 10 mm DM 1-Up = 10", true, true, true},
    };
    for (const Case &c : cases) {
        writeSettings({{"DProd", 14}, {"DPoint", 12}, {"Dfont", "Arial"}, {"DJust", 0}, {"DftSort", c.sort},
                       {"DftMetric", c.metric}, {"DDblSd", c.dbl}, {"DLands", c.land}});
        open(ShowSetEntryNew(st));
        const QString what = QString("sort %1 metric %2").arg(c.sort).arg(c.metric);
        EXPECT_EQ(rows(w->comProd).first(), c.firstRow) << what.toStdString();
        // The feature frame shows when double-sided or landscape is switched on, and each box
        // shows only for its own setting.
        EXPECT_EQ(w->FrameFeature->isVisible(), c.frame) << what.toStdString();
        EXPECT_EQ(w->chkDbls->isVisible(), c.dblShown) << what.toStdString();
        EXPECT_EQ(w->chkLand->isVisible(), c.landShown) << what.toStdString();
        EXPECT_TRUE(w->OptJust[0]->isChecked());
        // An inactive starting product is shown, but not offered.
        EXPECT_TRUE(w->comProd->currentText().startsWith("WMK-D1513-2 - ")) << what.toStdString();
        EXPECT_EQ(rows(w->comProd).filter("WMK-D1513-2").size(), 0);
        EXPECT_EQ(w->txtStyle->text(), "12");
        closeWindow();
    }
}

// With sorting by code the inactive product 5 would come ahead of every offered row; the list
// shows its text with no row selected, index -1.
TEST_F(SetEntryFieldsTest, AnInactiveStartingProductAheadOfEveryOfferedRowIsTheOneShown)
{
    // Sorted by code, product 5 comes first: the first row offered must not take its place.
    setProduct(5, "Active", false);
    writeSettings({{"DProd", 5}, {"DPoint", 12}, {"Dfont", "Arial"}, {"DftSort", 1}});
    open(ShowSetEntryNew(st));
    EXPECT_EQ(w->txtProd->text(), "5");
    EXPECT_EQ(w->comProd->currentText(), "WMK-T1005-1 - 1.00 x 0.50 in Thermal 1-Up = 5");
    EXPECT_EQ(w->comProd->currentIndex(), -1);
    EXPECT_EQ(rows(w->comProd).filter("WMK-T1005-1").size(), 0);
}

TEST_F(SetEntryFieldsTest, EmptyCodesInTheSettingsRowOpenWithThoseFieldsEmptyNeverZero)
{
    struct Case {
        QVariant prod, point, font;
        const char *prodText, *pointText;
    };
    // An empty product, point or font in the settings row leaves its field empty instead of
    // filling in 0.
    const Case cases[] = {
        {QVariant(), 12, "Arial", "", "12"},
        {14, QVariant(), "Arial", "14", ""},
        {QVariant(), QVariant(), QVariant(), "", ""},
    };
    for (const Case &c : cases) {
        writeSettings({{"DProd", c.prod}, {"DPoint", c.point}, {"Dfont", c.font}, {"DJust", 0}});
        open(ShowSetEntryNew(st));
        const std::string what = std::string("product '") + c.prodText + "' point '" + c.pointText + "'";
        EXPECT_TRUE(ui.boxes.empty()) << what << ": nothing is refused before the operator types";
        ASSERT_TRUE(w) << what;
        EXPECT_EQ(w->txtProd->text(), c.prodText) << what;
        EXPECT_EQ(w->txtStyle->text(), c.pointText) << what;
        // The lists show no row in place of an empty code.
        EXPECT_EQ(w->comProd->currentText().isEmpty(), QString(c.prodText).isEmpty()) << what;
        EXPECT_EQ(w->comStyle->currentText().isEmpty(), QString(c.pointText).isEmpty()) << what;

        // Leaving the empty product field refuses it and leaves it empty for another try.
        if (QString(c.prodText).isEmpty()) {
            w->txtProd->setFocus(Qt::TabFocusReason);
            ui.answer();
            move(w->txtProd, w->comProd);
            EXPECT_EQ(ui.boxes.back().text, "Product code not found") << what;
            EXPECT_EQ(w->txtProd->text(), "") << what;
        }
        ui.boxes.clear();
        closeWindow();
    }
}

TEST_F(SetEntryFieldsTest, TypedProductCodes)
{
    open(ShowSetEntryNew(st));
    w->txtProd->setFocus(Qt::TabFocusReason);
    w->txtProd->clear();
    // Non-digits are dropped as they are typed, and the box takes at most four digits.
    QTest::keyClicks(w->txtProd, "6x8");
    EXPECT_EQ(w->txtProd->text(), "68");
    w->txtProd->clear();
    QTest::keyClicks(w->txtProd, "12345");
    EXPECT_EQ(w->txtProd->text(), "1234") << "four digits at most";

    // An accepted code shows its row and fits a blank lines field to the label.
    w->txtLines->clear();
    w->txtProd->setText("11");
    move(w->txtProd, w->comProd);
    EXPECT_EQ(w->comProd->currentText(), "WMK-D2008-1 - 2.00 x 0.875 in DM 1-Up = 11");
    // 1250 twips of label height / 240 twips per line = 5.2, so 5 lines.
    EXPECT_EQ(w->txtLines->text(), "5") << "1250 twips of 240-twip lines";
    // 2870 twips / 120 twips per character at 12 an inch = 23.9, shown as 23.
    EXPECT_EQ(w->lblNochr->text(), " Aprx.  23 Chrs. ") << "2870 twips at 12 characters an inch";

    // Inactive or unknown: message 89, and the code of the load comes back, not the last one.
    for (const char *code : {"14", "999"}) {
        w->txtProd->setFocus(Qt::TabFocusReason);
        w->txtProd->setText(code);
        ui.answer();
        move(w->txtProd, w->comProd);
        EXPECT_EQ(ui.boxes.back().text, "Product code not found") << code;
        EXPECT_EQ(w->txtProd->text(), "68") << code;
        EXPECT_EQ(w->focusWidget(), w->txtProd) << code;
    }
    EXPECT_EQ(ui.boxes.size(), 2u);

    // A sideways-only product ticks the Landscape box, hidden as it is.
    w->txtProd->setText("60");
    move(w->txtProd, w->comProd);
    EXPECT_TRUE(w->chkLand->isChecked());
}

TEST_F(SetEntryFieldsTest, ProductRowsGiveTheirCodesForNewAndExistingSets)
{
    makeSetOf("PANEL", 68, 10, 1, {});
    for (bool existing : {false, true}) {
        open(existing ? ShowSetEntryOpen(st, f.path("data"), "PANEL.i00") : ShowSetEntryNew(st));
        for (const char *code : {"5", "123", "68"}) {
            // The anchored " = code$" pattern matches one row only, so "5" cannot also match a row
            // ending in "= 15".
            const QStringList match = rows(w->comProd).filter(QRegularExpression(QString(" = %1$").arg(code)));
            ASSERT_EQ(match.size(), 1);
            choose(w->comProd, match.first());
            EXPECT_EQ(w->txtProd->text(), code) << (existing ? "existing " : "new ") << code;
        }
        EXPECT_TRUE(ui.boxes.empty());
        closeWindow();
    }
}

TEST_F(SetEntryFieldsTest, ExistingSetKeepsItsProductWhenTheLinesNoLongerFit)
{
    // Ten lines of 4 points fit product 30 (1430 twips long), not product 68 (1070: 7 lines).
    makeSetOf("TALL", 30, 4, 10, {"A"});
    open(ShowSetEntryOpen(st, f.path("data"), "TALL.i00"));
    const QString row30 = w->comProd->currentText();

    w->txtProd->setFocus(Qt::MouseFocusReason);
    w->txtProd->setText("68");
    ui.answer();
    move(w->txtProd, w->comProd);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Number of lines will not fit with this product and point size");
    EXPECT_EQ(w->txtProd->text(), "30");
    EXPECT_EQ(w->comProd->currentText(), row30);
    EXPECT_EQ(w->focusWidget(), w->txtProd);

    // From the list: the code goes back without a message.
    choose(w->comProd, rows(w->comProd).filter(QRegularExpression(" = 68$")).first());
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(w->txtProd->text(), "30");
    EXPECT_EQ(w->focusWidget(), w->txtProd);

    // Accept then writes the set's own product.
    w->cmdAccept->click();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(readSetHeader(data("TALL.i00")).SetProd, 30);
}

TEST_F(SetEntryFieldsTest, TypedPointCodes)
{
    open(ShowSetEntryNew(st));
    struct Case {
        const char *typed;
        const char *message; // "" for none
        const char *after;
        bool focusKept;
    };
    // 650 hits the reserved-size rule and keeps the focus; 600 and 800 pass that rule but are not
    // in the style table, so the box goes back to 10 and the focus moves on; 12 is taken.
    const Case cases[] = {
        {"650", "600 and 700 point sizes are for INTERNAL fonts only.", "10", true},
        {"600", "Style not found", "10", false}, // past the reserved rule, not in the table
        {"800", "Style not found", "10", false},
        {"12", "", "12", false},
    };
    for (const Case &c : cases) {
        w->txtStyle->setFocus(Qt::TabFocusReason);
        w->txtStyle->setText(c.typed);
        const size_t before = ui.boxes.size();
        if (*c.message)
            ui.answer();
        move(w->txtStyle, w->comStyle);
        ASSERT_EQ(ui.boxes.size(), before + (*c.message ? 1 : 0)) << c.typed;
        if (*c.message) {
            EXPECT_EQ(ui.boxes.back().text, c.message) << c.typed;
        }
        EXPECT_EQ(w->txtStyle->text(), c.after) << c.typed;
        EXPECT_EQ(w->focusWidget() == w->txtStyle, c.focusKept) << c.typed;
    }
    EXPECT_EQ(w->comStyle->currentText(), "12 - 12 Point");
    // At 10 characters an inch a character is 144 twips, and 2150 / 144 = 14.9, shown as 14.
    EXPECT_EQ(w->lblNochr->text(), " Aprx.  14 Chrs. ") << "2150 twips at 10 characters an inch";

    // A line taller than the label: message 96, and the code stays.
    w->txtStyle->setText("24");
    w->txtProd->setText("32");
    move(w->txtProd, w->comProd);
    ui.answer();
    move(w->txtStyle, w->comStyle);
    EXPECT_EQ(ui.boxes.back().text, "Point size too large for Product code");
    EXPECT_EQ(w->txtStyle->text(), "24");
    EXPECT_EQ(w->focusWidget(), w->txtStyle);
}

TEST_F(SetEntryFieldsTest, CpiFontsSetTheirOwnPointCode)
{
    open(ShowSetEntryNew(st));
    choose(w->ComFont, "Courier 10cpi");
    EXPECT_EQ(w->txtFont->text(), "Courier 10cpi");
    // The expected codes 612, 610 and 607.0588 each equal 600 plus 120 divided by the pitch (10,
    // 12, 17); choosing the font also moves the focus to the lines box.
    EXPECT_EQ(w->txtStyle->text(), "612");
    EXPECT_EQ(w->comStyle->currentText(), "612 - 10 CPI");
    EXPECT_EQ(w->focusWidget(), w->txtLines);

    // Point 10 chosen for it: message 97, the point text back, the focus to the font field,
    // whose arrival puts the list's text back too.
    ui.answer();
    // A cpi font fixes its own point code, so choosing 10 Point from the list is refused and its
    // code put back.
    choose(w->comStyle, "10 - 10 Point");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The font chosen determines the point size");
    EXPECT_EQ(w->txtStyle->text(), "612");
    EXPECT_EQ(w->focusWidget(), w->txtFont);
    EXPECT_EQ(w->comStyle->currentText(), "612 - 10 CPI");

    // Typed: 12 cpi gives 610; seventeen gives a code longer than the box takes by typing.
    for (auto [font, code] : {std::pair{"Courier 12cpi", "610"}, std::pair{"Courier 17cpi", "607.0588"}}) {
        w->txtFont->setFocus(Qt::TabFocusReason);
        w->txtFont->setText(font);
        move(w->txtFont, w->ComFont);
        EXPECT_EQ(w->txtStyle->text(), code) << font;
        EXPECT_EQ(w->ComFont->currentText(), font);
    }
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(SetEntryFieldsTest, AFontThePrinterLacksIsRefused)
{
    open(ShowSetEntryNew(st));
    w->txtFont->setFocus(Qt::TabFocusReason);
    w->txtFont->setText("Nosuch Font");
    ui.answer();
    // A font unknown to the printer is refused and the focus goes to the font list, while the box
    // keeps the typed text.
    move(w->txtFont, w->txtStyle);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The font does not exist for selected printer");
    EXPECT_EQ(w->focusWidget(), w->ComFont);
    EXPECT_EQ(w->txtFont->text(), "Nosuch Font");

    // The list holds on to the focus until its text names a printer font.
    w->ComFont->setEditText("Nosuch");
    ui.answer();
    move(w->ComFont, w->txtStyle);
    EXPECT_EQ(ui.boxes.back().text, "The font does not exist for selected printer");
    EXPECT_EQ(w->focusWidget(), w->ComFont);
    // Surrounding blanks are trimmed, and "Courier 10cpi" is accepted, releasing the focus.
    w->ComFont->setEditText("  Courier 10cpi ");
    move(w->ComFont, w->txtStyle);
    EXPECT_EQ(w->ComFont->currentText(), "Courier 10cpi");
    EXPECT_EQ(w->focusWidget(), w->txtStyle);
}

TEST_F(SetEntryFieldsTest, OpeningAnEmptyFontListRefusesNothingLeavingItDoes)
{
    // Without a default font the font list opens with no text.
    writeSettings({{"DProd", 68}, {"DPoint", QVariant()}, {"Dfont", QVariant()}});
    open(ShowSetEntryNew(st));
    ASSERT_TRUE(w->ComFont->currentText().isEmpty());
    // Opening the empty list with its arrow and closing it with Escape raises no box.
    ASSERT_TRUE(testing_support::openListByItsArrow(w->ComFont));
    EXPECT_TRUE(ui.boxes.empty()) << "the click that opens the list leaves nothing";
    ASSERT_TRUE(testing_support::pressOnOpenPopup(Qt::Key_Escape));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(w->focusWidget(), w->ComFont);

    // Leaving the list with no font in it is still refused, once the operator is back in the
    // window (offscreen, a closed list keeps the activation until another window takes it).
    {
        // A second window takes the activation and is destroyed at the end of the block, so the
        // set-entry window can be activated again before the font list is left.
        QWidget other;
        other.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->isActiveWindow(); }));
    ui.answer();
    move(w->ComFont, w->txtStyle);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The font does not exist for selected printer");
    EXPECT_EQ(w->focusWidget(), w->ComFont);
}

TEST_F(SetEntryFieldsTest, LinesAreHeldToTheLabelAndSidewaysChangesTheLabel)
{
    // A LabHt of 5000 makes room for many more lines; the window allows at most 17 here, as
    // MaxLines shows.
    setProduct(68, "LabHt", 5000); // 20 lines of 10 points, shown as 17
    open(ShowSetEntryNew(st));
    struct Case {
        const char *typed;
        bool refused;
        const char *after;
    };
    // 16 and 17 are taken, 18 is refused and set back to 17, and 2.5 stays as typed; the focus
    // moves on whether the value is refused or not.
    const Case cases[] = {{"16", false, "16"}, {"17", false, "17"}, {"18", true, "17"}, {"2.5", false, "2.5"}};
    for (const Case &c : cases) {
        w->txtLines->setFocus(Qt::TabFocusReason);
        w->txtLines->setText(c.typed);
        if (c.refused)
            ui.answer();
        move(w->txtLines, w->txtCon[0]);
        if (c.refused) {
            EXPECT_EQ(ui.boxes.back().text, "Too many lines for the Product and Point Size selected");
        }
        EXPECT_EQ(w->txtLines->text(), c.after) << c.typed;
        EXPECT_EQ(w->focusWidget(), w->txtCon[0]) << "the focus is not held";
    }
    // Checking lines changes only the form's MaxLines; the shared state's LabLines stays at 0.
    EXPECT_EQ(st.LabLines, 0) << "label entry's line count is not the screen's";
    EXPECT_EQ(w->form().MaxLines, 17);
    EXPECT_EQ(ui.boxes.size(), 1u);

    // Sideways on this long, narrow label: more characters, fewer lines, cut without a word.
    w->txtLines->setText("17");
    EXPECT_EQ(w->lblNochr->text(), " Aprx.  17 Chrs. ");
    // Landscape turns this long, narrow label: characters rise from 17 to 41, and lines are cut to
    // 8 without a box.
    w->chkLand->setChecked(true);
    EXPECT_EQ(w->lblNochr->text(), " Aprx.  41 Chrs. ");
    EXPECT_EQ(w->txtLines->text(), "8");
    EXPECT_EQ(ui.boxes.size(), 1u);
}

TEST_F(SetEntryFieldsTest, EntryAndConstantsFocusRules)
{
    open(ShowSetEntryNew(st));
    // Trimmed, "  3 " is one character long, so the selection from 0 covers one character, which
    // is a blank.
    w->txtLines->setText("  3 ");
    move(w->txtStyle, w->txtLines);
    // From the first character, as long as the trimmed text: one blank here.
    EXPECT_EQ(w->txtLines->selectionStart(), 0);
    EXPECT_EQ(w->txtLines->selectedText().toStdString(), " ");

    w->txtCon[2]->setText("X");
    w->txtCon[0]->setText("TB-");
    move(w->txtLines, w->txtCon[0]);
    move(w->txtCon[0], w->txtCon[1]);
    EXPECT_EQ(w->focusWidget(), w->txtCon[1]);
    // With constant 2 blank, leaving it goes to Accept instead of constant 3, even though constant
    // 3 holds "X".
    move(w->txtCon[1], w->txtCon[2]);
    EXPECT_EQ(w->focusWidget(), w->cmdAccept) << "a blank constant ends the constants";
}

TEST_F(SetEntryFieldsTest, CheckChangeMeasuresTheStoredLinesOfAnExistingSet)
{
    // A line that fits product 68 (2150 twips wide) in Arial 10 but not in Arial 14, on the
    // second marker so that every marker must be read.
    const QString line = "TB-1234-5678-90";
    const auto width = [&](double points) {
        return platform::PrinterTextMeasure(st.AppDir, {"Arial", points, false, 0}).widthTwips(line);
    };
    // Premises for the rest: the line fits 2150 twips at 10 points and not at 14.
    ASSERT_LE(width(10), 2150);
    ASSERT_GT(width(14), 2150);
    // The line sits on the second marker, after "A", so a check reading only the first marker
    // would miss it.
    makeSetOf("FIT", 68, 10, 1, {"A", line});
    open(ShowSetEntryOpen(st, f.path("data"), "FIT.i00"));
    const QString literal = "Some lines of text will not fit with the change you wish to make.";

    // Point list: the change is undone when the list is left.
    choose(w->comStyle, "14 - 14 Point");
    EXPECT_EQ(w->txtStyle->text(), "14");
    ui.answer();
    move(w->comStyle, w->txtCon[0]);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, literal);
    EXPECT_EQ(w->txtStyle->text(), "10");
    EXPECT_EQ(w->comStyle->currentText(), "10 - 10 Point");
    EXPECT_EQ(w->focusWidget(), w->txtStyle);

    // Typed: the same, with the focus kept.
    w->txtStyle->setText("14");
    ui.answer();
    move(w->txtStyle, w->comStyle);
    EXPECT_EQ(ui.boxes.back().text, literal);
    EXPECT_EQ(w->txtStyle->text(), "10");
    EXPECT_EQ(w->focusWidget(), w->txtStyle);

    // A font of the same widths, and a smaller point code, are kept.
    choose(w->ComFont, "Liberation Sans");
    EXPECT_EQ(w->txtFont->text(), "Liberation Sans");
    w->txtStyle->setFocus(Qt::TabFocusReason);
    w->txtStyle->setText("8");
    move(w->txtStyle, w->comStyle);
    EXPECT_EQ(w->txtStyle->text(), "8");
    EXPECT_EQ(ui.boxes.size(), 2u);
    // A narrower product refuses the change of product too.
    ASSERT_GT(width(10), 1430);
    w->txtStyle->setText("10");
    w->txtProd->setFocus(Qt::TabFocusReason);
    w->txtProd->setText("5"); // 1430 wide
    ui.answer();
    move(w->txtProd, w->comProd);
    EXPECT_EQ(ui.boxes.back().text, literal);
    EXPECT_EQ(w->txtProd->text(), "68");
}

TEST(PrinterTextMeasureTest, FixedPitchCountsCharactersAndFontsGrowWithTheirSize)
{
    const QString dir = testing_support::shippedProgramDir();
    // At point code 612 with a fourth setting of 10, each character takes 144 twips: 5 × 144 =
    // 720; Courier 12cpi takes 120 each: 5 × 120 = 600.
    EXPECT_EQ(platform::PrinterTextMeasure(dir, {"Arial", 612, false, 10}).widthTwips("ABCDE"), 720);
    EXPECT_EQ(platform::PrinterTextMeasure(dir, {"Courier 12cpi", 10, false, 0}).widthTwips("ABCDE"), 600);
    const int ten = platform::PrinterTextMeasure(dir, {"Arial", 10, false, 0}).widthTwips("abcdefgh");
    const int twenty = platform::PrinterTextMeasure(dir, {"Arial", 20, false, 0}).widthTwips("abcdefgh");
    const int bold = platform::PrinterTextMeasure(dir, {"Arial", 10, true, 0}).widthTwips("abcdefgh");
    // 4.114 em at 200 twips to the em comes to 822.8, rounded to 823.
    EXPECT_EQ(ten, 823) << "Arial's advances for these letters come to 4.114 em, at 200 twips";
    // Doubling the point size doubles the width to within 2 twips of rounding, and bold letters
    // are wider.
    EXPECT_NEAR(twenty, 2 * ten, 2);
    EXPECT_GT(bold, ten);
    EXPECT_EQ(platform::PrinterTextMeasure(dir, {"Arial", 10, false, 0}).widthTwips(""), 0);
}

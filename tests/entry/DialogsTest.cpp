/*
 * Tests the copies and range delete dialogs that label entry opens, along with their rules
 * copiesAtLoad, copiesToWrite and checkDeleteRange. Each fixture test installs a program folder,
 * registers the entry dialogs and opens a LabelEntryStandIn, whose labels receive what the dialogs
 * write. The range delete tests first open a set of six two-line markers, then check the index and
 * marker files on disk, the marker count and where the focus goes. Refusals and failures must
 * leave the set files byte for byte as they were and the dialog open.
 */
#include "common/AppState.h"
#include "common/MessageTable.h"
#include "entry/EntryDialogs.h"
#include "entry/LabelEntryStandIn.h"
#include "entry/frmCopies.h"
#include "entry/frmRngDel.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/FileFaultScope.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace entry;
using namespace testing_support;
using common::vbNo;
using common::vbYes;

namespace {

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.installInto(st);
        registerEntryDialogs(st.windows);
        labEnt = LabelEntryStandIn::open(st);
    }
    void TearDown() override
    {
        // Closes every window a test may have left open, then flushes deferred deletes so the
        // windows are gone before the set files are closed.
        for (const char *name : {"frmCopies", "frmRngDel", "frmLabEnt"})
            if (QWidget *w = st.windows.loaded(name))
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sets::closeSetFiles(st);
    }

    // Opens a set of six two-line markers, as label entry holds it.
    void openSixMarkers()
    {
        // Marker k gets the lines Mk and second k and k copies, so after a delete the copy counts
        // show which markers remain.
        idx = f.path("data/PANEL.i00");
        mrk = sets::markerPathFor(idx);
        QList<FixtureMarker> markers;
        for (int k = 1; k <= 6; ++k)
            markers.append({{QStringLiteral("M%1").arg(k), QStringLiteral("second %1").arg(k)}, k});
        writeFixtureSet(idx, fixtureHeader(2), markers);
        st.IdxPath = idx;
        st.MrkPath = mrk;
        st.LabLines = 2;
        sets::openSetFiles(st);
        // MrkCount is set after opening, to match the six markers written.
        st.MrkCount = 6;
    }

    template <typename T>
    T *openDialog(const char *name)
    {
        auto *w = qobject_cast<T *>(st.windows.show(st, name));
        // Waits until the dialog is active, since the focus checks need it to be the focused
        // window.
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w));
        return w;
    }

    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    LabelEntryStandIn *labEnt = nullptr;
    QString idx, mrk;
};

} // namespace

TEST(CopiesRules, StartingCountAndCountWritten)
{
    // The starting count is the leading number of label entry's caption, or 1 when the caption has
    // none or is empty.
    EXPECT_EQ(copiesAtLoad("3 Copies (1 - 10 by 1 Lev: 1)"), "3");
    EXPECT_EQ(copiesAtLoad("Copies"), "1");
    EXPECT_EQ(copiesAtLoad(""), "1");
    // Empty, all-zero or non-numeric text writes 1; any other text, such as 0005 or 12ab, is
    // written as typed.
    const std::pair<QString, QString> written[] = {
        {"", "1"}, {"000", "1"}, {"abc", "1"}, {"0005", "0005"}, {"12ab", "12ab"}, {"9999", "9999"}};
    for (const auto &[box, out] : written)
        EXPECT_EQ(copiesToWrite(box), out) << box.toStdString();
}

TEST_F(DialogsTest, CopiesDialogWritesTheCountIntoLabelEntry)
{
    labEnt->lblNxtCop->setText("3 Copies (1 - 10 by 1 Lev: 1)");
    labEnt->lblNcopies->setText("3");
    QPointer<frmCopies> w = openDialog<frmCopies>("frmCopies");
    EXPECT_EQ(w->windowTitle(), "Copies Entry");
    EXPECT_EQ(w->txtCopies->text(), "3");
    ASSERT_TRUE(w->txtCopies->hasFocus());
    EXPECT_EQ(w->txtCopies->selectedText(), "3");

    // The first key replaces the box, even a refused one; later keys add digits only.
    QTest::keyClick(w->txtCopies, Qt::Key_X);
    EXPECT_EQ(w->txtCopies->text(), "");
    QTest::keyClicks(w->txtCopies, "0a0b056");
    EXPECT_EQ(w->txtCopies->text(), "0005"); // four characters at most
    // Return accepts. The caption gets the count followed by Copies, and the count label gets the
    // bare count.
    QTest::keyClick(w->txtCopies, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(labEnt->lblNxtCop->text(), "0005 Copies");
    EXPECT_EQ(labEnt->lblNcopies->text(), "0005");

    // A Backspace as first key also empties it; OK then writes 1.
    w = openDialog<frmCopies>("frmCopies");
    // The reopened dialog shows 5, read from the caption 0005 Copies.
    EXPECT_EQ(w->txtCopies->text(), "5");
    QTest::keyClick(w->txtCopies, Qt::Key_Backspace);
    EXPECT_EQ(w->txtCopies->text(), "");
    w->cmdOk->click();
    EXPECT_EQ(labEnt->lblNxtCop->text(), "1 Copies");
    EXPECT_EQ(labEnt->lblNcopies->text(), "1");
}

TEST_F(DialogsTest, CopiesDialogClosesWithoutAChangeOnEscapeOrLeaving)
{
    labEnt->lblNxtCop->setText("Copies");
    QPointer<frmCopies> w = openDialog<frmCopies>("frmCopies");
    EXPECT_EQ(w->txtCopies->text(), "1");
    QTest::keyClicks(w->txtCopies, "42");
    // Escape closes the dialog with 42 unsaved.
    QTest::keyClick(w->txtCopies, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));

    w = openDialog<frmCopies>("frmCopies");
    QTest::keyClicks(w->txtCopies, "42");
    // Activating label entry closes the dialog too, still without writing anything.
    labEnt->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(labEnt));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(labEnt->lblNxtCop->text(), "Copies");
    EXPECT_EQ(labEnt->lblNcopies->text(), "");
}

TEST(RangeRules, DeleteChecksInOrder)
{
    struct Case {
        QString from, to;
        int message;
        RangeRefusal::Box focus;
    };
    // For six markers, the cases show the order of the checks. An empty, blank or zero value is
    // refused with 216, From after To with 214, and a To past 6 with 162. A blank To still puts
    // the focus on From, while a zero To puts it on To.
    const Case cases[] = {
        {"", "3", 216, RangeRefusal::From}, {"2", " ", 216, RangeRefusal::From},
        {"0", "3", 216, RangeRefusal::From}, {"2", "0", 216, RangeRefusal::To},
        {"4", "2", 214, RangeRefusal::From}, {"2", "7", 162, RangeRefusal::To},
        {"8", "9", 162, RangeRefusal::To},
    };
    for (const Case &c : cases) {
        const auto r = checkDeleteRange(c.from, c.to, 6);
        ASSERT_TRUE(r) << c.from.toStdString() << "-" << c.to.toStdString();
        EXPECT_EQ(r->message, c.message) << c.from.toStdString() << "-" << c.to.toStdString();
        EXPECT_EQ(r->focus, c.focus) << c.from.toStdString() << "-" << c.to.toStdString();
    }
    // A single marker and the whole range 1 to 6 both pass.
    EXPECT_FALSE(checkDeleteRange("2", "2", 6));
    EXPECT_FALSE(checkDeleteRange("1", "6", 6));
}

TEST_F(DialogsTest, RangeDeleteOfMarkersTwoToFourOfSix)
{
    openSixMarkers();
    const qint64 mrkSize = QFile(mrk).size();
    QPointer<frmRngDel> w = openDialog<frmRngDel>("frmRngDel");
    EXPECT_EQ(w->windowTitle(), "Range Delete");
    ASSERT_TRUE(w->txtDelFrm->hasFocus());
    // x is not taken, so From holds only 2.
    QTest::keyClicks(w->txtDelFrm, "2x");
    QTest::keyClick(w->txtDelFrm, Qt::Key_Tab);
    QTest::keyClicks(w->txtDelTo, "4");
    EXPECT_EQ(w->txtDelFrm->text(), "2");

    ui.answer(vbYes);
    w->cmdDel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ui.boxes.empty(); }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Delete Labels");
    EXPECT_EQ(ui.boxes[0].buttons, common::MsgButtons::YesNo);
    // The question offers Yes and No, with the second button as default.
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);

    // Markers 1, 5 and 6 remain with their own lines; the deleted lines stay as blank records.
    ASSERT_EQ(markerCountOf(idx), 3);
    const int expected[] = {1, 5, 6};
    // The remaining markers become records 1 to 3 but keep copies 1, 5 and 6 and their own first
    // lines.
    for (int k = 1; k <= 3; ++k) {
        const common::MarkerIndexRecord r = indexRecordAt(idx, k);
        EXPECT_EQ(r.MrkCopies, expected[k - 1]);
        EXPECT_EQ(lineAt(mrk, r.MrkFirst), QStringLiteral("M%1").arg(expected[k - 1]));
    }
    EXPECT_EQ(QFile(mrk).size(), mrkSize);
    // Markers 2 to 4 held records 3 to 8, two lines each, so those six records are now blanks of
    // full line width and the file keeps its size.
    for (int rec = 3; rec <= 8; ++rec) {
        int length = 0;
        EXPECT_EQ(lineAt(mrk, rec, &length), "");
        EXPECT_EQ(length, common::kLineWidth);
    }
    EXPECT_EQ(st.MrkCount, 3);
    // CurMrk becomes 2, the record that now holds old marker 5.
    EXPECT_EQ(st.CurMrk, 2);
    EXPECT_EQ(labEnt->lblReturn->text(), "Global");
    EXPECT_TRUE(QTest::qWaitFor([&] { return labEnt->txtLab0->hasFocus(); })) << "label entry has the focus back";
    EXPECT_TRUE(!w || !w->isVisible());
    EXPECT_TRUE(st.SetIdxFile.isOpen());
    EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files),
              QStringList({"PANEL.i00", "PANEL.m00"})) << "the open set's files only";
}

TEST_F(DialogsTest, RangeDeleteRefusesKeepsTheFocusAndDeletesNothingUnconfirmed)
{
    openSixMarkers();
    const QByteArray idxBefore = fileBytes(idx);
    QPointer<frmRngDel> w = openDialog<frmRngDel>("frmRngDel");

    // Boxes that never had the focus are empty.
    w->txtDelTo->setFocus();
    ui.answer();
    w->cmdDel->click();
    EXPECT_EQ(ui.boxes.back().text, "illegal entry");
    EXPECT_TRUE(w->txtDelFrm->hasFocus());

    // A box that had the focus and was left empty holds 1; To past the end is refused at To.
    EXPECT_EQ(w->txtDelTo->text(), "1");
    QTest::keyClick(w->txtDelFrm, Qt::Key_Tab);
    EXPECT_EQ(w->txtDelFrm->text(), "1");
    EXPECT_EQ(w->txtDelTo->selectedText(), "1");
    // 9 is past the six markers, so the refusal now puts the focus on To.
    QTest::keyClicks(w->txtDelTo, "9");
    EXPECT_EQ(w->txtDelTo->text(), "9");
    ui.answer();
    w->cmdDel->click();
    EXPECT_EQ(ui.boxes.back().text, "Illegal Delete Range");
    EXPECT_TRUE(w->txtDelTo->hasFocus());

    // No to the question: nothing changes and Cancel has the focus.
    w->txtDelTo->setText("6");
    // Answering vbNo moves the focus to cmdCan, keeps the dialog open and leaves the index file
    // unchanged.
    ui.answer(vbNo);
    w->cmdDel->click();
    EXPECT_TRUE(w->cmdCan->hasFocus());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(labEnt->lblReturn->text(), "");
}

TEST_F(DialogsTest, FailedRebuildLeavesTheSetIntact)
{
    openSixMarkers();
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(mrk);
    QPointer<frmRngDel> w = openDialog<frmRngDel>("frmRngDel");
    // Every write outside the marker file fails as a full disk. The rebuild must then leave both
    // files as they were and add no other file to the folder.
    testing_support::FileFaultScope faults([this](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Write && path != mrk)
            throw common::PelkError(common::ErrDiskFull);
    });
    w->txtDelFrm->setText("2");
    w->txtDelTo->setText("4");
    // Two boxes are expected: the delete question, answered vbYes, and then the error.
    ui.answer(vbYes).answer();
    w->cmdDel->click();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(ui.boxes[1].text.startsWith("Error 61"));
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(mrk), mrkBefore);
    EXPECT_EQ(QDir(f.path("data")).entryList(QDir::Files),
              QStringList({"PANEL.i00", "PANEL.m00"})) << "the open set's files only";
    // The marker count, the open index file, the dialog and label entry's return label all stay as
    // they were before the attempt.
    EXPECT_EQ(st.MrkCount, 6);
    EXPECT_TRUE(st.SetIdxFile.isOpen());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(labEnt->lblReturn->text(), "");
}

TEST_F(DialogsTest, DeletingEveryMarkerLeavesTheHeaderAlone)
{
    openSixMarkers();
    const QByteArray header = fileBytes(idx).left(common::kSetHeaderLength);
    // deleteMarkerRange is called directly for 1 to 6, with no dialog. The index file shrinks to
    // its header, and CurMrk becomes -1 because no marker is left.
    ASSERT_TRUE(deleteMarkerRange(st, 1, 6));
    EXPECT_EQ(fileBytes(idx), header);
    EXPECT_EQ(st.MrkCount, 0);
    EXPECT_EQ(st.CurMrk, -1);
}

TEST_F(DialogsTest, GuardedCommandsRefuseABottomLevelUserOutsideTheQuickSet)
{
    struct Case {
        quint8 level;
        qint16 notQuickSet;
        bool opens;
    };
    // Only level 3 with notQuickSet -1 is refused; level 3 with notQuickSet 0 and levels 1 and 2
    // open both dialogs.
    const Case cases[] = {{3, -1, false}, {3, 0, true}, {2, -1, true}, {1, -1, true}};
    for (const Case &c : cases) {
        st.AccessLevel = c.level;
        for (const char *name : {"frmCopies", "frmRngDel"}) {
            if (!c.opens)
                ui.answer();
            const int beeps = ui.beeps;
            QString(name) == "frmCopies" ? openCopies(st, c.notQuickSet) : openRangeDelete(st, c.notQuickSet);
            QWidget *w = st.windows.loaded(name);
            const bool shown = w && w->isVisible();
            EXPECT_EQ(shown, c.opens) << name << " level " << int(c.level);
            // A refusal beeps once and raises the access box; an opened dialog does neither.
            EXPECT_EQ(ui.beeps - beeps, c.opens ? 0 : 1) << name;
            if (!c.opens) {
                EXPECT_EQ(ui.boxes.back().text, "Improper level of access - please consult system administrator");
            }
            // Closes the opened dialog so the next case starts with it closed.
            if (shown)
                w->close();
        }
    }
}

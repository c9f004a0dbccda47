#include "common/AppState.h"
#include "common/MessageTable.h"
#include "entry/LabelEntryStandIn.h"
#include "sets/MarkerSetFixture.h"
#include "sets/MarkerStore.h"
#include "sets/SetFiles.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "tools/ToolWindows.h"
#include "tools/frmSer.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace tools;
using namespace testing_support;

namespace {

// A box that takes the activation from the dialog while it is up, as a real one does.
class ActivatingUi : public ScriptedUi {
public:
    using ScriptedUi::messageBox;
    // With takeActivation set, each box moves activation to that window while it is answered, then
    // hands it back to whichever window was active before. This lets a test show whether the
    // dialog treats its own box as a loss of activation.
    int messageBox(const common::MessageBoxSpec &request) override
    {
        if (!takeActivation)
            return ScriptedUi::messageBox(request);
        QWidget *back = QApplication::activeWindow();
        ModalScope modal(*this);
        takeActivation->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(takeActivation));
        // The box has taken the activation before it is answered.
        (void)QTest::qWaitForWindowActive(takeActivation);
        const int answer = ScriptedUi::messageBox(request);
        back->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(back));
        return answer;
    }
    QWidget *takeActivation = nullptr;
};

class SerialisationDialogTest : public ::testing::Test {
protected:
    // Only MrkCopies is set after clearing MrkIdx, so every summary starts "1 Copies" unless a
    // test changes it.
    void SetUp() override
    {
        f.installInto(st);
        st.MrkIdx = {};
        st.MrkIdx.MrkCopies = 1;
        registerToolWindows(st.windows);
        labEnt = LabelEntryStandIn::open(st);
    }
    void TearDown() override
    {
        for (const char *name : {"frmSer", "frmLabEnt"})
            if (QWidget *w = st.windows.loaded(name))
                w->close();
        // Posted deferred deletes are delivered so the closed windows are destroyed before the set
        // files are closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        sets::closeSetFiles(st);
    }

    // noSer is the number of rows shown and types gives each row's serial type. recProc is the
    // mode; the tests pass 1 for alter mode.
    frmSer *open(qint16 noSer, std::array<qint16, 3> types, int recProc)
    {
        frmSer *w = SetSer(st, noSer, types, recProc);
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w));
        return w;
    }
    // Types a row box by box, leaving each with Tab as the operator does.
    static void typeRow(frmSer *w, int i, const QStringList &texts)
    {
        QLineEdit *boxes[] = {w->txtFrom[i], w->txtTo[i], w->txtInc[i], w->txtLev[i]};
        for (int k = 0; k < 4; ++k) {
            boxes[k]->setFocus();
            boxes[k]->clear();
            QTest::keyClicks(boxes[k], texts[k]);
            // Tab after each box applies that box's leaving rule, such as an empty increment
            // becoming 1.
            QTest::keyClick(boxes[k], Qt::Key_Tab);
        }
    }
    // The twelve group fields are flattened in Ser1, Ser2, Ser3 order, so one list comparison
    // checks every group.
    static QList<qint16> groups(const common::MarkerIndexRecord &r)
    {
        return {r.Ser1Frm, r.Ser1To, r.Ser1Inc, r.Ser1Lev, r.Ser2Frm, r.Ser2To,
                r.Ser2Inc, r.Ser2Lev, r.Ser3Frm, r.Ser3To, r.Ser3Inc, r.Ser3Lev};
    }

    TestProgramFolder f;
    ActivatingUi ui;
    common::AppState st{ui};
    LabelEntryStandIn *labEnt = nullptr;
};

} // namespace

TEST_F(SerialisationDialogTest, AcceptWritesTheGroupsAndTheSummaryThenStores)
{
    // Groups of an earlier, three-field version of the marker go.
    st.MrkIdx.Ser2Lev = 2;
    st.MrkIdx.Ser3Frm = 5;
    QPointer<frmSer> w = open(1, {1, 0, 0}, 0);
    EXPECT_EQ(w->windowTitle(), "Serialization");
    EXPECT_TRUE(w->txtFrom[0]->isVisible());
    EXPECT_FALSE(w->txtFrom[1]->isVisible());
    EXPECT_EQ(w->lblSer[0]->text(), "Serialization #1:");
    ASSERT_TRUE(w->txtFrom[0]->hasFocus());

    QTest::keyClicks(w->txtFrom[0], "0a07");
    // The numeric From box refuses the 'a', leaving "007".
    EXPECT_EQ(w->txtFrom[0]->text(), "007");
    QTest::keyClick(w->txtFrom[0], Qt::Key_Tab);
    QTest::keyClicks(w->txtTo[0], "010");
    QTest::keyClick(w->txtTo[0], Qt::Key_Tab);
    QTest::keyClick(w->txtInc[0], Qt::Key_Tab); // an empty increment becomes 1
    EXPECT_EQ(w->txtInc[0]->text(), "1");
    QTest::keyClicks(w->txtLev[0], "1");
    // Enter does not accept outside alter mode, nor does Escape cancel.
    QTest::keyClick(w->txtLev[0], Qt::Key_Return);
    QTest::keyClick(w->txtLev[0], Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(labEnt->serDone.isEmpty());

    w->cmdAccept->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));

    EXPECT_EQ(labEnt->lblNxtCop->text(), "1 Copies - #1(Frm: 007 To: 010 Inc: 1 Lev: 1)");
    // Accept zeroes the preset Ser2Lev and Ser3Frm, since only one group is in use.
    EXPECT_EQ(groups(st.MrkIdx), QList<qint16>({7, 10, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(labEnt->serDone, QStringList{"Ser"});
    // No message box was shown on the way.
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SerialisationDialogTest, LevelBoxRefusesALevelOutsideOneToThree)
{
    QPointer<frmSer> w = open(1, {0, 0, 0}, 0);
    QTest::keyClicks(w->txtFrom[0], "a1B");
    // A type-0 row takes letters. The '1' is refused and the 'B' does not fit the one-character
    // letter box.
    EXPECT_EQ(w->txtFrom[0]->text(), "a");
    w->txtLev[0]->setFocus();
    QTest::keyClicks(w->txtLev[0], "5");
    ui.answer();
    QTest::keyClick(w->txtLev[0], Qt::Key_Tab);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Level must be 1, 2 or 3 only");
    // After the level box is refused, focus stays in it.
    EXPECT_TRUE(w->txtLev[0]->hasFocus());

    // Accept from the refused box applies its rule once and goes no further.
    ui.answer();
    w->cmdAccept->click();
    // The second box is the level rule applied again, and Accept stops there.
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(labEnt->serDone.isEmpty());
}

TEST_F(SerialisationDialogTest, RefusedAcceptThenLeavingStoresTheRowsAsTyped)
{
    QPointer<frmSer> w = open(1, {1, 0, 0}, 0);
    typeRow(w, 0, {"1", "10", "1", "2"});
    // The dialog's own box is no loss of activation.
    ui.takeActivation = labEnt;
    ui.answer();
    w->cmdAccept->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w && w->isActiveWindow(); })) << "the dialog is active again";
    ui.takeActivation = nullptr;
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Can't have level 2 or 3 without level 1");
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(labEnt->serDone.isEmpty());

    // Taking activation to label entry closes the dialog. The rows are stored as typed even though
    // Accept refused them, so level 2 without level 1 is written.
    labEnt->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(labEnt));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    EXPECT_EQ(groups(st.MrkIdx).mid(0, 4), QList<qint16>({1, 10, 1, 2}));
    EXPECT_EQ(labEnt->lblNxtCop->text(), "1 Copies - #1(Frm: 1 To: 10 Inc: 1 Lev: 2)");
    EXPECT_EQ(labEnt->serDone, QStringList{"Ser"});
}

TEST_F(SerialisationDialogTest, AlterModeOpensOnTheStoredGroupsAndEnterAccepts)
{
    st.MrkIdx.Ser1Frm = 1, st.MrkIdx.Ser1To = 10, st.MrkIdx.Ser1Inc = 1, st.MrkIdx.Ser1Lev = 1;
    st.MrkIdx.Ser2Frm = 'A', st.MrkIdx.Ser2To = 'C', st.MrkIdx.Ser2Inc = 1, st.MrkIdx.Ser2Lev = 2;
    st.MrkIdx.MrkCopies = 4;
    QPointer<frmSer> w = open(3, {1, 0, 1}, 1);
    const auto row = [&](int i) {
        return QStringList{w->txtFrom[i]->text(), w->txtTo[i]->text(), w->txtInc[i]->text(), w->txtLev[i]->text()};
    };
    EXPECT_EQ(row(0), (QStringList{"1", "10", "1", "1"}));
    EXPECT_EQ(row(1), (QStringList{"A", "C", "1", "2"}));
    // The third group is zero in MrkIdx, so its row opens with empty boxes.
    EXPECT_EQ(row(2), (QStringList{"", "", "", ""})); // its stored group is not in use
    // Box lengths follow the row type: a letter From takes 1 character, a letter Inc takes 2 and a
    // numeric Inc takes 4.
    EXPECT_EQ(w->txtFrom[1]->maxLength(), 1);
    EXPECT_EQ(w->txtInc[1]->maxLength(), 2);
    EXPECT_EQ(w->txtInc[2]->maxLength(), 4);

    // The unused group keeps Accept refusing until its row is filled.
    ui.answer();
    // In alter mode Return accepts, but the empty third row refuses with "illegal entry" and puts
    // the focus in its From box.
    QTest::keyClick(w->txtLev[0], Qt::Key_Return);
    EXPECT_EQ(ui.boxes.back().text, "illegal entry");
    EXPECT_TRUE(w->txtFrom[2]->hasFocus());

    // Enter with the focus still in a box applies that box's rule first: "0" becomes 1.
    typeRow(w, 2, {"1", "10", "1", "1"});
    w->txtInc[2]->setFocus();
    w->txtInc[2]->setText("0");
    QTest::keyClick(w->txtInc[2], Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));

    // The letter group is stored as character codes, 'A' and 'C'.
    EXPECT_EQ(groups(st.MrkIdx), QList<qint16>({1, 10, 1, 1, 'A', 'C', 1, 2, 1, 10, 1, 1}));
    EXPECT_EQ(labEnt->lblNxtCop->text(), "4 Copies - #1(Frm: 1 To: 10 Inc: 1 Lev: 1) - #2(Frm: A To: C Inc: 1 Lev: 2)"
                                         " - #3(Frm: 1 To: 10 Inc: 1 Lev: 1)");
    EXPECT_EQ(labEnt->serDone.size(), 1);
}

TEST_F(SerialisationDialogTest, ClosingWithLabelEntryHandsBackOnce)
{
    // Two rows are shown and the third stays hidden.
    QPointer<frmSer> w = open(2, {1, 1, 0}, 0);
    EXPECT_TRUE(w->txtFrom[1]->isVisible());
    EXPECT_FALSE(w->txtFrom[2]->isVisible());
    w->close();
    // Closing without Accept still hands back to label entry, and serDone shows it happened
    // exactly once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return labEnt->serDone == QStringList{"Ser"}; })) << labEnt->serDone.join(",").toStdString();
}

// A marker with two serial fields typed in the grid, serialised and stored by label
// entry's store, then read back from the set files.
TEST_F(SerialisationDialogTest, MarkerWithTwoFieldsIsStoredWithItsGroups)
{
    const QString idx = f.path("data/PANEL.i00");
    writeFixtureSet(idx, fixtureHeader(2), {});
    st.IdxPath = idx;
    st.MrkPath = sets::markerPathFor(idx);
    st.LabLines = 2;
    sets::openSetFiles(st);
    st.MrkCount = 0;
    // The set starts empty (MrkCount 0), and marker 1 is shown before anything is stored.
    sets::MarkerStore store(st, 1, 1);
    int mode = 0;
    qint32 n = 1;
    store.ShowMarker(n, mode, st.LabLines);

    const QStringList lines{"W-$$$", "BAY !"};
    // The dialog's row types come from the serial fields CountSerFields finds in the lines.
    const QList<sets::SerialField> fields = sets::CountSerFields(lines);
    ASSERT_EQ(fields.size(), 2);
    std::array<qint16, 3> types{};
    for (int i = 0; i < 2; ++i)
        types[static_cast<size_t>(i)] = static_cast<qint16>(fields[i].type);
    // onSerDone runs on the hand-back, so the marker is stored only after the dialog has written
    // its groups into MrkIdx.
    labEnt->onSerDone = [&] {
        store.display().txtLab = lines;
        store.display().lblNcopies = "2";
        store.StoreMarker(mode);
    };

    QPointer<frmSer> w = open(2, types, mode);
    typeRow(w, 0, {"1", "100", "1", "1"});
    typeRow(w, 1, {"A", "C", "1", "2"});
    w->cmdAccept->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w || !w->isVisible(); }));
    // The hook is cleared so a later hand-back cannot store the marker a second time.
    labEnt->onSerDone = nullptr;
    ASSERT_EQ(st.MrkCount, 1);

    const common::MarkerIndexRecord rec = indexRecordAt(idx, 1);
    EXPECT_EQ(groups(rec), QList<qint16>({1, 100, 1, 1, 'A', 'C', 1, 2, 0, 0, 0, 0}));
    // MrkCopies comes from the lblNcopies text set in the hook.
    EXPECT_EQ(rec.MrkCopies, 2);
    EXPECT_EQ(lineAt(st.MrkPath, rec.MrkFirst), "W-$$$");
    EXPECT_EQ(lineAt(st.MrkPath, rec.MrkFirst + 1), "BAY !");
}

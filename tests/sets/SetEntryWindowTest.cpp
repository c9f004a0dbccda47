#include "common/AppState.h"
#include "common/Database.h"
#include "common/MessageTable.h"
#include "platform/PrinterFonts.h"
#include "sets/SetEntry.h"
#include "sets/SetFiles.h"
#include "sets/frmAskSet.h"
#include "sets/frmsethd.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace sets;
using testing_support::ScriptedUi;

namespace {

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
    common::LabelEntryHandOver handOver;
    int prodCode = 0;
    float pointSiz = 0;
    bool idxOpen = false;
    bool mrkOpen = false;
    int idxRecordLength = 0;
    int mrkRecordLength = 0;
};

class SetEntryWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f.makeDatabase(true);
        f.copyShipped("Language.eng");
        f.copyShipped(platform::kResidentFontsFile);
        ASSERT_TRUE(QDir().mkpath(f.path("data")));
        st.AppDir = f.dir();
        common::OpenLanguageFile(st, "eng");
        st.CurDataDir = st.CfgDataDir = f.path("data");
        st.SetFileStamp = common::kCurrentSetStamp;
        st.setPrinterSystem(std::make_unique<FakePrinters>());
        st.PrinterNames[0] = "Label";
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
    void TearDown() override
    {
        if (w)
            w->close();
        QTest::qWait(10);
        sets::closeSetFiles(st);
    }

    QString data(const QString &name) const { return f.path("data/" + name); }

    // A set with a header (product 68, point 10, 3 lines) and `markers` index records.
    void makeSet(const QString &idxName, const QString &mrkName, int markers = 0)
    {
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
        if (!mrkName.isEmpty()) {
            QFile m(data(mrkName));
            ASSERT_TRUE(m.open(QIODevice::WriteOnly));
        }
    }

    void open(frmsethd *window)
    {
        w = window;
        ASSERT_TRUE(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::qWait(10);
    }

    // Leaves the name box as the Tab key does.
    void leaveName()
    {
        w->txtsetNme->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(w->txtsetNme, Qt::Key_Tab);
        QTest::qWait(10);
    }

    frmAskSet *askDialog() const { return w ? w->findChild<frmAskSet *>() : nullptr; }

    void answer(int option)
    {
        frmAskSet *ask = askDialog();
        ASSERT_TRUE(ask && ask->isVisible());
        ask->Optset[option]->setChecked(true);
        ask->cmdOk->click();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QTest::qWait(10);
    }

    testing_support::TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    QPointer<frmsethd> w;
    std::vector<Received> received;
};

} // namespace

TEST_F(SetEntryWindowTest, NewSetAcceptWritesTheHeaderOpensBothFilesAndHandsTheSetOver)
{
    open(ShowSetEntryNew(st));
    EXPECT_EQ(QApplication::focusWidget(), w->txtsetNme);
    EXPECT_EQ(w->txtProd->text(), "68");
    EXPECT_EQ(w->txtStyle->text(), "10");
    EXPECT_EQ(w->comStyle->currentText(), "10 - 10 Point");
    EXPECT_EQ(w->lblNochr->text(), " Aprx.  17 Chrs. ") << "2150 twips at 12 characters an inch";

    QTest::keyClicks(w->txtsetNme, "PA/NE:L*");
    EXPECT_EQ(w->txtsetNme->text(), "PANEL");
    w->txtSetDsc->setText("Panel 7");
    w->txtLines->setText("3");
    w->chkDbls->setChecked(true);
    w->OptJust[0]->setChecked(true);
    w->txtCon[0]->setText("TB-");
    w->txtCon[2]->setText("X");
    leaveName();
    EXPECT_EQ(w->lblfilName->text(), "PANEL.i00");
    EXPECT_EQ(st.IdxPath, data("PANEL.i00"));
    EXPECT_FALSE(QFile::exists(st.IdxPath)) << "leaving the name creates nothing";

    w->cmdAccept->click();
    QTest::qWait(10);
    ASSERT_EQ(received.size(), 1u);
    const Received &r = received[0];
    EXPECT_EQ(r.handOver.Kind, "S");
    EXPECT_FALSE(r.handOver.HideSave);
    EXPECT_EQ(r.handOver.ConstantCaptions, QStringList({"(&1)TB-"}));
    EXPECT_EQ(r.handOver.FontName, "Arial");
    EXPECT_EQ(r.prodCode, 68);
    EXPECT_EQ(r.pointSiz, 10.0f);
    EXPECT_TRUE(r.idxOpen && r.mrkOpen);
    EXPECT_EQ(r.idxRecordLength, 38);
    EXPECT_EQ(r.mrkRecordLength, 124);

    EXPECT_EQ(QFileInfo(data("PANEL.i00")).size(), 190);
    EXPECT_TRUE(QFile::exists(data("PANEL.m00")));
    const common::SetHeader h = readSetHeader(data("PANEL.i00"));
    EXPECT_EQ(h.SetNme, QString(25, ' '));
    EXPECT_EQ(common::rtrimmed(h.SetDsc), "Panel 7");
    EXPECT_EQ(h.SetJust, "0");
    EXPECT_EQ(h.SetLines, 3);
    EXPECT_EQ(h.SetDbl, -1);
    EXPECT_EQ(h.SetStamp, 32149);
    EXPECT_EQ(st.CurSetName, "PANEL");
    EXPECT_EQ(st.LabLines, 6) << "double sided";
    EXPECT_EQ(st.LineWdth, 122);
    EXPECT_EQ(st.MaxLines, 4);
    EXPECT_EQ(st.printers().currentPrinter(), "Label");
    QTest::qWait(10);
    EXPECT_FALSE(w) << "Accept closes the window";
    EXPECT_EQ(st.ExistingSet, 0);
}

TEST_F(SetEntryWindowTest, AcceptRefusalsShowTheirMessageAndPutTheFocusOnTheField)
{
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
    w->txtsetNme->setText("PANEL");
    w->txtLines->setText("3");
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
    EXPECT_TRUE(QDir(f.path("data")).isEmpty());
}

TEST_F(SetEntryWindowTest, ExistingNameAsksAndEachAnswerActs)
{
    makeSet("PANEL.i00", "PANEL.m00");
    makeSet("PANEL.i07", "PANEL.m07");
    QFile(data("PANEL.IDT")).open(QIODevice::WriteOnly);
    open(ShowSetEntryNew(st));

    w->txtsetNme->setText("PANEL");
    leaveName();
    ASSERT_TRUE(askDialog());
    EXPECT_TRUE(askDialog()->Optset[0]->isChecked());
    EXPECT_EQ(askDialog()->windowTitle(), "Set Choice");

    // Accept while the question is open writes nothing.
    w->cmdAccept->click();
    EXPECT_TRUE(received.empty());

    // "2": back to the name; leaving it unchanged asks again.
    answer(0);
    EXPECT_EQ(w->focusWidget(), w->txtsetNme);
    EXPECT_EQ(w->cmdsetask->text(), "");
    EXPECT_FALSE(w->cmdsetask->isEnabled());
    leaveName();
    ASSERT_TRUE(askDialog());

    // "6": the next version, past the leftover temporary.
    answer(2);
    EXPECT_EQ(w->SetChoice, 6);
    EXPECT_EQ(w->lblfilName->text(), "PANEL.i08");
    EXPECT_EQ(st.IdxPath, data("PANEL.i08"));
    EXPECT_EQ(st.MrkPath, data("PANEL.m08"));
    EXPECT_EQ(st.ExistingSet, 0);

    // "7": the first set found is shown, its boxes still open for change.
    w->txtsetNme->setText("panel");
    leaveName();
    answer(1);
    EXPECT_EQ(w->lblfilName->text(), "panel.i00");
    EXPECT_EQ(w->txtSetDsc->text(), "Stored panel");
    EXPECT_EQ(w->txtCon[0]->text(), "TB-");
    EXPECT_TRUE(w->OptJust[1]->isChecked());
    EXPECT_TRUE(w->txtsetNme->isEnabled());
    EXPECT_EQ(st.ExistingSet, -1);
    EXPECT_EQ(w->focusWidget(), w->cmdAccept);
}

TEST_F(SetEntryWindowTest, NextVersionStopsWhereTheOpenSetChooserStops)
{
    makeSet("LAST.i29", "LAST.m29");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("LAST");
    leaveName();
    ui.answer();
    answer(2);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains("29"));
    EXPECT_EQ(st.IdxPath, data("LAST.i29")) << "the paths still name the existing set";
    w->cmdAccept->click();
    QTest::qWait(10);
    EXPECT_TRUE(received.empty()) << "Accept asks again instead of writing into LAST.i29";
    EXPECT_TRUE(askDialog());
}

TEST_F(SetEntryWindowTest, IndexWithoutMarkerFileClosesTheWindow)
{
    makeSet("ORPHAN.i00", "");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("ORPHAN");
    ui.answer();
    leaveName();
    QTest::qWait(10);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Error in index file open - Please check files");
    EXPECT_FALSE(w);
}

TEST_F(SetEntryWindowTest, OpenModeShowsTheHeaderAndAcceptKeepsTheMarkers)
{
    makeSet("PANEL.i03", "PANEL.m03", 2);
    open(ShowSetEntryOpen(st, f.path("data"), "PANEL.i03"));
    EXPECT_EQ(w->txtSetDsc->text(), "Stored panel");
    EXPECT_EQ(w->txtLines->text(), "3");
    EXPECT_EQ(w->txtCon[0]->text(), "  TB-");
    EXPECT_FALSE(w->txtsetNme->isEnabled());
    EXPECT_FALSE(w->txtFont->isEnabled());
    EXPECT_FALSE(w->txtLines->isEnabled());
    EXPECT_EQ(w->focusWidget(), w->cmdAccept);
    EXPECT_EQ(st.ExistingSet, -1);

    w->cmdAccept->click();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(QFileInfo(data("PANEL.i03")).size(), 190 + 2 * 38) << "the markers stay";
    EXPECT_EQ(common::rtrimmed(readSetHeader(data("PANEL.i03")).SetDsc), "Stored panel");
    EXPECT_EQ(received[0].handOver.ConstantCaptions, QStringList({"(&1)  TB-"}));
}

TEST_F(SetEntryWindowTest, OpenModeWithoutTheMarkerFileSaysWhichFileIsMissing)
{
    makeSet("PANEL.i00", "");
    ui.answer();
    w = ShowSetEntryOpen(st, f.path("data"), "PANEL.i00");
    QTest::qWait(50);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Could not find file - PANEL.m00");
    EXPECT_FALSE(w);
    EXPECT_EQ(st.ExistingSet, 0);
}

TEST_F(SetEntryWindowTest, FailedAcceptNeverDeletesAnExistingSetsIndexFile)
{
    makeSet("PANEL.i00", "PANEL.m00", 1);
    open(ShowSetEntryOpen(st, f.path("data"), "PANEL.i00"));
    ASSERT_TRUE(QFile::remove(data("PANEL.m00")));
    ASSERT_TRUE(QDir().mkdir(data("PANEL.m00"))); // cannot be opened as a file
    ui.answer();
    w->cmdAccept->click();
    QTest::qWait(10);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.startsWith("Error "));
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(st.SetIdxFile.isOpen());
    EXPECT_EQ(QFileInfo(data("PANEL.i00")).size(), 190 + 38);
    EXPECT_FALSE(w);
}

TEST_F(SetEntryWindowTest, FailedOpeningRemovesOnlyTheNewIndexFile)
{
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("NEW");
    w->txtLines->setText("2");
    leaveName();
    ASSERT_TRUE(QDir().mkdir(data("NEW.m00")));
    ui.answer();
    w->cmdAccept->click();
    QTest::qWait(10);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(QFile::exists(data("NEW.i00")));
    EXPECT_TRUE(QFileInfo(data("NEW.m00")).isDir()) << "nothing else is touched";
}

TEST_F(SetEntryWindowTest, QuickSetStartsInTheProductBoxAndItsFilesGoAtExit)
{
    makeSet("quick---.i00", "quick---.m00", 3);
    open(ShowSetEntryQuick(st));
    EXPECT_EQ(w->txtsetNme->text(), "quick---");
    EXPECT_EQ(w->txtSetDsc->text(), "File will not be saved upon exit");
    EXPECT_EQ(w->focusWidget(), w->txtProd);
    EXPECT_EQ(w->SetKind, "Q");
    EXPECT_FALSE(QFile::exists(data("quick---.i00"))) << "a leftover quick set goes first";
    EXPECT_FALSE(QFile::exists(data("quick---.m00")));

    // Files that exist under the quick paths at Exit are removed.
    makeSet("quick---.i00", "quick---.m00");
    w->CmdCancel->click();
    QTest::qWait(10);
    EXPECT_FALSE(w);
    EXPECT_FALSE(QFile::exists(data("quick---.i00")));
    EXPECT_FALSE(QFile::exists(data("quick---.m00")));
}

TEST_F(SetEntryWindowTest, QuickSetAcceptHidesSaveAndExitOfAStandardSetDeletesNothing)
{
    open(ShowSetEntryQuick(st));
    w->txtLines->setText("2");
    w->cmdAccept->click();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].handOver.Kind, "Q");
    EXPECT_TRUE(received[0].handOver.HideSave);
    EXPECT_TRUE(QFile::exists(data("quick---.i00")));

    makeSet("KEEP.i00", "KEEP.m00");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("KEEP");
    leaveName();
    answer(1);
    QTest::keyClick(w, Qt::Key_Escape);
    QTest::qWait(10);
    EXPECT_FALSE(w);
    EXPECT_TRUE(QFile::exists(data("KEEP.i00")));
    EXPECT_TRUE(QFile::exists(data("KEEP.m00")));
}

TEST_F(SetEntryWindowTest, PressingExitAndReleasingElsewhereChangesNothing)
{
    makeSet("PANEL.i00", "PANEL.m00");
    open(ShowSetEntryNew(st));
    w->txtsetNme->setText("PANEL");
    QTest::mousePress(w->CmdCancel, Qt::LeftButton);
    EXPECT_EQ(st.ExistingSet, -1) << "the leave checks hold back while Exit is pressed";
    QTest::mouseRelease(w->CmdCancel, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(st.ExistingSet, 0);
    ASSERT_TRUE(w);
    leaveName();
    EXPECT_TRUE(askDialog()) << "the name is still checked";
}

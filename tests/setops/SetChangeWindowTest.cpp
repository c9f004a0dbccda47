/*
 * Drives the frmSetChg window, which changes an existing set's header. It is shown through
 * st.windows as the set chooser would, and the tests type into its fields, move focus to trigger
 * each field's checks, and press Accept or Cancel. Message boxes are answered from answers queued
 * on ui beforehand, and their texts are recorded. Each test thus states what the operator is told
 * and what reaches the files. A closed window is deleted later, so the fixture polls a QPointer to
 * know it is gone.
 */
#include "SetOpsFixture.h"

#include "common/Database.h"
#include "common/MessageTable.h"
#include "platform/PrinterFonts.h"
#include "setops/frmSetChg.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace setops;
using namespace testing_support;

namespace {

class SetChangeWindowTest : public SetOpsTest {
protected:
    void SetUp() override
    {
        SetOpsTest::SetUp();
        f.copyShipped(platform::kResidentFontsFile);
        registerSetOpsWindows(st.windows);
        st.CfgDataDir = f.path("data");
        main.setWindowTitle("main");
        // A visible main window gives focus somewhere else to go, which the deactivation test
        // needs.
        main.show();
    }
    void TearDown() override
    {
        if (w)
            w->close();
        // Runs deferred deletes, so a window closed here is destroyed within this test and not
        // during the next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetOpsTest::TearDown();
    }

    // Shows the window as the chooser hands a set over and waits for its activation.
    frmSetChg *open(const QString &file)
    {
        // Drops the four-character extension, so "ABC.i03" hands over the set name "ABC".
        const QString name = file.left(file.size() - 4);
        w = qobject_cast<frmSetChg *>(
            st.windows.show(st, "frmSetChg", {{"txtsetNme", name}, {"lblDNme", name}, {"lblfilName", file}}));
        EXPECT_TRUE(w && QTest::qWaitForWindowActive(w));
        return w;
    }
    bool closed()
    {
        // The window goes away through deferred deletion, so each poll runs those deletes before
        // checking whether the QPointer has turned null.
        return QTest::qWaitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return w.isNull();
        });
    }
    void setProductActive(int code, bool active)
    {
        // Seeks the code on ProdIdx, fails the test if it is absent, and stores the new Active
        // flag.
        common::db::Database db;
        db.Open(f.databasePath());
        auto rs = db.OpenRecordset("tblProd");
        rs->setIndex("ProdIdx");
        rs->Seek("=", code);
        ASSERT_FALSE(rs->NoMatch());
        rs->Edit();
        rs->setValue("Active", active);
        rs->Update();
    }
    // Leaves the focused field for another one, as Tab would, letting the checks run.
    void focusTo(QWidget *field)
    {
        // Tab focus makes the field that loses focus run its checks, and processing events lets
        // their boxes and focus moves happen before the test looks.
        field->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    QStringList texts() const
    {
        QStringList out;
        for (const auto &b : ui.boxes)
            out << b.text;
        return out;
    }
    void writeSet(const QString &file, qint16 lines, bool doubleSided, const QList<FixtureMarker> &markers,
                  float point = 10, bool landscape = false)
    {
        common::SetHeader h = fixtureHeader(lines, doubleSided);
        h.SetPoint = point;
        // Landscape is stored as -1, portrait as 0.
        h.SetLand = landscape ? -1 : 0;
        // A value no window field edits, so tests can see that header values survive a change.
        h.SetCon2 = "Kept";
        writeFixtureSet(data(file), h, markers);
    }

    QWidget main;
    QPointer<frmSetChg> w;
};

} // namespace

TEST_F(SetChangeWindowTest, OpensTheStoredHeaderOfAnInactiveProductAndPairsVersions)
{
    setProductActive(68, false);
    writeSet("ABC.i03", 3, false, {{{"x"}}}, 10, true);
    open("ABC.i03");
    // The window keeps the data directory with a trailing slash.
    EXPECT_EQ(st.CfgDataDir, f.path("data") + "/");
    EXPECT_EQ(w->files().IdxPath, data("ABC.i03"));
    EXPECT_EQ(w->files().MrkPath, data("ABC.m03"));
    EXPECT_EQ(w->windowTitle(), "Change File");
    EXPECT_EQ(w->lblProdNme->text(), "WMK-T1507-1 - 1.50 x 0.75 in Thermal 1-Up = 68");
    // An inactive product is not a list item, yet the combo still shows its text; findText
    // returning -1 confirms this.
    EXPECT_EQ(w->comProd->currentText(), "WMK-T1507-1 - 1.50 x 0.75 in Thermal 1-Up = 68");
    EXPECT_EQ(w->comProd->findText(w->comProd->currentText()), -1);
    EXPECT_EQ(w->lblStylDesc->text(), "10 - 10 Point");
    EXPECT_EQ(w->txtLines->text(), "3");
    EXPECT_EQ(w->txtFont->text(), "Arial");
    EXPECT_EQ(w->ComFont->currentText(), "Arial");
    EXPECT_TRUE(w->OptJust[0]->isChecked());
    EXPECT_EQ(w->lblDjust->text(), "Left");
    // Landscape: along the 2150-twip width at 240 twips a line.
    EXPECT_EQ(w->MaxLines, 8);
    // ExistingSet is -1 while the window is open and 0 once it closes.
    EXPECT_EQ(st.ExistingSet, -1);
    EXPECT_TRUE(ui.boxes.empty());

    w->CmdCancel_Click();
    ASSERT_TRUE(closed());
    EXPECT_EQ(st.ExistingSet, 0);

    // Without the paired marker file, the window shows one box and closes itself.
    QFile::remove(data("ABC.m03"));
    ui.answer();
    open("ABC.i03");
    ASSERT_TRUE(closed());
    EXPECT_EQ(texts(), QStringList({"Could not find file -ABC.m03"}));
}

TEST_F(SetChangeWindowTest, FieldRules)
{
    writeSet("PANEL.i00", 3, false, {{{"x"}}}, 10, true);
    open("PANEL.i00");

    // A 10cpi font sets its point code and sends the operator to the lines.
    focusTo(w->txtFont);
    // "Courier 10cpi" is accepted as a printer font. Leaving the field fills point code 612 and
    // style "10 CPI", then moves focus on to the lines.
    w->txtFont->setText("Courier 10cpi");
    focusTo(w->txtsetNme);
    EXPECT_EQ(w->txtStyle->text(), "612");
    EXPECT_EQ(w->comStyle->currentText(), "10 CPI");
    EXPECT_EQ(QApplication::focusWidget(), w->txtLines);
    EXPECT_TRUE(ui.boxes.empty());

    // The printer's name in another letter case is not the printer's font.
    ui.answer();
    focusTo(w->txtFont);
    // Font names must match letter case exactly. The lower-case name is refused, the font returns
    // to Arial, and focus goes to the font list.
    w->txtFont->setText("courier 10cpi");
    focusTo(w->txtSetDsc);
    EXPECT_EQ(texts(), QStringList({"The font does not exist for selected printer"}));
    EXPECT_EQ(w->txtFont->text(), "Arial");
    EXPECT_EQ(w->ComFont->currentText(), "Arial");
    EXPECT_EQ(QApplication::focusWidget(), w->ComFont);

    // "CPI" in capitals lets the operator into the point code, which it still holds to 600-800.
    ui.boxes.clear();
    w->txtFont->setText("Courier 10CPI");
    w->txtStyle->setText("10");
    focusTo(w->txtStyle);
    EXPECT_TRUE(ui.boxes.empty());
    ui.answer();
    focusTo(w->txtSetDsc);
    EXPECT_EQ(texts(), QStringList({"INTERNAL fonts must have 600 and 700 point sizes only."}));
    EXPECT_EQ(QApplication::focusWidget(), w->txtStyle);

    // 700 with an ordinary font.
    ui.boxes.clear();
    w->txtFont->setText("Arial");
    w->txtStyle->setText("700");
    ui.answer();
    focusTo(w->txtSetDsc);
    // For an ordinary font 700 is refused, the code returns to its earlier 10, and PointErr is
    // left at -1.
    EXPECT_EQ(texts(), QStringList({"600 and 700 point sizes are for INTERNAL fonts only."}));
    EXPECT_EQ(w->txtStyle->text(), "10");
    EXPECT_EQ(QApplication::focusWidget(), w->txtStyle);
    EXPECT_EQ(w->PointErr, -1);

    // A lower-case cpi font keeps the operator out of the point code.
    ui.boxes.clear();
    focusTo(w->txtsetNme);
    w->txtFont->setText("Courier 12cpi");
    ui.answer();
    focusTo(w->txtStyle);
    EXPECT_EQ(texts(), QStringList({"The font chosen determines the point size"}));
    EXPECT_EQ(QApplication::focusWidget(), w->txtFont);
    w->txtFont->setText("Arial");
    w->txtStyle->setText("10");

    // 12 lines where 8 fit become 8 without a word.
    ui.boxes.clear();
    focusTo(w->txtsetNme);
    w->txtLines->setText("12");
    focusTo(w->txtLines);
    EXPECT_EQ(w->txtLines->text(), "8");
    EXPECT_TRUE(ui.boxes.empty());

    // An empty product code keeps the operator out of the lines.
    focusTo(w->txtsetNme);
    w->txtProd->clear();
    ui.answer();
    focusTo(w->txtLines);
    EXPECT_EQ(texts(), QStringList({"Illegal Product Code or Point Size"}));
    EXPECT_EQ(QApplication::focusWidget(), w->txtProd);
    w->txtProd->setText("68");
}

TEST_F(SetChangeWindowTest, EscapeAndDeactivationWriteNothing)
{
    writeSet("PANEL.i00", 2, false, {{{"x", "y"}}});
    const QByteArray before = fileBytes(data("PANEL.i00"));
    open("PANEL.i00");
    w->txtSetDsc->setText("Changed");
    // Escape closes the window and drops the edited description.
    QTest::keyClick(w->txtSetDsc, Qt::Key_Escape);
    ASSERT_TRUE(closed());

    open("PANEL.i00");
    w->txtSetDsc->setText("Changed");
    // Activating the main window deactivates frmSetChg, which closes it without writing.
    main.activateWindow();
    ASSERT_TRUE(closed());
    EXPECT_EQ(fileBytes(data("PANEL.i00")), before);
    EXPECT_EQ(st.ExistingSet, 0);
}

namespace {

// One Accept scenario: the set's stored lines a side, the text typed, the box answers queued, and
// what the files must hold afterwards.
struct AcceptCase {
    const char *name;
    // SetLines before the change; for a double-sided set each side holds this many lines.
    qint16 stored;
    bool doubleSided;
    const char *lines;            // typed into txtLines
    std::vector<int> answers;     // boxes shown, each answered with this
    QStringList boxes;            // their texts
    qint16 storedAfter;           // SetLines after; 0 when the set is untouched
    QList<QStringList> markerLines; // every marker's lines after, LabLines each
};

} // namespace

TEST_F(SetChangeWindowTest, AcceptTable)
{
    const QString trunc = "Will truncate line(s) of information";
    const QString done = "Change has completed successfully";
    const QString zero = "No. of lines must be Greater than 0";
    const std::vector<AcceptCase> cases = {
        {"5 to 3, OK", 5, false, "3", {common::vbOK, common::vbOK}, {trunc, done}, 3, {{"1", "2", "3"}}},
        {"5 to 3, Cancel", 5, false, "3", {common::vbCancel}, {trunc}, 0, {}},
        {"2 to 4 padded", 2, false, "4", {common::vbOK}, {done}, 4, {{"1", "2", "", ""}}},
        {"-2", 2, false, "-2", {common::vbOK}, {zero}, 0, {}},
        {"0", 2, false, "0", {common::vbOK}, {zero}, 0, {}},
        {"0.4", 2, false, "0.4", {common::vbOK}, {zero}, 0, {}},
        {"letters", 2, false, "ab", {common::vbOK}, {zero}, 0, {}},
        {"2.5 is 2", 3, false, "2.5", {common::vbOK, common::vbOK}, {trunc, done}, 2, {{"1", "2"}}},
        {"3.5 is 4", 3, false, "3.5", {common::vbOK}, {done}, 4, {{"1", "2", "3", ""}}},
        {"double 3 to 2", 3, true, "2", {common::vbOK, common::vbOK}, {trunc, done}, 2, {{"1", "2", "4", "5"}}},
        {"double 2 to 3", 2, true, "3", {common::vbOK}, {done}, 3, {{"1", "2", "", "3", "4", ""}}},
    };
    for (const AcceptCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList lines;
        // Numbers the lines from 1 across both sides, so the numbers that remain show which lines
        // survived.
        for (int i = 1; i <= c.stored * (c.doubleSided ? 2 : 1); ++i)
            lines << QString::number(i);
        // Point 8: five lines fit product 68.
        writeSet("PANEL.i00", c.stored, c.doubleSided, {{lines}}, 8);
        const QByteArray idxBefore = fileBytes(data("PANEL.i00")), mrkBefore = fileBytes(data("PANEL.m00"));
        ui.boxes.clear();
        open("PANEL.i00");
        // Answers are queued before Accept, in the order the boxes come.
        for (int a : c.answers)
            ui.answer(a);
        w->txtLines->setText(c.lines);
        w->cmdAccept_Click();
        EXPECT_EQ(texts(), c.boxes);
        // A refused or cancelled change keeps the window open, with focus on the lines and both
        // files unchanged byte for byte.
        if (c.storedAfter == 0) {
            EXPECT_FALSE(w.isNull());
            EXPECT_EQ(QApplication::focusWidget(), w->txtLines);
            EXPECT_EQ(fileBytes(data("PANEL.i00")), idxBefore);
            EXPECT_EQ(fileBytes(data("PANEL.m00")), mrkBefore);
        } else {
            EXPECT_TRUE(closed());
            EXPECT_EQ(sets::readSetHeader(data("PANEL.i00")).SetLines, c.storedAfter);
            EXPECT_EQ(markerLines(data("PANEL.i00"), 1), c.markerLines.value(0));
        }
        if (w)
            w->close();
        ASSERT_TRUE(closed());
    }
}

TEST_F(SetChangeWindowTest, DescriptionOnlyRepadsAndCompactsAndANewNameStaysInTheHeader)
{
    writeSet("PANEL.i00", 2, false, {{{"a1", "a2"}}, {{"b1", "b2"}}, {{"c1", "c2"}}});
    {
        // Marker 2 deleted, and a line stored with blanks around it and a short length.
        const QByteArray bytes = fileBytes(data("PANEL.i00"));
        QFile out(data("PANEL.i00"));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Removing the second 38-byte index record deletes marker 2, leaving its lines b1 and b2
        // in the marker file.
        out.write(bytes.left(190 + 38) + bytes.mid(190 + 2 * 38));
        out.close();
        common::RecordFile m(data("PANEL.m00"), 124, common::RecordFile::Mode::ReadWrite);
        // Line record 6 is marker 3's second line, c2, rewritten with blanks around it and a short
        // stored length.
        m.write(6, common::MarkerLineRecord{"  c2 "}.encode());
    }
    const QByteArray header = fileBytes(data("PANEL.i00")).left(190);
    open("PANEL.i00");
    w->txtSetDsc->setText("New description");
    w->txtsetNme->setText("Renamed");
    ui.answer();
    // Only the description and name change, yet Accept still rewrites the set.
    w->cmdAccept_Click();
    EXPECT_EQ(texts(), QStringList({"Change has completed successfully"}));
    ASSERT_TRUE(closed());

    const common::SetHeader h = sets::readSetHeader(data("PANEL.i00"));
    EXPECT_EQ(h.SetDsc.trimmed(), "New description");
    EXPECT_EQ(h.SetNme, QString("Renamed").leftJustified(25));
    EXPECT_EQ(h.SetCon2.trimmed(), "Kept");
    EXPECT_EQ(h.SetStamp, common::kCurrentSetStamp);
    EXPECT_EQ(st.CurSetName, "Renamed");
    EXPECT_EQ(dataFiles(), QStringList({"PANEL.i00", "PANEL.m00"}));
    ASSERT_EQ(markerCountOf(data("PANEL.i00")), 2);
    EXPECT_EQ(indexRecordAt(data("PANEL.i00"), 2).MrkFirst, 3);
    EXPECT_EQ(QFile(data("PANEL.m00")).size(), 4 * 124);
    int length = 0;
    // The trimmed text is stored back with the full 122-byte length.
    EXPECT_EQ(lineAt(data("PANEL.m00"), 4, &length), "c2");
    EXPECT_EQ(length, 122);
    // Header bytes 75 to 189 stay as they were when only the description and name change.
    EXPECT_EQ(fileBytes(data("PANEL.i00")).mid(75, 115), header.mid(75, 115));
}

TEST_F(SetChangeWindowTest, AcceptHoldsTheLinesToTheCodesShown)
{
    writeSet("PANEL.i00", 2, false, {{{"a", "b"}}});
    const QByteArray before = fileBytes(data("PANEL.i00"));
    open("PANEL.i00");
    // Product 32 holds one line at point 10.
    w->txtProd->setText("32");
    ui.answer();
    w->cmdAccept_Click();
    // Codes the tables lack: no lines can be said to fit.
    for (const auto &[prod, point] : {std::pair{"999", "10"}, std::pair{"68", "13"}}) {
        w->txtProd->setText(prod);
        w->txtStyle->setText(point);
        w->txtLines->setText("2");
        ui.answer();
        w->cmdAccept_Click();
    }
    // Each refusal shows one box and writes nothing.
    EXPECT_EQ(texts(), QStringList({"Too many lines for the Product and Point Size selected", "Product code not found",
                                    "Style not found"}));
    EXPECT_EQ(fileBytes(data("PANEL.i00")), before);

    // A rewrite that stops leaves the window open for another try.
    ui.boxes.clear();
    // An aside file named PANEL.IMP makes the rewrite refuse to start.
    QFile(data("PANEL.i00")).copy(data("PANEL.IMP"));
    w->txtStyle->setText("10");
    w->txtSetDsc->setText("Changed");
    ui.answer();
    w->cmdAccept_Click();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_TRUE(ui.boxes[0].text.contains(data("PANEL.IMP")));
    EXPECT_FALSE(w.isNull());
    // The wait label is not left visible after the stopped rewrite.
    EXPECT_FALSE(w->lblWait->isVisible());
    EXPECT_EQ(fileBytes(data("PANEL.i00")), before);
}

/*
 * Drives the label printing dialog over the fixture's set of product 68 and its fake printers. It
 * checks what the dialog shows on opening, how its boxes refuse and accept input, and which
 * printer is current on opening, activation and closing. It also checks that the dialog does not
 * open when its data cannot be read, and which window each dialog opened from label entry is
 * transient for. Each test scripts the answer to a message box with ui.answer() before the action
 * that shows it, then reads the box texts back from ui.boxes. Because dlg is a QPointer, a test
 * knows the dialog has closed when dlg turns null.
 */
#include "LabelPrintFixture.h"
#include "common/AppState.h"
#include "common/Database.h"
#include "entry/EntryDialogs.h"
#include "entry/RealLabelEntry.h"
#include "entry/frmLabEnt.h"
#include "platform/PrinterFonts.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"
#include "support/WindowSteps.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

using printing::frmLabprt;

// Adds to the fixture a way to open the dialog and wait until it is the active window, which the
// focus and key tests below depend on.
class LabelPrintDialogTest : public testing_support::LabelPrintFixture {
protected:
    // Opens the dialog on a set of product 68 with that many markers, as label entry does.
    frmLabprt *open(int markers, bool waitActive = true)
    {
        openSet(plainMarkers(markers));
        // A dialog that refused to open or closed itself leaves dlg null, so the wait is skipped.
        // Tests that expect this pass waitActive as false.
        if (dlg && waitActive) {
            dlg->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        }
        return dlg;
    }
};

TEST_F(LabelPrintDialogTest, OpensOnTheProductPrinterWithTheSettingsOptions)
{
    // These settings reappear below as the visible Variable Copies box holding 1, the odd/even
    // frame with its first option checked, and the left and top boxes holding -20 and 15.
    f.writeSettings({{"DVarCop", 1}, {"DOddEvn", 1}, {"UseGraphics", 1}, {"DLeft", -20}, {"DTop", 15}});
    // The product's template, found whatever the case of its name.
    QFile btw(f.path("68.GLABELS"));
    // An empty file is enough here: the test only needs the product's template to be found, which
    // shows as UseBtw being -1.
    ASSERT_TRUE(btw.open(QIODevice::WriteOnly));
    btw.close();
    // BtwStarted is set beforehand so that the check below shows opening resets it to 0.
    st.BtwStarted = -1;

    ASSERT_TRUE(open(3));
    EXPECT_EQ(st.BtwStarted, 0);
    EXPECT_EQ(dlg->windowTitle(), "Label Printing");
    EXPECT_EQ(dlg->cmdAlgn->text(), "Print &Alignment");
    // Opening moves the current printer from the system's Office printer to Thermal, the printer
    // the fixture assigns to product 68.
    EXPECT_EQ(st.printers().currentPrinter(), "Thermal");
    const printing::LabelPrintState &s = printing::labelPrintState(st);
    EXPECT_EQ(s.PrtKind, 1);
    // The font label pads the font name to 20 characters after the printer name and a dash.
    EXPECT_EQ(dlg->lblFont->text(), "Thermal - " + QString("Arial").leftJustified(20) + " (Spc)");
    EXPECT_EQ(s.UseBtw, -1);
    EXPECT_EQ(dlg->txtFrm->text(), "1");
    // The range runs from 1 to the number of markers, here 3, which MrkTotal also holds.
    EXPECT_EQ(dlg->txtTo->text(), "3");
    EXPECT_EQ(st.MrkTotal, 3);
    EXPECT_TRUE(dlg->txtVar->isVisible());
    EXPECT_EQ(dlg->txtVar->text(), "1");
    EXPECT_TRUE(dlg->framOdd->isVisible());
    EXPECT_TRUE(dlg->optodd[0]->isChecked());
    EXPECT_EQ(dlg->txtLeft->text(), "-20");
    EXPECT_TRUE(dlg->txtTop->isEnabled());
    EXPECT_EQ(dlg->txtTop->text(), "15");
    EXPECT_FALSE(dlg->txtCols->isEnabled());
    EXPECT_EQ(st.CurAcross, 1);

    // Variable Copies follows the box as it is typed and is held in range on leaving.
    dlg->txtVar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->txtVar->hasFocus()); }));
    // Typing "2.5" updates VarCopies as it is typed, and the fraction is dropped, giving 2.
    QTest::keyClicks(dlg->txtVar, "2.5");
    EXPECT_EQ(s.VarCopies, 2);
    dlg->txtVar->selectAll();
    // The box takes at most four characters, so the final "0" is lost. "9e9x" then gives VarCopies
    // 10000.
    QTest::keyClicks(dlg->txtVar, "9e9x0");
    EXPECT_EQ(dlg->txtVar->text(), "9e9x"); // four characters typed at most
    EXPECT_EQ(s.VarCopies, 10000);
    // Leaving the box writes the held value back into it, so its text becomes 10000.
    dlg->txtFrm->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->txtFrm->hasFocus()); }));
    EXPECT_EQ(dlg->txtVar->text(), "10000");

    // Escape anywhere cancels; closing puts the program's printer back.
    QTest::keyClick(dlg->txtFrm, Qt::Key_Escape);
    // The dialog's deletion nulls the QPointer, which is how the close is seen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    EXPECT_EQ(st.printers().currentPrinter(), "Office");
}

TEST_F(LabelPrintDialogTest, AProductPrinterThatIsNotInstalledLeavesTheCurrentOne)
{
    // Slot 1 keeps product 68 but names a printer that FakePrinters does not list. Another
    // installed printer is made current before opening.
    st.PrinterNames[1] = "Gone";
    printers->installed.append(platform::PrinterInfo{"Zebra_Backroom", "usb"});
    st.printers().setCurrentPrinter("Zebra_Backroom");
    ASSERT_TRUE(open(1));
    EXPECT_EQ(st.printers().currentPrinter(), "Zebra_Backroom");
    EXPECT_TRUE(dlg->lblFont->text().startsWith("Zebra_Backroom - "));
    EXPECT_EQ(printing::labelPrintState(st).PrtKind, 1);
}

// With no installed printer current to print on instead, the window names the printer it would
// take as not installed.
TEST_F(LabelPrintDialogTest, APrinterThatIsNotInstalledIsNamedAsSuch)
{
    // Each case sets the product code of slot 1 and the printer of slot 0. With product 30, slot 1
    // does not match the set's product 68, so the slot 0 printer is the one named.
    const struct {
        const char *name;
        qint16 slotProduct;
        const char *labelPrinter; // slot 0
        const char *current;
        const char *shown;
    } cases[] = {
        {"the product's printer removed, no system default", 68, "Office", "", "Gone (not installed) - "},
        {"the product's printer removed, and the current one", 68, "Office", "Old", "Gone (not installed) - "},
        {"the default label printer removed, no system default", 30, "Ghost", "", "Ghost (not installed) - "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        st.PrinterCodes[1] = c.slotProduct;
        st.PrinterNames[1] = "Gone";
        st.PrinterNames[0] = c.labelPrinter;
        st.printers().setCurrentPrinter(c.current);
        ASSERT_TRUE(open(1));
        EXPECT_TRUE(dlg->lblFont->text().startsWith(c.shown)) << dlg->lblFont->text().toStdString();
        // Whatever printer was current stays current, even an empty name, and no message box is
        // shown.
        EXPECT_EQ(st.printers().currentPrinter(), c.current);
        EXPECT_TRUE(ui.boxes.empty());
        // closeDialog also closes the set files, so the next case's open() writes and opens them
        // afresh.
        closeDialog();
    }
}

TEST_F(LabelPrintDialogTest, ActivationSelectsTheProductPrinterAgain)
{
    ASSERT_TRUE(open(2));
    st.printers().setCurrentPrinter("Office");
    // Another window takes activation and then closes, so the dialog's later activation is a real
    // return to it.
    auto *other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    other->close();
    dlg->activateWindow();
    // The printer is switched back through window activation, so the test waits for it rather than
    // reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(st.printers().currentPrinter() == QString("Thermal")); }));
    EXPECT_EQ(dlg->HelpContextID, 58);
}

TEST_F(LabelPrintDialogTest, RefusedFieldsKeepTheFocusAndOkChecksTheRange)
{
    ASSERT_TRUE(open(3));
    dlg->txtFrm->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->txtFrm->hasFocus()); }));
    // "abc" is not a number, so moving the focus away shows the range message and brings the focus
    // back with the text kept.
    dlg->txtFrm->setText("abc");
    ui.answer();
    dlg->txtTo->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->txtFrm->hasFocus()); }));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.back().text, "Label number must be between 1 and 3");
    EXPECT_EQ(dlg->txtFrm->text(), "abc");

    dlg->txtFrm->setText("3");
    dlg->txtTo->setText("2");
    ui.answer();
    // Each value is in range on its own, so Ok's check that To is not below From is what refuses
    // them.
    dlg->cmdOk->click();
    EXPECT_EQ(ui.boxes.back().text, "To must be equal to or greater than From");

    // On entry as many characters are selected as the trimmed text has, from the first.
    dlg->txtLeft->setText(" 12 ");
    dlg->txtLeft->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(dlg->txtLeft->hasFocus()); }));
    EXPECT_EQ(dlg->txtLeft->selectionStart(), 0);
    EXPECT_EQ(dlg->txtLeft->selectedText(), " 1");
}

TEST_F(LabelPrintDialogTest, OkFromTheKeyboardChecksTheFieldBeingLeftFirst)
{
    ASSERT_TRUE(open(3));
    const struct {
        const char *how;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {{"access key", Qt::Key_O, Qt::AltModifier}, {"Enter", Qt::Key_Return, Qt::NoModifier}};
    const struct {
        QLineEdit *field;
        const char *refused;
        const char *message;
        const char *accepted;
    } fields[] = {
        {dlg->txtTo, "99", "Label number must be between 1 and 3", "3"},
        {dlg->txtCopy, "0", "Copies must be between 1 and 15,000", "1"},
    };
    // Each key is tried in each field. The field being left is checked before Ok acts, so a
    // refused value shows its message, cmdOk is not left pressed, and the focus returns to the
    // field.
    for (const auto &p : presses)
        for (const auto &f : fields) {
            SCOPED_TRACE(std::string(p.how) + " in " + f.field->objectName().toStdString());
            f.field->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.field->hasFocus(); }));
            f.field->setText(f.refused);
            // Counting the boxes first keeps the later size checks relative to this round.
            const size_t before = ui.boxes.size();
            ui.answer();
            QTest::keyClick(f.field, p.key, p.modifiers);
            ASSERT_EQ(ui.boxes.size(), before + 1);
            EXPECT_EQ(ui.boxes.back().text, f.message);
            EXPECT_FALSE(dlg->cmdOk->isDown()) << "no click on its way";
            ASSERT_TRUE(QTest::qWaitFor([&] { return f.field->hasFocus(); }));

            // The same key with the field in range starts the run, which asks first.
            f.field->setText(f.accepted);
            // The confirmation is answered with Cancel, so nothing prints and the dialog stays
            // open for the next round. It counts 3 labels because From is 1 and To is 3.
            ui.answer(common::vbCancel);
            QTest::keyClick(f.field, p.key, p.modifiers);
            ASSERT_TRUE(QTest::qWaitFor([&] { return ui.boxes.size() == before + 2; }));
            EXPECT_EQ(ui.boxes.back().text, "3 label(s) will be printed ");
        }

    // Enter on another button presses that one.
    dlg->cmdCan->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dlg->cmdCan->hasFocus(); }));
    // Enter on Cancel closes the dialog instead of running Ok.
    QTest::keyClick(dlg->cmdCan, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dlg; }));
}

TEST_F(LabelPrintDialogTest, ADamagedMarkerIsReportedOnceAndLabelEntryStaysUsable)
{
    readyLabelEntry(plainMarkers(3));
    {
        // Marker 3 points past the lines of the set.
        common::MarkerIndexRecord rec = testing_support::indexRecordAt(st.IdxPath, 3);
        rec.MrkFirst = 999;
        common::RecordFile idx(st.IdxPath, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        // Marker records follow kHeaderIndexRecords header records, so marker 3 is stored at that
        // offset.
        idx.write(3 + common::kHeaderIndexRecords, rec.encode());
    }
    const QString damaged = "Error 59 = Marker 3 is damaged: its lines are not in the set.";

    ui.answer(); // label entry opens on marker 4, marker 3 in its preview
    QPointer<entry::frmLabEnt> entryWin = testing_support::openLabelEntry(st, f.databasePath());
    ASSERT_TRUE(entryWin);
    entryWin->CmdPrint->click();
    dlg = qobject_cast<frmLabprt *>(st.windows.loaded("frmLabprt"));
    ASSERT_TRUE(dlg);
    ui.answer();
    dlg->cmdOk->click();
    // The first box comes from label entry previewing marker 3, and the second comes from Ok. Each
    // report is made once.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].text, damaged);
    EXPECT_EQ(ui.boxes[1].text, damaged);
    dlg->close();

    // Moving to the scroll bar shows the marker under it, and says once what it cannot show.
    entryWin->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(entryWin));
    ui.answer();
    // TabFocusReason makes the scroll bar take the focus as if from the keyboard, which shows
    // marker 3 under it and brings the third box.
    entryWin->VscrLab->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(ui.boxes.size(), 3u);
    // The window coming back, as it does when that box closes, says nothing more.
    for (int i = 0; i < 3; ++i) {
        auto other = std::make_unique<QWidget>();
        other->show();
        other->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(other.get()));
        // Destroying the other window lets label entry become active again.
        other.reset();
        entryWin->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(entryWin));
        ASSERT_TRUE(QTest::qWaitFor([&] { return entryWin->VscrLab->hasFocus(); }));
    }
    EXPECT_EQ(ui.boxes.size(), 3u);

    entryWin->close();
    EXPECT_FALSE(entryWin && entryWin->isVisible());
    // Closing label entry shows no box about the damaged marker.
    EXPECT_EQ(ui.boxes.size(), 3u);
}

TEST_F(LabelPrintDialogTest, DialogsOpenedFromLabelEntryStayAboveIt)
{
    // A real main window is used, so the transient parents can be compared with it.
    QMainWindow main;
    ASSERT_FALSE(testing_support::showMainWindow(main, {40, 30, 1300, 900}).isEmpty());
    readyLabelEntry(plainMarkers(2));
    entry::registerEntryDialogs(st.windows);
    QPointer<entry::frmLabEnt> entryWin = testing_support::openLabelEntry(st, f.databasePath());
    ASSERT_TRUE(entryWin);
    ASSERT_TRUE(entryWin->windowHandle());
    EXPECT_EQ(entryWin->windowHandle()->transientParent(), main.windowHandle());

    // The window manager keeps a dialog above the window it is transient for: were it the main
    // window's, a click into label entry would put label entry over it.
    const std::pair<const char *, std::function<void()>> openings[] = {
        {"frmLabprt", [&] { QTest::keyClick(entryWin->txtLab[0], Qt::Key_P, Qt::AltModifier); }},
        {"frmCopies", [&] { entryWin->cmdCopy->click(); }},
    };
    for (const auto &[name, openIt] : openings) {
        SCOPED_TRACE(name);
        entryWin->activateWindow();
        ASSERT_TRUE(testing_support::waitActive(entryWin));
        openIt();
        QPointer<QWidget> dialog = st.windows.loaded(name);
        ASSERT_TRUE(dialog && dialog->isVisible() && dialog->windowHandle());
        EXPECT_EQ(dialog->windowHandle()->transientParent(), entryWin->windowHandle());
        dialog->close();
    }

    // The Open Set chooser that closing label entry opens stays above the main window.
    entryWin->activateWindow();
    ASSERT_TRUE(testing_support::waitActive(entryWin));
    entryWin->close();
    // This is the plain widget that readyLabelEntry registers as frmGetSet.
    QWidget *chooser = st.windows.loaded("frmGetSet");
    ASSERT_TRUE(chooser && chooser->isVisible() && chooser->windowHandle());
    EXPECT_EQ(chooser->windowHandle()->transientParent(), main.windowHandle());
    chooser->close();
    main.close();
}

// What the dialog prints on must be there and read whole: without its stock row, point size
// and settings it would print on defaults. Each case shows one box and opens no dialog.
TEST_F(LabelPrintDialogTest, ADialogThatCouldNotReadItsStockDoesNotOpen)
{
    const QString db = f.databasePath();
    // The database is kept as shipped and restored after each case, so the damage or deletion done
    // by one case does not reach the next.
    ASSERT_TRUE(QFile::copy(db, db + ".as-shipped"));
    const struct {
        const char *name;
        std::function<void()> before, after;
        QString box; // the box's text, or its start
    } cases[] = {
        {"the database gone for a moment",
         [&] { ASSERT_TRUE(QFile::rename(db, db + ".away")); }, [&] { ASSERT_TRUE(QFile::rename(db + ".away", db)); },
         "Error 3024 = "},
        {"the product deleted from the catalogue since the set was opened",
         [&] { f.runSql({"DELETE FROM tblProd WHERE ProdCode = 68"}); }, {}, "Product code not found"},
        {"the point code deleted likewise", [&] { f.runSql({"DELETE FROM tblStyle WHERE PointSiz = 10"}); }, {},
         "Style not found"},
        {"the settings row on a page that cannot be read",
         [&] {
             // The settings are written first, and then the table's last page is damaged.
             f.writeSettings({{"DTop", 102}, {"DLeft", 147}});
             f.damageLastPageOf("tblDeflt");
         },
         {}, "Error 3051 = "},
        {"the product on a later page of the stock table, which cannot be read",
         [&] {
             // The products below 1000 are copied under codes raised by 1000, 2000 and 3000 so the
             // table spans more pages. Product 68 then takes the highest rowid, which puts it on
             // the damaged last page.
             QStringList spread;
             for (int more : {1000, 2000, 3000})
                 spread << QString("INSERT INTO tblProd (ProdCode, Desc_1, Active) SELECT ProdCode + %1, "
                                   "'Spare ' || (ProdCode + %1), Active FROM tblProd WHERE ProdCode < 1000")
                               .arg(more);
             spread << "UPDATE tblProd SET rowid = (SELECT max(rowid) + 1 FROM tblProd) WHERE ProdCode = 68";
             f.runSql(spread);
             f.damageLastPageOf("tblProd");
             // The rows before that page still read: the table fails part-way.
             f.runSql({"SELECT * FROM tblProd ORDER BY rowid LIMIT 1"});
         },
         {}, "Error 3051 = "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        c.before();
        ui.answer();
        // waitActive is false because the dialog is expected not to open.
        open(3, false);
        if (c.after)
            c.after();
        EXPECT_EQ(ui.boxes.size(), 1u);
        if (!ui.boxes.empty())
            EXPECT_TRUE(ui.boxes[0].text.startsWith(c.box)) << ui.boxes[0].text.toStdString();
        EXPECT_FALSE(dlg) << "no dialog to press Ok in";
        EXPECT_EQ(st.printers().currentPrinter(), "Office") << "the program's printer is back";
        closeDialog();
        // The shipped copy is restored for the next case.
        ASSERT_TRUE(QFile::remove(db) && QFile::copy(db + ".as-shipped", db));
    }
}

TEST_F(LabelPrintDialogTest, ASetWithoutMarkersClosesOnEntry)
{
    ui.answer();
    // A set with no markers.
    open(0, false);
    // From the first box onwards the dialog cannot be used: it says so and closes.
    if (dlg)
        dlg->txtFrm->setFocus();
    // As soon as a box takes the focus, the dialog shows its message and closes itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "label(s) will be printed");
}

} // namespace

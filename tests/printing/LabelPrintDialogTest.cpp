#include "LabelPrintFixture.h"
#include "common/AppState.h"
#include "common/Database.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using printing::frmLabprt;

class LabelPrintDialogTest : public testing_support::LabelPrintFixture {
protected:
    // Opens the dialog on a set of product 68 with that many markers, as label entry does.
    frmLabprt *open(int markers, bool waitActive = true)
    {
        openSet(plainMarkers(markers));
        if (dlg && waitActive) {
            dlg->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(dlg));
        }
        return dlg;
    }
};

TEST_F(LabelPrintDialogTest, OpensOnTheProductPrinterWithTheSettingsOptions)
{
    f.writeSettings({{"DVarCop", 1}, {"DOddEvn", 1}, {"UseGraphics", 1}, {"DLeft", -20}, {"DTop", 15}});
    QFile btw(f.path("68.btw"));
    ASSERT_TRUE(btw.open(QIODevice::WriteOnly));
    btw.close();

    ASSERT_TRUE(open(3));
    EXPECT_EQ(dlg->windowTitle(), "Label Printing");
    EXPECT_EQ(dlg->cmdAlgn->text(), "Print &Alignment");
    EXPECT_EQ(st.printers().currentPrinter(), "Thermal");
    const printing::LabelPrintState &s = printing::labelPrintState(st);
    EXPECT_EQ(s.PrtKind, 1);
    EXPECT_EQ(dlg->lblFont->text(), "Thermal - " + QString("Arial").leftJustified(20) + " (Spc)");
    EXPECT_EQ(s.UseBtw, -1);
    EXPECT_EQ(dlg->txtFrm->text(), "1");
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
    QTRY_VERIFY(dlg->txtVar->hasFocus());
    QTest::keyClicks(dlg->txtVar, "2.5");
    EXPECT_EQ(s.VarCopies, 2);
    dlg->txtVar->selectAll();
    QTest::keyClicks(dlg->txtVar, "9e9x0");
    EXPECT_EQ(dlg->txtVar->text(), "9e9x"); // four characters typed at most
    EXPECT_EQ(s.VarCopies, 10000);
    dlg->txtFrm->setFocus();
    QTRY_VERIFY(dlg->txtFrm->hasFocus());
    EXPECT_EQ(dlg->txtVar->text(), "10000");

    // Escape anywhere cancels; closing puts the program's printer back.
    QTest::keyClick(dlg->txtFrm, Qt::Key_Escape);
    QTRY_VERIFY(!dlg);
    EXPECT_EQ(st.printers().currentPrinter(), "Office");
}

TEST_F(LabelPrintDialogTest, AProductPrinterThatIsNotInstalledLeavesTheCurrentOne)
{
    st.PrinterNames[1] = "Gone";
    printers->installed.append(platform::PrinterInfo{"Zebra_Backroom", "usb"});
    st.printers().setCurrentPrinter("Zebra_Backroom");
    ASSERT_TRUE(open(1));
    EXPECT_EQ(st.printers().currentPrinter(), "Zebra_Backroom");
    EXPECT_TRUE(dlg->lblFont->text().startsWith("Zebra_Backroom - "));
    EXPECT_EQ(printing::labelPrintState(st).PrtKind, 1);
}

TEST_F(LabelPrintDialogTest, ActivationSelectsTheProductPrinterAgain)
{
    ASSERT_TRUE(open(2));
    st.printers().setCurrentPrinter("Office");
    auto *other = new QWidget;
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    other->close();
    dlg->activateWindow();
    QTRY_COMPARE(st.printers().currentPrinter(), QString("Thermal"));
    EXPECT_EQ(dlg->HelpContextID, 58);
}

TEST_F(LabelPrintDialogTest, RefusedFieldsKeepTheFocusAndOkChecksTheRange)
{
    ASSERT_TRUE(open(3));
    dlg->txtFrm->setFocus();
    QTRY_VERIFY(dlg->txtFrm->hasFocus());
    dlg->txtFrm->setText("abc");
    ui.answer();
    dlg->txtTo->setFocus();
    QTRY_VERIFY(dlg->txtFrm->hasFocus());
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes.back().text, "Label number must be between 1 and 3");
    EXPECT_EQ(dlg->txtFrm->text(), "abc");

    dlg->txtFrm->setText("3");
    dlg->txtTo->setText("2");
    ui.answer();
    dlg->cmdOk->click();
    EXPECT_EQ(ui.boxes.back().text, "To must be equal to or greater than From");

    // On entry as many characters are selected as the trimmed text has, from the first.
    dlg->txtLeft->setText(" 12 ");
    dlg->txtLeft->setFocus();
    QTRY_VERIFY(dlg->txtLeft->hasFocus());
    EXPECT_EQ(dlg->txtLeft->selectionStart(), 0);
    EXPECT_EQ(dlg->txtLeft->selectedText(), " 1");
}

TEST_F(LabelPrintDialogTest, ASetWithoutMarkersClosesOnEntry)
{
    ui.answer();
    open(0, false);
    // From the first box onwards the dialog cannot be used: it says so and closes.
    if (dlg)
        dlg->txtFrm->setFocus();
    QTRY_VERIFY(!dlg);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "label(s) will be printed");
}

} // namespace

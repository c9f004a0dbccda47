/*
 * Tests the default-printer dialog PrtSetup, and ClearPrinters, against a fresh database, four
 * fake printers and the English language file. The fixture opens two windows, frmLabprt and
 * frmprint, each with a hidden lblFromSetup label that receives the dialog's answer. The dialog is
 * opened through the window registry, with lblFrom naming the opener it came from. After each
 * action the test reads the tblPrt row back, checks that the slot table in st was reloaded to
 * match, and reads both answer labels.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "common/PrinterTable.h"
#include "shell/PrtSetup.h"
#include "shell/SubMenus.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Readable values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// gtest uses these overloads to print QString and QVariant values in failure messages.
inline void PrintTo(const QVariant &v, std::ostream *os) { *os << v.toString().toStdString(); }

using namespace common;
using namespace shell;
using testing_support::FakePrinters;

namespace {

// A window that asks for the default-printer answer, with its hidden answer label.
QWidget *answerWindow(AppState &)
{
    // The label is never shown or laid out; only its object name and its text matter to answerOf.
    auto *w = new QWidget;
    auto *label = new QLabel(QStringLiteral("untouched"), w);
    label->setObjectName(QStringLiteral("lblFromSetup"));
    return w;
}

class PrtSetupTest : public ::testing::Test {
protected:
    PrtSetupTest()
    {
        auto fake = std::make_unique<FakePrinters>(QList<platform::PrinterInfo>{{"Office", "CUPS:"},
                                                                                {"Thermal-A", "usb:/1"},
                                                                                {"Office Fax", "fax:"},
                                                                                {"Thermal-B", "usb:/2"}},
                                                   "Office");
        printers = fake.get();
        st.setPrinterSystem(std::move(fake));
        folder.copyShipped("Language.eng");
        folder.makeDatabase(false);
        st.AppDir = folder.dir();
        OpenLanguageFile(st, "eng");
        registerSubMenus(st.windows);
        st.windows.registerWindow("frmLabprt", answerWindow);
        st.windows.registerWindow("frmprint", answerWindow);
        // Both opener windows are opened up front, so the dialog has loaded windows to answer.
        st.windows.show(st, "frmLabprt");
        st.windows.show(st, "frmprint");
        reloadTable();
    }
    ~PrtSetupTest() override
    {
        // Deleting null does nothing, so a window that was never opened or is already gone causes
        // no trouble here.
        for (const char *name : {"frmLabprt", "frmprint", "PrtSetup"})
            delete st.windows.loaded(name);
    }

    void reloadTable()
    {
        db::Database d;
        d.Open(folder.databasePath());
        LoadPrinterTable(st, *d.OpenRecordset("tblPrt"));
    }

    // Stores the printer row: the default printer and product 68 on slot 1.
    void storeRow(const QString &dflt)
    {
        db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblPrt");
        rs->AddNew();
        rs->setValue(0, 1);
        rs->setValue(1, dflt);
        for (int n = 1; n <= 10; ++n) {
            // Slot 1 maps product 68 to Thermal-A, and every other slot is empty.
            rs->setValue(2 * n, n == 1 ? 68 : -1);
            rs->setValue(2 * n + 1, n == 1 ? QStringLiteral("Thermal-A") : QStringLiteral(""));
        }
        rs->Update();
        reloadTable();
    }

    // The stored row's columns, empty when there is none.
    QVariantList storedRow()
    {
        db::Database d;
        d.Open(folder.databasePath());
        auto rs = d.OpenRecordset("tblPrt");
        // Seeks record 1 through the RecIndx index; 22 columns is the record number, the default
        // printer and ten code/name pairs.
        rs->setIndex("RecIndx");
        rs->Seek("=", 1);
        QVariantList row;
        if (!rs->NoMatch())
            for (int i = 0; i < 22; ++i)
                row << rs->value(i);
        return row;
    }

    QVariantList clearedRow()
    {
        QVariantList row{1, QStringLiteral("")};
        for (int n = 1; n <= 10; ++n)
            row << -1 << QStringLiteral("");
        return row;
    }

    PrtSetup *openDialog(const QString &from)
    {
        // A dialog closed before is gone once its deletion has run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // lblFrom tells the dialog which opener to answer; an empty value names neither opener
        // window.
        return qobject_cast<PrtSetup *>(st.windows.show(st, "PrtSetup", {{"lblFrom", from}}));
    }

    QString answerOf(const char *window)
    {
        return st.windows.loaded(window)->findChild<QLabel *>("lblFromSetup")->text();
    }

    testing_support::TestProgramFolder folder;
    testing_support::ScriptedUi ui;
    AppState st{ui};
    FakePrinters *printers;
};

QStringList listed(PrtSetup *dlg)
{
    QStringList lines;
    for (int i = 0; i < dlg->lstPrt->count(); ++i)
        lines << dlg->lstPrt->item(i)->text();
    return lines;
}

} // namespace

TEST(PrinterListTest, FaxDevicesInAnyCaseAreLeftOut)
{
    const QList<platform::PrinterInfo> installed{
        {"Office", "CUPS:"}, {"fax-2", "a"}, {"TeleFax", "b"}, {"FAX", "c"}, {"Faks", "d"}, {"Zebra", "usb:/1"}};
    // Any name containing fax in any case is dropped, so fax-2, TeleFax and FAX go while Faks
    // stays; each line is the port followed by the name.
    EXPECT_EQ(printerListLines(installed), (QStringList{"CUPS: Office", "d Faks", "usb:/1 Zebra"}));
}

TEST_F(PrtSetupTest, OpensOnTheStoredDefaultWithFaxDevicesUnlisted)
{
    const struct {
        const char *stored; // nullptr: no row
        const char *current;
        QString shown;
    } cases[] = {
        {"Thermal-A", "Office", "usb:/1 Thermal-A"},
        {"Office Fax", "Office", "fax: Office Fax"}, // shown though not listed
        {" Thermal-B  ", "Office", "usb:/2 Thermal-B"},
        {"Gone", "Thermal-B", "usb:/2 Thermal-B"}, // not installed: the printer current at the last load
        {"", "Thermal-A", "usb:/1 Thermal-A"},
        {nullptr, "Thermal-B", "usb:/2 Thermal-B"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "no row");
        // Each case starts from a fresh database, so a row from the previous case cannot remain.
        QFile::remove(folder.databasePath());
        folder.makeDatabase(false);
        st.printers().setCurrentPrinter(c.current);
        if (c.stored)
            storeRow(c.stored);
        else
            reloadTable();
        QPointer<PrtSetup> dlg = openDialog("lab prt");
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Default printer selection"));
        EXPECT_EQ(listed(dlg), (QStringList{"CUPS: Office", "usb:/1 Thermal-A", "usb:/2 Thermal-B"}));
        // Nothing is selected on opening; lblDef alone shows the stored default.
        EXPECT_TRUE(dlg->lstPrt->selectedItems().isEmpty());
        EXPECT_EQ(dlg->lblDef->text(), c.shown);
        dlg->cmdCancel->click();
    }
}

TEST_F(PrtSetupTest, AcceptWritesOnlyAnotherPrinterAndAnswersItsOpener)
{
    enum Pick { None, Click, DoubleClick };
    const struct {
        const char *name;
        bool row;
        Pick pick;
        int line; // in the list
        QString from;
        QVariant stored; // DfltPrt afterwards
        QString labprt, print;
    } cases[] = {
        {"no choice", true, None, 0, "lab prt", "Thermal-A", "", "untouched"},
        {"the same printer, from batch printing", true, Click, 1, "print", "Thermal-A", "untouched", "untouched"},
        {"another, from label printing", true, Click, 2, "lab prt", "Thermal-B", "yes", "untouched"},
        {"another by double click, from batch printing", true, DoubleClick, 0, "print", "Office", "untouched", "untouched"},
        {"the same printer, from label printing", true, Click, 1, "lab prt", "Thermal-A", "", "untouched"},
        {"another, from the listing window", true, Click, 2, "", "Thermal-B", "untouched", "untouched"},
        {"no row yet", false, Click, 2, "lab prt", "Thermal-B", "yes", "untouched"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.databasePath());
        folder.makeDatabase(false);
        if (c.row)
            storeRow("Thermal-A");
        for (const char *w : {"frmLabprt", "frmprint"})
            st.windows.loaded(w)->findChild<QLabel *>("lblFromSetup")->setText("untouched");

        QPointer<PrtSetup> dlg = openDialog(c.from);
        ASSERT_TRUE(dlg);
        if (c.pick == Click) {
            dlg->lstPrt->item(c.line)->setSelected(true);
            dlg->cmdAccept->click();
        } else if (c.pick == DoubleClick) {
            emit dlg->lstPrt->itemDoubleClicked(dlg->lstPrt->item(c.line));
        } else {
            dlg->cmdAccept->click();
        }
        EXPECT_FALSE(dlg && dlg->isVisible()) << "Accept closes the dialog";

        const QVariantList row = storedRow();
        ASSERT_EQ(row.size(), 22);
        EXPECT_EQ(row[1], c.stored);
        EXPECT_EQ(row[2], c.row ? 68 : -1) << "the slots are kept, or made empty with the new row";
        EXPECT_EQ(st.PrinterNames[0], c.stored.toString()) << "the slot table follows the stored row";
        EXPECT_EQ(answerOf("frmLabprt"), c.labprt);
        EXPECT_EQ(answerOf("frmprint"), c.print);
    }
}

TEST_F(PrtSetupTest, NothingChosenWritesNothingEvenWhenTheLoadedPrinterIsGone)
{
    storeRow("Thermal-A");
    // The installed list is emptied after the table was loaded, so the stored default is no longer
    // found.
    printers->installed.clear(); // removed since the table was loaded
    QPointer<PrtSetup> dlg = openDialog("lab prt");
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->lblDef->text().isEmpty());
    dlg->cmdAccept->click();
    EXPECT_EQ(storedRow().value(1), QVariant("Thermal-A"));
    EXPECT_EQ(answerOf("frmLabprt"), QString());
}

TEST_F(PrtSetupTest, CancelWritesAndAnswersNothing)
{
    storeRow("Thermal-A");
    // Cancel is checked both by its button and by Escape in the list.
    for (bool escape : {false, true}) {
        QPointer<PrtSetup> dlg = openDialog("lab prt");
        dlg->lstPrt->item(2)->setSelected(true);
        // Selecting a line updates lblDef at once, before any Accept.
        EXPECT_EQ(dlg->lblDef->text(), QStringLiteral("usb:/2 Thermal-B"));
        if (escape)
            QTest::keyClick(dlg->lstPrt, Qt::Key_Escape);
        else
            dlg->cmdCancel->click();
        EXPECT_FALSE(dlg && dlg->isVisible());
    }
    EXPECT_EQ(storedRow().value(1), QVariant("Thermal-A"));
    EXPECT_EQ(answerOf("frmLabprt"), QStringLiteral("untouched"));
}

TEST_F(PrtSetupTest, ClearPrintersEmptiesOrCreatesTheRowOnlyOnYes)
{
    storeRow("Thermal-A");
    // The first reply is No, so the row and the slot table must stay as they were.
    ui.answer(vbNo);
    ClearPrinters(st);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Are you sure you want to clear all printers in default file?"));
    EXPECT_EQ(ui.boxes[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.boxes[0].defaultButton, 2);
    EXPECT_EQ(st.MsgAnswer, vbNo);
    EXPECT_EQ(storedRow().value(1), QVariant("Thermal-A"));
    EXPECT_EQ(st.PrinterCodes[1], 68);

    // The current printer is changed before the clear, so slot 0 can be seen falling back to it.
    st.printers().setCurrentPrinter("Thermal-B");
    ui.answer(vbYes);
    ClearPrinters(st);
    EXPECT_EQ(storedRow(), clearedRow());
    EXPECT_EQ(st.PrinterNames[0], QStringLiteral("Thermal-B")) << "slot 0 falls back to the current printer";
    EXPECT_EQ(st.PrinterCodes[1], -1);
    EXPECT_TRUE(st.PrinterNames[1].isEmpty());

    // A fresh database without the row checks that clearing creates it.
    QFile::remove(folder.databasePath());
    folder.makeDatabase(false);
    ui.answer(vbYes);
    ClearPrinters(st);
    EXPECT_EQ(storedRow(), clearedRow()) << "a database without the row gets it";
}

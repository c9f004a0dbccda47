/*
 * Drives the print selection screen through the BatchPrintSetup fixture. Each test writes sets
 * into the fixture's data directory, opens the screen, then clicks, keys or focuses its widgets
 * while the fixture's ui records every message box. A box that needs an answer must have one
 * queued with c.ui.answer() before the action that shows it. c.add chooses a set in the screen's
 * file picker and adds it. It returns the text of any box that adding raised, or an empty string
 * when the set went into the list. The tests cover the opening defaults, the printer label, the
 * list's add and remove rules, margin checks and access keys.
 */
#include "BatchPrintFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

using testing_support::BatchPrintSetup;

// Product 68 owns no printer slot; product 30 owns slot 1.
class PrintScreenTest : public ::testing::Test {
protected:
    // Slot 1 goes to product 30 on Therm, while products 68 and 123 own no slot. Every test starts
    // with the screen open, and a failed open stops the test before c.dlg is touched.
    void SetUp() override
    {
        c.assign(1, 30, "Therm");
        c.writeSet("P1.I01", 68, {{{"P1"}}});
        c.writeSet("P2.I02", 68, {{{"P2"}}});
        // The fourth writeSet argument marks a landscape set, as the add rules below show: P3 and
        // Q1 are landscape, and P1, P2 and R1 are portrait.
        c.writeSet("P3.I03", 68, {{{"P3"}}}, true);
        c.writeSet("Q1.I01", 30, {{{"Q1"}}}, true);
        c.writeSet("R1.I01", 123, {{{"R1"}}});
        ASSERT_TRUE(c.open());
    }
    // Gives the full path of a set file in the fixture's data directory, which is how list entries
    // name it.
    QString data(const QString &name) { return c.f.path("data/" + name); }

    BatchPrintSetup c;
};

TEST_F(PrintScreenTest, OpensWithTheDefaultsAndTheDefaultLabelPrinter)
{
    batchprint::frmprint *dlg = c.dlg;
    EXPECT_EQ(dlg->windowTitle(), "Print Selection Screen");
    EXPECT_EQ(dlg->txtCopy->text(), "1");
    EXPECT_EQ(dlg->txtVar->text(), "1");
    EXPECT_EQ(dlg->txtTop->text(), "0");
    EXPECT_EQ(dlg->txtLeft->text(), "0");
    EXPECT_FALSE(dlg->chkBold->isChecked());
    EXPECT_FALSE(dlg->chkBckwrd->isChecked());
    EXPECT_EQ(dlg->SerNumChar, "$");
    EXPECT_EQ(dlg->SerAlphaChar, "!");
    EXPECT_EQ(dlg->ListTherm1->count(), 13);
    EXPECT_EQ(dlg->ListTherm2->count(), 5);
    // An installed printer is shown as its name followed by a space; a removed one carries " (not
    // installed)" instead, as the printer cases below show.
    EXPECT_EQ(dlg->lblPrinter->text(), "Office ");
    EXPECT_EQ(c.st.printers().currentPrinter(), "Office");
    // The file picker starts in the fixture's data directory.
    EXPECT_EQ(dlg->picker->dirPath(), c.f.path("data"));

    // Closing puts the printer of the slot table's load back.
    c.st.printers().setCurrentPrinter("Therm");
    // The current printer was switched to Therm just above, so finding Office after Cancel shows
    // that closing restores it.
    dlg->cmdCancel->click();
    // The screen is deleted later, so c.dlg reads empty only after the posted deferred deletions
    // have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg);
    EXPECT_EQ(c.st.printers().currentPrinter(), "Office");
}

// The screen names the printer the run takes for a set without a slot of its own (product 68),
// or says that printer is not installed; it never names another in its place. "Spare" is
// current when the screen opens. A run that meets a printer not installed names it, and the
// product it prints.
TEST(PrintScreenPrinter, NamesThePrinterTheRunTakesOrSaysItIsNotInstalled)
{
    // Worked case: Ghost is the default label printer but is not installed. The label reads "Ghost
    // (not installed)", Spare stays current, and the run shows the printer error naming Ghost.
    // When product 68 itself owns slot 1, the label still names Therm, while the run tries slot
    // 1's Gone and fails.
    const struct {
        const char *name;
        const char *labelPrinter; // slot 0
        qint16 code;              // slot 1's product and printer
        const char *slotPrinter;
        const char *shown;
        const char *current; // the program's current printer after the load
        const char *runs;    // where the run prints product 68, "" for the printer error, nullptr: not run
        const char *missing; // the printer the printer error names
    } cases[] = {
        {"installed, beside another product's removed printer", "Therm", 30, "Gone", "Therm ", "Therm", "Therm",
         nullptr},
        {"default label printer removed", "Ghost", 30, "Therm", "Ghost (not installed)", "Spare", "", "Ghost"},
        {"removed printer in the slot of product code 0, which the screen asks for", "Therm", 0, "Gone",
         "Gone (not installed)", "Spare", nullptr, nullptr},
        {"the product's own printer removed", "Therm", 68, "Gone", "Therm ", "Therm", "", "Gone"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh fixture is built for each case with three printers installed; any other name a
        // case uses is not installed.
        BatchPrintSetup c({{"Office", "cups", {}, "PELK-T1 Label Printer"},
                           {"Therm", "usb", {}, "PELK-T1 Label Printer"},
                           {"Spare", "usb", {}, "PELK-T1 Label Printer"}});
        // Slot 0 holds the default label printer, which the screen names for a slot-less product.
        c.st.PrinterNames[0] = k.labelPrinter;
        c.assign(1, k.code, k.slotPrinter);
        // Spare is made current first, so the current column tells whether opening the screen
        // switched printers.
        c.st.printers().setCurrentPrinter("Spare");
        ASSERT_TRUE(c.open());
        EXPECT_EQ(c.dlg->lblPrinter->text(), k.shown);
        EXPECT_EQ(c.st.printers().currentPrinter(), k.current);
        EXPECT_TRUE(c.ui.boxes.empty()) << "the screen stays without a message";
        // Some cases only check the screen as it opens.
        if (!k.runs)
            continue;

        c.writeSet("P.I01", 68, {{{"P"}}});
        ASSERT_EQ(c.add("P.I01"), "");
        // An empty run means the printer error box is expected, so its answer is queued before
        // printing.
        if (!*k.runs)
            c.ui.answer(); // the printer error
        // The count box reports slot 1 only when product 68 owns it; otherwise the set counts
        // under the default.
        EXPECT_EQ(c.print(), k.code == 68 ? "Labels to print - Printer #1 = 1" : "Labels to print - Default = 1");
        if (*k.runs) {
            // The set's one line reached the printer the case names.
            EXPECT_EQ(c.pieces(k.runs), "P");
        } else {
            EXPECT_EQ(c.ui.boxes.back().text, QString("Printer error, check printer setup\n\nProduct 68 prints on %1 "
                                                      "(not installed).")
                                                  .arg(k.missing));
            EXPECT_TRUE(c.trace.isEmpty()) << "nothing printed";
        }
    }
}

TEST_F(PrintScreenTest, TheSettingsRowPresetsTheOptions)
{
    // The open screen is closed and deleted first, so the next open builds a new one that reads
    // the settings row written below.
    c.dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // BackWardPrint -1 checks the backward box, and DvJust 2 selects optVert[2].
    c.f.writeSettings({{"DBold", 1}, {"DTop", 25}, {"DLeft", 40}, {"DSerNum", "#"}, {"DSerAlpha", "@"},
                       {"BackWardPrint", -1}, {"DvJust", 2}, {"Dunder", 1}});
    batchprint::frmprint *dlg = c.open();
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->chkBold->isChecked());
    EXPECT_TRUE(dlg->chkBckwrd->isChecked());
    EXPECT_EQ(dlg->txtTop->text(), "25");
    EXPECT_EQ(dlg->txtLeft->text(), "40");
    EXPECT_TRUE(dlg->optVert[2]->isChecked());
    EXPECT_EQ(dlg->SerNumChar, "#");
    EXPECT_EQ(dlg->SerAlphaChar, "@");
    EXPECT_EQ(dlg->Underline, 1);
}

// Each row adds one set to the list as it stands after the rows before it.
TEST_F(PrintScreenTest, AddFollowsTheRulesOfProductAndOrientation)
{
    // Trace: P1 sets the list to product 68, portrait. Q1 owns a slot, so its landscape is taken.
    // P2 is portrait after that landscape set and is refused, as is R1 for being a different
    // slot-less product. P3 matches 68 and the landscape set before it.
    const struct {
        const char *file;
        const char *box; // "" when the set is added
        int entries;
    } steps[] = {
        {"P1.I01", "", 1},  // slot-less product P, portrait
        {"Q1.I01", "", 2},  // Q owns a slot: any orientation
        {"P2.I02", "All Files must have the same product code and orientation.", 2}, // the set before was landscape
        {"Q1.I01", "", 3},  // the same set may be added again
        {"R1.I01", "All Files must have the same product code and orientation.", 3}, // another slot-less product
        {"P3.I03", "", 4},  // P landscape after a landscape set
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.file);
        EXPECT_EQ(c.add(s.file), s.box);
        EXPECT_EQ(c.dlg->lstPrint->count(), s.entries);
        // A refusal puts the focus back on the picker's file list.
        if (s.box[0]) {
            EXPECT_EQ(c.dlg->focusWidget(), c.dlg->picker->files);
        }
    }
    // Entries read as the three-digit product code, a dash and the full path; the repeated Q1
    // entry is kept.
    EXPECT_EQ(c.entries(), (QStringList{"030 - " + data("Q1.I01"), "030 - " + data("Q1.I01"), "068 - " + data("P1.I01"),
                                        "068 - " + data("P3.I03")}))
        << "sorted by product code, then path";

    // Clear All starts afresh: the next set is taken whatever its product and orientation.
    c.dlg->cmdClear->click();
    EXPECT_EQ(c.dlg->lstPrint->count(), 0);
    // ListProd returns to 0, which is what lets R1 in next.
    EXPECT_EQ(c.dlg->ListProd, 0);
    EXPECT_EQ(c.add("R1.I01"), "");
    EXPECT_EQ(c.entries(), QStringList{"123 - " + data("R1.I01")});
}

TEST_F(PrintScreenTest, AddRefusesSetsThatCannotBePrinted)
{
    // The last argument makes DBL double-sided, which this screen refuses.
    c.writeSet("DBL.I01", 68, {{{"a", "b"}}}, false, 1, true);
    c.writeSet("NOPROD.I01", 999, {{{"x"}}});
    c.writeSet("NOMRK.I01", 68, {{{"x"}}});
    // With its marker file gone, NOMRK's index open fails, and the message names the marker path
    // with an upper-case extension.
    QFile::remove(data("NOMRK.m01"));
    // The marker file is found whatever the case of its letters.
    c.writeSet("UPPER.I01", 68, {{{"x"}}});
    ASSERT_TRUE(QFile::rename(data("UPPER.m01"), data("UPPER.M01")));

    EXPECT_EQ(c.add("NOMRK.I01"), "Error in index file open - Please check files " + data("NOMRK.M01"));
    EXPECT_EQ(c.add("DBL.I01"), "Can't print double sided Files in this screen");
    // Choosing NOPROD already shows "Product code not found" in the product display, and this
    // answer covers that box. Adding then shows the same text again, hence the check on the box
    // before last.
    c.ui.answer(); // the product display, when the set is chosen
    EXPECT_EQ(c.add("NOPROD.I01"), "Product code not found");
    ASSERT_GE(c.ui.boxes.size(), 2u);
    EXPECT_EQ(c.ui.boxes[c.ui.boxes.size() - 2].text, "Product code not found");
    // None of the refused sets reached the list.
    EXPECT_EQ(c.dlg->lstPrint->count(), 0);
    EXPECT_EQ(c.add("UPPER.I01"), "");
    EXPECT_EQ(c.entries(), QStringList{"068 - " + data("UPPER.I01")});

    // Nothing chosen.
    c.dlg->picker->files->clearSelection();
    c.dlg->picker->files->setCurrentItem(nullptr);
    c.ui.answer();
    c.dlg->cmdAdd->click();
    EXPECT_EQ(c.ui.boxes.back().text, "Must have a File selected");
}

TEST_F(PrintScreenTest, AddSetsTheCutPieceBoxesFromTheFirstProduct)
{
    c.writeSet("SHEET.I01", 82, {{{"x"}}}); // laser sheets, 4 across and 10 a page
    EXPECT_EQ(c.add("SHEET.I01"), "");
    // The first set's sheet product enables both cut-piece boxes and presets each to 1.
    EXPECT_TRUE(c.dlg->txtCols->isEnabled());
    EXPECT_EQ(c.dlg->txtCols->text(), "1");
    EXPECT_TRUE(c.dlg->txtRows->isEnabled());
    EXPECT_EQ(c.dlg->txtRows->text(), "1");
    EXPECT_EQ(c.st.CurAcross, 1) << "label entry's labels across are not the list's";

    c.dlg->cmdClear->click();
    EXPECT_EQ(c.add("P1.I01"), "");
    // A slot-less label product disables the boxes and empties the columns box.
    EXPECT_FALSE(c.dlg->txtCols->isEnabled());
    EXPECT_EQ(c.dlg->txtCols->text(), "");
    EXPECT_FALSE(c.dlg->txtRows->isEnabled());
}

TEST_F(PrintScreenTest, RemoveTakesTheChosenEntryAndEmptiesTheProduct)
{
    ASSERT_EQ(c.add("P1.I01"), "");
    // The list holds an entry, but none is chosen, so Remove shows a box, answered here.
    c.ui.answer();
    c.dlg->cmdRemove->click();
    EXPECT_EQ(c.ui.boxes.back().text, "No File selected");

    QListWidgetItem *item = c.dlg->lstPrint->item(0);
    c.dlg->lstPrint->setCurrentItem(item);
    // Double-clicking the chosen entry removes it; once the list is empty, ListProd returns to 0.
    emit c.dlg->lstPrint->itemDoubleClicked(item);
    EXPECT_EQ(c.dlg->lstPrint->count(), 0);
    EXPECT_EQ(c.dlg->ListProd, 0);
    EXPECT_EQ(c.add("R1.I01"), "") << "any product again after the last entry went";
}

TEST_F(PrintScreenTest, TheProductDisplayShowsTheClickedSetsProduct)
{
    // LATE is product 30 but its extension number is 35; refresh lets the picker list a file
    // written after the screen opened.
    c.writeSet("LATE.I35", 30, {{{"x"}}});
    c.dlg->picker->refresh();
    ASSERT_TRUE(c.dlg->picker->clickFile("P1.I01"));
    EXPECT_EQ(c.dlg->lblSetProd->text(), "Prod: 68 - WMK-T1507-1");
    ASSERT_TRUE(c.dlg->picker->clickFile("LATE.I35"));
    EXPECT_EQ(c.dlg->lblSetProd->text(), "Prod: 68 - WMK-T1507-1") << "versions from 30 show nothing";
    EXPECT_EQ(c.add("LATE.I35"), "") << "yet they can be added";
}

TEST_F(PrintScreenTest, AdjustmentsAboveOneInchAreRefusedWhenLeft)
{
    // Focus changes only take effect in an active window, and the margin check runs when a box
    // loses focus.
    c.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.dlg));
    const struct {
        QLineEdit *box;
        const char *text;
        const char *refusal;
    } cases[] = {
        {c.dlg->txtTop, "1000", ""},
        {c.dlg->txtTop, "1001", "Illegal Top Margin"},
        {c.dlg->txtLeft, "1000", ""},
        {c.dlg->txtLeft, "1001x", "Illegal Left Margin"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.text);
        k.box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(k.box->hasFocus()); }));
        k.box->setText(k.text);
        // A box is expected only for refusals, so the answer is queued only then; moving the focus
        // to txtCopy is what triggers the check.
        const size_t before = c.ui.boxes.size();
        if (k.refusal[0])
            c.ui.answer();
        c.dlg->txtCopy->setFocus();
        if (k.refusal[0]) {
            ASSERT_EQ(c.ui.boxes.size(), before + 1);
            EXPECT_EQ(c.ui.boxes.back().text, k.refusal);
            // A refused value sends the focus back to its box.
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(k.box->hasFocus()); }));
        } else {
            EXPECT_EQ(c.ui.boxes.size(), before);
            ASSERT_TRUE(QTest::qWaitFor([&] { return bool(c.dlg->txtCopy->hasFocus()); }));
        }
        // Resetting to 0 leaves a legal value before the next case moves the focus away.
        k.box->setText("0");
    }
}

TEST_F(PrintScreenTest, AccessKeysCheckTheAdjustmentBeingLeftFirst)
{
    c.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.dlg));
    // One entry is in the list so that Print has something to print.
    ASSERT_EQ(c.add("P1.I01"), "");
    c.dlg->txtTop->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.dlg->txtTop->hasFocus(); }));
    c.dlg->txtTop->setText("1001");
    // Print, and the letter that Add and Print Alignment share.
    for (const Qt::Key key : {Qt::Key_P, Qt::Key_A}) {
        SCOPED_TRACE(key);
        const size_t before = c.ui.boxes.size();
        c.ui.answer();
        // Alt with P or A is pressed while txtTop still holds 1001. The margin box appears first,
        // Print is not pressed, and the focus stays in txtTop.
        QTest::keyClick(c.dlg->txtTop, key, Qt::AltModifier);
        ASSERT_EQ(c.ui.boxes.size(), before + 1);
        EXPECT_EQ(c.ui.boxes.back().text, "Illegal Top Margin");
        EXPECT_FALSE(c.dlg->cmdprint->isDown());
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.dlg->txtTop->hasFocus(); }));
    }
    // Alt+A did not add a second entry.
    EXPECT_EQ(c.entries().size(), 1);

    c.dlg->txtTop->setText("0");
    const size_t before = c.ui.boxes.size();
    // With a legal margin, Alt+P prints and the count box appears, answered with vbCancel.
    c.ui.answer(common::vbCancel);
    QTest::keyClick(c.dlg->txtTop, Qt::Key_P, Qt::AltModifier);
    // The box comes through the event loop, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.ui.boxes.size() == before + 1; }));
    EXPECT_EQ(c.ui.boxes.back().text, "Labels to print - Default = 1");
}

TEST_F(PrintScreenTest, EscapeClosesTheScreenAndF1ShowsItsTopic)
{
    c.dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(c.dlg));
    EXPECT_EQ(c.dlg->HelpContextID, 43);
    // Escape closes the screen, which is deleted once posted deferred deletions run.
    QTest::keyClick(c.dlg, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(c.dlg);
}

TEST(PrintScreenNoPrinter, ShowsPrinterErrorAndClosesOnceShown)
{
    // No printers are installed. The error box appears while the screen opens, so its answer is
    // queued before the open.
    BatchPrintSetup c(QList<platform::PrinterInfo>{});
    c.ui.answer();
    QPointer<batchprint::frmprint> dlg = c.open();
    ASSERT_EQ(c.ui.boxes.size(), 1u);
    EXPECT_EQ(c.ui.boxes[0].text, "Printer error, check printer setup");
    EXPECT_EQ(c.ui.boxes[0].icon, common::MsgIcon::Critical);
    // A QPointer tracks the screen, which closes on its own after the error is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!dlg); }));
}

} // namespace

/*
 * Drives the batch-print screen's alignment button through BatchPrintSetup and checks what reaches
 * the recorded printers, the skip notice and the message boxes. A successful test prints one row
 * of labels and arms a skip, so the next Print passes over those labels; changing the start column
 * or the list disarms it; a failed test shows one printer-error box and arms nothing; and a test
 * with no selection is refused before any printer is used.
 */
#include "BatchPrintFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using testing_support::BatchPrintSetup;
using testing_support::FixtureMarker;

// Markers W-1 to W-n of one serial field.
FixtureMarker numbered(int n) { return {{"W-$"}, 1, "      ", 0, {{1, static_cast<qint16>(n), 1, 1}}}; }

// Product 35 is three across, one label a form, on the default label printer.
class AlignmentScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A has seven markers, so a test of one three-label row leaves W-4 to W-7 for the run; B
        // is added only later, to change the list.
        c.writeSet("A.I01", 35, {numbered(7)});
        c.writeSet("B.I01", 35, {numbered(2)});
        ASSERT_TRUE(c.open());
    }
    BatchPrintSetup c;
};

TEST_F(AlignmentScreenTest, TestThenRun)
{
    ASSERT_EQ(c.add("A.I01"), "");
    c.dlg->cmdAlgn->click();
    EXPECT_TRUE(c.ui.boxes.empty()) << "no prompt";
    EXPECT_EQ(c.pieces("Office"), "W-1|W-2|W-3");
    ASSERT_TRUE(c.dlg) << "the screen stays";
    EXPECT_TRUE(c.dlg->cmdAlgn->isEnabled());
    EXPECT_EQ(c.dlg->lblSkip->text(), "first 3 labels will be skipped");

    c.trace.clear();
    c.recorders["Office"]->outputs.clear();
    // The run still counts all seven labels but prints 7 - 3 = 4, the ones the test did not.
    EXPECT_EQ(c.print(), "Labels to print - Default = 7");
    EXPECT_EQ(c.pieces("Office"), "W-4|W-5|W-6|W-7");
}

TEST_F(AlignmentScreenTest, AChangedListOrStartColumnDisarmsTheSkip)
{
    ASSERT_EQ(c.add("A.I01"), "");
    c.dlg->txtCols->setText("2");
    c.dlg->cmdAlgn->click();
    // From column 2: two labels, left in the pending row; the box is back at 1.
    EXPECT_EQ(c.dlg->txtCols->text(), "1");
    EXPECT_EQ(c.dlg->lblSkip->text(), "");

    c.dlg->txtCols->setText("1");
    c.dlg->cmdAlgn->click();
    EXPECT_EQ(c.dlg->lblSkip->text(), "first 3 labels will be skipped");
    c.dlg->txtCols->setText("2");
    // Editing the column box alone, with no second test, is enough to disarm.
    EXPECT_FALSE(c.dlg->run()->s.SkipArmed);
    EXPECT_EQ(c.dlg->lblSkip->text(), "");

    c.dlg->txtCols->setText("1");
    c.dlg->cmdAlgn->click();
    ASSERT_TRUE(c.dlg->run()->s.SkipArmed);
    ASSERT_EQ(c.add("B.I01"), "");
    // Adding another set changes the list the test was made for, so the skip is dropped.
    EXPECT_FALSE(c.dlg->run()->s.SkipArmed);
    EXPECT_EQ(c.dlg->lblSkip->text(), "");
}

TEST(AlignmentScreenFailure, AFailedTestLeavesNothingToSkipAndCanBeRepeated)
{
    const QString refused = "The printer Office refused the document: Destination \"Office\" is not accepting jobs.";
    const QString stopped = "The printer stopped: out of labels.";
    const struct {
        const char *name;
        bool refuses;      // else the third line fails
        bool testAgain;    // else Print follows
        QString words;
    } cases[] = {
        {"refused, then Print", true, false, refused},
        {"stopped part-way, then Print", false, false, "Office: " + stopped},
        {"refused, then the test again", true, true, refused},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        BatchPrintSetup c;
        c.f.writeProduct(68, {{"LabsForm", 4}}); // one across, four labels a form
        c.writeSet("C.I01", 68, {numbered(6)});
        auto office = std::make_shared<testing_support::TracePrinter>("Office", c.trace, c.st);
        c.recorders["Office"] = office;
        int lines = 0;
        // In the other cases the third printed line throws, part-way through the four-label form.
        if (k.refuses)
            office->refusal = refused;
        else
            office->onPrint = [&] {
                if (++lines == 3)
                    throw platform::PrinterError(stopped.toStdString());
            };
        ASSERT_TRUE(c.open());
        ASSERT_EQ(c.add("C.I01"), "");
        c.ui.answer();
        c.dlg->cmdAlgn->click();
        ASSERT_TRUE(c.dlg) << "the screen stays";
        // The case stops here without a box, since boxes[0] below would read past an empty list.
        if (c.ui.boxes.empty()) {
            ADD_FAILURE() << "no box";
            continue;
        }
        EXPECT_EQ(c.ui.boxes.size(), 1u);
        EXPECT_EQ(c.ui.boxes[0].text, "Printer error, check printer setup\n\n" + k.words);
        EXPECT_TRUE(c.dlg->cmdAlgn->isEnabled());
        EXPECT_EQ(c.dlg->lblSkip->text(), "");

        // The printer mended.
        office->refusal.clear();
        office->onPrint = nullptr;
        office->outputs.clear();
        if (k.testAgain) {
            c.dlg->cmdAlgn->click();
            // With nothing armed by the failure, the repeated test starts again at W-1 and prints
            // a full form of four.
            EXPECT_EQ(c.pieces("Office"), "W-1|W-2|W-3|W-4");
            EXPECT_EQ(c.dlg->lblSkip->text(), "first 4 labels will be skipped");
        } else {
            // All six print and none are passed over, since the failed test armed no skip.
            EXPECT_EQ(c.print(), "Labels to print - Default = 6");
            EXPECT_EQ(c.pieces("Office"), "W-1|W-2|W-3|W-4|W-5|W-6");
        }
    }
}

TEST_F(AlignmentScreenTest, RefusalsLeaveTheButtonEnabled)
{
    c.ui.answer();
    c.dlg->cmdAlgn->click();
    EXPECT_EQ(c.ui.boxes.back().text, "No File selected");
    EXPECT_TRUE(c.dlg->cmdAlgn->isEnabled());
    // No printer was recorded at all, so the refusal came before any output.
    EXPECT_TRUE(c.recorders.empty());
}

} // namespace

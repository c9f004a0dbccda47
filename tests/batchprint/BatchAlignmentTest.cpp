#include "BatchRunSetup.h"
#include "batchprint/Alignment.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testing_support::BatchRunSetup;
using testing_support::FixtureMarker;

// Markers W-1 to W-n of one serial field.
FixtureMarker numbered(int n) { return {{"W-$"}, 1, "      ", 0, {{1, static_cast<qint16>(n), 1, 1}}}; }

// The thermal printer, failing as it is told: refusing the document it is handed, or stopping
// at its nth line.
class FailingPrinter : public testing_support::RecordingPrinter {
public:
    using RecordingPrinter::RecordingPrinter;
    void print(const QString &text, bool continueLine = false) override
    {
        if (++lines == failAtLine)
            throw platform::PrinterError(stopped.toStdString());
        RecordingPrinter::print(text, continueLine);
    }
    void endDoc() override
    {
        if (!refusal.isEmpty())
            throw platform::PrinterError(refusal.toStdString());
        RecordingPrinter::endDoc();
    }
    QString refusal, stopped;
    int failAtLine = 0, lines = 0;
};

// Print Alignment as the screen does it: the plan, the test's run, the skip armed.
std::optional<batchprint::RunEnd> alignmentTest(BatchRunSetup &c, const QStringList &entries, const QString &cols = "1")
{
    bool missing = false;
    const auto plan = batchprint::planAlignment(*c.run, *c.rsProd, entries, cols, missing);
    if (!plan)
        return std::nullopt;
    c.run->s.SkipArmed = false;
    c.run->s.AlignMode = true;
    c.run->s.AlignCount = plan->AlignCount;
    const batchprint::RunEnd end = c.run->PrintList(entries, {});
    batchprint::armSkip(c.run->s);
    return end;
}

TEST(BatchAlignmentTest, Refusals)
{
    BatchRunSetup c;
    const QString a = c.writeSet("A.I01", 35, {numbered(3)});
    const QString b = c.writeSet("B.I01", 68, {numbered(3)});
    const QString laser = c.writeSet("L.I01", 82, {numbered(3)});
    const QString lost = c.writeSet("LOST.I00", 35, {numbered(3)});
    QFile::remove(sets::markerPathFor(c.f.path("data/LOST.I00")));
    const QString unknown = c.writeSet("U.I01", 999, {numbered(3)});
    struct Case {
        QStringList entries;
        QString box;
    } cases[] = {
        {{}, "No File selected"},
        {{b, a}, "Alignment not possible when printing from multiple printers."},
        {{lost}, "Could not find file - " + c.f.path("data/LOST.M00")},
        {{unknown}, "Product code not found"},
        {{laser}, "No Alignment needed"},
    };
    for (const Case &k : cases) {
        c.ui.answer();
        bool missing = false;
        EXPECT_FALSE(batchprint::planAlignment(*c.run, *c.rsProd, k.entries, "1", missing)) << k.box.toStdString();
        EXPECT_EQ(c.ui.boxes.back().text, k.box);
        EXPECT_EQ(missing, k.box.startsWith("Could not"));
    }
    EXPECT_TRUE(c.printer->outputs.empty());

    // Several sets of one product pass.
    bool missing = false;
    const auto plan = batchprint::planAlignment(*c.run, *c.rsProd, {a, a}, "1", missing);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->AlignCount, 3); // three across, one label a form

    // A page printer that never settles on a form length refuses the test, critically.
    c.printer->applyHeight = [](int h) { return std::min(h, 500); };
    c.ui.answer();
    EXPECT_FALSE(batchprint::planAlignment(*c.run, *c.rsProd, {a}, "1", missing));
    EXPECT_EQ(c.ui.boxes.back().text, "Printer error, check printer setup");
    EXPECT_EQ(c.ui.boxes.back().icon, common::MsgIcon::Critical);
}

TEST(BatchAlignmentTest, TheNextRunPassesOverTheTestsLabels)
{
    BatchRunSetup c;
    const QString entry = c.writeSet("A.I01", 35, {numbered(8)});
    EXPECT_EQ(alignmentTest(c, {entry}), batchprint::RunEnd::Alignment);
    EXPECT_EQ(c.labels(), QStringList({"W-1", "W-2", "W-3"}));
    EXPECT_EQ(c.ui.boxes.size(), 0u); // no prompt
    EXPECT_EQ(batchprint::skipNotice(c.run->s), "first 3 labels will be skipped");

    c.printer->outputs.clear();
    EXPECT_EQ(c.print({entry}), batchprint::RunEnd::Normal);
    // Counted, not printed: the first row holds W-4 to W-6.
    EXPECT_EQ(c.labels(), QStringList({"W-4", "W-5", "W-6", "W-7", "W-8", ""}));
    EXPECT_EQ(c.run->s.LabsDone, 8);
    EXPECT_FALSE(c.run->s.SkipArmed);
}

TEST(BatchAlignmentTest, AFailedTestIsOneBoxWithThePrintersWordsAndSkipsNothing)
{
    const QString refused =
        "The printer PELK-T1_Thermal refused the document: Destination \"PELK-T1_Thermal\" is not accepting jobs.";
    const struct {
        const char *name;
        int markers;
        bool refuses;
        int failAtLine;
        QString words;
    } cases[] = {
        {"refused at its end", 6, true, 0, refused},
        {"refused, the list shorter than the form", 3, true, 0, refused},
        {"stopped at its third label", 6, false, 3, "PELK-T1_Thermal: The printer stopped: out of labels."},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        BatchRunSetup c;
        c.f.writeProduct(68, {{"LabsForm", 4}}); // one across, four labels a form
        auto failing = std::make_shared<FailingPrinter>("PELK-T1_Thermal");
        c.printer = failing;
        const QString entry = c.writeSet("A.I01", 68, {numbered(k.markers)});
        if (k.refuses)
            failing->refusal = refused;
        failing->failAtLine = k.failAtLine;
        failing->stopped = "The printer stopped: out of labels.";
        c.ui.answer();
        EXPECT_EQ(alignmentTest(c, {entry}), batchprint::RunEnd::PrinterError);
        if (c.ui.boxes.empty()) {
            ADD_FAILURE() << "no box";
            continue;
        }
        EXPECT_EQ(c.ui.boxes.size(), 1u);
        EXPECT_EQ(c.ui.boxes[0].text, "Printer error, check printer setup\n\n" + k.words);
        EXPECT_EQ(c.ui.boxes[0].icon, common::MsgIcon::Critical);
        EXPECT_FALSE(c.run->s.SkipArmed);
        EXPECT_EQ(batchprint::skipNotice(c.run->s), "");

        // Mended, the next run prints every label.
        failing->refusal.clear();
        failing->failAtLine = 0;
        c.printer->outputs.clear();
        EXPECT_EQ(c.print({entry}), batchprint::RunEnd::Normal);
        QStringList all;
        for (int n = 1; n <= k.markers; ++n)
            all << QString("W-%1").arg(n);
        EXPECT_EQ(c.labels(), all);
    }
}

TEST(BatchAlignmentTest, AShortListLosesNothing)
{
    // Two labels where a form holds three: the test prints both and stays a test.
    BatchRunSetup c;
    const QString entry = c.writeSet("A.I01", 35, {numbered(2)});
    EXPECT_EQ(alignmentTest(c, {entry}), batchprint::RunEnd::Alignment);
    EXPECT_EQ(c.labels(), QStringList({"W-1", "W-2", ""}));
    EXPECT_EQ(c.run->s.AlignCount, 2);

    // Printed twice, the run passes over the two the test printed and prints the rest.
    c.printer->outputs.clear();
    batchprint::RunOptions twice;
    twice.txtCopy = "2";
    EXPECT_EQ(c.print({entry}, twice), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.labels(), QStringList({"W-1", "W-2", ""}));
}

TEST(BatchAlignmentTest, AStartColumnLeavesTheTestsRowPending)
{
    // Three across from column 2: a form of 2 labels, left in the pending row at the test's
    // end, so the next run passes over nothing.
    BatchRunSetup c;
    const QString entry = c.writeSet("A.I01", 35, {numbered(5)});
    bool missing = false;
    EXPECT_EQ(batchprint::planAlignment(*c.run, *c.rsProd, {entry}, "2", missing)->AlignCount, 2);
    EXPECT_EQ(alignmentTest(c, {entry}, "2"), batchprint::RunEnd::Alignment);
    EXPECT_TRUE(c.labels().isEmpty());
    EXPECT_FALSE(c.run->s.SkipArmed);
    c.printer->outputs.clear();
    EXPECT_EQ(c.print({entry}), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.labels(), QStringList({"W-1", "W-2", "W-3", "W-4", "W-5", ""}));
}

} // namespace

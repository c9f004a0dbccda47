/*
 * Runs a whole batch over two marker sets that differ in stock and printer, using steps that fill
 * labels into rows and log each call. The test checks that a part-filled row left at a group's end
 * is flushed while that group's product and printer are still current. It also checks that the
 * group's document ends before the next group's printer is chosen. RowSteps uses run.s.LabNo1 as
 * the filled-slot count of the current row, resets it whenever a row is printed, and calls
 * labelCounted once for each label it places.
 */
#include "BatchRunSetup.h"
#include "batchprint/BatchRun.h"
#include "common/AppState.h"
#include "common/Database.h"
#include "sets/MarkerSetFixture.h"
#include "support/FakePrinters.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

namespace {

using namespace testing_support;

// Steps that hold labels back in rows, as the row-printing loops do, and log each call with
// the product whose stock the run holds and the printer that is current.
class RowSteps : public batchprint::BatchSteps {
public:
    explicit RowSteps(QStringList &log) : log(log) {}
    void kindAndPath(batchprint::BatchRun &) override {}
    void topOffset(batchprint::BatchRun &) override {}
    bool setUpGroup(batchprint::BatchRun &run) override
    {
        note(run, "setUpGroup");
        return true;
    }
    bool setUpSet(batchprint::BatchRun &run) override
    {
        run.s.CopiesPer = 1;
        return true;
    }
    void printLabels(batchprint::BatchRun &run) override
    {
        // On the flush call, LabNo1 holds how many slots of the pending row are filled. Reporting
        // it against RowBuf.size() shows a part-filled row: for example, three labels on 2-across
        // stock leave "flush 1 of 2".
        if (run.s.FlushRow) {
            note(run, "flush " + QString::number(run.s.LabNo1) + " of " + QString::number(run.s.RowBuf.size()));
            run.s.LabNo1 = 0;
            return;
        }
        for (qint32 c = 0; c < run.s.LabCopies; ++c) {
            run.PlaceAcross(++run.s.LabNo1);
            // The slot number reaching the row's width means the row is full. It is logged by the
            // first value of its last cell, and the slot count restarts for the next row.
            if (run.s.LabNo1 == static_cast<qint32>(run.s.RowBuf.size())) {
                note(run, "row " + run.s.RowBuf.back().value(0));
                run.s.LabNo1 = 0;
            }
            run.labelCounted();
        }
    }
    void endDocument(batchprint::BatchRun &run) override { note(run, "endDocument"); }
    void discardDocument(batchprint::BatchRun &run) override { note(run, "discardDocument"); }

private:
    // Each log line carries the across count of the product the run holds and the current
    // printer's device name, so the expected log shows which stock and printer were live at each
    // call.
    void note(batchprint::BatchRun &run, const QString &what)
    {
        log << what + " (" + QString::number(run.prod.LabAcross) + " across, on " +
                   run.printer().deviceName + ")";
    }
    QStringList &log;
};

// A group ending with a part-filled row prints it with its own stock, on its own printer,
// and ends its document before the next group's printer is chosen and set up.
TEST(BatchSeamTest, APendingRowIsFlushedWithTheGroupsOwnStockAndPrinter)
{
    TestProgramFolder f;
    ScriptedUi ui;
    common::AppState st{ui};
    f.makeDatabase(true);
    f.installInto(st);
    st.setPrinterSystem(std::make_unique<FakePrinters>(QList<platform::PrinterInfo>{{"Office", "cups"}, {"Therm", "usb"}},
                                                       "Office"));
    st.PrinterNames[0] = "Office";
    st.PrinterNames[1] = "Therm";
    st.PrinterCodes[1] = 31; // 3 across
    common::SetHeader h = fixtureHeader(1);
    h.SetProd = 14; // 2 across
    writeFixtureSet(f.path("data/TWO.I01"), h, {{{"t"}, 3}});
    h.SetProd = 31;
    writeFixtureSet(f.path("data/THREE.I01"), h, {{{"u"}, 4}});

    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd");
    auto rsStyle = db.OpenRecordset("tblStyle");
    NoScreen host;
    QStringList log;
    batchprint::BatchRun run(st, host, *rsProd, *rsStyle, std::make_unique<RowSteps>(log));
    // Queues the answer for the count prompt shown before printing.
    ui.answer();
    const batchprint::RunEnd end =
        run.PrintList({"014 - " + f.path("data/TWO.I01"), "031 - " + f.path("data/THREE.I01")}, {});
    EXPECT_EQ(end, batchprint::RunEnd::Normal);
    // The prompt splits the count by printer: the 3 labels of TWO go to the default printer, and
    // the 4 labels of THREE go to printer #1, whose code 31 matches THREE's product.
    EXPECT_EQ(ui.boxes.back().text, "Labels to print - Default = 3 - Printer #1 = 4");
    // Trace: TWO's 3 labels on 2-across stock fill one row "t" and leave 1 of 2 for the flush.
    // THREE's 4 labels on 3-across stock fill one row "u" and leave 1 of 3. Each flush is logged
    // before its own endDocument.
    EXPECT_EQ(log, (QStringList{"setUpGroup (2 across, on Office)", "row t (2 across, on Office)",
                                "flush 1 of 2 (2 across, on Office)", "endDocument (2 across, on Office)",
                                "setUpGroup (3 across, on Therm)", "row u (3 across, on Therm)",
                                "flush 1 of 3 (3 across, on Therm)", "endDocument (3 across, on Therm)"}));
    // The total is 3 + 4. Flushes add no labels, because labelCounted runs only when a label is
    // placed.
    EXPECT_EQ(run.s.LabsDone, 7);
}

} // namespace

/*
 * Tests page setup on the print-job path, the forms list and the print component built over
 * recording printers. NtSetup wires a LabelPrintState, a recording printer, a recording component
 * that knows one queue, a scripted UI and a program folder holding the shipped forms list, then
 * runs printersetnt and keeps the printer it returns. The setup tests read back the fields
 * printersetnt writes into the state (form, labels per form, page size, margins, rows, offsets,
 * font) and its refusals. The component test drives grab, job creation, fonts, text and page
 * breaks, and reads each job's ops only after the job ends.
 */
#include "platform/PrinterFonts.h"
#include "platform/PrinterForms.h"
#include "platform/Printers.h"
#include "printing/PageSetup.h"
#include "printing/PrintComponent.h"
#include "printing/PrinterKind.h"
#include "support/RecordingComponent.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace printing;
using testing_support::RecordingComponent;
using testing_support::RecordingPrinter;

namespace {

// Continuous half-inch stock, one across, on dot-matrix forms.
StockRow halfInchStock()
{
    // Half-inch stock: VertRep is 720 twips, the label 530 high inside it, and LeftMarg_1 of 500
    // is what PrtLeft becomes at a left adjustment of "0". The name's trailing blank does not
    // reach NtFormName in FormRule's expectations.
    StockRow p;
    p.LabType = 0;
    p.LabAcross = 1;
    p.LabHt = 530;
    p.LabWdth = 1430;
    p.VertRep = 720;
    p.LeftMarg_1 = 500;
    p.LabsForm = 1;
    p.FormName = "PELK-0.50 ";
    return p;
}

// One setup can run several times. Each run replaces PrtObj but reuses s, so a run shows which
// fields it rewrites over the last run's values.
struct NtSetup {
    LabelPrintState s;
    RecordingPrinter printer;
    RecordingComponent component;
    testing_support::ScriptedUi ui;
    testing_support::TestProgramFolder folder;
    std::unique_ptr<ComponentPrinter> PrtObj;

    // printersetnt reads the forms list from folder.dir(), so the form pages must be there before
    // any run.
    NtSetup() { folder.copyShipped(platform::kPrinterFormsFile); }

    void run(const QString &queue, const StockRow &prod, const QString &left = "0", const QString &rows = "1",
             const QString &font = "Arial", bool bold = false)
    {
        s.OsName = kWinNT;
        printer.name = queue;
        component.queues = {queue};
        // The literal false, 10 and the first "0" are the same for every run; only the stock,
        // font, bold, left adjustment and rows vary.
        PageSetupInput in{prod, font, false, 10, bold, "0", left, rows};
        // The queue comes only as the PrinterInfo's name; its other fields stay empty.
        PrtObj = printersetnt(s, in, platform::PrinterInfo{queue, {}, {}, {}}, printer, component, folder.dir(), ui);
    }
};

// The queue name alone picks the form: the dot-matrix names keep the half-inch form with one label
// to it, and the other names take the inch form with two. PageHt is 720 per label on the form, for
// example 720 * 2 = 1440 on Office_Laser. "lq_6310x" matching like "Printer_6310" shows the name
// is matched regardless of case.
TEST(PrintJobSetupTest, FormRule)
{
    struct Case {
        const char *queue;
        const char *form;
        int labsPerForm;
    } cases[] = {{"LQ_535_Dot", "PELK-0.50", 1},
                 {"Printer_6310", "PELK-0.50", 1},
                 {"Office_Laser", "PELK-1.00", 2},
                 {"lq_6310x", "PELK-0.50", 1},
                 {"Epson_6300", "PELK-1.00", 2}};
    for (const Case &c : cases) {
        NtSetup t;
        t.run(c.queue, halfInchStock());
        ASSERT_TRUE(t.PrtObj) << c.queue;
        EXPECT_EQ(t.s.NtFormName, c.form) << c.queue;
        EXPECT_EQ(t.s.LabsPerForm, c.labsPerForm) << c.queue;
        EXPECT_EQ(t.s.PageHt, 720 * c.labsPerForm) << c.queue;
    }
    // Three rows to the half-inch form: six to the inch form.
    NtSetup three;
    // LabsForm of 3 on the inch form doubles to 6 labels, so PageHt = 6 * 720 = 4320.
    StockRow p = halfInchStock();
    p.LabsForm = 3;
    three.run("Office_Laser", p);
    EXPECT_EQ(three.s.NtFormName, "PELK-1.00");
    EXPECT_EQ(three.s.LabsPerForm, 6);
    EXPECT_EQ(three.s.PageHt, 4320);
}

TEST(PrintJobSetupTest, MarginsPageWidthRowsAndOffsets)
{
    struct Case {
        const char *left;
        int PrtLeft;
    } lefts[] = {{"-1000", 0}, {"0", 500}, {"", 500}, {"100", 644}};
    // A left adjustment of "100" adds 144 twips to the 500 margin (644). "-1000" would go below
    // zero and is held at 0, and an empty text counts as "0". PageWd is PrtLeft + the 1430 label +
    // 720, for example 644 + 1430 + 720 = 2794.
    for (const Case &c : lefts) {
        NtSetup t;
        t.run("Office_Laser", halfInchStock(), c.left);
        EXPECT_EQ(t.s.PrtLeft, c.PrtLeft) << c.left;
        EXPECT_EQ(t.s.PrtTop, 0);
        EXPECT_EQ(t.s.PageWd, c.PrtLeft + 1430 + 720) << c.left;
    }

    // With two across, the width takes HorzRep per label: 360 + 2 * 2880 + 720 = 6840. RowsPage
    // copies LabsPage, and rows "3.5" rounds to 4.
    StockRow two = halfInchStock();
    two.LabAcross = 2;
    two.HorzRep = 2880;
    two.LeftMarg_1 = 360;
    two.LabType = 1;
    two.LabsPage = 10;
    two.PageOffset = 720;
    NtSetup t;
    t.run("Office_Laser", two, "0", "3.5");
    EXPECT_EQ(t.s.PageWd, 360 + 5760 + 720);
    EXPECT_EQ(t.s.RowsPage, 10);
    EXPECT_EQ(t.s.RowNo, 4); // halves to even
    EXPECT_EQ(t.s.OffsetPages, 10);
    EXPECT_EQ(t.s.PageOffset, 720);

    // The same setup runs again: LabsPage 1 with rows "3" gives RowNo 0, and LabsPage 0 clears
    // both offsets the first run set.
    two.LabsPage = 1;
    t.run("Office_Laser", two, "0", "3");
    EXPECT_EQ(t.s.RowNo, 0);
    two.LabsPage = 0;
    t.run("Office_Laser", two);
    EXPECT_EQ(t.s.OffsetPages, 0);
    EXPECT_EQ(t.s.PageOffset, 0);
}

TEST(PrintJobSetupTest, JobFontSidewaysStockAndRefusals)
{
    NtSetup t;
    // The font name's trailing blanks are trimmed, and both the cpi flag and bold are stored as -1
    // for true.
    t.run("Office_Laser", halfInchStock(), "0", "1", "Courier 10cpi       ", true);
    ASSERT_TRUE(t.PrtObj);
    EXPECT_EQ(t.s.CpiFont, -1);
    EXPECT_EQ(t.s.NtFontName, "Courier 10cpi");
    EXPECT_EQ(t.s.NtBold, -1);

    // Types 5 and 6 take the computed page with one label to it, whatever ran before.
    StockRow thermal = halfInchStock();
    // Label type 5 drops the form the earlier run on this setup chose. The page is then the
    // computed width 500 + 1430 + 720 = 2650 by VertRep 1000, and that size is set on the printer
    // itself.
    thermal.LabType = 5;
    thermal.VertRep = 1000;
    t.run("Office_Laser", thermal);
    EXPECT_EQ(t.s.NtFormName, "");
    EXPECT_EQ(t.s.LabsPerForm, 1);
    EXPECT_EQ(t.s.PageHt, 1000);
    EXPECT_EQ(t.printer.width(), 500 + 1430 + 720);
    EXPECT_EQ(t.printer.height(), 1000);

    // A queue that is not there.
    NtSetup missing;
    // printersetnt is called directly because run would list the queue in the component.
    // ui.answer() queues the reply to the error box before the call.
    missing.s.OsName = kWinNT;
    PageSetupInput in{halfInchStock(), "Arial", false, 10, false, "0", "0", "1"};
    missing.component.queues = {};
    missing.ui.answer();
    EXPECT_FALSE(printersetnt(missing.s, in, platform::PrinterInfo{"Gone", {}, {}, {}}, missing.printer,
                              missing.component, missing.folder.dir(), missing.ui));
    EXPECT_EQ(missing.s.SetupFailed, -1);
    EXPECT_EQ(missing.ui.boxes.back().text, "error in getting printer");

    // A page beyond what the printer takes: a message, not an overflow.
    NtSetup wide;
    // 32767 labels across at 32767 twips make a width of 1,073,677,509 twips. Setup stores it in
    // PageWd, shows a box naming the queue and returns no printer.
    StockRow huge = halfInchStock();
    huge.LabAcross = 32767;
    huge.HorzRep = 32767;
    wide.ui.answer();
    wide.run("Office_Laser", huge);
    EXPECT_FALSE(wide.PrtObj);
    EXPECT_EQ(wide.s.SetupFailed, -1);
    EXPECT_EQ(wide.s.PageWd, 500 + qint64(32767) * 32767 + 720);
    EXPECT_TRUE(wide.ui.boxes.back().text.contains("does not fit the printer Office_Laser"));
}

// Forms list rows are a name, a height in inches and an optional width in inches, each inch being
// 1440 twips. TALL's 2.5 by 4 gives 3600 by 5760. A row without a usable width (the shipped forms,
// WIDE's "junk") keeps the set-up's width of 3000. Blanks around a looked-up name are ignored.
TEST(PrinterFormsTest, ListAndPages)
{
    testing_support::TestProgramFolder f;
    f.copyShipped(platform::kPrinterFormsFile);
    const auto shipped = platform::loadPrinterForms(f.path(platform::kPrinterFormsFile));
    EXPECT_EQ(platform::formPage(shipped, "PELK-0.50", 3000, 9000).height, 720);
    EXPECT_EQ(platform::formPage(shipped, " PELK-1.00 ", 3000, 9000).height, 1440);
    EXPECT_EQ(platform::formPage(shipped, "PELK-1.00", 3000, 9000).width, 3000);

    QFile own(f.path("forms.txt"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("# comment\nTALL\t2.5\t4\nBAD\tx\nZERO\t0\n\nWIDE\t1\tjunk\n");
    own.close();
    // Only TALL and WIDE load: the comment line, the blank line, BAD's non-numeric height and
    // ZERO's zero height are each dropped.
    const auto forms = platform::loadPrinterForms(f.path("forms.txt"));
    ASSERT_EQ(forms.size(), 2);
    const auto tall = platform::formPage(forms, "TALL", 3000, 9000);
    EXPECT_EQ(tall.width, 5760);
    EXPECT_EQ(tall.height, 3600);
    EXPECT_EQ(platform::formPage(forms, "WIDE", 3000, 9000).width, 3000);
    // Unknown and empty names take the set-up's page.
    for (const char *name : {"Letter", ""}) {
        const auto page = platform::formPage(forms, name, 3000, 9000);
        EXPECT_FALSE(page.listed);
        EXPECT_EQ(page.width, 3000);
        EXPECT_EQ(page.height, 9000);
    }
    EXPECT_TRUE(platform::loadPrinterForms(f.path("none.txt")).isEmpty());
}

// A recording printer that leaves what it recorded behind when the job drops it.
class KeepingPrinter : public RecordingPrinter {
public:
    // The log is a reference to a list that must outlive the printer. The destructor writes one
    // line per job: a print with empty text shows as "open", any other print as its text, and
    // every other op by its name.
    KeepingPrinter(const QString &queue, QStringList &log) : RecordingPrinter(queue), log(log) {}
    ~KeepingPrinter() override
    {
        QStringList ops;
        for (const auto &o : outputs)
            ops << (o.op == "print" ? (o.text.isEmpty() ? "open" : o.text) : o.op);
        log << ops.join(' ');
    }
    QStringList &log;
};

// The component over recording printers, one a job.
struct ComponentOverRecorders {
    testing_support::TestProgramFolder folder;
    // Raw pointers into printers the component owns; reading one after its job ends reads a
    // destroyed printer.
    std::vector<RecordingPrinter *> live; // valid until the job is released or aborted
    QStringList done;                     // what each ended job's printer recorded
    std::unique_ptr<PrintComponent> component;

    ComponentOverRecorders()
    {
        folder.copyShipped(platform::kPrinterFormsFile);
        folder.copyShipped(platform::kResidentFontsFile);
        ComponentBackend b;
        // Only "Office" counts as installed. open hands the component a new KeepingPrinter, which
        // then owns it, and keeps a raw pointer for the test.
        b.installed = [](const QString &q) { return q == "Office"; };
        b.open = [this](const QString &q, const QString &) {
            auto p = std::make_unique<KeepingPrinter>(q, done);
            live.push_back(p.get());
            return p;
        };
        component = makePrintComponent(folder.dir(), b);
    }
};

TEST(PrintComponentTest, JobsTakeTheirFormsFontsAndPages)
{
    ComponentOverRecorders c;
    EXPECT_FALSE(c.component->grabPrinter("Elsewhere"));
    auto printer = c.component->grabPrinter("Office");
    ASSERT_TRUE(printer);
    // 4000 by 9000 twips is the set-up page that unlisted forms fall back to.
    printer->setSetupPage(4000, 9000);

    auto job = printer->createPrintJob("PELK-0.50", "Brivon PELK Job", false);
    ASSERT_TRUE(job);
    ASSERT_EQ(c.live.size(), 1u);
    RecordingPrinter &p = *c.live[0];
    // A listed form keeps the set-up width but takes its own height, 720 for the half-inch form;
    // orientation 1 is the upright one the sideways case contrasts with.
    EXPECT_EQ(p.width(), 4000);
    EXPECT_EQ(p.height(), 720);
    EXPECT_EQ(p.orientation(), 1);

    EXPECT_EQ(job->chooseFont("No Such Family 77", 10, false), kFontNotInstalled);
    EXPECT_EQ(job->chooseFont("Arial", 12, true), 0); // its metric twin is installed
    EXPECT_TRUE(p.fontBold());
    EXPECT_EQ(job->chooseFont("Courier 10cpi", 12, false), 0);
    EXPECT_EQ(p.fontName(), "Courier 10cpi");
    EXPECT_EQ(p.fontSize(), 12);
    // With the recording printer's metrics, the four characters measure 400.
    EXPECT_EQ(job->printWidth("ABCD"), 400);

    job->setCurrentX(300);
    job->setCurrentY(60);
    job->printText("One");
    EXPECT_EQ(p.outputs.back().x, 300);
    EXPECT_EQ(p.outputs.back().y, 60);
    // Both page breaks before "Two" reach the printer, one of them feeding an empty page. The
    // break after the last text is held back, so release ends the document with endDoc and no
    // empty last page.
    job->newPage();
    job->newPage(); // one page fed empty
    job->setCurrentY(0);
    job->printText("Two");
    job->newPage(); // nothing follows: no empty last page
    job->release();
    ASSERT_EQ(c.done.size(), 1);
    EXPECT_EQ(c.done[0], "open One newPage newPage Two endDoc");

    // A feed job of one new page is one empty page.
    auto feed = printer->createPrintJob("PELK-1.00", "Brivon PELK Job", false);
    EXPECT_EQ(c.live[1]->height(), 1440);
    // A job with nothing but one page break still opens and ends one page.
    feed->newPage();
    feed->release();
    EXPECT_EQ(c.done[1], "open endDoc");

    // A form missing from the list takes the set-up's page; sideways turns it.
    auto other = printer->createPrintJob("Letter", "Brivon PELK Job", true);
    EXPECT_EQ(c.live[2]->width(), 4000);
    EXPECT_EQ(c.live[2]->height(), 9000);
    EXPECT_EQ(c.live[2]->orientation(), 2);
    other->printText("x");
    other->abort();
    EXPECT_EQ(c.done[2], "open x killDoc");

    // A job dropped unreleased is thrown away.
    printer->createPrintJob("PELK-1.00", "Brivon PELK Job", false)->printText("y");
    EXPECT_EQ(c.done[3], "open y killDoc");

    // A page the printer cannot take, or no page at all: no job.
    printer->setSetupPage(4000, 0);
    EXPECT_FALSE(printer->createPrintJob("", "Brivon PELK Job", false));
    printer->setSetupPage(4000, 300 * 1440);
    EXPECT_FALSE(printer->createPrintJob("Letter", "Brivon PELK Job", false));
}

} // namespace

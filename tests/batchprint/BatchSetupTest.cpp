/*
 * Tests the batch set-up functions one at a time against recording fakes. kindAndPath sorts a
 * printer by its name into a kind and a "9x" or "2k" path. setUpGroup, printerset98 and
 * printersetnt then set the page, form, font and copies, either on a RecordingPrinter directly or
 * through a job made by a RecordingComponent. topOffset, rowGap, NoRowsperpage, batchPitch and
 * alignmentCount compute placement and counts in twips. Each test starts from stock() and
 * inputFor() and changes only the fields it checks, so a result can be traced to the margin or
 * count it came from.
 */
#include "batchprint/BatchSetup.h"
#include "common/Errors.h"
#include "platform/Printers.h"
#include "printing/PrintComponent.h"
#include "printing/PrinterKind.h"
#include "support/RecordingComponent.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>

using namespace batchprint;
using testing_support::RecordingComponent;
using testing_support::RecordingPrinter;

namespace {

// One-across stock, 1430 twips high and 2870 wide. Each kind of margin has its own distinct value
// (TopMarg 30, LeftMarg 90, LeftMarg_1 360, PelkTMarg 40, PelkLMarg 100), so an expected position
// shows which margin the code picked.
printing::StockRow stock()
{
    printing::StockRow p;
    p.LabType = 5;
    p.LabAcross = 1;
    p.LabsPage = 0;
    p.LabHt = 1430;
    p.LabWdth = 2870;
    p.HorzRep = 0;
    p.VertRep = 1620;
    p.VertRepTherm = 1700;
    p.TopMarg = 30;
    p.LeftMarg = 90;
    p.LeftMarg_1 = 360;
    p.PelkTMarg = 40;
    p.PelkLMarg = 100;
    p.LabsForm = 1;
    return p;
}

SetupInput inputFor(const printing::StockRow &p)
{
    SetupInput in;
    in.prod = p;
    in.SetFont = "Arial";
    in.PointSiz = 10;
    in.LinPinch = 240;
    in.LabLines = 2;
    // The input's across count is held at 1 or more, even for stock whose LabAcross is 0.
    in.CurAcross = std::max<qint16>(p.LabAcross, 1);
    in.VarCopies = 3;
    // Zero adjustments and a start row of 1, so offsets come from the stock alone unless a test
    // sets these.
    in.txtTop = "0";
    in.txtLeft = "0";
    in.txtRows = "1";
    return in;
}

// The kind and path of a printer of that name on the program's own platform word.
BatchSetup kindOf(const QString &name, const QString &opSys = {})
{
    BatchSetup b;
    b.OpSys = opSys;
    // Only the name is filled, so the kind and path follow from the name and the OpSys already in
    // b.
    kindAndPath(b, platform::PrinterInfo{name, {}, {}, {}});
    return b;
}

TEST(BatchSetupTest, KindAndPath)
{
    struct Case {
        const char *name;
        quint8 kind;
        const char *path;
    } cases[] = {
        {"GoDeX_G500", 1, "9x"},      // a row of the first list, any case
        {"amt_ZEBRA", 1, "9x"},       // rows of both lists: the first list wins
        {"pelk-t2", 2, "9x"},
        {"Lab_DR_200", 2, "9x"},      // "_" reads as the blank of "dr 200"
        {"Office_Laser", 0, "2k"},    // the NT platform word: the print job
    };
    for (const Case &c : cases) {
        const BatchSetup b = kindOf(c.name);
        EXPECT_EQ(b.PrtKind, c.kind) << c.name;
        EXPECT_EQ(b.PrtPath, c.path) << c.name;
        // b starts with an empty OpSys, and kindAndPath leaves it holding the NT word.
        EXPECT_EQ(b.OpSys, printing::kWinNT);
    }
    // Under the 9x platform word, even a page printer takes the 9x path.
    EXPECT_EQ(kindOf("Office_Laser", printing::kWin9x).PrtPath, "9x");
}

struct Setup98 {
    BatchSetup b;
    RecordingPrinter printer;
    SetupResult result;
    // Fixing OpSys to the 9x word before kindAndPath sends every device down the 9x path. The
    // heights function lets a test script how the driver rounds a page height it is asked for.
    Setup98(const QString &device, const SetupInput &in, const std::function<int(int)> &heights = {})
    {
        printer.name = device;
        printer.applyHeight = heights;
        b.OpSys = printing::kWin9x;
        kindAndPath(b, platform::PrinterInfo{device, {}, {}, {}});
        result = setUpGroup(b, in, device, printer, component, ui, PrtObj, PrtJob);
    }
    RecordingComponent component;
    testing_support::ScriptedUi ui;
    std::unique_ptr<printing::ComponentPrinter> PrtObj;
    std::unique_ptr<printing::PrintJob> PrtJob;
};

struct SetupNt {
    BatchSetup b;
    RecordingPrinter printer;
    RecordingComponent component;
    testing_support::ScriptedUi ui;
    std::unique_ptr<printing::ComponentPrinter> PrtObj;
    std::unique_ptr<printing::PrintJob> PrtJob;
    SetupResult result;
    SetupNt(const QString &device, const SetupInput &in)
    {
        printer.name = device;
        printer.applyHeight = [](int h) { return h / 20 * 20; }; // whole points: the 2 twips go
        // The component offers a queue of exactly this device's name, so the job path can take the
        // printer.
        component.queues = {device};
        kindAndPath(b, platform::PrinterInfo{device, {}, {}, {}});
        result = setUpGroup(b, in, device, printer, component, ui, PrtObj, PrtJob);
    }
};

TEST(BatchSetupTest, MarginsByKindAndPath)
{
    printing::StockRow p = stock();
    SetupInput in = inputFor(p);
    in.txtTop = "50"; // 72 twips

    Setup98 thermal("PELK-T1_Thermal", in);
    EXPECT_EQ(thermal.b.LeftPos, 90);
    // Thermal label printer: TopMarg 30 plus the 72 twips of the top adjustment.
    EXPECT_EQ(topOffset(thermal.b, in, 200, 200, 15840), 30 + 72);
    EXPECT_EQ(thermal.printer.orientation(), 1);

    Setup98 second("PELK-T2_Label", in);
    // The second family uses PelkLMarg 100, plus 216, with its top taken from PelkTMarg 40 plus
    // 72.
    EXPECT_EQ(second.b.LeftPos, 100 + 216);
    EXPECT_EQ(topOffset(second.b, in, 200, 200, 15840), 40 + 72);

    // A second-family name holding "fm4" gets the 216 once.
    Setup98 fm4("FM4_Label", in);
    EXPECT_EQ(fm4.b.PrtKind, 2);
    EXPECT_EQ(fm4.b.LeftPos, 100 + 216);

    // A page printer takes the job path: no top offset for ordinary stock, its own left
    // margin and the left adjustment, never the 216.
    in.txtLeft = "10"; // 14 twips
    SetupNt job("Office", in);
    ASSERT_EQ(job.result.status, SetupStatus::Ok);
    // LeftMarg_1 360 plus the 14 twips of the left adjustment.
    EXPECT_EQ(job.b.LeftPos, 360 + 14);
    EXPECT_EQ(topOffset(job.b, in, 200, 200, 15840), 0);

    // Laser sheets: PelkTMarg and LeftMarg_1 on a page printer, TopMarg and LeftMarg on a
    // thermal one.
    p.LabType = 10;
    p.LabsPage = 10;
    p.FormName = "Letter";
    in = inputFor(p);
    SetupNt laser("Office_Laser", in);
    // Laser sheet on a page printer: LeftMarg_1 alone, because txtLeft is back at "0" after
    // inputFor.
    EXPECT_EQ(laser.b.LeftPos, 360);
    EXPECT_EQ(topOffset(laser.b, in, 200, 200, 15840), 40);
    Setup98 laserThermal("zebra", in);
    EXPECT_EQ(laserThermal.b.LeftPos, 90);
    EXPECT_EQ(topOffset(laserThermal.b, in, 200, 200, 15840), 30);
}

TEST(BatchSetupTest, PageWidths)
{
    struct Case {
        const char *device;
        qint16 across, horzRep;
        bool sideways;
        qint16 width;
    } cases[] = {
        {"zebra", 1, 0, false, 5040},     // HorzRep 0: 5040 whatever the label
        {"zebra", 3, 1587, false, 5040},  // 90 + 4761 is below 5040
        {"zebra", 4, 1587, false, 6438},  // 90 + 6348, no 720 allowance
        {"Office", 1, 0, false, 360 + 2870 + 720},
        {"Office", 3, 1620, false, 360 + 4860 + 720},
        {"Office", 3, 1620, true, 360 + 4860},
    };
    for (const Case &c : cases) {
        printing::StockRow p = stock();
        p.LabAcross = c.across;
        p.HorzRep = c.horzRep;
        SetupInput in = inputFor(p);
        in.SetLand = c.sideways;
        BatchSetup b = kindOf(c.device);
        RecordingPrinter printer;
        // The 9x path sets the page width on the printer itself, while the job path needs the
        // component to own the queue and hands back PrtObj.
        if (b.PrtPath == kPath9x) {
            EXPECT_EQ(printerset98(b, in, c.device, printer).status, SetupStatus::Ok);
        } else {
            RecordingComponent component;
            component.queues = {c.device};
            testing_support::ScriptedUi ui;
            EXPECT_TRUE(printersetnt(b, in, c.device, printer, component, ui).PrtObj);
        }
        // Page printer: LeftMarg_1 + across × HorzRep + 720. For example, 360 + 3 × 1620 + 720 =
        // 5940, and sideways stock drops the 720.
        EXPECT_EQ(b.PageWdth, c.width) << c.device << " " << c.across;
        // Each set-up asks the printer for its width exactly once.
        EXPECT_EQ(printer.askedWidths, std::vector<int>{c.width});
    }
}

TEST(BatchSetupTest, LetterSheetsInAnyCase)
{
    printing::StockRow p = stock();
    p.LabType = 10;
    p.LabsPage = 10;
    p.VertRep = 1440;
    // Surrounding blanks and mixed case in the form name still count as Letter, which the printer
    // gets as 12240 × 15840 twips.
    p.FormName = " lETTer ";
    BatchSetup b;
    b.OpSys = printing::kWin9x;
    b.LabPitch = 99;
    RecordingPrinter printer;
    kindAndPath(b, platform::PrinterInfo{"Office", {}, {}, {}});
    ASSERT_EQ(printerset98(b, inputFor(p), "Office", printer).status, SetupStatus::Ok);
    EXPECT_EQ(printer.height(), 15840);
    EXPECT_EQ(printer.width(), 12240);
    // A Letter sheet leaves LabPitch as it was.
    EXPECT_EQ(b.LabPitch, 99);

    p.FormName = "A4";
    ASSERT_EQ(printerset98(b, inputFor(p), "Office", printer).status, SetupStatus::Ok);
    // A4 sets LabPitch to 10 labels × VertRep 1440 = 14400.
    EXPECT_EQ(b.LabPitch, 14400);

    // On the job path a sheet keeps its form name, and a sheet without one is a Letter sheet.
    SetupNt named("Office", inputFor(p));
    EXPECT_EQ(named.component.of("job").at(0).text, "A4");
    p.FormName = "";
    SetupNt unnamed("Office", inputFor(p));
    const auto job = unnamed.component.of("job").at(0);
    EXPECT_EQ(job.text, "Letter");
    EXPECT_EQ(job.pageWidth, 12240);
    EXPECT_EQ(job.pageHeight, 15840);
    // The unnamed sheet keeps its 10 labels a form, so the form height is 10 × 1440.
    EXPECT_EQ(unnamed.b.FormLabs, 10);
    EXPECT_EQ(unnamed.b.FormHt, 14400);
}

TEST(BatchSetupTest, HalfInchFormOnlyOnItsPrinters)
{
    struct Case {
        const char *device;
        const char *form;
        quint8 labs;
    } cases[] = {
        {"Office_535", "PELK-0.50", 1},
        {"DM6310", "PELK-0.50", 1},
        {"Office", "PELK-1.00", 2},
    };
    for (const Case &c : cases) {
        printing::StockRow p = stock();
        p.LabType = 0;
        p.VertRep = 720;
        p.FormName = "PELK-0.50";
        SetupNt s(c.device, inputFor(p));
        ASSERT_EQ(s.result.status, SetupStatus::Ok) << c.device;
        EXPECT_EQ(s.b.JobForm, c.form) << c.device;
        EXPECT_EQ(s.b.FormLabs, c.labs) << c.device;
        // The half-inch form holds 1 label of 720 on the listed devices. Elsewhere the job gets
        // "PELK-1.00" with 2 labels, so the height is 2 × 720 = 1440.
        EXPECT_EQ(s.b.FormHt, c.labs * 720) << c.device;
        EXPECT_EQ(s.component.of("job").at(0).text, c.form);
        EXPECT_EQ(s.b.CopiesPer, 3); // the job never makes copies
    }
}

TEST(BatchSetupTest, LabelsPerFormFromTheDriver)
{
    printing::StockRow p = stock();
    p.LabType = 0;
    p.VertRep = 720;
    p.LabsForm = 1;
    struct Case {
        const char *driver;
        std::function<int(int)> heights;
        bool settles;
        quint8 labs;
    } cases[] = {
        {"exact", {}, true, 1},                                   // climbs to 11 inches
        {"rounding", [](int h) { return h / 20 * 20; }, true, 1}, // keeps the first exact length
        {"tenths", [](int h) { return h / 100 * 100; }, true, 5}, // 3600 is the first kept
        {"clamping", [](int h) { return std::min(h, 5000); }, false, 1},
    };
    for (const Case &c : cases) {
        BatchSetup b;
        RecordingPrinter printer;
        printer.applyHeight = c.heights;
        // settles tells whether NoRowsperpage found a page height the driver kept. FormLabs is the
        // label count it settled on, or 1 when it did not.
        EXPECT_EQ(NoRowsperpage(b, p, printer), c.settles) << c.driver;
        EXPECT_EQ(b.FormLabs, c.labs) << c.driver;
        // Asking stops after at most 256 heights, even for a driver that never settles.
        EXPECT_LE(printer.askedHeights.size(), 256u) << c.driver;
    }
    // The exact driver is asked until the page reaches 11 inches.
    BatchSetup b;
    RecordingPrinter exact;
    NoRowsperpage(b, p, exact);
    // 22 rows of 720 twips make 15840. The last height asked carries 2 twips more than that.
    EXPECT_EQ(exact.askedHeights.back(), 22 * 720 + 2);

    // Label printers take LabsForm as it is.
    b.PrtKind = 1;
    p.LabsForm = 4;
    RecordingPrinter label;
    EXPECT_TRUE(NoRowsperpage(b, p, label));
    EXPECT_EQ(b.FormLabs, 4);
    // A label printer's form count is taken without asking the printer for any height.
    EXPECT_TRUE(label.askedHeights.empty());

    // A driver that never settles is the run's printer error, on either path.
    p.LabsForm = 1;
    Setup98 never98("Office", inputFor(p), [](int h) { return std::min(h, 5000); });
    // The clamping driver never keeps a height, so set-up ends with Unsettled on the 9x path and
    // on the job path alike.
    EXPECT_EQ(never98.result.status, SetupStatus::Unsettled);
    SetupInput in = inputFor(p);
    BatchSetup nt;
    RecordingPrinter ntPrinter;
    ntPrinter.applyHeight = [](int h) { return std::min(h, 5000); };
    RecordingComponent component;
    component.queues = {"Office"};
    testing_support::ScriptedUi ui;
    EXPECT_EQ(printersetnt(nt, in, "Office", ntPrinter, component, ui).result.status, SetupStatus::Unsettled);
}

TEST(BatchSetupTest, FontSizesOnBothPaths)
{
    struct Case {
        const char *font;
        float point;
        double size98;
        qint16 sizeNt;
    } cases[] = {
        {"Courier 10cpi", 750, 24, 24},
        {"Courier 10cpi", 810, 12, 24},
        {"Courier 10cpi", 610, 12, 10},
        {"AMT 10cpi", 610, 12, 12},
        {"Arial", 850, 50, 50},
    };
    for (const Case &c : cases) {
        printing::StockRow p = stock();
        SetupInput in = inputFor(p);
        in.SetFont = c.font;
        in.PointSiz = c.point;
        in.bold = true;
        Setup98 on98("zebra", in);
        // The 9x font is applied here on its own, so the printer's font reflects this call.
        Changefont98(on98.b, in, on98.printer);
        EXPECT_EQ(on98.printer.fontSize(), c.size98) << c.font << " " << c.point;
        EXPECT_EQ(on98.printer.fontName(), QString(c.font));
        EXPECT_TRUE(on98.printer.fontBold());
        SetupNt onNt("Office", in);
        const auto font = onNt.component.of("font").at(0);
        // The same point code can give different sizes on the two paths. For example, Courier
        // 10cpi at 810 is 12 on the 9x path and 24 on the job.
        EXPECT_EQ(font.size, c.sizeNt) << c.font << " " << c.point;
        EXPECT_TRUE(font.bold);
    }
}

TEST(BatchSetupTest, PitchOfEveryCode)
{
    EXPECT_FLOAT_EQ(batchPitch(612), 10);
    EXPECT_FLOAT_EQ(batchPitch(710), 12);
    EXPECT_FLOAT_EQ(batchPitch(805), 24);
    EXPECT_FLOAT_EQ(batchPitch(12), 10);
    // Codes without a pitch of their own, including 0, fall back to 10.
    for (float code : {600.0f, 700.0f, 800.0f, 0.0f})
        EXPECT_FLOAT_EQ(batchPitch(code), 10) << code;
}

TEST(BatchSetupTest, PlacementAndClamps)
{
    printing::StockRow p = stock(); // LabHt 1430, two lines of 240
    SetupInput in = inputFor(p);
    BatchSetup b = kindOf("zebra");
    in.vertChoice = 1; // Bottom: 1430 - 2 x 200
    EXPECT_EQ(topOffset(b, in, 200, 180, 15840), 30 + 1030);
    in.vertChoice = 2; // Center: Int((1430 - 480) / 2)
    EXPECT_EQ(topOffset(b, in, 200, 180, 15840), 30 + 475);
    in.SetLand = true; // sideways lines run along the width: Int((2870 - 480) / 2)
    EXPECT_EQ(topOffset(b, in, 200, 180, 15840), 30 + 1195);
    in.SetLand = false;

    // Negative adjustments end at 0; the page pull-back may leave a negative top.
    in.vertChoice = 0;
    in.txtTop = "-500";
    // A top adjustment of −500 twips would take the position below zero, so it is held at 0.
    EXPECT_EQ(topOffset(b, in, 200, 180, 15840), 0);
    in.txtTop = "0";
    EXPECT_EQ(topOffset(b, in, 200, 180, 15840), 30);
    // When the page is too short, the top is pulled back to page height − (LinPinch + 180): here
    // 440 − 420 = 20.
    EXPECT_EQ(topOffset(b, in, 200, 180, 440), 440 - (240 + 180));
    // The same pull-back gives 400 − 420 = −20, which is left negative.
    EXPECT_EQ(topOffset(b, in, 200, 180, 400), 400 - (240 + 180));
    in.txtLeft = "-1000";
    Setup98 left("zebra", in);
    // A left adjustment of −1000 would place text left of the page edge, so LeftPos is held at 0.
    EXPECT_EQ(left.b.LeftPos, 0);

    // Row gap: the stock's pitch less the lines; laser sheets by VertRep.
    EXPECT_EQ(rowGap(left.b, in), 1700 - 480);
    p.LabType = 10;
    // Laser stock uses VertRep 1620 instead.
    EXPECT_EQ(rowGap(left.b, inputFor(p)), 1620 - 480);
}

TEST(BatchSetupTest, CopiesAndOffsets)
{
    printing::StockRow p = stock();
    SetupInput in = inputFor(p);
    // The run makes the copies: a printer's copy count would repeat the whole document.
    Setup98 one("zebra", in);
    EXPECT_EQ(one.b.CopiesPer, 3);
    // The printer's own copy count stays at 1, while the run keeps 3 in CopiesPer.
    EXPECT_EQ(one.printer.copies, 1);

    RecordingPrinter refusing;
    refusing.refuseCopies = true;
    BatchSetup b = kindOf("zebra");
    printerset98(b, in, "zebra", refusing);
    // A printer that refuses a copy count leaves CopiesPer unchanged.
    EXPECT_EQ(b.CopiesPer, 3);

    p.LabAcross = 3;
    p.HorzRep = 1587;
    Setup98 three("zebra", inputFor(p));
    EXPECT_EQ(three.b.CopiesPer, 3);
    EXPECT_EQ(three.printer.copies, 1);

    // Wide dot-matrix stock: page feeds between sheets, the offset when they are not whole.
    p = stock();
    p.LabType = 1;
    p.LabsPage = 10;
    p.PageOffset = 720;
    in = inputFor(p);
    in.txtRows = "4";
    BatchSetup w = kindOf("zebra");
    RecordingPrinter printer;
    printer.applyHeight = [](int) { return 7920; };
    ASSERT_EQ(printerset98(w, in, "zebra", printer).status, SetupStatus::Ok);
    EXPECT_EQ(w.OffsFeeds, 2); // 16560 / 7920 rounds to 2
    EXPECT_EQ(w.PageOffs, 720);
    EXPECT_EQ(w.PageRows, 10);
    // The start row comes from txtRows within the sheet's 10 rows.
    EXPECT_EQ(w.CurRow, 4);
    for (const char *rows : {"0", "", "11"}) {
        in.txtRows = rows;
        printerset98(w, in, "zebra", printer);
        // A start row of "0" or an empty one becomes row 1, and "11", past the sheet's 10 rows, is
        // held at 10.
        EXPECT_EQ(w.CurRow, QString(rows) == "11" ? 10 : 1) << rows;
    }
    in.txtRows = "4";
    printer.applyHeight = [](int) { return 15840; };
    p.PageOffset = 0;
    in.prod = p;
    printerset98(w, in, "zebra", printer);
    // With a page of 15840 and no page offset, one feed a sheet and no offset.
    EXPECT_EQ(w.OffsFeeds, 1);
    EXPECT_EQ(w.PageOffs, 0);

    SetupNt job("Office", in);
    // For the same input, the job path gives 10 feeds and no offset.
    EXPECT_EQ(job.b.OffsFeeds, 10);
    EXPECT_EQ(job.b.PageOffs, 0);
}

TEST(BatchSetupTest, AFormTooWideIsAnErrorTheRunShows)
{
    printing::StockRow p = stock();
    p.LabAcross = 30;
    p.HorzRep = 1620;
    Setup98 s("Office", inputFor(p));
    ASSERT_EQ(s.result.status, SetupStatus::Error);
    // 30 labels across at 1620 each cannot fit the page, and the set-up hands back error number 6
    // for the run to show.
    EXPECT_EQ(s.result.error->number(), 6);
}

TEST(BatchSetupTest, JobFailuresEndTheSetUp)
{
    printing::StockRow p = stock();
    SetupInput in = inputFor(p);
    // A refused font is no box of the set-up's: the run says it with what printed.
    struct Case {
        const char *what;
        std::function<void(RecordingComponent &)> arrange;
        QStringList boxes;
        int fontError = 0;
    } cases[] = {
        {"grab", [](RecordingComponent &c) { c.queues.clear(); }, {"error in getting printer"}},
        {"job", [](RecordingComponent &c) { c.refuseJobFrom = 1; }, {"create print job error"}},
        {"font", [](RecordingComponent &c) { c.fontError = 7; }, {}, 7},
    };
    for (const Case &c : cases) {
        BatchSetup b = kindOf("Office");
        RecordingPrinter printer;
        RecordingComponent component;
        component.queues = {"Office"};
        // Each case breaks one step: no queue to take, the job refused from its first request, or
        // font error 7.
        c.arrange(component);
        testing_support::ScriptedUi ui;
        // One answer is queued for each box the case expects, so every box is dismissed.
        for (qsizetype i = 0; i < c.boxes.size(); ++i)
            ui.answer();
        std::unique_ptr<printing::ComponentPrinter> PrtObj;
        std::unique_ptr<printing::PrintJob> PrtJob;
        const SetupResult r = setUpGroup(b, in, "Office", printer, component, ui, PrtObj, PrtJob);
        EXPECT_EQ(r.status, SetupStatus::Failed) << c.what;
        EXPECT_EQ(r.fontError, c.fontError) << c.what;
        // A failed set-up leaves no print job behind.
        EXPECT_FALSE(PrtJob) << c.what;
        QStringList boxes;
        for (const auto &box : ui.boxes)
            boxes << box.text;
        EXPECT_EQ(boxes, c.boxes) << c.what;
    }
}

TEST(BatchSetupTest, AlignmentCount)
{
    struct Case {
        qint64 across, column, form, count;
    } cases[] = {
        {4, 3, 2, 6}, {4, 1, 1, 4}, {4, 3, 1, 2}, {1, 5, 7, 7}, {1, 1, 3, 3},
        {4, 9, 1, 1}, // the column is held at 4
        {4, 0, 2, 8}, // and at 1
        {4, -3, 1, 4},
    };
    // Every row matches (across − column + 1) + (form − 1) × across, with the column first held to
    // 1..across. For example, 4, 3, 2 gives 2 + 4 = 6, and 4, 0, 2 gives 4 + 4 = 8.
    for (const Case &c : cases)
        EXPECT_EQ(alignmentCount(c.across, c.column, c.form), c.count) << c.across << " " << c.column << " " << c.form;
}

} // namespace

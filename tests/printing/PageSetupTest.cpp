/*
 * Checks how printerset98 turns a stock row, a printer name and the typed top, left and rows into
 * the margins, page size, vertical step, rows and copies it stores in LabelPrintState. It uses a
 * RecordingPrinter that notes each width and height asked of it and can be told to keep other
 * values. The printer kind follows from the name alone, since PrinterInfo carries only that.
 * NoRowsperpage is tested on its own for how it finds the labels per form. printerset_Btw is
 * tested for whether the copies go to the printer or stay in PrtCopies.
 */
#include "common/Errors.h"
#include "platform/Printers.h"
#include "printing/PageSetup.h"
#include "printing/PrinterKind.h"
#include "support/RecordingPrinter.h"

#include <gtest/gtest.h>

using namespace printing;
using testing_support::RecordingPrinter;

namespace {

// A label one inch high and two wide, one across and one per page, with 6 labels to a form. The
// thermal repeat of 1500 differs from the plain repeat of 1440, so each test can tell which one is
// used.
StockRow labelStock()
{
    StockRow p;
    p.LabType = 2;
    p.LabAcross = 1;
    p.LabsPage = 1;
    p.LabHt = 1440;
    p.LabWdth = 2880;
    p.VertRep = 1440;
    p.VertRepTherm = 1500;
    p.TopMarg = 100;
    p.LeftMarg = 200;
    p.LeftMarg_1 = 360;
    p.PelkTMarg = 30;
    p.PelkLMarg = 40;
    p.LabsForm = 6;
    return p;
}

struct SetupRun {
    LabelPrintState s;
    RecordingPrinter printer;
    std::optional<common::PelkError> error;
};

// printerset98 on a printer of that name, with the top and left adjustments typed.
std::unique_ptr<SetupRun> setUp(const QString &printer, const StockRow &prod, const QString &top = "0",
                             const QString &left = "0", const QString &rows = "1", bool sideways = false)
{
    auto r = std::make_unique<SetupRun>();
    r->s.OsName = kWinNT;
    r->s.VarCopies = 3;
    // Sideways is stored as -1 for true and 0 for false.
    r->s.Sideways = sideways ? -1 : 0;
    r->printer.name = printer;
    PageSetupInput in{prod, "Arial", sideways, 10, false, top, left, rows};
    r->error = printerset98(r->s, in, platform::PrinterInfo{printer, {}, {}, {}}, r->printer);
    return r;
}

TEST(PageSetupTest, AdjustmentsBecomeTwipsRoundedDown)
{
    // Each adjustment is multiplied by 1.44 and rounded down: 50 gives 72, 1 gives 1.44 rounded
    // down to 1, and -1 gives -1.44 rounded down to -2. Text that is not a number gives 0.
    EXPECT_EQ(adjustmentTwips("50"), 72);
    EXPECT_EQ(adjustmentTwips("1"), 1);
    EXPECT_EQ(adjustmentTwips("-1"), -2);
    EXPECT_EQ(adjustmentTwips("abc"), 0);
}

TEST(PageSetupTest, MarginsByPrinterKind)
{
    const StockRow prod = labelStock();
    // On a thermal printer, PrtTop is TopMarg 100 plus 72 for the typed 50, PrtLeft is LeftMarg
    // 200, and the step and page height take VertRepTherm 1500.
    auto thermal = setUp("PELK-T1_Thermal", prod, "50", "0");
    ASSERT_FALSE(thermal->error);
    EXPECT_EQ(thermal->s.PrtKind, 1);
    EXPECT_EQ(thermal->s.PrtTop, 172);
    EXPECT_EQ(thermal->s.PrtLeft, 200);
    EXPECT_EQ(thermal->s.VertStep, 1500);
    EXPECT_EQ(thermal->printer.height(), 1500);

    // This name takes LeftMarg_1 360 as its left margin and adds 122 to the thermal step.
    auto brivon = setUp("Zebra_Brivon_IP", prod, "50", "0");
    EXPECT_EQ(brivon->s.PrtKind, 1);
    EXPECT_EQ(brivon->s.PrtLeft, 360);
    EXPECT_EQ(brivon->s.VertStep, 1500 + 122);

    // A page printer takes no top margin and its own left margin, whatever was typed.
    auto page = setUp("Office_Laser", prod, "50", "300");
    EXPECT_EQ(page->s.PrtKind, 0);
    EXPECT_EQ(page->s.PrtTop, 0);
    EXPECT_EQ(page->s.PrtLeft, 360);
    // ... and no brivon-ip correction for label stock.
    StockRow own = prod;
    own.LeftMarg_1 = 500;
    EXPECT_EQ(setUp("Brivon_IP300", own, "0", "0")->s.PrtLeft, 500);

    // PrtTop is PelkTMarg 30 plus the 72 for 50, and PrtLeft starts from PelkLMarg 40 plus the 14
    // for the typed 10.
    auto t2m = setUp("pelk-T2M_Label", prod, "50", "10");
    EXPECT_EQ(t2m->s.PrtKind, 2);
    EXPECT_EQ(t2m->s.PrtTop, 30 + 72);
    EXPECT_EQ(t2m->s.PrtLeft, 40 + 14 + 216);

    // Sideways the top takes the left columns and the left the top ones.
    auto side = setUp("PELK-T1_Thermal", prod, "50", "10", "1", true);
    EXPECT_EQ(side->s.PrtTop, 200 + 72);
    EXPECT_EQ(side->s.PrtLeft, 100 + 14);
    EXPECT_EQ(side->printer.orientation(), 2);
    EXPECT_EQ(setUp("Office_Laser", prod, "50", "10", "1", true)->s.PrtLeft, 0);
}

TEST(PageSetupTest, LaserSheetsOnAPagePrinter)
{
    StockRow prod = labelStock();
    prod.LabType = 10;
    prod.FormName = "Letter ";
    // A laser sheet on a page printer keeps the typed adjustments: 100 plus 72 and 200 plus 14.
    // Its "Letter " form gives a page of 15840 by 12240 twips.
    auto r = setUp("Office_Laser", prod, "50", "10");
    ASSERT_FALSE(r->error);
    EXPECT_EQ(r->s.PrtTop, 172);
    EXPECT_EQ(r->s.PrtLeft, 214);
    EXPECT_EQ(r->printer.height(), 15840);
    EXPECT_EQ(r->printer.width(), 12240);
    EXPECT_EQ(r->s.VertStep, 1440);
    EXPECT_EQ(r->s.PageHt, 15840);

    // With no form name, the page height falls back to the label height of 1440.
    prod.FormName = "";
    EXPECT_EQ(setUp("Office_Laser", prod)->printer.height(), 1440);
}

TEST(PageSetupTest, PageWidths)
{
    struct Case {
        const char *printer;
        qint16 type, across, horzRep, left;
        qint16 width;
    } cases[] = {
        {"PELK-T1_Thermal", 2, 3, 1440, 100, 5040},
        {"PELK-T1_Thermal", 2, 4, 1440, 100, 5860},
        {"PELK-T1_Thermal", 6, 4, 1440, 100, 5040},
        {"PELK-T1_Thermal", 2, 4, 0, 100, 5040},
        {"Office_Laser", 2, 1, 0, 360, 3960},
        {"Office_Laser", 2, 2, 3000, 360, 7080},
    };
    // In each case the stored PageWd must equal the one and only width asked of the printer.
    for (const Case &c : cases) {
        StockRow prod = labelStock();
        prod.LabType = c.type;
        prod.LabAcross = c.across;
        prod.HorzRep = c.horzRep;
        prod.LeftMarg = c.left;
        prod.LeftMarg_1 = c.left;
        auto r = setUp(c.printer, prod);
        EXPECT_EQ(r->s.PageWd, c.width) << c.printer << " " << c.across;
        EXPECT_EQ(r->printer.askedWidths, std::vector<int>{c.width});
    }
}

TEST(PageSetupTest, WidthAndHeightAreWhatThePrinterKept)
{
    StockRow prod = labelStock();
    SetupRun r;
    r.s.OsName = kWinNT;
    // The 3960 twips asked is kept as 3900, and PageWd takes the kept value.
    r.printer.applyWidth = [](int w) { return w / 100 * 100; };
    r.printer.applyHeight = [](int h) { return h + 7; }; // never exact: the search ends at 11 inches
    PageSetupInput in{prod, "Arial", false, 10, false, "0", "0", "1"};
    ASSERT_FALSE(printerset98(r.s, in, platform::PrinterInfo{"Office_Laser", {}, {}, {}}, r.printer));
    EXPECT_EQ(r.s.PageWd, 3900);
    EXPECT_EQ(r.s.LabsPerForm, 6);
    EXPECT_EQ(r.s.PageHt, r.printer.height());
    EXPECT_GE(r.s.PageHt, 15840);
}

TEST(PageSetupTest, RowsOffsetsCopiesAndFont)
{
    StockRow prod = labelStock();
    // LabsPage 8 gives RowsPage 8 and lets the typed row 3 stand. With LabsPage 1, RowNo becomes
    // 0. PrtCopies takes VarCopies 3.
    prod.LabsPage = 8;
    auto r = setUp("PELK-T1_Thermal", prod, "0", "0", "3");
    EXPECT_EQ(r->s.RowsPage, 8);
    EXPECT_EQ(r->s.RowNo, 3);
    EXPECT_EQ(r->s.PrtCopies, 3);
    EXPECT_EQ(r->printer.fontName(), "Arial");
    EXPECT_EQ(r->printer.fontSize(), 10);
    prod.LabsPage = 1;
    EXPECT_EQ(setUp("PELK-T1_Thermal", prod, "0", "0", "3")->s.RowNo, 0);

    // Continuous stock with a page offset: the feed pages and what is left over.
    prod.LabType = 1;
    prod.VertRepTherm = 15840;
    auto even = setUp("PELK-T1_Thermal", prod);
    EXPECT_EQ(even->s.OffsetPages, 1);
    EXPECT_EQ(even->s.PageOffset, 0);
    prod.PageOffset = 720;
    auto over = setUp("PELK-T1_Thermal", prod);
    EXPECT_EQ(over->s.OffsetPages, 1);
    EXPECT_EQ(over->s.PageOffset, 720);
}

TEST(PageSetupTest, AWidthBeyondSixteenBitsFailsTheSetUp)
{
    StockRow prod = labelStock();
    // Ten across with a repeat of 4000 needs a width beyond what 16 bits hold, so the set-up fails
    // with error 6 and SetupFailed becomes -1.
    prod.LabAcross = 10;
    prod.HorzRep = 4000;
    auto r = setUp("Office_Laser", prod);
    ASSERT_TRUE(r->error);
    EXPECT_EQ(r->error->number(), 6);
    EXPECT_EQ(r->s.SetupFailed, -1);
    // A later set-up that works clears the failure.
    prod.LabAcross = 1;
    PageSetupInput in{prod, "Arial", false, 10, false, "0", "0", "1"};
    EXPECT_FALSE(printerset98(r->s, in, platform::PrinterInfo{"Office_Laser", {}, {}, {}}, r->printer));
    EXPECT_EQ(r->s.SetupFailed, 0);
}

TEST(LabelsPerFormTest, SearchOnPagePrinters)
{
    struct Case {
        const char *name;
        qint16 labsForm;
        std::function<int(int)> driver;
        int labsPerForm;
        size_t tries;
    } cases[] = {
        {"keeps every height", 6, nullptr, 6, 1},
        {"first try is 11 inches", 11, nullptr, 11, 1},
        {"rounds up to 1000", 6, [](int h) { return (h + 999) / 1000 * 1000; }, 6, 6},
        {"fits from 8 on", 6, [](int h) { return h >= 11520 ? h : h + 1; }, 8, 3},
        // Never exact, never 11 inches: the search gives up at a count of 255.
        {"clamps at 10001", 6, [](int h) { return std::min(h, 10001) + 1; }, 6, 250},
    };
    for (const Case &c : cases) {
        StockRow prod = labelStock();
        prod.LabsForm = c.labsForm;
        LabelPrintState s;
        s.OsName = kWinNT;
        RecordingPrinter p;
        p.applyHeight = c.driver;
        NoRowsperpage(s, prod, "Office_Laser", p);
        EXPECT_EQ(s.LabsPerForm, c.labsPerForm) << c.name;
        EXPECT_EQ(p.askedHeights.size(), c.tries) << c.name;
    }
}

TEST(LabelsPerFormTest, LabelPrintersSheetsFormsAndThe9xPlatform)
{
    StockRow prod = labelStock();
    LabelPrintState s;
    s.OsName = kWinNT;
    s.PrtKind = 1;
    RecordingPrinter p;
    // A label printer asks no height and takes LabsForm 6 as it is.
    NoRowsperpage(s, prod, "PELK-T1_Thermal", p);
    EXPECT_EQ(s.LabsPerForm, 6);
    EXPECT_TRUE(p.askedHeights.empty());

    prod.LabType = 10;
    s.PrtKind = 0;
    // A laser sheet on a page printer gives one label per form, and the height asked is the
    // label's 1440.
    NoRowsperpage(s, prod, "Office_Laser", p);
    EXPECT_EQ(s.LabsPerForm, 1);
    EXPECT_EQ(p.height(), 1440);

    // The 9x platform asks 2 twips more, which an exact driver never keeps as a fit.
    prod.LabType = 2;
    s.OsName = kWin9x;
    RecordingPrinter exact;
    NoRowsperpage(s, prod, "Office_Laser", exact);
    EXPECT_EQ(s.LabsPerForm, 6);
    EXPECT_EQ(exact.askedHeights.front(), 6 * 1440 + 2);

    // The half-inch form becomes the inch form, except on the printers that have it.
    prod.FormName = " PELK-0.50 ";
    s.OsName = kWinNT;
    s.NtFormName.clear();
    NoRowsperpage(s, prod, "Office_Laser", exact);
    EXPECT_EQ(s.NtFormName, "PELK-1.00");
    EXPECT_EQ(s.LabsPerForm, 6); // the first try fits and takes n
    s.NtFormName.clear();
    RecordingPrinter never;
    never.applyHeight = [](int) { return 20000; };
    // A driver that always keeps 20000 gives 12 labels per form with the swapped form name.
    NoRowsperpage(s, prod, "Office_Laser", never);
    EXPECT_EQ(s.LabsPerForm, 12);
    s.NtFormName.clear();
    NoRowsperpage(s, prod, "Laser 535", never);
    EXPECT_EQ(s.NtFormName, "");
    EXPECT_EQ(s.LabsPerForm, 6);
}

TEST(PageSetupTest, CopiesOfTheLabelDesignRun)
{
    const StockRow prod = labelStock();
    const platform::PrinterInfo info{"Office_Laser", {}, {}, {}};
    LabelPrintState s;
    s.VarCopies = 4;
    RecordingPrinter p;
    // Four variable copies go to the printer, and PrtCopies stays 1.
    printerset_Btw(s, prod, "1", 1, info, p);
    EXPECT_EQ(s.PrtCopies, 1);
    EXPECT_EQ(p.copies, 4);
    p.refuseCopies = true;
    // When the printer refuses the copies, PrtCopies holds all 4.
    printerset_Btw(s, prod, "1", 1, info, p);
    EXPECT_EQ(s.PrtCopies, 4);
    p.refuseCopies = false;
    p.copies = 1;
    // With 3 instead of 1 as the fourth argument, the copies stay in PrtCopies and the printer
    // keeps 1.
    printerset_Btw(s, prod, "1", 3, info, p);
    EXPECT_EQ(s.PrtCopies, 4);
    EXPECT_EQ(p.copies, 1);
}

} // namespace

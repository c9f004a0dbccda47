#include "batchprint/BatchLoops.h"
#include "support/RecordingComponent.h"
#include "support/RecordingPrinter.h"
#include "support/ScriptedUi.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

using namespace batchprint;
using testing_support::RecordingComponent;
using testing_support::RecordingPrinter;

namespace {

// One product group on either path: the state a run hands the print loop, with the run's
// progress step and row placing as BatchRun does them.
struct Group {
    RunState s;
    BatchSetup b;
    SetupInput in;
    RecordingPrinter printer;
    RecordingComponent component;
    testing_support::ScriptedUi ui;
    std::unique_ptr<printing::ComponentPrinter> PrtObj;
    int justCode = 0;
    quint8 underline = 0;

    Group(qint16 across, qint16 labType, qint64 slotTotal)
    {
        in.prod.LabAcross = across;
        in.prod.LabType = labType;
        in.prod.LabWdth = 1400;
        in.prod.LabHt = 700;
        in.prod.HorzRep = 1600;
        in.prod.VertRep = 900;
        in.LabLines = 1;
        in.LinPinch = 240;
        in.SetFont = "Arial";
        b.LeftPos = 100;
        s.TopPos = 50;
        s.iY = s.TopPos;
        s.linsize = 240;
        s.BlnkSpc = 660;
        s.FirstLine = 0;
        s.LastLine = 0;
        s.PrtLine = QStringList(1);
        s.RowBuf.assign(static_cast<size_t>(across), QStringList(1));
        s.SlotTotal[0] = slotTotal;
        s.RunTotal = slotTotal;
        s.CopiesPer = 1;
    }

    ~Group() { s.PrtJob.reset(); }

    // The job path: a job on the form JobForm for a page printer named Office.
    void onJob()
    {
        b.PrtPath = kPath2k;
        component.queues = {"Office"};
        PrtObj = component.grabPrinter("Office");
        s.PrtJob = PrtObj->createPrintJob(b.JobForm, "Brivon PELK Job", false);
    }

    // Laser sheets of `rows` rows an inch apart on the job path, starting at row `from`.
    void onLaserSheets(qint16 rows, qint16 from)
    {
        in.prod.VertRep = 1440;
        b.PageRows = rows;
        b.CurRow = from;
        b.FormHt = 14400;
        b.JobForm = "Letter";
        s.BlnkSpc = 1440 - 240;
        s.iY = s.TopPos + (from - 1) * 1440; // where the set-up starts a sheet at that row
        onJob();
    }

    // Wide dot-matrix sheets of two rows on the printer object, fed through a page offset.
    void onOffsetSheets()
    {
        b.PrtKind = 2;
        b.PageRows = 2;
        b.CurRow = 1;
        b.FormHt = 1800;
        b.PageWdth = 5040;
        b.PageOffs = 360;
    }

    void call()
    {
        LoopContext c(s, b, in);
        c.justCode = justCode;
        c.CurAcross = in.prod.LabAcross;
        c.underline = underline;
        c.labelCounted = [this] {
            ++s.LabsDone;
            if (s.AlignMode && s.LabsDone == s.AlignCount) {
                s.AlignDone = s.PrtDone = true;
                return true;
            }
            return false;
        };
        c.placeAcross = [this](int column) { s.RowBuf[static_cast<size_t>(column - 1)][0] = s.PrtLine[0]; };
        if (b.PrtPath == kPath2k)
            PrintLabelsNt(c, *PrtObj, ui);
        else
            PrintLabels98(c, printer);
    }
    void marker(const QString &text, qint32 copies)
    {
        s.PrtLine[0] = text;
        s.LabCopies = copies;
        call();
    }
    void flush()
    {
        s.PrtLine[0].clear();
        s.FlushRow = true;
        call();
        s.FlushRow = false;
    }

    // The printer's outputs as "text@x,y" and "newPage".
    QStringList trace98() const
    {
        QStringList out;
        for (const auto &o : printer.outputs)
            out << (o.op == QLatin1String("print") ? QStringLiteral("%1@%2,%3").arg(o.text).arg(o.x).arg(o.y) : o.op);
        return out;
    }
    // Labels per page of the job: the texts between new pages.
    std::vector<int> textsPerPage() const
    {
        std::vector<int> pages{0};
        for (const auto &e : component.events) {
            if (e.op == QLatin1String("newPage"))
                pages.push_back(0);
            else if (e.op == QLatin1String("text"))
                ++pages.back();
        }
        return pages;
    }
};

// Where each label of one line was drawn, as (page, x, y), and whether a page was fed after the
// last. A document ended by a page offset's feed counts as a page.
struct Places {
    std::vector<std::tuple<int, double, double>> labels;
    bool feedAtTheEnd = false;
};
Places placesOf(const Group &g)
{
    Places out;
    int page = 0;
    const auto take = [&](const QString &op, const QString &text, double x, double y) {
        if (op == QLatin1String("newPage") || op == QLatin1String("endDoc") || op == QLatin1String("release"))
            ++page;
        else if ((op == QLatin1String("print") || op == QLatin1String("text")) && !text.isEmpty())
            out.labels.emplace_back(page, x, y);
        out.feedAtTheEnd = op == QLatin1String("newPage");
    };
    if (g.b.PrtPath == kPath2k) {
        for (const auto &e : g.component.events)
            take(e.op, e.text, double(e.x), double(e.y));
    } else {
        for (const auto &o : g.printer.outputs)
            take(o.op, o.text, o.x, o.y);
    }
    return out;
}

// A marker's copies raised in another program between the count and the print bring labels past
// the slot's count: each still takes a place of its own, on a new page or sheet where needed,
// and no page is fed after the last.
TEST(BatchLoopsTest, LabelsPastTheCountEachTakeAPlaceOfTheirOwn)
{
    const struct {
        const char *name;
        qint16 across, labType;
        std::function<void(Group &)> setUp;
    } cases[] = {
        {"a label printer, a label a page", 1, 5, [](Group &g) { g.b.PrtKind = 1; }},
        {"a page printer, labels down the page", 1, 0, [](Group &g) { g.printer.h = 1800; }},
        {"rows of three on a label printer", 3, 5, [](Group &g) { g.b.PrtKind = 1; }},
        {"sideways, a label a page", 1, 6,
         [](Group &g) {
             g.b.PrtKind = 1;
             g.in.SetLand = true;
         }},
        {"sideways rows of two", 2, 6,
         [](Group &g) {
             g.b.PrtKind = 1;
             g.in.SetLand = true;
         }},
        {"laser sheets of two rows", 1, 10, [](Group &g) { g.onLaserSheets(2, 1); }},
        {"dot-matrix sheets of two rows with a page offset", 1, 1, [](Group &g) { g.onOffsetSheets(); }},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Two labels counted; marker A now has three copies.
        Group g(k.across, k.labType, 2);
        k.setUp(g);
        g.marker("A", 3);
        g.marker("B", 1);
        if (k.across > 1)
            g.flush();
        const Places p = placesOf(g);
        EXPECT_EQ(p.labels.size(), 4u) << "every label of the markers as read";
        std::set<std::tuple<int, double, double>> distinct(p.labels.begin(), p.labels.end());
        EXPECT_EQ(distinct.size(), p.labels.size()) << "two labels in one place";
        EXPECT_FALSE(p.feedAtTheEnd);
        EXPECT_EQ(g.s.LabsDrawn, 4);
    }
}

TEST(BatchLoopsTest, RowOfThreeWithFiveCopiesThenTheFlush)
{
    Group g(3, 5, 5);
    g.b.PrtKind = 1;
    g.marker("A", 5);
    // Copies 1 to 3 make the first row; a label printer feeds a page after it once the next row comes.
    EXPECT_EQ(g.trace98(), QStringList({"A@100,50", "A@1700,50", "A@3300,50"}));
    EXPECT_EQ(g.s.LabNo1, 2);
    EXPECT_EQ(g.s.LabsDone, 5);
    EXPECT_EQ(g.s.SlotDone, 3);

    g.printer.outputs.clear();
    g.flush();
    // Copies 4 and 5 with an empty third column, and no page after the slot's last row.
    EXPECT_EQ(g.trace98(), QStringList({"newPage", "A@100,50", "A@1700,50", "@3300,50"}));
    EXPECT_EQ(g.s.LabNo1, 0);
    EXPECT_EQ(g.s.LabsDone, 5); // the flush is no label of its own
    EXPECT_EQ(g.s.LabsDrawn, 5);
    EXPECT_TRUE(g.s.RowBuf[0][0].isEmpty());
}

TEST(BatchLoopsTest, LaserSheetFromStartRowFour)
{
    Group g(1, 10, 20);
    g.onLaserSheets(10, 4);
    for (int k = 1; k <= 20; ++k)
        g.marker(QString::number(k), 1);
    EXPECT_EQ(g.textsPerPage(), (std::vector<int>{7, 10, 3}));
    const auto texts = g.component.texts();
    EXPECT_EQ(texts[0].y, 50 + 3 * 1440);
    EXPECT_EQ(texts[6].y, 50 + 9 * 1440); // the sheet's last row
    EXPECT_EQ(texts[7].y, 50);            // the next sheet from its first row
    EXPECT_EQ(g.s.LabsDone, 20);          // the label that completes the slot counts too
}

TEST(BatchLoopsTest, LabelPrinterFeedsAPagePerLabelButNotAfterTheLast)
{
    Group g(1, 5, 3);
    g.b.PrtKind = 1;
    for (const char *text : {"1", "2", "3"})
        g.marker(text, 1);
    EXPECT_EQ(g.trace98(), QStringList({"1@100,50", "newPage", "2@100,50", "newPage", "3@100,50"}));

    // A page printer feeds only when the page is used up.
    Group page(1, 0, 3);
    page.printer.h = 1800;
    for (const char *text : {"1", "2", "3"})
        page.marker(text, 1);
    EXPECT_EQ(page.trace98(), QStringList({"1@100,50", "2@100,950", "newPage", "3@100,50"}));
}

TEST(BatchLoopsTest, CentredLinesTakeTheLowerHalf)
{
    // Ten characters are 1000 twips wide on both recording printers.
    struct Case {
        qint16 labelWidth;
        double x;
    } cases[] = {{1101, 100 + 50}, {899, 100 - 51}};
    for (const Case &c : cases) {
        for (bool job : {false, true}) {
            Group g(1, 0, 1);
            g.justCode = 2;
            g.in.prod.LabWdth = c.labelWidth;
            if (job)
                g.onJob();
            g.marker("ABCDEFGHIJ", 1);
            const double x = job ? g.component.texts().at(0).x : g.printer.outputs.at(0).x;
            EXPECT_EQ(x, c.x) << c.labelWidth << (job ? " job" : " printer");
        }
    }
}

TEST(BatchLoopsTest, PageOffsetFeedsThroughAShortJob)
{
    struct Case {
        qint16 offset;
        const char *form;
    } cases[] = {{720, "PELK-0.50"}, {1440, "PELK-1.00"}};
    for (const Case &c : cases) {
        Group g(1, 1, 3);
        g.b.PageRows = 2;
        g.b.CurRow = 1;
        g.b.FormHt = 1800;
        g.b.PageOffs = c.offset;
        g.b.OffsFeeds = 2;
        g.b.JobForm = "PELK-1.00";
        g.b.JobFontName = "Arial";
        g.b.JobFontSize = 10;
        g.onJob();
        g.component.events.clear();
        for (const char *text : {"1", "2", "3"})
            g.marker(text, 1);
        EXPECT_EQ(g.component.trace(),
                  QStringList({"text:1", "text:2", "newPage", "newPage", "release", QStringLiteral("job:") + c.form,
                               "newPage", "release", "job:PELK-1.00", "font:Arial", "text:3"}))
            << c.offset;
        EXPECT_EQ(g.component.texts().back().y, 50);
    }
}

TEST(BatchLoopsTest, PageOffsetOnThePrinterObjectIsADocumentOfItsOwn)
{
    Group g(1, 1, 3);
    g.onOffsetSheets();
    g.in.SetFont = "Courier New";
    g.in.PointSiz = 12;
    for (const char *text : {"1", "2", "3"})
        g.marker(text, 1);
    EXPECT_EQ(g.trace98(), QStringList({"1@100,50", "newPage", "2@100,50", "endDoc", "@0,0", "endDoc", "3@100,50"}));
    EXPECT_EQ(g.printer.askedHeights, (std::vector<int>{360 + 15840, 1800}));
    EXPECT_EQ(g.printer.askedWidths, (std::vector<int>{5040, 5042}));
    EXPECT_EQ(g.printer.fontName(), "Courier New");
    EXPECT_EQ(g.printer.fontSize(), 12);
}

TEST(BatchLoopsTest, SixAndNineUnderlinedOnBothPaths)
{
    Group g(1, 0, 2);
    g.underline = 1;
    g.marker("1969", 1);
    EXPECT_EQ(g.printer.pieces(), "1|_9_|_6_|_9_");

    Group j(1, 0, 2);
    j.underline = 1;
    j.onJob();
    j.marker("1969 X", 1);
    j.marker("8", 1);
    QStringList pieces;
    for (const auto &e : j.component.texts())
        pieces << QStringLiteral("%1%2@%3").arg(e.underline ? "_" : "").arg(e.text).arg(e.x);
    // Each piece where it stands in the whole line.
    EXPECT_EQ(pieces, QStringList({"1@100", "_9@200", "_6@300", "_9@400", " X@500", "8@100"}));
}

TEST(BatchLoopsTest, AlignmentSkipAndStop)
{
    // After a test of 2 labels the next run counts its first two without printing them.
    Group g(1, 0, 4);
    g.s.SkipArmed = true;
    g.s.AlignCount = 2;
    g.marker("A", 4);
    EXPECT_EQ(g.printer.outputs.size(), 2u);
    EXPECT_EQ(g.s.SlotDone, 4);
    EXPECT_EQ(g.s.LabsDone, 4);
    EXPECT_FALSE(g.s.SkipArmed);

    // A test stops at its count, in the middle of a marker's copies.
    Group t(1, 0, 3);
    t.s.AlignMode = true;
    t.s.AlignCount = 3;
    t.marker("A", 5);
    EXPECT_TRUE(t.s.AlignDone);
    EXPECT_EQ(t.printer.outputs.size(), 3u);

    // Also when its last label completes the slot of a stock with sheets.
    Group sheet(1, 1, 4);
    sheet.b.PageRows = 10;
    sheet.b.CurRow = 1;
    sheet.s.AlignMode = true;
    sheet.s.AlignCount = 4;
    sheet.marker("A", 4);
    EXPECT_TRUE(sheet.s.AlignDone);
    EXPECT_EQ(sheet.s.LabsDone, 4);
}

TEST(BatchLoopsTest, ASidewaysRowStandsColumnUnderColumn)
{
    Group g(2, 6, 2);
    g.in.SetLand = true;
    g.b.PrtKind = 1;
    g.marker("AB", 2);
    EXPECT_EQ(g.trace98(), QStringList({"AB@100,50", "AB@100,1650"}));
    EXPECT_EQ(g.s.iY, 50);
}

TEST(BatchLoopsTest, APrinterErrorEndsTheCall)
{
    struct FailingPrinter : RecordingPrinter {
        void newPage() override { throw platform::PrinterError("out of paper"); }
    };
    Group g(1, 5, 3);
    g.b.PrtKind = 1;
    FailingPrinter failing;
    LoopContext c(g.s, g.b, g.in);
    c.labelCounted = [] { return false; };
    c.placeAcross = [](int) {};
    g.s.LabCopies = 3;
    g.s.PrtLine[0] = "A";
    PrintLabels98(c, failing);
    EXPECT_TRUE(g.s.PrtError);
    EXPECT_EQ(failing.outputs.size(), 1u);
}

} // namespace

/*
 * Tests that printing lays text out at the asked twips and reaches the right CUPS queue. A Qt
 * printer is made with either a PDF file or a queue name as its target, and the output is read
 * back as PDF words and page size. The fixture tests start a private CUPS scheduler with a thermal
 * label queue and an office queue, with the office queue as the default. The last test drives
 * label entry into the print dialog and checks that the product's printer is chosen for it and the
 * program's printer comes back afterwards.
 */
#include "common/AppState.h"
#include "common/Database.h"
#include "entry/frmLabEnt.h"
#include "platform/PrinterFonts.h"
#include "platform/PrinterObject.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::PrivateCups;

using testing_support::pdfWords;

QString pageSizeOf(const QString &pdf)
{
    // Returns the captured "width x height" in points from the PDF's info, e.g. "216 x 144".
    return testing_support::pdfInfo(pdf, R"re(Page size:\s+([\d.]+ x [\d.]+) pts)re");
}

// Two lines: "Alpha" at 1 x 0.5 inch, "Beta Gamma" right under it at 2 inches across.
void drawTwoLines(platform::PrinterObject &p)
{
    // Page size at 20 twips a point: 4320 x 2880 twips is 216 x 144 points, or 3 x 2 inches.
    p.setWidth(4320);
    p.setHeight(2880);
    p.setFontName("Arial");
    p.setFontSize(12);
    // The first line starts at 1440 twips across and 720 down, which is 72 and 36 points.
    p.CurrentX = 1440;
    p.CurrentY = 720;
    p.print("Alpha");
    p.CurrentX = 2880;
    p.print("Beta Gamma");
}

// Checks a PDF drawn by drawTwoLines. "Beta Gamma" splits into two words, so three words are
// expected. Beta's y is the first line's top plus one line height, taken to points, e.g. (720 +
// 280) / 20 = 50.
void expectTwoLines(const QString &pdf, int lineHeight)
{
    EXPECT_EQ(pageSizeOf(pdf), "216 x 144");
    const auto words = pdfWords(pdf);
    ASSERT_EQ(words.size(), 3u) << pdf.toStdString();
    EXPECT_EQ(words[0].text, "Alpha");
    EXPECT_NEAR(words[0].x, 72, 0.5);
    EXPECT_NEAR(words[0].y, 36, 0.5);
    EXPECT_EQ(words[1].text, "Beta");
    EXPECT_NEAR(words[1].x, 144, 0.5);
    // Only Beta's position is checked; Gamma's depends on the width of Beta and the space.
    EXPECT_NEAR(words[1].y, (720 + lineHeight) / 20.0, 0.5);
}

TEST(QtPrinterTest, LinesLandAtTheirTwipsOnAPageOfTheAskedSize)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    auto p = platform::makeQtPrinter(testing_support::shippedProgramDir(), {{}, pdf});
    drawTwoLines(*p);
    // Each print without the second argument returns CurrentX to the left edge and moves CurrentY
    // down one line.
    EXPECT_EQ(p->CurrentX, 0);
    const int lineHeight = p->textHeight("Alpha");
    // For a 12-point font the line height must fall between 12 and 16 points, which is 240 to 320
    // twips.
    EXPECT_GT(lineHeight, 240);
    EXPECT_LT(lineHeight, 320);
    EXPECT_EQ(p->CurrentY, 720 + 2 * lineHeight);
    // What the page keeps: whole points.
    EXPECT_EQ(p->width(), 4320);
    // 2889 twips is 144.45 points; the page keeps 144 points, so the height reads back as 2880.
    p->setHeight(2889);
    EXPECT_EQ(p->height(), 2880);
    p->endDoc();
    expectTwoLines(pdf, lineHeight);

    // A resident fixed-pitch font draws at its printer's pitch: ten characters an inch.
    const QString fixed = dir.filePath("fixed.pdf");
    auto c = platform::makeQtPrinter(testing_support::shippedProgramDir(), {{}, fixed});
    c->setFontName("Courier 10cpi");
    c->setFontSize(10); // Liberation Mono itself is 12 characters an inch at this size
    // At ten characters an inch each cell is 144 twips, so four characters measure 576.
    EXPECT_EQ(c->textWidth("ABCD"), 576);
    // With true as the second argument, CurrentX stays after the trailing space, so "K" starts
    // eleven cells in: 11 × 7.2 = 79.2 points.
    c->print("ABCDEFGHIJ ", true);
    c->print("K");
    c->endDoc();
    const auto fixedWords = pdfWords(fixed);
    ASSERT_EQ(fixedWords.size(), 2u);
    EXPECT_EQ(fixedWords[0].text, "ABCDEFGHIJ");
    // The last character's cell begins 9 tenths of an inch in; the glyph is narrower.
    EXPECT_NEAR(fixedWords[0].right, 64.8 + 6, 0.5);
    EXPECT_NEAR(fixedWords[1].x, 79.2, 0.5);

    // A killed document leaves nothing behind.
    const QString killed = dir.filePath("killed.pdf");
    auto k = platform::makeQtPrinter(testing_support::shippedProgramDir(), {{}, killed});
    drawTwoLines(*k);
    // killDoc drops the document before endDoc, so no file appears at the target path.
    k->killDoc();
    EXPECT_FALSE(QFile::exists(killed));
}

class PrintToCupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // startWith returns an error text, and an empty text when both queues are up and
        // Office_Laser is the default.
        const QString failed = cups.startWith(
            {{"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"}, {"Office_Laser", "Generic PDF Office Printer", "Office laser"}}, "Office_Laser");
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    }

    PrivateCups cups;
};

TEST_F(PrintToCupsTest, OnePageOnEachQueueArrivesAsOneJob)
{
    int lineHeight = 0;
    // Each printer goes to a queue rather than a file. Both use the same font, so the last line
    // height measured holds for both jobs.
    for (const char *queue : {"PELK-T1_Thermal", "Office_Laser"}) {
        auto p = platform::makeQtPrinter(testing_support::shippedProgramDir(), {queue, {}}, "Pelk test");
        drawTwoLines(*p);
        lineHeight = p->textHeight("Alpha");
        p->endDoc();
    }
    // CUPS delivers jobs asynchronously, so this waits up to 30 seconds until both job files are
    // there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cups.jobFiles().size() == 2); }, 30000));
    for (const QString &job : cups.jobFiles())
        expectTwoLines(cups.outDir() + "/" + job, lineHeight);
    // Printing to a named queue must leave the system default queue as it was.
    EXPECT_EQ(cups.defaultQueue(), "Office_Laser");
}

TEST_F(PrintToCupsTest, KilledDocumentsAndUnknownQueuesSendNothing)
{
    QTemporaryDir temp;
    const bool hadTemp = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray oldTemp = qgetenv("TMPDIR");
    // Points TMPDIR at an empty folder so that any spool file the printer leaves behind shows up
    // there. The guard puts the old value back, or unsets it, when the test ends.
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const auto restore = qScopeGuard([&] {
        if (hadTemp)
            qputenv("TMPDIR", oldTemp);
        else
            qunsetenv("TMPDIR");
    });

    auto unknown = platform::makeQtPrinter(testing_support::shippedProgramDir(), {"No_Such_Queue", {}});
    EXPECT_FALSE(platform::queueExists("No_Such_Queue"));
    drawTwoLines(*unknown);
    // An unknown queue is found only at endDoc, which throws PrinterError.
    EXPECT_THROW(unknown->endDoc(), platform::PrinterError);

    auto killed = platform::makeQtPrinter(testing_support::shippedProgramDir(), {"Office_Laser", {}});
    drawTwoLines(*killed);
    killed->killDoc();
    // A killed document leaves no spool file in the temporary folder.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());

    // The next document is the scheduler's first job: nothing went before it.
    auto sent = platform::makeQtPrinter(testing_support::shippedProgramDir(), {"Office_Laser", {}});
    sent->print("Sent");
    sent->endDoc();
    // The job is named job-1.pdf, so neither the unknown queue nor the killed document reached the
    // scheduler.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cups.jobFiles() == QStringList{"job-1.pdf"}); }, 30000));
    EXPECT_EQ(pdfWords(cups.outDir() + "/job-1.pdf").at(0).text, "Sent");
    // A document that was sent also leaves no temporary behind.
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST_F(PrintToCupsTest, PrintFromLabelEntryOpensTheDialogOnTheProductPrinter)
{
    testing_support::TestProgramFolder f;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
    f.makeDatabase(true);
    f.copyShipped(platform::kResidentFontsFile);
    f.installInto(st);
    st.AccessLevel = 1;
    entry::registerEntryWindows(st);
    printing::registerWindows(st);
    // frmGetSet is replaced by a plain widget that deletes itself on close, because closing label
    // entry opens that window.
    st.windows.registerWindow("frmGetSet", [](common::AppState &) {
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    // Slot 0 holds the program's printer. Product 68 maps to slot 1, which each case fills with
    // its own queue.
    st.PrinterNames[0] = "Office_Laser";
    st.PrinterCodes[1] = 68;
    st.WinPrinterName = st.printers().currentPrinter();
    st.WinPrinterIndex = static_cast<qint16>(st.printers().indexOf(st.WinPrinterName));
    ASSERT_EQ(st.WinPrinterName, "Office_Laser");

    st.CurSetName = "wiring";
    st.IdxPath = f.path("data/wiring.i01");
    st.MrkPath = sets::markerPathFor(st.IdxPath);
    testing_support::writeFixtureSet(st.IdxPath, testing_support::fixtureHeader(2), {{{"W-1", "X"}}});

    struct Case {
        const char *slot;
        int kind;
        bool fromMenu;
    } cases[] = {{"PELK-T1_Thermal", 1, false}, {"Office_Laser", 0, true}};
    for (const Case &c : cases) {
        st.PrinterNames[1] = c.slot;
        // Set header, label lines, set files and database are set up again in each pass, so each
        // case starts from a newly opened set.
        st.SetHdr = sets::readSetHeader(st.IdxPath);
        st.LabLines = sets::labLinesFor(st.SetHdr);
        sets::openSetFiles(st);
        common::db::Database db;
        db.Open(f.databasePath());
        auto rsProd = db.OpenRecordset("tblProd");
        rsProd->setIndex("ProdIdx");
        rsProd->Seek("=", 68);
        common::LabelEntryHandOver ho;
        ho.Kind = "S";
        ho.FontName = "Arial";
        ho.FontSize = 10;
        ho.rsProd = rsProd.get();
        st.OpenLabelEntry(ho);
        auto *entry = qobject_cast<entry::frmLabEnt *>(st.windows.loaded("frmLabEnt"));
        ASSERT_TRUE(entry);

        if (c.fromMenu)
            entry->MnusetPrt->trigger();
        else
            entry->CmdPrint->click();
        auto *dlg = qobject_cast<printing::frmLabprt *>(st.windows.loaded("frmLabprt"));
        ASSERT_TRUE(dlg) << c.slot;
        const printing::LabelPrintState &s = printing::labelPrintState(st);
        // While the dialog is open, the current printer is the product's queue.
        EXPECT_EQ(st.printers().currentPrinter(), c.slot);
        EXPECT_EQ(s.PrtKind, c.kind) << c.slot;
        EXPECT_TRUE(dlg->lblFont->text().startsWith(QString(c.slot) + " - Arial")) << dlg->lblFont->text().toStdString();
        // The fixture set holds one marker, so the range ends at 1.
        EXPECT_EQ(dlg->txtTo->text(), "1");
        // Label printers get a top adjustment; a page printer with label stock does not.
        EXPECT_EQ(dlg->txtTop->isEnabled(), c.kind != 0) << c.slot;
        EXPECT_EQ(s.OsName, c.kind != 0 ? "Win 9x " : "Win NT/2000 ");

        dlg->cmdCan->click();
        // The dialog closes asynchronously, so the test waits until it is no longer loaded.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!st.windows.loaded("frmLabprt")); }));
        // Closing puts the program's printer back; the system's default never moved.
        EXPECT_EQ(st.printers().currentPrinter(), "Office_Laser");
        EXPECT_EQ(cups.defaultQueue(), "Office_Laser");
        entry->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(!st.windows.loaded("frmLabEnt")); }));
    }
    // The chooser that closing label entry showed goes with the test.
    if (QWidget *chooser = st.windows.loaded("frmGetSet"))
        chooser->close();
    // Windows closed with delete-on-close are destroyed here, before the AppState and the folder
    // go out of scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

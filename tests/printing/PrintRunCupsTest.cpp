/*
 * Runs the label dialog from start to finish against a private print scheduler, which gets one
 * queue that is also made the default. It then builds a program folder and a three-marker set,
 * presses OK and reads back the PDF the queue wrote. The checks cover the page count, the page
 * size, the word order and where each word sits.
 */
#include "common/AppState.h"
#include "platform/PrinterFonts.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::pdfInfo;

// The private scheduler starts before anything prints, so no document can reach another.
TEST(PrintRunCupsTest, OkPrintsTheRangeAsOneJobOnTheLabelPrinter)
{
    testing_support::PrivateCups cups;
    // Each scheduler call returns an empty string on success and a message on failure, which the
    // assertion's stream prints.
    const QString started = cups.start();
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    ASSERT_TRUE(cups.addQueue("PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels").isEmpty());
    ASSERT_TRUE(cups.setDefault("PELK-T1_Thermal").isEmpty());

    testing_support::TestProgramFolder f;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
    f.makeDatabase(true);
    f.copyShipped(platform::kResidentFontsFile);
    f.installInto(st);
    printing::registerWindows(st);
    // Both printer name slots point at the private queue, so the run lands there whichever slot
    // the product's printer comes from.
    st.PrinterNames[0] = "PELK-T1_Thermal";
    st.PrinterCodes[1] = 68;
    st.PrinterNames[1] = "PELK-T1_Thermal";
    // The current printer comes from the printer list, which setDefault has just pointed at the
    // thermal queue. Its index is looked up in the same list.
    st.WinPrinterName = st.printers().currentPrinter();
    st.WinPrinterIndex = static_cast<qint16>(st.printers().indexOf(st.WinPrinterName));

    st.IdxPath = f.path("data/wiring.i01");
    st.MrkPath = sets::markerPathFor(st.IdxPath);
    // The middle marker's "$" has one serial level running 1 to 3. It therefore prints as W-1, W-2
    // and W-3, giving 1 + 3 + 1 = 5 labels in all.
    testing_support::writeFixtureSet(st.IdxPath, testing_support::fixtureHeader(2),
                                     {{{"W-1", "First"}},
                                      {{"W-$", "Second"}, 1, "      ", 0, {{1, 3, 1, 1}}},
                                      {{"W-3", "Third"}}});
    st.SetHdr = sets::readSetHeader(st.IdxPath);
    st.LabLines = sets::labLinesFor(st.SetHdr);
    sets::openSetFiles(st);
    // The scope guard closes the set files even when a later ASSERT returns early.
    const auto closeSet = qScopeGuard([&] { sets::closeSetFiles(st); });

    // QPointer reads null if the dialog is deleted, so the calls after close stay checkable.
    QPointer<printing::frmLabprt> dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, "frmLabprt"));
    ASSERT_TRUE(dlg);
    ASSERT_EQ(st.printers().currentPrinter(), "PELK-T1_Thermal");
    // The first vertical choice puts the text at the top margin, which is what the y positions
    // below expect.
    dlg->OptVert[0]->setChecked(true);
    // The answer is queued before the click because OK raises the count confirmation box.
    ui.answer(common::vbOK);
    dlg->cmdOk->click();
    EXPECT_EQ(ui.boxes.back().text, "5 label(s) will be printed ");

    // Waits up to 30 s for exactly one job file: all five labels must arrive as a single job.
    QTRY_COMPARE_WITH_TIMEOUT(cups.jobFiles().size(), 1, 30000);
    const QString pdf = cups.outDir() + "/" + cups.jobFiles().at(0);
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "5");
    // The label printer's page: 5040 by 1260 twips.
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+) pts)"), "252 x 63");

    // Each label gives two words, its number line and then its text line, in reading order.
    const auto words = testing_support::pdfWords(pdf);
    QStringList texts;
    for (const auto &w : words)
        texts << w.text;
    EXPECT_EQ(texts.join(' '), "W-1 First W-1 Second W-2 Second W-3 Second W-3 Third");
    // Left margin 90 twips; the first line at the top margin of 30, the next 240 below.
    for (size_t i = 0; i < words.size(); ++i) {
        // PDF points are twips divided by 20. So 90 twips gives 4.5, the top margin of 30 gives
        // 1.5, and 30 + 240 gives 13.5. Even indexes are each label's first line.
        EXPECT_NEAR(words[i].x, 4.5, 0.5) << i;
        EXPECT_NEAR(words[i].y, i % 2 == 0 ? 1.5 : 13.5, 0.5) << words[i].text.toStdString();
    }
    dlg->close();
    // Flushes deferred deletes so anything the close scheduled with deleteLater is destroyed
    // before the scope guard closes the set files.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

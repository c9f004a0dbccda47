/*
 * Prints three markers end to end, from the label printing dialog's OK button, through gLabels, to
 * the PDF a private CUPS queue writes. The queue is started first. Then come the program folder,
 * settings, the template for product 68 and the printer table, and last a marker set. The test
 * reads back the page count, the page size and where each word landed.
 */
#include "LabelDesignFixture.h"
#include "common/AppState.h"
#include "platform/Programs.h"
#include "printing/frmLabprt.h"
#include "sets/MarkerSetFixture.h"
#include "sets/SetFiles.h"
#include "support/PdfText.h"
#include "support/PrivateCups.h"
#include "support/ScriptedUi.h"
#include "support/TestProgramFolder.h"

#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::pdfInfo;

// Three markers through the product's gLabels template to a CUPS queue of the test's own.
TEST(LabelDesignCupsTest, OkMergesTheTemplateAndPrintsOneJobOfItsPages)
{
    // Both the batch merger and the editor must be on PATH, else the test is skipped.
    if (platform::findOnPath("glabels-3-batch").isEmpty() || platform::findOnPath("glabels-3").isEmpty())
        GTEST_SKIP() << "gLabels is not installed";
    testing_support::PrivateCups cups;
    const QString started = cups.startWith({{"PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels"}}, "PELK-T1_Thermal");
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    testing_support::TestProgramFolder f;
    testing_support::ScriptedUi ui;
    common::AppState st{ui};
    f.makeDatabase(true);
    f.installInto(st);
    // The UseGraphics setting is what labelPrintState reports as UseBtw, checked once the dialog
    // is open.
    f.writeSettings({{"UseGraphics", 1}});
    {
        QFile t(f.path("68.glabels"));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(testing_support::kTwoLineTemplate);
    }
    qint64 clock = 0;
    // Each read of this clock moves it 500 ms on instead of following real time.
    st.Clock = [&] { return clock += 500; };
    printing::registerWindows(st);
    st.PrinterNames[0] = "PELK-T1_Thermal";
    // Product 68 is sent to the same queue, and 68.glabels written above is its template.
    st.PrinterCodes[1] = 68;
    st.PrinterNames[1] = "PELK-T1_Thermal";
    st.WinPrinterName = st.printers().currentPrinter();
    st.WinPrinterIndex = static_cast<qint16>(st.printers().indexOf(st.WinPrinterName));

    st.IdxPath = f.path("data/wiring.i01");
    st.MrkPath = sets::markerPathFor(st.IdxPath);
    testing_support::writeFixtureSet(st.IdxPath, testing_support::fixtureHeader(2),
                                     {{{"W-1", "First"}}, {{"W-2", "Second"}}, {{"W-3", "Third"}}});
    st.SetHdr = sets::readSetHeader(st.IdxPath);
    st.LabLines = sets::labLinesFor(st.SetHdr);
    sets::openSetFiles(st);
    const auto closeSet = qScopeGuard([&] { sets::closeSetFiles(st); });

    QPointer<printing::frmLabprt> dlg = qobject_cast<printing::frmLabprt *>(st.windows.show(st, "frmLabprt"));
    ASSERT_TRUE(dlg);
    ASSERT_TRUE(printing::labelPrintState(st).UseBtw);
    // The count confirmation is answered before the click because the click raises it.
    ui.answer(common::vbOK);
    dlg->cmdOk->click();
    ASSERT_EQ(ui.boxes.size(), 1u) << ui.boxes.back().text.toStdString();
    EXPECT_EQ(ui.boxes[0].text, "3 label(s) will be printed ");

    // A single job file shows the three labels went out as one document.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(cups.jobFiles().size() == 1); }, 30000));
    const QString pdf = cups.outDir() + "/" + cups.jobFiles().at(0);
    // The template holds one label a page, so three markers give 3 pages.
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "3");
    // The template's page: 4 by 0.875 inches.
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+) pts)"), "288 x 63");

    const auto words = testing_support::pdfWords(pdf);
    QStringList texts;
    for (const auto &w : words)
        texts << w.text;
    EXPECT_EQ(texts.join(' '), "W-1 First W-2 Second W-3 Third");
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_NEAR(words[i].x, testing_support::kLine1X, 1) << words[i].text.toStdString();
        // Each marker's two lines alternate: the first at kLine1Y, the second at kLine2Y, both at
        // the first line's x.
        EXPECT_NEAR(words[i].y, i % 2 == 0 ? testing_support::kLine1Y : testing_support::kLine2Y, 1)
            << words[i].text.toStdString();
    }
    dlg->close();
    // Runs the deferred deletes so the closed dialog is gone before the guard closes the set
    // files.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

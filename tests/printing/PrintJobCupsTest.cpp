#include "CupsPrintFixture.h"
#include "printing/PrintComponent.h"
#include "support/PdfText.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using testing_support::pdfInfo;

// An office printer prints through the printing component: OK on a set of inch stock, one
// across, makes one job of a page a label.
TEST(PrintJobCupsTest, OkPrintsOneJobOfInchFormsOnTheOfficePrinter)
{
    testing_support::CupsPrintSetup c;
    const QString started = c.start("Office_Laser", "Generic PDF Printer", "Office laser");
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    // The component sees only the queues of this scheduler.
    EXPECT_FALSE(printing::makePrintComponent(c.st.AppDir)->grabPrinter("Nowhere_Queue"));

    common::SetHeader h = testing_support::fixtureHeader(2);
    h.SetProd = 11; // 2 x 0.875 in on inch forms, one across
    QPointer<printing::frmLabprt> dlg = c.open(h, {{{"W-1", "First"}}, {{"W-2", "Second"}}, {{"W-3", "Third"}}});
    ASSERT_TRUE(dlg);
    ASSERT_EQ(c.st.printers().currentPrinter(), "Office_Laser");
    EXPECT_EQ(c.ok(), "3 label(s) will be printed ");

    const QString pdf = c.firstJob();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(c.cups.jobFiles().size(), 1);
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "3");
    // The left margin of 360, the label of 2870 and 720 over: 3950 twips by the inch form.
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+) pts)"), "198 x 72");

    const auto words = testing_support::pdfWords(pdf);
    EXPECT_EQ(c.texts(words), "W-1 First W-2 Second W-3 Third");
    // Each label at the left margin of 360 twips, its lines 240 twips apart from the top.
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_NEAR(words[i].x, 18, 0.5) << words[i].text.toStdString();
        EXPECT_NEAR(words[i].y, i % 2 == 0 ? 0 : 12, 0.5) << words[i].text.toStdString();
    }
}

} // namespace

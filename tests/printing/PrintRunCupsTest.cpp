#include "CupsPrintFixture.h"
#include "support/PdfText.h"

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
    testing_support::CupsPrintSetup c;
    const QString started = c.start("PELK-T1_Thermal", "PELK-T1 Thermal Label Printer", "Thermal labels");
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    common::AppState &st = c.st;
    QPointer<printing::frmLabprt> dlg = c.open(testing_support::fixtureHeader(2),
                                               {{{"W-1", "First"}},
                                                {{"W-$", "Second"}, 1, "      ", 0, {{1, 3, 1, 1}}},
                                                {{"W-3", "Third"}}});
    ASSERT_TRUE(dlg);
    ASSERT_EQ(st.printers().currentPrinter(), "PELK-T1_Thermal");
    dlg->OptVert[0]->setChecked(true);
    EXPECT_EQ(c.ok(), "5 label(s) will be printed ");

    const QString pdf = c.firstJob();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(c.cups.jobFiles().size(), 1);
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "5");
    // The label printer's page: 5040 by 1260 twips.
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+) pts)"), "252 x 63");

    const auto words = testing_support::pdfWords(pdf);
    EXPECT_EQ(c.texts(words), "W-1 First W-1 Second W-2 Second W-3 Second W-3 Third");
    // Left margin 90 twips; the first line at the top margin of 30, the next 240 below.
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_NEAR(words[i].x, 4.5, 0.5) << i;
        EXPECT_NEAR(words[i].y, i % 2 == 0 ? 1.5 : 13.5, 0.5) << words[i].text.toStdString();
    }
}

} // namespace

/*
 * Prints a listing end to end: the listing screen prints through a private CUPS scheduler, and the
 * job's PDF is read back. The checks cover one Letter page of 612 × 792 points, the words of each
 * marker with its serial summary, and their placement. Text starts a quarter inch from the left
 * and top edges, on lines one font height apart, in a ten-characters-an-inch font.
 */
#include "batchprint/TextListing.h"
#include "batchprint/frmprtst.h"
#include "platform/TextMeasure.h"
#include "printing/CupsPrintFixture.h"
#include "sets/FolderPicker.h"
#include "support/PdfText.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using testing_support::pdfInfo;

// The private scheduler starts before anything prints, so no document can reach another.
TEST(ListingCupsTest, AListingComesOutOnLetterInTenCharactersAnInch)
{
    testing_support::CupsPrintSetup c;
    const QString started = c.start("Office_Laser", "PELK Office Laser", "Office printer");
    // start returns an empty string on success; otherwise it returns the reason, which is printed.
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();
    common::AppState &st = c.st;
    batchprint::registerListingWindow(st.windows);
    testing_support::writeFixtureSet(st.CurDataDir + "/PANEL.i00", testing_support::fixtureHeader(2),
                                     {{{"W-$$$$", "PUMP"}, 3, "      ", 0, {{1, 10, 1, 1}}}, {{"W-1002", "VALVE"}}});

    auto *w = qobject_cast<batchprint::frmprtst *>(st.windows.show(st, "frmprtst"));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->lblFont->text().startsWith("Office_Laser ")) << w->lblFont->text().toStdString();
    ASSERT_TRUE(w->picker->clickFile("PANEL.i00"));
    w->cmdPrint->click();
    // A normal listing shows no message box.
    EXPECT_TRUE(c.ui.boxes.empty());

    const QString pdf = c.firstJob();
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(c.cups.jobFiles().size(), 1);
    EXPECT_EQ(pdfInfo(pdf, R"(Pages:\s+(\d+))"), "1");
    EXPECT_EQ(pdfInfo(pdf, R"(Page size:\s+([\d.]+ x [\d.]+) pts)"), "612 x 792");

    const auto words = testing_support::pdfWords(pdf);
    // The words of the page, joined with blanks: each marker's lines, then the first marker's copy
    // count and group summary.
    EXPECT_EQ(c.texts(words), "W-$$$$ PUMP 3 Copies - #1(Frm: 1 To: 10 Inc: 1 Lev: 1) W-1002 VALVE");
    // A quarter inch in; two empty lines, then one line after another at the font's height.
    const double line =
        platform::PrinterTextMeasure(st.AppDir, {batchprint::ListingPrinter::kFontName, batchprint::ListingPrinter::kFontSize})
            .heightTwips() /
        20.0;
    // Line numbers of the listing: 0 and 1 are empty, 2 to 4 hold the first marker and its
    // summary, 5 is the blank separator, and 6 and 7 hold the second marker.
    const std::map<QString, int> lineOf{{"W-$$$$", 2}, {"PUMP", 3}, {"3", 4}, {"W-1002", 6}, {"VALVE", 7}};
    for (const auto &word : words) {
        if (!lineOf.count(word.text))
            continue;
        // 18 points is a quarter inch.
        EXPECT_NEAR(word.x, 18, 0.5) << word.text.toStdString();
        // The font height is measured in twips and divided by 20 to get points, so each line sits
        // 18 + line × height points down.
        EXPECT_NEAR(word.y, 18 + lineOf.at(word.text) * line, 1) << word.text.toStdString();
    }
    // Ten characters an inch: six characters span 43.2 points.
    EXPECT_NEAR(words.front().right - words.front().x, 43.2, 0.5);
}

} // namespace

/*
 * Checks the set rules for point codes, cpi fonts and line counts. Most tests pass plain values
 * straight into the rule functions: number reading and rounding, pitch, reserved codes, line
 * capacity, the approximate-characters label and the printer font list. The last test builds a
 * program folder with a test database, opens tblProd and tblStyle, and hands both recordsets to
 * getstyle and DsplLines.
 */
#include "common/Database.h"
#include "sets/PointRules.h"
#include "support/TestProgramFolder.h"

#include <gtest/gtest.h>

using namespace sets;

TEST(PointRulesTest, NumberOfATextAndWholeNumbers)
{
    struct Case {
        const char *text;
        double value;
    };
    // A number is read from the start of the text after leading blanks and stops at the first
    // character that cannot continue it, so "6 8" gives 6; text with no number, including "" and
    // "-", gives 0.
    for (const Case c : {Case{" 12abc", 12}, Case{"2.5", 2.5}, Case{".67", 0.67}, Case{"-2", -2}, Case{"abc", 0},
                         Case{"", 0}, Case{"1e2", 100}, Case{"6 8", 6}, Case{"5.", 5}, Case{"-", 0}})
        EXPECT_DOUBLE_EQ(numberOfText(QString::fromLatin1(c.text)), c.value) << c.text;

    struct Round {
        double in;
        qint16 out;
    };
    // Halves round to the even neighbour (0.5 to 0, 1.5 and 2.5 to 2, -0.5 to 0), and results
    // outside qint16 saturate at 32767 and -32768.
    for (const Round r : {Round{0.4, 0}, Round{0.5, 0}, Round{1.5, 2}, Round{2.5, 2}, Round{-0.5, 0}, Round{2.6, 3},
                          Round{99999, 32767}, Round{-99999, -32768}})
        EXPECT_EQ(toWholeNumber(r.in), r.out) << r.in;
}

TEST(PointRulesTest, PitchOfAPointCode)
{
    struct Case {
        float code;
        float pitch;
    };
    // As the cases show, 10, 12, 610, 612, 624, 712, 812 and 899 give 120 divided by their last
    // two digits (612 gives 120 / 12 = 10). 599, 699.5 and 900 are divided whole, and 600 and 800
    // give 0.
    for (const Case c : {Case{10, 12}, Case{12, 10}, Case{612, 10}, Case{610, 12}, Case{624, 5}, Case{712, 10},
                         Case{812, 10}, Case{899, 120.0f / 99}, Case{900, 120.0f / 900}, Case{699.5f, 120.0f / 699.5f},
                         Case{599, 120.0f / 599}, Case{600, 0}, Case{800, 0}})
        EXPECT_FLOAT_EQ(CalcPitch(c.code), c.pitch) << c.code;
}

TEST(PointRulesTest, CharactersPerInchFromACpiFontName)
{
    struct Case {
        const char *font;
        float cpi;
        const char *pointText; // "" when none is derived
    };
    // cpiPointText adds 120 / cpi to 600: 10 cpi gives 612, and 17 cpi gives 600 + 7.0588. The
    // 0.67 read from "16.67cpi" gives 779.1045, and a cpi of 0 yields no text.
    for (const Case c : {Case{"Courier 10cpi", 10, "612"}, Case{"Courier 12cpi", 12, "610"},
                         Case{"Courier 17cpi", 17, "607.0588"}, Case{"Gothic 5cpi", 5, "624"},
                         Case{"Roman 8.5cpi", 8.5f, "614.1177"}, Case{"Sans 16.67cpi", 0.67f, "779.1045"},
                         Case{"Mr. Courier 10cpi", 10, "612"}, Case{"cpi", 0, ""}, Case{"Draft cpi", 0, ""}}) {
        const QString font = QString::fromLatin1(c.font);
        const float cpi = CharPerInch(font, cpiPosition(font));
        EXPECT_FLOAT_EQ(cpi, c.cpi) << c.font;
        EXPECT_EQ(cpiPointText(cpi).value_or(QString()), QString::fromLatin1(c.pointText)) << c.font;
    }
    EXPECT_EQ(cpiPosition("Courier 10CPI"), 0) << "the font fields look for lower-case cpi only";
}

TEST(PointRulesTest, ReservedPointCodesOfBothWindows)
{
    // Only codes strictly between 600 and 800 are reserved; both bounds pass.
    for (float code : {600.0f, 800.0f, 10.0f, 599.9f, 800.1f})
        EXPECT_FALSE(isReservedPointCode(code)) << code;
    for (float code : {600.5f, 612.0f, 700.0f, 799.9f})
        EXPECT_TRUE(isReservedPointCode(code)) << code;

    struct Case {
        float code;
        const char *font;
        int message;
    };
    // A reserved code with a font that is not cpi gives 597. The codes 10 and 900 with a cpi-named
    // font give 598, while 600 and 800 pass with one.
    for (const Case c : {Case{612, "Courier 10cpi", 0}, Case{612, "Arial", 597}, Case{10, "Arial", 0},
                         Case{10, "Courier 10cpi", 598}, Case{900, "courier 12CPI", 598}, Case{600, "Courier 10cpi", 0},
                         Case{800, "Courier 10cpi", 0}})
        EXPECT_EQ(chkfontpointForChangeSet(c.code, QString::fromLatin1(c.font)), c.message) << c.code << c.font;
}

TEST(PointRulesTest, LineCapacityAndTheLinesField)
{
    // Capacity is the length over the line height, truncated: 1440 / 240 = 6.
    EXPECT_EQ(lineCapacity(1440, 240), 6);
    EXPECT_EQ(lineCapacity(1000, 250), 4);
    EXPECT_EQ(lineCapacity(5000, 200), 25);
    // clampedCapacity holds counts to the range 0 to 17, so 25 becomes 17.
    EXPECT_EQ(clampedCapacity(25), 17);
    EXPECT_EQ(clampedCapacity(-3), 0);
    EXPECT_EQ(lineCapacity(1440, 0), 0) << "a point code without a line height fits no lines";

    // A lines entry above the capacity, or a blank one, is replaced by the capacity; an entry at
    // or under it stays.
    EXPECT_EQ(fitLinesText("20", 8), "8");
    EXPECT_EQ(fitLinesText("  ", 8), "8");
    EXPECT_EQ(fitLinesText("5", 8), "5");
    EXPECT_EQ(fitLinesText("8", 8), "8");
}

TEST(PointRulesTest, ApproximateCharactersLabel)
{
    // 12 cpi across 2880 twips, two inches at 1440 per inch, gives 24; with the flag set, the
    // third argument is the width used instead of the second.
    EXPECT_EQ(ShowApproxChars(12, 2880, 100, false, "Chrs."), " Aprx.  24 Chrs. ");
    EXPECT_EQ(ShowApproxChars(12, 100, 2880, true, "Chrs."), " Aprx.  24 Chrs. ");
    // 10 cpi over 2150 twips is 14.9, shown as 14, and a zero width or pitch gives 0.
    EXPECT_EQ(ShowApproxChars(10, 2150, 0, false, "Chrs."), " Aprx.  14 Chrs. ");
    EXPECT_EQ(ShowApproxChars(12, 0, 0, false, "Chrs."), " Aprx.  0 Chrs. ");
    EXPECT_EQ(ShowApproxChars(0, 2880, 0, false, "Chrs."), " Aprx.  0 Chrs. ");
}

TEST(PointRulesTest, FontListOfThePrinter)
{
    const QStringList printer = {" Times ",          "Courier 10cpi", "Courier 12cpi",        "Helvetica PS",
                                 "ABCDEFGHIJKLMNOPQRSTU", "courier 17CPI", "Courier New", "Arial"};
    // Every font: long names and " PS" fonts left out; the field's font chosen for a new set.
    FontChoice all = GetFontsForPrinter(printer, 0, 0, "Arial  ", "Arial", 0);
    // The list drops the 21-character name and the " PS" font, trims " Times ", and sorts without
    // regard to case.
    EXPECT_EQ(all.items, QStringList({"Arial", "Courier 10cpi", "Courier 12cpi", "courier 17CPI", "Courier New", "Times"}));
    EXPECT_EQ(all.text, "Arial");
    // With -1 as the last argument, no font is chosen.
    EXPECT_EQ(GetFontsForPrinter(printer, 0, 0, "Arial", "Arial", -1).text, "");

    // Default font only, a cpi default: the printer's cpi fonts of the same family.
    FontChoice cpi = GetFontsForPrinter(printer, 1, -1, "", "Courier 12cpi", 0);
    // "courier 17CPI", with upper-case CPI, and "Courier New" stay out.
    EXPECT_EQ(cpi.items, QStringList({"Courier 10cpi", "Courier 12cpi"}));
    EXPECT_EQ(cpi.text, "Courier 12cpi");

    // Default font only, not cpi: that one font, or nothing.
    FontChoice one = GetFontsForPrinter(printer, 1, 0, "Times", "Times", 0);
    EXPECT_EQ(one.items, QStringList({"Times"}));
    EXPECT_EQ(one.text, "Times");
    // A default font the printer lacks gives an empty list.
    EXPECT_TRUE(GetFontsForPrinter({"Times"}, 1, 0, "Arial", "Arial", 0).items.isEmpty());
}

TEST(PointRulesTest, StyleLookupAndLineCapacityFromTheTables)
{
    testing_support::TestProgramFolder f;
    f.makeDatabase(true);
    common::db::Database db;
    db.Open(f.databasePath());
    auto rsProd = db.OpenRecordset("tblProd");
    auto rsStyle = db.OpenRecordset("tblStyle");

    const auto style = getstyle(*rsStyle, "607.0588");
    ASSERT_TRUE(style);
    EXPECT_EQ(pointRowText(style->PointSiz, style->Desc), "607.0588 - 17 CPI");
    EXPECT_FALSE(getstyle(*rsStyle, "13"));

    // Product 10: 530 twips long, 1430 wide; point 10: 240 twips a line.
    auto fit = DsplLines(*rsProd, *rsStyle, "10", "10", false, "5");
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->maxLines, 2);
    EXPECT_EQ(fit->linesText, "2");
    fit = DsplLines(*rsProd, *rsStyle, "10", "10", true, "");
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->maxLines, 5);
    EXPECT_EQ(fit->linesText, "5");
    // Product 60 is 5030 long: 37 lines of 4 points, held to 17.
    fit = DsplLines(*rsProd, *rsStyle, "60", "4", false, "3");
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->maxLines, 17);
    EXPECT_EQ(fit->linesText, "3");
    // An unknown product or an unknown point code gives no result.
    EXPECT_FALSE(DsplLines(*rsProd, *rsStyle, "999", "10", false, "3"));
    EXPECT_FALSE(DsplLines(*rsProd, *rsStyle, "10", "13", false, "3"));
}

/*
 * Checks the label entry layout that layOutLabelEntry builds from a LayoutInput: grid and sleeve
 * sizes, one box per line, and the rows of preview slots, for single- and double-sided, landscape
 * and several-across labels, small windows and long lines. Every input comes from the portrait
 * helper, so all cases share one inner window of 17820 by 8955 twips unless a test sets it anew.
 * Further tests cover the window's text helpers: ampersand escaping and its reverse, grid font
 * names and points, the caption and product line, and keyFits with a measure passed in.
 */
#include "entry/LabEntLayout.h"
#include "sets/MarkerStore.h"

#include <gtest/gtest.h>

using namespace entry;

namespace {

// Sets only the sizes the tests vary; landscape, sidedness and across keep LayoutInput's own
// values until a test sets them after the call.
LayoutInput portrait(int ht, int wd, int lines, double points = 10)
{
    LayoutInput in;
    in.labHt = ht;
    in.labWdth = wd;
    in.linesPerSide = lines;
    in.fontPoints = points;
    // The preview-row counts below depend on this shared inner window of 17820 by 8955 twips.
    in.innerWidth = 17820;
    in.innerHeight = 8955;
    return in;
}

} // namespace

TEST(LabEntLayout, SingleSidedPortraitSleeveGridAndRows)
{
    const LabEntLayout l = layOutLabelEntry(portrait(1070, 2150, 3));
    EXPECT_EQ(l.lineHeight, 200); // 10 points
    EXPECT_EQ(l.gridHeight, 1237); // 1070 x 1.1 + 60
    EXPECT_EQ(l.sleeveHeight, 1237);
    EXPECT_EQ(l.sleeveWidth, 2215);
    EXPECT_EQ(l.lineTwips, 2150);
    EXPECT_EQ(l.topOffset, roundEven((1237 - 600) / 2.0)); // 318.5 -> 318, half to even
    EXPECT_EQ(l.topOffset, 318);
    // One box per line of the single side, stacked 200 twips apart.
    ASSERT_EQ(l.boxes.size(), 3u);
    // The box starts 30 twips inside the slot's left edge of 1020 and is 10 twips wider than the
    // 2150 line.
    EXPECT_EQ(l.boxes[0], QRect(1050, 1320 + 318, 2160, 200));
    EXPECT_EQ(l.boxes[2].top(), 1320 + 318 + 400);
    // The grid starts at 1320, and the copies line sits 15 twips below its 1237 height.
    EXPECT_EQ(l.nxtCopTop, 1320 + 1237 + 15);
    // The value -1 means the label has no side 2.
    EXPECT_EQ(l.side2Top, -1);
    // (8955 - 1350 - (600 + 125)) / (1237 + 285) = 4.52 would give four rows, but a fourth
    // row with its copies and serial labels would end at 9560, below the window's 8955.
    EXPECT_EQ(l.previewRows, 3);
    EXPECT_EQ(l.slotCount, 3);
    ASSERT_EQ(l.slotPlaces.size(), 3u);
    EXPECT_LE(l.slotPlaces.back().serial.bottom(), 8955);
    // The first preview row begins 270 twips (255 + 15) below the copies line.
    const int firstRow = l.nxtCopTop + 255 + 15;
    EXPECT_EQ(l.slotPlaces[0].shape, QRect(1020, firstRow, 2215, 1237));
    EXPECT_EQ(l.slotPlaces[0].lines[0], QRect(1050, firstRow + 318, 2160, 200));
    EXPECT_EQ(l.slotPlaces[0].serial.top(), firstRow + 1237 + 15 + 210);
    // Each next row starts 195 + 30 twips below the serial label's top in the row above.
    EXPECT_EQ(l.slotPlaces[1].shape.top(), l.slotPlaces[0].serial.top() + 195 + 30);
    EXPECT_TRUE(l.slotPlaces[0].side2.isNull());
}

TEST(LabEntLayout, DoubleSidedPutsSideTwoBelowADivider)
{
    LayoutInput in = portrait(1070, 2150, 3);
    in.doubleSided = true;
    const LabEntLayout l = layOutLabelEntry(in);
    // Two sides of three lines give six label lines.
    EXPECT_EQ(l.labLines, 6);
    // Both sides' heights plus 22 twips between them, scaled by 1.1 with the same 60 added as in
    // the single-sided grid.
    EXPECT_EQ(l.sleeveHeight, roundEven((2 * 1070 + 22) * 1.1 + 60));
    ASSERT_EQ(l.boxes.size(), 6u);
    // Box 3 lies 10 twips below the plain run, "Side 2" beside it.
    EXPECT_EQ(l.boxes[3].top(), l.boxes[0].top() + 3 * 200 + 10);
    EXPECT_EQ(l.boxes[5].top(), l.boxes[3].top() + 400);
    EXPECT_EQ(l.side2Top, l.boxes[3].top() + 5);
    // In a slot the divider lies at the top of line 3, and lines 4 and 5 are 2 twips lower.
    const SlotPlace &s = l.slotPlaces[0];
    EXPECT_EQ(s.divider.top(), s.lines[3].top());
    EXPECT_EQ(s.lines[3].top(), s.lines[0].top() + 600);
    EXPECT_EQ(s.lines[4].top(), s.lines[0].top() + 800 + 2);
    EXPECT_EQ(s.lines[5].top(), s.lines[0].top() + 1000 + 2);
    EXPECT_EQ(s.side2.top(), s.lines[3].top() + 5);
    EXPECT_EQ(s.divider.left(), 990);
}

TEST(LabEntLayout, LandscapeRunsTheLineAlongTheHeight)
{
    LayoutInput in = portrait(5030, 710, 2);
    in.landscape = true;
    const LabEntLayout l = layOutLabelEntry(in);
    EXPECT_EQ(l.lineTwips, 5030);
    // In landscape the label's width becomes the sleeve's height, with 120 added where the grid
    // adds 60.
    EXPECT_EQ(l.sleeveHeight, roundEven(710 * 1.1 + 120));
    EXPECT_EQ(l.sleeveWidth, 5030 + 90);
    EXPECT_EQ(l.gridHeight, roundEven(710 * 1.1 + 60));
}

TEST(LabEntLayout, ThreeAcrossRunsRightToLeftThenDown)
{
    LayoutInput in = portrait(530, 1430, 2, 8);
    in.across = 3;
    const LabEntLayout l = layOutLabelEntry(in);
    ASSERT_GE(l.slotCount, 6);
    EXPECT_EQ(l.slotCount % 3, 0);
    // Pitch is 615 plus the sleeve width (line plus 65) plus a 240 gap.
    const int pitch = 615 + (1430 + 65) + 240;
    EXPECT_EQ(l.slotPitch, pitch);
    EXPECT_EQ(l.slotPlaces[0].shape.left(), 1020 + 2 * pitch); // right-hand slot of the top row
    EXPECT_EQ(l.slotPlaces[1].shape.left(), 1020 + pitch);
    EXPECT_EQ(l.slotPlaces[2].shape.left(), 1020); // its left-hand slot
    // The number label sits 690 twips left of its slot's shape.
    EXPECT_EQ(l.slotPlaces[2].number.left(), 330);
    EXPECT_EQ(l.slotPlaces[0].shape.top(), l.slotPlaces[2].shape.top());
    EXPECT_EQ(l.slotPlaces[3].shape.left(), 1020 + 2 * pitch); // right-hand slot of the second row
    EXPECT_GT(l.slotPlaces[3].shape.top(), l.slotPlaces[2].shape.top());
}

TEST(LabEntLayout, SmallWindowsAndLongLines)
{
    // Too short for a row of previews: one row all the same.
    LayoutInput in = portrait(1070, 2150, 3);
    // At 2000 twips tall no row fits, yet one row is kept, and three across then gives exactly
    // three slots.
    in.innerHeight = 2000;
    EXPECT_EQ(layOutLabelEntry(in).previewRows, 1);
    in.across = 3;
    EXPECT_EQ(layOutLabelEntry(in).slotCount, 3);

    // A line longer than the window: the boxes are cut to the inner width less 1085.
    LayoutInput wide = portrait(1430, 20000, 2);
    const LabEntLayout l = layOutLabelEntry(wide);
    // The width is cut to 16735 twips, well short of the 20000 line plus 10.
    EXPECT_EQ(l.boxes[0].width(), 17820 - 1085);
    EXPECT_EQ(l.slotPlaces[0].lines[1].width(), 17820 - 1085);
}

TEST(LabEntLayout, TextRules)
{
    struct Case {
        const char *in, *escaped, *reset;
    };
    // Escaping doubles each ampersand, and StringReset turns each pair back into one while keeping
    // a lone one, so "&&&" resets to "&&" and escaping then resetting gives back the input.
    for (const Case &c : {Case{"a&b&", "a&&b&&", "a&b&"}, Case{"a&&b", "a&&&&b", "a&b"}, Case{"&&&", "&&&&&&", "&&"},
                          Case{"", "", ""}}) {
        EXPECT_EQ(sets::EscapeAmp(QString::fromLatin1(c.in)), QString::fromLatin1(c.escaped)) << c.in;
        EXPECT_EQ(sets::StringReset(QString::fromLatin1(c.in)), QString::fromLatin1(c.reset)) << c.in;
        EXPECT_EQ(sets::StringReset(sets::EscapeAmp(QString::fromLatin1(c.in))), QString::fromLatin1(c.in)) << c.in;
    }

    // Names are trimmed, and a name carrying the lower-case cpi code or "Courier New" becomes
    // plain Courier.
    EXPECT_EQ(gridFontName("Courier 10cpi       "), "Courier");
    EXPECT_EQ(gridFontName("  Courier New  "), "Courier");
    EXPECT_EQ(gridFontName("Courier 10CPI"), "Courier 10CPI"); // only the lower-case code marks a cpi font
    EXPECT_EQ(gridFontName(" Arial  "), "Arial");
    // A plain size passes through, while 612 and 606 lose their 600.
    EXPECT_EQ(gridFontPoints(10), 10);
    EXPECT_EQ(gridFontPoints(612), 12); // 10 cpi shows as 12-point Courier
    EXPECT_EQ(gridFontPoints(606), 6);

    QString dir = "/data/sets";
    // The caller's folder gets a trailing slash added in place, so the second call adds none;
    // trailing spaces leave the set name.
    EXPECT_EQ(labelEntryCaption("Label Entry", dir, "wiring   "), "Label Entry - /data/sets/wiring");
    EXPECT_EQ(dir, "/data/sets/");
    EXPECT_EQ(labelEntryCaption("Label Entry", dir, "x"), "Label Entry - /data/sets/x");
    EXPECT_EQ(productPointText(68, "WMK-T1507-1", 10), " Prod: 68 - WMK-T1507-1  Points: 10 ");
}

TEST(LabEntLayout, KeyFitsUpTo101TwipsShortOfTheLine)
{
    // Every character 100 twips wide.
    const auto measure = [](const QString &t) { return static_cast<int>(t.size()) * 100; };
    // lineTwips 1101: 1000 twips fit, 1100 do not.
    EXPECT_TRUE(keyFits("123456789", 'x', 1101, measure));
    EXPECT_FALSE(keyFits("1234567890", 'x', 1101, measure));
    EXPECT_FALSE(keyFits("123456789", 'x', 1100, measure));
}

TEST(LabEntLayout, EveryPreviewRowBeyondTheFirstEndsInsideTheWindow)
{
    struct Case {
        int ht, wd, lines;
        double points;
        bool doubleSided;
    };
    for (const Case &c : {Case{1070, 2150, 3, 10, false}, Case{530, 1430, 2, 8, false}, Case{360, 1440, 1, 12, false},
                          Case{710, 2880, 2, 10, true}, Case{2000, 3000, 8, 14, false}}) {
        LayoutInput in = portrait(c.ht, c.wd, c.lines, c.points);
        in.doubleSided = c.doubleSided;
        // The check after next shows one more row would overflow: past the last serial label it
        // adds 30, a sleeve, 15, two 195 labels and 15.
        const LabEntLayout l = layOutLabelEntry(in);
        SCOPED_TRACE(testing::Message() << c.ht << " x " << c.wd << ", " << c.lines << " lines");
        // A single row may overflow the window, so only layouts with more than one row must end
        // inside it.
        if (l.previewRows > 1)
            EXPECT_LE(l.slotPlaces.back().serial.bottom(), in.innerHeight);
        // The fitting rows are all kept: one more would not fit.
        EXPECT_GT(l.slotPlaces.back().serial.bottom() + 30 + l.sleeveHeight + 15 + 2 * 195 + 15, in.innerHeight);
    }
}

/*
 * Checks Recenter, which fills a PanelLayout from a window width and height: the menu panel, its
 * ten buttons, two columns of 13 bullets, the name label, a picture and the width of a band. The
 * expected numbers are in the same units as the width and height passed in. Recenter returns false
 * when the panel height would be negative or a place does not fit in 16 bits. Steps already taken
 * before the failure stay set, while values that belong to the failed step keep their earlier
 * places.
 */
#include "shell/PanelLayout.h"

#include <gtest/gtest.h>

using shell::PanelLayout;
using shell::Recenter;

namespace {

// buttonTop is copied into a vector so gtest can compare it and print it.
std::vector<int> buttonTops(const PanelLayout &l) { return {l.buttonTop.begin(), l.buttonTop.end()}; }

// Builds the ten expected button tops: first, then each one step lower.
std::vector<int> stepped(int first, int step)
{
    std::vector<int> out;
    for (int i = 0; i < 10; ++i)
        out.push_back(first + i * step);
    return out;
}

} // namespace

TEST(Recenter, TallWindowCapsPanelAndGap)
{
    PanelLayout l;
    ASSERT_TRUE(Recenter(l, 12000, 9000));
    EXPECT_EQ(l.menuHeight, 7780);
    EXPECT_EQ(l.menuLeft, 3300);
    EXPECT_EQ(l.menuTop, 885);
    EXPECT_EQ(l.nameLeft, 3607);
    EXPECT_EQ(l.nameTop, 1085);
    EXPECT_EQ(buttonTops(l), stepped(1895, 550));
    for (int left : l.buttonLeft)
        EXPECT_EQ(left, 4000);
    for (int k = 0; k <= 12; ++k) {
        EXPECT_EQ(l.bulletLeft[k], 3429);
        EXPECT_EQ(l.bulletLeft[13 + k], 8408);
        EXPECT_EQ(l.bulletTop[k], 960 + 600 * k) << "bullets never move up or down";
    }
    // picLeft is the width less 1740: 12000 gives 10260 here, and 3000 gives 1260 in the narrow
    // case below.
    EXPECT_EQ(l.picLeft, 10260);
    EXPECT_EQ(l.shape1Width, 12000);
}

TEST(Recenter, PanelHeightAndGapFollowTheWindow)
{
    struct Case {
        double H;
        int menuHeight, firstTop, step;
    } cases[] = {
        {6000, 5085, 1595, 430},
        {7195, 6280, 1595, 550}, // a gap of exactly 150 keeps the first top
        {7205, 6290, 1895, 550}, // 151 is capped to 150 and the buttons move down
    };
    for (const auto &c : cases) {
        PanelLayout l;
        ASSERT_TRUE(Recenter(l, 12000, c.H)) << c.H;
        EXPECT_EQ(l.menuHeight, c.menuHeight) << c.H;
        EXPECT_EQ(buttonTops(l), stepped(c.firstTop, c.step)) << c.H;
    }
}

TEST(Recenter, FailuresStopQuietlyAndKeepEarlierPlaces)
{
    PanelLayout l;
    ASSERT_TRUE(Recenter(l, 12000, 9000));
    // A copy of the good layout, used to show that the failed call changed neither the panel
    // height nor the button tops.
    const PanelLayout before = l;
    EXPECT_FALSE(Recenter(l, 12000, 900)) << "negative panel height";
    EXPECT_EQ(l.menuHeight, before.menuHeight);
    EXPECT_EQ(l.buttonTop, before.buttonTop);

    // Too short for ten buttons: the gap goes negative and the buttons overlap.
    PanelLayout s;
    ASSERT_TRUE(Recenter(s, 12000, 3000));
    // With a height of 3000 the step between tops is smaller than a button, yet Recenter still
    // reports success.
    EXPECT_LT(s.buttonTop[1] - s.buttonTop[0], s.buttonHeight);

    // A window narrower than the panel puts it at the left edge.
    PanelLayout n;
    ASSERT_TRUE(Recenter(n, 3000, 9000));
    EXPECT_EQ(n.menuLeft, 0);
    EXPECT_EQ(n.picLeft, 1260);

    PanelLayout huge;
    // 80000 does not fit in 16 bits, so the call fails, but shape1Width has already been set to
    // it.
    EXPECT_FALSE(Recenter(huge, 80000, 9000)) << "places beyond 16 bits";
    EXPECT_EQ(huge.shape1Width, 80000) << "the steps before the failure stay done";
}

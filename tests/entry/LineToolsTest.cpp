/*
 * Tests the label entry line tools, first the string helpers plusOneAtEnd and mirrorText alone,
 * then each grid tool run on a QStringList grid with a current-line index. Each grid test checks
 * three things: the grid afterwards, the ToolNext answer that says where focus goes, and the
 * current line after the call. Every test is a table of cases, and each failure carries its source
 * text or case name.
 */
#include "entry/LineTools.h"

#include <gtest/gtest.h>

using namespace entry;

namespace {

// Pads tail on the left with 'X' so the result is exactly common::kLineWidth long, which puts the
// tail at the line limit.
QString full(const QString &tail) { return QString(common::kLineWidth - tail.size(), QLatin1Char('X')) + tail; }

} // namespace

TEST(PlusOneAtEnd, AdvancesTheTrailingNumberOrLetter)
{
    struct Case {
        QString source;
        bool alpha;
        std::optional<QString> result;
    };
    // "099" becomes "100" at the same width, while "W-99" grows to "W-100". On a full line "98"
    // fits its carry, but "99" would need one more character, so the result is nullopt. With alpha
    // set, 'Z'/'z' and a trailing digit give nullopt.
    const Case cases[] = {
        {"CABLE 007", false, "CABLE 008"},
        {"W-99", false, "W-100"},
        {"12", false, "13"},
        {"ABC", false, std::nullopt},
        {"099", false, "100"},
        // Nine digits at most count; the rest of a longer run stays as text.
        {"A1999999999", false, "A11000000000"},
        {full("98"), false, full("99")},
        // A carry that would not fit leaves a full line alone.
        {full("99"), false, std::nullopt},
        {"PANEL A", true, "PANEL B"},
        {"rack c", true, "rack d"},
        {"BAY Z", true, std::nullopt},
        {"bay z", true, std::nullopt},
        {"A1", true, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plusOneAtEnd(c.source, c.alpha), c.result) << c.source.toStdString();
}

TEST(MirrorText, SwapsThePartsAroundTheSeparator)
{
    struct Case {
        QString source;
        bool withBlank;
        std::optional<QString> result;
    };
    // Without withBlank, all parts around '/' are reversed, and "A/" yields nullopt while "/A"
    // gives "A/". With withBlank, text before the first blank stays put and the first part moves
    // to the end ("W12 A/B/C" to "W12 B/C/A"). Without it, "W12  A" is just the first part.
    const Case cases[] = {
        {"A/B/C", false, "C/B/A"},      {"/A", false, "A/"},           {"A//B", false, "B//A"},
        {"A/", false, std::nullopt},    {"ABC", false, std::nullopt},  {"W12 A/B/C", true, "W12 B/C/A"},
        {"W12 A/B", true, "W12 B/A"},   {"A/B C", true, "B C/A"},      {"W12  A/B/C", false, "C/B/W12  A"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(mirrorText(c.source, QLatin1Char('/'), c.withBlank), c.result) << c.source.toStdString();
}

// Each tool on a grid, from the current line, with the previous marker's preview captions.
TEST(LineTools, ChangeTheGridAndSayWhatComesNext)
{
    const MirrorSettings plainMirror;
    MirrorSettings twoSided;
    // doubleSided makes MirrorLine treat the grid as two sides, each half of the lines.
    twoSided.doubleSided = true;
    using Tool = std::function<ToolNext(QStringList &, qint16 &, const QStringList &)>;
    struct Case {
        const char *name;
        QStringList grid;
        QStringList prev;
        qint16 curLine;
        Tool tool;
        QStringList expect;
        ToolNext next;
        qint16 curAfter;
    };
    const auto plusNum = [](QStringList &g, qint16 &c, const QStringList &p) { return AddOneAtEnd(g, c, p, false); };
    const auto dupRevWhole = [](QStringList &g, qint16 &c, const QStringList &p) { return DupRev(g, c, p, true); };
    const auto dupRev23 = [](QStringList &g, qint16 &c, const QStringList &p) { return DupRev(g, c, p, false); };
    const auto fill = [](QStringList &g, qint16 &c, const QStringList &) { return Fill(g, c); };
    const auto mirror = [&](QStringList &g, qint16 &c, const QStringList &p) { return MirrorLine(g, c, p, plainMirror); };
    const auto mirror2 = [&](QStringList &g, qint16 &c, const QStringList &p) { return MirrorLine(g, c, p, twoSided); };
    // prev holds the previous marker's preview captions, where "&&" stands for one '&'. An empty
    // prev line gives Nothing, and a line with nothing to advance gives FocusCurrent.
    const Case cases[] = {
        // One side, three lines.
        {"+1 moves on", {"", "", ""}, {"CABLE 007", "R&&D 9", ""}, 0, plusNum, {"CABLE 008", "", ""}, ToolNext::FocusNext, 1},
        {"+1 undoes the escaping", {"", "", ""}, {"", "R&&D 9", ""}, 1, plusNum, {"", "R&D 10", ""}, ToolNext::FocusNext, 2},
        {"+1 on the last line accepts", {"a", "b", ""}, {"", "", "7"}, 2, plusNum, {"a", "b", "8"}, ToolNext::Accept, 2},
        {"+1 without a previous line", {"x", "", ""}, {"", "", ""}, 0, plusNum, {"x", "", ""}, ToolNext::Nothing, 0},
        {"+1 without a number", {"x", "", ""}, {"ABC", "", ""}, 0, plusNum, {"x", "", ""}, ToolNext::FocusCurrent, 0},
        {"+1 on a full line ending in no digit", {"x", "", ""}, {full("A"), "", ""}, 0, plusNum, {"x", "", ""}, ToolNext::Nothing, 0},
        {"dup line", {"", "", ""}, {"", " A&&B ", ""}, 1, DupLine, {"", "A&B", ""}, ToolNext::FocusNext, 2},
        {"dup line without a previous line", {"", "k", ""}, {"", "", ""}, 1, DupLine, {"", "k", ""}, ToolNext::Nothing, 1},
        {"dup lab", {"x", "y", "z"}, {"1", "", "3"}, 0, DupLab, {"1", "", "3"}, ToolNext::Accept, 2},
        {"dup lab on marker 1 empties the grid", {"x", "y", "z"}, {}, 0, DupLab, {"", "", ""}, ToolNext::Accept, 2},
        {"dup rev whole marker", {"", "", ""}, {"1", "2", "3"}, 0, dupRevWhole, {"3", "2", "1"}, ToolNext::Accept, 2},
        {"dup rev lines 2/3", {"", "", ""}, {"1", "2", "3"}, 0, dupRev23, {"1", "3", "2"}, ToolNext::Accept, 2},
        {"fill from the line above", {"P ", "q", "r"}, {}, 1, fill, {"P ", "P ", "P "}, ToolNext::Accept, 2},
        {"fill on line 0", {"P", "q", "r"}, {}, 0, fill, {"P", "q", "r"}, ToolNext::FocusFirst, 0},
        {"mirror", {"", "", ""}, {"A/B/C", "", ""}, 0, mirror, {"C/B/A", "", ""}, ToolNext::FocusNext, 1},
        {"mirror without a separator", {"k", "", ""}, {"ABC", "", ""}, 0, mirror, {"k", "", ""}, ToolNext::FocusCurrent, 0},
        // Two sides of two lines: side 1 is lines 0-1, side 2 lines 2-3.
        {"dup rev lines 2/3, two sides", {"", "", "", ""}, {"1", "2", "3", "4"}, 0, dupRev23, {"1", "3", "2", "4"}, ToolNext::Accept, 3},
        {"dup rev lines 2/3 on two lines", {"a", "b"}, {"1", "2"}, 0, dupRev23, {"a", "b"}, ToolNext::Nothing, 0},
        {"dup rev whole, two sides", {"", "", "", ""}, {"1", "2", "3", "4"}, 0, dupRevWhole, {"4", "3", "2", "1"}, ToolNext::Accept, 3},
        {"mirror side 2 from side 1", {"A/B", "C/D", "", ""}, {"x/y", "", "", ""}, 2, mirror2, {"A/B", "C/D", "B/A", ""}, ToolNext::FocusNext, 3},
        {"mirror side 1 of two sides", {"A/B", "", "", ""}, {"x/y", "", "", ""}, 1, mirror2, {"A/B", "", "", ""}, ToolNext::FocusCurrent, 1},
        // Three lines a side: line 5 matches line 2, not the line the old rule picked.
        {"mirror side 2, three lines a side", {"a/1", "b/2", "c/3", "", "", ""}, {}, 5, mirror2,
         {"a/1", "b/2", "c/3", "", "", "3/c"}, ToolNext::Accept, 5},
    };
    for (const Case &c : cases) {
        // Copies the case's grid and line so that every case starts from its own values; the tool
        // changes both through its references.
        QStringList grid = c.grid;
        qint16 cur = c.curLine;
        EXPECT_EQ(c.tool(grid, cur, c.prev), c.next) << c.name;
        EXPECT_EQ(grid, c.expect) << c.name;
        EXPECT_EQ(cur, c.curAfter) << c.name;
    }
}

// Measured at 100 twips a character with 1301 - 101 = 1200 twips, a line holds 12. "  AB" drops
// its blanks and repeats "AB" with 8 blanks between them, giving 12. "ABCDEF" doubles to 12, while
// "ABCDEFG" would need 14 and stays.
TEST(LineTools, AddRightRepeatsEachLineWithinThePrintableWidth)
{
    // 100 twips a character: W = 1301 - 101 = 1200 twips, twelve characters.
    const auto width = [](const QString &s) { return static_cast<int>(s.size()) * 100; };
    QStringList grid{"  AB", "", "ABCDEFG", "ABCDEF"};
    qint16 cur = 0;
    EXPECT_EQ(AddRight(grid, cur, 1301, width), ToolNext::Accept);
    EXPECT_EQ(grid, (QStringList{"AB" + QString(8, ' ') + "AB", "", "ABCDEFG", "ABCDEFABCDEF"}));
    EXPECT_EQ(cur, 3);

    // Blanks that measure nothing stop at the grid line's limit.
    QStringList narrow{"AB"};
    cur = 0;
    // This width ignores blanks, so padding never reaches 100000 twips, and the line stops at
    // kLineWidth instead.
    AddRight(narrow, cur, 100000, [](const QString &s) { return static_cast<int>(s.trimmed().size()) * 10; });
    EXPECT_EQ(narrow[0].size(), common::kLineWidth);
}

TEST(LineTools, ConstantsAppendToTheCurrentLineWithinItsLimit)
{
    common::SetHeader h;
    h.SetCon1 = "  FIRST   ";
    h.SetCon2 = "SECONDARY";
    h.SetCon4 = "FOURTH     ";
    // The second line starts at 115 characters, so only 7 more fit. Since 115 + 7 must equal
    // kLineWidth, "SECONDARY" is cut to "SECONDA".
    QStringList grid{"AB", QString(115, 'x')};
    // Button 0 appends SetCon1 with its outer blanks trimmed, and button 7 appends SetCon4 without
    // its trailing blanks. Both leave focus at the end of the current line.
    EXPECT_EQ(AppendConstant(grid, 0, h, 0), ToolNext::FocusCurrentAtEnd);
    EXPECT_EQ(AppendConstant(grid, 0, h, 7), ToolNext::FocusCurrentAtEnd);
    EXPECT_EQ(grid[0], "ABFIRSTFOURTH");
    AppendConstant(grid, 1, h, 1);
    EXPECT_EQ(grid[1], QString(115, 'x') + "SECONDA");
    EXPECT_EQ(grid[1].size(), common::kLineWidth);

    // Without a first constant no button does anything.
    h.SetCon1 = "    ";
    // A SetCon1 of only blanks counts as no first constant, so the grid is left unchanged.
    EXPECT_EQ(AppendConstant(grid, 0, h, 1), ToolNext::Nothing);
    EXPECT_EQ(grid[0], "ABFIRSTFOURTH");
}

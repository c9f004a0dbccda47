/*
 * Checks the rules behind a set's twin. MirrorLine reorders the separator-delimited parts of a
 * line, and its blank rule keeps a leading word in front. mirrorSeparator picks the separator from
 * a setting, and justifyTwin places a line in a 122-character field. twinIndexRecord reorders a
 * record's serial groups to follow the fields that the mirrored lines move. Every check is
 * table-driven, so a new case is one more row.
 */
#include "setops/GlobalRules.h"
#include "sets/SerialFields.h"

#include <gtest/gtest.h>

using namespace setops;

namespace {

// One row: the line to mirror, whether the blank rule applies, and the text MirrorLine must return
// with '/' as separator.
struct MirrorCase {
    const char *text;
    bool blankRule;
    const char *expected;
};

class MirrorLineTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorLineTest, MovesWholeParts)
{
    const MirrorCase &c = GetParam();
    EXPECT_EQ(MirrorLine(c.text, QLatin1Char('/'), c.blankRule), QString(c.expected));
}

// Without the blank rule the parts are reversed and the separators stay between them, so "A/B/C"
// gives "C/B/A". Each part keeps its own blanks, so "A / B" gives " B/A ", and the empty part in
// "A//B" moves like any other.
INSTANTIATE_TEST_SUITE_P(Table, MirrorLineTest,
                         ::testing::Values(MirrorCase{"ABC", false, "ABC"}, MirrorCase{"AB/", false, "AB/"},
                                           MirrorCase{"A/B", false, "B/A"}, MirrorCase{"A/B/C", false, "C/B/A"},
                                           MirrorCase{"/A", false, "A/"}, MirrorCase{"A / B", false, " B/A "},
                                           MirrorCase{"A//B", false, "B//A"},
                                           MirrorCase{"W12 A/B", true, "W12 B/A"},
                                           MirrorCase{"W12 A/B/C", true, "W12 B/C/A"},
                                           MirrorCase{"W12  A/B", true, "W12  B/A"},
                                           // A blank only after the separator: the plain rule.
                                           MirrorCase{"A/B C", true, "B C/A"},
                                           MirrorCase{"W12 A/B", false, "B/W12 A"}));

// An empty setting falls back to '/'. With '-' chosen only '-' splits, so the slash in "A-B/C"
// stays inside its part.
TEST(MirrorSeparator, EmptySettingMeansSlash)
{
    EXPECT_EQ(mirrorSeparator(QString()), QLatin1Char('/'));
    EXPECT_EQ(mirrorSeparator("-"), QLatin1Char('-'));
    EXPECT_EQ(MirrorLine("A-B/C", mirrorSeparator("-"), false), "B/C-A");
}

TEST(JustifyTwin, Table)
{
    const QString ten = "ABCDEFGHIJ";
    struct Case {
        QString text, code;
        int before, after;
    };
    // Ten characters leave 112 blanks: code 0 puts them all after, 1 all before, 2 splits them 56
    // and 56, and 7 acts as 2. Eleven characters leave 111, split 55 before and 56 after, and 122
    // leave none.
    const Case cases[] = {{ten, "0", 0, 112},           {ten, "1", 112, 0},      {ten, "2", 56, 56},
                          {ten, "7", 56, 56},           {QString(121, 'x'), "2", 0, 1},
                          {QString(122, 'x'), "2", 0, 0}, {QString(122, 'x'), "1", 0, 0},
                          {QString(11, 'x'), "2", 55, 56}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code.toStdString() + " " + std::to_string(c.text.size()));
        const QString out = justifyTwin(c.text, c.code);
        ASSERT_EQ(out.size(), 122);
        EXPECT_EQ(out, QString(c.before, ' ') + c.text + QString(c.after, ' '));
    }
}

// Group r of the record holds From = r, so the twin's groups read as the old numbers.
common::MarkerIndexRecord numbered()
{
    common::MarkerIndexRecord r;
    // Copies and flags get values that the twin must carry over unchanged, as each TwinGroups case
    // checks.
    r.MrkCopies = 4;
    r.MrkFlags = "S     ";
    std::tie(r.Ser1Frm, r.Ser1Lev) = std::tuple(1, 1);
    std::tie(r.Ser2Frm, r.Ser2Lev) = std::tuple(2, 2);
    std::tie(r.Ser3Frm, r.Ser3Lev) = std::tuple(3, 3);
    return r;
}

// Lists each serial group's From in order; on a twin of numbered() this reads as which old group
// now stands at each position.
std::vector<int> groupOrder(const common::MarkerIndexRecord &r)
{
    std::vector<int> out;
    for (const sets::SerialGroup &g : sets::serialGroups(r))
        out.push_back(g.From);
    return out;
}

TEST(TwinGroups, FollowTheFields)
{
    struct Case {
        const char *name;
        QStringList lines;
        bool blankRule;
        std::vector<int> groups;
    };
    // In "$$/!!" groups 1 and 2 change places while 3 keeps its place. A '#' counts as no field,
    // so "##/$" leaves the order 1, 2, 3.
    const Case cases[] = {
        {"exchange", {"$$/!!"}, false, {2, 1, 3}},
        {"field 3 alone on line 2", {"$ $", "ABCD/!"}, false, {1, 2, 3}},
        {"three parts", {"$/!/$$"}, false, {3, 2, 1}},
        {"fields 1 and 2 around the separator, 3 later", {"X", "$/!", "$$"}, false, {2, 1, 3}},
        {"M after fields 1 and 2", {"$ ! /$$"}, false, {3, 1, 2}},
        {"fields 2 and 3 around, 1 earlier", {"$", "!/$"}, false, {1, 3, 2}},
        {"blank rule keeps the leading word", {"$$ A/!"}, true, {1, 2, 3}},
        {"all on one side", {"$ !/AB"}, false, {1, 2, 3}},
        {"hash is no field", {"##/$"}, false, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const common::MarkerIndexRecord twin = twinIndexRecord(numbered(), c.lines, '/', c.blankRule);
        EXPECT_EQ(groupOrder(twin), c.groups);
        EXPECT_EQ(twin.MrkCopies, 4);
        EXPECT_EQ(twin.MrkFlags, "S     ");
    }
}

TEST(TwinGroups, ARunPastTheThirdBringsAnUnusedGroup)
{
    // Four runs reversed: the fourth comes first on the twin and had no group.
    const common::MarkerIndexRecord twin = twinIndexRecord(numbered(), {"$/!/$/!"}, '/', false);
    // Three groups cannot hold four runs, so the front slot gets a group not in use, with From 0,
    // and old groups 3 and 2 follow.
    const auto g = sets::serialGroups(twin);
    EXPECT_FALSE(g[0].inUse());
    EXPECT_EQ(g[0].From, 0);
    EXPECT_EQ(g[1].From, 3);
    EXPECT_EQ(g[2].From, 2);
}

} // namespace

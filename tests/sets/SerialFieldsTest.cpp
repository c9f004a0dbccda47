#include "sets/SerialFields.h"

#include <gtest/gtest.h>

using namespace sets;

namespace {

// "N3 A2": types and widths of the fields found, in order.
std::string shape(const QList<SerialField> &fields)
{
    std::string s;
    for (const SerialField &f : fields)
        s += (s.empty() ? "" : " ") + std::string(f.type == kSerialNumeric ? "N" : "A") + std::to_string(f.width);
    return s;
}

const SummaryWords kWords{"Copies", "Frm:", "To:", "Inc:", "Lev:"};

common::MarkerIndexRecord record(qint32 copies, std::initializer_list<std::array<qint16, 4>> groups)
{
    common::MarkerIndexRecord r;
    r.MrkCopies = copies;
    qint16 *members[3][4] = {{&r.Ser1Frm, &r.Ser1To, &r.Ser1Inc, &r.Ser1Lev},
                           {&r.Ser2Frm, &r.Ser2To, &r.Ser2Inc, &r.Ser2Lev},
                           {&r.Ser3Frm, &r.Ser3To, &r.Ser3Inc, &r.Ser3Lev}};
    int g = 0;
    for (const auto &v : groups) {
        for (int m = 0; m < 4; ++m)
            *members[g][m] = v[m];
        ++g;
    }
    return r;
}

} // namespace

TEST(SerialFieldsTest, ScanFindsRunsLeftToRightAndStopsAtThree)
{
    struct Case {
        QStringList lines;
        std::string expected;
    } cases[] = {
        {{"A$$$-$$$"}, "N3 N3"},
        {{"$$!!"}, "N2 A2"},
        {{"!$"}, "A1 N1"},
        {{"$-!!-$$$-!"}, "N1 A2 N3"},          // the fourth run prints as typed
        {{"$ $ $", "!!"}, "N1 N1 N1"},         // three runs on line 1 end the scan
        {{"", "  x!!y  ", "$$$$"}, "A2 N4"},   // line by line
        {{"plain text", ""}, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shape(CountSerFields(c.lines)), c.expected) << c.lines.join("|").toStdString();

    // Lines, start columns in the trimmed text.
    const auto f = CountSerFields({"none", "   A$$$-$$$  "});
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].line, 1);
    EXPECT_EQ(f[0].start, 2);
    EXPECT_EQ(f[1].start, 6);
}

TEST(SerialFieldsTest, PlaceholdersComeFromTheSettings)
{
    EXPECT_EQ(shape(CountSerFields({"##-$$-**"}, {'#', '*'})), "N2 A2");
    // The same character for both: every run is alphabetic.
    EXPECT_EQ(shape(CountSerFields({"$$-$"}, {'$', '$'})), "A2 A1");
    // An empty setting matches nothing.
    EXPECT_EQ(shape(CountSerFields({"$$-!"}, {QChar(), '!'})), "A1");
}

TEST(SerialFieldsTest, PrintCountFollowsTheStepAndSkipsTheSixCodes)
{
    struct Case {
        qint16 from, to, inc;
        int type;
        int count;
    } cases[] = {
        {1, 10, 1, kSerialNumeric, 10},  {1, 10, 3, kSerialNumeric, 4},   {1, 10, 4, kSerialNumeric, 3},
        {10, 1, -3, kSerialNumeric, 4},  {'A', 'Z', 1, kSerialAlpha, 26}, {'X', 'c', 1, kSerialAlpha, 6},
        {'Y', 'd', 2, kSerialAlpha, 3},  {'c', 'X', -1, kSerialAlpha, 6}, {'Z', 'a', 1, kSerialAlpha, 2},
        {'a', 'Z', -1, kSerialAlpha, 2}, {'A', 'd', 1, kSerialAlpha, 30},
        // A numeric span crosses nothing; a step of 0 counts as 1, one pointing away nothing.
        {90, 97, 1, kSerialNumeric, 8},  {1, 10, 0, kSerialNumeric, 10},   {1, 10, -1, kSerialNumeric, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(serialPrintCount({c.from, c.to, c.inc, 1}, c.type), c.count)
            << c.from << ".." << c.to << " by " << c.inc;
}

TEST(SerialFieldsTest, SummariesShowTheUsedGroupsInOrder)
{
    const auto fields = CountSerFields({"$$-!"});
    const auto rec = record(5, {{1, 10, 1, 1}, {'A', 'Z', 1, 2}});

    const GridSummary g = gridSerSummary(rec, fields, kWords);
    EXPECT_EQ(g.lblNxtCop, "5 Copies (1 - 10 by 1 Lev: 1) / (A - Z by 1 Lev: 2)");
    EXPECT_EQ(g.lblNcopies, "5");

    const SlotSummary one = slotSerSummary(rec, fields, 1, kWords);
    EXPECT_EQ(one.lblLabCop, "5 Copies");
    EXPECT_EQ(one.lblLabSer, "(1 - 10 by 1 Lev: 1) / (A - Z by 1 Lev: 2)");
    EXPECT_EQ(slotSerSummary(rec, fields, 3, kWords).lblLabSer, "(1 - 10 by 1 Lev: 1)");

    // Lines without runs: copies only, stored groups not shown.
    EXPECT_EQ(gridSerSummary(rec, {}, kWords).lblNxtCop, "5 Copies");
    // A group not in use ends the summary even when a later one holds values; so does a
    // level outside the map.
    const auto three = CountSerFields({"$-$-$"});
    EXPECT_EQ(gridSerSummary(record(1, {{1, 2, 1, 1}, {0, 0, 0, 0}, {3, 4, 1, 2}}), three, kWords).lblNxtCop,
              "1 Copies (1 - 2 by 1 Lev: 1)");
    EXPECT_EQ(gridSerSummary(record(1, {{1, 2, 1, 7}}), three, kWords).lblNxtCop, "1 Copies");
    // Letters as letters, negative steps with their sign.
    EXPECT_EQ(slotSerSummary(record(1, {{97, 122, 1, 1}}), CountSerFields({"!"}), 2, kWords).lblLabSer,
              "(a - z by 1 Lev: 1)");
    EXPECT_EQ(slotSerSummary(record(1, {{10, 1, -1, 1}}), CountSerFields({"$$"}), 2, kWords).lblLabSer,
              "(10 - 1 by -1 Lev: 1)");
    // A group with no run left in the lines is not shown.
    EXPECT_EQ(gridSerSummary(rec, CountSerFields({"$$"}), kWords).lblNxtCop, "5 Copies (1 - 10 by 1 Lev: 1)");
}

TEST(SerialFieldsTest, DetailSpellsOutEveryMemberFilledTo150)
{
    const auto rec = record(5, {{1, 10, 1, 1}, {'A', 'Z', 1, 2}});
    const QString d = SerDetailText(rec, CountSerFields({"$$-!"}), kWords);
    EXPECT_EQ(d.size(), 150);
    EXPECT_EQ(d.trimmed(), "Ser #1(Frm: 1 To: 10 Inc: 1 Lev: 1) -  Ser #2(Frm: A To: Z Inc: 1 Lev: 2)");
    // A numeric second field has one blank before "Ser"; the third always one.
    const auto three = record(1, {{1, 9, 1, 1}, {1, 9, 1, 2}, {'A', 'C', 1, 3}});
    EXPECT_EQ(SerDetailText(three, CountSerFields({"$-$-!"}), kWords).trimmed(),
              "Ser #1(Frm: 1 To: 9 Inc: 1 Lev: 1) - Ser #2(Frm: 1 To: 9 Inc: 1 Lev: 2) - Ser #3(Frm: A To: C Inc: 1 "
              "Lev: 3)");
    // Group 1 unused: all blanks. A long detail keeps every character.
    EXPECT_EQ(SerDetailText(record(1, {}), CountSerFields({"$"}), kWords), QString(150, ' '));
    const SummaryWords longWords{"Copies", QString(40, 'F'), "To:", "Inc:", "Lev:"};
    EXPECT_GT(SerDetailText(three, CountSerFields({"$-$-!"}), longWords).size(), 150);
}

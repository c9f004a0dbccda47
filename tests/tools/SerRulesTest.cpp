/*
 * Tests the serialisation rules behind the dialog. serAccept checks rows of From/To/Inc/Lev texts
 * and reports the first refusal as a message number, row and box, plus groups for the rows that
 * passed before it. serCancel instead resets rows that Accept would refuse and returns one group
 * per row. serSummary, groupOf and writeSerialGroups turn rows into the summary text and the
 * numeric groups of a MarkerIndexRecord, and the key and leave helpers give the per-box rules.
 * Expected message numbers are compared as plain values.
 */
#include "tools/SerRules.h"

#include <gtest/gtest.h>

using namespace tools;

namespace {

// N and A are the two row types: numeric rows take digits and letter rows take letters, as the key
// tests at the end show.
constexpr int N = sets::kSerialNumeric;
constexpr int A = sets::kSerialAlpha;

SerRow numeric(const QString &from, const QString &to, const QString &inc, const QString &lev)
{
    return {from, to, inc, lev, N};
}
SerRow letters(const QString &from, const QString &to, const QString &inc, const QString &lev)
{
    return {from, to, inc, lev, A};
}

// Every row here is numeric 1 to 10 by 1, so only the level sequence decides the outcome.
QList<SerRow> rowsAtLevels(const QList<int> &levels)
{
    QList<SerRow> rows;
    for (int l : levels)
        rows.append(numeric("1", "10", "1", QString::number(l)));
    return rows;
}

// A default Expect means accepted. focus stays empty for refusals that name no box.
struct Expect {
    int message = 0; // 0: accepted
    int row = 0;
    std::optional<SerBox> focus;
};

// rows is taken by value because serAccept can rewrite a row's texts (an increment of 0 becomes
// "1"), and each case must keep its own list.
void expectAccept(QList<SerRow> rows, const Expect &e, const std::string &what)
{
    const SerAcceptResult r = serAccept(rows);
    if (e.message == 0) {
        EXPECT_FALSE(r.refusal) << what << " refused with " << r.refusal->message;
        // On acceptance every row must come back as a passed group.
        EXPECT_EQ(r.passed.size(), rows.size()) << what;
        return;
    }
    ASSERT_TRUE(r.refusal) << what;
    EXPECT_EQ(r.refusal->message, e.message) << what;
    EXPECT_EQ(r.refusal->row, e.row) << what;
    EXPECT_EQ(r.refusal->focus, e.focus) << what;
}

std::string name(const QList<int> &levels)
{
    std::string s;
    for (int l : levels)
        s += (s.empty() ? "" : "-") + std::to_string(l);
    return s;
}

} // namespace

TEST(SerAccept, LevelSequences)
{
    const Expect ok;
    const Expect none212{212, 0, std::nullopt};
    const auto lev216 = [](int row) { return Expect{216, row, SerBox::Lev}; };
    // Message 212 refuses the list as a whole, with row 0 and no box. 216 names the row whose
    // level is refused and puts the focus in its level box.
    const std::pair<QList<int>, Expect> cases[] = {
        {{1}, ok},          {{2}, none212},        {{3}, none212},        {{1, 1}, ok},
        {{1, 2}, ok},       {{2, 1}, ok},          {{1, 3}, lev216(1)},   {{2, 2}, none212},
        {{2, 3}, none212},  {{3, 1}, none212},     {{3, 3}, none212},     {{3, 2}, none212},
        {{1, 1, 1}, ok},    {{1, 2, 1}, ok},       {{1, 2, 3}, ok},       {{3, 2, 1}, ok},
        {{1, 1, 2}, lev216(2)}, {{1, 1, 3}, lev216(2)}, {{1, 2, 2}, lev216(2)}, {{2, 1, 1}, lev216(2)},
        {{2, 1, 2}, lev216(2)}, {{2, 1, 3}, lev216(2)}, {{3, 2, 2}, none212},   {{3, 2, 3}, none212},
        // The first two levels refused: as the two-row sequence.
        {{1, 3, 1}, lev216(1)}, {{2, 2, 1}, none212},
    };
    for (const auto &[levels, e] : cases)
        expectAccept(rowsAtLevels(levels), e, name(levels));
}

// Rows at the same level must give the same number of values. 1..10 gives 10 and 1..5 gives 5, so
// the second row is refused. A level-2 row between them (1..3) is not compared with the level-1
// rows.
TEST(SerAccept, RowsOfOneLevelNeedEqualCounts)
{
    auto rows = [](const QList<std::pair<QString, int>> &toAndLevel) {
        QList<SerRow> r;
        for (const auto &[to, lev] : toAndLevel)
            r.append(numeric("1", to, "1", QString::number(lev)));
        return r;
    };
    expectAccept(rows({{"10", 1}, {"5", 1}}), {216, 1, SerBox::Lev}, "1-1 unequal");
    expectAccept(rows({{"10", 1}, {"10", 1}, {"9", 1}}), {216, 2, SerBox::Lev}, "1-1-1 third differs");
    expectAccept(rows({{"10", 1}, {"9", 1}, {"10", 1}}), {216, 1, SerBox::Lev}, "1-1-1 second differs");
    expectAccept(rows({{"10", 1}, {"3", 2}, {"9", 1}}), {216, 2, SerBox::Lev}, "1-2-1 unequal");
    expectAccept(rows({{"10", 1}, {"3", 2}, {"10", 1}}), {}, "1-2-1 equal");

    // The dialog counts the six codes between "Z" and "a": "A" to "d" is 36 values here.
    expectAccept({letters("A", "d", "1", "1"), numeric("1", "30", "1", "1")}, {216, 1, SerBox::Lev}, "36 against 30");
    // With To raised to 36 the two level-1 rows agree, so the list is accepted.
    expectAccept({letters("A", "d", "1", "1"), numeric("1", "36", "1", "1")}, {}, "36 against 36");
}

// Refusal 217 (Inc box) comes when the increment overshoots the span: 1..2 by 3, or 5..5 by 2. 214
// is a descending range with a positive step, 215 an ascending range with a negative step, 216 an
// empty box and 211 a level outside 1 to 3. Counts follow the step: 10..1 by -3 gives 10, 7, 4, 1,
// so 4, and letters a..A span codes 97 down to 65, so 33.
TEST(SerAccept, OrderIncrementAndEmptyBoxes)
{
    struct Case {
        SerRow row;
        Expect e;
        int count; // the dialog's count of the row
    };
    const Case cases[] = {
        {numeric("1", "2", "2", "1"), {}, 1},
        {numeric("1", "2", "3", "1"), {217, 0, SerBox::Inc}, 1},
        {numeric("5", "5", "1", "1"), {}, 1},
        {numeric("5", "5", "2", "1"), {217, 0, SerBox::Inc}, 1},
        {numeric("10", "1", "-3", "1"), {}, 4},
        {numeric("1", "10", "-1", "1"), {215, 0, SerBox::From}, 10},
        {numeric("10", "1", "1", "1"), {214, 0, SerBox::From}, 10},
        {letters("a", "A", "1", "1"), {214, 0, SerBox::From}, 33},
        {letters("Z", "A", "-1", "1"), {}, 26},
        {letters("A", "Z", "-1", "1"), {215, 0, SerBox::From}, 26},
        {numeric("1", "", "1", "1"), {216, 0, SerBox::To}, 0},
        {numeric("1", "5", "1", ""), {216, 0, SerBox::Lev}, 0},
        // A level outside the map never reaches the level rules.
        {numeric("1", "5", "1", "7"), {211, 0, SerBox::Lev}, 5},
    };
    for (const Case &c : cases) {
        const std::string what = (c.row.From + ".." + c.row.To + " by " + c.row.Inc + " lev " + c.row.Lev).toStdString();
        expectAccept({c.row}, c.e, what);
        // A count of 0 marks rows with an empty box, whose dialog count is not checked.
        if (c.count) {
            EXPECT_EQ(serDialogCount(groupOf(c.row)), c.count) << what;
        }
    }

    // An increment that reads as 0 counts as 1, whatever path brought it here.
    QList<SerRow> zero{numeric("1", "5", "0", "1")};
    EXPECT_FALSE(serAccept(zero).refusal);
    // serAccept writes the corrected increment back into the row's text.
    EXPECT_EQ(zero[0].Inc, "1");
}

TEST(SerAccept, RowsThatPassedBeforeARefusalAreKept)
{
    // Levels 1 then 3 are refused at row 1, so only the first row reaches passed. Its group holds
    // numbers (7, 10), not the typed texts.
    QList<SerRow> rows{numeric("7", "10", "1", "1"), numeric("1", "4", "1", "3")};
    const SerAcceptResult r = serAccept(rows);
    ASSERT_TRUE(r.refusal);
    ASSERT_EQ(r.passed.size(), 1);
    EXPECT_EQ(r.passed[0].From, 7);
    EXPECT_EQ(r.passed[0].To, 10);
}

// serCancel rewrites each offending row rather than refusing it. A whole row goes back to 1..1 by
// 1 at level 1 (A..A for letters), while a bad increment alone becomes "1". The groups it returns
// must equal groupOf of the rows it leaves.
TEST(SerCancel, ResetsWhatAcceptWouldRefuse)
{
    struct Case {
        const char *what;
        QList<SerRow> rows;
        QList<SerRow> after;
    };
    const Case cases[] = {
        {"an empty box resets the whole row", {numeric("5", "", "2", "1")}, {numeric("1", "1", "1", "1")}},
        {"a letter row out of order", {letters("a", "A", "1", "1")}, {letters("A", "A", "1", "1")}},
        {"a step too large", {numeric("1", "2", "3", "1")}, {numeric("1", "1", "1", "1")}},
        {"levels 1-3: the second row", {numeric("1", "10", "1", "1"), letters("A", "C", "1", "3")},
         {numeric("1", "10", "1", "1"), letters("A", "A", "1", "1")}},
        {"levels 1-2 stand", {numeric("1", "10", "1", "1"), letters("A", "C", "1", "2")},
         {numeric("1", "10", "1", "1"), letters("A", "C", "1", "2")}},
        {"no level-1 test", {numeric("1", "10", "1", "2")}, {numeric("1", "10", "1", "2")}},
        {"a level outside the map", {numeric("1", "10", "1", "7")}, {numeric("1", "1", "1", "1")}},
        {"an increment of '-'", {numeric("1", "10", "-", "1")}, {numeric("1", "10", "1", "1")}},
        // A reset keeps the recorded level: the third row is judged against 1-3.
        {"1-3-2", rowsAtLevels({1, 3, 2}), {numeric("1", "10", "1", "1"), numeric("1", "1", "1", "1"), numeric("1", "10", "1", "2")}},
    };
    for (const Case &c : cases) {
        QList<SerRow> rows = c.rows;
        const QList<sets::SerialGroup> groups = serCancel(rows);
        ASSERT_EQ(rows.size(), c.after.size()) << c.what;
        ASSERT_EQ(groups.size(), rows.size()) << c.what;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(QStringList({rows[i].From, rows[i].To, rows[i].Inc, rows[i].Lev}),
                      QStringList({c.after[i].From, c.after[i].To, c.after[i].Inc, c.after[i].Lev}))
                << c.what << " row " << i;
            const sets::SerialGroup g = groupOf(c.after[i]);
            // The groups are compared field by field through std::tie, since SerialGroup is only
            // compared here on these four fields.
            EXPECT_EQ(std::tie(groups[i].From, groups[i].To, groups[i].Inc, groups[i].Lev), std::tie(g.From, g.To, g.Inc, g.Lev))
                << c.what << " row " << i;
        }
    }
}

TEST(SerSummary, BoxTextsAsTheyStandAndGroupsAsNumbers)
{
    const sets::SummaryWords w{"Copies", "Frm:", "To:", "Inc:", "Lev:"};
    const QList<SerRow> one{numeric("007", "010", "1", "1")};
    // The summary repeats the box texts as typed, so "007" keeps its zeros.
    EXPECT_EQ(serSummary(1, one, w), "1 Copies - #1(Frm: 007 To: 010 Inc: 1 Lev: 1)");
    EXPECT_EQ(serSummary(1, {numeric("1", "100", "1", "1"), letters("A", "C", "1", "2")}, w),
              "1 Copies - #1(Frm: 1 To: 100 Inc: 1 Lev: 1) - #2(Frm: A To: C Inc: 1 Lev: 2)");

    common::MarkerIndexRecord rec;
    rec.Ser2Frm = rec.Ser2To = rec.Ser2Inc = rec.Ser2Lev = 9;
    rec.Ser3Lev = 2;
    // With true, the groups after the one given are zeroed, as the preset 9s and the level 2 show.
    writeSerialGroups(rec, {groupOf(one[0])}, true);
    EXPECT_EQ(QList<qint16>({rec.Ser1Frm, rec.Ser1To, rec.Ser1Inc, rec.Ser1Lev}), QList<qint16>({7, 10, 1, 1}));
    EXPECT_EQ(QList<qint16>({rec.Ser2Frm, rec.Ser2To, rec.Ser2Inc, rec.Ser2Lev, rec.Ser3Lev}), QList<qint16>(5, 0));

    const sets::SerialGroup g = groupOf(letters("a", "z", "1", "3"));
    // A letter group stores character codes: 'a' is 97 and 'z' is 122.
    EXPECT_EQ(g.From, 97);
    EXPECT_EQ(g.To, 122);
}

TEST(SerBoxes, KeysAndLeavingRules)
{
    // Numeric boxes take digits only, and letter boxes take A-Z and a-z but not '[' or digits. Key
    // 8 (backspace) passes in both.
    EXPECT_TRUE(fromToKeyAllowed('7', N));
    EXPECT_FALSE(fromToKeyAllowed('a', N));
    EXPECT_TRUE(fromToKeyAllowed('a', A));
    EXPECT_TRUE(fromToKeyAllowed('Z', A));
    EXPECT_FALSE(fromToKeyAllowed('[', A));
    EXPECT_FALSE(fromToKeyAllowed('5', A));
    EXPECT_TRUE(fromToKeyAllowed(8, A));
    EXPECT_TRUE(incKeyAllowed('-'));
    EXPECT_TRUE(incKeyAllowed(8));
    EXPECT_FALSE(incKeyAllowed(22)); // Ctrl+V
    EXPECT_FALSE(incKeyAllowed('+'));

    // Leaving an empty From or To fills in the type's first value, and an increment that reads as
    // zero becomes "1". levLeft fills an empty level with "1", returns false for anything outside
    // 1 to 3, and leaves that text as it is.
    EXPECT_EQ(fromToLeft("", N), "1");
    EXPECT_EQ(fromToLeft("", A), "A");
    EXPECT_EQ(fromToLeft("0", N), "0");
    for (const char *zero : {"", "-", "0", "00"})
        EXPECT_EQ(incLeft(zero), "1") << zero;
    EXPECT_EQ(incLeft("-2"), "-2");

    const std::pair<QString, std::pair<bool, QString>> levels[] = {
        {"", {true, "1"}}, {"3", {true, "3"}}, {"0", {false, "0"}}, {"4", {false, "4"}}, {"x", {false, "x"}}};
    for (const auto &[in, out] : levels) {
        QString t = in;
        EXPECT_EQ(levLeft(t), out.first) << in.toStdString();
        EXPECT_EQ(t, out.second) << in.toStdString();
    }
}

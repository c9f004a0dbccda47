/*
 * Prints one-marker sets through BatchRunSetup and checks the text of every label. Numeric and
 * letter fields are filled from each group's From, To and Inc, zero-padded to the length of their
 * run of placeholders, and nested by level. A parameter table covers padding, the width of a run,
 * letters past 'Z', levels, several fields and lines, and the line-length cut. The run total must
 * equal the number of labels printed. A separate test swaps the placeholder characters through
 * RunOptions.
 */
#include "BatchRunSetup.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testing_support::BatchRunSetup;

struct SerialCase {
    const char *name;
    QStringList lines;
    QList<std::array<qint16, 4>> groups; // From, To, Inc, Lev
    QStringList labels;
};

// Gives the values from `from` up to and including `to` in steps of `step`, zero-padded to
// `width`; a width of 0 leaves them as they are. For example, numbers(1, 12, 1, 3) gives "001" to
// "012".
QStringList numbers(int from, int to, int step, int width = 0)
{
    QStringList out;
    for (int v = from; v <= to; v += step)
        out << QString::number(v).rightJustified(width, '0');
    return out;
}

QStringList prefixed(const QString &prefix, const QStringList &values)
{
    QStringList out;
    for (const QString &v : values)
        out << prefix + v;
    return out;
}

class BatchSerialTest : public ::testing::TestWithParam<SerialCase> {};

// Each marker prints the values of its fields from From towards To on a label printer, one
// label a page; the count before the prompt is the number of labels printed.
TEST_P(BatchSerialTest, PrintsWhatItCounted)
{
    const SerialCase &k = GetParam();
    BatchRunSetup c;
    // The marker carries the case's lines with one copy and the case's groups on product 68, and
    // the set is given as many lines as the case has.
    const QString entry =
        c.writeSet("S.I01", 68, {{k.lines, 1, "      ", 0, k.groups}}, static_cast<qint16>(k.lines.size()));
    ASSERT_EQ(c.print({entry}), batchprint::RunEnd::Normal);
    // Each label's lines come back joined with "/", as the "two lines together" case shows with
    // "1/A".
    EXPECT_EQ(c.labels(static_cast<int>(k.lines.size())), k.labels);
    EXPECT_EQ(c.run->s.RunTotal, k.labels.size());
}

// 120 characters: 119 filler characters and one numeric placeholder at the end.
const QString kLong = QString(119, 'x') + "$";

// Traced cases: ten "$" holding 7 print "0000007", so no more than six zeros are added. Letters
// run by character code from 'X' to 'c' but skip from "Z" straight to "a". With three groups, the
// fourth "$" run stays as text. The 120-character line holding 1000 is cut to 122 characters, so
// it ends "100".
INSTANTIATE_TEST_SUITE_P(
    EdgeTable, BatchSerialTest,
    ::testing::Values(
        SerialCase{"padded", {"No. $$$"}, {{1, 12, 1, 1}}, prefixed("No. ", numbers(1, 12, 1, 3))},
        SerialCase{"widening", {"$"}, {{5, 120, 5, 1}}, numbers(5, 120, 5)},
        SerialCase{"six zeros at most", {"$$$$$$$$$$"}, {{7, 7, 1, 1}}, {"0000007"}},
        SerialCase{"past Z", {"!"}, {{'X', 'c', 1, 1}}, {"X", "Y", "Z", "a", "b", "c"}},
        SerialCase{"two levels", {"$$-!"}, {{1, 3, 1, 1}, {'A', 'B', 1, 2}},
                   {"01-A", "01-B", "02-A", "02-B", "03-A", "03-B"}},
        SerialCase{"one level, two fields", {"$ ! X"}, {{9, 11, 1, 1}, {'A', 'C', 1, 1}}, {"9 A X", "10 B X", "11 C X"}},
        SerialCase{"text after, level 1", {"A$B"}, {{1, 2, 1, 1}}, {"A1B", "A2B"}},
        SerialCase{"text after, level 2", {"A$B"}, {{1, 2, 1, 2}}, {"A1B", "A2B"}},
        SerialCase{"text after, level 3", {"A$B"}, {{1, 2, 1, 3}}, {"A1B", "A2B"}},
        SerialCase{"level 2 alone", {"$"}, {{0, 3, 1, 2}}, {"0", "1", "2", "3"}},
        SerialCase{"two lines together", {"$", "!"}, {{1, 2, 1, 1}, {'A', 'B', 1, 1}}, {"1/A", "2/B"}},
        SerialCase{"a fourth run is text", {"$ $ $ $"}, {{1, 1, 1, 1}, {2, 2, 1, 1}, {3, 3, 1, 1}}, {"1 2 3 $"}},
        SerialCase{"cut at 122", {kLong}, {{1000, 1000, 1, 1}}, {QString(119, 'x') + "100"}}),
    [](const ::testing::TestParamInfo<SerialCase> &info) {
        QString name = QString(info.param.name);
        // gtest accepts only letters, digits and underscores in a parameter name, so every other
        // character of the case name becomes "_".
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

// The placeholders come from the settings row.
TEST(BatchSerialSettings, PlaceholdersOfTheSettings)
{
    BatchRunSetup c;
    const QString entry = c.writeSet("S.I01", 68, {{{"#-$"}, 1, "      ", 0, {{1, 2, 1, 1}}}});
    batchprint::RunOptions options;
    // With "#" as the numeric placeholder, "#-$" prints "1-$" and "2-$". The "$" is then plain
    // text.
    options.placeholders = {QLatin1Char('#'), QLatin1Char('%')};
    ASSERT_EQ(c.print({entry}, options), batchprint::RunEnd::Normal);
    EXPECT_EQ(c.labels(), QStringList({"1-$", "2-$"}));
}

} // namespace

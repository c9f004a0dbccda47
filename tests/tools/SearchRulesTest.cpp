/*
 * Tests the search-and-replace rules on encoded marker line records. LineMatcher checks one line
 * or finds the first record in a packed buffer that holds the text. padLineRecords pads records
 * that were written short and refuses bad lengths. replaceInLine replaces the first occurrence
 * within the fixed line width, and moveCopyRanges gives the record order for a move or copy. Lines
 * are padded to kLineWidth and encoded with MarkerLineRecord, so the matchers see lines as a set
 * file holds them.
 */
#include "common/Errors.h"
#include "common/SetRecords.h"
#include "tools/SearchRules.h"

#include <gtest/gtest.h>

using namespace tools;

namespace {

// Concatenates one encoded record per line into a single buffer, each line blank-padded to
// kLineWidth, so firstHolding can walk it with just a record count.
QByteArray records(const QStringList &lines)
{
    QByteArray out;
    for (const QString &l : lines)
        out += common::MarkerLineRecord{l.leftJustified(common::kLineWidth)}.encode();
    return out;
}

} // namespace

TEST(SearchRules, LineTest)
{
    // 119 'x' and a 'Q' make 120 characters, so long120 + "xQ" is a full 122-character line with
    // "xQ" in its last two places.
    const QString long120 = QString(119, 'x') + QLatin1Char('Q');
    struct Case {
        const char *why;
        QString text;
        bool exact;
        QString line;
        bool holds;
    };
    // The line is matched with its padding, so a trailing blank in the text can fall on padding
    // ("AB " in "XAB"). A leading blank cannot, because nothing comes before a line.
    const Case cases[] = {
        {"upper-cased both sides", "abc", false, "xxABCxx", true},
        {"exact: case counts", "abc", true, "xxABCxx", false},
        {"exact", "ABC", true, "xxABCxx", true},
        {"a blank inside must match", "A B", false, "AB", false},
        {"the padding supplies a trailing blank", "AB ", true, "XAB", true},
        {"and a leading one only where the line has it", " AB", true, "AB", false},
        {"the very end of a full line", "xQ", true, long120 + "xQ", true},
        {"longer than a line", QString(123, 'x'), true, QString(122, 'x'), false},
        {"accented letters fold", "é", false, "CAFÉ", true},
        {"letters whose cases are far apart in the code page", "ÿ", false, "Ÿ", true},
        {"Š and š", "š", false, "Š-1", true},
        {"ß upper-cases to SS in the line", "STRASSE", false, "Straße", true},
        {"and in the text", "straße", false, "STRASSE", true},
        {"but not when case counts", "STRASSE", true, "Straße", false},
        {"digits and signs as they are", "-12", false, "W-12", true},
        {"an empty text is found nowhere", "", false, "AB", false},
    };
    // The case's why string is streamed into the failure message, so a failing row names itself.
    for (const Case &c : cases)
        EXPECT_EQ(LineMatcher(c.text, c.exact).holds(c.line), c.holds) << c.why;
}

TEST(SearchRules, AMatchNeverReachesIntoTheNextRecord)
{
    // Line 1 ends in "Y" at its last place; the next record's length word starts with 122, "z".
    const QByteArray two = records({QString(121, ' ') + "Y", "Z"});
    // "Yz" could only be found by running past the end of record 0 into record 1's length word, so
    // -1 shows each record is searched on its own.
    EXPECT_EQ(LineMatcher("Yz", false).firstHolding(two.constData(), 2), -1);
    EXPECT_EQ(LineMatcher("Y", false).firstHolding(two.constData(), 2), 0);
    // Record 1 is found because the search is not exact: "z" upper-cases to the "Z" of its line.
    EXPECT_EQ(LineMatcher("z", false).firstHolding(two.constData(), 2), 1);

    // Many records: the first holding one is found, whichever line of it holds the text.
    QStringList many;
    // Each line reads "W<i>-<i mod 7> TB", for example "W9-2 TB", so none holds "TB END" until
    // records 57 and 80 are changed below.
    for (int i = 0; i < 100; ++i)
        many.append(QStringLiteral("W%1-%2 TB").arg(i).arg(i % 7));
    many[57] = "cable W57 tb end";
    many[80] = "ANOTHER TB END";
    const QByteArray bytes = records(many);
    // The case-folded search stops at record 57, whose "tb end" is in lower case. The exact search
    // passes over it and finds record 80.
    EXPECT_EQ(LineMatcher("TB END", false).firstHolding(bytes.constData(), 100), 57);
    EXPECT_EQ(LineMatcher("TB END", true).firstHolding(bytes.constData(), 100), 80);
    EXPECT_EQ(LineMatcher("nowhere", false).firstHolding(bytes.constData(), 100), -1);

    // A "ß" anywhere sends the lines to the comparison as text, which finds the earlier line.
    many[40] = "Straße 4";
    many[70] = "STRASSE 7";
    const QByteArray sharp = records(many);
    // Record 40's "Straße 4" upper-cases to "STRASSE 4" and comes before record 70, so it is the
    // one found.
    EXPECT_EQ(LineMatcher("strasse", false).firstHolding(sharp.constData(), 100), 40);
    EXPECT_EQ(LineMatcher("TB END", false).firstHolding(sharp.constData(), 100), 57);
    // Only record 70 ends in "7", so the longer text skips record 40.
    EXPECT_EQ(LineMatcher("strasse 7", false).firstHolding(sharp.constData(), 100), 70);
    // Exact mode does not fold "Straße" to "strasse", and record 70 is upper case, so no record
    // holds the text.
    EXPECT_EQ(LineMatcher("strasse", true).firstHolding(sharp.constData(), 100), -1);
}

// The short record is zero-filled to kMarkerLineLength. padLineRecords must turn the tail into
// blanks, or the exact "AB " would not be found, while decode still gives back "AB" without the
// padding.
TEST(SearchRules, ShortRecordsArePaddedAndBadOnesRefused)
{
    // "AB" then zero bytes, as a record written short reads back.
    QByteArray rec = common::MarkerLineRecord{"AB"}.encode().leftJustified(common::kMarkerLineLength, '\0');
    ASSERT_EQ(rec.size(), common::kMarkerLineLength);
    padLineRecords(rec.data(), 1);
    EXPECT_EQ(LineMatcher("AB ", true).firstHolding(rec.constData(), 1), 0);
    EXPECT_EQ(common::MarkerLineRecord::decode(rec).Text, "AB");

    QByteArray bad = rec;
    // The first byte is set to 123, one past the 122 characters a line can hold. padLineRecords
    // must therefore throw PelkError with ErrBadRecordLength instead of padding.
    bad[0] = char(123);
    try {
        padLineRecords(bad.data(), 1);
        FAIL() << "a length past the record was taken";
    } catch (const common::PelkError &e) {
        EXPECT_EQ(e.number(), common::ErrBadRecordLength);
    }
}

// Unlike LineMatcher, replaceInLine searches exactly and does not count the padding. It replaces
// only the first occurrence and drops leading blanks. Fit is checked on the new length: 119 x's
// plus "A" is 120 characters, and "A" becoming "ABCD" makes 123, which does not fit; 118 plus
// "ABCD" is exactly 122, which does.
TEST(SearchRules, LineReplacement)
{
    const QString x119 = QString(119, 'x');
    struct Case {
        const char *why;
        QString line, search, replacement;
        LineReplacement::Change change;
        QString result; // without its padding
    };
    const Case cases[] = {
        {"only the first of two", "AB CD AB", "AB", "X", LineReplacement::Replaced, "X CD AB"},
        {"an empty replacement removes", "W1 AB", " AB", "", LineReplacement::Replaced, "W1"},
        {"leading blanks go", "   X AB", "AB", "Y", LineReplacement::Replaced, "X Y"},
        {"found only with the padding", "XAB", "AB ", "Q", LineReplacement::Unchanged, {}},
        {"exact as to case", "abc", "ABC", "x", LineReplacement::Unchanged, {}},
        {"not there", "W1", "W2", "x", LineReplacement::Unchanged, {}},
        {"123 characters do not fit", x119 + "A", "A", "ABCD", LineReplacement::DoesNotFit, {}},
        {"exactly 122 fit", QString(118, 'x') + "A", "A", "ABCD", LineReplacement::Replaced, QString(118, 'x') + "ABCD"},
    };
    for (const Case &c : cases) {
        const LineReplacement r = replaceInLine(c.line, c.search, c.replacement);
        EXPECT_EQ(r.change, c.change) << c.why;
        if (c.change == LineReplacement::Replaced) {
            // A replaced line comes back padded to the full width with no leading blanks, so its
            // trimmed form must also be its start.
            EXPECT_EQ(r.line.size(), common::kLineWidth) << c.why;
            EXPECT_EQ(r.line.trimmed(), c.result) << c.why;
            EXPECT_TRUE(r.line.startsWith(c.result)) << c.why;
        }
    }
}

TEST(SearchRules, MoveCopyRangesGiveTheNewOrder)
{
    // The order the ranges give, "c" marking a copy; the header's five records come first.
    auto order = [](MoveCopyKind kind, qint32 a, qint32 e, qint32 b, qint32 count) {
        // Record numbers 1 to 5 are the header and markers run 6 to R. Numbers above R are copies
        // and are shown as "c" plus the source marker. Example: Copy 2-3 with count 4 gives R = 9,
        // so records 10 and 11 print as c2 and c3.
        const qint64 R = count + 5;
        QStringList out;
        const QList<RecordRange> ranges = moveCopyRanges(kind, a, e, b, R);
        for (const RecordRange &r : ranges)
            for (qint64 k = r.first; k <= r.last; ++k)
                out.append(k <= 5 ? QStringLiteral("h") : k > R ? QStringLiteral("c%1").arg(k - R + a - 1)
                                                                : QString::number(k - 5));
        // An empty list of ranges means the move or copy leaves the order as it is.
        return ranges.isEmpty() ? QStringLiteral("unchanged") : out.join(' ');
    };
    using K = MoveCopyKind;
    struct Case {
        K kind;
        qint32 a, e, b, count;
        const char *expected;
    };
    // b is the marker the range goes before. Moving 2-3 to 6 gives 1 4 5 2 3 6, and b = count + 1
    // (9) puts the range at the end. Moving a range to a place inside it or just after it (3-5 to
    // 6, 4-6 to 5, 4-6 to 4) changes nothing.
    const Case cases[] = {
        {K::Move, 2, 3, 6, 8, "h h h h h 1 4 5 2 3 6 7 8"},
        {K::Move, 5, 6, 2, 8, "h h h h h 1 5 6 2 3 4 7 8"},
        {K::Move, 2, 3, 9, 8, "h h h h h 1 4 5 6 7 8 2 3"},
        {K::Move, 8, 8, 1, 8, "h h h h h 8 1 2 3 4 5 6 7"},
        {K::Move, 3, 5, 6, 8, "unchanged"},
        {K::Move, 4, 6, 5, 8, "unchanged"},
        {K::Move, 4, 6, 4, 8, "unchanged"},
        {K::Copy, 2, 3, 1, 4, "h h h h h c2 c3 1 2 3 4"},
        {K::Copy, 1, 1, 5, 4, "h h h h h 1 2 3 4 c1"},
        {K::Copy, 2, 3, 3, 4, "h h h h h 1 2 c2 c3 3 4"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(order(c.kind, c.a, c.e, c.b, c.count), c.expected)
            << (c.kind == K::Move ? "Move " : "Copy ") << c.a << "-" << c.e << " to " << c.b;
}

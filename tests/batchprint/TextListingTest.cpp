/*
 * Tests the text listing of marker sets. listingSummary turns a marker index record and the
 * marker's lines into one summary of copies and serial groups, and summaryLines splits that
 * summary for printing. ListingPrinter lays lines out on letter paper on a RecordingPrinter. The
 * RecordingPrinter records each print and newPage call with its text, position and font, so the
 * tests read the layout back from p.outputs. listSet reads an index file and a marker record file
 * and lists each marker through the ListingPrinter, calling back after each one; each test calls
 * begin before printing markers.
 */
#include "batchprint/TextListing.h"

#include "sets/MarkerSetFixture.h"
#include "support/RecordingPrinter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using batchprint::ListingPrinter;
using testing_support::RecordingPrinter;

namespace {

// These are the words the summary puts between its numbers: copies, from, to, increment and level.
const sets::SummaryWords kWords{"Copies", "Frm:", "To:", "Inc:", "Lev:"};

// Builds an index record with the given copies and up to three serial groups of from, to,
// increment and level. resize pads missing groups with zeros, so they have level 0.
common::MarkerIndexRecord record(qint32 copies, QList<std::array<qint16, 4>> groups)
{
    common::MarkerIndexRecord r;
    r.MrkCopies = copies;
    groups.resize(3);
    std::tie(r.Ser1Frm, r.Ser1To, r.Ser1Inc, r.Ser1Lev) = std::tuple(groups[0][0], groups[0][1], groups[0][2], groups[0][3]);
    std::tie(r.Ser2Frm, r.Ser2To, r.Ser2Inc, r.Ser2Lev) = std::tuple(groups[1][0], groups[1][1], groups[1][2], groups[1][3]);
    std::tie(r.Ser3Frm, r.Ser3To, r.Ser3Inc, r.Ser3Lev) = std::tuple(groups[2][0], groups[2][1], groups[2][2], groups[2][3]);
    return r;
}

// Rules read off the cases: "N Copies" appears only above one copy. Each run of $ or ! in the
// lines, in order over all lines, is one group, numbers for $ and letters for ! (65 is A). Groups
// stop at the first level 0, and no group shows without $ or !. For lines "A$" and "B!!", the
// first run is $ and gives 1 to 3, and the second is !!, so 66 to 68 shows B to D.
TEST(ListingSummaryTest, CopiesAndSerialGroupsAsTheListingShowsThem)
{
    struct Case {
        const char *what;
        qint32 copies;
        QList<std::array<qint16, 4>> groups;
        QStringList lines;
        QString summary;
    } cases[] = {
        {"copies and a numeric run", 3, {{1, 10, 1, 1}}, {"W-$$"}, "3 Copies - #1(Frm: 1 To: 10 Inc: 1 Lev: 1)"},
        {"one copy keeps the leading blank", 1, {{1, 10, 1, 1}}, {"W-$$"}, " - #1(Frm: 1 To: 10 Inc: 1 Lev: 1)"},
        {"an alphabetic run shows letters", 1, {{65, 67, 1, 1}}, {"ROW !"}, " - #1(Frm: A To: C Inc: 1 Lev: 1)"},
        {"one copy and no run: nothing", 1, {}, {"PLAIN", "TEXT"}, ""},
        {"copies alone", 12, {}, {"PLAIN"}, "12 Copies"},
        {"groups set, no $ or ! in the lines", 2, {{1, 5, 1, 1}}, {"W-##"}, "2 Copies"},
        {"runs over lines, numeric then alphabetic", 1, {{1, 3, 1, 1}, {66, 68, 1, 2}}, {"A$", "B!!"},
         " - #1(Frm: 1 To: 3 Inc: 1 Lev: 1) - #2(Frm: B To: D Inc: 1 Lev: 2)"},
        {"the first ! before a $ is alphabetic", 1, {{65, 66, 1, 1}, {1, 2, 1, 1}}, {"!-$"},
         " - #1(Frm: A To: B Inc: 1 Lev: 1) - #2(Frm: 1 To: 2 Inc: 1 Lev: 1)"},
        {"stops at the first level 0", 1, {{1, 3, 1, 1}, {0, 0, 0, 0}, {5, 9, 1, 2}}, {"$ $ $"},
         " - #1(Frm: 1 To: 3 Inc: 1 Lev: 1)"},
        {"a group beyond the runs found is numeric", 1, {{65, 66, 1, 1}, {65, 70, 1, 2}}, {"!"},
         " - #1(Frm: A To: B Inc: 1 Lev: 1) - #2(Frm: 65 To: 70 Inc: 1 Lev: 2)"},
        {"negative values and steps", 1, {{-5, -20, -5, 1}}, {"$"}, " - #1(Frm: -5 To: -20 Inc: -5 Lev: 1)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(batchprint::listingSummary(record(c.copies, c.groups), c.lines, kWords), c.summary) << c.what;
}

// Whether group 2 shows letters depends only on the lines passed in each call: the same record
// gives letters with "$ !" and numbers with "$".
TEST(ListingSummaryTest, AGroupBeyondTheRunsIsNumericWhateverAnEarlierMarkerHeld)
{
    // The earlier marker's second run was alphabetic; this marker has one run only.
    const auto rec = record(1, {{1, 2, 1, 1}, {66, 67, 1, 2}});
    EXPECT_EQ(batchprint::listingSummary(rec, {"$ !"}, kWords),
              " - #1(Frm: 1 To: 2 Inc: 1 Lev: 1) - #2(Frm: B To: C Inc: 1 Lev: 2)");
    EXPECT_EQ(batchprint::listingSummary(rec, {"$"}, kWords),
              " - #1(Frm: 1 To: 2 Inc: 1 Lev: 1) - #2(Frm: 66 To: 67 Inc: 1 Lev: 2)");
}

// Only one split is made, so a remainder longer than 78 stays one line, and an empty summary gives
// no lines. The real summary of 114 characters splits into 78 and 36.
TEST(ListingSummaryTest, ASummaryLongerThan78CharactersIsSplitAfterThe78th)
{
    const QString s78(78, 'a');
    EXPECT_EQ(batchprint::summaryLines(s78), QStringList{s78});
    EXPECT_EQ(batchprint::summaryLines(s78 + "b"), (QStringList{s78, "b"}));
    const QString rest(150, 'c');
    EXPECT_EQ(batchprint::summaryLines(s78 + rest), (QStringList{s78, rest}));
    EXPECT_TRUE(batchprint::summaryLines("").isEmpty());

    // A real one: three groups and copies come to 114 characters.
    const QString three = batchprint::listingSummary(
        record(250, {{1, 100, 1, 1}, {65, 90, 1, 2}, {1000, 2000, 10, 3}}), {"$-!-$"}, kWords);
    ASSERT_GT(three.size(), 78);
    const QStringList split = batchprint::summaryLines(three);
    ASSERT_EQ(split.size(), 2);
    EXPECT_EQ(split[0] + split[1], three);
    EXPECT_EQ(split[0].size(), 78);
}

// The recording printer's lines are 240 twips high.
class ListingPrinterTest : public ::testing::Test {
protected:
    // Keeps only the print calls and drops newPage and the others, so indexes count printed lines.
    std::vector<RecordingPrinter::Output> prints() const
    {
        std::vector<RecordingPrinter::Output> out;
        for (const auto &o : p.outputs)
            if (o.op == "print")
                out.push_back(o);
        return out;
    }

    RecordingPrinter p;
    // The listing is declared after p, so p exists when the listing takes it.
    ListingPrinter listing{p};
};

TEST_F(ListingPrinterTest, LetterPortraitWithTwoEmptyLinesInAMonospaceFont)
{
    // The printer starts off letter size and with orientation 2, so setUpLetter must change width,
    // height and orientation.
    p.w = 5040;
    p.h = 1440;
    p.orient = 2;
    ASSERT_TRUE(listing.setUpLetter());
    // 12240 by 15840 twips is 8.5 by 11 inches at 1440 twips an inch.
    EXPECT_EQ(p.width(), 12240);
    EXPECT_EQ(p.height(), 15840);
    EXPECT_EQ(p.orientation(), 1);

    // begin prints two empty lines. The marker's lines and summary follow, then a one-space line,
    // all at the 360-twip margin and 240 twips apart.
    listing.begin();
    listing.printMarker({"W-1", "  INDENTED"}, "3 Copies");
    const auto out = prints();
    ASSERT_EQ(out.size(), 6u);
    const QStringList texts{"", "", "W-1", "  INDENTED", "3 Copies", " "};
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].text, texts[int(i)]);
        EXPECT_EQ(out[i].x, 360) << i;
        EXPECT_EQ(out[i].y, 360 + 240 * double(i)) << i;
        EXPECT_EQ(out[i].font, "Courier New");
        EXPECT_EQ(out[i].size, 12);
        EXPECT_FALSE(out[i].bold || out[i].underline);
    }
}

// setUpLetter is refused when the printer does not keep the exact letter size: once the width is
// clamped, once the height comes back one twip larger.
TEST_F(ListingPrinterTest, APrinterThatDoesNotTakeLetterIsRefused)
{
    for (const auto &[what, width, height] :
         {std::tuple{"width clamped", std::function<int(int)>([](int) { return 5040; }), std::function<int(int)>()},
          std::tuple{"height rounded", std::function<int(int)>(), std::function<int(int)>([](int t) { return t + 1; })}}) {
        RecordingPrinter q;
        q.applyWidth = width;
        q.applyHeight = height;
        EXPECT_FALSE(ListingPrinter(q).setUpLetter()) << what;
    }
}

TEST_F(ListingPrinterTest, AMarkerThatWouldCrossThePageBottomStartsANewPage)
{
    listing.begin();
    // Three lines and a summary: 4 lines of text and a blank, 1200 twips a marker.
    constexpr int markers = 30;
    for (int k = 1; k <= markers; ++k)
        listing.printMarker({QString("M%1-1").arg(k), "L2", "L3"}, "2 Copies");

    // This is the lowest y that a marker's four lines of text may reach.
    const double bottom = ListingPrinter::kMargin + ListingPrinter::kPageLength;
    int page = 0;
    double pageTop = 0;
    QList<int> firstOnPage;
    for (const auto &o : p.outputs) {
        if (o.op == "newPage") {
            ++page;
            continue;
        }
        if (o.op != "print")
            continue;
        // firstOnPage gains an entry at the first marker line after each newPage, and pageTop
        // takes that line's y, so no later line on the page may sit above it.
        if (o.text.startsWith('M') && o.text.endsWith("-1")) {
            const int k = o.text.mid(1).chopped(2).toInt();
            if (firstOnPage.size() == page) {
                firstOnPage.append(k);
                pageTop = o.y;
            }
            // Every marker's text lies within the page.
            EXPECT_LE(o.y + 4 * 240, bottom) << k;
        }
        EXPECT_GE(o.y, pageTop) << o.text.toStdString();
    }
    // 840 + 12 x 1200 = 15240 leaves 240 on page 1: the 13th marker starts page 2 at the top.
    ASSERT_GE(firstOnPage.size(), 3);
    EXPECT_EQ(firstOnPage[0], 1);
    // Later pages start at 360 without the two empty lines, so they also hold 12 markers, and the
    // 30 markers fill pages of 12, 12 and 6.
    EXPECT_EQ(firstOnPage[1], 13);
    EXPECT_EQ(firstOnPage[2], 13 + 12);
    EXPECT_EQ(listing.pages(), 3);
    for (const auto &o : p.outputs) {
        if (o.op == "print" && o.text == "M13-1") {
            EXPECT_EQ(o.y, 360);
        }
    }
}

TEST_F(ListingPrinterTest, ALineLongerThanTheSummarysWidthGoesOnOverTheNextLine)
{
    // Lines wrap every 78 characters: 105 gives 78 and 27, and 122 gives 78 and 44. An empty line
    // still prints, and an empty summary prints nothing before the closing blank.
    const QString s78(78, 'a'), long105 = QString(78, 'b') + QString(27, 'c'), full122(122, 'd');
    listing.begin();
    listing.printMarker({s78, long105, "", full122}, {});
    QStringList texts;
    for (const auto &o : prints()) {
        texts << o.text;
        EXPECT_EQ(o.x, 360);
    }
    EXPECT_EQ(texts, (QStringList{"", "", s78, long105.left(78), QString(27, 'c'), "", full122.left(78),
                                  full122.mid(78), " "}));

    // The continued lines count when the marker is kept on one page: this one line of two
    // fits below the first marker only as one line.
    p.outputs.clear();
    // At 1440 a line, the two empty lines and six short lines end at 10440 and the blank at 11880,
    // so the next marker starts at 13320. As one line it would end at 14760, but its two lines
    // reach 16200, so it moves to a new page, output 9.
    p.lineHeight = 1440;
    listing.begin();
    listing.printMarker(QStringList(6, "short"), {});
    listing.printMarker({long105}, {});
    ASSERT_EQ(p.outputs.size(), 13u);
    EXPECT_EQ(p.outputs[9].op, "newPage");
    EXPECT_EQ(p.outputs[10].text, long105.left(78));
    EXPECT_EQ(p.outputs[10].y, 360);
}

TEST_F(ListingPrinterTest, AMarkerTallerThanAPageDoesNotLeaveAnEmptyPage)
{
    // At 2000 a line, nine lines never fit on a page. The first marker still prints on the first
    // page after the two empty lines, its first line at 360 + 2 x 2000.
    p.lineHeight = 2000;
    listing.begin();
    listing.printMarker(QStringList(9, "tall"), {});
    listing.printMarker({"next"}, {});
    int newPages = 0;
    for (const auto &o : p.outputs)
        newPages += o.op == "newPage";
    // The first marker starts on the first page; only the second moves on.
    EXPECT_EQ(newPages, 1);
    EXPECT_EQ(prints()[2].text, "tall");
    EXPECT_EQ(prints()[2].y, 360 + 2 * 2000);
}

// Sets written as label entry writes them.
class ListSetTest : public ::testing::Test {
protected:
    // Writes the set as PANEL.i00 in the temporary directory and returns that index path for list
    // to open.
    QString write(const common::SetHeader &h, const QList<testing_support::FixtureMarker> &markers)
    {
        const QString idx = dir.filePath("PANEL.i00");
        testing_support::writeFixtureSet(idx, h, markers);
        return idx;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &o : p.outputs)
            if (o.op == "print")
                t << o.text;
        return t;
    }

    QTemporaryDir dir;
    RecordingPrinter p;
    ListingPrinter listing{p};
    QList<qint32> seen;
    // Records each marker number the listing reports and lets the listing go on.
    std::function<bool(qint32)> all = [this](qint32 k) {
        seen << k;
        return true;
    };

    // Opens the index and its marker file read-only and lists count markers of the given number of
    // lines. The result is false when after stops the listing.
    bool list(const QString &idx, int lines, qint32 count, const std::function<bool(qint32)> &after)
    {
        common::RecordFile index(idx, common::kMarkerIndexLength, common::RecordFile::Mode::Read);
        common::RecordFile markers(sets::markerPathFor(idx), common::kMarkerLineLength, common::RecordFile::Mode::Read);
        return batchprint::listSet(listing, index, markers, lines, count, kWords, after);
    }
};

TEST_F(ListSetTest, ADoubleSidedSetListsSideOneOfEachMarker)
{
    // Two lines a side: each marker holds four lines, and only the first two are listed. The
    // second marker has one copy and a group on its $.
    const QString idx = write(testing_support::fixtureHeader(2, true),
                              {{{"F1", "F2", "BACK1", "BACK2"}, 4},
                               {{"W-$", "", "BACK3", "BACK4"}, 1, "      ", 0, {{7, 9, 1, 1}}}});
    listing.begin();
    ASSERT_TRUE(list(idx, 2, 2, all));
    EXPECT_EQ(texts(), (QStringList{"", "", "F1", "F2", "4 Copies", " ", "W-$", "", " - #1(Frm: 7 To: 9 Inc: 1 Lev: 1)", " "}));
    EXPECT_EQ(seen, (QList<qint32>{1, 2}));
}

TEST_F(ListSetTest, StoppingAfterAMarkerListsNoMore)
{
    const QString idx = write(testing_support::fixtureHeader(1), {{{"A"}}, {{"B"}}, {{"C"}}});
    listing.begin();
    // The callback runs after a marker is printed, so returning false at marker 2 leaves B printed
    // and C unlisted.
    const bool complete = list(idx, 1, 3, [&](qint32 k) {
        seen << k;
        return k < 2;
    });
    EXPECT_FALSE(complete);
    EXPECT_EQ(seen, (QList<qint32>{1, 2}));
    EXPECT_EQ(texts(), (QStringList{"", "", "A", " ", "B", " "}));
}

TEST_F(ListSetTest, AMarkerWhoseLinesAreNotInTheSetIsRefused)
{
    const QString idx = write(testing_support::fixtureHeader(1), {{{"A"}}, {{"B"}}});
    {
        // The index is reopened for writing inside its own block, so it is closed before the
        // listing reads it.
        common::RecordFile f(idx, common::kMarkerIndexLength, common::RecordFile::Mode::ReadWrite);
        common::MarkerIndexRecord r = testing_support::indexRecordAt(idx, 2);
        r.MrkFirst = 999;
        // Index records follow the header records, hence the offset; marker 2's first line now
        // points to 999, outside the set.
        f.write(2 + common::kHeaderIndexRecords, r.encode());
    }
    listing.begin();
    try {
        list(idx, 1, 2, all);
        FAIL() << "no error";
    } catch (const common::PelkError &e) {
        // The listing throws ErrBadRecordLength instead of printing the bad marker.
        EXPECT_EQ(e.number(), common::ErrBadRecordLength);
    }
    EXPECT_FALSE(texts().contains("B"));
}

} // namespace

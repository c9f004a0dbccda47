/*
 * Tests sorting of a marker set: each case writes a set through the shared fixture, sorts it with
 * SortMarkerSet and reads the index and marker files back. Every marker carries its old number in
 * MrkCopies and a distinct Ser1Lev, so the sorted files show both the new order and whether each
 * marker's flags, level and lines moved with it. Further tests check the SortOrder ranking against
 * a QCollator applied to whole keys, the sort text read from stored records, empty and unstyled
 * sets, and the chooser window while its set is sorted.
 */
#include "SetOpsFixture.h"

#include "common/Cp1252.h"
#include "setops/SortSet.h"

#include <QCollator>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QRandomGenerator>
#include <QWidget>
#include <algorithm>

using namespace setops;
using namespace testing_support;

namespace {

class SortSetTest : public SetOpsTest {
protected:
    void SetUp() override
    {
        SetOpsTest::SetUp();
        // Fixing the default locale keeps collation independent of the machine; TearDown restores
        // the system locale for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        idx = data("PANEL.i02");
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::system());
        SetOpsTest::TearDown();
    }
    QString idx;
};

// One scenario: the set's line count and sidedness, each marker's lines in file order, and the
// expected result as old marker numbers in sorted order.
struct SortCase {
    const char *name;
    qint16 setLines;
    bool doubleSided;
    QList<QStringList> markers; // LabLines lines each
    std::vector<qint32> order;  // old numbers, in their new order
};

QList<QStringList> oneLine(const QStringList &texts)
{
    QList<QStringList> out;
    for (const QString &t : texts)
        out.append({t});
    return out;
}

// Markers 2 and 10 both read "Same", and the tie is broken on their numbers compared as text, so
// "10" sorts before "2".
QList<QStringList> tenWithTwoEqual()
{
    QStringList t;
    for (int k = 1; k <= 10; ++k)
        t << QString("Z%1").arg(k);
    t[1] = t[9] = "Same";
    return oneLine(t);
}

// Eleven texts of 90 A's, each followed by a letter from y down to o, differ only in their 91st
// character, so they all tie and order by number as text: 1, 10, 11, 2, and so on.
QList<QStringList> equalInTheirFirst90()
{
    QStringList t;
    for (int k = 1; k <= 11; ++k)
        t << QString(90, 'A') + QChar('z' - k);
    return oneLine(t);
}

// The enabled states a window passes through.
struct EnabledChanges : QObject {
    explicit EnabledChanges(QWidget &w) : window(w) { w.installEventFilter(this); }
    // Returns false so that the window still receives the event after its state is recorded.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::EnabledChange)
            seen << window.isEnabled();
        return false;
    }
    QWidget &window;
    QList<bool> seen;
};

} // namespace

TEST_F(SortSetTest, MarkersFollowTheirKeysAndTakeEverythingOfTheirsAlong)
{
    // Traces: "b", "A", "a" give 2, 3, 1 because A and a tie with case ignored and then go by
    // number; joined lines give the keys ABC, ABC and AB, so marker 3 leads; "a-c", "ab", "a'a"
    // rank as ac, ab, aa.
    const std::vector<SortCase> cases = {
        {"case ties by number", 1, false, oneLine({"b", "A", "a"}), {2, 3, 1}},
        {"equal texts by number as text", 1, false, tenWithTwoEqual(), {10, 2, 1, 3, 4, 5, 6, 7, 8, 9}},
        {"only 90 characters count", 1, false, equalInTheirFirst90(), {1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"side 1 alone orders", 1, true, {{"b", "a"}, {"a", "z"}, {"a", "b"}}, {2, 3, 1}},
        {"lines joined without a separator", 3, false, {{"AB", "C", ""}, {"A", "B", "C"}, {"A", "B", ""}}, {3, 1, 2}},
        {"hyphens and apostrophes left out", 1, false, oneLine({"a-c", "ab", "a'a"}), {3, 2, 1}},
        {"hyphens and apostrophes count where the texts tie without them", 1, false,
         oneLine({"W-12", "W12", "W1-2", "W-1'2", "w12"}), {2, 5, 1, 3, 4}},
        {"a beginning comes first, blanks before digits before letters", 1, false,
         oneLine({"ab", "a", "a1", "a b", "A."}), {2, 4, 5, 3, 1}},
        {"other text through the collator", 1, false, oneLine({"b", "\u00e9", "a", "E"}), {3, 1, 2, 4}},
        {"case ignored beside other text", 1, false, oneLine({"\u00c9", "b", "B", "a", "\u00e9", "z"}),
         {4, 2, 3, 1, 5, 6}},
    };
    // The C locale (C.UTF-8 and POSIX too) orders as any other: with case ignored.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)})
    for (const SortCase &c : cases) {
        SCOPED_TRACE(c.name);
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        QList<FixtureMarker> markers;
        for (int k = 0; k < c.markers.size(); ++k)
            markers.append({c.markers[k], k + 1, k == 0 ? "S     " : "      ", qint16(10 + k)});
        writeFixtureSet(idx, fixtureHeader(c.setLines, c.doubleSided), markers);
        const QByteArray header = fileBytes(idx).left(190);
        std::vector<qint64> shown;
        ASSERT_TRUE(SortMarkerSet(st, idx, [&](qint64 n) { shown.push_back(n); }));

        EXPECT_EQ(fileBytes(idx).left(190), header);
        // A double-sided label stores both sides, so one line per side takes two records, and only
        // side 1 decides the order.
        const int labLines = c.setLines * (c.doubleSided ? 2 : 1);
        ASSERT_EQ(markerCountOf(idx), qint64(c.order.size()));
        EXPECT_EQ(QFile(sets::markerPathFor(idx)).size(), qint64(c.order.size()) * labLines * 124);
        std::vector<qint32> order;
        for (qint64 i = 1; i <= markerCountOf(idx); ++i) {
            const common::MarkerIndexRecord r = indexRecordAt(idx, i);
            const qint32 was = r.MrkCopies;
            order.push_back(was);
            EXPECT_EQ(r.MrkFirst, (i - 1) * labLines + 1);
            EXPECT_EQ(r.Ser1Lev, 9 + was);
            EXPECT_EQ(r.MrkFlags, was == 1 ? "S     " : "      ");
            QStringList expected = c.markers[was - 1];
            while (expected.size() < labLines)
                expected << "";
            EXPECT_EQ(markerLines(idx, i), expected);
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(shown.back(), qint64(c.order.size()));
    }
}

TEST_F(SortSetTest, RankedTextsOrderAsTheCollatorOrdersWholeKeys)
{
    // Blanks, both cases, digits and punctuation produce ties, case pairs and left-out characters;
    // the fixed seed gives the same texts on every run.
    const char alphabet[] = " aAbB09.,-'_!~zZ";
    QRandomGenerator rng(22);
    auto randomText = [&](int most) {
        QString t;
        const int len = rng.bounded(most + 1);
        for (int i = 0; i < len; ++i)
            t += QChar(alphabet[rng.bounded(int(sizeof alphabet - 1))]);
        return t;
    };
    QStringList texts;
    for (int k = 0; k < 600; ++k)
        texts << randomText(4);
    // Texts that agree in their first characters and part around the eighth.
    for (int k = 0; k < 300; ++k)
        texts << QString("Ab c.9z").left(rng.bounded(8)) + randomText(1) + randomText(4);
    // Every printable character once, to catch one whose rank is off.
    for (char c = 0x20; c < 0x7f; ++c)
        texts << QString("m%1").arg(QChar(c));
    // So many left out that a number moves into the place of another key's text.
    texts << "A" + QString(89, '-') << "A" + QString(31, ' ') + "1" << "A" + QString(33, ' ') + "1"
          << "A" + QString(60, '\'') + "b" << "A" + QString(60, '-') << "A" + QString(59, '-');
    SortOrder order(1);
    QCollator coll(QLocale(QLocale::English, QLocale::UnitedStates));
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<qint32> expected(texts.size());
    for (int k = 0; k < texts.size(); ++k)
        expected[k] = k + 1;
    // The expected order compares full keys built from each text and its number; the ranking must
    // match it in both locales.
    std::sort(expected.begin(), expected.end(), [&](qint32 a, qint32 b) {
        return coll.compare(order.key(texts[a - 1], a), order.key(texts[b - 1], b)) < 0;
    });
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        SortOrder ranking(1, locale);
        for (int k = 0; k < texts.size(); ++k)
            ranking.add(texts[k], k + 1);
        EXPECT_EQ(ranking.take(), expected);
    }
}

// Each line is stored as a 122-character record, and the text sortTextPart extracts from the raw
// bytes is decoded from CP-1252; its key must equal the key of the trimmed lines joined.
TEST(SortTextPart, StoredLinesGiveTheTextPartOfTheirText)
{
    struct Case {
        const char *name;
        QStringList lines;
    };
    // In the hyphen case the x's and y's fill 89 characters, so the hyphen, apostrophe and z are
    // characters 90 to 92.
    const Case cases[] = {
        {"blanks, tabs and no-break spaces trimmed", {"  A b ", "\t\u00a0C\u00a0", ""}},
        {"empty lines", {"", "", ""}},
        {"hyphens and apostrophes go after the cut at 90", {QString(60, 'x'), QString(29, 'y') + "-'z", "w"}},
        {"text past 90 counts for nothing", {QString(122, 'q'), "r", "s"}},
        {"other characters kept", {"\u00e9t\u00e9", "\u20ac-5", " \u2026 "}},
    };
    SortOrder order(3, QLocale(QLocale::English, QLocale::UnitedStates));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray records;
        QString text;
        for (const QString &line : c.lines) {
            records += common::MarkerLineRecord{line.leftJustified(122)}.encode();
            text += line.trimmed();
        }
        char part[kSortTextLength];
        const int n = sortTextPart(records, 3, part);
        EXPECT_EQ(order.key(common::decodeCp1252(QByteArray(part, n)), 7), order.key(text, 7));
    }
}

TEST_F(SortSetTest, EmptySetAndMissingPointCode)
{
    // A header with no markers sorts successfully, comes out byte for byte the same and leaves an
    // empty marker file.
    writeFixtureSet(idx, fixtureHeader(2), {});
    const QByteArray empty = fileBytes(idx);
    ASSERT_TRUE(SortMarkerSet(st, idx));
    EXPECT_EQ(fileBytes(idx), empty);
    EXPECT_EQ(QFile(sets::markerPathFor(idx)).size(), 0);

    common::SetHeader h = fixtureHeader(1);
    // A point code with no style shows one "Style not found" box and fails, leaving both files
    // unchanged and no extra files.
    h.SetPoint = 999;
    writeFixtureSet(idx, h, {{{"b"}}, {{"a"}}});
    const QByteArray idxBefore = fileBytes(idx), mrkBefore = fileBytes(sets::markerPathFor(idx));
    ui.answer();
    EXPECT_FALSE(SortMarkerSet(st, idx));
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Style not found");
    EXPECT_EQ(fileBytes(idx), idxBefore);
    EXPECT_EQ(fileBytes(sets::markerPathFor(idx)), mrkBefore);
    EXPECT_EQ(dataFiles(), QStringList({"PANEL.i02", "PANEL.m02"}));
}

TEST_F(SortSetTest, TheChooserIsDisabledWhileItsSetIsSortedAndCounts)
{
    writeFixtureSet(idx, fixtureHeader(1), {{{"b"}}, {{"a"}}});
    QWidget chooser;
    // SortSet receives only the window; the set's path is in the chooser's lblCurSet label, and
    // afterwards lblView holds the marker count.
    auto *lblCurSet = new QLabel(idx, &chooser);
    lblCurSet->setObjectName("lblCurSet");
    auto *lblView = new QLabel(&chooser);
    lblView->setObjectName("lblView");
    EnabledChanges changes(chooser);
    ASSERT_TRUE(SortSet(st, chooser));
    // The window is disabled for the sort and enabled once afterwards.
    EXPECT_EQ(changes.seen, QList<bool>({false, true}));
    EXPECT_EQ(lblView->text(), "2");
    EXPECT_EQ(markerLines(idx, 1), QStringList({"a"}));
}

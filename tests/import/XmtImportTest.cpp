/*
 * Checks the reading of a line-coded set file, where the first character of a line names its kind:
 * 8 opens a set with its header, 7 opens a row with its copy count, 6 holds text, and 5 stops the
 * reading. XmtPreScan walks the whole file once through a LineReader to judge it and count its
 * sets. XmtFile then finds a set, and DsplXmt turns that set's header line and the scan into facts
 * such as across, lines per marker and double-sidedness. XmtImport spreads the row texts over a
 * MemoryWriter sized from those facts.
 */
#include "import/LineReader.h"
#include "import/SetWriter.h"
#include "import/XmtImport.h"

#include <gtest/gtest.h>

using namespace import;

namespace {

// A header line: name padded to 20, cpi in columns 23-24, flag in column 25.
QString header(const QString &name, const char *flag = " ")
{
    return "8" + name.leftJustified(20) + " 10" + flag;
}

QByteArray file(const QStringList &lines)
{
    // Every line ends in CR LF, the last one too, and the text is turned into Latin-1 bytes.
    return lines.join("\r\n").toLatin1() + "\r\n";
}

XmtScan scan(const QByteArray &bytes)
{
    LineReader r(bytes);
    return XmtPreScan(r);
}

QStringList render(const MemoryWriter &w)
{
    // One string per marker: records a1 and a2 with 12 copies give "a1|a2*12", and a blank record
    // leaves nothing between its bars.
    QStringList out;
    for (const auto &m : w.markers)
        out.append(m.records.join('|') + '*' + QString::number(m.copies));
    return out;
}

// Reads the first set with its own facts; lines doubled for a double-sided set.
QStringList firstSet(const QByteArray &bytes, XmtSetFacts *factsOut = nullptr)
{
    const XmtScan s = scan(bytes);
    XmtFile f(bytes);
    EXPECT_TRUE(f.findFirstSet());
    const XmtSetFacts facts = DsplXmt(f.ImpLine(), s, 1);
    if (factsOut)
        *factsOut = facts;
    // A double-sided set gets twice the lines in each marker, front lines then back lines.
    MemoryWriter out(facts.dbl ? facts.lines * 2 : facts.lines);
    EXPECT_TRUE(f.XmtImport(facts.across, out, {}));
    return render(out);
}

} // namespace

TEST(XmtImport, SideBySideAndLinesPerMarker)
{
    struct Case {
        const char *name;
        int rowLines, across, lines;
    } cases[] = {{"LAB NR12", 6, 3, 2}, {"LAB NR12", 3, 3, 1}, {"X-S1", 4, 2, 2}, {"NR1-S", 4, 2, 2},
                 {"NO13", 4, 4, 1},     {"NR1", 2, 1, 2},      {"plain", 5, 1, 5}, {"NR1x", 3, 1, 3}};
    // Lines per marker is the largest number of 6 lines in a row divided by across: 6 lines across
    // 3 give 2, and 4 lines across 4 give 1.
    for (const auto &c : cases) {
        QStringList lines{header(c.name), "7   1"};
        for (int i = 0; i < c.rowLines; ++i)
            lines.append("6t" + QString::number(i));
        XmtSetFacts f;
        firstSet(file(lines), &f);
        EXPECT_EQ(f.across, c.across) << c.name;
        EXPECT_EQ(f.lines, c.lines) << c.name;
    }
    EXPECT_EQ(xmtAcross("AB-S2"), 3);
    EXPECT_EQ(xmtAcross("NR11"), 2);
}

TEST(XmtImport, RowsFillLineByLineAndCarryTheirCopies)
{
    // Six text lines across 3 fill the three markers one line at a time, so a1, b1 and c1 are
    // first lines and a2, b2 and c2 are second lines. The row of 0 copies has one line per marker,
    // which leaves each second record blank. The longest value of 15 is the length of "head is
    // skipped" without its code.
    const QByteArray bytes = file({header("NR12"), "6head is skipped", "7  12", "6a1", "6b1", "6c1", "6a2", "6b2", "6c2",
                                   "70000", "6d1", "9e1", "0f1", "5", "6never"});
    XmtSetFacts f;
    EXPECT_EQ(firstSet(bytes, &f), QStringList({"a1|a2*12", "b1|b2*12", "c1|c2*12", "d1|*0", "e1|*0", "f1|*0"}))
        << "9 and 0 lines inside a row are text";
    EXPECT_EQ(f.lines, 2);
    EXPECT_EQ(f.longest, 15) << "the head's 6 line counts in the measure";
}

TEST(XmtImport, DoubleSidedMarkersKeepBlankBackLines)
{
    XmtSetFacts f;
    // With one across and 2 lines, each marker holds 4 records and the back two stay blank; the
    // second row also leaves its second front line blank.
    const QStringList markers = firstSet(file({header("DS", "D"), "7   1", "6front 1", "6front 2", "7   2", "6x"}), &f);
    EXPECT_TRUE(f.dbl);
    EXPECT_EQ(f.lines, 2);
    EXPECT_EQ(markers, QStringList({"front 1|front 2||*1", "x|||*2"})) << "4 records a marker";
}

TEST(XmtImport, ExtraLinesOfARowAreDropped)
{
    // The most "6" lines of a row is 2, so 1 line a marker; the other row holds 9 and 0 lines too.
    const QByteArray bytes = file({header("NR11"), "7   1", "6a", "6b", "7   1", "6c", "9d", "0e", "6f"});
    // Across is 2 and lines is 1, so a row takes 2 text lines: c and d fit, and e and f are
    // dropped.
    EXPECT_EQ(firstSet(bytes), QStringList({"a*1", "b*1", "c*1", "d*1"}));
}

TEST(XmtImport, LineCodesAreCheckedFromLine2)
{
    struct Case {
        QByteArray bytes;
        XmtScan::Result result;
        QChar code;
        qint64 line;
    } cases[] = {
        {"8A\r\n7 1\r\n6x\r\n\r\n6y\r\n", XmtScan::Result::Refused, ' ', 4},
        {"\r\n8A\r\n7 1\r\n6x\r\n9\r\n0\r\n", XmtScan::Result::Sets, {}, 0},
        {"X\r\n8A\r\n6x\r\n4y\r\n", XmtScan::Result::Refused, '4', 4},
        {"8A\r\n6x\r\n5\r\nQQ\r\n", XmtScan::Result::Sets, {}, 0},
        {"5\r\n8A\r\n", XmtScan::Result::Empty, {}, 0},
        {"6a\r\n7 1\r\n", XmtScan::Result::Empty, {}, 0},
        {"", XmtScan::Result::Empty, {}, 0},
    };
    for (const auto &c : cases) {
        const XmtScan s = scan(c.bytes);
        EXPECT_EQ(s.result, c.result) << c.bytes.toStdString();
        EXPECT_EQ(s.badCode, c.code) << c.bytes.toStdString();
        EXPECT_EQ(s.badLine, c.line) << c.bytes.toStdString();
    }
    // Header a and 8b make two sets; the 5 line comes before 8c, so 8c is not counted.
    EXPECT_EQ(scan(file({header("a"), "6x", "8b", "7", "6y", "6z", "5", "8c"})).setCount(), 2);
}

TEST(XmtImport, SetsFollowOneAnother)
{
    const QByteArray bytes = file({header("A"), "7 1", "6a", header("B"), header("C"), "7 3", "6c1", "6c2", "5"});
    const XmtScan s = scan(bytes);
    ASSERT_EQ(s.setCount(), 3);
    XmtFile f(bytes);
    ASSERT_TRUE(f.findFirstSet());
    QStringList got;
    for (int setNo = 1;; ++setNo) {
        const XmtSetFacts facts = DsplXmt(f.ImpLine(), s, setNo);
        // The max keeps the writer at one line or more for a set without rows.
        MemoryWriter out(std::max(facts.lines, 1));
        ASSERT_TRUE(f.XmtImport(facts.across, out, {}));
        got.append(facts.name.trimmed() + ":" + render(out).join(','));
        if (!f.atNextSet())
            break;
    }
    EXPECT_EQ(got, QStringList({"A:a*1", "B:", "C:c1|c2*3"})) << "a set without rows has no markers";
    EXPECT_FALSE(f.ended()) << "the end line stopped the reading";
}

TEST(XmtImport, ProductMemoryComparesTwentyCharacters)
{
    // Names are matched as full 20-character texts, and remembering a name again does not replace
    // its first product.
    XmtProducts memory;
    memory.remember(QString("A").leftJustified(20), 68);
    memory.remember(QString("A").leftJustified(20), 70);
    EXPECT_EQ(memory.find(QString("A").leftJustified(20)), std::optional<qint16>(68)) << "the first product stays";
    EXPECT_FALSE(memory.find("A")) << "a short name never matches";
    memory.clear();
    EXPECT_FALSE(memory.find(QString("A").leftJustified(20)));
}

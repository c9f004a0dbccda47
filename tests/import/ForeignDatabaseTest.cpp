/*
 * Tests the importers for two foreign label file formats. For the indexed format, VornFiles writes
 * a directory, text records and sets to disk, and VornDatabase opens the index with the companion
 * file vornCompanionPath finds. DsplVorn selects a set and fills its facts, and VornImport then
 * writes that set's markers into a MemoryWriter; here each import follows a DsplVorn that
 * succeeded. For the .dta format, dta builds the two leading blocks and readDta runs Other2File
 * over the bytes, giving either the markers or a refusal. render turns a writer's markers into
 * comparable strings.
 */
#include "import/ForeignDatabases.h"
#include "import/SetWriter.h"
#include "import/VornFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace import;
using namespace testing_support;

namespace {

// Each marker becomes its records joined by '|', then '*' and its copy count, so lines AB and 1
// with 7 copies give "AB|1*7".
QStringList render(const MemoryWriter &w)
{
    QStringList out;
    for (const auto &m : w.markers)
        out.append(m.records.join('|') + '*' + QString::number(m.copies));
    return out;
}

// The markers of every set offered, set by set, each set's lines from its directory entry.
QStringList importAll(const VornFiles &files, int lines = 0)
{
    QTemporaryDir dir;
    const QString ind = files.write(dir.path());
    VornDatabase db(ind, vornCompanionPath(ind));
    QStringList sets;
    // As the run goes: the set shown at load, then one display for each further set counted.
    for (int setNo = 1; setNo == 1 || setNo <= db.SetCount(); ++setNo) {
        VornSetFacts facts;
        if (!db.DsplVorn(setNo, facts))
            continue;
        // Unless the caller gives a line count, the writer takes the set's file lines, doubled
        // when dbl is set: 2 lines with dbl give 4.
        MemoryWriter out(lines ? lines : facts.fileLines * (facts.dbl ? 2 : 1));
        EXPECT_TRUE(db.VornImport(out, {}));
        sets.append(render(out).join(','));
    }
    return sets;
}

} // namespace

TEST(ForeignDatabase, DirectoryAndOffers)
{
    VornFiles f;
    f.dir(1, "first", 10, 1, "YX", 1);
    f.dir(4, "kind 4 is not in use", 10, 1, " X", 3);
    f.dir(2, "   ", 10, 1, " X", 4);
    f.dir(3, "fifth", 12, 2, "nX", 5);
    f.dir(0, "blank flag", 10, 1, "Y", 6);
    const qint16 a = f.text(1, "A");
    f.set(1, {a});
    f.set(6, {a});
    f.set(0, {a});
    f.set(21, {a});
    f.set(5, {a});
    QTemporaryDir dir;
    const QString ind = f.write(dir.path());
    VornDatabase db(ind, vornCompanionPath(ind));
    EXPECT_EQ(db.SetCount(), 5) << "record 6 is the last in use";
    EXPECT_EQ(db.directoryEntry(1), "1 " + QString("first").leftJustified(30) + "101 YX      ");
    // Sets 3 and 4 sit on directory numbers 0 and 21, and they give no entry, matching the
    // DsplVorn refusals below.
    EXPECT_TRUE(db.directoryEntry(3).isEmpty());
    EXPECT_TRUE(db.directoryEntry(4).isEmpty());
    VornSetFacts facts;
    // One writer takes both imports, so the count at the end is one marker from set 1 plus one
    // from set 5.
    MemoryWriter out(2);
    ASSERT_TRUE(db.DsplVorn(1, facts));
    EXPECT_TRUE(facts.dbl) << "flags YX";
    EXPECT_EQ(facts.description, QString("first").leftJustified(30));
    ASSERT_TRUE(db.VornImport(out, {}));
    EXPECT_FALSE(db.DsplVorn(2, facts)) << "a blank second flag";
    EXPECT_FALSE(db.DsplVorn(3, facts)) << "directory number 0";
    EXPECT_FALSE(db.DsplVorn(4, facts)) << "directory number 21";
    ASSERT_TRUE(db.DsplVorn(5, facts));
    EXPECT_FALSE(facts.dbl);
    EXPECT_EQ(facts.fileLines, 2);
    EXPECT_EQ(facts.cpi, "12");
    ASSERT_TRUE(db.VornImport(out, {}));
    EXPECT_FALSE(db.DsplVorn(6, facts)) << "past the last set";
    EXPECT_EQ(out.markers.size(), 2);

    VornFiles last5;
    last5.dir(1, "x", 10, 1, " X", 2);
    last5.dir(1, "y", 10, 1, " X", 5);
    QTemporaryDir d2;
    const QString ind2 = last5.write(d2.path());
    // With the last directory entry on record 5 the count is 4, one less than the record, just as
    // record 6 gave 5 above.
    EXPECT_EQ(VornDatabase(ind2, vornCompanionPath(ind2)).SetCount(), 4);
}

TEST(ForeignDatabase, SegmentsGiveTheMarkersSideBySide)
{
    // Across the cases, two separators in a row count as one, a trailing separator leaves an empty
    // last segment (EF's place pairs "" with 3), and a line with fewer segments repeats its last
    // one, so C pairs with y.
    struct Case {
        QString first, second;
        QStringList markers;
    } cases[] = {
        {"AB" + S + "CD" + S + "EF", "1" + S + "2" + S + "3", {"AB|1*7", "CD|2*7", "EF|3*7"}},
        {"AB" + S + S + "CD", "1" + S + "2", {"AB|1*7", "CD|2*7"}},
        {"AB" + S + "CD" + S, "1" + S + "2" + S + "3", {"AB|1*7", "CD|2*7", "|3*7"}},
        {"A" + S + "B" + S + "C", "x" + S + "y", {"A|x*7", "B|y*7", "C|y*7"}},
    };
    for (const auto &c : cases) {
        VornFiles f;
        f.dir(1, "d", 10, 2, " X", 1);
        // The copy count comes from the first line's record: its 7 shows in every marker, and the
        // second line's 9 never does.
        const qint16 t = f.text(1, c.first, 7);
        f.text(2, c.second, 9);
        f.set(1, {t});
        EXPECT_EQ(importAll(f), QStringList({c.markers.join(',')})) << c.first.toStdString();
    }
    // A separator followed by blanks alone counts as one segment, and vornSegment trims the blanks
    // around the segment it returns.
    EXPECT_EQ(vornAcross(S + "   "), 1);
    EXPECT_EQ(vornSegment("  AB " + S + " CD", 2), "CD");
}

TEST(ForeignDatabase, LineNumbersEndAMarkerAndCopiesStayAsStored)
{
    VornFiles f;
    f.dir(1, "d", 10, 2, " X", 1);
    const qint16 a = f.text(1, "a1" + S + "b1" + S + "c1", 0);
    f.text(2, "a2" + S + "b2" + S + "c2");
    f.text(1, "next");
    const qint16 b = f.text(1, "x", -3);
    f.text(0, "lower");
    f.set(1, {a, b});
    EXPECT_EQ(importAll(f), QStringList({"a1|a2*0,b1|b2*0,c1|c2*0,x|*-3,x|*-3,x|*-3"}));
}

TEST(ForeignDatabase, ThreeSetsOneAfterAnother)
{
    VornFiles f;
    // Directory records 2 to 4: a set count of 3.
    for (int d = 2; d <= 4; ++d)
        f.dir(1, "set " + QString::number(d), 10, 1, " X", d);
    const qint16 a = f.text(1, "one"), b = f.text(1, "two"), c = f.text(1, "three");
    f.set(2, {a});
    f.set(3, {b, c});
    f.set(4, {c});
    // Each set imports only the texts listed for it, so c shows once in set 3 and once in set 4.
    EXPECT_EQ(importAll(f), QStringList({"one*1", "two*1,three*1", "three*1"}));
}

TEST(ForeignDatabase, MalformedFilesAreRefusedWhole)
{
    // The base is a valid one-set file; a fresh copy is built for each case, so no case sees
    // another's records.
    const auto base = [] {
        VornFiles f;
        f.dir(1, "d", 10, 1, " X", 1);
        f.text(1, "a");
        return f;
    };
    struct Case {
        const char *what;
        std::function<void(VornFiles &)> build;
    } cases[] = {
        {"a row chain that loops back", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(4, 0, 1); f.rec(0, 21, 2); f.rec(0, 21, 1); }},
        {"a row chain that loops on itself", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(3, 0, 1); f.rec(0, 21, 1); }},
        {"a next-row index past the end", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(3, 0, 1); f.rec(0, 21, 40); }},
        {"a first row past the end", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(3, 0, 9); }},
        {"a negative row index", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(3, 0, 1); f.rec(0, 21, -2); }},
        {"a negative header value", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(3, -1, 1); f.rec(0, 21, 0); }},
        {"a later row with companion record 0", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(4, 0, 1); f.rec(0, 21, 2); f.rec(0, 0, 0); }},
        {"a companion record past the end", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(3, 0, 1); f.rec(0, 99, 0); }},
        {"a negative companion record", [](VornFiles &f) { f.rec(30000, 1, 0); f.rec(4, 0, 1); f.rec(0, 21, 2); f.rec(0, -5, 0); }},
        {"a set mark as the last record", [](VornFiles &f) { f.rec(30000, 1, 0); }},
    };
    // Every case must make DsplVorn throw IllegalImportFile for the whole set.
    for (const auto &c : cases) {
        VornFiles f = base();
        c.build(f);
        QTemporaryDir dir;
        const QString ind = f.write(dir.path());
        VornDatabase db(ind, vornCompanionPath(ind));
        VornSetFacts facts;
        EXPECT_THROW(db.DsplVorn(1, facts), IllegalImportFile) << c.what;
    }
}

TEST(ForeignDatabase, CompanionIsFoundWhateverItsCase)
{
    QTemporaryDir dir;
    // The companion lookup matches a.SET against A.IND despite the differing case, and the lookup
    // creates no file, since the directory still holds only two.
    QFile(dir.filePath("A.IND")).open(QIODevice::WriteOnly);
    EXPECT_EQ(vornCompanionPath(dir.filePath("A.IND")), QString()) << "none there";
    QFile(dir.filePath("a.SET")).open(QIODevice::WriteOnly);
    EXPECT_EQ(vornCompanionPath(dir.filePath("A.IND")), dir.filePath("a.SET"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

namespace {

// 77 filler bytes, then a 77-byte header (15 + 1 + 5 + 5 + 10 + 31 + 4 + 5 + 1): the name, the
// line count and maximum length right-aligned in 5 columns each, lpi and cpi, then the body.
QByteArray dta(const QString &lines, const QString &maxLen, const QByteArray &body)
{
    const QString header = QString("NAME").leftJustified(15) + ' ' + lines.rightJustified(5) + maxLen.rightJustified(5) +
                           QString(10, '0') + QString(31, ' ') + QString(" 6.0") + QString("10.00") + ' ';
    return QByteArray(77, 'x') + header.toLatin1() + body;
}

struct DtaResult {
    bool refused = false;
    QStringList markers;
};

// The constructor sits inside the try along with the import, so a header refused on opening also
// counts as refused.
DtaResult readDta(const QByteArray &bytes, int lines = 2)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("f.dta"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    DtaResult r;
    try {
        Other2File f(file.fileName());
        MemoryWriter out(lines);
        EXPECT_TRUE(f.Other2Import(out, {}));
        r.markers = render(out);
    } catch (const IllegalImportFile &) {
        r.refused = true;
    }
    return r;
}

} // namespace

TEST(ForeignDatabase, DtaRecordsAndHeader)
{
    // Two lines of at most 10: 11 bytes a line record and a separator, 23 a marker.
    const QByteArray m1 = QByteArray("ab\0cd     Z", 11) + "  second  Z" + "|";
    const QByteArray m2 = QByteArray("third     Z") + QByteArray("fourth    Z") + "|";
    ASSERT_EQ(m1.size(), 23);
    QTemporaryDir dir;
    QFile file(dir.filePath("f.dta"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(dta("2", "10", m1 + m2));
    file.close();
    Other2File f(file.fileName());
    EXPECT_EQ(f.lines, 2);
    EXPECT_EQ(f.maxLength, 10);
    EXPECT_EQ(f.name, QString("NAME").leftJustified(15));
    EXPECT_EQ(f.lpi, " 6.0");
    EXPECT_EQ(f.cpi, "10.00");

    EXPECT_EQ(readDta(dta("2", "10", m1 + m2)).markers, QStringList({"abcd|second*1", "third|fourth*1"}))
        << "NUL dropped, the 11th character never text";
    EXPECT_EQ(readDta(dta("2", "10", m1 + m2.left(22))).markers, QStringList({"abcd|second*1", "third|fourth*1"}))
        << "the last separator may be missing";
    EXPECT_EQ(readDta(dta("2", "10", m1 + m2.left(11))).markers, QStringList({"abcd|second*1", "third|*1"}))
        << "a file ending after a line record keeps the marker with a blank line";
    EXPECT_EQ(readDta(dta("2", "10", m1 + m2.left(15))).markers, QStringList({"abcd|second*1"}))
        << "a file ending inside a line record leaves that marker out whole";
}

TEST(ForeignDatabase, DtaNumbersOutsideTheFileAreRefused)
{
    // The 46-byte body holds two whole markers for two lines of 10, 23 bytes each, so where a
    // header is present its numbers decide the refusal.
    const QByteArray body(46, 'y');
    struct Case {
        const char *what;
        QByteArray bytes;
        bool refused;
    } cases[] = {
        {"length -5", dta("2", "-5", body), true},  {"length 0", dta("2", "0", body), true},
        {"length 99999", dta("2", "99999", body), true}, {"a file of 100 bytes", QByteArray(100, '1'), true},
        {"lines -1", dta("-1", "10", body), true},  {"only the two blocks", dta("2", "10", {}), false},
        {"length the file's size", dta("1", "200", {}), true}, {"length 1", dta("1", "1", "ab|"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(readDta(c.bytes).refused, c.refused) << c.what;
    // With length 1, each line record is one text byte plus one byte that is never text, then the
    // separator, so "ab|cd|" gives a and c.
    EXPECT_EQ(readDta(dta("1", "1", "ab|cd|"), 1).markers, QStringList({"a*1", "c*1"}));
}

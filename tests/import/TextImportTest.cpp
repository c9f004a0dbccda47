/*
 * Checks the text import end to end: a LineReader turns bytes or a file into decoded lines,
 * readText lays those lines out as markers on a MemoryWriter by a TextLayout and a LineFit, and
 * measureText and ReadImpFil make their own passes over the same lines for the widest stored line
 * and the field counts. Helpers build layouts, write the same rows with each kind of line end, and
 * render markers as "line|line|...*copies" strings, so whole results compare as string lists.
 * Where one reader serves several passes, it is rewound between them. Later tests cover encodings,
 * byte-order marks inside the text, line caps on large sparse files, files that are not regular,
 * control characters and the checks in ImportRules.
 */
#include "import/ImportRules.h"
#include "import/LineReader.h"
#include "import/SetWriter.h"
#include "import/TextLayouts.h"

#include "common/Errors.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace import;

namespace {

// Every character 100 twips wide.
int charWidth(const QString &t) { return static_cast<int>(t.size()) * 100; }

// A LineFit that measures with charWidth, so the default 1000000 twips holds 10000 characters,
// more than any test line; 500 keeps 5 characters and forces cutting.
LineFit wideLabel(int width = 1000000)
{
    LineFit fit;
    fit.width = charWidth;
    fit.labelWidth = width;
    return fit;
}

// The last line gets the end only when lastEnded is set, so every file is tried with and without a
// final line end. For example, {"a","b"} with "\r\n" and false gives "a\r\nb".
QByteArray withEnds(const QStringList &lines, const char *end, bool lastEnded)
{
    QByteArray out;
    for (int i = 0; i < lines.size(); ++i) {
        out += lines[i].toUtf8();
        if (i + 1 < lines.size() || lastEnded)
            out += end;
    }
    return out;
}

// Markers as "line|line|...*copies", blank records included.
QStringList render(const MemoryWriter &w)
{
    // Each marker becomes its records joined by '|', then '*' and its copies, so a blank-filled
    // record shows as an empty piece: "e" and a blank record with 1 copy render as "e|*1".
    QStringList out;
    for (const auto &m : w.markers)
        out.append(m.records.join(QLatin1Char('|')) + QLatin1Char('*') + QString::number(m.copies));
    return out;
}

// Only type and lines are set; every other field keeps TextLayout's defaults.
TextLayout layout(int type, int lines)
{
    TextLayout l;
    l.type = type;
    l.lines = lines;
    return l;
}

// linesMode picks Lines mode over Marker mode, and copies makes the last field of a row its copies
// count; scores and markerFields go into the layout unchanged.
TextLayout delimited(int lines, bool linesMode, bool copies, int scores = 0, int markerFields = 0)
{
    TextLayout l = layout(kDelimited, lines);
    l.linesMode = linesMode;
    l.copiesField = copies;
    l.scores = scores;
    l.markerFields = markerFields;
    return l;
}

} // namespace

// Each case runs with CR LF, CR and LF ends, with and without a final end, six runs in all, and
// every run must give the same markers.
TEST(TextLayouts, EveryLayoutGivesTheSameMarkersWhateverTheLineEnds)
{
    // 78 characters fill exactly the text columns of kColumns78, so anything after them falls in
    // the copies columns 79-82.
    const QString c78(78, QLatin1Char('c'));
    struct Case {
        const char *what;
        TextLayout layout;
        QStringList lines;
        QStringList want;
        // Only the kOtherComma cases set a narrower label, so their fields are spread over it or
        // cut.
        int labelWidth = 1000000;
    } cases[] = {
        {"straight: 5 lines at 2 a marker, the last marker blank-filled", layout(kStraight, 2), {"a", " b ", "c", "d", "e"},
         {"a|b*1", "c|d*1", "e|*1"}},
        {"straight keeps long lines whole", layout(kStraight, 1), {c78 + "12"}, {c78 + "12*1"}},
        {"78 columns: 78 chars, copies in 79-82, a blank copies field", layout(kColumns78, 1),
         {c78, c78 + "12", c78 + " "}, {c78 + "*1", c78 + "*12", c78 + "*0"}},
        {"78 columns: the last line read gives the copies", layout(kColumns78, 2), {c78 + "5", "short"},
         {c78 + "|short*1"}},
        {"quotes do not protect a delimiter", delimited(2, true, false), {"\"Smith, J\""}, {"\"Smith|J\"*1"}},
        {"a quoted field loses its quotes and blanks; a lone quote stays", delimited(2, true, false),
         {"\" AB \",\""}, {"AB|\"*1"}},
        {"Lines mode with copies: the last field is the copies, one record more", delimited(3, true, true),
         {"A,B,4"}, {"A|B||*4"}},
        {"Lines mode with copies: a row too long gets 1 copy, its 5th field dropped", delimited(3, true, true),
         {"A,B,C,D,E"}, {"A|B|C|D*1"}},
        {"scores: fields go across the markers of a row", delimited(2, true, false, 1), {"a1,b1,a2,b2", "c1,d1,c2,d2"},
         {"a1|a2*1", "b1|b2*1", "c1|c2*1", "d1|d2*1"}},
        {"Marker mode: every field a marker, short rows blank-filled", delimited(1, false, false, 0, 3), {"A,B,C", "D"},
         {"A*1", "B*1", "C*1", "D*1", "*1", "*1"}},
        {"Marker mode with copies", delimited(1, false, true, 0, 3), {"A,B,2", "C,3"}, {"A*2", "B*2", "C*3", "*3"}},
        {"blank row, Lines mode", delimited(2, true, false), {""}, {"|*1"}},
        {"blank row, scores", delimited(1, true, false, 1), {""}, {"*1", "*1"}},
        {"blank row, Marker mode", delimited(1, false, false, 0, 3), {""}, {"*1", "*1", "*1"}},
        {"blank row, other comma", layout(kOtherComma, 1), {""}, {"*1"}},
        {"other comma: two fields spread over the label", layout(kOtherComma, 1), {"AB,CD"}, {"AB      CD*1"}, 1000},
        {"other comma: fields too wide together", layout(kOtherComma, 1), {"ABCDEF,GHIJKL"}, {"ABCDEFGHIJ*1"}, 1000},
        {"other comma: lines from 3 on carry field 5; fields after 5 dropped", layout(kOtherComma, 4),
         {"a,b,c,d,e,f,g"}, {"a b|c d|e|e*1"}, 300},
    };
    for (const auto &c : cases) {
        for (const char *end : {"\r\n", "\r", "\n"}) {
            for (bool lastEnded : {false, true}) {
                // withEnds of one empty line without a final end is zero bytes, so the blank-row
                // cases are only checked in the form that has the line end.
                if (!lastEnded && c.lines == QStringList{QString()})
                    continue; // an empty file has no row
                SCOPED_TRACE(QStringLiteral("%1, end %2%3")
                                 .arg(c.what, QByteArray(end).toHex(), lastEnded ? " (last line ended)" : "")
                                 .toStdString());
                LineReader reader(withEnds(c.lines, end, lastEnded));
                // The writer is sized by the layout's lines, the records each marker holds.
                MemoryWriter out(c.layout.lines);
                // The empty last argument means no progress callback; ProgressCanStopTheRead shows
                // a callback that returns false making readText return false.
                ASSERT_TRUE(readText(c.layout, reader, out, wideLabel(c.labelWidth), {}));
                EXPECT_EQ(render(out), c.want);
            }
        }
    }
}

// Two measuring passes on fresh readers come first, to show measuring leaves nothing behind that
// changes what readText then makes of the same bytes.
TEST(TextLayouts, MarkerModeReadsTheSameAfterMeasuringTwice)
{
    const QByteArray file = "A,B,2\r\nC,3";
    const TextLayout l = delimited(1, false, true, 0, 3);
    for (int i = 0; i < 2; ++i) {
        LineReader r(file);
        // In Marker mode with copies the last field is the copies count and is not measured, so
        // the widest stored field is one character, 100 twips.
        EXPECT_EQ(measureText(l, r, charWidth), 100);
    }
    LineReader reader(file);
    MemoryWriter out(1);
    readText(l, reader, out, wideLabel(), {});
    EXPECT_EQ(render(out), QStringList({"A*2", "B*2", "C*3", "*3"}));
}

// The number in first counts records taken: the first row fills 3 lines plus the copies record, so
// the second marker starts at 5, even though its own row was too long and fell back to 1 copy.
TEST(TextLayouts, RecordsAreNumberedByWhatEachMarkerTakes)
{
    LineReader reader(QByteArray("A,B,4\nC,D,E,F,G"));
    MemoryWriter out(3);
    readText(delimited(3, true, true), reader, out, wideLabel(), {});
    ASSERT_EQ(out.markers.size(), 2);
    EXPECT_EQ(out.markers[0].first, 1);
    EXPECT_EQ(out.markers[1].first, 5) << "every marker takes its lines and the copies record";
}

TEST(TextLayouts, MeasuringFindsTheWidestStoredLine)
{
    struct Case {
        TextLayout layout;
        QByteArray file;
        qint32 want;
    } cases[] = {
        {layout(kStraight, 1), "  abc  \r\nab", 300},
        {layout(kColumns78, 1), QByteArray(78, 'x') + "9999", 7800},
        {delimited(2, true, false), "a,\"bcdef\",ignored-by-2-lines-no", 500},
        {delimited(2, true, true), "a,bcdefgh", 100},
        {delimited(1, true, false, 1), "a,bb,ccc", 200},
        {delimited(1, false, true, 0, 2), "abc,12345", 300},
    };
    // Widths are 100 twips per stored character: in the first case the blanks around abc are
    // trimmed, giving 300, and in the kColumns78 case only the 78 text columns count, giving 7800,
    // with the copies digits adding nothing.
    for (const auto &c : cases) {
        LineReader r(c.file);
        EXPECT_EQ(measureText(c.layout, r, charWidth), c.want) << c.file.constData();
    }
}

TEST(TextLayouts, CuttingKeepsWhatFitsOnTheChosenSide)
{
    // A 500-twip label holds 5 characters: by default the blanks are trimmed and the right side is
    // cut, while cutLeft keeps the last five instead.
    LineFit fit = wideLabel(500);
    EXPECT_EQ(fit.fit("  ABCDEFGH "), "ABCDE");
    fit.cutLeft = true;
    EXPECT_EQ(fit.fit("ABCDEFGH"), "DEFGH");
    // 130 characters, more than the 122 a stored line holds even on a wide label; keepEnd chooses
    // whether the first or the last 122 survive.
    const QString longLine = QString(61, 'a') + QString(69, 'b');
    LineFit wide = wideLabel();
    EXPECT_EQ(wide.fit(longLine), longLine.left(122)) << "stored lines hold 122 characters";
    wide.keepEnd = true;
    EXPECT_EQ(wide.fit(longLine), longLine.right(122));

    LineReader reader(QByteArray("ABCDEFGH\r\nAB\r\nABCDEFGHIJKLMNOP"));
    MemoryWriter out(1);
    // readText puts every line through the same fit, so long lines come out as five characters and
    // "AB" stays whole.
    readText(layout(kStraight, 1), reader, out, wideLabel(500), {});
    EXPECT_EQ(render(out), QStringList({"ABCDE*1", "AB*1", "ABCDE*1"}));
}

TEST(TextLayouts, ProgressCanStopTheRead)
{
    LineReader reader(QByteArray("a\nb\nc\nd"));
    MemoryWriter out(1);
    // The callback gets a running count, and once it returns false readText stops and returns
    // false; with n < 3 two markers are expected to have been written.
    EXPECT_FALSE(readText(layout(kStraight, 1), reader, out, wideLabel(), [](qint64 n) { return n < 3; }));
    EXPECT_EQ(out.markers.size(), 2);
}

TEST(PreScan, CountsFieldsAndTheLongestField)
{
    // Quotes around a field are stripped before its length counts, so "quoted" counts 6, and the
    // trailing comma of the first row makes it the row with the most fields.
    const QStringList lines = {"ab,cd,", "\"quoted\",x", "\"x,y\"", "", "\""};
    for (const char *end : {"\r\n", "\r", "\n"}) {
        LineReader r(withEnds(lines, end, false));
        const PreScan scan = ReadImpFil(r, QLatin1Char(','));
        EXPECT_EQ(scan.fields, 3) << "a trailing comma makes a third, empty field";
        EXPECT_EQ(scan.longest, 6) << "quotes do not count";
    }
    // With no closing quote there is nothing to strip, so the lone quote counts as one character.
    LineReader lone(QByteArray("\""));
    EXPECT_EQ(ReadImpFil(lone, QLatin1Char(',')).longest, 1) << "a lone double quote keeps length 1";
    // The comma inside the quotes still splits the field, and each piece keeps its own quote,
    // giving two fields of length 2.
    LineReader split(QByteArray("\"x,y\""));
    const PreScan s = ReadImpFil(split, QLatin1Char(','));
    EXPECT_EQ(s.fields, 2);
    EXPECT_EQ(s.longest, 2) << "neither piece of a quoted text split at the comma loses its quote";
    // Only the delimiter given splits a row, so the comma in "c,d" stays inside the third field.
    LineReader semi(QByteArray("a;b;c,d"));
    EXPECT_EQ(ReadImpFil(semi, QLatin1Char(';')).fields, 3);
}

TEST(LineReader, DecodesUtf8WhenValidElseWindows1252)
{
    // Decoding is chosen line by line: the first line is valid UTF-8 after its mark, while the
    // second and third are not, so they fall back to Windows-1252, as the expected strings show.
    LineReader r(QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\ncaf\xE9\n\x80"));
    QString line;
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, QString::fromUtf8("café")) << "the byte-order mark is dropped";
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, QString::fromUtf8("café"));
    ASSERT_TRUE(r.next(line));
    EXPECT_EQ(line, QString::fromUtf8("€"));
    EXPECT_FALSE(r.next(line));
}

namespace {

// What every pass makes of a file: its markers by the layout, the pre-scan and the widest line.
struct Passes {
    QStringList markers;
    int fields = 0, longest = 0;
    qint32 widest = 0;
    // The defaulted equality compares all four members, so one EXPECT_EQ checks every pass at
    // once.
    bool operator==(const Passes &) const = default;
};

// Runs all three passes over one reader in turn: readText for markers, ReadImpFil with the
// layout's delimiter, then measureText.
Passes readPasses(const QByteArray &file, const TextLayout &l)
{
    Passes p;
    LineReader reader(file);
    MemoryWriter out(l.lines);
    // Wider than any row; type 8 spreads its fields over it.
    EXPECT_TRUE(readText(l, reader, out, wideLabel(10000), {}));
    p.markers = render(out);
    // Each pass reads to the end, so the reader is rewound before the next one or that pass would
    // find no lines.
    reader.rewind();
    const PreScan scan = ReadImpFil(reader, l.delim);
    p.fields = scan.fields;
    p.longest = scan.longest;
    reader.rewind();
    p.widest = measureText(l, reader, charWidth);
    return p;
}

// googletest finds this by argument-dependent lookup and uses it to print a Passes value when a
// comparison fails.
void PrintTo(const Passes &p, std::ostream *os)
{
    *os << p.markers.join(QLatin1Char('/')).toStdString() << " fields " << p.fields << " longest " << p.longest
        << " widest " << p.widest;
}

// The byte-order mark written first is the only thing that tells the reader which encoding
// follows.
QByteArray withMark(const QString &text, QStringConverter::Encoding encoding)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

// UTF-8 with its mark is the reference: the same text as UTF-16 LE and BE must give equal Passes
// for every layout, line end and final-end choice; a last check on the markers themselves shows
// the first row trimmed and the tab of the last row stored as a blank, so a misreading shared by
// every encoding would not pass.
TEST(LineReader, Utf16WithItsMarkGivesTheSameMarkersAsUtf8)
{
    // Characters Windows-1252 holds, one it does not, one outside the 16-bit range, a blank
    // row, a control character, and copies after column 78.
    const QStringList rows = {QString::fromUtf8(" Café ,Ω-7, 3 "), QString::fromUtf8("\"Straße\",€5;x,y"), "",
                              QString::fromUtf8("Kabel ü") + QString(71, 'x') + "12",
                              QString::fromUtf8("𝄞 clef;a\tb,2")};
    TextLayout semicolons = delimited(1, false, false, 0, 3);
    // Marker mode with ';' as delimiter, so the commas in these rows stay inside fields.
    semicolons.delim = QLatin1Char(';');
    const TextLayout layouts[] = {layout(kStraight, 2),           layout(kColumns78, 1),
                                  delimited(2, true, true),        delimited(1, true, false, 1),
                                  delimited(1, false, true, 0, 4), semicolons,
                                  layout(kOtherComma, 3)};
    for (const char *end : {"\r\n", "\n", "\r"}) {
        for (bool lastEnded : {false, true}) {
            // The rows joined with the chosen end, plus one more end when lastEnded is set.
            const QString text = rows.join(QLatin1String(end)) + (lastEnded ? QLatin1String(end) : QLatin1String());
            const QByteArray utf8 = withMark(text, QStringConverter::Utf8);
            for (const TextLayout &l : layouts) {
                const Passes want = readPasses(utf8, l);
                for (auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
                    SCOPED_TRACE(QStringLiteral("type %1, end %2%3, %4")
                                     .arg(l.type)
                                     .arg(QByteArray(end).toHex(), lastEnded ? " (last line ended)" : "",
                                          encoding == QStringConverter::Utf16LE ? "LE" : "BE")
                                     .toStdString());
                    EXPECT_EQ(readPasses(withMark(text, encoding), l), want);
                }
            }
        }
    }
    // The text itself, not only the same in each encoding.
    EXPECT_EQ(readPasses(withMark(rows.join("\r\n"), QStringConverter::Utf16LE), layout(kStraight, 1)).markers,
              QStringList({QString::fromUtf8("Café ,Ω-7, 3*1"), QString::fromUtf8("\"Straße\",€5;x,y*1"), "*1",
                           QString::fromUtf8("Kabel ü") + QString(71, 'x') + "12*1", QString::fromUtf8("𝄞 clef;a b,2*1")}));
}

namespace {

// Reads until next returns false, collecting every line in order.
QStringList allLines(LineReader &reader)
{
    QStringList lines;
    QString line;
    while (reader.next(line))
        lines.append(line);
    return lines;
}

// Unlike withMark, the mark is optional, so UTF-8 can be written with or without one.
QByteArray encoded(const QString &text, QStringConverter::Encoding encoding, bool mark)
{
    QStringEncoder encoder(encoding, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
    return encoder.encode(text);
}

} // namespace

// A program that writes text in pieces starts each with a byte-order mark: inside a line, at its
// start or end, alone on a line, between a CR and its LF, after the last line end, and across
// the chunks the reader reads, it is dropped as if the file were without it.
TEST(LineReader, MarksInsideTheTextAreDroppedWhereverTheyStand)
{
    const QChar mark(0xFEFF);
    const QStringList rows = {"W-045", "2026/03/08", "W-087-130.5", "", QString::fromUtf8("Café,Ω;𝄞")};
    // Each row here equals the same row of rows once every U+FEFF is removed; the fourth is a mark
    // alone on its line and must read as a blank line.
    const QStringList marked = {mark + QString("W-045"), QString("202") + mark + "6/03/08",
                                QString("W-087-13") + mark + "0.5" + mark + mark, QString(mark),
                                QString::fromUtf8("Caf") + mark + QString::fromUtf8("é,Ω") + mark + QString::fromUtf8(";𝄞")};
    TextLayout semicolons = delimited(1, false, false, 0, 3);
    semicolons.delim = QLatin1Char(';');
    const TextLayout layouts[] = {layout(kStraight, 2), delimited(2, true, false), semicolons, layout(kOtherComma, 1)};
    const struct {
        const char *name;
        QStringConverter::Encoding encoding;
        bool mark;
    } encodings[] = {{"UTF-8", QStringConverter::Utf8, false},
                     {"UTF-8 with its mark", QStringConverter::Utf8, true},
                     {"UTF-16 LE", QStringConverter::Utf16LE, true},
                     {"UTF-16 BE", QStringConverter::Utf16BE, true}};
    for (const char *end : {"\r\n", "\n", "\r"}) {
        for (bool lastEnded : {false, true}) {
            const QString plain = rows.join(QLatin1String(end)) + (lastEnded ? QLatin1String(end) : QLatin1String());
            // The first line end with a mark inside a CR LF, and marks after the last line.
            QString text = marked.join(QLatin1String(end)) + (lastEnded ? QLatin1String(end) : QLatin1String());
            // For CR LF the first line end becomes CR, two marks, LF, which must still read as one
            // line end, not a CR end followed by a line of marks.
            if (QByteArray(end) == "\r\n")
                text.replace(text.indexOf(QLatin1String(end)), 2, QString("\r") + mark + mark + "\n");
            // Marks after the last line end must not make another line.
            if (lastEnded)
                text += QString(2, mark);
            // The reference is the same text with no marks at all, as UTF-8.
            const QByteArray want = plain.toUtf8();
            for (const auto &e : encodings) {
                SCOPED_TRACE(QStringLiteral("%1, end %2%3")
                                 .arg(e.name, QByteArray(end).toHex(), lastEnded ? " (last line ended)" : "")
                                 .toStdString());
                const QByteArray file = encoded(text, e.encoding, e.mark);
                LineReader reader(file);
                // Besides the passes, the lines themselves must equal rows exactly.
                EXPECT_EQ(allLines(reader), rows);
                for (const TextLayout &l : layouts)
                    EXPECT_EQ(readPasses(file, l), readPasses(want, l)) << "type " << l.type;
            }
        }
    }

    // A mark across the first chunk's end, inside a line and between a CR and its LF.
    QTemporaryDir dir;
    const QString path = dir.filePath("pieces.txt");
    // The chunk size the reader is taken to read a file in; padding is sized so the mark or CR
    // lands at the end of the first chunk.
    const qsizetype chunk = 65536;
    for (const auto &e : encodings) {
        const int unit = e.encoding == QStringConverter::Utf8 ? 1 : 2;
        // Bytes the file's leading mark takes: 3 in UTF-8, 2 in UTF-16, none when there is no
        // mark.
        const qsizetype head = !e.mark ? 0 : unit == 1 ? 3 : 2; // the mark that starts the file
        // Bytes of the mark in the first chunk (a UTF-16 mark is never split), or a CR ending it.
        const QList<std::pair<int, bool>> places = unit == 1 ? QList<std::pair<int, bool>>{{1, false}, {2, false}, {0, true}}
                                                             : QList<std::pair<int, bool>>{{0, false}, {0, true}};
        for (const auto &[split, atLineEnd] : places) {
            SCOPED_TRACE(QStringLiteral("%1, %2 bytes before the chunk's end%3")
                             .arg(e.name)
                             .arg(split)
                             .arg(atLineEnd ? ", after a CR" : "")
                             .toStdString());
            // Pad characters so the first chunk ends as planned. UTF-8 without a mark and split 1:
            // (65536 - 1 - 0) / 1 = 65535 'p' bytes, so the mark's first byte is the chunk's last.
            // UTF-16 with a CR: (65536 - 2) / 2 - 1 = 32766 units, 65534 bytes with the mark, and
            // the CR fills the last two.
            const qsizetype before = atLineEnd ? (chunk - head) / unit - 1 : (chunk - split - head) / unit;
            const QString pad(before, QLatin1Char('p'));
            // Checks that arithmetic, so a wrong pad fails here instead of testing the wrong
            // place.
            ASSERT_EQ(encoded(pad, e.encoding, e.mark).size(), atLineEnd ? chunk - unit : chunk - split);
            // Either the mark sits inside a line, joining the pad to "q", or between a CR and its
            // LF, where it must not split the line end.
            const QString text = pad + (atLineEnd ? QString("\r") + mark + "\n" : QString(mark)) + "q\r\nlast";
            {
                // The block closes the QFile so the whole file is written before the reader opens
                // the path.
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(encoded(text, e.encoding, e.mark));
            }
            LineReader reader(path);
            EXPECT_EQ(allLines(reader), atLineEnd ? QStringList({pad, "q", "last"}) : QStringList({pad + "q", "last"}));
        }
    }
}

// Marks after a CR are passed without being held: a file of nothing else after its first line
// reads in the memory of one chunk, and lines read as they always have.
TEST(LineReader, MarksAfterACarriageReturnAreNotHeldWhileTheLFIsSought)
{
    const QByteArray mark("\xEF\xBB\xBF");
    // This many marks take more bytes than a line keeps, so holding them as line text would pass
    // the cap.
    const qsizetype pastTheCap = LineReader::kMaxLineBytes / 3 + 2;
    const struct {
        const char *name;
        QByteArray file;
        QStringList lines;
    } cases[] = {
        {"marks, then the LF", "first\r" + mark.repeated(1000) + "\nlast", {"first", "last"}},
        {"marks, then a Windows-1252 line", "first\r" + mark.repeated(2) + "x\xE9\r\nlast",
         {"first", decodeImportLine(mark.repeated(2) + "x\xE9"), "last"}},
        {"more marks than a line keeps, then a Windows-1252 line", "first\r" + mark.repeated(pastTheCap) + "x\xE9\nlast",
         {"first", "", "last"}},
        {"marks at the end", "first\r" + mark.repeated(3), {"first"}},
        {"UTF-16, marks, then a line", QByteArray("\xFF\xFE" "f\0\r\0" "\xFF\xFE\xFF\xFE" "x\0\n\0", 14), {"f", "x"}},
    };
    // Each case is read in memory; the expected lines show that the marks after each CR are
    // dropped.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LineReader reader(c.file);
        EXPECT_EQ(allLines(reader), c.lines);
    }

    // 64 MiB of marks after the first line's CR, read in a child whose peak memory is measured.
    QTemporaryDir dir;
    const QString path = dir.filePath("marks.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first\r");
        // (1 << 20) / 3 marks is 1048575 bytes, so 64 blocks make just under 64 MiB of marks
        // before the LF.
        const QByteArray block = mark.repeated((1 << 20) / 3);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(f.write(block), block.size());
        f.write("\nlast");
    }
    // Returns the number after a field such as "VmHWM:" in /proc/self/status, in kB, or -1 when
    // the file or the field is missing.
    auto kib = [](const char *field) {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(field))
                return line.mid(qstrlen(field)).trimmed().split(' ').first().toLongLong();
        return qint64(-1);
    };
    // The read runs in a forked child so its peak resident size covers this read alone, and the
    // child reports through its exit code, as its own gtest results would never reach this
    // process.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QFile clear("/proc/self/clear_refs"); // the peak starts again from here
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const qint64 start = kib("VmHWM:");
        LineReader reader(path);
        const QStringList lines = allLines(reader);
        // VmHWM is in kB, so 16 * 1024 allows 16 MiB of growth, a quarter of the marks; exit 2
        // means wrong lines, and 3 means no reading or too much growth.
        const qint64 grown = kib("VmHWM:") - start;
        ::_exit(lines != QStringList({"first", "last"}) ? 2 : start < 0 || grown > 16 * 1024 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal fails here, since it has no exit code to check.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "the lines read";
    EXPECT_NE(WEXITSTATUS(status), 3) << "memory grew with the marks";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(LineReader, Utf16LinesEndAndAreCutAsIn8BitFiles)
{
    QString line;
    // A lone byte at the end is half a character.
    LineReader odd(QByteArray("\xFF\xFE" "a\0\n\0" "b", 7));
    ASSERT_TRUE(odd.next(line));
    EXPECT_EQ(line, "a");
    ASSERT_TRUE(odd.next(line));
    EXPECT_EQ(line, QString(QChar::ReplacementCharacter));
    EXPECT_FALSE(odd.next(line));
    // A big-endian mark with nothing after it gives no line at all.
    LineReader markOnly(QByteArray("\xFE\xFF"));
    EXPECT_FALSE(markOnly.next(line));

    QTemporaryDir dir;
    const QString path = dir.filePath("unicode.txt");
    // No mark is written here, as the file's mark is written by hand before the text.
    auto units = [](const QString &text) {
        QStringEncoder le(QStringConverter::Utf16LE);
        return QByteArray(le.encode(text));
    };
    {
        // The CR of the first line ends the first chunk read, its LF begins the next.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xFF\xFE");
        // The 2-byte mark plus 32766 'a' units is 65534 bytes, so the CR fills the chunk's last
        // two bytes and its LF starts the next chunk.
        f.write(units(QString(32766, QLatin1Char('a')) + "\r\nsecond\n"));
        // A line longer than the cap, as a sparse file, with a character of two units across it.
        const qint64 longAt = f.pos();
        // The skipped space reads back as zero bytes, NUL units in UTF-16; the two-unit character
        // is placed where the cut falls, and the cut must stop short of it, leaving kMaxLineBytes
        // - 1 characters.
        ASSERT_TRUE(f.seek(longAt + 2 * (LineReader::kMaxLineBytes - 1)));
        f.write(units(QString::fromUtf8("𝄞")));
        // "tail" lies 20 MiB into the long line, well past the cap, so it is dropped with the rest
        // of that line.
        ASSERT_TRUE(f.seek(longAt + (qint64(20) << 20)));
        f.write(units("tail\r\nlast"));
        // One lone byte after "last" is half a unit and reads as a replacement character.
        f.write(QByteArray(1, '\0')); // and half a character
    }
    LineReader reader(path);
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, QString(32766, QLatin1Char('a')));
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "second") << "CR LF across the chunks is one line end";
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.size(), LineReader::kMaxLineBytes - 1) << "as many characters as an 8-bit line keeps, never half of one";
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, QStringLiteral("last") + QChar::ReplacementCharacter);
    EXPECT_FALSE(reader.next(line));
}

TEST(LineReader, ALineWithoutEndIsCappedAndTheLinesAfterItStillCome)
{
    // 64 MiB without a line end, as a sparse file: no disk space, and memory stays small.
    QTemporaryDir dir;
    const QString path = dir.filePath("long.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("first\n");
        // A character across the cap.
        ASSERT_TRUE(f.seek(6 + LineReader::kMaxLineBytes - 1));
        f.write("\xC3\xA9");
        ASSERT_TRUE(f.seek(qint64(64) << 20));
        f.write("tail\r\nlast");
    }
    LineReader reader(path);
    qint64 lastDone = 0, total = 0;
    // The callback gets bytes done and the total size; returning true lets the read go on, and
    // after the last line done must equal the size.
    reader.setProgress([&](qint64 done, qint64 size) {
        lastDone = done;
        total = size;
        return true;
    });
    QString line;
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "first");
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line.size(), LineReader::kMaxLineBytes - 1) << "the cut never splits a UTF-8 character";
    EXPECT_EQ(line.back(), QChar(0));
    ASSERT_TRUE(reader.next(line));
    EXPECT_EQ(line, "last");
    EXPECT_FALSE(reader.next(line));
    EXPECT_EQ(lastDone, total);

    // Every pass over it: the pre-scan, the measuring and the markers, its NULs stored as blanks.
    reader.rewind();
    const PreScan scan = ReadImpFil(reader, QLatin1Char(','));
    EXPECT_EQ(scan.fields, 1);
    // The long line's NULs are stored as blanks and count for nothing, so "first" with 5
    // characters is the longest field.
    EXPECT_EQ(scan.longest, 5);
    reader.rewind();
    // Likewise only "first" is measured, 5 characters of 100 twips.
    EXPECT_EQ(measureText(layout(kStraight, 1), reader, charWidth), 500);
    reader.rewind();
    MemoryWriter out(1);
    ASSERT_TRUE(readText(layout(kStraight, 1), reader, out, wideLabel(500), {}));
    EXPECT_EQ(render(out), QStringList({"first*1", "*1", "last*1"}));

    LineReader stopped(path);
    // The first short line reads before the limit; the callback turns false once done reaches 1
    // MiB, which happens inside the long line.
    stopped.setProgress([](qint64 done, qint64) { return done < (qint64(1) << 20); });
    EXPECT_TRUE(stopped.next(line));
    EXPECT_THROW(stopped.next(line), ReadCancelled) << "a long line can be stopped while it is read";
}

TEST(LineReader, OnlyARegularFileOpensAndNeverWaits)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("pipe.txt");
    // A FIFO has no writer here, so opening it for reading could block; the reader must refuse it
    // instead of waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(LineReader{fifo}, common::PelkError);
    EXPECT_THROW(LineReader{dir.path()}, common::PelkError);
    EXPECT_THROW(LineReader{dir.filePath("none.txt")}, common::PelkError);
}

TEST(TextLayouts, ControlCharactersAreStoredAsBlanks)
{
    struct Case {
        TextLayout layout;
        QByteArray file;
        QStringList want;
        qint32 widest;
    } cases[] = {
        {layout(kStraight, 1), QByteArray("A\tB\x01" "C\x1F", 6), {"A B C*1"}, 500},
        {layout(kStraight, 1), QByteArray("\0\0X\0Y\0", 6), {"X Y*1"}, 300},
        {[] { TextLayout l = delimited(2, true, false); l.delim = QLatin1Char('\t'); return l; }(), "a\x02" "b\tc",
         {"a b|c*1"}, 300},
        {layout(kOtherComma, 1), "x\x0B" "y,z", {"x y z*1"}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file.toHex().toStdString());
        LineReader measuring(c.file);
        // measureText is not run for kOtherComma, so that case's expected width of 0 is never
        // checked.
        if (c.layout.type != kOtherComma)
            EXPECT_EQ(measureText(c.layout, measuring, charWidth), c.widest) << "measured as stored";
        LineReader reader(c.file);
        MemoryWriter out(c.layout.lines);
        // 500 twips keep 5 characters, wide enough for every stored line here.
        ASSERT_TRUE(readText(c.layout, reader, out, wideLabel(500), {}));
        EXPECT_EQ(render(out), c.want);
    }
}

TEST(ImportRules, ChooserNameTests)
{
    struct Case {
        int type;
        const char *path;
        bool passes;
    } cases[] = {
        {8, "/d/FILE.TXT", true},      {8, "/d/file.txt2", false}, {8, "/d/file.txt  ", true},
        {4, "/d/book.xlsx", true},     {4, "/d/x.xls/data", true}, {4, "/d/book.csv", false},
        {5, "/d/LABELS.ind", true},    {6, "/d/a.DTA", true},      {7, "/d/a.xmt.bak", false},
        {1, "/d/anything", true},      {2, "/d/x", true},          {3, "/d/y.doc", true},
    };
    // The cases show that for type 8 letter case and trailing blanks do not change the result, and
    // that types 1 to 3 take any name.
    for (const auto &c : cases)
        EXPECT_EQ(nameTestPasses(c.type, c.path), c.passes) << c.type << " " << c.path;
}

TEST(ImportRules, LinesCheck)
{
    struct Case {
        const char *text;
        int message;
        qint16 lines;
    } cases[] = {{"0", 87, 0}, {"-2", 87, 0}, {"0.4", 87, 0}, {"1.5", 0, 2}, {"2.5", 0, 2}, {"18", 88, 0},
                 {"17", 0, 17}, {" 3", 0, 3}, {"", 87, 0}, {"19.2", 88, 0}};
    for (const auto &c : cases) {
        qint16 lines = 0;
        // 17 is accepted but 18 is not even with 20 allowed, and the cases expect 1.5 and 2.5 both
        // to give 2; lines stays 0 whenever a message number comes back.
        EXPECT_EQ(checkImportLines(c.text, 20, lines), c.message) << c.text;
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    qint16 lines = 0;
    EXPECT_EQ(checkImportLines("5", 4, lines), 88) << "more than the label holds";
}

TEST(ImportRules, PitchAndCharactersPerLine)
{
    // The text comes back with one blank on each side, and the boolean changes the count from 25
    // to 42.
    EXPECT_EQ(charsPerLineText(10, 5040, true), " 25 ");
    EXPECT_EQ(charsPerLineText(10, 5040, false), " 42 ");
    EXPECT_EQ(charsPerLineText(610, 5040, true), " 25 ") << "the base comes off before dividing";
    // pointCodeCpi takes the number before "cpi" in the name, so this is 120 divided by 10.
    const float cpiPoint = 120.0f / pointCodeCpi("Courier 10cpi");
    for (float code : {12.0f, 612.0f, 712.0f, 812.0f})
        EXPECT_TRUE(fixedPitchFits(code, cpiPoint)) << code;
    EXPECT_FALSE(fixedPitchFits(10, cpiPoint));
    EXPECT_EQ(pointCodeCpi("Mono 5cpi"), 5.0f);
    EXPECT_EQ(fontCpi("Gothic 7.5cpi"), 7.5f);
    EXPECT_EQ(pointCodeCpi("cpi"), 0.0f) << "no number before cpi gives no pitch";
    EXPECT_EQ(fontCpi("Xcpi"), 0.0f);
    // The set name is the base name for .XLS and .xlsx files, and empty for a .txt file.
    EXPECT_EQ(defaultSetName("/d/PARTS.XLS"), "PARTS");
    EXPECT_EQ(defaultSetName("/d/report.xlsx"), "report");
    EXPECT_EQ(defaultSetName("/d/list.txt"), "");
}

// The spreadsheet import's rules on small workbooks: the chooser's boxes and checks, the
// preview grid, the rows turned into markers, the measuring pass and the font fit.
#include "WorkbookFiles.h"

#include "import/SpreadsheetImport.h"

#include <gtest/gtest.h>

#include <map>

using namespace importtest;
using namespace import;

namespace {

using Sheets = std::vector<QStringList>;

// A workbook of sheets "Sheet1".."SheetN" from rows of "|"-separated texts, kept open.
class Book {
public:
    // The workbook package is built from the rows plus any raw extra row XML. The reader is kept
    // in the Book so that Worksheet pointers stay valid.
    explicit Book(const std::vector<QStringList> &sheets, const QByteArray &extraRows = {})
        : reader(SpreadsheetReader::openZipBytes(bookPackage(sheets, extraRows), "book.xlsx"))
    {
    }
    const Worksheet &sheet(int n = 1) { return *reader->sheet(QString("Sheet%1").arg(n)); }
    // chosenSheets resolves h.sheets and throws WorkbookError for a name the workbook lacks.
    std::vector<const Worksheet *> chosen(const SpreadsheetHandOver &h) { return chosenSheets(*reader, h); }
    std::unique_ptr<SpreadsheetReader> reader;
};

QStringList repeatRows(int count, const QString &pattern)
{
    QStringList rows;
    // Each "#" becomes the row number, counting from 1.
    for (int r = 1; r <= count; ++r)
        rows << QString(pattern).replace("#", QString::number(r));
    return rows;
}

TEST(SpreadsheetChoice, LinesBoxFillsLettersAndHidesTheRest)
{
    const struct {
        const char *lines;
        std::array<QString, 5> before;
        std::array<QString, 5> after;
        bool tooMany;
        const char *linesAfter;
    } cases[] = {
        {"3", {}, {"A", "B", "C", "", ""}, false, "3"},
        {"3", {"D", "", "", "", ""}, {"D", "E", "F", "", ""}, false, "3"},
        {"2", {"Z", " ", "Q", "R", "S"}, {"Z", "[", "", "", ""}, false, "2"},
        {"4", {"", "C", "", "", ""}, {"A", "C", "D", "E", ""}, false, "4"},
        {"0", {"A", "B", "C", "D", "E"}, {"", "", "", "", ""}, false, "0"},
        {"x", {"A", "B", "", "", ""}, {"", "", "", "", ""}, false, "x"},
        {"7", {}, {"A", "B", "C", "D", "E"}, true, "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines);
        WorksheetBoxes boxes;
        boxes.lines = c.lines;
        boxes.columns = c.before;
        EXPECT_EQ(applyLinesBox(boxes), c.tooMany);
        EXPECT_EQ(boxes.columns, c.after);
        EXPECT_EQ(boxes.lines, c.linesAfter);
    }
    // The copies box is uppercased, and a blank or empty box becomes "0".
    EXPECT_EQ(normalisedCopiesBox("c"), "C");
    EXPECT_EQ(normalisedCopiesBox("0"), "0");
    EXPECT_EQ(normalisedCopiesBox("  "), "0");
    EXPECT_EQ(normalisedCopiesBox(""), "0");
    // Letters run on past Z in character code. columnOfBox is the code minus '@', so '@' is 0 and
    // '!' (33) is 33-64 = -31.
    EXPECT_EQ(letterOfColumn(27), "[");
    EXPECT_EQ(columnOfBox("["), 27);
    EXPECT_EQ(columnOfBox("@"), 0);
    EXPECT_EQ(columnOfBox("!"), -31);
}

TEST(SpreadsheetChoice, ChecksAgainstTheMeasuredSheet)
{
    // Ten used rows; column E holds only blanks and an error cell, so LastCol is D.
    QStringList rows = repeatRows(10, "a#|b#|c#|d#|   ");
    Book book(Sheets{rows}, "<row r=\"11\"><c r=\"F11\" t=\"e\"><v>#REF!</v></c></row>");
    const SheetMeasure measure = measureSheet(book.sheet());
    EXPECT_EQ(measure.rowCount, 11);
    EXPECT_EQ(measure.lastCol, 4);

    const QString improper = "You have entered an improper 'Columns for copies' or '1st, 2nd, 3rd, 4th or 5th import column'.";
    // The WorksheetBoxes fields are given in the order copies, exclude, lines, columns,
    // consecutive, as the later checks show.
    const struct {
        const char *what;
        WorksheetBoxes boxes;
        ChoiceRefusal refusal;
        int box;
        QString message;
    } cases[] = {
        {"copies beyond LastCol", {"E", "0", "1", {"A"}, false}, ChoiceRefusal::ImproperCopies, -1, improper},
        {"copies at LastCol", {"D", "0", "1", {"A"}, false}, ChoiceRefusal::None, -1, {}},
        {"copies before the mark", {"!", "0", "0", {}, false}, ChoiceRefusal::ImproperCopies, -1, improper},
        {"copies given, column box empty", {"B", "0", "2", {"A", ""}, false}, ChoiceRefusal::ImproperColumns, -1, improper},
        {"copies given, column box before the mark", {"B", "0", "1", {"?"}, false}, ChoiceRefusal::ImproperColumns, -1, improper},
        {"copies given, column beyond LastCol passes", {"B", "0", "1", {"Z"}, false}, ChoiceRefusal::None, -1, {}},
        {"no copies, box 1 beyond LastCol", {"0", "0", "1", {"E"}, false}, ChoiceRefusal::ImproperColumnBox, 0,
         "You have entered an improper Columns 1 to import."},
        {"no copies, box 3 empty", {" ", "0", "3", {"A", "B", ""}, false}, ChoiceRefusal::ImproperColumnBox, 2,
         "You have entered an improper Columns 3 to import."},
        {"no copies, a box before the mark passes", {"0", "0", "1", {"!"}, false}, ChoiceRefusal::None, -1, {}},
        {"no lines tests no box", {"0", "0", "0", {"", "", "", "", ""}, false}, ChoiceRefusal::None, -1, {}},
        {"consecutive tests no box", {"0", "0", "3", {"", "~", "", "", ""}, true}, ChoiceRefusal::None, -1, {}},
        {"exclude all rows", {"0", "11", "0", {}, false}, ChoiceRefusal::None, -1, {}},
        {"exclude one row more", {"0", "12", "0", {}, false}, ChoiceRefusal::ExcludeExceedsRows, -1,
         "Rows to exclude exceed Rows in import file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        WorksheetBoxes boxes = c.boxes;
        const ChoiceCheck check = checkWorksheetChoice(boxes, measure);
        EXPECT_EQ(check.refusal, c.refusal);
        EXPECT_EQ(check.box, c.box);
        EXPECT_EQ(check.message, c.message);
    }

    WorksheetBoxes blankCopies{"  ", "0", "2", {"A", "B", "", "", ""}, false};
    checkWorksheetChoice(blankCopies, measure);
    EXPECT_EQ(blankCopies.copies, "0");
    EXPECT_EQ(blankCopies.columns, (std::array<QString, 5>{"A", "B", "", "", ""}));
    // With a copies column, the boxes past the lines count are set to '@'. A blank copies box only
    // becomes "0" and leaves the boxes as they are.
    WorksheetBoxes withCopies{"C", "0", "2", {"A", "B", "", "", ""}, false};
    checkWorksheetChoice(withCopies, measure);
    EXPECT_EQ(withCopies.columns, (std::array<QString, 5>{"A", "B", "@", "@", "@"}));

    // A sheet of blanks: LastCol is the used width.
    Book blanks(Sheets{{" | |  "}});
    EXPECT_EQ(measureSheet(blanks.sheet()).lastCol, 3);
}

TEST(SpreadsheetPreview, FortyRowsAndTheColumnsHoldingValues)
{
    // The preview stops at 40 rows. Columns count only cells that hold values, so the blank middle
    // cell shows "" and the error cell in D50 does not widen the grid.
    Book tall(Sheets{repeatRows(100, "r#||x#")}, "<row r=\"50\"><c r=\"D50\" t=\"e\"><v>#N/A</v></c></row>");
    const PreviewGrid grid = previewOf(tall.sheet());
    EXPECT_EQ(grid.rows, 40);
    EXPECT_EQ(grid.columns, 3);
    EXPECT_EQ(grid.cell(1, 1), "r1");
    EXPECT_EQ(grid.cell(1, 2), "");
    EXPECT_EQ(grid.cell(40, 3), "x40");

    QStringList wideRow;
    for (int c = 1; c <= 26; ++c)
        wideRow << QString(" v%1 ").arg(c);
    // The inline string in AD, column 30, extends the grid to 30 columns past the 26 row values.
    Book wide(Sheets{{wideRow.join('|')}}, "<row r=\"2\"><c r=\"AD2\" t=\"inlineStr\"><is><t>last</t></is></c></row>");
    const PreviewGrid wideGrid = previewOf(wide.sheet());
    EXPECT_EQ(wideGrid.columns, 30);
    EXPECT_EQ(wideGrid.cell(1, 1), " v1 "); // blanks included
    EXPECT_EQ(wideGrid.cell(2, 30), "last");
    QStringList headers;
    for (int c = 26; c <= 30; ++c)
        headers << letterOfColumn(c);
    EXPECT_EQ(headers, (QStringList{"Z", "[", "\\", "]", "^"}));

    Book blank(Sheets{{"  |  "}});
    EXPECT_EQ(previewOf(blank.sheet()).columns, 7); // the used width plus 5
}

// A letter-mode hand-over (consecutive "0") on Sheet1 with the given slots, lines count, copies
// column and rows to exclude.
SpreadsheetHandOver letters(std::array<QString, 5> lineSlots, const QString &lines, const QString &copies = "0",
                            const QString &exclude = "0")
{
    SpreadsheetHandOver h;
    h.copies = copies;
    h.exclude = exclude;
    h.lineSlots = lineSlots;
    h.lines = lines;
    h.consecutive = "0";
    h.sheets = {"Sheet1"};
    return h;
}

// A consecutive-mode hand-over on Sheet1, with no slots or lines count.
SpreadsheetHandOver consecutive(const QString &copies = "0", const QString &exclude = "0")
{
    SpreadsheetHandOver h;
    h.copies = copies;
    h.exclude = exclude;
    h.consecutive = "1";
    h.sheets = {"Sheet1"};
    return h;
}

std::vector<SheetMarker> markersOf(Book &book, const SpreadsheetHandOver &h, int labLines)
{
    std::vector<SheetMarker> out;
    forEachMarker(book.chosen(h), h, labLines, [&](const SheetMarker &m) { out.push_back(m); });
    return out;
}

TEST(SpreadsheetMarkers, RowsBecomeMarkers)
{
    // Rows 8 to 10 hold only a copies value: trailing blank rows, since the copies do not count.
    QStringList rows = repeatRows(7, "2|L#|  M# ");
    rows << "5|  |" << "5" << "5|| ";
    Book book(Sheets{rows});
    // Row 1 is excluded and rows 8 to 10 are dropped as trailing blanks, leaving rows 2 to 7. The
    // padded cell " M2 " comes out trimmed.
    auto markers = markersOf(book, letters({"B", "C", "", "", ""}, "2", "A", "1"), 2);
    ASSERT_EQ(markers.size(), 6u);
    EXPECT_EQ(markers.front().lines, (QStringList{"L2", "M2"}));
    EXPECT_EQ(markers.back().lines, (QStringList{"L7", "M7"}));
    EXPECT_EQ(markers.back().copies, 2);

    // Letter mode, lines from C then A.
    markers = markersOf(book, letters({"C", "A", "", "", ""}, "2", "0", "1"), 2);
    // Without a copies column, A counts as a line, so rows 8 to 10 become markers too: 9 markers
    // from rows 2 to 10.
    ASSERT_EQ(markers.size(), 9u);
    EXPECT_EQ(markers.front().lines, (QStringList{"M2", "2"}));

    // Consecutive, 2 lines, copies column A: line 1 is the copies text as well.
    markers = markersOf(book, consecutive("A", "0"), 2);
    ASSERT_EQ(markers.size(), 10u);
    EXPECT_EQ(markers.front().lines, (QStringList{"2", "L1"}));
    EXPECT_EQ(markers.front().copies, 2);
}

TEST(SpreadsheetMarkers, SheetsFollowOnAndBlankSheetsGiveNone)
{
    Book book(Sheets{repeatRows(3, "a#"), {" |", "  "}, repeatRows(4, "b#")});
    SpreadsheetHandOver h = letters({"A", "", "", "", ""}, "1");
    // Sheet names match regardless of case. The sheet of blanks in between gives no marker.
    h.sheets = {"Sheet1", "sheet2", "SHEET3"};
    QStringList texts;
    for (const SheetMarker &m : markersOf(book, h, 1))
        texts << m.lines.first();
    EXPECT_EQ(texts, (QStringList{"a1", "a2", "a3", "b1", "b2", "b3", "b4"}));

    h.sheets = {"Sheet1", "Missing"};
    try {
        book.chosen(h);
        ADD_FAILURE() << "a missing worksheet was found";
    } catch (const WorkbookError &e) {
        EXPECT_EQ(e.message(), "The workbook has no worksheet Missing");
    }
}

TEST(SpreadsheetMarkers, CopiesFromTheCopiesColumn)
{
    Book book(Sheets{{"x|0", "x|-2", "x|text", "x|", "x|2.6", "x|2.5", "x|3 boxes", "x|1E1"}},
              "<row r=\"9\"><c r=\"A9\" t=\"inlineStr\"><is><t>x</t></is></c><c r=\"B9\" t=\"e\"><v>#VALUE!</v></c></row>");
    std::vector<int> copies;
    for (const SheetMarker &m : markersOf(book, letters({"A", "", "", "", ""}, "1", "B"), 1))
        copies.push_back(m.copies);
    // 0, -2, text, an empty cell and the error give 1. "2.6" gives 3, "2.5" gives 2, "3 boxes"
    // gives 3 and "1E1" gives 10.
    EXPECT_EQ(copies, (std::vector<int>{1, 1, 1, 1, 3, 2, 3, 10, 1}));
    copies.clear();
    for (const SheetMarker &m : markersOf(book, letters({"A", "", "", "", ""}, "1"), 1))
        copies.push_back(m.copies);
    // Without a copies column, every marker has one copy.
    EXPECT_EQ(copies, std::vector<int>(9, 1));
}

TEST(SpreadsheetMarkers, DoubleSidedLinesComeFromSlotsFourAndFive)
{
    Book book(Sheets{{"a|b|c|d|e|f|g"}});
    auto markers = markersOf(book, letters({"A", "B", "C", "D", "@"}, "3"), 6);
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].lines, (QStringList{"a", "b", "c", "d", "", ""}));
    markers = markersOf(book, letters({"A", "B", "C", "", "E"}, "3"), 6);
    EXPECT_EQ(markers[0].lines, (QStringList{"a", "b", "c", "", "e", ""}));
}

// Widths of 100 twips a character at every size, or size x characters.
int width100(const QString &text) { return int(text.size()) * 100; }

TEST(SpreadsheetMeasure, WidestCellAndLineCount)
{
    Book book(Sheets{{"head|h|h|h|h|h|h", "9999999|ab|abc|abcdefgh|a|abcdefghijkl|x"}});
    // Consecutive, 2 lines imported: column 4 still counts, column 6 does not; row 1 excluded.
    Measurement m = measureCells(book.chosen(consecutive("0", "1")), consecutive("0", "1"), width100);
    // 800 is "abcdefgh" in column 4, eight characters at 100 each. Row 1 is excluded and column 6
    // is not counted. The line count 7 is the sheet's used width.
    EXPECT_EQ(m.widest, 800);
    EXPECT_EQ(m.lineCount, 7);
    // The copies column never counts: A holds the widest text of columns 1 to 5.
    Book copies(Sheets{{"9999999999|ab|abc"}});
    m = measureCells(copies.chosen(consecutive("A")), consecutive("A"), width100);
    EXPECT_EQ(m.widest, 300);
    EXPECT_EQ(m.lineCount, 4); // the used width plus one for the copies column
    m = measureCells(copies.chosen(letters({"A", "B", "", "", ""}, "2", "A")), letters({"A", "B", "", "", ""}, "2", "A"), width100);
    // In letter mode only slots A and B are measured: "ab" is 200 wide, and the line count is the
    // lines box, 2.
    EXPECT_EQ(m.widest, 200);
    EXPECT_EQ(m.lineCount, 2);
}

TEST(SpreadsheetMeasure, FontFitFindsTheLargestSizeAndMeasuresEachTextOncePerSize)
{
    Book book(Sheets{{"abcd|ab", "abcd|ab", "abcd|abcd", "x"}});
    const SpreadsheetHandOver h = letters({"A", "B", "", "", ""}, "2");
    std::map<std::pair<QString, int>, int> calls;
    auto width = [&](const QString &text, int size) {
        ++calls[{text, size}];
        return int(text.size()) * size * 10;
    };
    // "abcd" is 40 twips a point: 400 twips fit size 10.
    EXPECT_EQ(fitFontSize(book.chosen(h), h, 400, 12, width), 10);
    for (const auto &[key, count] : calls)
        EXPECT_EQ(count, 1) << key.first.toStdString() << " at " << key.second;
    EXPECT_EQ(fitFontSize(book.chosen(h), h, 100, 12, width), 0); // not even size 5 fits
    calls.clear();
    // The upper size itself is never tried, so 5 tries no size and returns 0, while 6 tries only
    // 5.
    EXPECT_EQ(fitFontSize(book.chosen(h), h, 100000, 5, width), 0); // size 5 tries no size
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(fitFontSize(book.chosen(h), h, 100000, 6, width), 5);
}

} // namespace

// The workbook reader on generated .xlsx packages, the committed .xls fixture (made by
// fixtures/make_xls.sh) and damaged files of both kinds.
#include "WorkbookFiles.h"

#include "common/Errors.h"
#include "import/SpreadsheetReader.h"
#include "import/WorkbookCache.h"
#include "support/FileFaultScope.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <malloc.h>
#include <map>
#include <sys/resource.h>
#include <xlsxwriter.h>

#if defined(__SANITIZE_ADDRESS__)
// Set when GCC builds with AddressSanitizer, which it signals by defining __SANITIZE_ADDRESS__;
// Clang answers through __has_feature below instead, so either compiler ends with PELK_ASAN at 1
// and liveHeapBytes switches to the sanitizer's count.
#define PELK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELK_ASAN 1
#endif
#endif
#if PELK_ASAN
// The sanitizer's own count; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace importtest;
using import::SpreadsheetReader;
using import::WorkbookError;

namespace {

// The folder of committed fixtures, taken from the macro PELK_IMPORT_FIXTURES, which must expand
// to a string literal for QStringLiteral to accept it.
const QString FixtureDir = QStringLiteral(PELK_IMPORT_FIXTURES);

// Runs the call and returns the text of the WorkbookError it throws; any other exception passes
// through to the test. A call that throws nothing gives "<no error>", so a comparison with an
// expected message fails with that text in view.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const WorkbookError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Row by row texts of a sheet's used range, "|" between columns, "" for empty cells.
QStringList rowsOf(const import::Worksheet &sheet)
{
    QStringList rows;
    // Rows and columns count from 1 and include usedRows and usedColumns. A sheet five columns
    // wide has four "|" per row, so an all-empty row is "||||", and a sheet with no used rows
    // gives an empty list.
    for (int r = 1; r <= sheet.usedRows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= sheet.usedColumns(); ++c)
            cells << sheet.cellText(r, c);
        rows << cells.join(u'|');
    }
    return rows;
}

// Each test gets a fresh temporary folder, and every file written into it is removed when the test
// ends.
class ReaderTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // A workbook as an operator's spreadsheet program would save it: two worksheets around a
    // chart sheet, data from C5, shared and rich strings, a cached formula, dates, a boolean
    // and a cell that only carries formatting below the data.
    QString makeBook()
    {
        const QString path = dir.filePath("book.xlsx");
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *data = workbook_add_worksheet(wb, "Data");
        lxw_chartsheet *chartSheet = workbook_add_chartsheet(wb, "Chart1");
        lxw_worksheet *second = workbook_add_worksheet(wb, "Second");
        lxw_format *dateFormat = workbook_add_format(wb);
        format_set_num_format(dateFormat, "yyyy-mm-dd");
        lxw_format *timeFormat = workbook_add_format(wb);
        format_set_num_format(timeFormat, "dd/mm/yy hh:mm:ss");
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        lxw_format *fill = workbook_add_format(wb);
        format_set_bg_color(fill, LXW_COLOR_YELLOW);

        // libxlsxwriter counts rows and columns from 0, so (4, 2) is C5, which the reader reports
        // as row 5, column 3.
        worksheet_write_string(data, 4, 2, "W101", nullptr);
        worksheet_write_number(data, 4, 3, 12, nullptr);
        worksheet_write_number(data, 4, 4, 2.6, nullptr);
        // Leading and trailing spaces and a non-ASCII letter, which the expected row shows kept as
        // written.
        worksheet_write_string(data, 5, 2, "  W102 Ä ", nullptr);
        // The expected text for this value is "1E+20", not a run of twenty digits.
        worksheet_write_number(data, 5, 3, 1e20, nullptr);
        worksheet_write_boolean(data, 5, 4, 1, nullptr);
        // The fields are year, month, day, hour, minute, second; a zero time makes the date-only
        // format print just 2024-03-05.
        lxw_datetime date = {2024, 3, 5, 0, 0, 0};
        worksheet_write_datetime(data, 6, 2, &date, dateFormat);
        lxw_datetime timed = {2024, 3, 5, 14, 30, 15};
        worksheet_write_datetime(data, 6, 3, &timed, timeFormat);
        // The cached result 24 differs from D5*2, which is 5.2, so the expected text "24" shows
        // that the reader takes the stored result and does not evaluate the formula.
        worksheet_write_formula_num(data, 6, 4, "=D5*2", nullptr, 24);
        // Each tuple pairs a format with a run of text, and a null format means the default. The
        // list ends with nullptr, and the reader joins the runs into "Rich text". const_cast is
        // needed because the tuple's field is a non-const char pointer.
        lxw_rich_string_tuple plain = {nullptr, const_cast<char *>("Rich ")};
        lxw_rich_string_tuple strong = {bold, const_cast<char *>("text")};
        lxw_rich_string_tuple *rich[] = {&plain, &strong, nullptr};
        worksheet_write_rich_string(data, 7, 2, rich, nullptr);
        worksheet_write_formula_str(data, 7, 3, "=\"a\"&\"b\"", nullptr, "ab");
        // In double arithmetic 0.1 + 0.2 is 0.30000000000000004, yet the expected text is "0.3".
        worksheet_write_number(data, 7, 4, 0.1 + 0.2, nullptr);
        // Row 11, column 8 is I12; it carries only a fill, so it must stay out of the used range.
        worksheet_write_blank(data, 11, 8, fill);

        // Fills A1:A3 of Second with S1 to S3, the range the chart's series refers to.
        for (int r = 0; r < 3; ++r)
            worksheet_write_string(second, lxw_row_t(r), 0, ("S" + std::to_string(r + 1)).c_str(), nullptr);

        lxw_chart *chart = workbook_add_chart(wb, LXW_CHART_BAR);
        chart_add_series(chart, nullptr, "=Second!$A$1:$A$3");
        chartsheet_set_chart(chartSheet, chart);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros may only be used in functions
        // returning void, and makeBook returns the path.
        EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
        return path;
    }
};

TEST_F(ReaderTest, GeneratedWorkbookGivesWorksheetsInOrderAndCellTexts)
{
    auto reader = SpreadsheetReader::open(makeBook());
    ASSERT_EQ(reader->sheetCount(), 2); // the chart sheet is not a worksheet
    EXPECT_EQ(reader->sheetName(0), "Data");
    EXPECT_EQ(reader->sheetName(1), "Second");
    // An unknown name yields nullptr rather than an exception.
    EXPECT_EQ(reader->sheet("nothing"), nullptr);

    // "DATA" finds the sheet named "Data", and "second" below finds "Second", so lookup ignores
    // case.
    const import::Worksheet *data = reader->sheet("DATA");
    ASSERT_NE(data, nullptr);
    // Counted from A1; the formatted cell at I12 holds no value and does not count.
    EXPECT_EQ(data->usedRows(), 8);
    // The data reaches column E, so five columns are counted from A.
    EXPECT_EQ(data->usedColumns(), 5);
    const QStringList expected{
        "||||", "||||", "||||", "||||",
        "||W101|12|2.6",
        "||  W102 Ä |1E+20|True",
        "||2024-03-05|2024-03-05 14:30:15|24",
        "||Rich text|ab|0.3",
    };
    EXPECT_EQ(rowsOf(*data), expected);
    EXPECT_EQ(data->cellText(12, 9), "");
    // Indices outside the used range, a row of 0 and a column far to the right, read as empty text
    // rather than failing.
    EXPECT_EQ(data->cellText(0, 1), "");
    EXPECT_EQ(data->cellText(5, 17000), "");

    const import::Worksheet *second = reader->sheet("second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(rowsOf(*second), (QStringList{"S1", "S2", "S3"}));
}

TEST_F(ReaderTest, InlineStringsAndThirtyColumns)
{
    const QString path = dir.filePath("inline.xlsx");
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // writes its strings inline
    // tmp is kept in a named QByteArray because options.tmpdir only points into its bytes, which
    // must stay valid while the workbook is written.
    const QByteArray tmp = QFile::encodeName(dir.path());
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Wide");
    // Thirty columns reach AD (26 + 4), so references with two letters must be parsed.
    for (int c = 0; c < 30; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), ("c" + std::to_string(c + 1)).c_str(), nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    QFile raw(path);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));

    auto reader = SpreadsheetReader::open(path);
    const import::Worksheet *sheet = reader->sheet("Wide");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->usedRows(), 1);
    EXPECT_EQ(sheet->usedColumns(), 30);
    EXPECT_EQ(sheet->cellText(1, 1), "c1");
    EXPECT_EQ(sheet->cellText(1, 30), "c30");
}

// Cells libxlsxwriter does not write, as other programs save them.
TEST_F(ReaderTest, HandWrittenCellKinds)
{
    // Row 3's first two cells have no r attribute and take A3 and B3 by position, while F3 is
    // given outright; the last row has no r and follows as row 4. An error cell (A1, F3) reads as
    // empty. The inline string joins its runs and drops the phonetic part. 45356.5 under format 22
    // gives 2024-03-05 12:00:00, and 0.25 of a day under format 21 gives 06:00:00. A formula with
    // an empty v reads as empty, and a str formula reads its cached text.
    const QByteArray rows =
        "<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><r><t>in</t></r><r><t xml:space=\"preserve\"> line</t></r>"
        "<rPh><t>phonetic</t></rPh></is></c><c r=\"B2\" s=\"1\"><v>45356.5</v></c><c r=\"C2\" s=\"2\"><v>0.25</v></c></row>"
        "<row r=\"3\"><c t=\"s\"><v>1</v></c><c><v>-7</v></c><c r=\"F3\" t=\"e\"><v>#N/A</v></c></row>"
        "<row><c><f>1/0</f><v></v></c><c t=\"str\"><f>A1</f><v>cached</v></c></row>";
    // Index 0 reads "shared" without its phonetic run. Index 1 joins "a" and "_x0041_b", whose
    // escape becomes 'A', giving "aAb" in A3.
    const QByteArray strings = "<si><t>shared</t><rPh><t>x</t></rPh></si><si><r><t>a</t></r><r><t>_x0041_b</t></r></si>";
    // Cells name a cellXfs entry by s, so s="1" is format 22 and s="2" is format 21. The date
    // format in cellStyleXfs makes no cell a date. Cells without s use entry 0, and its custom
    // format 164 still leaves -7 reading as plain "-7".
    const QByteArray styles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"&quot;day&quot; 0.0\"/></numFmts>"
                              "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                              "<cellXfs><xf numFmtId=\"164\"/><xf numFmtId=\"22\"/><xf numFmtId=\"21\"/></cellXfs>";
    auto reader = SpreadsheetReader::openZipBytes(zipPackage(workbookParts({rows}, strings, styles)), "kinds.xlsx");
    const import::Worksheet *sheet = reader->sheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    // Error cells read as empty but hold a value, so F3 widens the used range.
    EXPECT_EQ(sheet->usedColumns(), 6);
    EXPECT_EQ(sheet->usedRows(), 4);
    // Row 2 fills only three cells, and the empty ones out to F keep their separators, because the
    // used width is 6.
    EXPECT_EQ(rowsOf(*sheet), (QStringList{"|shared||||", "in line|2024-03-05 12:00:00|06:00:00|||", "aAb|-7||||",
                                           "|cached||||"}));
}

// One damaged-file case. name is both the file written and the name expected in the message. bytes
// builds the content anew on each call. message is compared as a prefix of what the reader says.
struct Malformed {
    const char *name;
    std::function<QByteArray()> bytes;
    const char *message;
};

const std::vector<Malformed> &malformedTable()
{
    // Built once on first call and shared by two tests. Besides the entries with code below, it
    // holds a reference one past the last column and row (XFE after XFD, 1048577 after 1048576), a
    // row number past the limit, unclosed XML, a shared-string index 3 with only one string, a
    // number with letters in it, and a cell given twice. The last four show only when the sheet is
    // parsed.
    static const std::vector<Malformed> table = {
        {"text.xlsx", [] { return QByteArray("name,copies\nW1,2\n"); }, "This file is not a workbook the import can read"},
        {"empty.xlsx", [] { return QByteArray(); }, "This file is not a workbook the import can read"},
        {"binary.xlsb",
         [] {
             // A package whose relationship points the office document at a binary part of 64
             // bytes that are no XML. It gets the same refusal as plain text.
             return zipPackage({entry("_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" "
                                                "Target=\"xl/workbook.bin\"/></Relationships>"),
                                entry("xl/workbook.bin", QByteArray(64, '\x83'))});
         },
         "This file is not a workbook the import can read"},
        {"sheet.ods",
         [] { return zipPackage({entry("mimetype", "application/vnd.oasis.opendocument.spreadsheet"), entry("content.xml", "<x/>")}); },
         "This file is not a workbook the import can read"},
        {"truncated.xlsx",
         [] {
             const QByteArray whole = zipPackage(workbookParts({"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}));
             // Half the bytes cut off the end of the zip, where its central directory sits. The
             // message then says damaged, not that the file is not a workbook.
             return whole.left(whole.size() / 2);
         },
         "The workbook truncated.xlsx cannot be read: it is damaged"},
        {"crc.xlsx",
         [] {
             // A wrong checksum on the sheet part makes the check against the inflated bytes fail.
             auto parts = workbookParts({"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"});
             for (ZipEntry &e : parts)
                 if (e.name.endsWith("sheet1.xml"))
                     e.claimedCrc = 0x12345678;
             return zipPackage(parts);
         },
         "The workbook crc.xlsx cannot be read: it is damaged"},
        {"doctype.xlsx",
         [] {
             // Even a small document type with one short entity is refused outright.
             auto parts = workbookParts({});
             for (ZipEntry &e : parts)
                 if (e.name == "xl/workbook.xml")
                     e.content = "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaa\">]><workbook><sheets/></workbook>";
             return zipPackage(parts);
         },
         "The workbook doctype.xlsx cannot be read: the part xl/workbook.xml declares a document type"},
        {"badref.xlsx", [] { return zipPackage(workbookParts({"<row r=\"1\"><c r=\"XFE1048577\"><v>1</v></c></row>"})); },
         "The workbook badref.xlsx cannot be read: a cell reference is wrong: XFE1048577"},
        {"rowbeyond.xlsx", [] { return zipPackage(workbookParts({"<row r=\"1048577\"><c><v>1</v></c></row>"})); },
         "The workbook rowbeyond.xlsx cannot be read: a row number is wrong: 1048577"},
        {"notxml.xlsx", [] { return zipPackage(workbookParts({"<row><c><v>1</v></row>"})); },
         "The workbook notxml.xlsx cannot be read: it is damaged"},
        {"nosheet.xlsx",
         [] {
             auto parts = workbookParts({"<row/>"});
             // The sheet part is removed while the workbook still lists the sheet, so the gap
             // surfaces as a missing part.
             std::erase_if(parts, [](const ZipEntry &e) { return e.name.endsWith("sheet1.xml"); });
             return zipPackage(parts);
         },
         "The workbook nosheet.xlsx cannot be read: the part xl/worksheets/sheet1.xml is missing"},
        {"nostring.xlsx", [] { return zipPackage(workbookParts({"<row><c t=\"s\"><v>3</v></c></row>"}, "<si><t>a</t></si>")); },
         "The workbook nostring.xlsx cannot be read: a shared string is missing"},
        {"badnumber.xlsx", [] { return zipPackage(workbookParts({"<row><c><v>12abc</v></c></row>"})); },
         "The workbook badnumber.xlsx cannot be read: a number is damaged: 12abc"},
        {"twice.xlsx", [] { return zipPackage(workbookParts({"<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"A1\"><v>2</v></c></row>"})); },
         "The workbook twice.xlsx cannot be read: a cell of Sheet1 appears twice"},
    };
    return table;
}

TEST_F(ReaderTest, MalformedPackagesAreRefusedWithTheirMessage)
{
    for (const Malformed &m : malformedTable()) {
        SCOPED_TRACE(m.name);
        const QString path = writeFile(dir, m.name, m.bytes());
        // Every sheet is read as well as opened, since several cases (bad number, missing string,
        // duplicate cell) fail only when a sheet part is parsed.
        const QString message = messageOf([&] {
            auto reader = SpreadsheetReader::open(path);
            for (int i = 0; i < reader->sheetCount(); ++i)
                reader->sheet(reader->sheetName(i));
        });
        // startsWith, because a message may carry more text after the expected prefix.
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(m.message))) << message.toStdString();
    }
}

// A global, because qInstallMessageHandler takes a plain function pointer, and only a lambda
// without captures converts to one.
QStringList logged;

// What a library said about a damaged package goes to the log, never into the message.
TEST_F(ReaderTest, LibraryTextsGoToTheLogOnly)
{
    // For each case, a fragment of the library's own text that must appear in the log line along
    // with the file's path.
    const std::map<std::string, QString> said{{"truncated.xlsx", "not a valid zip package"}, {"crc.xlsx", "CRC error"},
                                              {"notxml.xlsx", "mismatched tag"}};
    logged.clear();
    // The previous handler is kept so that it can be put back once the loop has run.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { logged << m; });
    for (const Malformed &m : malformedTable()) {
        const auto it = said.find(m.name);
        if (it == said.end())
            continue;
        SCOPED_TRACE(m.name);
        logged.clear();
        const QString path = writeFile(dir, m.name, m.bytes());
        const QString message = messageOf([&] { SpreadsheetReader::open(path)->sheet("Sheet1"); });
        EXPECT_EQ(message, QString("The workbook %1 cannot be read: it is damaged").arg(m.name));
        // Exactly one log line per failure, and the message itself carries only the generic
        // "damaged" text.
        ASSERT_EQ(logged.size(), 1);
        EXPECT_TRUE(logged[0].contains(path) && logged[0].contains(it->second)) << logged[0].toStdString();
    }
    qInstallMessageHandler(previous);
}

// What the heap holds for live allocations now; memory the allocator keeps aside after it is
// freed (AddressSanitizer's quarantine) does not count.
qint64 liveHeapBytes()
{
#if PELK_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    // glibc's uordblks counts bytes in use from the arena, and hblkhd counts bytes in blocks
    // mapped on their own. The sum covers small and large allocations alike.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// ru_maxrss is the process's peak resident size, in kilobytes on Linux. It never falls, so a
// difference shows only growth beyond the earlier peak.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ReaderTest, PartInflatingToOneGibibyteIsRefusedAtTheCapInLittleMemory)
{
    auto parts = workbookParts({""});
    for (ZipEntry &e : parts)
        if (e.name.endsWith("sheet1.xml")) {
            // After the prefix, the entry inflates to 1 << 30 = 1073741824 bytes.
            e = blankBomb(e.name, "<?xml version=\"1.0\"?><worksheet><sheetData>", std::uint64_t(1) << 30);
            e.claimedSize = 1000; // the headers' sizes are never believed
        }
    const QByteArray package = zipPackage(parts);
    // The whole package stays under 2 << 20 = 2 MiB.
    EXPECT_LT(package.size(), 2 << 20);
    const QString path = writeFile(dir, "bomb.xlsx", package);

    const long before = peakKilobytes();
    // Opening succeeds; the size cap applies only when the sheet part is read.
    auto reader = SpreadsheetReader::open(path);
    EXPECT_EQ(messageOf([&] { reader->sheet("Sheet1"); }),
              "The workbook bomb.xlsx cannot be read: the part xl/worksheets/sheet1.xml is larger than 256 MB");
    // A rise in peak of under 50 MiB (50 * 1024 kB) means the reader stops at the 256 MB cap while
    // inflating, without holding the inflated text.
    EXPECT_LT(peakKilobytes() - before, 50 * 1024);
}

TEST_F(ReaderTest, SizeHeadersAreNotBelieved)
{
    // A claim far too small and one near 4 GiB; in both, B1 still reads 7, so sizes come only from
    // inflating.
    for (std::uint32_t claimed : {20u, 0xFFFFFFF0u}) {
        SCOPED_TRACE(claimed);
        auto parts = workbookParts({"<row r=\"1\"><c r=\"B1\"><v>7</v></c></row>"});
        for (ZipEntry &e : parts)
            e.claimedSize = claimed;
        auto reader = SpreadsheetReader::openZipBytes(zipPackage(parts), "lying.xlsx");
        const import::Worksheet *sheet = reader->sheet("Sheet1");
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->cellText(1, 2), "7");
    }
}

TEST_F(ReaderTest, WorkbookCapCountsEveryPartRead)
{
    import::ReaderLimits small;
    // The rows alone take 1622 bytes (nine of 39 and thirty-one of 41), and the parts together
    // must pass 2000. The message's "0 MB" is 2000 bytes counted in whole megabytes.
    small.workbookBytes = 2000;
    QByteArray rows;
    for (int r = 1; r <= 40; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c></row>";
    EXPECT_EQ(messageOf([&] {
                  SpreadsheetReader::openZipBytes(zipPackage(workbookParts({rows})), "big.xlsx", small)->sheet("Sheet1");
              }),
              "The workbook big.xlsx cannot be read: the workbook is larger than 0 MB");
    // Back to the default limits, so only the cell cap applies below.
    small = {};
    // Forty cells against a cap of 39: one over.
    small.storedCells = 39;
    EXPECT_EQ(messageOf([&] {
                  SpreadsheetReader::openZipBytes(zipPackage(workbookParts({rows})), "many.xlsx", small)->sheet("Sheet1");
              }),
              "The workbook many.xlsx cannot be read: the worksheet has more than 39 cells");
}

TEST_F(ReaderTest, SheetOverTheCellCapIsRefusedInLittleMemory)
{
    // Written row by row as spreadsheet programs write it, with the range it spans.
    const QString path = dir.filePath("many.xlsx");
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    // 60000 rows of 10 numbers make 600000 cells, twice the cap set below.
    for (lxw_row_t r = 0; r < 60000; ++r)
        for (lxw_col_t c = 0; c < 10; ++c)
            worksheet_write_number(ws, r, c, r + c, nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);

    import::ReaderLimits limits;
    limits.storedCells = 300000;
    auto reader = SpreadsheetReader::open(path, limits);
    // Taken after open, so only the sheet read is measured; the progress callback samples the heap
    // while it runs.
    const qint64 before = liveHeapBytes();
    qint64 most = before;
    EXPECT_EQ(messageOf([&] { reader->sheet("Sheet1", [&] { most = std::max(most, liveHeapBytes()); }); }),
              "The workbook many.xlsx cannot be read: the worksheet has more than 300000 cells");
    // 4 << 20 is 4 MiB, far below what 300000 kept cells would need.
    EXPECT_LT(most - before, 4 << 20) << "the cells up to the cap are counted, not kept";
}

TEST_F(ReaderTest, SheetSpanningMoreCellsThanTheCapIsReadWhole)
{
    // Formatting far below the values widens the range a sheet says it spans.
    auto parts = workbookParts({"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>W101</t></is></c><c r=\"B1\"><v>3</v></c></row>"
                                "<row r=\"2\"><c r=\"A2\"><v>7</v></c></row>"
                                "<row r=\"900000\"><c r=\"J900000\" s=\"1\"/></row>"});
    std::int64_t once = 0;
    for (ZipEntry &e : parts) {
        // Only the sheet part holds <sheetData>, so only it gains the dimension. once sums every
        // part after this edit.
        e.content.replace("<sheetData>", "<dimension ref=\"A1:J900000\"/><sheetData>");
        once += e.content.size();
    }
    import::ReaderLimits limits;
    // Three cells hold values (A1, B1, A2), while the dimension spans 10 × 900000 = 9000000 cells.
    // Only the cells actually stored count against the cap.
    limits.storedCells = 3;
    // Room for every part read once (and the content types, never read), not for the sheet
    // read twice.
    limits.workbookBytes = once;
    auto reader = SpreadsheetReader::openZipBytes(zipPackage(parts), "wide.xlsx", limits);
    const import::Worksheet *sheet = reader->sheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    // J900000 has a style but no value, so the used range stays at two rows and two columns.
    EXPECT_EQ(rowsOf(*sheet), QStringList({"W101|3", "7|"}));
    EXPECT_EQ(sheet->usedRows(), 2);
}

TEST_F(ReaderTest, AReadingStoppedPartWayLeavesTheReaderAsBefore)
{
    // More shared strings than one piece of the inflated part, so that the reading stops
    // inside them.
    QByteArray strings;
    // 5000 strings, and the cell asks for the last one, index 4999, so a table cut short would
    // miss it.
    for (int i = 0; i < 5000; ++i)
        strings += "<si><t>Text number " + QByteArray::number(i) + "</t></si>";
    auto reader = SpreadsheetReader::openZipBytes(
        zipPackage(workbookParts({"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>4999</v></c></row>"}, strings)), "stopped.xlsx");
    // A type of the test's own, thrown from the progress callback, that must come out of the
    // reader unchanged.
    struct Stop {};
    EXPECT_THROW(reader->sheet("Sheet1", [] { throw Stop{}; }), Stop);
    // The second read must start afresh and give the full string table, not what the stopped read
    // had gathered.
    const import::Worksheet *sheet = reader->sheet("Sheet1");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->cellText(1, 1), "Text number 4999");
}

TEST_F(ReaderTest, WorkbookIsReadAgainOnlyWhenTheFileChanged)
{
    const QString first = writeFile(dir, "first.xlsx", bookPackage({{"A1"}}));
    const QString second = writeFile(dir, "second.xlsx", bookPackage({{"B1"}}));
    QStringList opened;
    import::WorkbookCache cache([&opened](const QString &path, const import::ReadProgress &) {
        opened << QFileInfo(path).fileName();
        return SpreadsheetReader::open(path);
    });
    auto book = cache.book(first);
    const import::Worksheet *sheet = book->sheet("Sheet1");
    // The same book pointer for the same unchanged file.
    EXPECT_EQ(cache.book(first), book);
    EXPECT_EQ(cache.book(first)->sheet("Sheet1"), sheet) << "the parsed sheet is kept";
    EXPECT_EQ(opened, QStringList{"first.xlsx"});

    // Another file, then the same size written anew with a later time, then another size.
    EXPECT_EQ(cache.book(second)->sheet("Sheet1")->cellText(1, 1), "B1");
    EXPECT_EQ(cache.book(first)->sheet("Sheet1")->cellText(1, 1), "A1");
    writeFile(dir, "first.xlsx", bookPackage({{"C1"}}));
    QFile touched(first);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A modification time 60 seconds ahead, so the rewrite of equal size differs in time even
    // where file times are coarse.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    EXPECT_EQ(cache.book(first)->sheet("Sheet1")->cellText(1, 1), "C1");
    writeFile(dir, "first.xlsx", bookPackage({{"Longer text"}}));
    EXPECT_EQ(cache.book(first)->sheet("Sheet1")->cellText(1, 1), "Longer text");
    // first, second, first again after second, first after the new time, first after the new size.
    EXPECT_EQ(opened, (QStringList{"first.xlsx", "second.xlsx", "first.xlsx", "first.xlsx", "first.xlsx"}));
    // A holder keeps its reading after the cache moved on.
    EXPECT_EQ(sheet->cellText(1, 1), "A1");
}

TEST_F(ReaderTest, LongSheetReadReportsProgress)
{
    QStringList rows;
    for (int r = 1; r <= 5000; ++r)
        rows << QString("Marker text %1|%1").arg(r);
    const QString path = writeFile(dir, "long.xlsx", bookPackage({rows}));
    auto reader = SpreadsheetReader::open(path);
    int ticks = 0;
    // 5000 rows, and the callback must be called at least three times during one sheet read.
    ASSERT_NE(reader->sheet("Sheet1", [&ticks] { ++ticks; }), nullptr);
    EXPECT_GE(ticks, 3);
}

TEST_F(ReaderTest, XlsFixtureThroughTheConverterCellByCell)
{
    auto reader = SpreadsheetReader::open(FixtureDir + "/two-sheets.xls");
    ASSERT_EQ(reader->sheetCount(), 2);
    EXPECT_EQ(reader->sheetName(0), "Data");
    EXPECT_EQ(reader->sheetName(1), "Other Sheet");
    // Opened as "data", found as "Data": lookup ignores case for converted workbooks too.
    const import::Worksheet *data = reader->sheet("data");
    ASSERT_NE(data, nullptr);
    // The formatted cell at G10 holds no value and does not count.
    EXPECT_EQ(data->usedRows(), 8);
    EXPECT_EQ(data->usedColumns(), 5);
    // Formula results come in as stored: a number (E7) and a text built from cells (C8).
    EXPECT_EQ(rowsOf(*data).mid(4), (QStringList{"||W101|12|2.5", "||W102 Ä|1E+20|True",
                                                 "||2024-03-05|2024-03-05 14:30:15|24", "||W101-12||"}));
    const import::Worksheet *other = reader->sheet("OTHER SHEET");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->usedColumns(), 30);
    // Each of the first three rows has its text in A and 29 separators for the other empty columns
    // of the 30.
    EXPECT_EQ(rowsOf(*other).mid(0, 3), (QStringList{"O1" + QString(29, u'|'), "O2" + QString(29, u'|'), "O3" + QString(29, u'|')}));
    EXPECT_EQ(other->cellText(5, 1), "c1");
    EXPECT_EQ(other->cellText(5, 30), "c30");
}

// The fixture with its first WRITEACCESS record turned into a FILEPASS record: the workbook
// says it is encrypted.
QByteArray lockedXls()
{
    QFile fixture(FixtureDir + "/two-sheets.xls");
    EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
    QByteArray bytes = fixture.readAll();
    // The first place the four header bytes occur; it must lie after the start of the file.
    const qsizetype at = bytes.indexOf(QByteArray("\x5C\x00\x70\x00", 4));
    EXPECT_GT(at, 0);
    QByteArray filePass("\x2F\x00\x36\x00\x01\x00\x01\x00\x01\x00", 10);
    filePass += QByteArray(48, '\x11');
    filePass += QByteArray("\x5C\x00\x36\x00", 4) + QByteArray(54, ' ');
    // The built block is 10 + 48 + 4 + 54 = 116 bytes and replaces exactly as many, so the file
    // keeps its length and layout.
    bytes.replace(at, filePass.size(), filePass);
    return bytes;
}

TEST_F(ReaderTest, DamagedAndProtectedCompoundFilesThroughTheConverter)
{
    const QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // The eight signature bytes of a compound file, followed by 2000 filler bytes that form no
    // valid compound file.
    const QString damaged = writeFile(dir, "damaged.xls", ole + QByteArray(2000, '\x5A'));
    EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(damaged); }),
              "The workbook damaged.xls cannot be read: it is damaged or is not an .xls workbook");
    const QString locked = writeFile(dir, "locked.xls", lockedXls());
    EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(locked); }), "The workbook locked.xls is protected by a password");
    // A package saved with a password is a compound file holding an encrypted package.
    QByteArray encrypted = ole + QByteArray(1000, '\0');
    // The name EncryptedPackage in UTF-16 little-endian: 16 letters, 32 bytes. fromRawData takes
    // the length because of the embedded zero bytes.
    encrypted += QByteArray::fromRawData("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);
    const QString lockedPackage = writeFile(dir, "locked.xlsx", encrypted + QByteArray(1000, '\0'));
    EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(lockedPackage); }), "The workbook locked.xlsx is protected by a password");
    // Reads that fail after the first block (a failed read stays where it was) end the search;
    // the first, of the kind's 8 bytes, is read 1.
    const QString unreadable = writeFile(dir, "unreadable.xls", ole + QByteArray(3 << 20, '\0'));
    int reads = 0;
    // Reads of this file fail from the third through the hundredth; the first two go through.
    testing_support::FileFaultScope faults([&](common::FileStep step, const QString &path) {
        // Past a hundred they go through, so that a search that keeps trying ends all the same.
        if (step == common::FileStep::Read && path == unreadable && ++reads > 2 && reads <= 100)
            throw common::PelkError(common::ErrDeviceIO);
    });
    EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(unreadable); }),
              "The workbook unreadable.xls cannot be read: a read of the file failed");
    // Three reads: two that succeeded, then the first failure, which ends the search without a
    // retry.
    EXPECT_EQ(reads, 3);
    // A file whose 8 bytes cannot be read is no file of another kind.
    const QString text = writeFile(dir, "unread.xlsx", "name,copies\nW1,2\n");
    reads = 0;
    // Replaces the hook of the scope, so here every read up to the hundredth fails, including the
    // first.
    faults.set([&](common::FileStep step, const QString &path) {
        if (step == common::FileStep::Read && path == text && ++reads <= 100)
            throw common::PelkError(common::ErrDeviceIO);
    });
    EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(text); }),
              "The workbook unread.xlsx cannot be read: a read of the file failed");
    // One read: the failed read of the opening 8 bytes ends the open at once, reported as a read
    // failure rather than as a file of the wrong kind.
    EXPECT_EQ(reads, 1);
}

// A stand-in for the converter: a shell script in its place, called with its four arguments.
QString stubConverter(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    // Owner-only read, write and execute, so the shell runs it. In the cases below, $4 is the path
    // the output is written to.
    const QString path = writeFile(dir, name, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Keeps the old value and whether the variable was set, so an existing empty variable comes
    // back empty rather than being removed.
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    // Both branches are cast to void so that the conditional operator accepts them. m_name is only
    // a pointer, so the name passed in must outlive the object.
    ~ScopedEnv() { m_had ? void(qputenv(m_name, m_old)) : void(qunsetenv(m_name)); }

private:
    const char *m_name;
    QByteArray m_old;
    bool m_had;
};

TEST_F(ReaderTest, ConverterFailuresBecomeMessagesAndLeaveNoFiles)
{
    const QString xls = dir.filePath("old.xls");
    ASSERT_TRUE(QFile::copy(FixtureDir + "/two-sheets.xls", xls));
    struct Case {
        const char *script;
        int wallMs;
        const char *message;
    };
    // A crash by signal, a sleep past a 300 ms limit, 3000000 bytes of output against a limit of 1
    // << 20 = 1048576, an error on stderr with exit 1, a clean exit with no output, and output
    // that starts like a zip but is none. exec makes sleep take over the shell's process, so the
    // process started is the one that sleeps.
    const Case cases[] = {
        {"kill -SEGV $$", 60000, "The workbook old.xls cannot be read: it is damaged or too large to read"},
        {"exec sleep 60", 300, "The workbook old.xls cannot be read: it took too long to read"},
        {"head -c 3000000 /dev/zero > \"$4\"", 60000, "The workbook old.xls cannot be read: the workbook holds too much data"},
        {"echo 'E Unsupported file format' >&2; exit 1", 60000,
         "The workbook old.xls cannot be read: it is damaged or is not an .xls workbook"},
        {"exit 0", 60000, "The workbook old.xls cannot be read: it is damaged or is not an .xls workbook"},
        {"printf 'PK\\003\\004 not a package' > \"$4\"", 60000, "The workbook old.xls cannot be read: it is damaged"},
    };
    // Every temporary folder of the conversions is made here, and must be gone after each.
    QTemporaryDir temporary;
    // Conversions place their temporary folders under TMPDIR, so pointing it here lets each case
    // check that nothing is left behind.
    ScopedEnv tmpdir("TMPDIR", QFile::encodeName(temporary.path()));
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        import::ReaderLimits l;
        // A new script name for each case, numbered converter1, converter2 and so on.
        l.converterPath = stubConverter(dir, QString("converter%1").arg(++n), c.script);
        l.converterWallMilliseconds = c.wallMs;
        l.converterOutputBytes = 1 << 20;
        EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(xls, l); }), c.message);
        EXPECT_TRUE(QDir(temporary.path()).isEmpty());
    }
    // With the default limits the fixture converts again, and the temporary folder is still empty
    // after a success.
    auto reader = SpreadsheetReader::open(xls);
    EXPECT_EQ(reader->sheetCount(), 2);
    EXPECT_TRUE(QDir(temporary.path()).isEmpty());
}

TEST_F(ReaderTest, WithoutTheConverterTheMessageNamesThePackage)
{
    const QString xls = dir.filePath("old.xls");
    ASSERT_TRUE(QFile::copy(FixtureDir + "/two-sheets.xls", xls));
    // Only absolute folders of PATH count: a converter in a relative one is never run.
    QTemporaryDir relative(QDir::currentPath() + "/convXXXXXX");
    stubConverter(relative, "ssconvert", "exit 0");
    // PATH holds an absolute folder that does not exist and the relative folder with an ssconvert
    // script, so no converter can be found.
    ScopedEnv path("PATH", "/nonexistent:" + QFile::encodeName(QDir::current().relativeFilePath(relative.path())));
    EXPECT_EQ(messageOf([&] { SpreadsheetReader::open(xls); }),
              "The workbook old.xls cannot be read: the reader for .xls workbooks is not installed on this computer. "
              "Please install the package gnumeric and try again.");
}

} // namespace

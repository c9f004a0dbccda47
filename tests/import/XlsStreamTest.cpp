// The helper's stream and the value texts both workbook kinds share.
#include "import/XlsStream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Collects what the callback writes into memory. open_memstream gives a FILE whose buffer and size
// are filled in as it is written, the writer is handed that FILE, and the bytes are copied into a
// string before the buffer is freed.
std::string written(const std::function<void(import::XlsStreamWriter &)> &write)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *f = open_memstream(&buffer, &size);
    import::XlsStreamWriter w(f);
    write(w);
    // The stream is closed before buffer and size are read, because open_memstream only brings
    // them up to date on flush or close.
    std::fclose(f);
    std::string out(buffer, size);
    std::free(buffer);
    return out;
}

// Four bytes, lowest first, so u32(1) is 01 00 00 00; the damaged streams below build their count
// fields with it.
std::string u32(std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

TEST(XlsStream, WrittenStreamParsesBack)
{
    const std::string bytes = written([](import::XlsStreamWriter &w) {
        w.begin();
        w.sheetName("One");
        w.sheetName("Zwei ä");
        w.beginSheet(1);
        w.cell(1, 3, "x");
        w.cell(2, 1, "y");
        // Column 16384 is accepted here, while 16385 is refused among the damaged streams.
        w.cell(2, 16384, "z");
        w.end();
    });
    import::XlsStreamContent c;
    std::string error;
    ASSERT_TRUE(import::parseXlsStream(bytes, c, &error)) << error;
    EXPECT_EQ(c.names, (std::vector<std::string>{"One", "Zwei ä"}));
    EXPECT_EQ(c.sheet, 1);
    ASSERT_EQ(c.cells.size(), 3u);
    EXPECT_EQ(c.cells[2].column, 16384u);
    EXPECT_EQ(c.cells[2].text, "z");
}

// Each stream is put together by hand from tag letters and 32-bit fields: N with a length and its
// text, B with a sheet index, C with row, column, length and text, and E at the end.
TEST(XlsStream, DamagedStreamsAreRefused)
{
    const std::string head = "PELKXLS1";
    const std::string name = "N" + u32(1) + "A";
    const std::string sheet = "B" + u32(0);
    // Row 0 and row 1048577 are refused, as are column 16385 and a sheet index with no name of its
    // own; with one name, index 0 passes and 1 fails.
    auto cell = [](std::uint32_t r, std::uint32_t c, const std::string &t) { return "C" + u32(r) + u32(c) + u32(std::uint32_t(t.size())) + t; };
    const struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"no magic", "PELKXLS2" + name + "E"},
        {"no end", head + name},
        {"bytes after the end", head + name + "E" + "E"},
        {"unknown tag", head + "Q"},
        {"name length past the end", head + "N" + u32(50) + "A"},
        {"empty name", head + "N" + u32(0) + "E"},
        {"sheet not named", head + name + "B" + u32(1) + "E"},
        {"cell before a sheet", head + name + cell(1, 1, "a") + "E"},
        {"row 0", head + name + sheet + cell(0, 1, "a") + "E"},
        {"row beyond the grid", head + name + sheet + cell(1048577, 1, "a") + "E"},
        {"column beyond the grid", head + name + sheet + cell(1, 16385, "a") + "E"},
        {"cells out of order", head + name + sheet + cell(2, 1, "a") + cell(1, 5, "b") + "E"},
        {"same cell twice", head + name + sheet + cell(2, 1, "a") + cell(2, 1, "b") + "E"},
        {"bad UTF-8", head + name + sheet + cell(1, 1, "\xC3(") + "E"},
        {"overlong UTF-8", head + name + sheet + cell(1, 1, "\xC0\xAF") + "E"},
        {"truncated UTF-8", head + name + sheet + cell(1, 1, "\xE2\x82") + "E"},
        {"cell text too long", head + name + sheet + "C" + u32(1) + u32(1) + u32(2u << 20) + "E"},
        {"name after the cells", head + name + sheet + name + "E"},
        {"password then more", head + "PE"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        import::XlsStreamContent content;
        std::string error;
        EXPECT_FALSE(import::parseXlsStream(c.bytes, content, &error));
        EXPECT_FALSE(error.empty());
        // Every refusal must set an error text and leave the content empty, even where a name
        // record was read before the damage.
        EXPECT_TRUE(content.names.empty() && content.cells.empty());
    }
}

// formatNumber keeps 15 significant digits, so 0.1 + 0.2 shows as 0.3 and 123456789012345678 shows
// as 1.23456789012346E+17. 1E+20 and 1E-05 take the exponent form, 100000000000000 and 0.0001 stay
// plain, and -0 shows as 0.
TEST(XlsStream, NumberAndDateTexts)
{
    const struct {
        double value;
        const char *text;
    } numbers[] = {{12, "12"}, {2.5, "2.5"}, {1e20, "1E+20"}, {-3, "-3"}, {0.1 + 0.2, "0.3"}, {-0.0, "0"},
                   {123456789012345678.0, "1.23456789012346E+17"}, {100000000000000, "100000000000000"},
                   {0.0001, "0.0001"}, {0.00001, "1E-05"}};
    for (const auto &n : numbers)
        EXPECT_EQ(import::formatNumber(n.value), n.text) << n.value;

    // Serial 60 gives 1900-02-29, so 61 is 1900-03-01. The fraction carries the time:
    // 0.604340277778 × 86400 is 52215 seconds, which is 14:30:15, while 45356.99999999 rounds up
    // to midnight of the next day and prints no time. Serial 0 in the 1904 system is 1904-01-01;
    // -1 and 2958466 give empty text.
    const struct {
        double serial;
        bool system1904, timeOnly;
        const char *text;
    } dates[] = {
        {1, false, false, "1900-01-01"},     {59, false, false, "1900-02-28"},
        {60, false, false, "1900-02-29"},    {61, false, false, "1900-03-01"},
        {45356, false, false, "2024-03-05"}, {45356.604340277778, false, false, "2024-03-05 14:30:15"},
        {45356.99999999, false, false, "2024-03-06"}, {0, true, false, "1904-01-01"},
        {0.75, false, true, "18:00:00"},     {-1, false, false, ""},
        {2958466, false, false, ""},
    };
    for (const auto &d : dates)
        EXPECT_EQ(import::formatDateSerial(d.serial, d.system1904, d.timeOnly), d.text) << d.serial;
}

} // namespace

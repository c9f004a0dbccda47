/*
 * Writes and parses a tagged byte stream of workbook contents, and formats numeric and date cells
 * as text. XlsStreamWriter appends the magic and then tagged records with 32-bit little-endian
 * counts, keeping the first write failure in m_ok. parseXlsStream walks the same records through a
 * bounds-checked Cursor, refuses any deviation and empties the content when it does. The writer
 * keeps no order itself, so its caller must call begin first and end, password or failure last.
 */
#include "import/XlsStream.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>

namespace import {

namespace {
constexpr char Magic[] = "PELKXLS1";
constexpr std::size_t MagicSize = sizeof(Magic) - 1;

// Decodes each multi-byte sequence from its lead byte, checks that every following byte is a
// continuation byte, then range-checks the code point.
bool validUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more;
        std::uint32_t cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence needs bytes i+1 to i+more, so a lead at index 0 with one more byte needs a
        // size of at least 2.
        if (i + more >= s.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Overlong forms, surrogates and values beyond Unicode are refused.
        if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)
            || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += more + 1;
    }
    return true;
}

class Cursor {
public:
    explicit Cursor(std::string_view b) : m_b(b) {}
    bool atEnd() const { return m_pos == m_b.size(); }
    bool byte(char &c)
    {
        if (m_pos >= m_b.size())
            return false;
        c = m_b[m_pos++];
        return true;
    }
    bool u32(std::uint32_t &v)
    {
        // Written as size minus position, which cannot wrap because the position never passes the
        // end.
        if (m_b.size() - m_pos < 4)
            return false;
        v = 0;
        // Little-endian: bytes 01 00 00 00 give 1.
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<unsigned char>(m_b[m_pos + k]);
        m_pos += 4;
        return true;
    }
    bool text(std::size_t max, std::string &out)
    {
        std::uint32_t n;
        // The length must fit both the cap and the bytes left before anything is copied.
        if (!u32(n) || n > max || m_b.size() - m_pos < n)
            return false;
        out.assign(m_b.substr(m_pos, n));
        m_pos += n;
        return validUtf8(out);
    }

private:
    std::string_view m_b;
    std::size_t m_pos = 0;
};
} // namespace

std::string formatNumber(double value)
{
    // Non-finite values give an empty text; -0 compares equal to 0 and also prints "0".
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return "0";
    // Whole numbers below 10^15 print as they are; most cells of a marker list are such.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        // Room for a sign and up to 15 digits: -42.0 prints "-42".
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        return std::string(digits, r.ptr);
    }
    char buf[40];
    // Fractions and large values take up to 15 significant digits with trailing zeros dropped: 0.1
    // + 0.2 gives "0.3", and 1e15 gives "1E+15".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string formatDateSerial(double serial, bool system1904, bool timeOnly)
{
    using namespace std::chrono;
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    double whole = std::floor(serial);
    // The fraction becomes whole seconds. A value that rounds up to 86400 moves to the next day's
    // midnight, so 0.999999999 gives 00:00:00 of day 1.
    long seconds = std::lround((serial - whole) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;
    }
    const int secs = static_cast<int>(seconds);
    char timeText[32];
    // 3725 seconds print as 01:02:05.
    std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    if (timeOnly)
        return timeText;
    const long day = static_cast<long>(whole);
    char dateText[32];
    // Day 60 of the 1900 system is the phantom date. Days below it count from 1899-12-31, so 1 is
    // 1900-01-01; days after it count from 1899-12-30, so 61 is 1900-03-01. The 1904 system counts
    // from 1904-01-01.
    if (!system1904 && day == 60) {
        std::snprintf(dateText, sizeof dateText, "1900-02-29");
    } else {
        sys_days base = system1904 ? sys_days(year(1904) / 1 / 1)
                                   : (day < 60 ? sys_days(year(1899) / 12 / 31) : sys_days(year(1899) / 12 / 30));
        const year_month_day ymd(base + days(day));
        std::snprintf(dateText, sizeof dateText, "%04d-%02u-%02u", int(ymd.year()), unsigned(ymd.month()),
                      unsigned(ymd.day()));
    }
    std::string out = dateText;
    // Midnight shows the date alone.
    if (seconds != 0)
        out += std::string(" ") + timeText;
    return out;
}

// The writer neither opens nor closes out.
XlsStreamWriter::XlsStreamWriter(std::FILE *out) : m_out(out) {}

void XlsStreamWriter::put(const void *data, std::size_t size)
{
    // After the first failed write every later put does nothing, so ok() tells whether the whole
    // stream went out.
    if (m_ok && size && std::fwrite(data, 1, size, m_out) != size)
        m_ok = false;
}

void XlsStreamWriter::putU32(std::uint32_t v)
{
    // Little-endian: 0x01020304 goes out as 04 03 02 01.
    const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    put(b, 4);
}

void XlsStreamWriter::begin() { put(Magic, MagicSize); }

void XlsStreamWriter::sheetName(std::string_view name)
{
    put("N", 1);
    putU32(static_cast<std::uint32_t>(name.size()));
    put(name.data(), name.size());
}

void XlsStreamWriter::beginSheet(std::uint32_t index)
{
    put("B", 1);
    putU32(index);
}

void XlsStreamWriter::cell(std::uint32_t row, std::uint32_t column, std::string_view text)
{
    put("C", 1);
    putU32(row);
    putU32(column);
    putU32(static_cast<std::uint32_t>(text.size()));
    put(text.data(), text.size());
}

void XlsStreamWriter::password() { put("P", 1); }

void XlsStreamWriter::failure(std::string_view reason)
{
    put("X", 1);
    putU32(static_cast<std::uint32_t>(reason.size()));
    put(reason.data(), reason.size());
}

void XlsStreamWriter::end()
{
    put("E", 1);
    // A failed flush counts as a failed write.
    if (m_ok && std::fflush(m_out) != 0)
        m_ok = false;
}

bool parseXlsStream(std::string_view bytes, XlsStreamContent &content, std::string *error)
{
    // Reset first, and fail empties it again, so a caller never sees part of a stream.
    content = {};
    auto fail = [&](const char *why) {
        if (error)
            *error = why;
        content = {};
        return false;
    };
    if (bytes.size() < MagicSize || std::memcmp(bytes.data(), Magic, MagicSize) != 0)
        return fail("the reading program gave no workbook data");
    Cursor in(bytes.substr(MagicSize));
    // Starting at 0 lets the first cell, at row and column 1 or more, pass the order check.
    std::uint32_t lastRow = 0, lastColumn = 0;
    for (;;) {
        char tag;
        if (!in.byte(tag))
            return fail("the workbook data ends early");
        switch (tag) {
        case 'N': {
            // Names may come only before the single 'B'.
            if (content.sheet >= 0)
                return fail("a worksheet name follows the cells");
            std::string name;
            if (!in.text(MaxSheetNameBytes, name) || name.empty())
                return fail("a worksheet name is damaged");
            content.names.push_back(std::move(name));
            break;
        }
        case 'B': {
            std::uint32_t index;
            if (content.sheet >= 0 || !in.u32(index) || index >= content.names.size())
                return fail("a worksheet is announced wrongly");
            content.sheet = index;
            break;
        }
        case 'C': {
            XlsStreamCell cell;
            if (content.sheet < 0 || !in.u32(cell.row) || !in.u32(cell.column))
                return fail("a cell is damaged");
            if (cell.row < 1 || cell.row > MaxRows || cell.column < 1 || cell.column > MaxColumns)
                return fail("a cell lies outside the worksheet");
            // Cells must run strictly row by row. After (2, 5), both (2, 5) and (1, 9) are
            // refused, while (2, 6) and (3, 1) pass.
            if (cell.row < lastRow || (cell.row == lastRow && cell.column <= lastColumn))
                return fail("the cells are out of order");
            // The cap is checked before the cell's text is read.
            if (content.cells.size() >= MaxStoredCells)
                return fail("the worksheet has more than 5,000,000 cells");
            if (!in.text(MaxCellBytes, cell.text))
                return fail("a cell's text is damaged");
            lastRow = cell.row;
            lastColumn = cell.column;
            content.cells.push_back(std::move(cell));
            break;
        }
        case 'P':
            if (!in.atEnd())
                return fail("the workbook data goes on after its end");
            // A password or failure record ends the stream and drops the names and cells read so
            // far.
            content = {};
            content.password = true;
            return true;
        case 'X': {
            std::string reason;
            if (!in.text(1024, reason) || !in.atEnd())
                return fail("the workbook data is damaged");
            content = {};
            // An empty reason still leaves failure non-empty, so it stays distinguishable from a
            // normal stream.
            content.failure = reason.empty() ? std::string("unknown error") : reason;
            return true;
        }
        case 'E':
            if (!in.atEnd())
                return fail("the workbook data goes on after its end");
            // A stream with names but no 'B' ends here with sheet still at -1.
            return true;
        default:
            return fail("the workbook data is damaged");
        }
    }
}

} // namespace import

#pragma once

// The stream the .xls helper writes to its standard output and the reader parses. Plain C++
// so that the helper needs no Qt. Layout, all integers unsigned 32-bit little-endian:
//   "PELKXLS1"
//   'N' length bytes           a worksheet name (UTF-8), once for each worksheet, in order
//   'B' index                  the cells of worksheet <index> follow
//   'C' row column length bytes  one cell's text (UTF-8), rows and columns from 1, row by row
//   'P'                        the workbook is protected by a password (ends the stream)
//   'X' length bytes           the workbook cannot be read, with the reason (ends the stream)
//   'E'                        end of a complete stream
// The parser accepts nothing else: no trailing bytes, no cells out of order or out of range.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace import {

// Caps shared by both workbook formats.
inline constexpr std::uint32_t MaxRows = 1048576;
inline constexpr std::uint32_t MaxColumns = 16384;
inline constexpr std::size_t MaxStoredCells = 5000000;
inline constexpr std::size_t MaxCellBytes = 1 << 20;
inline constexpr std::size_t MaxSheetNameBytes = 1024;

// A number as the cell shows it in general format: up to 15 significant digits, with an
// exponent only for very large or very small values ("12", "2.5", "1E+20", "1E-05").
std::string formatNumber(double value);

// A date serial of the 1900 system (with its phantom 29 February 1900) or the 1904 system as
// "YYYY-MM-DD", with " hh:mm:ss" when it has a time of day; a time-only format gives
// "hh:mm:ss". Empty for serials no date can have.
std::string formatDateSerial(double serial, bool system1904, bool timeOnly);

class XlsStreamWriter {
public:
    explicit XlsStreamWriter(std::FILE *out);
    void begin();
    void sheetName(std::string_view name);
    void beginSheet(std::uint32_t index);
    void cell(std::uint32_t row, std::uint32_t column, std::string_view text);
    void password();
    void failure(std::string_view reason);
    void end();
    bool ok() const { return m_ok; }

private:
    void put(const void *data, std::size_t size);
    void putU32(std::uint32_t v);
    std::FILE *m_out;
    bool m_ok = true;
};

struct XlsStreamCell {
    std::uint32_t row;
    std::uint32_t column;
    std::string text;
};

struct XlsStreamContent {
    std::vector<std::string> names;
    bool password = false;
    std::string failure;      // the helper's reason when it could not read the workbook
    long sheet = -1;          // the worksheet whose cells came, -1 none
    std::vector<XlsStreamCell> cells;
};

// Parses a complete stream; false with a reason in *error when it is not one.
bool parseXlsStream(std::string_view bytes, XlsStreamContent &content, std::string *error);

} // namespace import

#pragma once

// Caps and value texts shared by every workbook the reader reads.

#include <cstddef>
#include <cstdint>
#include <string>

namespace import {

inline constexpr std::uint32_t MaxRows = 1048576;
inline constexpr std::uint32_t MaxColumns = 16384;
inline constexpr std::size_t MaxCellBytes = 1 << 20;

// A number as the cell shows it in general format: up to 15 significant digits, with an
// exponent only for very large or very small values ("12", "2.5", "1E+20", "1E-05").
std::string formatNumber(double value);

// A date serial of the 1900 system (with its phantom 29 February 1900) or the 1904 system as
// "YYYY-MM-DD", with " hh:mm:ss" when it has a time of day; a time-only format gives
// "hh:mm:ss". Empty for serials no date can have.
std::string formatDateSerial(double serial, bool system1904, bool timeOnly);

} // namespace import

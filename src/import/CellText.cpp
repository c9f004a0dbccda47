/*
 * Turns numeric cell values into the text a sheet would show. formatNumber prints general-format
 * numbers and formatDateSerial prints date serials of either date system. Both give an empty
 * string for non-finite values.
 */
#include "import/CellText.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace import {

std::string formatNumber(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return "0";
    // Whole numbers below 10^15 print as they are; most cells of a marker list are such.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
        char digits[24];
        // Values under 10^15 have at most 16 digits plus a sign, so the 24-byte buffer is enough.
        const auto r = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value));
        return std::string(digits, r.ptr);
    }
    char buf[40];
    // %.15G keeps 15 significant digits and uses an exponent only when needed. Example: 2.5 gives
    // "2.5" and 1e20 gives "1E+20".
    std::snprintf(buf, sizeof buf, "%.15G", value);
    return buf;
}

std::string formatDateSerial(double serial, bool system1904, bool timeOnly)
{
    using namespace std::chrono;
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    double whole = std::floor(serial);
    long seconds = std::lround((serial - whole) * 86400.0);
    // A fraction that rounds up to a full day carries into the next date. Example: 0.999999999
    // becomes day 1 at 00:00:00.
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += 1;
    }
    const int secs = static_cast<int>(seconds);
    char timeText[32];
    std::snprintf(timeText, sizeof timeText, "%02d:%02d:%02d", secs / 3600, secs / 60 % 60, secs % 60);
    if (timeOnly)
        return timeText;
    const long day = static_cast<long>(whole);
    char dateText[32];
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
    // A date at midnight shows no time.
    if (seconds != 0)
        out += std::string(" ") + timeText;
    return out;
}

} // namespace import

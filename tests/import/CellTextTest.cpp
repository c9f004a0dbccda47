// The texts the reader gives numbers and dates.
#include "import/CellText.h"

#include <gtest/gtest.h>

namespace {

// Checks the texts the reader gives cell values: numbers keep 15 significant digits, switch to
// E+nn or E-nn exponents at the sizes shown, and give negative zero as 0; date serials are read in
// the 1900 system, where serial 60 stays 29 February, or in the 1904 system, and can be read as a
// time alone.
TEST(CellText, NumberAndDateTexts)
{
    const struct {
        double value;
        const char *text;
    } numbers[] = {{12, "12"}, {2.5, "2.5"}, {1e20, "1E+20"}, {-3, "-3"}, {0.1 + 0.2, "0.3"}, {-0.0, "0"},
                   {123456789012345678.0, "1.23456789012346E+17"}, {100000000000000, "100000000000000"},
                   {0.0001, "0.0001"}, {0.00001, "1E-05"}};
    for (const auto &n : numbers)
        EXPECT_EQ(import::formatNumber(n.value), n.text) << n.value;

    // 45356.99999999 rounds up to the next midnight and shows no time; -1 and 2958466 fall outside
    // the range and give an empty text.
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

#pragma once

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace common {

// The number a text begins with: leading blanks skipped, an optional sign, digits with at
// most one point and an optional exponent ("12ab" 12, "1e3" 1000); 0 when there is none.
double leadingNumber(const QString &text);

// The nearest whole number, a half going to the even neighbour, held within the type.
template <typename Int>
Int toWhole(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::nearbyint(value); // the default rounding sends halves to even
    return static_cast<Int>(
        std::clamp(r, double(std::numeric_limits<Int>::min()), double(std::numeric_limits<Int>::max())));
}

// The whole number a box holds: its leading number, rounded and held as toWhole does.
template <typename Int>
Int wholeNumberOf(const QString &text)
{
    return toWhole<Int>(leadingNumber(text));
}

// A count box's text: "1" when the number it begins with is below 1, else as it is.
QString atLeastOne(const QString &text);

} // namespace common

#include "time/Time.h"

#include <cmath>
#include <limits>

Time Time::operator*(Float factor) const
{
    // Double keeps every count up to 2^53 exact, which a 32-bit float would not.
    const Float64 product = static_cast<Float64>(m_nValue) * static_cast<Float64>(factor);
    if (std::isnan(product))
        return Time(0);
    if (product >= 0.0)
    {
        if (product >= 18446744073709551616.0)
            return Time(std::numeric_limits<Int64U>::max());
        return Time(static_cast<Int64U>(product));
    }
    // A negative factor wraps like the rest of the arithmetic.
    if (product <= -9223372036854775808.0)
        return Time(static_cast<Int64U>(std::numeric_limits<Int64>::min()));
    return Time(static_cast<Int64U>(static_cast<Int64>(product)));
}

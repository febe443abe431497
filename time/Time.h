// Time: a count of microseconds. Sums and differences wrap like the unsigned 64-bit value they
// are, so a step computed as "now - start - elapsed" never needs a sign check.
#pragma once

#include "core/Types.h"

#include <compare>

class Time
{
public:
    constexpr Time(Int64U microseconds = 0) : m_nValue(microseconds) {}

    constexpr Int64U GetValue() const { return m_nValue; }
    constexpr Float64 ToSeconds() const { return static_cast<Float64>(m_nValue) / 1000000.0; }

    constexpr Time operator+(const Time& other) const { return Time(m_nValue + other.m_nValue); }
    constexpr Time operator-(const Time& other) const { return Time(m_nValue - other.m_nValue); }
    constexpr Time& operator+=(const Time& other)
    {
        m_nValue += other.m_nValue;
        return *this;
    }
    constexpr Time& operator-=(const Time& other)
    {
        m_nValue -= other.m_nValue;
        return *this;
    }

    // Scaled time, truncated toward zero. Out-of-range products are clamped instead of being
    // left to an undefined float-to-integer conversion.
    Time operator*(Float factor) const;

    constexpr bool operator==(const Time& other) const = default;
    constexpr auto operator<=>(const Time& other) const = default;

private:
    Int64U m_nValue;
};

inline Time operator*(Float factor, const Time& time)
{
    return time * factor;
}

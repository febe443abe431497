// Numeric constants and single-precision scalar helpers of the math library.
// The throwing helpers keep their message formatting out of line so the fast path stays small.
#pragma once

#include "core/Types.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <type_traits>

// --- Constants -----------------------------------------------------------------------------------

inline constexpr Float g_f32Epsilon = 0.000001f;
inline constexpr Float64 g_f64Epsilon = 1e-12;
inline constexpr Float g_fMinFloat32 = -FLT_MAX; // the lowest value, unlike g_fMinFloat64
inline constexpr Float g_fMaxFloat32 = FLT_MAX;
inline constexpr Float64 g_fMinFloat64 = DBL_MIN; // the smallest positive normal double
inline constexpr Float64 g_fMaxFloat64 = DBL_MAX;
inline constexpr Int8 g_nMinInt8 = -128;
inline constexpr Int8 g_nMaxInt8 = 127;
inline constexpr Int8U g_nMinInt8U = 0;
inline constexpr Int8U g_nMaxInt8U = 255;
inline constexpr Int16 g_nMinInt16 = -32768;
inline constexpr Int16 g_nMaxInt16 = 32767;
inline constexpr Int16U g_nMinInt16U = 0;
inline constexpr Int16U g_nMaxInt16U = 65535;
inline constexpr Int32 g_nMinInt32 = -2147483647 - 1;
inline constexpr Int32 g_nMaxInt32 = 2147483647;
inline constexpr Int32U g_nMinInt32U = 0;
inline constexpr Int32U g_nMaxInt32U = 4294967295u;

// Rounded to single precision on purpose: scripts (as _PI_, _2PI_, _PI2_, _PI3_, _PI4_ and
// _INV_PI_) and the rotation code see exactly these values.
inline constexpr Float g_fPi = 3.14159265358979323846f;
inline constexpr Float g_fTwoPi = 6.28318530717958647692f;
inline constexpr Float g_fHalfPi = 1.57079632679489661923f;
inline constexpr Float g_fThirdPi = 1.04719755119659774615f;
inline constexpr Float g_fQuarterPi = 0.78539816339744830962f;
inline constexpr Float g_fInvPi = 0.31830988618379067154f;

// --- Conversions ---------------------------------------------------------------------------------

// v truncated toward zero and held within I's range, NaN giving 0: how script numbers become
// integers everywhere, defined for every input.
template <class I>
constexpr I SaturatingTruncate(Float64 v)
{
    static_assert(std::is_integral_v<I>);
    if (!(v == v))
        return 0;
    if (v <= static_cast<Float64>(std::numeric_limits<I>::min()))
        return std::numeric_limits<I>::min();
    if (v >= static_cast<Float64>(std::numeric_limits<I>::max()))
        return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}

// --- Error reporting (out of line; every message is built only here) ---------------------------

[[noreturn]] void MathThrowNegativeSqrt(Float64 x);
[[noreturn]] void MathThrowDivideByZero(const char* message);
[[noreturn]] void MathThrowRunTime(const char* message);
[[noreturn]] void MathThrowLogic(const char* message);
[[noreturn]] void MathThrowOutOfRange(const char* message);
[[noreturn]] void MathThrowInvalidArgument(const char* message);

// --- Scalar functions ----------------------------------------------------------------------------

inline Float Absf(Float x)
{
    return std::fabs(x);
}
inline Float Ceilf(Float x)
{
    return std::ceil(x);
}
inline Float Floorf(Float x)
{
    return std::floor(x);
}
inline Float Fmodf(Float x, Float y)
{
    return std::fmod(x, y);
}
inline Float Expf(Float x)
{
    return std::exp(x);
}
inline Float Lnf(Float x)
{
    return std::log(x);
}
inline Float Logf(Float x)
{
    return std::log10(x);
}
inline Float Cosf(Float x)
{
    return std::cos(x);
}
inline Float Sinf(Float x)
{
    return std::sin(x);
}
inline Float Tanf(Float x)
{
    return std::tan(x);
}

// Throws InvalidArgumentException "negative square root : x = %f" for x < 0.
inline Float Sqrtf(Float x)
{
    if (x < 0.0f)
        MathThrowNegativeSqrt(x);
    return std::sqrt(x);
}

inline Float DegToRad(Float d)
{
    return d * 3.1415927f / 180.0f;
}
inline Float RadToDeg(Float r)
{
    return r * 180.0f / 3.1415927f;
}

inline Float Signf(Float x)
{
    return x >= 0.0f ? 1.0f : -1.0f;
}
inline Float SignOrZerof(Float x)
{
    return Absf(x) < g_f32Epsilon ? 0.0f : Signf(x);
}

inline Float Minf(Float a, Float b)
{
    return a < b ? a : b;
}
inline Float Maxf(Float a, Float b)
{
    return a > b ? a : b;
}

inline Float Stepf(Float a, Float b)
{
    return b <= a ? 1.0f : 0.0f;
}
inline Float Lerpf(Float t, Float a, Float b)
{
    return (1.0f - t) * a + t * b;
}

// Throws InvalidArgumentException when max < min.
Float Clampf(Float x, Float min, Float max);
// Both throw InvalidArgumentException for edge1 < edge0 and DivideByZeroException for equal edges.
Float LerpStepf(Float x, Float edge0, Float edge1);
Float SmoothStepf(Float x, Float edge0, Float edge1);

inline Bool IsPowerOfTwo(Int32U n)
{
    return n != 0 && (n & (n - 1)) == 0;
}

// Bit smearing: 0 gives 0, and values above 2^31 wrap to 0.
inline Int32U CeilPowerOfTwo(Int32U n)
{
    Int32U v = n - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v + 1;
}

inline Int32U FloorPowerOfTwo(Int32U n)
{
    Int32U v = n;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return v - (v >> 1);
}

// Unmasks invalid operation, division by zero and overflow on the calling thread only; the
// inexact, underflow and denormal masks stay as they were.
void EnableFloatingPointExceptions();

// --- Helpers shared by the templates (float, double and int instances) --------------------------

template <class T>
inline T MathAbs(T v)
{
    return v < T(0) ? -v : v;
}

// Tolerant comparison used by every == of the library.
template <class T>
inline Bool MathNearlyEqual(T a, T b)
{
    return MathAbs(a - b) < g_f32Epsilon;
}

// Square root with the domain check of Sqrtf, in the precision of T.
template <class T>
inline T MathSqrt(T v)
{
    if constexpr (sizeof(T) > sizeof(Float) && !std::is_integral_v<T>)
    {
        if (v < T(0))
            MathThrowNegativeSqrt(static_cast<Float64>(v));
        return std::sqrt(v);
    }
    else
    {
        return static_cast<T>(Sqrtf(static_cast<Float>(v)));
    }
}

// acos with its argument clamped: rounding can push a unit quaternion's w just past 1.
template <class T>
inline T MathAcos(T v)
{
    if (v > T(1))
        v = T(1);
    else if (v < T(-1))
        v = T(-1);
    return static_cast<T>(std::acos(v));
}

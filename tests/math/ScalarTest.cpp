// Constants, scalar helpers and their error messages.
#include "math/MathUtils.h"

#include "MathTestSupport.h"

#include <cmath>
#include <limits>

TEST(MathConstants, ExactValues)
{
    // Widening to double exposes the value the float really holds: 1e-6 is not representable and
    // is stored slightly below.
    EXPECT_EQ(double(g_f32Epsilon), 9.999999974752427e-07);
    EXPECT_EQ(g_f64Epsilon, 1e-12);
    EXPECT_EQ(double(g_fMinFloat32), -3.4028234663852886e38);
    EXPECT_EQ(double(g_fMaxFloat32), 3.4028234663852886e38);
    // Unlike g_fMinFloat32, which is the most negative float, this is the smallest positive normal
    // double. It cannot serve as a lower bound for negative values.
    EXPECT_EQ(g_fMinFloat64, 2.2250738585072014e-308);
    EXPECT_EQ(g_fMaxFloat64, 1.7976931348623157e308);
    // The casts make the 8-bit constants compare and print as numbers instead of characters.
    EXPECT_EQ(int(g_nMinInt8), -128);
    EXPECT_EQ(int(g_nMaxInt8), 127);
    EXPECT_EQ(int(g_nMinInt8U), 0);
    EXPECT_EQ(int(g_nMaxInt8U), 255);
    EXPECT_EQ(g_nMinInt16, -32768);
    EXPECT_EQ(g_nMaxInt16, 32767);
    EXPECT_EQ(g_nMinInt16U, 0);
    EXPECT_EQ(g_nMaxInt16U, 65535);
    // Taken from numeric_limits because 2147483648 does not fit a 32-bit int, so the minimum
    // cannot be written directly as a negated int literal.
    EXPECT_EQ(g_nMinInt32, std::numeric_limits<Int32>::min());
    EXPECT_EQ(g_nMaxInt32, 2147483647);
    EXPECT_EQ(g_nMinInt32U, 0u);
    EXPECT_EQ(g_nMaxInt32U, 4294967295u);
    // The nearest float to pi lies about 8.7e-8 above it, so the expected values are those of the
    // rounded constants.
    EXPECT_EQ(double(g_fPi), 3.1415927410125732);
    EXPECT_EQ(double(g_fTwoPi), 6.2831854820251465);
    EXPECT_EQ(double(g_fHalfPi), 1.5707963705062866);
    EXPECT_EQ(double(g_fThirdPi), 1.0471975803375244);
    EXPECT_EQ(double(g_fQuarterPi), 0.7853981852531433);
    EXPECT_EQ(double(g_fInvPi), 0.31830987334251404);
}

struct ScalarCase
{
    const char* name;
    // Computed while the table is being built, so a helper that throws ends the test before a
    // single row is compared.
    float value;
    float expected;
};

TEST(MathScalar, Table)
{
    // SignOrZerof treats 5e-7 as zero, whereas Signf never returns 0 and gives 1 for it. Stepf
    // yields 1 once its first argument reaches the second. SmoothStepf(0.25, 0, 1) is 0.0625 * (3
    // - 0.5) = 0.15625. Clampf accepts equal bounds, and Fmodf takes the sign of the dividend.
    const ScalarCase cases[] = {
        {"Sqrtf(0)", Sqrtf(0.0f), 0.0f},
        {"Sqrtf(2.25)", Sqrtf(2.25f), 1.5f},
        {"SignOrZerof(5e-7)", SignOrZerof(0.0000005f), 0.0f},
        {"SignOrZerof(-2e-6)", SignOrZerof(-0.000002f), -1.0f},
        {"Signf(0)", Signf(0.0f), 1.0f},
        {"Signf(-3)", Signf(-3.0f), -1.0f},
        {"Stepf(1, 2)", Stepf(1, 2), 0.0f},
        {"Stepf(2, 1)", Stepf(2, 1), 1.0f},
        {"Stepf(1, 1)", Stepf(1, 1), 1.0f},
        {"Lerpf(0.25, 0, 8)", Lerpf(0.25f, 0, 8), 2.0f},
        {"LerpStepf(0.5, 0, 1)", LerpStepf(0.5f, 0, 1), 0.5f},
        {"LerpStepf(0, 0, 1)", LerpStepf(0, 0, 1), 0.0f},
        {"LerpStepf(3, 1, 2)", LerpStepf(3, 1, 2), 1.0f},
        {"LerpStepf(1.5, 1, 3)", LerpStepf(1.5f, 1, 3), 0.25f},
        {"SmoothStepf(0.5, 0, 1)", SmoothStepf(0.5f, 0, 1), 0.5f},
        {"SmoothStepf(0.25, 0, 1)", SmoothStepf(0.25f, 0, 1), 0.15625f},
        {"SmoothStepf(-1, 0, 1)", SmoothStepf(-1, 0, 1), 0.0f},
        {"SmoothStepf(9, 0, 1)", SmoothStepf(9, 0, 1), 1.0f},
        {"Clampf(0.5, 0, 1)", Clampf(0.5f, 0, 1), 0.5f},
        {"Clampf(-1, 0, 1)", Clampf(-1, 0, 1), 0.0f},
        {"Clampf(2, 0, 1)", Clampf(2, 0, 1), 1.0f},
        {"Clampf(5, 3, 3)", Clampf(5, 3, 3), 3.0f},
        {"DegToRad(180)", DegToRad(180), 3.1415927f},
        {"RadToDeg(pi/2)", RadToDeg(g_fHalfPi), 90.0f},
        {"Minf(2, -1)", Minf(2, -1), -1.0f},
        {"Maxf(2, -1)", Maxf(2, -1), 2.0f},
        {"Absf(-2.5)", Absf(-2.5f), 2.5f},
        {"Ceilf(1.2)", Ceilf(1.2f), 2.0f},
        {"Floorf(-1.2)", Floorf(-1.2f), -2.0f},
        {"Fmodf(7, 3)", Fmodf(7, 3), 1.0f},
        {"Fmodf(-7, 3)", Fmodf(-7, 3), -1.0f},
        {"Expf(0)", Expf(0), 1.0f},
        {"Lnf(e)", Lnf(2.7182817f), 1.0f},
        {"Logf(1000)", Logf(1000), 3.0f},
        {"Cosf(pi)", Cosf(g_fPi), -1.0f},
        {"Sinf(pi/2)", Sinf(g_fHalfPi), 1.0f},
        {"Tanf(pi/4)", Tanf(g_fQuarterPi), 1.0f},
    };
    for (const ScalarCase& c : cases)
        EXPECT_NEAR(c.value, c.expected, 1e-6f) << c.name;

    // Outside their domains the standard functions keep their special values.
    EXPECT_TRUE(std::isinf(Lnf(0)) && Lnf(0) < 0);
    EXPECT_TRUE(std::isnan(Fmodf(1, 0)));
}

TEST(MathScalar, ErrorsCarryTheirMessages)
{
    // The lambda delays the call until the helper is ready to catch. The numbers appear in the
    // message with six decimals.
    ExpectThrowExactly<InvalidArgumentException>([] { Sqrtf(-1); },
                                                 "negative square root : x = -1.000000");
    ExpectThrowExactly<InvalidArgumentException>(
        [] { Clampf(2, 1, 0); },
        "invalid clamp range : min (1.000000) is greater than max (0.000000)");
    ExpectThrowExactly<InvalidArgumentException>(
        [] { LerpStepf(0.5f, 1, 0); },
        "LerpStep : edge0 (1.000000) must be lower than edge1 (0.000000)");
    // The edges differ by about 1.2e-7, which counts as equal. The order is right, yet dividing by
    // such a gap is refused, and both edges print as 1.000000.
    ExpectThrowExactly<DivideByZeroException>(
        [] { LerpStepf(0.5f, 1, 1.0000001f); },
        "LerpStep : edge0 (1.000000) edge1 (1.000000) must not be equal !");
    ExpectThrowExactly<InvalidArgumentException>(
        [] { SmoothStepf(0.5f, 2, 1); },
        "SmoothStep : edge0 (2.000000) must be lower than edge1 (1.000000)");
    // Equal edges raise a different exception type from reversed ones, so callers can tell the two
    // apart.
    ExpectThrowExactly<DivideByZeroException>(
        [] { SmoothStepf(0.5f, 3, 3); },
        "SmoothStep : edge0 (3.000000) edge1 (3.000000) must not be equal !");
}

TEST(MathScalar, PowersOfTwo)
{
    struct Case
    {
        Int32U n, ceil, floor;
        bool isPower;
    };
    // Zero maps to zero and is not a power, although the common test n & (n - 1) == 0 would accept
    // it. 600 lies between 512 and 1024. The largest power that fits 32 bits is 2^31, so larger
    // inputs still have a floor but no ceiling.
    const Case cases[] = {
        {0, 0, 0, false},
        {1, 1, 1, true},
        {2, 2, 2, true},
        {3, 4, 2, false},
        {512, 512, 512, true},
        {600, 1024, 512, false},
        {0x80000000u, 0x80000000u, 0x80000000u, true},
        {0x80000001u, 0, 0x80000000u, false}, // above 2^31 the ceiling wraps to 0
        {0xFFFFFFFFu, 0, 0x80000000u, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(CeilPowerOfTwo(c.n), c.ceil) << c.n;
        EXPECT_EQ(FloorPowerOfTwo(c.n), c.floor) << c.n;
        EXPECT_EQ(IsPowerOfTwo(c.n), c.isPower) << c.n;
    }
}

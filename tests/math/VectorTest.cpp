// Vector2D/3D/4D: tolerant equality, products, and the null-divisor checks of each size.
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "math/Vector4D.h"

#include "MathTestSupport.h"

#include <cmath>
#include <type_traits>

// Checks vectors of two, three and four components in float, int and double: storage, tolerant
// comparison, arithmetic, norms and the reaction to a null divisor. The static assertions stop the
// build if a float vector gains padding, since Address() hands its components out as consecutive
// floats. Each test builds its own vectors, so their order doesn't matter. Scalar results are
// compared exactly because the chosen inputs give whole numbers that float holds without rounding.
static_assert(sizeof(Vector2Df) == 2 * sizeof(float) && sizeof(Vector3Df) == 3 * sizeof(float) &&
              sizeof(Vector4Df) == 4 * sizeof(float));
static_assert(std::is_trivially_copyable_v<Vector3Df> && std::is_standard_layout_v<Vector4Df>);

TEST(Vector, ConstructorsAndAccess)
{
    EXPECT_TRUE(Near(Vector3Df(), Vector3Df(0, 0, 0)));
    EXPECT_TRUE(Near(Vector4Df(2.5f), Vector4Df(2.5f, 2.5f, 2.5f, 2.5f)));
    Vector4Df v(1, 2, 3, 4);
    // W() returns a reference, so this write must show up as the fourth element behind Address().
    v.W() = 9;
    EXPECT_EQ(v.Address()[3], 9.0f);
    EXPECT_EQ(v.Address()[1], v.Y());
    v.Set(5, 6, 7, 8);
    EXPECT_EQ(v.X() + v.Z(), 12.0f);
}

TEST(Vector, EqualityToleratesEpsilon)
{
    EXPECT_TRUE(Vector3Df(1, 2, 3) == Vector3Df(1.0000005f, 2, 3));
    EXPECT_FALSE(Vector3Df(1, 2, 3) == Vector3Df(1.00001f, 2, 3));
    EXPECT_TRUE(Vector3Df(1, 2, 3) != Vector3Df(1, 2, 3.1f));
    // Together with the next case this brackets the tolerance: a component may differ by 0.0000009
    // either way, but 0.0000011 in a single component already makes the vectors unequal.
    EXPECT_TRUE(Vector2Df(0, 0) == Vector2Df(0.0000009f, -0.0000009f));
    EXPECT_FALSE(Vector4Df(0, 0, 0, 0) == Vector4Df(0, 0, 0, 0.0000011f));
}

TEST(Vector, Products)
{
    EXPECT_EQ(Vector3Df(1, 2, 3) * Vector3Df(4, 5, 6), 32.0f);
    EXPECT_EQ(Vector2Df(1, 2) * Vector2Df(3, 4), 11.0f);
    EXPECT_EQ(Vector4Df(1, 2, 3, 4) * Vector4Df(1, 1, 1, 1), 10.0f);
    EXPECT_TRUE(Near(Cross(Vector3Df(1, 0, 0), Vector3Df(0, 1, 0)), Vector3Df(0, 0, 1)));
    // Components are 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3; swapping the operands would
    // flip every sign.
    EXPECT_TRUE(Near(Cross(Vector3Df(1, 2, 3), Vector3Df(4, 5, 6)), Vector3Df(-3, 6, -3)));
    EXPECT_TRUE(Near(2 * Vector4Df(1, 2, 3, 4), Vector4Df(2, 4, 6, 8)));
    EXPECT_TRUE(Near(Vector4Df(1, 2, 3, 4) * 2, Vector4Df(2, 4, 6, 8)));
    EXPECT_TRUE(
        Near(Vector3Df(1, 2, 3) + Vector3Df(1, 1, 1) - Vector3Df(0, 3, 0), Vector3Df(2, 0, 4)));
    EXPECT_TRUE(Near(-Vector2Df(1, -2), Vector2Df(-1, 2)));
    EXPECT_TRUE(Near(Vector4Df(2, 4, 6, 8) / 2, Vector4Df(1, 2, 3, 4)));
    EXPECT_EQ(Vector4Df(1, 2, 3, 4).SquaredNorm(), 30.0f);
    EXPECT_EQ(Vector2Df(3, 4).Norm(), 5.0f);
}

TEST(Vector, NormalizeReturnsThePreviousNorm)
{
    Vector3Df v(3, 4, 0);
    // The returned value is the length before scaling, so a caller gets both the 5 and the unit
    // vector from one call.
    EXPECT_EQ(v.Normalize(), 5.0f);
    EXPECT_TRUE(Near(v, Vector3Df(0.6f, 0.8f, 0)));
    Vector2Df w(0, -2);
    EXPECT_EQ(w.Normalize(), 2.0f);
    EXPECT_TRUE(Near(w, Vector2Df(0, -1)));
    Vector4Df u(1, 1, 1, 1);
    EXPECT_EQ(u.Normalize(), 2.0f);
    EXPECT_TRUE(Near(u, Vector4Df(0.5f)));
}

// Each size reports a null divisor its own way; the vector is left unchanged.
TEST(Vector, NullDivisorsAndNorms)
{
    Vector3Df v3(1, 2, 3);
    // The null check has a tolerance: 0.0000001 is rejected like an exact zero. The Vector4D case
    // below uses a negative divisor, so the check must go by magnitude.
    ExpectThrowExactly<DivideByZeroException>([&] { (void)(v3 / 0.0000001f); },
                                              "Vector3D - division by 0");
    ExpectThrowExactly<DivideByZeroException>([&] { v3 /= 0.0f; }, "Vector3D - division by 0");
    EXPECT_TRUE(Near(v3, Vector3Df(1, 2, 3), 0));
    Vector3Df z3;
    ExpectThrowExactly<DivideByZeroException>([&] { z3.Normalize(); },
                                              "Vector3D - normalization of a null vector");

    Vector4Df v4(1, 2, 3, 4);
    ExpectThrowExactly<DivideByZeroException>([&] { (void)(v4 / -0.0000005f); },
                                              "Vector4D - division by 0");
    ExpectThrowExactly<DivideByZeroException>([&] { v4 /= 0.0f; }, "Vector4D - division by 0");
    EXPECT_TRUE(Near(v4, Vector4Df(1, 2, 3, 4), 0));
    // Four components of 0.0000001 give a norm of 0.0000002, which is not zero but still counts as
    // null.
    Vector4Df z4(0.0000001f);
    ExpectThrowExactly<DivideByZeroException>([&] { z4.Normalize(); },
                                              "Vector4D - normalization of a null vector");

    Vector2Df v2(1, 2);
    // Vector2D reports through RunTimeException with its own messages, not the
    // DivideByZeroException of the larger sizes.
    ExpectThrowExactly<RunTimeException>([&] { v2 /= 0.0f; }, "Vector2D - null scalar");
    EXPECT_TRUE(Near(v2, Vector2Df(1, 2), 0));
    Vector2Df z2;
    ExpectThrowExactly<RunTimeException>([&] { z2.Normalize(); },
                                         "Vector2D - Norm of vector is null");
    // Vector2D's / is unchecked.
    const Vector2Df inf = Vector2Df(1, 2) / 0.0f;
    EXPECT_TRUE(std::isinf(inf.x) && std::isinf(inf.y));
}

TEST(Vector, IntAndDoubleInstances)
{
    EXPECT_TRUE(Vector3Di(1, 2, 3) == Vector3Di(1, 2, 3));
    EXPECT_FALSE(Vector3Di(1, 2, 3) == Vector3Di(1, 2, 4));
    EXPECT_EQ(Vector4Di(1, 2, 3, 4) * Vector4Di(1, 1, 1, 1), 10);
    // The check must come before the division, because dividing an int by zero is undefined
    // behaviour and raises no C++ exception.
    ExpectThrowExactly<DivideByZeroException>([] { (void)(Vector3Di(1, 2, 3) / 0); },
                                              "Vector3D - division by 0");
    Vector3Dd d(0, 3e-8, 4e-8);
    // Rounding 5e-8 to float can be off by about 1e-15, far beyond the 1e-20 allowed here, so a
    // norm that passed through float would fail.
    EXPECT_NEAR(d.Norm(), 5e-8, 1e-20); // computed in double
    EXPECT_TRUE(Vector2Dd(1, 1) + Vector2Dd(1, 1) == Vector2Dd(2, 2));
}

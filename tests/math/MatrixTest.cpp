// Matrix4x4: storage layout, rotation builders, products, inverse, Euler angles.
#include "math/Matrix4x4.h"

#include "MathTestSupport.h"

#include <cmath>
#include <type_traits>

// Near reads a matrix as a plain run of floats, so padding or an extra member would make it
// compare the wrong data.
static_assert(sizeof(Matrix4x4f) == 16 * sizeof(float) && std::is_trivially_copyable_v<Matrix4x4f>);

namespace
{

Matrix4x4f OneToSixteen()
{
    // The element at row r, column c is 4r + c + 1, so a wrong value shows which element was read
    // instead: 13 belongs to row 3, column 0.
    return Matrix4x4f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
}

// Invertible, no symmetry that would hide transposed indices.
Matrix4x4f Skewed()
{
    return Matrix4x4f(2, 0.5f, -1, 3, 0, 1, 4, -2, 1, -3, 2, 0.5f, 0, 0, 0, 1);
}

} // namespace

TEST(Matrix, RowByRowConstructionAndColumnMajorStorage)
{
    Matrix4x4f m = OneToSixteen();
    EXPECT_EQ(m(0, 1), 2.0f);
    EXPECT_EQ(m(3, 0), 13.0f);
    EXPECT_EQ(m.m[1], 5.0f); // index 4*col + row
    EXPECT_TRUE(Near(m.GetColumn(0), Vector4Df(1, 5, 9, 13)));
    EXPECT_TRUE(Near(m.GetColumn2(), Vector4Df(3, 7, 11, 15)));
    EXPECT_TRUE(Near(m.GetTrans(), Vector4Df(4, 8, 12, 16)));
    // The scale is read from the first three elements of row 3, not from the diagonal.
    EXPECT_TRUE(Near(m.GetScale(), Vector3Df(13, 14, 15)));

    const Matrix4x4f fromPointer(m.m); // storage order
    EXPECT_TRUE(fromPointer == m);
    Matrix4x4f copy;
    copy.Set(m);
    EXPECT_TRUE(copy == m);

    for (float v : Matrix4x4f().m)
        EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(Matrix4x4f().MakeIdentity().IsIdentity());
    // A default matrix is all zeros, so it has to be made an identity explicitly.
    EXPECT_FALSE(Matrix4x4f().IsIdentity());
}

TEST(Matrix, ColumnWriters)
{
    Matrix4x4f m = OneToSixteen();
    m.SetColumn(1, Vector3Df(-1, -2, -3)); // row 3 kept
    EXPECT_TRUE(Near(m.GetColumn1(), Vector4Df(-1, -2, -3, 14)));
    m.SetColumn0(Vector4Df(0, 0, 0, 0));
    EXPECT_TRUE(Near(m.GetColumn0(), Vector4Df(0, 0, 0, 0)));
    m.SetTrans(Vector3Df(7, 8, 9));
    EXPECT_TRUE(Near(m.GetTrans(), Vector4Df(7, 8, 9, 16)));
    // Unlike the Vector3D overload above, which left the 16 in place, this one replaces row 3 as
    // well.
    m.SetTrans(Vector4Df(1, 1, 1, 1));
    EXPECT_TRUE(Near(m.GetTrans(), Vector4Df(1, 1, 1, 1)));
    m.SetScale(Vector3Df(0.5f, 0.25f, 0.125f));
    EXPECT_EQ(m(3, 0), 0.5f);
    EXPECT_EQ(m(3, 2), 0.125f);
    m(2, 3) = 42;
    // Row 2 of column 3 is stored at 4 * 3 + 2 = 14.
    EXPECT_EQ(m.m[14], 42.0f);
}

TEST(Matrix, OutOfRangeIndicesThrow)
{
    Matrix4x4f m;
    // The const reference checks the read-only operator(), the plain object the writable one.
    const Matrix4x4f& cm = m;
    const char* message = "Matrix4x4 - row or column index out of range [0, 3]";
    ExpectThrowExactly<OutOfRangeException>([&] { m(4, 0) = 1; }, message);
    // -1 wraps round to the largest IntU, so it must be refused as too large.
    ExpectThrowExactly<OutOfRangeException>([&] { (void)cm(0, IntU(-1)); }, message);
    ExpectThrowExactly<OutOfRangeException>([&] { (void)m.GetColumn(4); }, message);
    ExpectThrowExactly<OutOfRangeException>([&] { m.SetColumn(7, Vector3Df()); }, message);
    ExpectThrowExactly<OutOfRangeException>([&] { (void)m.CoFactor(0, 5); }, message);
}

TEST(Matrix, RotationsTurnByMinusTheAngle)
{
    // A quarter turn about z takes +x to -y, where a turn by plus the angle would give +y. The x
    // and y rotations follow the same sense.
    const float h = g_fHalfPi;
    EXPECT_TRUE(Matrix4x4f::ROT_Z(h) * Vector4Df(1, 0, 0, 1) == Vector4Df(0, -1, 0, 1));
    EXPECT_TRUE(Matrix4x4f::ROT_X(h) * Vector4Df(0, 1, 0, 1) == Vector4Df(0, 0, -1, 1));
    EXPECT_TRUE(Matrix4x4f::ROT_Y(h) * Vector4Df(0, 0, 1, 0) == Vector4Df(-1, 0, 0, 0));
    Matrix4x4f m = OneToSixteen();
    EXPECT_TRUE(m.MakeRotZ(0.3f) == Matrix4x4f::ROT_Z(0.3f)); // overwrites everything

    const Matrix4x4f pyr = Matrix4x4f::PYR(0.1f, 0.2f, 0.3f);
    // The rightmost factor reaches a vector first, so the z rotation is applied before y, and y
    // before x.
    EXPECT_TRUE(pyr == Matrix4x4f::ROT_X(0.1f) * Matrix4x4f::ROT_Y(0.2f) * Matrix4x4f::ROT_Z(0.3f));
    EXPECT_TRUE(Matrix4x4f().FromEuler(Vector3Df(0.1f, 0.2f, 0.3f)) == pyr);
    EXPECT_TRUE(Matrix4x4f().MakePYR(0.1f, 0.2f, 0.3f) == pyr);
}

TEST(Matrix, ProductsApplyTheRightOperandFirst)
{
    const Matrix4x4f a = Skewed(), b = Matrix4x4f::ROT_Y(0.7f);
    const Vector4Df v(0.3f, -1, 2, 1);
    EXPECT_TRUE(Near((a * b) * v, a * (b * v)));
    // Each component is a row of Skewed times v: the first is 2 * 0.3 + 0.5 * -1 + -1 * 2 + 3 * 1.
    EXPECT_TRUE(
        Near(a * v, Vector4Df(2 * 0.3f - 0.5f - 2 + 3, -1 + 8 - 2, 0.3f + 3 + 4 + 0.5f, 1)));
    const Matrix4x4f m = OneToSixteen();
    const Matrix4x4f sq = m * m;
    EXPECT_EQ(sq(0, 0), 90.0f);  // row (1,2,3,4) . column (1,5,9,13)
    EXPECT_EQ(sq(1, 2), 254.0f); // (5,6,7,8) . (3,7,11,15)
    EXPECT_TRUE((m + m) == m * 2.0f);
    EXPECT_TRUE((m - m) == Matrix4x4f());
    EXPECT_TRUE(m / 2.0f == m * 0.5f);
    EXPECT_TRUE(std::isinf((m / 0.0f).m[0])); // no check on matrix division
}

TEST(Matrix, ScaleTransposeTrace)
{
    Matrix4x4f m = OneToSixteen();
    // Multiplies columns 0, 1 and 2 by 2, 3 and 4, but only in rows 0 to 2. Row 0 becomes 1 * 2, 2
    // * 3, 3 * 4, 4, while row 3 and column 3 keep their values.
    m.Scale(Vector3Df(2, 3, 4));
    EXPECT_TRUE(m == Matrix4x4f(2, 6, 12, 4, 10, 18, 28, 8, 18, 30, 44, 12, 13, 14, 15, 16));
    Matrix4x4f t = OneToSixteen();
    t.Transpose();
    EXPECT_TRUE(Near(t.GetColumn(0), Vector4Df(1, 2, 3, 4)));
    EXPECT_EQ(t(3, 1), 8.0f);
    // The diagonal is 1 + 6 + 11 + 16 = 34.
    EXPECT_EQ(OneToSixteen().Trace(), 34.0f);
    EXPECT_TRUE(OneToSixteen().OrhtoNormalize() == OneToSixteen());
}

TEST(Matrix, NormalizeColumns)
{
    Matrix4x4f two = Matrix4x4f().MakeIdentity() * 2.0f;
    two.Normalize();
    Matrix4x4f expected;
    expected.MakeIdentity();
    // Only the first three columns are normalized; the last one keeps its length of 2.
    expected(3, 3) = 2;
    EXPECT_TRUE(two == expected);

    // A null column must be noticed before anything is written. With column 2 null, normalizing in
    // place column by column would already have changed columns 0 and 1 when the exception came.
    for (IntU c = 0; c < 3; ++c)
    {
        Matrix4x4f m = OneToSixteen();
        // The four-component form clears row 3 too; the Vector3D overload would leave a nonzero
        // element there.
        m.SetColumn(c, Vector4Df());
        const Matrix4x4f before = m;
        ExpectThrowExactly<DivideByZeroException>([&] { m.Normalize(); },
                                                  "Vector4D - normalization of a null vector");
        EXPECT_TRUE(m == before) << "column " << c;
    }
}

TEST(Matrix, DeterminantCofactorsAndInverse)
{
    // Neighbouring rows all differ by (4, 4, 4, 4), so the rows are linearly dependent and the
    // determinant is 0 apart from rounding.
    EXPECT_NEAR(OneToSixteen().Determinant(), 0.0f, 1e-4f);
    const Matrix4x4f a = Skewed();
    // Expansion along the last row (0, 0, 0, 1) leaves the upper 3x3 determinant.
    EXPECT_NEAR(a.Determinant(), 2 * (2 + 12) - 0.5f * (0 - 4) + (-1) * (0 - 1), 1e-5f);
    // Without row 0 and column 0, the last row (0, 0, 0, 1) leaves 1 * 2 - 4 * -3 = 14.
    EXPECT_NEAR(a.CoFactor(0, 0), 14.0f, 1e-5f);
    EXPECT_NEAR(a.CoFactor(0, 1), 4.0f, 1e-5f); // -(0*2 - 4*1)

    Matrix4x4f inv = a;
    inv.Invert();
    EXPECT_TRUE(Near(inv * a, Matrix4x4f().MakeIdentity(), 1e-5f));
    EXPECT_TRUE(Near(a * inv, Matrix4x4f().MakeIdentity(), 1e-5f));

    Matrix4x4f r = Matrix4x4f::PYR(0.4f, -1.1f, 2.0f);
    // Copied before the check below, because Invert changes r itself. The inverse of a rotation is
    // its transpose.
    Matrix4x4f rt = r;
    rt.Transpose();
    EXPECT_TRUE(Near(r.Invert(), rt, 1e-6f));
}

TEST(Matrix, InvertRefusesANearlySingularMatrixAndKeepsIt)
{
    Matrix4x4f m;
    m.MakeIdentity();
    // The determinant is the product of the diagonal, 5e-7: not zero, yet already small enough to
    // be refused.
    m(0, 0) = 0.0000005f;
    EXPECT_NEAR(m.Determinant(), 5e-7f, 1e-12f);
    ExpectThrowExactly<LogicException>([&] { m.Invert(); }, "Matrix is not invertible!");
    // The failed call must leave the matrix as it was, so a caller that catches the exception can
    // go on using it.
    EXPECT_EQ(m(0, 0), 0.0000005f);
    EXPECT_EQ(m(1, 1), 1.0f);
    Matrix4x4f zero;
    ExpectThrowExactly<LogicException>([&] { zero.Invert(); }, "Matrix is not invertible!");
}

// GetEuler reads back angles that rebuild the same rotation with FromEuler.
TEST(Matrix, GetEulerInvertsFromEuler)
{
    EXPECT_TRUE(Near(Matrix4x4f().MakeIdentity().GetEuler(), Vector3Df(0, 0, 0)));
    // These come back as the same triple: the middle angle lies within a quarter turn, and M(0,0)
    // = cos y * cos z and M(2,2) = cos x * cos y are not both negative. For (1, -1.2, -2) the
    // first is negative and the second positive.
    const Vector3Df plain[] = {
        {0.1f, 0.2f, 0.3f}, {-0.5f, 0.9f, 1.2f}, {1.0f, -1.2f, -2.0f}, {0, 0.4f, 0}};
    for (const Vector3Df& e : plain)
        EXPECT_TRUE(Near(Matrix4x4f().FromEuler(e).GetEuler(), e, 2e-5f))
            << e.x << ' ' << e.y << ' ' << e.z;

    // Other branches: M(0,0) and M(2,2) both negative (another angle triple), and gimbal lock,
    // where only the rotation can be compared.
    const Vector3Df other[] = {{2.5f, 0.3f, 2.8f},
                               {3.0f, -0.2f, -3.0f},
                               {0.3f, g_fHalfPi, 0.5f},
                               {0.3f, -g_fHalfPi, 0.5f},
                               {-1.0f, g_fHalfPi, 0}};
    for (const Vector3Df& e : other)
    {
        // Several triples can describe one rotation. With the middle angle at a quarter turn, the
        // x and z rotations act about the same axis and only their combination is fixed, so the
        // rebuilt matrices are compared instead of the angles.
        const Matrix4x4f m = Matrix4x4f().FromEuler(e);
        const Vector3Df back = m.GetEuler();
        EXPECT_TRUE(Near(Matrix4x4f().FromEuler(back), m, 5e-4f))
            << e.x << ' ' << e.y << ' ' << e.z;
    }
}

TEST(Matrix, IntAndDoubleInstances)
{
    Matrix4x4i mi;
    mi.MakeIdentity();
    EXPECT_TRUE(mi.IsIdentity());
    // The identity must return the vector unchanged, so z is still 3.
    EXPECT_EQ((mi * Vector4Di(1, 2, 3, 4)).z, 3);
    Matrix4x4d md = Matrix4x4d::PYR(0.1, 0.2, 0.3);
    Matrix4x4d inv = md;
    inv.Invert();
    const Matrix4x4d prod = inv * md;
    // Indices 0, 5, 10 and 15 are the diagonal. The 1e-12 tolerance is far below float precision,
    // so a step computed in float would show up here.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(prod.m[i], (i % 5 == 0) ? 1.0 : 0.0, 1e-12);
}

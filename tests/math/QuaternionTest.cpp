// Quaternion: axis/angle round trips, products, the two-vector constructor, Slerp/Squad/Log/Exp.
#include "math/Quaternion.h"

#include "MathTestSupport.h"

#include <cmath>

namespace
{

// Builds the turn from its half angle: the result is (0, 0, sin(angle/2), cos(angle/2)). Beyond pi
// the w part goes negative, which the folding checks below depend on.
Quaternionf AboutZ(float angle)
{
    return Quaternionf(Vector3Df(0, 0, 1), angle);
}

// q and -q are the same rotation.
::testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b,
                                        float tol = 1e-5f)
{
    // A product or a two-vector build may come out with either sign, so the second comparison
    // flips all four components before giving up.
    if (Near(a, b, tol) || Near(a, Quaternionf(-b.x, -b.y, -b.z, -b.w), tol))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", "
           << b.y << ", " << b.z << ", " << b.w << ")";
}

// Works on its own copy, so the caller's vector keeps its length. The vector must not be null.
Vector3Df Unit(Vector3Df v)
{
    v.Normalize();
    return v;
}

} // namespace

TEST(Quaternion, AxisAngle)
{
    Quaternionf q;
    EXPECT_TRUE(Near(q, Quaternionf(0, 0, 0, 1), 0));
    // Half of pi/2 is pi/4, whose sine and cosine are both 0.7071068. Without dividing out the
    // axis length of 2, z would come out as 1.4142136.
    q.SetAxisAngle(Vector3Df(0, 0, 2), g_fHalfPi); // the axis need not be unit
    EXPECT_TRUE(Near(q, Quaternionf(0, 0, 0.7071068f, 0.7071068f), 1e-7f));
    EXPECT_TRUE(q.Rotate(Vector3Df(1, 0, 0)) == Vector3Df(0, 1, 0));
    EXPECT_TRUE(q * Vector3Df(1, 0, 0) == Vector3Df(0, 1, 0));
    EXPECT_TRUE(q.InverseRotate(Vector3Df(0, 1, 0)) == Vector3Df(1, 0, 0));

    // A null axis has no direction, so the angle of 1 is ignored and the identity is written over
    // the quarter turn q still held.
    q.SetAxisAngle(Vector3Df(0, 0, 0), 1);
    EXPECT_TRUE(Near(q, Quaternionf(0, 0, 0, 1), 0));

    // Raw angle above pi: angle folded back, axis flipped.
    const Quaternionf big = AboutZ(3 * g_fPi / 2);
    // The half angle 3pi/4 gives z = 0.7071 and w = -0.7071. Twice the arc cosine of w is 3pi/2,
    // and 2pi - 3pi/2 = pi/2 about -Z is the same turn.
    EXPECT_NEAR(big.GetAngle(), g_fHalfPi, 1e-6f);
    EXPECT_TRUE(Near(big.GetAxis(), Vector3Df(0, 0, -1)));
    Vector3Df axis;
    float angle = 0;
    big.GetAxisAngle(axis, angle);
    EXPECT_NEAR(angle, g_fHalfPi, 1e-6f);
    EXPECT_TRUE(Near(axis, Vector3Df(0, 0, -1)));

    // The axis has length sqrt(1 + 4 + 4) = 3, hence the thirds expected from GetAxis.
    const Quaternionf q2(Vector3Df(1, 2, -2), 0.8f);
    EXPECT_NEAR(q2.GetAngle(), 0.8f, 1e-6f);
    EXPECT_TRUE(Near(q2.GetAxis(), Vector3Df(1.0f / 3, 2.0f / 3, -2.0f / 3)));
    // A null vector part stays as it is instead of being divided by 0.
    EXPECT_TRUE(Near(Quaternionf().GetAxis(), Vector3Df(0, 0, 0), 0));
}

TEST(Quaternion, RoundingPastOneGivesNoNaN)
{
    // This w lies just above 1, as rounding can leave it after a product. An arc cosine or a
    // square root of 1 - w*w taken directly would yield NaN.
    const Quaternionf q(0, 0, 0, 1.0000001f);
    EXPECT_EQ(q.GetAngle(), 0.0f);
    EXPECT_FALSE(std::isnan(q.Log().x) || std::isnan(q.GetAxis().x));
}

TEST(Quaternion, ProductsComposeRotations)
{
    EXPECT_TRUE(SameRotation(AboutZ(0.3f) * AboutZ(0.5f), AboutZ(0.8f)));
    const Quaternionf a(Vector3Df(1, 0.5f, -0.3f), 0.7f), b(Vector3Df(0.2f, 1, 1), -1.3f);
    const Vector3Df v(0.3f, -2, 1);
    // The right-hand factor acts first: a * b turns v by b and then by a.
    EXPECT_TRUE(Near((a * b).Rotate(v), a.Rotate(b.Rotate(v))));
    EXPECT_TRUE(Near(a.Inverse().Rotate(a.Rotate(v)), v));
    EXPECT_TRUE(Near(a * a.Inverse(), Quaternionf()));

    // The three-angle form is qx(a) * qy(b) * qz(c).
    const Quaternionf e(0.2f, -0.4f, 1.1f);
    EXPECT_TRUE(
        Near(e, Quaternionf(Vector3Df(1, 0, 0), 0.2f) * Quaternionf(Vector3Df(0, 1, 0), -0.4f) *
                    Quaternionf(Vector3Df(0, 0, 1), 1.1f)));

    Quaternionf c(1, 2, 3, 4);
    // Only the vector part changes sign and nothing is divided by the squared length, here 30. The
    // result is therefore a true inverse for unit quaternions only.
    c.Invert();
    EXPECT_TRUE(Near(c, Quaternionf(-1, -2, -3, 4), 0));
    c.Negate();
    EXPECT_TRUE(Near(c, Quaternionf(1, 2, 3, -4), 0));
    EXPECT_EQ(Quaternionf::Dot(c, Quaternionf(1, 1, 1, 1)), 2.0f);
    // Normalize returns the length from before the division: 1 + 4 + 9 + 16 = 30, so sqrt(30).
    EXPECT_NEAR(c.Normalize(), std::sqrt(30.0f), 1e-6f);
    EXPECT_NEAR(Quaternionf::Dot(c, c), 1.0f, 1e-6f);
    // Equality has a tolerance: a difference of 5e-7 in one component passes, while 1e-5 does not.
    EXPECT_TRUE(Quaternionf(0, 0, 0, 1) == Quaternionf(0.0000005f, 0, 0, 1));
    EXPECT_FALSE(Quaternionf(0, 0, 0, 1) == Quaternionf(0.00001f, 0, 0, 1));

    // Dividing by a length of 0 leaves w non-finite, so callers have to keep null quaternions away
    // from Normalize.
    Quaternionf null(0, 0, 0, 0);
    null.Normalize(); // no check by design
    EXPECT_FALSE(std::isfinite(null.w));
}

TEST(Quaternion, FromTwoVectors)
{
    EXPECT_TRUE(
        SameRotation(Quaternionf(Vector3Df(1, 0, 0), Vector3Df(0, 1, 0)), AboutZ(g_fHalfPi)));
    // A null vector on either side defines no turn, and the result is exactly the identity.
    EXPECT_TRUE(Near(Quaternionf(Vector3Df(0, 0, 0), Vector3Df(1, 2, 3)), Quaternionf(), 0));
    EXPECT_TRUE(Near(Quaternionf(Vector3Df(1, 2, 3), Vector3Df(0, 0, 0)), Quaternionf(), 0));
    EXPECT_TRUE(
        SameRotation(Quaternionf(Vector3Df(0, 2, 0), Vector3Df(0, 5, 0)), Quaternionf(), 1e-6f));

    // Opposite vectors need an axis perpendicular to from; tiny perpendicular vectors must not be
    // mistaken for parallel ones.
    const struct
    {
        // Neither vector has to be unit. The 0.01 pair has a cross product of length 1e-4, whose
        // square, 1e-8, would fall under a fixed threshold of 1e-6 although the vectors are
        // perpendicular.
        Vector3Df from, to;
    } cases[] = {
        {{0, 0, 1}, {0, 0, -1}},
        {{1, 0, 0}, {-2, 0, 0}},
        {{0, 1, 0}, {0, -1, 0}},
        {{0, 0, -3}, {0, 0, 1}},
        {{1, 1, 1}, {-1, -1, -1}},
        {{0.01f, 0, 0}, {0, 0.01f, 0}},
        {{1, 2, 3}, {-2, 0.5f, 1}},
        {{3, -1, 0.5f}, {-6, 2, -1}},
        {{3, -1, 0.5f}, {-3, 1.5f, -0.5f}},
        {{5, 5, 0}, {0.2f, 0.3f, -0.1f}},
    };
    for (const auto& c : cases)
    {
        // The unit length is checked apart from the direction. The rotation keeps lengths, so both
        // vectors are reduced to unit before they are compared.
        const Quaternionf q(c.from, c.to);
        EXPECT_NEAR(Quaternionf::Dot(q, q), 1.0f, 1e-5f);
        EXPECT_TRUE(Near(q.Rotate(Unit(c.from)), Unit(c.to), 2e-5f))
            << c.from.x << ',' << c.from.y << ',' << c.from.z << " -> " << c.to.x << ',' << c.to.y
            << ',' << c.to.z;
    }
    // (0,1,0) to (0,-1,0) turns about Z, which keeps Z: LookAt relies on that.
    EXPECT_TRUE(
        Near(Quaternionf(Vector3Df(0, 1, 0), Vector3Df(0, -1, 0)).Rotate(Vector3Df(0, 0, 1)),
             Vector3Df(0, 0, 1)));
}

TEST(Quaternion, Slerp)
{
    const Quaternionf a = AboutZ(0.2f);
    // Equal inputs have an angle of 0 between them, where the usual weights would divide by
    // sin(0).
    EXPECT_TRUE(Near(Quaternionf::Slerp(a, a, 0.5f), a));
    const Quaternionf b(Vector3Df(1, 1, 0), 1.4f);
    EXPECT_TRUE(Near(Quaternionf::Slerp(a, b, 0), a));
    EXPECT_TRUE(Near(Quaternionf::Slerp(a, b, 1), b));
    // Unit result along the great arc.
    const Quaternionf mid = Quaternionf::Slerp(AboutZ(0), AboutZ(1.0f), 0.25f);
    EXPECT_TRUE(Near(mid, AboutZ(0.25f)));

    // -b is b's rotation with a negative dot product: allowFlip takes the short way.
    const Quaternionf negB(-AboutZ(1.0f).x, -AboutZ(1.0f).y, -AboutZ(1.0f).z, -AboutZ(1.0f).w);
    // Stops the test if the dot product is not negative, since the flip would then never come into
    // play. Here it is -cos(0.5), about -0.88.
    ASSERT_LT(Quaternionf::Dot(AboutZ(0), negB), 0.0f);
    EXPECT_TRUE(SameRotation(Quaternionf::Slerp(AboutZ(0), negB, 0.5f), AboutZ(0.5f)));
    // Without the flip it goes the long way round (through 2pi - 1).
    Quaternionf longWay = Quaternionf::Slerp(AboutZ(0), negB, 0.5f, false);
    // Normalised so that the component comparison sees only the direction. Half of the long turn
    // of 2pi - 1, taken backwards, is 0.5 - pi.
    longWay.Normalize();
    EXPECT_TRUE(SameRotation(longWay, AboutZ(0.5f - g_fPi)));
}

TEST(Quaternion, LogExpAndSquad)
{
    const Quaternionf q(Vector3Df(0, 1, 0), 0.9f);
    // Log stores the axis times the half angle with w = 0, so a turn of 0.9 about Y gives y =
    // 0.45. Exp reverses this.
    const Quaternionf l = q.Log();
    EXPECT_TRUE(Near(l, Quaternionf(0, 0.45f, 0, 0)));
    EXPECT_TRUE(Near(l.Exp(), q));
    EXPECT_TRUE(Near(Quaternionf(0, 0, 0, 1).Log(), Quaternionf(0, 0, 0, 0), 0));
    // The length is 0 here, so scaling by sin(length)/length would be 0/0. The expected result is
    // still the exact identity.
    EXPECT_TRUE(Near(Quaternionf(0, 0, 0, 0).Exp(), Quaternionf(0, 0, 0, 1), 0));

    const Quaternionf a = AboutZ(0.2f), b = AboutZ(0.6f);
    // The turn from a to b is 0.6 - 0.2 = 0.4, and its logarithm holds half of that.
    EXPECT_TRUE(Near(Quaternionf::LnDif(a, b), Quaternionf(0, 0, 0.2f, 0)));
    EXPECT_TRUE(Near(Quaternionf::SquadTangent(a, a, a), a));
    // Evenly spaced keys about one axis: the tangent is the key itself.
    EXPECT_TRUE(
        Near(Quaternionf::SquadTangent(AboutZ(0), AboutZ(0.3f), AboutZ(0.6f)), AboutZ(0.3f)));

    // The keys -0.2, 0.2, 0.6 and 1.0 are evenly spaced, so each tangent equals its own key and
    // the curve passes 0.4 halfway between a and b.
    const Quaternionf tA = Quaternionf::SquadTangent(AboutZ(-0.2f), a, b);
    const Quaternionf tB = Quaternionf::SquadTangent(a, b, AboutZ(1.0f));
    EXPECT_TRUE(Near(Quaternionf::Squad(a, tA, tB, b, 0), a));
    EXPECT_TRUE(Near(Quaternionf::Squad(a, tA, tB, b, 1), b));
    Quaternionf half = Quaternionf::Squad(a, tA, tB, b, 0.5f);
    half.Normalize();
    EXPECT_TRUE(SameRotation(half, AboutZ(0.4f), 1e-3f));
}

// Interpolation and splines for floats and the float vectors.
#include "math/Curves.h"

#include "MathTestSupport.h"

TEST(Curves, LerpAndBezier)
{
    EXPECT_TRUE(Near(LerpVec4D(0.5f, Vector4Df(0), Vector4Df(2)), Vector4Df(1, 1, 1, 1)));
    // The two axes run in opposite directions: x = 0 + 0.25 * 4 = 1 and y = 4 - 0.25 * 4 = 3.
    EXPECT_TRUE(Near(LerpVec2D(0.25f, Vector2Df(0, 4), Vector2Df(4, 0)), Vector2Df(1, 3)));
    EXPECT_TRUE(Near(LerpVec3D(2, Vector3Df(0, 0, 0), Vector3Df(1, 2, 3)),
                     Vector3Df(2, 4, 6))); // no clamping

    // Three points make a quadratic curve, (a + 2b + c) / 4 at the midpoint: x = (0 + 2 + 2) / 4 =
    // 1 and y = (0 + 2 + 0) / 4 = 0.5.
    EXPECT_TRUE(
        Near(BezierCurveVec3D(0.5f, Vector3Df(0, 0, 0), Vector3Df(1, 1, 0), Vector3Df(2, 0, 0)),
             Vector3Df(1, 0.5f, 0)));
    const Vector2Df a(0, 0), b(1, 2), c(3, 2), d(4, 0);
    EXPECT_TRUE(Near(BezierCurveVec2D(0, a, b, c, d), a));
    EXPECT_TRUE(Near(BezierCurveVec2D(1, a, b, c, d), d));
    EXPECT_TRUE(
        Near(BezierCurveVec2D(0.5f, a, b, c, d), Vector2Df(2, 1.5f))); // (a + 3b + 3c + d) / 8
    // Every Vector4D curve treats w like the other components.
    EXPECT_TRUE(
        Near(BezierCurveVec4D(0.5f, Vector4Df(0), Vector4Df(1, 1, 1, 2), Vector4Df(2, 2, 2, 0)),
             Vector4Df(1, 1, 1, 1)));
    // Four points make a cubic, where the last one weighs 1/8 at the midpoint: 8 / 8 = 1.
    EXPECT_TRUE(Near(BezierCurveVec4D(0.5f, Vector4Df(0), Vector4Df(0), Vector4Df(0), Vector4Df(8)),
                     Vector4Df(1)));
}

TEST(Curves, Hermite)
{
    // All values differ, so swapped points or tangents would change the results below.
    const Vector2Df p0(1, 2), t0(5, -3), p1(4, -1), t1(-2, 7);
    EXPECT_TRUE(Near(HermiteCurveVec2D(0, p0, t0, p1, t1), p0));
    EXPECT_TRUE(Near(HermiteCurveVec2D(1, p0, t0, p1, t1), p1));
    // Midpoint: (p0 + p1) / 2 + (t0 - t1) / 8.
    EXPECT_TRUE(Near(HermiteCurveVec2D(0.5f, p0, t0, p1, t1),
                     Vector2Df(2.5f + 7.0f / 8, 0.5f - 10.0f / 8)));
    // Only w has a tangent: (0 + 2) / 2 + (8 - 0) / 8 = 2, while the other components stay at the
    // mean, 1.
    EXPECT_TRUE(Near(
        HermiteCurveVec4D(0.5f, Vector4Df(0), Vector4Df(0, 0, 0, 8), Vector4Df(2), Vector4Df(0)),
        Vector4Df(1, 1, 1, 2)));
    EXPECT_TRUE(
        Near(HermiteCurveVec3D(0.5f, Vector3Df(0), Vector3Df(0), Vector3Df(2), Vector3Df(0)),
             Vector3Df(1)));
}

TEST(Curves, TCBSegment)
{
    // The segment runs from the second value to the third; the outer two only shape the tangents.
    EXPECT_NEAR(TCBCurvef(0, 0, 1, 2, 3), 1.0f, 1e-6f);
    EXPECT_NEAR(TCBCurvef(1, 0, 1, 2, 3), 2.0f, 1e-6f);
    EXPECT_NEAR(TCBCurvef(0.5f, 0, 1, 2, 3), 1.5f, 1e-6f);

    // With the defaults it is Catmull-Rom.
    const float p[4] = {0.5f, -1, 3, 2};
    for (float t : {0.2f, 0.5f, 0.7f})
    {
        // Catmull-Rom written out as a polynomial in t, as a reference that does not go through
        // the tested function.
        const float cr = 0.5f * (2 * p[1] + (-p[0] + p[2]) * t +
                                 (2 * p[0] - 5 * p[1] + 4 * p[2] - p[3]) * t * t +
                                 (-p[0] + 3 * p[1] - 3 * p[2] + p[3]) * t * t * t);
        EXPECT_NEAR(TCBCurvef(t, p[0], p[1], p[2], p[3]), cr, 1e-5f) << t;
    }
    // Tension 1 flattens both tangents: the smooth step between p1 and p2.
    EXPECT_NEAR(TCBCurvef(0.25f, 0, 1, 3, 0, 1), 1 + 2 * 0.15625f, 1e-6f);

    const Vector3Df v0(0, 0, 0), v1(1, 2, 0), v2(2, 2, 1), v3(3, 0, 1);
    // Tension, continuity and bias bend the curve but must not move its ends.
    EXPECT_TRUE(Near(TCBCurveVec3D(0, v0, v1, v2, v3, 0.3f, -0.5f, 0.2f), v1));
    EXPECT_TRUE(Near(TCBCurveVec3D(1, v0, v1, v2, v3, 0.3f, -0.5f, 0.2f), v2));
    // Vectors are interpolated per component, so y must match the scalar curve through 0, 2, 2, 0.
    EXPECT_NEAR(TCBCurveVec3D(0.4f, v0, v1, v2, v3).y, TCBCurvef(0.4f, 0, 2, 2, 0), 1e-6f);
    EXPECT_TRUE(Near(TCBCurveVec2D(0.5f, Vector2Df(0), Vector2Df(1), Vector2Df(2), Vector2Df(3)),
                     Vector2Df(1.5f)));
    EXPECT_TRUE(Near(TCBCurveVec4D(0.5f, Vector4Df(0), Vector4Df(1), Vector4Df(2), Vector4Df(3)),
                     Vector4Df(1.5f)));
}

TEST(Curves, TCBTangents)
{
    // before = 2, after = 4.
    struct Case
    {
        float tension, continuity, bias, incoming, outgoing;
    };
    // With all parameters 0, both tangents are the mean (2 + 4) / 2 = 3. In the last row
    // continuity -1 gives before to incoming and after to outgoing, and tension 0.5 halves them to
    // 1 and 2.
    const Case cases[] = {
        {0, 0, 0, 3, 3},     {1, 0, 0, 0, 0},
        {0, 1, 0, 4, 2},  // incoming takes after, outgoing takes before
        {0, 0, 1, 2, 2},  // all weight on before
        {0, 0, -1, 4, 4}, // all weight on after
        {0.5f, -1, 0, 1, 2},
    };
    for (const Case& c : cases)
    {
        // No case expects -99, so an output that was never written fails the check.
        float in = -99, out = -99;
        TCBCurvef(1, 3, 7, &in, &out, c.tension, c.continuity, c.bias);
        EXPECT_NEAR(in, c.incoming, 1e-6f) << c.tension << ' ' << c.continuity << ' ' << c.bias;
        EXPECT_NEAR(out, c.outgoing, 1e-6f) << c.tension << ' ' << c.continuity << ' ' << c.bias;
    }
    Vector3Df in3, out3;
    // The steps into and out of the middle point are (1, 0, 0) and (0, 1, 0); both tangents are
    // their mean.
    TCBCurveVec3D(Vector3Df(0, 0, 0), Vector3Df(1, 0, 0), Vector3Df(1, 1, 0), &in3, &out3);
    EXPECT_TRUE(Near(in3, Vector3Df(0.5f, 0.5f, 0)));
    EXPECT_TRUE(Near(out3, Vector3Df(0.5f, 0.5f, 0)));
    Vector2Df out2;
    TCBCurveVec2D(Vector2Df(0), Vector2Df(1), Vector2Df(3), nullptr,
                  &out2); // either output may be absent
    EXPECT_TRUE(Near(out2, Vector2Df(1.5f)));
    Vector4Df in4;
    TCBCurveVec4D(Vector4Df(0), Vector4Df(2), Vector4Df(4), &in4, nullptr);
    EXPECT_TRUE(Near(in4, Vector4Df(2)));
}

// Interpolation and spline evaluation for floats and the float vectors; the parameter t comes first.
#pragma once

#include "math/MathUtils.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "math/Vector4D.h"

// Shared bodies; V is Float or one of the float vector types (every component is treated alike).
template <class V>
inline V MathLerp(Float t, const V& a, const V& b)
{
    // Exact at both ends: t = 0 gives a and t = 1 gives b. t is not clamped, so values outside
    // 0..1 extrapolate. With a = 2, b = 6 and t = 0.25 the result is 1.5 + 1.5 = 3.
    return a * (1.0f - t) + b * t;
}

// Quadratic form: the curve starts at p0 and ends at p2, while p1 only pulls it and is not passed
// through in general.
template <class V>
inline V MathBezier(Float t, const V& p0, const V& p1, const V& p2)
{
    const Float u = 1.0f - t;
    // The weights add up to 1 for any t; at t = 0.5 they are 0.25, 0.5 and 0.25.
    return p0 * (u * u) + p1 * (2.0f * t * u) + p2 * (t * t);
}

// Cubic form, chosen by the fourth control point. It touches p0 and p3 and leaves p0 in the
// direction of p1.
template <class V>
inline V MathBezier(Float t, const V& p0, const V& p1, const V& p2, const V& p3)
{
    const Float u = 1.0f - t;
    // At t = 0.5 the weights are 0.125, 0.375, 0.375 and 0.125.
    return p0 * (u * u * u) + p1 * (3.0f * t * u * u) + p2 * (3.0f * t * t * u) + p3 * (t * t * t);
}

// Passes through p0 and p1 with the tangents t0 and t1. The tangents are measured per unit of t,
// so a caller whose keys are unevenly spaced in time has to scale them to the segment first.
template <class V>
inline V MathHermite(Float t, const V& p0, const V& t0, const V& p1, const V& t1)
{
    const Float t2 = t * t, t3 = t2 * t;
    // At t = 0.5 the weights are 0.5 for each point, 0.125 for t0 and -0.125 for t1, so equal
    // tangents cancel out at the middle.
    return p0 * (2.0f * t3 - 3.0f * t2 + 1.0f) + t0 * (t3 - 2.0f * t2 + t) +
           p1 * (3.0f * t2 - 2.0f * t3) + t1 * (t3 - t2);
}

// Kochanek-Bartels tangents of the key cur; either output may be null.
template <class V>
inline void MathTCBTangents(const V& prev, const V& cur, const V& next, V* incoming, V* outgoing,
                            Float tension, Float continuity, Float bias)
{
    // Both differences are taken before an output is written, so an output may point at one of the
    // input keys.
    const V before = cur - prev;
    const V after = next - cur;
    // Tension 0 gives k = 0.5, and tension 1 gives k = 0, which makes both tangents zero.
    const Float k = 0.5f * (1.0f - tension);
    // The two tangents differ only in the sign of continuity, so they are equal when it is 0. For
    // keys 0, 2, 6 with all parameters 0, both are 0.5 * 2 + 0.5 * 4 = 3. Bias 1 drops the after
    // part, and bias -1 drops the before part.
    if (incoming)
        *incoming = before * (k * (1.0f - continuity) * (1.0f + bias)) +
                    after * (k * (1.0f + continuity) * (1.0f - bias));
    if (outgoing)
        *outgoing = before * (k * (1.0f + continuity) * (1.0f + bias)) +
                    after * (k * (1.0f - continuity) * (1.0f - bias));
}

// Segment between p1 and p2; with all parameters 0 it is Catmull-Rom.
template <class V>
inline V MathTCB(Float t, const V& p0, const V& p1, const V& p2, const V& p3, Float tension,
                 Float continuity, Float bias)
{
    // The starting values are never used, since the two calls below overwrite both variables.
    V out1 = p1, in2 = p2;
    // The cast is needed because a bare nullptr has no pointee type from which V could be deduced.
    MathTCBTangents(p0, p1, p2, static_cast<V*>(nullptr), &out1, tension, continuity, bias);
    MathTCBTangents(p1, p2, p3, &in2, static_cast<V*>(nullptr), tension, continuity, bias);
    // The outer points p0 and p3 act only through the tangents. For 0, 2, 6, 6 with all parameters
    // 0 the tangents are 3 and 2, so t = 0.5 gives 1 + 0.375 + 3 - 0.25 = 4.125.
    return MathHermite(t, p1, out1, p2, in2);
}

// --- Linear ---

inline Vector2Df LerpVec2D(Float t, const Vector2Df& a, const Vector2Df& b)
{
    // Because this signature is not a template, arguments may convert implicitly to Vector2Df,
    // which deduction of V would refuse.
    return MathLerp(t, a, b);
}
inline Vector3Df LerpVec3D(Float t, const Vector3Df& a, const Vector3Df& b)
{
    return MathLerp(t, a, b);
}
inline Vector4Df LerpVec4D(Float t, const Vector4Df& a, const Vector4Df& b)
{
    return MathLerp(t, a, b);
}

// --- Bezier, 3 and 4 control points ---

inline Vector2Df BezierCurveVec2D(Float t, const Vector2Df& p0, const Vector2Df& p1,
                                  const Vector2Df& p2)
{
    return MathBezier(t, p0, p1, p2);
}
inline Vector3Df BezierCurveVec3D(Float t, const Vector3Df& p0, const Vector3Df& p1,
                                  const Vector3Df& p2)
{
    return MathBezier(t, p0, p1, p2);
}
inline Vector4Df BezierCurveVec4D(Float t, const Vector4Df& p0, const Vector4Df& p1,
                                  const Vector4Df& p2)
{
    return MathBezier(t, p0, p1, p2);
}
inline Vector2Df BezierCurveVec2D(Float t, const Vector2Df& p0, const Vector2Df& p1,
                                  const Vector2Df& p2, const Vector2Df& p3)
{
    return MathBezier(t, p0, p1, p2, p3);
}
inline Vector3Df BezierCurveVec3D(Float t, const Vector3Df& p0, const Vector3Df& p1,
                                  const Vector3Df& p2, const Vector3Df& p3)
{
    return MathBezier(t, p0, p1, p2, p3);
}
inline Vector4Df BezierCurveVec4D(Float t, const Vector4Df& p0, const Vector4Df& p1,
                                  const Vector4Df& p2, const Vector4Df& p3)
{
    return MathBezier(t, p0, p1, p2, p3);
}

// --- Cubic Hermite ---

inline Vector2Df HermiteCurveVec2D(Float t, const Vector2Df& p0, const Vector2Df& t0,
                                   const Vector2Df& p1, const Vector2Df& t1)
{
    // Each point is followed by its own tangent. All four share one type, so a wrong order still
    // compiles.
    return MathHermite(t, p0, t0, p1, t1);
}
inline Vector3Df HermiteCurveVec3D(Float t, const Vector3Df& p0, const Vector3Df& t0,
                                   const Vector3Df& p1, const Vector3Df& t1)
{
    return MathHermite(t, p0, t0, p1, t1);
}
inline Vector4Df HermiteCurveVec4D(Float t, const Vector4Df& p0, const Vector4Df& t0,
                                   const Vector4Df& p1, const Vector4Df& t1)
{
    return MathHermite(t, p0, t0, p1, t1);
}

// --- Kochanek-Bartels: segment form and tangent form ---

inline Float TCBCurvef(Float t, Float p0, Float p1, Float p2, Float p3, Float tension = 0.0f,
                       Float continuity = 0.0f, Float bias = 0.0f)
{
    // The tangent form below has the same name; a pointer as fourth argument selects that one.
    return MathTCB(t, p0, p1, p2, p3, tension, continuity, bias);
}
inline Vector2Df TCBCurveVec2D(Float t, const Vector2Df& p0, const Vector2Df& p1,
                               const Vector2Df& p2, const Vector2Df& p3, Float tension = 0.0f,
                               Float continuity = 0.0f, Float bias = 0.0f)
{
    return MathTCB(t, p0, p1, p2, p3, tension, continuity, bias);
}
inline Vector3Df TCBCurveVec3D(Float t, const Vector3Df& p0, const Vector3Df& p1,
                               const Vector3Df& p2, const Vector3Df& p3, Float tension = 0.0f,
                               Float continuity = 0.0f, Float bias = 0.0f)
{
    return MathTCB(t, p0, p1, p2, p3, tension, continuity, bias);
}
inline Vector4Df TCBCurveVec4D(Float t, const Vector4Df& p0, const Vector4Df& p1,
                               const Vector4Df& p2, const Vector4Df& p3, Float tension = 0.0f,
                               Float continuity = 0.0f, Float bias = 0.0f)
{
    return MathTCB(t, p0, p1, p2, p3, tension, continuity, bias);
}

inline void TCBCurvef(Float previous, Float current, Float next, Float* incoming, Float* outgoing,
                      Float tension = 0.0f, Float continuity = 0.0f, Float bias = 0.0f)
{
    // Used as tangents in MathHermite, the outgoing value of one key and the incoming value of the
    // next give the same curve as the segment form.
    MathTCBTangents(previous, current, next, incoming, outgoing, tension, continuity, bias);
}
inline void TCBCurveVec2D(const Vector2Df& previous, const Vector2Df& current,
                          const Vector2Df& next, Vector2Df* incoming, Vector2Df* outgoing,
                          Float tension = 0.0f, Float continuity = 0.0f, Float bias = 0.0f)
{
    // Passing current as previous for a first key makes the before difference zero, which with all
    // parameters 0 leaves half the step to next as the tangent.
    MathTCBTangents(previous, current, next, incoming, outgoing, tension, continuity, bias);
}
inline void TCBCurveVec3D(const Vector3Df& previous, const Vector3Df& current,
                          const Vector3Df& next, Vector3Df* incoming, Vector3Df* outgoing,
                          Float tension = 0.0f, Float continuity = 0.0f, Float bias = 0.0f)
{
    MathTCBTangents(previous, current, next, incoming, outgoing, tension, continuity, bias);
}
inline void TCBCurveVec4D(const Vector4Df& previous, const Vector4Df& current,
                          const Vector4Df& next, Vector4Df* incoming, Vector4Df* outgoing,
                          Float tension = 0.0f, Float continuity = 0.0f, Float bias = 0.0f)
{
    // Either pointer may be null here too; both are already typed, so no cast is needed.
    MathTCBTangents(previous, current, next, incoming, outgoing, tension, continuity, bias);
}

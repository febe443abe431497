// The math library's numeric limits (read-only module variables) and its scalar, interpolation
// and curve functions. Sqrtf, LerpStepf and SmoothStepf hand their domain errors to the script
// as exception objects.
#include "core/Exception.h"
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using lw::ConvertingBoundary;
using V2 = Vector2Df;
using V3 = Vector3Df;
using V4 = Vector4Df;
using StepErrors = ConvertingBoundary<DivideByZeroException, InvalidArgumentException>;

// Each limit is a getter without arguments, and no setter stands beside it, which keeps it
// read-only. The lambda reads the constant when it is called, not when this table is built, so the
// table does not depend on the order in which static objects of different source files are
// initialised. Returning by value gives the script a copy.
const lw::ModuleFunction g_variables[] = {
    LW_STATIC(g_f32Epsilon_get, [] { return g_f32Epsilon; }),
    LW_STATIC(g_f64Epsilon_get, [] { return g_f64Epsilon; }),
    LW_STATIC(g_fMinFloat32_get, [] { return g_fMinFloat32; }),
    LW_STATIC(g_fMaxFloat32_get, [] { return g_fMaxFloat32; }),
    LW_STATIC(g_fMinFloat64_get, [] { return g_fMinFloat64; }),
    LW_STATIC(g_fMaxFloat64_get, [] { return g_fMaxFloat64; }),
    LW_STATIC(g_nMinInt32_get, [] { return g_nMinInt32; }),
    LW_STATIC(g_nMaxInt32_get, [] { return g_nMaxInt32; }),
    LW_STATIC(g_nMinInt32U_get, [] { return g_nMinInt32U; }),
    LW_STATIC(g_nMaxInt32U_get, [] { return g_nMaxInt32U; }),
    LW_STATIC(g_nMinInt16_get, [] { return g_nMinInt16; }),
    LW_STATIC(g_nMaxInt16_get, [] { return g_nMaxInt16; }),
    LW_STATIC(g_nMinInt16U_get, [] { return g_nMinInt16U; }),
    LW_STATIC(g_nMaxInt16U_get, [] { return g_nMaxInt16U; }),
    // 8-bit characters: scripts see them as one-character strings.
    LW_STATIC(g_nMinInt8_get, [] { return static_cast<char>(g_nMinInt8); }),
    LW_STATIC(g_nMaxInt8_get, [] { return static_cast<char>(g_nMaxInt8); }),
    LW_STATIC(g_nMinInt8U_get, [] { return g_nMinInt8U; }),
    LW_STATIC(g_nMaxInt8U_get, [] { return g_nMaxInt8U; }),
};

// Parameter order matters, since neighbouring arguments often share a type and a swap passes
// unnoticed. The Lerp and curve functions take t first, and the Hermite forms pair each point with
// its tangent: p0, t0, p1, t1. The converting entries name the exception types that reach the
// script as objects: one for Sqrtf, two for the step functions. A new entry that can throw needs
// its types named in the same way.
const lw::ModuleFunction g_scalars[] = {
    LW_STATIC(EnableFloatingPointExceptions, [] { EnableFloatingPointExceptions(); }),
    LW_STATIC(IsPowerOfTwo, [](Int32U n) { return IsPowerOfTwo(n); }),
    LW_STATIC(CeilPowerOfTwo, [](Int32U n) { return CeilPowerOfTwo(n); }),
    LW_STATIC(FloorPowerOfTwo, [](Int32U n) { return FloorPowerOfTwo(n); }),
    LW_STATIC(DegToRad, [](Float d) { return DegToRad(d); }),
    LW_STATIC(RadToDeg, [](Float r) { return RadToDeg(r); }),
    LW_STATIC(Absf, [](Float x) { return Absf(x); }),
    LW_STATIC_CONVERTING(Sqrtf, ConvertingBoundary<InvalidArgumentException>,
                         [](Float x) { return Sqrtf(x); }),
    LW_STATIC(Ceilf, [](Float x) { return Ceilf(x); }),
    LW_STATIC(Floorf, [](Float x) { return Floorf(x); }),
    LW_STATIC(Fmodf, [](Float x, Float y) { return Fmodf(x, y); }),
    LW_STATIC(Expf, [](Float x) { return Expf(x); }),
    LW_STATIC(Lnf, [](Float x) { return Lnf(x); }),
    LW_STATIC(Logf, [](Float x) { return Logf(x); }),
    LW_STATIC(Signf, [](Float x) { return Signf(x); }),
    LW_STATIC(SignOrZerof, [](Float x) { return SignOrZerof(x); }),
    LW_STATIC(Lerpf, [](Float t, Float a, Float b) { return Lerpf(t, a, b); }),
    LW_STATIC(LerpVec2D, [](Float t, const V2& a, const V2& b) { return LerpVec2D(t, a, b); }),
    LW_STATIC(LerpVec3D, [](Float t, const V3& a, const V3& b) { return LerpVec3D(t, a, b); }),
    LW_STATIC(LerpVec4D, [](Float t, const V4& a, const V4& b) { return LerpVec4D(t, a, b); }),
    LW_STATIC_OVERLOADED(BezierCurveVec2D,
                         LW_FN([](Float t, const V2& p0, const V2& p1, const V2& p2) {
                             // Three points make four arguments with t, and the next form has
                             // five, so the count alone selects the overload.
                             return BezierCurveVec2D(t, p0, p1, p2);
                         }),
                         LW_FN([](Float t, const V2& p0, const V2& p1, const V2& p2, const V2& p3) {
                             // The points go on in the order given, p0 to p3, with no tangents
                             // among them, unlike the Hermite functions further down.
                             return BezierCurveVec2D(t, p0, p1, p2, p3);
                         })),
    LW_STATIC_OVERLOADED(BezierCurveVec3D,
                         LW_FN([](Float t, const V3& p0, const V3& p1, const V3& p2) {
                             return BezierCurveVec3D(t, p0, p1, p2);
                         }),
                         LW_FN([](Float t, const V3& p0, const V3& p1, const V3& p2, const V3& p3) {
                             // The curve point comes back by value, so the script gets a new
                             // vector and its control points, taken by const reference, stay as
                             // they were.
                             return BezierCurveVec3D(t, p0, p1, p2, p3);
                         })),
    LW_STATIC_OVERLOADED(BezierCurveVec4D,
                         LW_FN([](Float t, const V4& p0, const V4& p1, const V4& p2) {
                             return BezierCurveVec4D(t, p0, p1, p2);
                         }),
                         LW_FN([](Float t, const V4& p0, const V4& p1, const V4& p2, const V4& p3) {
                             // The dimension is part of the function's name, so vectors of
                             // different sizes never compete within one overload set.
                             return BezierCurveVec4D(t, p0, p1, p2, p3);
                         })),
    LW_STATIC(HermiteCurveVec2D, [](Float t, const V2& p0, const V2& t0, const V2& p1,
                                    const V2& t1) { return HermiteCurveVec2D(t, p0, t0, p1, t1); }),
    LW_STATIC(HermiteCurveVec3D, [](Float t, const V3& p0, const V3& t0, const V3& p1,
                                    const V3& t1) { return HermiteCurveVec3D(t, p0, t0, p1, t1); }),
    LW_STATIC(HermiteCurveVec4D, [](Float t, const V4& p0, const V4& t0, const V4& p1,
                                    const V4& t1) { return HermiteCurveVec4D(t, p0, t0, p1, t1); }),
    // Segment form (t, four keys, then tension, continuity, bias, each optional) and tangent
    // form (three keys, two out-pointers, then the same optional three).
    LW_STATIC_OVERLOADED(
        TCBCurvef,
        LW_FN([](Float t, Float p0, Float p1, Float p2, Float p3, Float te, Float c, Float b) {
            // Both families accept five to eight arguments, so the count cannot tell them apart.
            // Here the fourth and fifth decide: numbers p2 and p3 in the segment form, pointers in
            // and out in the tangent form.
            return TCBCurvef(t, p0, p1, p2, p3, te, c, b);
        }),
        LW_FN([](Float t, Float p0, Float p1, Float p2, Float p3, Float te, Float c) {
            // In this form c is the continuity. In the tangent forms c is the middle key, and
            // continuity is called co.
            return TCBCurvef(t, p0, p1, p2, p3, te, c);
        }),
        LW_FN([](Float t, Float p0, Float p1, Float p2, Float p3, Float te) {
            // Optional values drop off from the right only: to give a bias, a script must also
            // give tension and continuity.
            return TCBCurvef(t, p0, p1, p2, p3, te);
        }),
        LW_FN([](Float t, Float p0, Float p1, Float p2, Float p3) {
            // With all three left out, the math library supplies them. No default is written in
            // this table, so a change there needs none here.
            return TCBCurvef(t, p0, p1, p2, p3);
        }),
        LW_FN([](Float p, Float c, Float n, Float* in, Float* out, Float te, Float co, Float b) {
            // The tangent form returns nothing. Its two results are written through in and out,
            // which the script reads back after the call.
            TCBCurvef(p, c, n, in, out, te, co, b);
        }),
        LW_FN([](Float p, Float c, Float n, Float* in, Float* out, Float te, Float co) {
            TCBCurvef(p, c, n, in, out, te, co);
        }),
        LW_FN([](Float p, Float c, Float n, Float* in, Float* out, Float te) {
            // Six arguments, as in the segment form with tension alone. A call with 1, 2, 4, two
            // pointers and 0.5 lands here, while six plain numbers select the segment form.
            TCBCurvef(p, c, n, in, out, te);
        }),
        LW_FN(
            [](Float p, Float c, Float n, Float* in, Float* out) { TCBCurvef(p, c, n, in, out); })),
    LW_STATIC_OVERLOADED(
        TCBCurveVec2D,
        LW_FN([](Float t, const V2& p0, const V2& p1, const V2& p2, const V2& p3, Float te, Float c,
                 Float b) { return TCBCurveVec2D(t, p0, p1, p2, p3, te, c, b); }),
        LW_FN([](Float t, const V2& p0, const V2& p1, const V2& p2, const V2& p3, Float te,
                 Float c) { return TCBCurveVec2D(t, p0, p1, p2, p3, te, c); }),
        LW_FN([](Float t, const V2& p0, const V2& p1, const V2& p2, const V2& p3, Float te) {
            // For vectors the first argument separates the families: the number t opens the
            // segment form, a vector key the tangent form. The fourth and fifth are vector objects
            // in both, so they are less telling than in TCBCurvef.
            return TCBCurveVec2D(t, p0, p1, p2, p3, te);
        }),
        LW_FN([](Float t, const V2& p0, const V2& p1, const V2& p2, const V2& p3) {
            // The shortest segment form: t and four keys, five arguments in all, just as many as
            // the shortest tangent form.
            return TCBCurveVec2D(t, p0, p1, p2, p3);
        }),
        LW_FN([](const V2& p, const V2& c, const V2& n, V2* in, V2* out, Float te, Float co,
                 Float b) { TCBCurveVec2D(p, c, n, in, out, te, co, b); }),
        LW_FN([](const V2& p, const V2& c, const V2& n, V2* in, V2* out, Float te, Float co) {
            TCBCurveVec2D(p, c, n, in, out, te, co);
        }),
        LW_FN([](const V2& p, const V2& c, const V2& n, V2* in, V2* out, Float te) {
            TCBCurveVec2D(p, c, n, in, out, te);
        }),
        LW_FN([](const V2& p, const V2& c, const V2& n, V2* in, V2* out) {
            // The script has to make both result vectors beforehand, since they are filled in
            // place and nothing is returned.
            TCBCurveVec2D(p, c, n, in, out);
        })),
    LW_STATIC_OVERLOADED(
        TCBCurveVec3D,
        LW_FN([](Float t, const V3& p0, const V3& p1, const V3& p2, const V3& p3, Float te, Float c,
                 Float b) { return TCBCurveVec3D(t, p0, p1, p2, p3, te, c, b); }),
        LW_FN([](Float t, const V3& p0, const V3& p1, const V3& p2, const V3& p3, Float te,
                 Float c) { return TCBCurveVec3D(t, p0, p1, p2, p3, te, c); }),
        LW_FN([](Float t, const V3& p0, const V3& p1, const V3& p2, const V3& p3, Float te) {
            return TCBCurveVec3D(t, p0, p1, p2, p3, te);
        }),
        LW_FN([](Float t, const V3& p0, const V3& p1, const V3& p2, const V3& p3) {
            // All four keys are needed even for a single segment; only the three shaping values
            // may be missing.
            return TCBCurveVec3D(t, p0, p1, p2, p3);
        }),
        LW_FN([](const V3& p, const V3& c, const V3& n, V3* in, V3* out, Float te, Float co,
                 Float b) { TCBCurveVec3D(p, c, n, in, out, te, co, b); }),
        LW_FN([](const V3& p, const V3& c, const V3& n, V3* in, V3* out, Float te, Float co) {
            TCBCurveVec3D(p, c, n, in, out, te, co);
        }),
        LW_FN([](const V3& p, const V3& c, const V3& n, V3* in, V3* out, Float te) {
            TCBCurveVec3D(p, c, n, in, out, te);
        }),
        LW_FN([](const V3& p, const V3& c, const V3& n, V3* in, V3* out) {
            // The three keys are const references and only in and out can be written, so the keys
            // stay unchanged unless the script passes one of them as a result vector too.
            TCBCurveVec3D(p, c, n, in, out);
        })),
    LW_STATIC_OVERLOADED(
        TCBCurveVec4D,
        LW_FN([](Float t, const V4& p0, const V4& p1, const V4& p2, const V4& p3, Float te, Float c,
                 Float b) { return TCBCurveVec4D(t, p0, p1, p2, p3, te, c, b); }),
        LW_FN([](Float t, const V4& p0, const V4& p1, const V4& p2, const V4& p3, Float te,
                 Float c) { return TCBCurveVec4D(t, p0, p1, p2, p3, te, c); }),
        LW_FN([](Float t, const V4& p0, const V4& p1, const V4& p2, const V4& p3, Float te) {
            return TCBCurveVec4D(t, p0, p1, p2, p3, te);
        }),
        LW_FN([](Float t, const V4& p0, const V4& p1, const V4& p2, const V4& p3) {
            // The same eight signatures as for the smaller vectors. A change to one set belongs in
            // all of them, or scripts would see the dimensions behave differently.
            return TCBCurveVec4D(t, p0, p1, p2, p3);
        }),
        LW_FN([](const V4& p, const V4& c, const V4& n, V4* in, V4* out, Float te, Float co,
                 Float b) { TCBCurveVec4D(p, c, n, in, out, te, co, b); }),
        LW_FN([](const V4& p, const V4& c, const V4& n, V4* in, V4* out, Float te, Float co) {
            TCBCurveVec4D(p, c, n, in, out, te, co);
        }),
        LW_FN([](const V4& p, const V4& c, const V4& n, V4* in, V4* out, Float te) {
            TCBCurveVec4D(p, c, n, in, out, te);
        }),
        LW_FN([](const V4& p, const V4& c, const V4& n, V4* in, V4* out) {
            // The call has no value to forward, so the braces hold a plain statement, whereas the
            // segment forms return their point.
            TCBCurveVec4D(p, c, n, in, out);
        })),
    LW_STATIC(Cosf, [](Float x) { return Cosf(x); }),
    LW_STATIC(Sinf, [](Float x) { return Sinf(x); }),
    LW_STATIC(Tanf, [](Float x) { return Tanf(x); }),
    LW_STATIC(Minf, [](Float a, Float b) { return Minf(a, b); }),
    LW_STATIC(Maxf, [](Float a, Float b) { return Maxf(a, b); }),
    LW_STATIC(Stepf, [](Float a, Float b) { return Stepf(a, b); }),
    LW_STATIC_CONVERTING(LerpStepf, StepErrors,
                         [](Float x, Float e0, Float e1) { return LerpStepf(x, e0, e1); }),
    LW_STATIC_CONVERTING(SmoothStepf, StepErrors,
                         [](Float x, Float e0, Float e1) { return SmoothStepf(x, e0, e1); }),
};
} // namespace

namespace lw
{
// Both the class name and the type descriptor are null, unlike in the class sections: these
// entries belong to the module itself.
LW_SECTION(g_variableSection, nullptr, nullptr, g_variables);
// Also without a class. The functions have a table apart from the limits because a script calls
// them, while it reads the others as variables.
LW_SECTION(g_scalarSection, nullptr, nullptr, g_scalars);
} // namespace lw

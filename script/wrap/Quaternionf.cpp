// Quaternionf for scripts, with its static operations at module level.
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using Q = Quaternionf;

// Each entry is a small lambda, and its signature carries the rules. One that takes const Q&
// leaves its quaternion alone and gives any quaternion result by value, which becomes a new script
// object that owns it: Inverse works so. One that takes Q& changes the script's quaternion in
// place, as Invert does, and of these only Normalize hands a result back. GetAxisAngle returns
// nothing and writes through its two reference parameters.
const lw::ModuleFunction g_quaternionFunctions[] = {
    LW_NEW_OVERLOADED(
        Quaternionf, LW_FN([] { return Q(); }), LW_FN([](const Q& q) { return Q(q); }),
        LW_FN([](Float x, Float y, Float z, Float w) { return Q(x, y, z, w); }),
        LW_FN([](Float a, Float b, Float c) { return Q(a, b, c); }),
        LW_FN([](const Vector3Df& axis, Float angle) { return Q(axis, angle); }),
        LW_FN([](const Vector3Df& from, const Vector3Df& to) { return Q(from, to); })),
    LW_DELETE(Quaternionf, Quaternionf),
    LW_METHOD(Quaternionf, SetAxisAngle,
              [](Q& q, const Vector3Df& axis, Float angle) { q.SetAxisAngle(axis, angle); }),
    LW_METHOD(Quaternionf, SetValue,
              [](Q& q, Float x, Float y, Float z, Float w) { q.SetValue(x, y, z, w); }),
    LW_METHOD(Quaternionf, GetAxis, [](const Q& q) { return q.GetAxis(); }),
    LW_METHOD(Quaternionf, GetAngle, [](const Q& q) { return q.GetAngle(); }),
    LW_METHOD(Quaternionf, GetAxisAngle,
              [](const Q& q, Vector3Df& axis, Float& angle) { q.GetAxisAngle(axis, angle); }),
    LW_METHOD(Quaternionf, InverseRotate,
              [](const Q& q, const Vector3Df& v) { return q.InverseRotate(v); }),
    LW_METHOD(Quaternionf, Rotate, [](const Q& q, const Vector3Df& v) { return q.Rotate(v); }),
    LW_METHOD(Quaternionf, Inverse, [](const Q& q) { return q.Inverse(); }),
    LW_METHOD(Quaternionf, Invert, [](Q& q) { q.Invert(); }),
    LW_METHOD(Quaternionf, Negate, [](Q& q) { q.Negate(); }),
    LW_METHOD(Quaternionf, Normalize, [](Q& q) { return q.Normalize(); }),
    LW_STATIC_OVERLOADED(Quaternionf_Slerp,
                         LW_FN([](const Q& a, const Q& b, Float t, bool allowFlip) {
                             // Only this form lets the script choose allowFlip. The three-argument
                             // form leaves it out of the call, so the math library's own choice
                             // applies and no default value is repeated here.
                             return Q::Slerp(a, b, t, allowFlip);
                         }),
                         LW_FN([](const Q& a, const Q& b, Float t) { return Q::Slerp(a, b, t); })),
    LW_STATIC(Quaternionf_Squad, [](const Q& a, const Q& tgA, const Q& tgB, const Q& b,
                                    Float t) { return Q::Squad(a, tgA, tgB, b, t); }),
    LW_STATIC(Quaternionf_Dot, [](const Q& a, const Q& b) { return Q::Dot(a, b); }),
    LW_METHOD(Quaternionf, Log, [](const Q& q) { return q.Log(); }),
    LW_METHOD(Quaternionf, Exp, [](const Q& q) { return q.Exp(); }),
    LW_STATIC(Quaternionf_LnDif, [](const Q& a, const Q& b) { return Q::LnDif(a, b); }),
    LW_STATIC(Quaternionf_SquadTangent,
              [](const Q& before, const Q& center, const Q& after) {
                  // The middle argument is the key itself, between its neighbours. Squad above is
                  // ordered differently: key, two tangents, key. All are quaternions, so a swapped
                  // pair passes every type check.
                  return Q::SquadTangent(before, center, after);
              }),
    LW_METHOD(Quaternionf, __eq, [](const Q& a, const Q& b) { return a == b; }),
    LW_METHOD_OVERLOADED(Quaternionf, __mul, LW_FN([](const Q& a, const Q& b) { return a * b; }),
                         LW_FN([](const Q& q, const Vector3Df& v) { return q * v; })),
};
} // namespace

namespace lw
{
// The table has internal linkage, so other files reach it through this section.
LW_SECTION(g_quaternionSection, "Quaternionf", TypeOf<Quaternionf>::Get(), g_quaternionFunctions);
} // namespace lw

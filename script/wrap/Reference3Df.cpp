// Reference3Df for scripts. The Get forms with float out-parameters take pointer objects such as
// the ones Vector*:Address() gives. A frame's script object holds its parent's, so a parent made
// for the call alone is not collected under the frame.
#include "math/Math.h"
#include "script/wrap/Binding.h"

// A copy of a frame (copy constructor, Inverse) keeps the parent pointer, so it holds the parent's
// script object as its source does.
template <>
struct lw::SharesHold<Reference3Df>
{
    // Replaces the primary template's false. Without it a copied frame would carry the parent
    // pointer but hold nothing, and the pointer would dangle once the source frame and the
    // parent's script object were collected. The specialisation has to stay above the table: C++
    // wants it declared before any use that would instantiate the primary template.
    static constexpr bool any = true;
    // A parent is itself a Reference3Df, so the held type equals the copied type. HoldsOrKeeps
    // compares descriptors by address, so this must be the same descriptor that the parent's
    // script object carries.
    static const TypeDescriptor* Type() { return TypeOf<Reference3Df>::Get(); }
    // The parent pointer read from the new frame is what ShareHeld matches against the object held
    // by argument 1. A frame without a parent gives null, and ShareHeld then returns at once. A
    // parent that was emptied by delete_ still matches, through its keeper.
    static void* Pointee(const Reference3Df& frame) { return frame.GetParent(); }
};

namespace
{
using R = Reference3Df;
using V = Vector3Df;
using Q = Quaternionf;

// Only GetParent and SetParent use Held, because only they deal with a pointer that stays in the
// frame after the call. Say frame C gets parent P: P's object passes to a keeper and C holds P's
// script object, so GetParent gives back that same script object. After delete_ on P, GetParent
// gives a new, not owned one that keeps the keeper. Setting nil clears the slot. The in and from
// frames of the CoordinatesOf and TransformOf variants are plain pointers, so no hold is asked for
// them.
const lw::ModuleFunction g_referenceFunctions[] = {
    LW_NEW_OVERLOADED(
        Reference3Df, LW_FN([] { return R(); }), LW_FN([](const R& r) { return R(r); }),
        LW_FN([](const V& position, const Q& orientation) { return R(position, orientation); }),
        LW_FN(
            [](const V& position, const V& axis, Float angle) { return R(position, axis, angle); }),
        LW_FN([](const V& position, const V& direction, const V& up) {
            // This constructor and the one before it both take three arguments and begin with two
            // vectors. Only the third tells them apart: a number is an angle, a vector is the up
            // direction.
            return R(position, direction, up);
        })),
    LW_DELETE(Reference3Df, Reference3Df),
    LW_METHOD(Reference3Df, GetParent, [](const R& r) { return lw::Held<R>{r.GetParent()}; }),
    LW_METHOD(Reference3Df, SetParent,
              [](R& r, lw::Held<R> parent) { r.SetParent(parent.pointer); }),
    LW_METHOD_OVERLOADED(Reference3Df, SetPosition,
                         LW_FN([](R& r, Float x, Float y, Float z) { r.SetPosition(x, y, z); }),
                         LW_FN([](R& r, const V& p) { r.SetPosition(p); })),
    LW_METHOD_OVERLOADED(
        Reference3Df, SetOrientation,
        LW_FN([](R& r, Float x, Float y, Float z, Float w) { r.SetOrientation(x, y, z, w); }),
        LW_FN([](R& r, const Q& q) { r.SetOrientation(q); })),
    LW_METHOD(Reference3Df, SetOrientationAxisAngle,
              [](R& r, Float x, Float y, Float z, Float angle) {
                  // A name of its own is needed here: SetOrientation already has a form with four
                  // floats, where the last is w, and two overloads with the same parameter types
                  // could not be told apart.
                  r.SetOrientationAxisAngle(x, y, z, angle);
              }),
    LW_METHOD(Reference3Df, SetPositionAndOrientation,
              [](R& r, const V& p, const Q& q) { r.SetPositionAndOrientation(p, q); }),
    LW_METHOD(Reference3Df, Position, [](const R& r) { return r.Position(); }),
    LW_METHOD(Reference3Df, GetPosition,
              [](const R& r, Float& x, Float& y, Float& z) { r.GetPosition(x, y, z); }),
    LW_METHOD(Reference3Df, Orientation, [](const R& r) { return r.Orientation(); }),
    LW_METHOD(
        Reference3Df, GetOrientation,
        [](const R& r, Float& x, Float& y, Float& z, Float& w) { r.GetOrientation(x, y, z, w); }),
    LW_METHOD_OVERLOADED(Reference3Df, SetTranslation,
                         LW_FN([](R& r, Float x, Float y, Float z) { r.SetTranslation(x, y, z); }),
                         LW_FN([](R& r, const V& t) { r.SetTranslation(t); })),
    LW_METHOD_OVERLOADED(
        Reference3Df, SetRotation,
        LW_FN([](R& r, Float x, Float y, Float z, Float w) { r.SetRotation(x, y, z, w); }),
        LW_FN([](R& r, const Q& q) { r.SetRotation(q); })),
    LW_METHOD(Reference3Df, SetRotationAxisAngle,
              [](R& r, Float x, Float y, Float z, Float angle) {
                  // The fourth number is an angle here and in the four-number form of Rotate, but
                  // w in SetRotation. The identity quaternion 0, 0, 0, 1 is thus right for
                  // SetRotation, while here the same numbers would mean a zero axis with an angle
                  // of 1.
                  r.SetRotationAxisAngle(x, y, z, angle);
              }),
    LW_METHOD(Reference3Df, SetTranslationAndRotation,
              [](R& r, const V& t, const Q& q) { r.SetTranslationAndRotation(t, q); }),
    LW_METHOD(Reference3Df, GetTranslation,
              [](const R& r, Float& x, Float& y, Float& z) { r.GetTranslation(x, y, z); }),
    LW_METHOD(Reference3Df, Translation, [](const R& r) { return r.Translation(); }),
    LW_METHOD(
        Reference3Df, GetRotation,
        [](const R& r, Float& x, Float& y, Float& z, Float& w) { r.GetRotation(x, y, z, w); }),
    LW_METHOD(Reference3Df, Rotation, [](const R& r) { return r.Rotation(); }),
    LW_METHOD_OVERLOADED(Reference3Df, Translate,
                         LW_FN([](R& r, Float x, Float y, Float z) { r.Translate(x, y, z); }),
                         LW_FN([](R& r, const V& v) { r.Translate(v); })),
    LW_METHOD(Reference3Df, LocalTranslate, [](R& r, const V& v) { r.LocalTranslate(v); }),
    LW_METHOD_OVERLOADED(
        Reference3Df, Rotate, LW_FN([](R& r, const Q& q) { r.Rotate(q); }),
        LW_FN([](R& r, Float x, Float y, Float z, Float angle) { r.Rotate(x, y, z, angle); })),
    LW_METHOD(Reference3Df, RotateAroundPoint,
              [](R& r, const Q& q, const V& point) { r.RotateAroundPoint(q, point); }),
    LW_METHOD(Reference3Df, LookAt,
              [](R& r, const V& direction, const V& up) { r.LookAt(direction, up); }),
    LW_METHOD(Reference3Df, LookAtHPTrickyStuff,
              [](R& r, const V& direction) { r.LookAtHPTrickyStuff(direction); }),
    LW_METHOD(Reference3Df, CoordinatesOf,
              [](const R& r, const V& p) { return r.CoordinatesOf(p); }),
    LW_METHOD(Reference3Df, InverseCoordinatesOf,
              [](const R& r, const V& p) { return r.InverseCoordinatesOf(p); }),
    LW_METHOD(Reference3Df, LocalCoordinatesOf,
              [](const R& r, const V& p) { return r.LocalCoordinatesOf(p); }),
    LW_METHOD(Reference3Df, LocalInverseCoordinatesOf,
              [](const R& r, const V& p) { return r.LocalInverseCoordinatesOf(p); }),
    LW_METHOD(Reference3Df, CoordinatesOfIn,
              [](const R& r, const V& p, const R* in) { return r.CoordinatesOfIn(p, in); }),
    LW_METHOD(Reference3Df, CoordinatesOfFrom,
              [](const R& r, const V& p, const R* from) { return r.CoordinatesOfFrom(p, from); }),
    LW_METHOD(Reference3Df, TransformOf, [](const R& r, const V& v) { return r.TransformOf(v); }),
    LW_METHOD(Reference3Df, InverseTransformOf,
              [](const R& r, const V& v) { return r.InverseTransformOf(v); }),
    LW_METHOD(Reference3Df, LocalTransformOf,
              [](const R& r, const V& v) { return r.LocalTransformOf(v); }),
    LW_METHOD(Reference3Df, LocalInverseTransformOf,
              [](const R& r, const V& v) { return r.LocalInverseTransformOf(v); }),
    LW_METHOD(Reference3Df, TransformOfIn,
              [](const R& r, const V& v, const R* in) { return r.TransformOfIn(v, in); }),
    LW_METHOD(Reference3Df, TransformOfFrom,
              [](const R& r, const V& v, const R* from) { return r.TransformOfFrom(v, from); }),
    LW_METHOD(Reference3Df, Inverse, [](const R& r) { return r.Inverse(); }),
    LW_METHOD(Reference3Df, Invert, [](R& r) { r.Invert(); }),
    LW_METHOD(Reference3Df, WorldInverse, [](const R& r) { return r.WorldInverse(); }),
    LW_METHOD(Reference3Df, WorldInvert, [](R& r) { r.WorldInvert(); }),
};
} // namespace

namespace lw
{
// The descriptor is the one SharesHold returns above, so parents and copies made through this
// section compare equal by type in the holding code.
LW_SECTION(g_referenceSection, "Reference3Df", TypeOf<Reference3Df>::Get(), g_referenceFunctions);
} // namespace lw

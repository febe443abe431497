// Vector3Df for scripts, with Cross at module level. Address() hands out a pointer into the vector;
// the pointer object keeps the vector alive. Normalize of a null vector raises a
// DivideByZeroException object the script can catch.
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using lw::ConvertingBoundary;
using lw::Interior;

// Normalize is the one entry bound with LW_METHOD_CONVERTING, which names DivideByZeroException as
// the type to convert. That type has its own descriptor with a destroy function, so a script can
// own the object, but no class name, so it has no methods there. Cross is bound as a static
// because it takes two vectors and belongs to neither; inside its lambda the call goes to the
// engine's free function. __sub negates when given one vector and subtracts when given two, and
// __mul accepts a number only as its second argument.
const lw::ModuleFunction g_vector3Functions[] = {
    LW_NEW_OVERLOADED(Vector3Df, LW_FN([] { return Vector3Df(); }),
                      LW_FN([](Float v) { return Vector3Df(v); }),
                      LW_FN([](const Vector3Df& v) { return Vector3Df(v); }),
                      LW_FN([](Float x, Float y, Float z) { return Vector3Df(x, y, z); })),
    LW_DELETE(Vector3Df, Vector3Df),
    LW_METHOD(Vector3Df, Set, [](Vector3Df& v, Float x, Float y, Float z) { v.Set(x, y, z); }),
    LW_METHOD(Vector3Df, X, [](const Vector3Df& v) { return v.X(); }),
    LW_METHOD(Vector3Df, Y, [](const Vector3Df& v) { return v.Y(); }),
    LW_METHOD(Vector3Df, Z, [](const Vector3Df& v) { return v.Z(); }),
    LW_METHOD(Vector3Df, Address, [](Vector3Df& v) { return Interior<Float>{v.Address()}; }),
    LW_STATIC_OVERLOADED(Cross,
                         LW_FN([](const Vector3Df& a, const Vector3Df& b) { return Cross(a, b); })),
    LW_METHOD(Vector3Df, SquaredNorm, [](const Vector3Df& v) { return v.SquaredNorm(); }),
    LW_METHOD(Vector3Df, Norm, [](const Vector3Df& v) { return v.Norm(); }),
    LW_METHOD_CONVERTING(Vector3Df, Normalize, ConvertingBoundary<DivideByZeroException>,
                         [](Vector3Df& v) { return v.Normalize(); }),
    LW_METHOD(Vector3Df, __eq, [](const Vector3Df& a, const Vector3Df& b) { return a == b; }),
    LW_METHOD(Vector3Df, __add, [](const Vector3Df& a, const Vector3Df& b) { return a + b; }),
    LW_METHOD_OVERLOADED(Vector3Df, __sub, LW_FN([](const Vector3Df& v) { return -v; }),
                         LW_FN([](const Vector3Df& a, const Vector3Df& b) { return a - b; })),
    LW_METHOD_OVERLOADED(Vector3Df, __mul,
                         LW_FN([](const Vector3Df& a, const Vector3Df& b) { return a * b; }),
                         LW_FN([](const Vector3Df& v, Float s) { return v * s; })),
    LW_METHOD(Vector3Df, __div, [](const Vector3Df& v, Float s) { return v / s; }),
};
} // namespace

namespace lw
{
// The descriptor is entry 2 of the type table; a change in the order of TypeId has to be matched
// there, not here.
LW_SECTION(g_vector3Section, "Vector3Df", TypeOf<Vector3Df>::Get(), g_vector3Functions);
} // namespace lw

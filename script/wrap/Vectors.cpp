// Vector2Df, Vector3Df and Vector4Df for scripts. Address() hands out a pointer into the vector;
// the pointer object keeps its vector alive.
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using lw::Interior;
using lw::ConvertingBoundary;

// The three tables in this source follow one pattern, so a method added to one usually belongs in
// the others too. They differ in the number of components and in Normalize: here it uses plain
// LW_METHOD, while the two larger vectors name DivideByZeroException for conversion. The accessors
// and the arithmetic take const vectors, and the results of + and - are new values, so an operand
// the script still holds is not changed.
const lw::ModuleFunction g_vector2[] = {
    LW_NEW_OVERLOADED(Vector2Df,
        LW_FN([] { return Vector2Df(); }),
        LW_FN([](Float v) { return Vector2Df(v); }),
        LW_FN([](const Vector2Df& v) { return Vector2Df(v); }),
        LW_FN([](Float x, Float y) { return Vector2Df(x, y); })),
    LW_DELETE(Vector2Df, Vector2Df),
    LW_METHOD(Vector2Df, Set, [](Vector2Df& v, Float x, Float y) { v.Set(x, y); }),
    LW_METHOD(Vector2Df, X, [](const Vector2Df& v) { return v.X(); }),
    LW_METHOD(Vector2Df, Y, [](const Vector2Df& v) { return v.Y(); }),
    LW_METHOD(Vector2Df, Address, [](Vector2Df& v) { return Interior<Float>{v.Address()}; }),
    LW_METHOD(Vector2Df, SquaredNorm, [](const Vector2Df& v) { return v.SquaredNorm(); }),
    LW_METHOD(Vector2Df, Norm, [](const Vector2Df& v) { return v.Norm(); }),
    LW_METHOD(Vector2Df, Normalize, [](Vector2Df& v) { return v.Normalize(); }),
    LW_METHOD(Vector2Df, __eq, [](const Vector2Df& a, const Vector2Df& b) { return a == b; }),
    LW_METHOD(Vector2Df, __add, [](const Vector2Df& a, const Vector2Df& b) { return a + b; }),
    LW_METHOD_OVERLOADED(Vector2Df, __sub,
        LW_FN([](const Vector2Df& v) { return -v; }),
        LW_FN([](const Vector2Df& a, const Vector2Df& b) { return a - b; })),
    LW_METHOD_OVERLOADED(Vector2Df, __mul,
        LW_FN([](const Vector2Df& a, const Vector2Df& b) { return a * b; }),
        LW_FN([](const Vector2Df& v, Float s) { return v * s; })),
    LW_METHOD(Vector2Df, __div, [](const Vector2Df& v, Float s) { return v / s; }),
};

// Cross appears in this table only, bound as a static through the overloaded macro although it has
// a single form. Normalize names the exception type to convert, so a DivideByZeroException thrown
// by the engine can become a script object, which the type table knows how to destroy. The
// one-argument constructors are told apart by type, a number or a vector, and the one-argument
// __sub is the negation.
const lw::ModuleFunction g_vector3[] = {
    LW_NEW_OVERLOADED(Vector3Df,
        LW_FN([] { return Vector3Df(); }),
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
    LW_METHOD_OVERLOADED(Vector3Df, __sub,
        LW_FN([](const Vector3Df& v) { return -v; }),
        LW_FN([](const Vector3Df& a, const Vector3Df& b) { return a - b; })),
    LW_METHOD_OVERLOADED(Vector3Df, __mul,
        LW_FN([](const Vector3Df& a, const Vector3Df& b) { return a * b; }),
        LW_FN([](const Vector3Df& v, Float s) { return v * s; })),
    LW_METHOD(Vector3Df, __div, [](const Vector3Df& v, Float s) { return v / s; }),
};

// Set and the longest constructor pass x, y, z, w in that order, and the order of the lambda's
// parameters is what fixes the order a script must use. Leaving W out would hide the last
// component from the accessors, though it could still be reached through Address. In __mul the
// type of the second argument decides between the vector product of the engine's operator* and
// scaling by a number; __div has the number form only.
const lw::ModuleFunction g_vector4[] = {
    LW_NEW_OVERLOADED(Vector4Df,
        LW_FN([] { return Vector4Df(); }),
        LW_FN([](Float v) { return Vector4Df(v); }),
        LW_FN([](const Vector4Df& v) { return Vector4Df(v); }),
        LW_FN([](Float x, Float y, Float z, Float w) { return Vector4Df(x, y, z, w); })),
    LW_DELETE(Vector4Df, Vector4Df),
    LW_METHOD(Vector4Df, Set, [](Vector4Df& v, Float x, Float y, Float z, Float w) { v.Set(x, y, z, w); }),
    LW_METHOD(Vector4Df, X, [](const Vector4Df& v) { return v.X(); }),
    LW_METHOD(Vector4Df, Y, [](const Vector4Df& v) { return v.Y(); }),
    LW_METHOD(Vector4Df, Z, [](const Vector4Df& v) { return v.Z(); }),
    LW_METHOD(Vector4Df, W, [](const Vector4Df& v) { return v.W(); }),
    LW_METHOD(Vector4Df, Address, [](Vector4Df& v) { return Interior<Float>{v.Address()}; }),
    LW_METHOD(Vector4Df, SquaredNorm, [](const Vector4Df& v) { return v.SquaredNorm(); }),
    LW_METHOD(Vector4Df, Norm, [](const Vector4Df& v) { return v.Norm(); }),
    LW_METHOD_CONVERTING(Vector4Df, Normalize, ConvertingBoundary<DivideByZeroException>,
        [](Vector4Df& v) { return v.Normalize(); }),
    LW_METHOD(Vector4Df, __eq, [](const Vector4Df& a, const Vector4Df& b) { return a == b; }),
    LW_METHOD(Vector4Df, __add, [](const Vector4Df& a, const Vector4Df& b) { return a + b; }),
    LW_METHOD_OVERLOADED(Vector4Df, __sub,
        LW_FN([](const Vector4Df& v) { return -v; }),
        LW_FN([](const Vector4Df& a, const Vector4Df& b) { return a - b; })),
    LW_METHOD_OVERLOADED(Vector4Df, __mul,
        LW_FN([](const Vector4Df& a, const Vector4Df& b) { return a * b; }),
        LW_FN([](const Vector4Df& v, Float s) { return v * s; })),
    LW_METHOD(Vector4Df, __div, [](const Vector4Df& v, Float s) { return v / s; }),
};
} // namespace

namespace lw
{
// Each section must pair a table with the descriptor of the same type, because the lambdas take
// references to that type. The string, the TypeOf argument and the table name therefore change
// together.
LW_SECTION(g_vector2Section, "Vector2Df", TypeOf<Vector2Df>::Get(), g_vector2);
// This table also carries Cross, so the module-level function comes in with the Vector3Df section
// and not with one of its own.
LW_SECTION(g_vector3Section, "Vector3Df", TypeOf<Vector3Df>::Get(), g_vector3);
// The name matches the class name in entry 3 of the type table, just as the two sections above
// match entries 1 and 2.
LW_SECTION(g_vector4Section, "Vector4Df", TypeOf<Vector4Df>::Get(), g_vector4);
} // namespace lw

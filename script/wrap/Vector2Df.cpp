// Vector2Df for scripts. Address() hands out a pointer into the vector; the pointer object keeps
// the vector alive. Dividing by zero gives infinities, a null Normalize ends the program.
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using lw::Interior;

// Overloads under one name differ in the number or type of their arguments: __sub with one vector
// negates it and with two subtracts, while __mul takes a second vector or a number. The number
// comes after the vector; no form here takes it first. Set, Address and Normalize take the vector
// as non-const and work on the script's own object, while the arithmetic entries leave their
// operands alone and return a new value. Normalize is bound with the plain LW_METHOD, so no
// exception type is named for conversion.
const lw::ModuleFunction g_vector2Functions[] = {
    LW_NEW_OVERLOADED(Vector2Df, LW_FN([] { return Vector2Df(); }),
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
    LW_METHOD_OVERLOADED(Vector2Df, __sub, LW_FN([](const Vector2Df& v) { return -v; }),
                         LW_FN([](const Vector2Df& a, const Vector2Df& b) { return a - b; })),
    LW_METHOD_OVERLOADED(Vector2Df, __mul,
                         LW_FN([](const Vector2Df& a, const Vector2Df& b) { return a * b; }),
                         LW_FN([](const Vector2Df& v, Float s) { return v * s; })),
    LW_METHOD(Vector2Df, __div, [](const Vector2Df& v, Float s) { return v / s; }),
};
} // namespace

namespace lw
{
// The descriptor is entry 1 of the type table, whose class name is the same "Vector2Df" given
// here; the two should be kept equal.
LW_SECTION(g_vector2Section, "Vector2Df", TypeOf<Vector2Df>::Get(), g_vector2Functions);
} // namespace lw

// Vector4Df for scripts. Address() hands out a pointer into the vector; the pointer object keeps
// the vector alive. Normalize of a null vector raises a DivideByZeroException object the script
// can catch.
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using lw::ConvertingBoundary;
using lw::Interior;

// The constructor takes no argument, one number, another vector or four numbers; there is no form
// with two or three. The number handed to __mul or __div stands after the vector, and __div passes
// it on without testing for zero. Normalize needs the converting form because its exception is
// meant to reach the script as an object; under plain LW_METHOD the exception type would not be
// named. Address takes a non-const vector, since the pointer it wraps in Interior leads to the
// components themselves and not to a copy.
const lw::ModuleFunction g_vector4Functions[] = {
    LW_NEW_OVERLOADED(
        Vector4Df, LW_FN([] { return Vector4Df(); }), LW_FN([](Float v) { return Vector4Df(v); }),
        LW_FN([](const Vector4Df& v) { return Vector4Df(v); }),
        LW_FN([](Float x, Float y, Float z, Float w) { return Vector4Df(x, y, z, w); })),
    LW_DELETE(Vector4Df, Vector4Df),
    LW_METHOD(Vector4Df, Set,
              [](Vector4Df& v, Float x, Float y, Float z, Float w) { v.Set(x, y, z, w); }),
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
    LW_METHOD_OVERLOADED(Vector4Df, __sub, LW_FN([](const Vector4Df& v) { return -v; }),
                         LW_FN([](const Vector4Df& a, const Vector4Df& b) { return a - b; })),
    LW_METHOD_OVERLOADED(Vector4Df, __mul,
                         LW_FN([](const Vector4Df& a, const Vector4Df& b) { return a * b; }),
                         LW_FN([](const Vector4Df& v, Float s) { return v * s; })),
    LW_METHOD(Vector4Df, __div, [](const Vector4Df& v, Float s) { return v / s; }),
};
} // namespace

namespace lw
{
// The descriptor is entry 3 of the type table. The section sits in lw, while the function table it
// refers to is private to this source file.
LW_SECTION(g_vector4Section, "Vector4Df", TypeOf<Vector4Df>::Get(), g_vector4Functions);
} // namespace lw

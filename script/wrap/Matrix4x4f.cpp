// Matrix4x4f for scripts. Operations returning the matrix itself give back the script object
// they were called on. The engine's constructor from a float pointer is not offered: no pointer
// a script can hold points at sixteen floats.
#include "math/Math.h"
#include "script/wrap/Binding.h"

namespace
{
using M = Matrix4x4f;

// Within an overloaded row the argument count is compared first, so new_Matrix4x4f takes exactly
// 0, 1 or 16 arguments and 3 match nothing. For __mul, a matrix and a vector both pass the
// userdata test; the type check in the conversion tells them apart, and a number falls through to
// the last lambda. The matrix must come first, so a call with (2, m) matches none. Keep the "->
// M&" on the chaining methods: without it the lambda would return M by value, and the script would
// get a new owned copy instead of the object it called on.
const lw::ModuleFunction g_matrixFunctions[] = {
    LW_NEW_OVERLOADED(Matrix4x4f, LW_FN([] { return M(); }), LW_FN([](const M& m) { return M(m); }),
                      LW_FN([](Float a00, Float a01, Float a02, Float a03, Float a10, Float a11,
                               Float a12, Float a13, Float a20, Float a21, Float a22, Float a23,
                               Float a30, Float a31, Float a32, Float a33) {
                          // The sixteen numbers arrive with the second index running fastest: aRC
                          // is script argument 4*R + C + 1, so a21 is 4*2 + 1 + 1 = argument 10.
                          // The result is a value, so RunAll creates an empty, not owned script
                          // object first, then stores the heap copy in it and marks it owned; from
                          // then on its collection or delete_Matrix4x4f releases it.
                          return M(a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30,
                                   a31, a32, a33);
                      })),
    LW_DELETE(Matrix4x4f, Matrix4x4f),
    LW_STATIC(Matrix4x4f_ROT_X, [](Float a) { return M::ROT_X(a); }),
    LW_STATIC(Matrix4x4f_ROT_Y, [](Float a) { return M::ROT_Y(a); }),
    LW_STATIC(Matrix4x4f_ROT_Z, [](Float a) { return M::ROT_Z(a); }),
    LW_STATIC(Matrix4x4f_PYR,
              [](Float pitch, Float yaw, Float roll) { return M::PYR(pitch, yaw, roll); }),
    LW_METHOD(Matrix4x4f, GetColumn, [](const M& m, IntU i) { return m.GetColumn(i); }),
    LW_METHOD(Matrix4x4f, GetColumn0, [](const M& m) { return m.GetColumn0(); }),
    LW_METHOD(Matrix4x4f, GetColumn1, [](const M& m) { return m.GetColumn1(); }),
    LW_METHOD(Matrix4x4f, GetColumn2, [](const M& m) { return m.GetColumn2(); }),
    LW_METHOD(Matrix4x4f, GetTrans, [](const M& m) { return m.GetTrans(); }),
    LW_METHOD_OVERLOADED(Matrix4x4f, SetColumn,
                         LW_FN([](M& m, IntU i, const Vector4Df& v) { m.SetColumn(i, v); }),
                         LW_FN([](M& m, IntU i, const Vector3Df& v) { m.SetColumn(i, v); })),
    LW_METHOD_OVERLOADED(Matrix4x4f, SetColumn0,
                         LW_FN([](M& m, const Vector4Df& v) { m.SetColumn0(v); }),
                         LW_FN([](M& m, const Vector3Df& v) { m.SetColumn0(v); })),
    LW_METHOD_OVERLOADED(Matrix4x4f, SetColumn1,
                         LW_FN([](M& m, const Vector4Df& v) { m.SetColumn1(v); }),
                         LW_FN([](M& m, const Vector3Df& v) { m.SetColumn1(v); })),
    LW_METHOD_OVERLOADED(Matrix4x4f, SetColumn2,
                         LW_FN([](M& m, const Vector4Df& v) { m.SetColumn2(v); }),
                         LW_FN([](M& m, const Vector3Df& v) { m.SetColumn2(v); })),
    LW_METHOD_OVERLOADED(Matrix4x4f, SetTrans,
                         LW_FN([](M& m, const Vector4Df& v) { m.SetTrans(v); }),
                         LW_FN([](M& m, const Vector3Df& v) { m.SetTrans(v); })),
    LW_METHOD(Matrix4x4f, GetScale, [](const M& m) { return m.GetScale(); }),
    LW_METHOD(Matrix4x4f, SetScale, [](M& m, const Vector3Df& s) { m.SetScale(s); }),
    LW_METHOD_OVERLOADED(Matrix4x4f, Set,
                         LW_FN([](M& m, Float a00, Float a01, Float a02, Float a03, Float a10,
                                  Float a11, Float a12, Float a13, Float a20, Float a21, Float a22,
                                  Float a23, Float a30, Float a31, Float a32, Float a33) {
                             // Here the matrix itself is argument 1, which moves every number one
                             // place up from the constructor: a21 is argument 11 and a33 is
                             // argument 17. All seventeen are tested and converted before this
                             // runs, so a bad one leaves the matrix untouched. The lambda returns
                             // nothing, so unlike Scale or MakeZero this call cannot be chained in
                             // a script.
                             m.Set(a00, a01, a02, a03, a10, a11, a12, a13, a20, a21, a22, a23, a30,
                                   a31, a32, a33);
                         }),
                         LW_FN([](M& m, const M& other) { m.Set(other); })),
    LW_METHOD(Matrix4x4f, Scale, [](M& m, const Vector3Df& s) -> M& { return m.Scale(s); }),
    LW_METHOD(Matrix4x4f, MakeZero, [](M& m) -> M& { return m.MakeZero(); }),
    LW_METHOD(Matrix4x4f, MakeIdentity, [](M& m) -> M& { return m.MakeIdentity(); }),
    LW_METHOD(Matrix4x4f, MakeRotX, [](M& m, Float a) -> M& { return m.MakeRotX(a); }),
    LW_METHOD(Matrix4x4f, MakeRotY, [](M& m, Float a) -> M& { return m.MakeRotY(a); }),
    LW_METHOD(Matrix4x4f, MakeRotZ, [](M& m, Float a) -> M& { return m.MakeRotZ(a); }),
    LW_METHOD(Matrix4x4f, MakePYR,
              [](M& m, Float p, Float y, Float r) -> M& { return m.MakePYR(p, y, r); }),
    LW_METHOD(Matrix4x4f, FromEuler, [](M& m, const Vector3Df& e) -> M& { return m.FromEuler(e); }),
    LW_METHOD(Matrix4x4f, Transpose, [](M& m) -> M& { return m.Transpose(); }),
    LW_METHOD(Matrix4x4f, Invert, [](M& m) -> M& { return m.Invert(); }),
    LW_METHOD(Matrix4x4f, Normalize, [](M& m) -> M& { return m.Normalize(); }),
    LW_METHOD(Matrix4x4f, OrhtoNormalize, [](M& m) -> M& { return m.OrhtoNormalize(); }),
    // The element by value: the engine's reference form takes the same parameters, so it could
    // never be chosen after this one, and a number is what a script can use.
    LW_METHOD_OVERLOADED(Matrix4x4f, __call,
                         LW_FN([](const M& m, IntU row, IntU col) { return m(row, col); })),
    LW_METHOD(Matrix4x4f, Trace, [](const M& m) { return m.Trace(); }),
    LW_METHOD(Matrix4x4f, IsIdentity, [](const M& m) { return m.IsIdentity(); }),
    LW_METHOD(Matrix4x4f, GetEuler, [](const M& m) { return m.GetEuler(); }),
    LW_METHOD(Matrix4x4f, CoFactor,
              [](const M& m, IntU row, IntU col) { return m.CoFactor(row, col); }),
    LW_METHOD(Matrix4x4f, Determinant, [](const M& m) { return m.Determinant(); }),
    LW_METHOD(Matrix4x4f, __eq, [](const M& a, const M& b) { return a == b; }),
    LW_METHOD(Matrix4x4f, __add, [](const M& a, const M& b) { return a + b; }),
    LW_METHOD(Matrix4x4f, __sub, [](const M& a, const M& b) { return a - b; }),
    LW_METHOD_OVERLOADED(Matrix4x4f, __mul, LW_FN([](const M& a, const M& b) { return a * b; }),
                         LW_FN([](const M& m, const Vector4Df& v) { return m * v; }),
                         LW_FN([](const M& m, Float s) { return m * s; })),
    LW_METHOD(Matrix4x4f, __div, [](const M& m, Float s) { return m / s; }),
};
} // namespace

namespace lw
{
// The count comes from the size of the table, so a new row is registered without further edits,
// but the argument must be the array itself and not a pointer to it. A const at namespace scope is
// private to its file by default; the extern declaration in Binding.h is what makes this one
// visible elsewhere, so its name and namespace must match that declaration.
LW_SECTION(g_matrixSection, "Matrix4x4f", TypeOf<Matrix4x4f>::Get(), g_matrixFunctions);
} // namespace lw

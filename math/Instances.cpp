// Explicit instantiations: every instance the library names is compiled in full here, so a
// template member that does not build for int or double shows up at once.
#include "math/Math.h"

template struct Vector2D<Float>;
template struct Vector2D<int>;
template struct Vector2D<Float64>;
template struct Vector3D<Float>;
template struct Vector3D<int>;
template struct Vector3D<Float64>;
template struct Vector4D<Float>;
template struct Vector4D<int>;
template struct Vector4D<Float64>;
template struct Matrix4x4<Float>;
template struct Matrix4x4<int>;
template struct Matrix4x4<Float64>;
template struct Quaternion<Float>;
template struct Quaternion<Float64>;
template class Reference3D<Float>;

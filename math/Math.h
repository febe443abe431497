// Everything of the math library in one include.
#pragma once

#include "math/Curves.h"
#include "math/MathUtils.h"
#include "math/Matrix4x4.h"
#include "math/Quaternion.h"
#include "math/Reference3D.h"
#include "math/Vector2D.h"
#include "math/Vector3D.h"
#include "math/Vector4D.h"

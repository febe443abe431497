--lua
local check = (function()
-- Shared helpers of the LuaWrapper test scripts: they run under lua5.1 with LuaWrapper.so and
-- inside the engine's own host (which sets CORVALIS_HOST).
local check = {}

function check.eq(actual, expected, what)
  if actual ~= expected then
    error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
  end
end

function check.near(actual, expected, what)
  if type(actual) ~= "number" or math.abs(actual - expected) > 1e-5 then
    error(string.format("%s: expected %s, got %s", what or "value", tostring(expected), tostring(actual)), 2)
  end
end

-- Calls f(...) expecting a script error whose message is exactly `message`.
function check.fails(message, f, ...)
  local ok, err = pcall(f, ...)
  if ok then
    error("expected the error " .. message .. ", but the call succeeded", 2)
  end
  if err ~= message then
    error(string.format("expected the error %q, got %q", message, tostring(err)), 2)
  end
end

function check.vec(v, x, y, z, w, what)
  check.near(v:X(), x, (what or "vector") .. ".x")
  check.near(v:Y(), y, (what or "vector") .. ".y")
  if z then check.near(v:Z(), z, (what or "vector") .. ".z") end
  if w then check.near(v:W(), w, (what or "vector") .. ".w") end
end

function check.load()
  return LuaWrapper
end

return check

end)()
-- Every class once through each kind of parameter and result: numbers, booleans, characters,
-- texts, objects by value, by reference and by pointer, out-parameters, and the operators.
local W = check.load()

-- String: texts in and out, characters, in-place changes, operators.
do
  local s = W.String("abcdef")
  check.eq(tostring(s:Left(2)), "ab", "Left")
  check.eq(tostring(s:Right(2)), "cdef", "Right")
  check.eq(tostring(s:Extract(1, 3)), "bcd", "Extract")
  check.eq(tostring(s:Extract(4)), "ef", "Extract to the end")
  check.eq(tostring(s:ExtractFromTo(1, 3)), "bc", "ExtractFromTo")
  check.eq(s:GetBuffer(), "abcdef", "GetBuffer")
  check.eq(s:GetCapacity() >= 7, true, "GetCapacity")
  check.eq(s:Find("c"), 2, "Find char")
  check.eq(s:Find("a", 1), -1, "Find char from 1")
  check.eq(s:Find(W.String("de")), 3, "Find String")
  check.eq(W.String("abcabc"):ReverseFind(W.String("bc")), 4, "ReverseFind String")
  check.eq(W.String("abcabc"):ReverseFind(W.String("bc"), 4), 1, "ReverseFind String from 4")
  check.eq(W.String("abca"):ReverseFind("a"), 3, "ReverseFind char")
  local r = W.String("aa")
  r:Replace("a", W.String("ba"))
  check.eq(tostring(r), "baba", "Replace char by String")
  r:Replace("b", "c")
  check.eq(tostring(r), "caca", "Replace char by char")
  r:Replace(W.String("ca"), W.String("xy")) -- W.String("x") would be "120": one letter gives its code
  check.eq(tostring(r), "xyxy", "Replace String by String")
  r:Upper()
  check.eq(tostring(r), "XYXY", "Upper")
  r:Lower()
  r:Capitalize()
  check.eq(tostring(r), "Xyxy", "Lower, Capitalize")
  check.eq(W.String("-12"):ToInt(), -12, "ToInt")
  local t = W.String("abc")
  check.eq(t:RemoveCharAt(0), true, "RemoveCharAt result")
  t:InsertCharAt(2, "x")
  check.eq(tostring(t), "bcx", "RemoveCharAt, InsertCharAt")
  check.eq(W.String_GetLength(t), 3, "GetLength of a String")
  check.eq(W.String_GetLength("hello"), 5, "GetLength of a text")
  check.eq(tostring(W.String("ab") + W.String("cd")), "abcd", "__add String")
  check.eq(tostring(W.String___add(W.String("ab"), "cd")), "abcd", "__add text")
  check.eq(W.String("ab") == W.String("ab"), true, "__eq")
  check.eq(W.String("ab") == W.String("aB"), false, "__eq case")
  check.eq(W.String___eq(W.String("ab"), "ab"), true, "__eq text")
  check.eq(W.String("ab") .. "cd", "abcd", "__concat gives a plain string")
  check.eq(type(W.String("ab") .. "cd"), "string", "__concat type")
end

-- Vectors: numbers in and out, objects by value, dot and scalar products, the float pointer.
do
  local v2 = W.Vector2Df(3, 4)
  check.eq(v2:Norm(), 5, "Vector2Df Norm")
  check.eq(v2:SquaredNorm(), 25, "Vector2Df SquaredNorm")
  check.eq(v2 * W.Vector2Df(1, 2), 11, "Vector2Df dot")
  check.vec(v2 * 2, 6, 8, nil, nil, "Vector2Df scalar")
  check.vec(v2 / 2, 1.5, 2, nil, nil, "Vector2Df divide")
  check.vec(v2 - W.Vector2Df(1, 1), 2, 3, nil, nil, "Vector2Df sub")
  check.vec(W.Vector2Df___sub(v2), -3, -4, nil, nil, "Vector2Df negate")
  check.eq(v2:Normalize(), 5, "Vector2Df Normalize")
  check.vec(v2, 0.6, 0.8, nil, nil, "normalised")
  check.eq(W.Vector2Df(1) == W.Vector2Df(1, 1), true, "Vector2Df __eq")
  v2:Set(1, 2)
  check.vec(W.Vector2Df(v2), 1, 2, nil, nil, "Vector2Df copy")

  local v3 = W.Vector3Df(3, 4, 0)
  check.eq(v3:Normalize(), 5, "Vector3Df Normalize")
  check.vec(W.Cross(W.Vector3Df(1, 0, 0), W.Vector3Df(0, 1, 0)), 0, 0, 1, nil, "Cross")
  check.eq(W.Vector3Df(1, 2, 3) * W.Vector3Df(4, 5, 6), 32, "Vector3Df dot")
  check.eq(W.Vector3Df(1, 2, 3) == W.Vector3Df(1.0000005, 2, 3), true, "Vector3Df __eq within epsilon")
  check.eq(W.Vector3Df(1, 2, 3) == W.Vector3Df(1.00001, 2, 3), false, "Vector3Df __eq beyond")
  check.vec(W.Vector3Df(2, 4, 6) / 2, 1, 2, 3, nil, "Vector3Df divide")
  check.eq(swig_type(v3:Address()), "_p_float", "Address")

  local v4 = W.Vector4Df(1, 2, 3, 4)
  check.vec(v4 * 2, 2, 4, 6, 8, "Vector4Df scalar")
  check.eq(v4 * v4, 30, "Vector4Df dot")
  check.vec(v4 + v4 - W.Vector4Df(1), 1, 3, 5, 7, "Vector4Df add, sub")
  check.near(W.Vector4Df(2, 0, 0, 0):Normalize(), 2, "Vector4Df Normalize")
end

-- Quaternionf: every constructor, static functions, out-parameters through pointers.
do
  local q = W.Quaternionf()
  q:SetAxisAngle(W.Vector3Df(0, 0, 2), W._PI2_)
  check.vec(q:Rotate(W.Vector3Df(1, 0, 0)), 0, 1, 0, nil, "Rotate")
  check.vec(q:InverseRotate(W.Vector3Df(0, 1, 0)), 1, 0, 0, nil, "InverseRotate")
  check.vec(q * W.Vector3Df(1, 0, 0), 0, 1, 0, nil, "q * v")
  check.near(q:GetAngle(), W._PI2_, "GetAngle")
  check.vec(q:GetAxis(), 0, 0, 1, nil, "GetAxis")
  local axis, angleHolder = W.Vector3Df(), W.Vector2Df()
  q:GetAxisAngle(axis, angleHolder:Address())
  check.vec(axis, 0, 0, 1, nil, "GetAxisAngle axis")
  check.near(angleHolder:X(), W._PI2_, "GetAxisAngle angle")
  check.eq(W.Quaternionf(W.Vector3Df(1, 0, 0), W.Vector3Df(0, 1, 0)) == q, true, "from two vectors")
  check.eq(W.Quaternionf(W.Vector3Df(0, 0, 1), W._PI2_) == q, true, "axis and angle")
  check.eq(W.Quaternionf(0, 0, W._PI2_) == q, true, "three angles")
  check.eq(W.Quaternionf(q) == q, true, "copy")
  check.eq(W.Quaternionf_Slerp(q, q, 0.5) == q, true, "Slerp")
  check.eq(W.Quaternionf_Slerp(q, q, 0.5, false) == q, true, "Slerp without flip")
  check.near(W.Quaternionf_Dot(q, q), 1, "Dot")
  check.eq(W.Quaternionf_Squad(q, q, q, q, 0.3) == q, true, "Squad")
  check.eq(W.Quaternionf_SquadTangent(q, q, q) == q, true, "SquadTangent")
  check.eq(W.Quaternionf_LnDif(q, q) == W.Quaternionf(0, 0, 0, 0), true, "LnDif")
  check.eq(q:Log():Exp() == q, true, "Log, Exp")
  check.eq(q * q:Inverse() == W.Quaternionf(), true, "q * inverse")
  local p = W.Quaternionf(1, 2, 3, 4)
  p:Negate()
  p:Invert()
  p:SetValue(p:Normalize() > 0 and 0 or 1, 0, 0, 1)
  check.eq(p == W.Quaternionf(), true, "Negate, Invert, Normalize, SetValue")
end

-- Matrix4x4f: sixteen numbers, elements by call, columns, results by value and by self.
do
  local m = W.Matrix4x4f(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
  check.eq(m(0, 1), 2, "__call")
  check.vec(m:GetColumn(0), 1, 5, 9, 13, "GetColumn")
  check.vec(m:GetColumn1(), 2, 6, 10, 14, "GetColumn1")
  check.vec(m:GetTrans(), 4, 8, 12, 16, "GetTrans")
  check.vec(m:GetScale(), 13, 14, 15, nil, "GetScale")
  check.eq(m:Trace(), 34, "Trace")
  check.eq(m:Determinant(), 0, "Determinant")
  check.eq(m:CoFactor(0, 0), 0, "CoFactor")
  local n = W.Matrix4x4f()
  n:Set(m)
  check.eq(n == m, true, "Set from a matrix")
  n:SetColumn(0, W.Vector4Df(0, 0, 0, 0))
  n:SetColumn1(W.Vector3Df(0, 0, 0))
  n:SetTrans(W.Vector3Df(1, 1, 1))
  n:SetScale(W.Vector3Df(7, 7, 7))
  check.vec(n:GetColumn(1), 0, 0, 0, 7, "SetColumn1 with a Vector3Df keeps row 3")
  check.vec(n:GetTrans(), 1, 1, 1, 16, "SetTrans")
  local r = W.Matrix4x4f_ROT_Z(W._PI2_)
  check.vec(r * W.Vector4Df(1, 0, 0, 1), 0, -1, 0, 1, "ROT_Z * v")
  check.eq(W.Matrix4x4f(r):Invert() == W.Matrix4x4f(r):Transpose(), true, "Invert of a rotation")
  check.eq(W.Matrix4x4f_PYR(0.1, 0.2, 0.3) == W.Matrix4x4f():FromEuler(W.Vector3Df(0.1, 0.2, 0.3)), true, "PYR, FromEuler")
  check.eq(W.Matrix4x4f():MakePYR(0.1, 0.2, 0.3) == W.Matrix4x4f_ROT_X(0.1) * W.Matrix4x4f_ROT_Y(0.2) * W.Matrix4x4f_ROT_Z(0.3), true, "MakePYR")
  check.vec(W.Matrix4x4f():MakeIdentity():GetEuler(), 0, 0, 0, nil, "GetEuler")
  check.eq(W.Matrix4x4f():MakeRotX(1):MakeRotY(1):MakeRotZ(0) == W.Matrix4x4f():MakeIdentity(), true, "MakeRot* overwrite")
  local i2 = W.Matrix4x4f():MakeIdentity() * 2
  i2:Normalize()
  check.eq(i2(3, 3), 2, "Normalize keeps column 3")
  check.eq((i2 + i2 - i2) == i2, true, "__add, __sub")
  check.eq((i2 * 2 / 2) == i2, true, "__mul, __div by a scalar")
  check.eq(i2:OrhtoNormalize() == i2, true, "OrhtoNormalize")
  check.eq(W.Matrix4x4f():MakeZero():IsIdentity(), false, "MakeZero")
end

-- Reference3Df: frames, pointers to frames, out-parameters.
do
  local axisZ = W.Vector3Df(0, 0, 1)
  local parent = W.Reference3Df(W.Vector3Df(1, 0, 0), W.Quaternionf(axisZ, W._PI2_))
  check.vec(parent:LocalInverseCoordinatesOf(W.Vector3Df(1, 0, 0)), 1, 1, 0, nil, "LocalInverseCoordinatesOf")
  check.vec(parent:LocalCoordinatesOf(W.Vector3Df(1, 1, 0)), 1, 0, 0, nil, "LocalCoordinatesOf")
  local child = W.Reference3Df()
  child:SetTranslation(1, 0, 0)
  child:SetParent(parent)
  check.vec(child:Position(), 1, 1, 0, nil, "child Position")
  local out = W.Vector3Df()
  local ox, oy, oz = out:Address(), W.Vector3Df():Address(), W.Vector3Df():Address()
  child:GetPosition(ox, oy, oz)
  check.near(out:X(), 1, "GetPosition x")
  check.vec(child:CoordinatesOfIn(W.Vector3Df(0, 0, 0), parent), 1, 0, 0, nil, "CoordinatesOfIn")
  check.vec(child:CoordinatesOfIn(W.Vector3Df(0, 0, 0), nil), 1, 1, 0, nil, "CoordinatesOfIn world")
  check.vec(child:CoordinatesOfFrom(W.Vector3Df(0, 0, 0), parent), -1, 0, 0, nil, "CoordinatesOfFrom")
  check.vec(child:TransformOfIn(W.Vector3Df(1, 0, 0), nil), 0, 1, 0, nil, "TransformOfIn")
  check.vec(child:TransformOfFrom(W.Vector3Df(1, 0, 0), nil), 0, -1, 0, nil, "TransformOfFrom")
  check.vec(child:InverseTransformOf(W.Vector3Df(1, 0, 0)), 0, 1, 0, nil, "InverseTransformOf")
  check.vec(child:TransformOf(W.Vector3Df(0, 1, 0)), 1, 0, 0, nil, "TransformOf")
  check.vec(child:LocalTransformOf(W.Vector3Df(0, 1, 0)), 0, 1, 0, nil, "LocalTransformOf")
  check.vec(child:LocalInverseTransformOf(W.Vector3Df(0, 1, 0)), 0, 1, 0, nil, "LocalInverseTransformOf")
  check.vec(child:InverseCoordinatesOf(W.Vector3Df(0, 0, 0)), 1, 1, 0, nil, "InverseCoordinatesOf")
  check.vec(child:CoordinatesOf(W.Vector3Df(1, 1, 0)), 0, 0, 0, nil, "CoordinatesOf")
  check.eq(child:Orientation() == parent:Rotation(), true, "Orientation")
  local inv = parent:Inverse()
  inv:Invert()
  check.vec(inv:Translation(), 1, 0, 0, nil, "Inverse, Invert")
  check.eq(parent:WorldInverse():GetParent(), nil, "WorldInverse has no parent")
  local f = W.Reference3Df(W.Reference3Df())
  f:SetPosition(W.Vector3Df(1, 2, 3))
  f:Translate(1, 0, 0)
  f:Translate(W.Vector3Df(0, 1, 0))
  f:LocalTranslate(W.Vector3Df(0, 0, 1))
  check.vec(f:Position(), 2, 3, 4, nil, "translations")
  f:SetOrientation(0, 0, 0, 1)
  f:SetOrientationAxisAngle(0, 0, 1, 0)
  f:SetRotation(W.Quaternionf())
  f:SetRotationAxisAngle(0, 0, 1, 0)
  f:SetRotation(0, 0, 0, 1)
  f:Rotate(W.Quaternionf())
  f:Rotate(0, 0, 1, 0)
  f:SetTranslationAndRotation(W.Vector3Df(), W.Quaternionf())
  f:SetPositionAndOrientation(W.Vector3Df(1, 0, 0), W.Quaternionf())
  f:SetTranslation(W.Vector3Df(1, 0, 0))
  f:SetPosition(1, 0, 0)
  f:SetOrientation(W.Quaternionf())
  f:RotateAroundPoint(W.Quaternionf(axisZ, W._PI2_), W.Vector3Df(0, 0, 0))
  check.vec(f:Position(), 0, 1, 0, nil, "RotateAroundPoint")
  f:LookAt(W.Vector3Df(1, 0, 0), W.Vector3Df(0, 1, 0))
  f:LookAtHPTrickyStuff(W.Vector3Df(0, 0, 1))
  local qx, qy, qz, qw = W.Vector4Df():Address(), W.Vector4Df():Address(), W.Vector4Df():Address(), W.Vector4Df():Address()
  f:GetOrientation(qx, qy, qz, qw)
  f:GetRotation(qx, qy, qz, qw)
  f:GetTranslation(ox, oy, oz)
  check.near(out:X(), 0, "GetTranslation x")
  f:WorldInvert()
  local looking = W.Reference3Df(W.Vector3Df(), W.Vector3Df(0, 0, 1), W.Vector3Df(0, 1, 0))
  check.eq(looking:Rotation() == W.Quaternionf(), true, "frame looking down z")
  check.vec(W.Reference3Df(W.Vector3Df(5, 0, 0), axisZ, 0):Position(), 5, 0, 0, nil, "axis-angle frame")
  child:SetParent(nil)
end

-- Timer: booleans in and out, a Time object owned by the script.
do
  local t = W.Timer(true)
  t:Pause()
  check.eq(t:IsPaused(), true, "paused")
  local e = t:GetElapsedTime()
  check.eq(swig_type(e), "_p_Time", "elapsed time object")
  t:Resume()
  t:Stop()
  t:Start()
  check.eq(W.new_Timer():IsPaused(), false, "a new timer is stopped")
  check.fails("No matching function for overloaded 'new_Timer'", W.new_Timer, 1)
end

-- Scalar and curve functions.
do
  check.eq(W.IsPowerOfTwo(0), false, "IsPowerOfTwo")
  check.eq(W.CeilPowerOfTwo(600), 1024, "CeilPowerOfTwo")
  check.eq(W.FloorPowerOfTwo(600), 512, "FloorPowerOfTwo")
  check.near(W.DegToRad(180), 3.1415927, "DegToRad")
  check.near(W.RadToDeg(W._PI_), 180, "RadToDeg")
  check.eq(W.Absf(-2), 2, "Absf")
  check.eq(W.Ceilf(1.2) + W.Floorf(1.8), 3, "Ceilf, Floorf")
  check.near(W.Fmodf(5, 3), 2, "Fmodf")
  check.near(W.Lnf(W.Expf(2)), 2, "Expf, Lnf")
  check.near(W.Logf(1000), 3, "Logf")
  check.eq(W.Signf(0), 1, "Signf")
  check.eq(W.SignOrZerof(0.0000005), 0, "SignOrZerof")
  check.eq(W.Lerpf(0.25, 0, 8), 2, "Lerpf")
  check.eq(W.Stepf(1, 2) + W.Stepf(2, 1), 1, "Stepf")
  check.eq(W.LerpStepf(0.5, 0, 1), 0.5, "LerpStepf")
  check.near(W.Cosf(0) + W.Sinf(0) + W.Tanf(0), 1, "Cosf, Sinf, Tanf")
  check.eq(W.Minf(1, 2) + W.Maxf(1, 2), 3, "Minf, Maxf")
  check.vec(W.LerpVec2D(0.5, W.Vector2Df(0, 0), W.Vector2Df(2, 2)), 1, 1, nil, nil, "LerpVec2D")
  check.vec(W.LerpVec3D(0.5, W.Vector3Df(0), W.Vector3Df(2)), 1, 1, 1, nil, "LerpVec3D")
  check.vec(W.LerpVec4D(0.5, W.Vector4Df(0), W.Vector4Df(2)), 1, 1, 1, 1, "LerpVec4D")
  local z, one, two = W.Vector3Df(0, 0, 0), W.Vector3Df(1, 1, 0), W.Vector3Df(2, 0, 0)
  check.vec(W.BezierCurveVec3D(0.5, z, one, two), 1, 0.5, 0, nil, "Bezier 3 points")
  check.vec(W.BezierCurveVec3D(1, z, one, two, one), 1, 1, 0, nil, "Bezier 4 points")
  check.vec(W.BezierCurveVec2D(0, W.Vector2Df(1), W.Vector2Df(), W.Vector2Df()), 1, 1, nil, nil, "Bezier 2D")
  check.vec(W.BezierCurveVec4D(1, W.Vector4Df(), W.Vector4Df(), W.Vector4Df(3)), 3, 3, 3, 3, "Bezier 4D")
  check.vec(W.HermiteCurveVec2D(1, W.Vector2Df(), W.Vector2Df(), W.Vector2Df(5), W.Vector2Df()), 5, 5, nil, nil, "Hermite 2D")
  check.vec(W.HermiteCurveVec3D(0, one, z, two, z), 1, 1, 0, nil, "Hermite 3D")
  check.vec(W.HermiteCurveVec4D(1, W.Vector4Df(), W.Vector4Df(), W.Vector4Df(4), W.Vector4Df()), 4, 4, 4, 4, "Hermite 4D")
  check.eq(W.TCBCurvef(0.5, 0, 1, 2, 3), 1.5, "TCBCurvef segment")
  check.eq(W.TCBCurvef(1, 0, 1, 2, 3, 0, 0, 0), 2, "TCBCurvef segment, all parameters")
  local tangents = W.Vector2Df()
  W.TCBCurvef(0, 1, 3, tangents:Address(), nil, 0.5)
  check.near(tangents:X(), 0.75, "TCBCurvef incoming tangent")
  local vin, vout = W.Vector3Df(), W.Vector3Df()
  W.TCBCurveVec3D(z, one, two, vin, vout)
  check.vec(vout, 1, 0, 0, nil, "TCBCurveVec3D outgoing tangent")
  check.vec(W.TCBCurveVec2D(0, W.Vector2Df(0), W.Vector2Df(1), W.Vector2Df(2), W.Vector2Df(3)), 1, 1, nil, nil, "TCBCurveVec2D")
  check.vec(W.TCBCurveVec4D(1, W.Vector4Df(0), W.Vector4Df(1), W.Vector4Df(2), W.Vector4Df(3), 0.5), 2, 2, 2, 2, "TCBCurveVec4D")
end

-- DisplayContext: no context reaches scripts; its functions refuse anything else.
do
  check.fails("argument 1 incorrect/missing", W.DisplayContext_SwapBuffers, nil)
  check.fails("Error in DisplayContext_GetWindow, expected a DisplayContext * at argument number 1\n",
              W.DisplayContext_GetWindow, W.Vector3Df())
  check.eq(W.DisplayContext, nil, "no constructor")
end

print("roundtrips: ok")

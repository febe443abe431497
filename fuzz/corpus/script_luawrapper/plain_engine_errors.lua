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
-- Loaded by the plain interpreter there is no host to carry an engine exception: it becomes an
-- ordinary script error with the engine's message (inside the engine's host it ends the program).
local W = check.load()

check.fails("Matrix is not invertible!", W.Matrix4x4f_Invert, W.Matrix4x4f())
check.fails("Wrong length for extraction", W.String_Left, W.String("abc"), 10)
check.fails("Vector2D - Norm of vector is null", W.Vector2Df_Normalize, W.Vector2Df())
check.fails("Vector3D - division by 0", W.Vector3Df___div, W.Vector3Df(1), 0)
check.fails("Matrix4x4 - row or column index out of range [0, 3]", W.Matrix4x4f_GetColumn, W.Matrix4x4f(), 4)
check.fails("Matrix4x4 - row or column index out of range [0, 3]", W.Matrix4x4f_GetColumn, W.Matrix4x4f(), -1)
check.fails('Invalid string to convert "12a"', W.String_ToInt, W.String("12a"))
local a, b = W.Reference3Df(), W.Reference3Df()
b:SetParent(a)
check.fails("Reference3D - parent chain would loop back to this frame", W.Reference3Df_SetParent, a, b)
-- a refused parent leaves the frame holding its old one
do
  local child = W.Reference3Df()
  child:SetParent(W.Reference3Df(W.Vector3Df(1, 2, 3), W.Quaternionf()))
  local grandchild = W.Reference3Df()
  grandchild:SetParent(child)
  check.fails("Reference3D - parent chain would loop back to this frame", W.Reference3Df_SetParent, child, grandchild)
  collectgarbage()
  collectgarbage()
  local junk = {}
  for i = 1, 20 do junk[i] = W.Reference3Df(W.Vector3Df(9, 9, 9), W.Quaternionf(9, 9, 9, 9)) end
  check.vec(child:Position(), 1, 2, 3, nil, "position under the kept parent")
end
-- the script goes on normally afterwards
check.eq(W.Vector3Df(3, 4, 0):Norm(), 5, "after the errors")
print("plain_engine_errors: ok")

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
-- Every module function called with many wrong or odd argument lists: each call either works or
-- raises a script error, never crashes. Under lua5.1 only, where engine errors are script errors
-- (inside the engine's host they end the program by design).
local W = check.load()

local function pool()
  local deleted = W.Vector3Df(1, 2, 3)
  W.delete_Vector3Df(deleted)
  local ok, exception = pcall(W.Sqrtf, -1)
  local frame = W.Reference3Df(W.Vector3Df(1, 0, 0), W.Quaternionf())
  return {
    nil, 0, -1, 3, 2.5, 1e10, -1e6, -1e300, 0 / 0, "a", "abc", "12", "", true, false, {}, print,
    W.String("text"), W.Vector2Df(1, 2), W.Vector3Df(1, 2, 3), W.Vector4Df(1, 2, 3, 4),
    W.Quaternionf(), W.Matrix4x4f():MakeIdentity(), frame, W.Reference3Df(), W.Timer(),
    W.Vector4Df(1):Address(), deleted, exception, frame:GetParent(), W.Timer():GetElapsedTime(),
  }
end
local POOL_SIZE = 30

local names = {}
for name, value in pairs(W) do
  if type(value) == "function" and name ~= "EnableFloatingPointExceptions" then
    names[#names + 1] = name
  end
end
table.sort(names)

local seed = 12345
local function random(n)
  seed = (seed * 1103515245 + 12345) % 2147483648
  return seed % n + 1
end

local calls, failures = 0, 0
for _, name in ipairs(names) do
  local values = pool() -- fresh objects per function: deletes and in-place changes stay local
  local f = W[name]
  local function try(...)
    calls = calls + 1
    if not pcall(f, ...) then failures = failures + 1 end
  end
  try()
  for i = 1, POOL_SIZE do
    try(values[i])
    for j = 1, POOL_SIZE do
      try(values[i], values[j])
    end
  end
  for arity = 3, 17 do
    for _ = 1, 40 do
      local args = {}
      for k = 1, arity do args[k] = values[random(POOL_SIZE)] end
      try(unpack(args, 1, arity))
    end
  end
  collectgarbage()
end
assert(calls > 250 * 900 and failures > 0 and failures < calls)
print(string.format("plain_bad_arguments: ok (%d calls, %d script errors)", calls, failures))

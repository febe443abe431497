-- Every module function called with many wrong or odd argument lists: each call either works or
-- raises a script error, never crashes. Under lua5.1 only, where engine errors are script errors
-- (inside the engine's host they end the program by design).
local check = require "check"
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

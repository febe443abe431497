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
  if not LuaWrapper then require "LuaWrapper" end
  return LuaWrapper
end

return check

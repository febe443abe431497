-- A second copy of the module opened in the same state (another LuaWrapper.so) works with the
-- type table of the first, so objects pass between the two copies' functions both ways.
if CORVALIS_HOST then return end
local W = require "LuaWrapper"
local first = W.Vector3Df(3, 4, 0)
local firstNorm = W.Vector3Df_Norm
local firstString = W.String("one")

local library
for pattern in package.cpath:gmatch("[^;]+") do
  local path = pattern:gsub("%?", "LuaWrapper")
  local f = io.open(path, "rb")
  if f then library = f:read("*a") f:close() break end
end
assert(library, "LuaWrapper.so not found on package.cpath")
local copy = os.tmpname() .. ".so"
local out = assert(io.open(copy, "wb"))
out:write(library) out:close()
local open = assert(package.loadlib(copy, "luaopen_LuaWrapper"))
os.remove(copy)
open()
assert(LuaWrapper.Vector3Df_Norm ~= firstNorm, "the second copy's functions are in place")

-- Objects of the first copy in the second copy's functions, and the other way round.
assert(LuaWrapper.Vector3Df_Norm(first) == 5)
assert(first:Norm() == 5)
assert(firstNorm(LuaWrapper.Vector3Df(0, 3, 4)) == 5)
assert(LuaWrapper.String_GetLength(firstString + LuaWrapper.String("two")) == 6)
assert(swig_type(LuaWrapper.Vector3Df()) == "_p_Vector3DTfloat_t")
local c, p = LuaWrapper.Reference3Df(), W.Reference3Df()
p:SetPosition(1, 0, 0) c:SetParent(p)
assert(c:Position():X() == 1)
collectgarbage()
print("second copy: ok")

--lua
local f = EffectFactory()
local g = f:create("Grappe2")
do local s = ColorScheme() s:push(LuaWrapper.Vector3Df(1, 0, 0)) g:set("color", s) end
collectgarbage()
local r = f:create("Ribbon") r:set("path", 2)
function frame(ctx) g:display(ctx) r:set("geo", ctx:getElapsedTime() > 0.05 and 1 or 0) r:display(ctx) end

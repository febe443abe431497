--lua
-- The three text modes side by side, for corvalis-render frames a person looks at: a jackpot
-- title settling over the first four seconds, a still subtitle turned a little in depth, and
-- a scroll text passing through the centre.

local factory = EffectFactory()
local camera = factory:create("Camera")
camera:set("eye", LuaWrapper.Vector3Df(0, 0.5, 7))
camera:set("target", LuaWrapper.Vector3Df(0, 0, 0))

local font = factory:create("Font", "data/DejaVuSans-Bold.ttf", "DejaVu Sans", 0.2)

local title = factory:create("Text")
title:set("font", font:get("this"))
title:set("text", "CORVALIS")
title:set("position", LuaWrapper.Vector3Df(0, 1.3, 0))
title:set("color", LuaWrapper.Vector3Df(0.4, 0.8, 1.0))

local subtitle = factory:create("Text")
subtitle:set("font", font:get("this"))
subtitle:set("text", "QMX Art Party #01")
subtitle:set("scale", LuaWrapper.Vector3Df(0.5, 0.5, 0.5))
subtitle:set("orientation", LuaWrapper.Quaternionf(0, 0.2588190, 0, 0.9659258)) -- 30 degrees about y
subtitle:set("color", LuaWrapper.Vector3Df(1, 1, 1))

local scroll = factory:create("Text")
scroll:set("font", font:get("this"))
scroll:set("text", "invitation - march 2007 - be there")
scroll:set("position", LuaWrapper.Vector3Df(0, -1.4, 0))
scroll:set("scale", LuaWrapper.Vector3Df(0.7, 0.7, 0.7))
scroll:set("color", LuaWrapper.Vector3Df(1.0, 0.8, 0.3))

function frame(context)
  camera:display(context)
  local t = context:getElapsedTime()
  title:display(context, "jackpot", 0, -3 + 3 * math.min(t / 4, 1))
  subtitle:display(context)
  scroll:display(context, "scroll", 0, t / 8 - 0.1)
end

--lua
-- Benchmark scene for 3D text: a 40-character scroll text and a jackpot title, both in the
-- show's font extruded by 0.2. Run from build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_text.lua --bench --size 800x600 --end 20
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local factory = EffectFactory()
local camera = factory:create("Camera")
camera:set("eye", LuaWrapper.Vector3Df(0, 0, 7))
camera:set("target", LuaWrapper.Vector3Df(0, 0, 0))

local font = factory:create("Font", "data/DejaVuSans-Bold.ttf", "DejaVu Sans", 0.2)

local scroll = factory:create("Text")
scroll:set("font", font:get("this"))
scroll:set("text", "CORVALIS QMX ART PARTY #01 - JOIN US NOW")   -- 40 characters
scroll:set("position", LuaWrapper.Vector3Df(0, -1.2, 0))
scroll:set("scale", LuaWrapper.Vector3Df(0.8, 0.8, 0.8))
scroll:set("color", LuaWrapper.Vector3Df(1.0, 0.8, 0.3))

local title = factory:create("Text")
title:set("font", font:get("this"))
title:set("text", "CORVALIS")
title:set("position", LuaWrapper.Vector3Df(0, 1.0, 0))
title:set("color", LuaWrapper.Vector3Df(0.4, 0.8, 1.0))

local scrollSeconds = 16  -- one pass of the scroll text
local settleSeconds = 6   -- the title's reels spin from -3 and settle at 0

function frame(context)
  camera:display(context)
  local t = context:getElapsedTime()
  scroll:display(context, "scroll", 0, (t % scrollSeconds) / scrollSeconds * 1.3 - 0.15)
  local phase = -3 + 3 * math.min(t / settleSeconds, 1)
  title:display(context, "jackpot", 0, phase)
end

--lua
-- Benchmark scene: ten chains of cubes flickering between shapes, coloured from a scheme.
--   corvalis-render --script ../bench/scene_grappe2.lua --size 800x600 --end 10 --bench
local factory = EffectFactory()
local camera = factory:create("Camera")
local cubes = factory:create("Grappe2")
camera:set("eye", LuaWrapper.Vector3Df(0, 1, 6))

local scheme = ColorScheme()
scheme:push(LuaWrapper.Vector3Df(1, 0.37, 0.03))
scheme:push(LuaWrapper.Vector3Df(1, 1, 1))
scheme:push(LuaWrapper.Vector3Df(0.2, 0.6, 1))
cubes:set("color", scheme)

function frame(context)
  camera:display(context)
  cubes:display(context)
end

--lua
-- Benchmark scene: one grape cluster, 42 spheres of 384 vertices (16 128 vertices) rebuilt on
-- the processor and drawn every frame.
--   corvalis-render --script ../bench/scene_grappe.lua --size 800x600 --end 10 --bench
local factory = EffectFactory()
local camera = factory:create("Camera")
local grappe = factory:create("Grappe")
camera:set("eye", LuaWrapper.Vector3Df(0, 2, 7))
camera:set("target", LuaWrapper.Vector3Df(0, 1.5, 0))

function frame(context)
  camera:display(context)
  grappe:display(context)
end

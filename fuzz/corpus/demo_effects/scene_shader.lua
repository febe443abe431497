--lua
-- Benchmark scene: one full-screen quad through a fragment shader with a few sin calls per
-- pixel (shaders/plasma.ps), drawn by a transition with that shader and no texture. Run from
-- build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_shader.lua --bench --size 800x600 --end 10
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local factory = EffectFactory()
local plasma = factory:create("Shader", "shaders/fullscreen.vs", "shaders/plasma.ps")
local quad = factory:create("Transition")
quad:set("shader", plasma:get("this"))
local size = LuaWrapper.Vector3Df(800, 600, 0)

function frame(context)
  plasma:action("enable")
  plasma:set("uniform", "time", "float", context:getElapsedTime())
  plasma:set("uniform", "size", "Vector3Df", size)
  quad:display(context)
  plasma:action("disable")
end

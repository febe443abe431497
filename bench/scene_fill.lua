-- Benchmark scene: fill alone. A textured backdrop (the sunburst texture on a 3D quad larger
-- than the view, blended, depth-tested) and one translucent colour over the whole screen: two
-- full-screen passes and nothing else, so the frame's time is what the rasterizer pays per pixel.
-- Run it at two sizes to see how a full-screen pass scales with the screen (llvmpipe pays more
-- than the pixel ratio at 1920 x 1080). From build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_fill.lua --bench --size 800x600 --end 5
--   ./corvalis-render --script ../bench/scene_fill.lua --bench --size 1920x1080 --end 5
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local V = LuaWrapper.Vector3Df
local factory = EffectFactory()

local camera = factory:create("Camera")
camera:set("eye", V(0, 0, 12))
camera:set("target", V(0, 0, 0))
local top = V(0, 1, 0)

local backdrop = factory:create("Layer", "textures/sunburst.png")
backdrop:set("size", V(60, 60, 1))
backdrop:set("position", V(0, 0, -25))

local tint = factory:create("ColorLayer")
tint:set("alpha", 0.3)
local orange = V(1, 0.45, 0.05)

function frame(context)
  -- The rays turn slowly, as behind the show's cards.
  local a = context:getElapsedTime() * 0.1
  top:Set(math.sin(a), math.cos(a), 0)
  camera:set("top", top)
  camera:display(context)
  backdrop:display(context)
  tint:display(context, orange)
end

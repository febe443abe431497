-- Benchmark scene: motion blur over the scene of scene_target.lua (three textured cards at
-- different depths, under a camera that circles them) in two 1024 x 1024 targets. Run from
-- build/ (where data/ is):
--   ./corvalis-render --script ../bench/scene_blur.lua --bench --size 800x600 --end 10
-- Every object is made here once; frame only updates numbers, so a frame allocates nothing.

local V = LuaWrapper.Vector3Df
local factory = EffectFactory()
local camera = factory:create("Camera")
camera:set("target", V(0, 0, 0))
local eye = V(0, 1.5, 6)

local back = factory:create("Layer", "textures/corvalis.png")
back:set("size", V(8, 4, 1))
back:set("position", V(0, 0, -2))
local card = factory:create("Layer", "textures/corvalis.png")
card:set("size", V(3, 1.5, 1))
card:set("position", V(0, -1.2, 1))
local front = factory:create("Layer", "textures/corvalis.png")
front:set("size", V(1.6, 0.8, 1))
front:set("position", V(1.2, 0.6, 2))

local blur = factory:create("MotionBlur", 1024, 1024)

function frame(context)
  local t = context:getElapsedTime()
  -- Fast enough for a visible trail.
  eye:Set(6 * math.sin(t * 2), 1.5, 6 * math.cos(t * 2))
  camera:set("eye", eye)

  blur:action("enable", 0.8)
  camera:display(context)
  back:display(context)
  card:display(context)
  front:display(context)
  blur:action("disable")
  blur:display(context)
end

-- Benchmark scene: glow with 20 copies. The scene of scene_target.lua (three textured cards at
-- different depths, under a camera that circles them) is drawn into the glow's 128 x 128
-- target and onto the screen, then the glow lays its 20 fading copies over it. Run from build/
-- (where data/ is):
--   ./corvalis-render --script ../bench/scene_glow.lua --bench --size 800x600 --end 10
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

local glow = factory:create("Glow")

local function scene(context)
  camera:display(context)
  back:display(context)
  card:display(context)
  front:display(context)
end

function frame(context)
  local t = context:getElapsedTime()
  eye:Set(6 * math.sin(t * 0.5), 1.5, 6 * math.cos(t * 0.5))
  camera:set("eye", eye)

  glow:set("enable")
  scene(context)
  glow:set("disable")
  scene(context)
  glow:display(context, 20, 0.02, 0.9)
end

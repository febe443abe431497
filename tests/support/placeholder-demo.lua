-- The intro's first scene, kept for whole-program tests that look for known pixels: a camera,
-- the party's card (textures/corvalis.png) on a 2D layer, and a fade in from black over the
-- first second. Tests copy it over data/demo.luac (the intro loads Lua source there too).
-- Every object is made once here; frame only updates them, so a frame allocates nothing.

local factory = EffectFactory()
local camera = factory:create("Camera")
local card = factory:create("Layer", "textures/corvalis.png")
local fade = factory:create("ColorLayer")

local centre = LuaWrapper.Vector3Df(0.5, 0.5, 0)
local black = LuaWrapper.Vector3Df(0, 0, 0)
card:set("position", centre)

function frame(context)
  camera:display(context)
  card:display(context, "2D")
  local t = context:getElapsedSamples() / 44100
  if t < 1 then
    fade:set("alpha", 1 - t)
    fade:display(context, black)
  end
end

--lua
-- Benchmark scene: one ribbon the size of a grape cluster (15 456 vertices: presets 3 and 0
-- built into one template three times over), bent and drawn with its outline every frame.
--   corvalis-render --script ../bench/scene_ribbon_large.lua --size 800x600 --end 10 --bench
local factory = EffectFactory()
local camera = factory:create("Camera")
camera:set("eye", LuaWrapper.Vector3Df(0, 0, 16))

local scheme = ColorScheme()
scheme:push(LuaWrapper.Vector3Df(1, 0.37, 0.03))
scheme:push(LuaWrapper.Vector3Df(1, 1, 1))
scheme:push(LuaWrapper.Vector3Df(0.2, 0.6, 1))
scheme:push(LuaWrapper.Vector3Df(1, 0.85, 0.1))

local ribbon = factory:create("Ribbon")
ribbon:set("color", scheme)
ribbon:set("path", 1)

local built = false
function frame(context)
  camera:display(context)
  if not built then
    -- Each new preset adds its tubes to the template at the next display.
    for _, geo in ipairs({3, 0, 3, 0, 3, 0}) do
      ribbon:set("geo", geo)
      ribbon:display()
    end
    built = true
  end
  ribbon:display(context)
end

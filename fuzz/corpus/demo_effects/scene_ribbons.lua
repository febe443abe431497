--lua
-- Benchmark scene: three ribbons of different presets on the three curves, each with its black
-- outline, coloured from one scheme.
--   corvalis-render --script ../bench/scene_ribbons.lua --size 800x600 --end 10 --bench
local factory = EffectFactory()
local camera = factory:create("Camera")
camera:set("eye", LuaWrapper.Vector3Df(0, 0, 16))

local scheme = ColorScheme()
scheme:push(LuaWrapper.Vector3Df(1, 0.37, 0.03))
scheme:push(LuaWrapper.Vector3Df(1, 1, 1))
scheme:push(LuaWrapper.Vector3Df(0.2, 0.6, 1))
scheme:push(LuaWrapper.Vector3Df(1, 0.85, 0.1))

local ribbons = {}
for i, preset in ipairs({ {geo = 0, path = 1}, {geo = 3, path = 2}, {geo = 7, path = 3} }) do
  local ribbon = factory:create("Ribbon")
  ribbon:set("color", scheme)
  ribbon:set("geo", preset.geo)
  ribbon:set("path", preset.path)
  ribbons[i] = ribbon
end

function frame(context)
  camera:display(context)
  for i = 1, #ribbons do
    ribbons[i]:display(context)
  end
end
